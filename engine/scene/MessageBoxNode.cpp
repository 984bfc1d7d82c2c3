#include "engine/scene/MessageBoxNode.h"

namespace krv::scene
{

CMessageBoxNode::CMessageBoxNode(const content::SContentKey& key, CBaseNode* parent,
                                 CSceneManager* sceneManager)
    : CSceneNode(key, parent, sceneManager)
{
}

CEventHandlerTable& CMessageBoxNode::getEventTable()
{
    static CEventHandlerTable table(CSceneNode::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CMessageBoxNode::OnEventSceneNotifyPress>(); });
    return table;
}

const core::CStringW& CMessageBoxNode::getClassName() const
{
    static const core::CStringW name(u"MessageBoxNode");
    return name;
}

CBaseNode* CMessageBoxNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CMessageBoxNode>(parent, sceneManager);
}

s32 CMessageBoxNode::getButtonIndex(const CBaseNode* node) const
{
    static const core::CNameId buttonName(core::CString("Button"));
    const CControlNode* root = getTemplateRoot();
    if (node == nullptr || root == nullptr)
    {
        return -1;
    }
    s32 index = 0;
    for (u32 i = 0; i < root->getChildCount(); ++i)
    {
        const CBaseNode* child = root->getChild(i);
        if (child->getName() != buttonName || !isNodeOfType<CControlNode>(child))
        {
            continue;
        }
        if (child == node)
        {
            return index;
        }
        ++index;
    }
    return -1;
}

bool CMessageBoxNode::OnEventSceneNotifyPress(CEventSceneNotifyPress* event)
{
    const s32 index = getButtonIndex(event->node);
    if (index < 0)
    {
        return false;
    }
    m_result = index;
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
    return true;
}

} // namespace krv::scene
