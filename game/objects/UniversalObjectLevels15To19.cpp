// Traders, miners and pirates of levels 15 to 19.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels15To19Scripts()
{
    return {};
}

} // namespace game
