// The scripts of level 41.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::level41Scripts()
{
    return {};
}

} // namespace game
