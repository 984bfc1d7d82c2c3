#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace krv::core
{
class ITaskScheduler;
} // namespace krv::core

namespace krv::scene
{

class CMessageBoxNode;

// A control that is a whole screen: the root of a scene file that a scene manager shows. While it
// is shown it has a task scheduler of its own, on which the animators of all its nodes run, and
// the scene it was reached from, which makes going back possible. Its navigation requests are
// carried out by its scene manager.
class CSceneNode : public CControlNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 6; }

    CSceneNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSceneNode() override = default;
    CSceneNode(const CSceneNode&) = delete;
    CSceneNode& operator=(const CSceneNode&) = delete;

    // The clone has no task scheduler and no previous scene.
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // Set by the scene manager while it shows the scene; no reference is held. The null-safe form
    // for any node's scene is getSceneTaskScheduler (NodeState.h).
    core::ITaskScheduler* getTaskScheduler() const { return m_taskScheduler; }
    void setTaskScheduler(core::ITaskScheduler* scheduler) { m_taskScheduler = scheduler; }
    // The scene this one was navigated from; no reference is held.
    CSceneNode* getPreviousScene() const { return m_previousScene; }
    void setPreviousScene(CSceneNode* scene) { m_previousScene = scene; }

    // Navigates from the scene manager's active scene to the scene. The low byte of flags keeps
    // the scene left visible and running. -1 states select the defaults.
    bool navigateTo(CSceneNode* scene, s32 flags, core::CNameId outState, core::CNameId inState);
    // Loads the scene file (content 'snod') through this scene's content manager and navigates to
    // it; the shown scene, or null when the path is empty, does not load, is not a scene or the
    // navigation is refused.
    CSceneNode* navigateTo(const core::CString& path, s32 flags, core::CNameId outState,
                           core::CNameId inState);
    // Back to the scene count + 1 links along the previous scenes (0: the previous scene).
    bool navigateBack(s32 count, core::CNameId outState, core::CNameId inState);
    bool navigateBackTo(CSceneNode* scene, core::CNameId outState, core::CNameId inState);
    // Back to the first scene of the chain whose class id is exactly the id.
    bool navigateBackToClass(s32 classId, core::CNameId outState, core::CNameId inState);
    // A message box over this scene (see CSceneManager::showMessageBox); null without a manager.
    CMessageBoxNode* showMessageBox(core::CNameId templateName,
                                    const core::CArray<core::CStringW>& buttonTexts,
                                    const core::CStringW& titleText, const core::CStringW& bodyText);

    // Cuts a transition short: stops the named state, jumping to its end, on every child of the
    // template root and on every direct child.
    void stopChildState(core::CNameId stateName);

    // The transition states.
    static core::CNameId stateNavTo();
    static core::CNameId stateNavBackTo();
    static core::CNameId stateNavFrom();
    static core::CNameId stateNavBackFrom();

    // The control's handling first; what it leaves climbs to the scene manager, which completes
    // navigations from it.
    bool OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event) override;

private:
    core::ITaskScheduler* m_taskScheduler = nullptr;
    CSceneNode* m_previousScene = nullptr;
};

} // namespace krv::scene
