// The characters and quests of levels 1 to 9 and 13.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels1To13Scripts()
{
    return {};
}

} // namespace game
