// The scripts of levels 34 to 37.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels34To37Scripts()
{
    return {};
}

} // namespace game
