/*
 * Gives the scripted map object its construction, cloning and class name, and answers work queries
 * from per-object state, so kinds differ here by data and not by branches.
 */
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::GUniversalObjectNode(const krv::content::SContentKey& key,
                                           krv::scene::CBaseNode* parent,
                                           krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
    // The timer is inherited, so this class's initializer list cannot name it and the body sets
    // it.
    timer = 0.0f;
}

GUniversalObjectNode::~GUniversalObjectNode() = default;

krv::scene::CBaseNode* GUniversalObjectNode::clone(krv::scene::CBaseNode* parent,
                                                   krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GUniversalObjectNode>(parent, sceneManager);
}

const krv::core::CStringW& GUniversalObjectNode::getClassName() const
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // outlives the object.
    static const krv::core::CStringW className(u"GUniversalObjectNode");
    return className;
}

const krv::core::CStringW& GUniversalObjectNode::getTypeName() const
{
    return getClassName();
}

krv::s32 GUniversalObjectNode::getWorkTime()
{
    return workTime;
}

krv::core::CString GUniversalObjectNode::getWorkAnimPrefix()
{
    return descriptor.prefix_text;
}

void GUniversalObjectNode::refundCost()
{
    GObjectNode::refundCost();
}

} // namespace game
