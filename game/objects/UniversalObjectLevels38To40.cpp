// The scripts of levels 38 to 40.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels38To40Scripts()
{
    return {};
}

} // namespace game
