/*
 * Small helpers that let level code act on scene nodes without testing for null first, so a lookup
 * by findDirectChild can be passed straight on to the others. The last one turns a node's name
 * into a point number and needs no node.
 */
#include "game/objects/LevelNodes.h"

#include <cstdlib>

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"

namespace game
{

// The depth of 1 keeps the search from going below the node's own children.
krv::scene::CBaseNode* findDirectChild(krv::scene::CBaseNode* node, const char* name)
{
    return node != nullptr ? node->findChild(krv::core::CNameId(name), 1) : nullptr;
}

void setNodeVisible(krv::scene::CBaseNode* node, bool visible)
{
    if (node != nullptr)
    {
        node->setVisible(visible);
    }
}

void playNodeState(krv::scene::CBaseNode* node, const char* state)
{
    if (node != nullptr)
    {
        node->setState(krv::core::CNameId(state), nullptr, krv::core::CNameId());
    }
}

void stopNodeState(krv::scene::CBaseNode* node)
{
    if (krv::scene::CNodeState* current = node != nullptr ? node->getCurrentState() : nullptr)
    {
        current->stop(false);
    }
}

void setNodeText(krv::scene::CBaseNode* node, const krv::core::CStringW& text)
{
    if (node == nullptr)
    {
        return;
    }
    const krv::PropertyAccessorTable& accessors = node->getPropertyAccessors();
    // The property is set by its index, so the accessor table is searched for the name first.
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

int levelPointFromName(const krv::core::CString& name, const char* owner)
{
    const char* text = name.cStr();
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An empty name needs its own test, since strtol gives 0 for it and would name point 0. "12"
    // gives 12, while "12a" stops at the "a" and is refused. Whether the graph has such a point is
    // not checked here.
    if (text[0] == '\0' || end == nullptr || *end != '\0' || value < 0 || value > 0x7fffffffL)
    {
        krv::core::logLine(krv::core::LogWarning, "%s: the node name '%s' names no level point", owner, text);
        return -1;
    }
    return static_cast<int>(value);
}

} // namespace game
