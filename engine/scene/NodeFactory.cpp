#include "engine/scene/NodeFactory.h"

#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

#include <algorithm>
#include <new>

#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/SetPropsAnimator.h"
#include "engine/scene/SetStatesAnimator.h"

namespace krv::scene
{

namespace
{

template <class T>
CBaseNode* createNodeOf(const content::SContentKey& key)
{
    return new (std::nothrow) T(key, nullptr, nullptr);
}

template <class T>
CAnimator* createAnimatorOf()
{
    return new (std::nothrow) T();
}

} // namespace

CNodeFactory::CNodeFactory()
{
    // The engine's node classes, in this order. A class whose subsystem is not built yet keeps
    // its place here as a comment; its registration goes in that place, so the order holds.
    registerNodeClass(u"BaseNode", &createNodeOf<CBaseNode>);
    registerNodeClass(u"TemplateCollectionNode", &createNodeOf<CTemplateCollectionNode>);
    // "SpriteNode", "NineGridSpriteNode" and "TextNode" are registered by the UI subsystem
    // (ui::registerNodeClasses), which the device calls.
    registerNodeClass(u"ControlNode", &createNodeOf<CControlNode>);
    // "ButtonNode", "BackButtonNode", "CheckBoxNode", "EditNode", "ListNode", "SliderNode" and
    // "ProgressBarNode": the UI subsystem's controls, registered with its other node classes.
    registerNodeClass(u"SceneNode", &createNodeOf<CSceneNode>);
    // "TabSceneNode": CTabSceneNode, registered by the UI subsystem.
    // "ParticleSystemNode": CParticleSystemNode, registered by the particle system itself
    // (registerParticleNodeClasses), which the device calls.
    // "SoundNode": CSoundNode and "SpawnerNode": CSpawnerNode, registered by the UI subsystem.

    // The animator classes, after the nodes.
    registerAnimatorClass(u"KeyFrame", &createAnimatorOf<CKeyFrameAnimator>);
    registerAnimatorClass(u"SetProps", &createAnimatorOf<CSetPropsAnimator>);
    registerAnimatorClass(u"SetStates", &createAnimatorOf<CSetStatesAnimator>);
}

CNodeFactory::~CNodeFactory()
{
    m_nodeClasses.clear();
    m_animatorClasses.clear();
}

void CNodeFactory::registerNodeClass(const core::CStringW& name, FNodeCreator creator)
{
    m_nodeClasses.insert(name, creator);
    rebuildLookups();
}

void CNodeFactory::registerAnimatorClass(const core::CStringW& name, FAnimatorCreator creator)
{
    m_animatorClasses.insert(name, creator);
    rebuildLookups();
}

void CNodeFactory::unregisterNodeClass(const core::CStringW& name)
{
    auto it = m_nodeClasses.find(name);
    if (it != m_nodeClasses.end())
    {
        m_nodeClasses.erase(it);
        rebuildLookups();
    }
}

void CNodeFactory::unregisterAnimatorClass(const core::CStringW& name)
{
    auto it = m_animatorClasses.find(name);
    if (it != m_animatorClasses.end())
    {
        m_animatorClasses.erase(it);
        rebuildLookups();
    }
}

CBaseNode* CNodeFactory::createNode(const core::CStringW& name, const content::SContentKey* key) const
{
    const FNodeCreator* creator = m_nodeLookup.find(std::u16string_view(name.cStr(), name.length()));
    if (creator == nullptr || *creator == nullptr)
    {
        return nullptr;
    }
    const content::SContentKey emptyKey;
    return (*creator)(key != nullptr ? *key : emptyKey);
}

CAnimator* CNodeFactory::createAnimator(const core::CStringW& name, const content::SContentKey*) const
{
    const u32 length = name.length();
    const char16_t* units = name.cStr();
    for (u32 i = 0; i < m_animatorLookup.size(); ++i)
    {
        const SAnimatorClass& entry = m_animatorLookup[i];
        if (entry.name.size() != length || (length != 0 && entry.name[0] != units[0]))
        {
            continue;
        }
        if (std::equal(entry.name.begin(), entry.name.end(), units))
        {
            return entry.creator != nullptr ? entry.creator() : nullptr;
        }
    }
    return nullptr;
}

void CNodeFactory::rebuildLookups()
{
    m_nodeLookup = {};
    for (auto it = m_nodeClasses.begin(); it != m_nodeClasses.end(); ++it)
    {
        const core::CStringW& name = it.getNode()->key;
        m_nodeLookup.insert(std::u16string_view(name.cStr(), name.length()), it.getNode()->value);
    }
    m_animatorLookup.clear();
    for (auto it = m_animatorClasses.begin(); it != m_animatorClasses.end(); ++it)
    {
        const core::CStringW& name = it.getNode()->key;
        m_animatorLookup.pushBack({std::u16string_view(name.cStr(), name.length()), it.getNode()->value});
    }
}

void CNodeFactory::getNodeClassNames(core::CArray<core::CStringW>& names) const
{
    names.clear();
    for (auto it = m_nodeClasses.begin(); it != m_nodeClasses.end(); ++it)
    {
        names.pushBack(it.getNode()->key);
    }
}

} // namespace krv::scene
