// The scripts of levels 31 to 33.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels31To33Scripts()
{
    return {};
}

} // namespace game
