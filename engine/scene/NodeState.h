#pragma once

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/EventHandler.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/SmallArray.h"
#include "engine/core/SmallBlocks.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyAccessor.h"
#include "engine/properties/SerializableObject.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/Task.h"

namespace krv::scene
{

class CAnimator;
class CBaseNode;
class CSceneManager;
class CSceneNode;

using AnimatorList = core::CSmallArray<CAnimator*, 2>;

// A named state of a node: the animators that run while it plays ("Animator"), the ones applied
// once when it starts ("StartAnimator") and when it ends ("EndAnimator"). The state hears its
// running animators end (event 75) and tells its node when it starts (76) and finishes (77).
//
// Every animator of the three lists is held with one reference, has the state as its owner and
// the state's node as its target. The state holds no reference on its node.
class CNodeState : public IObjectWithProperties,
                   public IEventHandler,
                   public io::ISerializableObject,
                   public virtual IReferenceCounted
{
    KRV_EVENT_TABLE()

public:
    // A scene file makes a state or more for each node: they take small blocks.
    KRV_SMALL_BLOCK_OBJECT()

    explicit CNodeState(core::CNameId name);
    ~CNodeState() override;
    CNodeState(const CNodeState&) = delete;
    CNodeState& operator=(const CNodeState&) = delete;

    // One property, "Name", a wide text: setting it interns the text as the state's name.
    const PropertyAccessorTable& getPropertyAccessors() const override;
    void serialize(CPropertyCollection*) override {}
    void deserialize(CPropertyCollection*) override {}

    // Events reach the node the state belongs to, with the same phase; nothing below a state.
    bool propagateUp(s32 phase, CEvent* event) override;
    bool propagateDown(s32, CEvent*) override { return false; }

    // Stores the node and hands it to every animator of the three lists.
    void setTarget(CBaseNode* node);
    CBaseNode* getTarget() const { return m_target; }

    // Plays the state: 76 to the node, the start animators and then the running animators set to
    // time 0, and the running animators started on the scheduler. Without a scheduler the state
    // never reports a finish; without running animators it finishes (77) at once. The events
    // carry the reported name (the state's own when -1).
    void start(core::ITaskScheduler* scheduler, core::CNameId reportedName);
    // Stops the running animators without their finish notifications (jumpToEnd goes to each),
    // applies the end animators unless this run already did, and, when animators were still
    // running, reports the finish (77) with stopped set.
    void stop(bool jumpToEnd);

    // A new state (one reference) with the same name and next state and clones of the animators,
    // attached to the new state; it has no target until a node adds it.
    CNodeState* clone(CBaseNode* node, CSceneManager* sceneManager) const;

    // The add operations take a reference on the animator, make the state its owner and give it
    // the target; null is ignored. Removing gives false for an animator that is not listed; a
    // running animator is stopped with its finish notification before it is let go.
    void addAnimator(CAnimator* animator);
    void addStartAnimator(CAnimator* animator);
    void addEndAnimator(CAnimator* animator);
    bool removeAnimator(CAnimator* animator);
    bool removeStartAnimator(CAnimator* animator);
    bool removeEndAnimator(CAnimator* animator);
    // Stops the running animators without notification and lets go of every animator.
    void clearAnimators();

    // The first animator of that name in each list, or null.
    CAnimator* findAnimator(core::CNameId name) const;
    CAnimator* findStartAnimator(core::CNameId name) const;
    CAnimator* findEndAnimator(core::CNameId name) const;
    // The running list's entry, or null when the index is out of range.
    CAnimator* getAnimator(s32 index) const;

    const AnimatorList& getAnimators() const { return m_animators; }
    const AnimatorList& getStartAnimators() const { return m_startAnimators; }
    const AnimatorList& getEndAnimators() const { return m_endAnimators; }

    core::CNameId getNameId() const { return m_name; }
    const core::CString& getName() const { return m_name.str(); }
    void setName(core::CNameId name) { m_name = name; }
    core::CNameId getNextState() const { return m_nextState; }
    void setNextState(core::CNameId nextState) { m_nextState = nextState; }
    core::CNameId getReportedName() const { return m_reportedName; }
    s32 getRunningCount() const { return m_runningCount; }
    bool isEndApplied() const { return m_endApplied; }

    // The node hears every event an animator sends its state.
    virtual bool OnEventSceneId74(CEvent* event);
    // A running animator ended: once the last one has, the end animators are applied (unless it
    // only looped) and the finish (77) goes to the node.
    virtual bool OnEventSceneAnimatorFinish(CEventSceneAnimatorFinish* event);

private:
    static void setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNameProperty(const IObjectWithProperties* object);

    void attach(AnimatorList& list, CAnimator* animator);
    bool detach(AnimatorList& list, CAnimator* animator, bool stopRunning);
    static CAnimator* findIn(const AnimatorList& list, core::CNameId name);
    static void applyAtStart(const AnimatorList& list);
    void applyEndAnimators();
    void sendFinish(bool stopped);

    CBaseNode* m_target = nullptr;
    core::CNameId m_name;
    core::CNameId m_nextState;
    core::CNameId m_reportedName;
    s32 m_runningCount = 0;
    bool m_endApplied = false;
    AnimatorList m_animators;
    AnimatorList m_startAnimators;
    AnimatorList m_endAnimators;
};

// The state a visual state falls back to when a node lacks it ("Focus" -> "Normal", "Pressed" ->
// "Focus", ...), or no name (-1). Controls use it as their fallback function.
core::CNameId getVisualStateFallback(core::CNameId stateName);

// The scheduler that runs the animators of a node's states is its scene's. Scenes install how
// to find a scene's scheduler; until then, and for a node outside any scene, there is none and
// states start without running their animators.
using FSceneTaskSchedulerLookup = core::ITaskScheduler* (*)(CSceneNode* scene);
void setSceneTaskSchedulerLookup(FSceneTaskSchedulerLookup lookup);
// Null for a null scene.
core::ITaskScheduler* getSceneTaskScheduler(CSceneNode* scene);

} // namespace krv::scene
