#pragma once

#include "engine/core/String.h"

namespace krv::scene
{
class CBaseNode;
}

namespace game
{

// Shows text on a text node through its "Text" property; nothing for a null node or a node
// without that property.
void setNodeText(krv::scene::CBaseNode* node, const krv::core::CStringW& text);

} // namespace game
