// Pirates, prisons and gates of levels 23 to 28.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels23To28Scripts()
{
    return {};
}

} // namespace game
