// The objects of level 11, moved by its controller.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::level11Scripts()
{
    return {};
}

} // namespace game
