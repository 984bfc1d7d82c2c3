/*
 * Writes a text into a node by searching the node's own accessor table for "Text" and setting the
 * property at that index. The index is looked up afresh on each call, as tables may differ between
 * nodes.
 */
#include "game/level/NodeText.h"

#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"

namespace game
{

void setNodeText(krv::scene::CBaseNode* node, const krv::core::CStringW& text)
{
    if (node == nullptr)
    {
        return;
    }
    const krv::PropertyAccessorTable& accessors = node->getPropertyAccessors();
    for (krv::u32 i = 0; i < accessors.size(); ++i)
    {
        if (accessors[i].name == "Text")
        {
            node->setPropertyByIndex(static_cast<krv::s32>(i),
                                     krv::CPropertyDataPtr(new krv::CPropertyDataStringW(text)));
            return;
        }
    }
}

} // namespace game
