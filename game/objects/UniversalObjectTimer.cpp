// The activation steps by kind: the level characters first, then the mark reset and the props.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

void GUniversalObjectNode::onTimer() {}

} // namespace game
