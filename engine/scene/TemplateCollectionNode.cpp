/*
 * Keeps an index from name id to template node and fills target nodes with copies of a template's
 * contents. Loading enters the direct children through addTemplate, and instantiate looks one up,
 * empties the target and clones into it. The index holds references of its own, so an entered node
 * stays alive even if it stops being a child.
 */
#include "engine/scene/TemplateCollectionNode.h"

#include "engine/scene/NodeState.h"

namespace krv::scene
{

CTemplateCollectionNode::CTemplateCollectionNode(const content::SContentKey& key, CBaseNode* parent,
                                                 CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
    // Shared: every request gets the cached collection itself.
    contentFlags = content::ECOF_SHARED;
}

CTemplateCollectionNode::~CTemplateCollectionNode()
{
    // The index is emptied before the first release, so code run by a node's destruction never
    // finds a released node in it.
    core::CArray<CBaseNode*> held;
    for (auto it = m_templates.begin(); it != m_templates.end(); ++it)
    {
        held.pushBack(it.getNode()->value);
    }
    m_templates.clear();
    for (u32 i = 0; i < held.size(); ++i)
    {
        held[i]->release();
    }
}

const core::CStringW& CTemplateCollectionNode::getClassName() const
{
    static const core::CStringW name(u"TemplateCollectionNode");
    return name;
}

CBaseNode* CTemplateCollectionNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CTemplateCollectionNode>(parent, sceneManager);
}

void CTemplateCollectionNode::onLoaded()
{
    for (u32 i = 0; i < getChildCount(); ++i)
    {
        // The result is ignored: a child whose name is taken stays a child, but getTemplate does
        // not return it.
        addTemplate(getChild(i));
    }
}

bool CTemplateCollectionNode::addTemplate(CBaseNode* node)
{
    if (node == nullptr)
    {
        return false;
    }
    // The reference is taken only once the insertion succeeds, so a refused node's count is
    // unchanged.
    if (!m_templates.insert(node->getName().getId(), node).inserted)
    {
        return false;
    }
    node->addReference();
    return true;
}

CBaseNode* CTemplateCollectionNode::getTemplate(core::CNameId name) const
{
    const auto* found = m_templates.findNode(name.getId());
    return found != nullptr ? found->value : nullptr;
}

bool CTemplateCollectionNode::instantiate(core::CNameId name, CBaseNode* target)
{
    if (target == nullptr)
    {
        return false;
    }
    for (u32 i = 0; i < target->getChildCount(); ++i)
    {
        target->getChild(i)->stopStates(false);
    }
    target->stopStates(false);
    target->removeAllChildren();
    target->clearStates();
    if (name.getId() == -1)
    {
        return true;
    }
    CBaseNode* source = getTemplate(name);
    // By now the target has been emptied, so a template given itself as target would have nothing
    // left to copy.
    if (source == nullptr || source == target)
    {
        return false;
    }
    // Held while copying: the copies' notifications may reach code that changes the collection.
    source->addReference();
    CSceneManager* manager = target->getSceneManager();
    for (u32 i = 0; i < source->getChildCount(); ++i)
    {
        source->getChild(i)->clone(target, manager);
    }
    const CBaseNode::StateMap& states = source->getStates();
    for (auto it = states.begin(); it != states.end(); ++it)
    {
        if (CNodeState* state = it.getNode()->value->clone(target, manager))
        {
            target->addState(state);
            // Gives up the reference that came with the clone, now that the target has the state.
            state->release();
        }
    }
    // Played only after the children and states are in place, so it starts on the complete copy.
    if (target->getDefaultState().getId() != -1)
    {
        target->playDefaultState();
    }
    target->setBounds(source->getBounds());
    source->release();
    return true;
}

} // namespace krv::scene
