/*
 * Wraps node lookups and changes so that scenes can chain them without checking each result. A
 * lookup that fails gives null, and the other functions accept that null and do nothing or return
 * a neutral value. The functions share no state, and the missing node is reported once, by find,
 * not again by each later step.
 */
#include "game/scenes/SceneNodes.h"

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"

namespace game::nodes
{

// Walks the path one name at a time. For "Scene/InfoText" it finds "Scene", moves begin past the
// slash, finds "InfoText" below it and stops at the terminator. An empty path returns the start
// node itself. The path must not be null.
krv::scene::CBaseNode* find(krv::scene::CBaseNode* from, const char* path)
{
    krv::scene::CBaseNode* node = from;
    const char* begin = path;
    while (node != nullptr && *begin != '\0')
    {
        const char* end = begin;
        while (*end != '\0' && *end != '/')
        {
            ++end;
        }
        krv::core::CString name;
        name.assign(begin, static_cast<unsigned>(end - begin));
        node = node->findChild(krv::core::CNameId(name), 1);
        // Skips the slash but stays on the terminator, so the loop never reads past the end of the
        // string.
        begin = *end == '/' ? end + 1 : end;
    }
    if (node == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The scene has no node \"%s\" below \"%s\"; that step is skipped", path,
                           from != nullptr ? from->getName().str().cStr() : "");
    }
    return node;
}

krv::scene::CBaseNode* find(krv::scene::CBaseNode* from, const krv::core::CString& path)
{
    return find(from, path.cStr());
}

void show(krv::scene::CBaseNode* node, bool visible)
{
    if (node != nullptr)
    {
        node->setVisible(visible);
    }
}

bool isShown(const krv::scene::CBaseNode* node)
{
    // A missing node counts as hidden.
    return node != nullptr && node->isVisible();
}

void setText(krv::scene::CBaseNode* node, const krv::core::CStringW& text)
{
    if (node == nullptr)
    {
        return;
    }
    // Null has already returned silently above, so the warning below is only for a node that
    // exists but is of another kind.
    if (auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(node))
    {
        textNode->setText(text);
        return;
    }
    krv::core::logLine(krv::core::LogWarning, "The scene node \"%s\" holds no text; its text is skipped",
                       node->getName().str().cStr());
}

void setNumber(krv::scene::CBaseNode* node, krv::s32 value)
{
    setText(node, krv::core::CStringW(value));
}

krv::core::CStringW textOf(const krv::scene::CBaseNode* node)
{
    const auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(node);
    return textNode != nullptr ? textNode->getText() : krv::core::CStringW();
}

void enable(krv::scene::CBaseNode* node, bool enabled)
{
    if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(node))
    {
        control->setEnabled(enabled);
    }
}

krv::f32 depthOf(const krv::scene::CBaseNode* node)
{
    return node != nullptr ? node->getPosition().z : 0.0f;
}

void setDepth(krv::scene::CBaseNode* node, krv::f32 z)
{
    if (node != nullptr)
    {
        node->setPositionZ(z);
    }
}

void placeAt(krv::scene::CBaseNode* node, const krv::scene::CBaseNode* at, krv::f32 dx, krv::f32 dy,
             krv::f32 z)
{
    if (node == nullptr || at == nullptr)
    {
        return;
    }
    const krv::core::CVector3d& position = at->getPosition();
    // The offsets are relative but z is absolute: from (10, 20, 5) with dx 3, dy -4 and z 1, the
    // node lands at (13, 16, 1).
    node->setPosition(krv::core::CVector3d(position.x + dx, position.y + dy, z));
}

} // namespace game::nodes
