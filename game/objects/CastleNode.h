#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{

// The level's castle, home of the workers and the hero. Its upgrade node is its child "upgrade".
// The map objects complete the class.
class GCastleNode : public GObjectNode
{
public:
    using GObjectNode::GObjectNode;
};

} // namespace game
