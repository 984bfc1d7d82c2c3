// The pirate ship, the houses and the natives of levels 20 and 21.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels20To21Scripts()
{
    return {};
}

} // namespace game
