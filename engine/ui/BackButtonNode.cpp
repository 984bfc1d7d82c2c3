/*
 * Extends an ordinary button with a reaction to its own press: the event table adds one handler to
 * those of the button, and that handler asks the active scene to navigate back.
 */
#include "engine/ui/BackButtonNode.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

namespace krv::scene
{

CBackButtonNode::CBackButtonNode(const content::SContentKey& key, CBaseNode* parent,
                                 CSceneManager* sceneManager)
    : CButtonNode(key, parent, sceneManager)
{
}

CEventHandlerTable& CBackButtonNode::getEventTable()
{
    // Built on the first call and shared by every back button, with the plain button's table as
    // its base.
    static CEventHandlerTable table(CButtonNode::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CBackButtonNode::OnEventSceneNotifyPress>(); });
    return table;
}

const core::CStringW& CBackButtonNode::getClassName() const
{
    static const core::CStringW name(u"BackButtonNode");
    return name;
}

CBaseNode* CBackButtonNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CBackButtonNode>(parent, sceneManager);
}

bool CBackButtonNode::OnEventSceneNotifyPress(CEventSceneNotifyPress*)
{
    CSceneManager* manager = getSceneManager();
    // Without a scene manager or an active scene the press navigates nowhere.
    CSceneNode* active = manager != nullptr ? manager->getActiveScene() : nullptr;
    if (active != nullptr)
    {
        active->navigateBack(0, CSceneNode::stateNavBackFrom(), CSceneNode::stateNavBackTo());
    }
    return false;
}

} // namespace krv::scene
