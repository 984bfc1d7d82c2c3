/*
 * Turns a scene's navigation requests into calls on its scene manager. Each request settles on a
 * target, taken from a pointer, a loaded file or the chain of previous scenes, and hands it over
 * with the states for leaving and entering. Without a manager the requests fail with false or
 * null. Notices that a group state has finished go the other way, climbing from the scene when the
 * control's own handling leaves them.
 */
#include "engine/scene/SceneNode.h"

#include "engine/content/ContentManager.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"

namespace krv::scene
{

namespace
{

// Reads the scheduler at the moment of the call, so the result is null while the scene has none.
// The scene itself must not be null.
core::ITaskScheduler* lookUpSceneTaskScheduler(CSceneNode* scene)
{
    return scene->getTaskScheduler();
}

} // namespace

CSceneNode::CSceneNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
    // From the first scene on, node states find their animators' scheduler through their scene.
    setSceneTaskSchedulerLookup(&lookUpSceneTaskScheduler);
}

CEventHandlerTable& CSceneNode::getEventTable()
{
    // Built once, on the first call, on top of the control's table, and then shared by all scenes.
    static CEventHandlerTable table(CControlNode::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CSceneNode::OnEventSceneNotifyGroupStateFinish>(); });
    return table;
}

const core::CStringW& CSceneNode::getClassName() const
{
    static const core::CStringW name(u"SceneNode");
    return name;
}

CBaseNode* CSceneNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CSceneNode>(parent, sceneManager);
}

// ---- Transition names ----

core::CNameId CSceneNode::stateNavTo()
{
    // The name is registered on the first call; later calls return the stored id.
    static const core::CNameId name(core::CString("NavTo"));
    return name;
}

core::CNameId CSceneNode::stateNavBackTo()
{
    static const core::CNameId name(core::CString("NavBackTo"));
    return name;
}

core::CNameId CSceneNode::stateNavFrom()
{
    static const core::CNameId name(core::CString("NavFrom"));
    return name;
}

core::CNameId CSceneNode::stateNavBackFrom()
{
    static const core::CNameId name(core::CString("NavBackFrom"));
    return name;
}

// ---- Navigation requests ----

bool CSceneNode::navigateTo(CSceneNode* scene, s32 flags, core::CNameId outState, core::CNameId inState)
{
    CSceneManager* manager = getSceneManager();
    if (scene == nullptr || manager == nullptr)
    {
        return false;
    }
    // The scene being left is the manager's active one, not this node, so the request also works
    // from a scene that is not active. The back requests pass this scene instead.
    return manager->navigate(manager->getActiveScene(), scene, outState, inState, flags);
}

CSceneNode* CSceneNode::navigateTo(const core::CString& path, s32 flags, core::CNameId outState,
                                   core::CNameId inState)
{
    content::CContentManager* contentManager = contentKey.contentManager;
    if (path.isEmpty() || contentManager == nullptr)
    {
        return nullptr;
    }
    // The reference obtained here is given up by the release at the end, which every path past the
    // null check must reach.
    content::IContentObject* object =
        contentManager->getContent(content::ECT_SCENE_NODE, core::CStringW(path), true);
    if (object == nullptr)
    {
        return nullptr;
    }
    CSceneNode* shown = nullptr;
    if (CSceneNode* scene = nodeCast<CSceneNode>(dynamic_cast<CBaseNode*>(object)))
    {
        if (navigateTo(scene, flags, outState, inState))
        {
            shown = scene;
        }
    }
    // The scene manager holds its own reference on a scene it shows.
    object->release();
    // The pointer is lent: this method's reference is already gone, so the caller must not release
    // it.
    return shown;
}

bool CSceneNode::navigateBack(s32 count, core::CNameId outState, core::CNameId inState)
{
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr)
    {
        return false;
    }
    CSceneNode* target = m_previousScene;
    // Example: A led to B, B to C, and C to this scene. Count 0 stays at C, count 1 gives B and
    // count 3 runs off the chain. The null target is then still passed to the manager, whereas
    // navigateBackToClass returns false.
    for (s32 i = 0; i < count && target != nullptr; ++i)
    {
        target = target->getPreviousScene();
    }
    return manager->navigateBack(this, target, outState, inState);
}

bool CSceneNode::navigateBackTo(CSceneNode* scene, core::CNameId outState, core::CNameId inState)
{
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr)
    {
        return false;
    }
    return manager->navigateBack(this, scene, outState, inState);
}

bool CSceneNode::navigateBackToClass(s32 classId, core::CNameId outState, core::CNameId inState)
{
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr)
    {
        return false;
    }
    CSceneNode* target = m_previousScene;
    // The search starts at the previous scene, so this scene never matches itself even when it has
    // the class sought.
    while (target != nullptr && target->getClassId() != classId)
    {
        target = target->getPreviousScene();
    }
    if (target == nullptr)
    {
        return false;
    }
    return manager->navigateBack(this, target, outState, inState);
}

CMessageBoxNode* CSceneNode::showMessageBox(core::CNameId templateName,
                                            const core::CArray<core::CStringW>& buttonTexts,
                                            const core::CStringW& titleText, const core::CStringW& bodyText)
{
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr)
    {
        return nullptr;
    }
    return manager->showMessageBox(this, templateName, buttonTexts, titleText, bodyText);
}

void CSceneNode::stopChildState(core::CNameId stateName)
{
    // A control without a template has no root here, and then just the direct children are
    // stopped.
    if (CControlNode* root = getTemplateRoot())
    {
        for (u32 i = 0; i < root->getChildCount(); ++i)
        {
            root->getChild(i)->stopState(stateName, true);
        }
    }
    for (u32 i = 0; i < getChildCount(); ++i)
    {
        getChild(i)->stopState(stateName, true);
    }
}

bool CSceneNode::OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event)
{
    // True means the control has dealt with the event, and it climbs no further.
    if (CControlNode::OnEventSceneNotifyGroupStateFinish(event))
    {
        return true;
    }
    return propagateUp(EVENT_PHASE_SELF_THEN_PARENT, event);
}

} // namespace krv::scene
