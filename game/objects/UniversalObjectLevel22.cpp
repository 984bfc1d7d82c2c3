// The ghosts and the sword quest of level 22.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::level22Scripts()
{
    return {};
}

} // namespace game
