// The scripts of levels 28 to 30.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels28To30Scripts()
{
    return {};
}

} // namespace game
