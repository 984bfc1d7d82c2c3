// The characters and props of levels 2, 10, 12, 14 and 15.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels2To15Scripts()
{
    return {};
}

} // namespace game
