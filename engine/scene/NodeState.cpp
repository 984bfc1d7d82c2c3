/*
 * Plays a set of animators on a target node and reports the start and end of the run to that node.
 * start() applies the start animators and then the main ones at time zero, runs the main ones on a
 * scheduler and counts them; each finish event lowers the count, and at zero the state finishes.
 * stop() ends a run early. The three lists hold one reference per entry, taken in attach() and
 * given back in detach() or clearAnimators(), with owner and target kept in step. The functions at
 * the end choose fallback names for visual states and find a scene's scheduler.
 */
#include "engine/scene/NodeState.h"

#include "engine/core/Map.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"

namespace krv::scene
{

namespace
{

// A state hears scene events and is a scene-node handler.
constexpr u32 STATE_CATEGORY_MASK = EVENT_CATEGORY_SCENE | EVENT_CATEGORY_SCENE_NODE;

// Null until setSceneTaskSchedulerLookup() is called. Until then getSceneTaskScheduler() gives
// null, and a state started with that only takes its pose at time zero.
FSceneTaskSchedulerLookup g_sceneTaskSchedulerLookup = nullptr;

// Keeps an object alive while it sends events whose handlers may drop its last reference.
class CKeepAlive
{
public:
    // The object must not be null. Copying is deleted because a copy would release the same
    // reference a second time.
    explicit CKeepAlive(IReferenceCounted* object) : m_object(object) { m_object->addReference(); }
    ~CKeepAlive() { m_object->release(); }
    CKeepAlive(const CKeepAlive&) = delete;
    CKeepAlive& operator=(const CKeepAlive&) = delete;

private:
    IReferenceCounted* m_object;
};

} // namespace

// ---- Construction ----

CNodeState::CNodeState(core::CNameId name) : m_name(name)
{
    setCategoryMask(STATE_CATEGORY_MASK);
}

CNodeState::~CNodeState()
{
    // Besides giving back the references, this clears the owner of each animator, so one that is
    // still held elsewhere does not point to a dead state.
    clearAnimators();
}

CEventHandlerTable& CNodeState::getEventTable()
{
    static CEventHandlerTable table(IEventHandler::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        // This handler takes a plain CEvent, which does not tell
                                        // the event's type, so the type id is passed explicitly.
                                        own.add<&CNodeState::OnEventSceneId74>(
                                            CEventSceneId74::staticTypeId());
                                        own.add<&CNodeState::OnEventSceneAnimatorFinish>();
                                    });
    return table;
}

const PropertyAccessorTable& CNodeState::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        IObjectWithProperties::getPropertyAccessors(), {{"Name", &setNameProperty, &getNameProperty}});
    return table;
}

void CNodeState::setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    CNodeState* state = static_cast<CNodeState*>(object);
    // A value of another type counts as the empty text, which is no name.
    const CPropertyDataStringW* text = value && value->getTypeId() == EPT_STRINGW
                                           ? static_cast<const CPropertyDataStringW*>(value.get())
                                           : nullptr;
    // Setting a null value or one of another type clears the name; it does not keep the old one.
    state->m_name = text != nullptr ? core::CNameId(core::CString(text->getValue())) : core::CNameId();
}

// Returns the wide string type, the only type the setter accepts, so a value read here can be
// written back.
CPropertyDataPtr CNodeState::getNameProperty(const IObjectWithProperties* object)
{
    const CNodeState* state = static_cast<const CNodeState*>(object);
    return CPropertyDataPtr(new CPropertyDataStringW(core::CStringW(state->m_name.str())));
}

// ---- Events ----

bool CNodeState::propagateUp(s32 phase, CEvent* event)
{
    // Without a target, or with one that does not accept the category, the event goes nowhere and
    // the result is false. The event still belongs to the caller, who releases it.
    if (m_target != nullptr && m_target->acceptsCategory(event->getCategory()))
    {
        return m_target->dispatch(phase, event);
    }
    return false;
}

// Passes the event on and returns false whatever the target answers.
bool CNodeState::OnEventSceneId74(CEvent* event)
{
    propagateUp(EVENT_PHASE_SELF, event);
    return false;
}

bool CNodeState::OnEventSceneAnimatorFinish(CEventSceneAnimatorFinish* event)
{
    CKeepAlive keepAlive(this);
    propagateUp(EVENT_PHASE_SELF, event);
    // A finish that arrives while nothing is counted, for example after stop(), is still passed on
    // but not counted. Otherwise the count would drop below zero.
    if (m_runningCount == 0)
    {
        return false;
    }
    // With three main animators the count goes 3, 2, 1, 0, and only the third finish ends the
    // state.
    --m_runningCount;
    if (m_runningCount == 0)
    {
        // A loop counts as an end of the run, but the animation goes on: the end is not applied.
        if (!event->flag)
        {
            // Applied before the finish is sent, so its handlers find the end values in place.
            // After a loop m_endApplied stays false, and a later stop() applies them.
            applyEndAnimators();
        }
        sendFinish(false);
    }
    return false;
}

// The event is created with one reference, which is given back after the dispatch; a handler that
// keeps the event needs a reference of its own.
void CNodeState::sendFinish(bool stopped)
{
    CEventSceneStateFinish* finish = new CEventSceneStateFinish(this, m_reportedName, stopped);
    propagateUp(EVENT_PHASE_SELF, finish);
    finish->release();
}

// ---- Playing ----

void CNodeState::setTarget(CBaseNode* node)
{
    // Animators already in the lists are given the new node here; those added later get it in
    // attach().
    m_target = node;
    for (AnimatorList* list : {&m_animators, &m_startAnimators, &m_endAnimators})
    {
        for (u32 i = 0; i < list->size(); ++i)
        {
            (*list)[i]->setTarget(node);
        }
    }
}

void CNodeState::applyAtStart(const AnimatorList& list)
{
    // By index with the size read each time: an instant animator may change other nodes' states,
    // and nothing may read past the list should it change meanwhile.
    for (u32 i = 0; i < list.size(); ++i)
    {
        list[i]->setTime(0.0f, true);
    }
}

void CNodeState::applyEndAnimators()
{
    // Set before the animators are applied, so a stop() reached from one of them does not apply
    // the end a second time.
    m_endApplied = true;
    applyAtStart(m_endAnimators);
}

void CNodeState::start(core::ITaskScheduler* scheduler, core::CNameId reportedName)
{
    CKeepAlive keepAlive(this);
    m_reportedName = reportedName.getId() == -1 ? m_name : reportedName;

    // Sent before any value is applied, so handlers still see the node as it was.
    CEventSceneStateStart* started = new CEventSceneStateStart(this, m_reportedName);
    propagateUp(EVENT_PHASE_SELF, started);
    started->release();

    m_endApplied = false;
    // The start animators go first, so where a main animator sets the same property, its value at
    // time zero wins.
    applyAtStart(m_startAnimators);
    applyAtStart(m_animators);

    if (scheduler == nullptr)
    {
        // Without a scheduler the state is only posed: nothing runs, no finish is sent, and the
        // end animators wait for stop().
        m_runningCount = 0;
        return;
    }
    // The full count must stand before the first animator starts. If the first of two finishes
    // inside its own start, the count goes from 2 to 1; set later, it would miss that end.
    m_runningCount = static_cast<s32>(m_animators.size());
    for (u32 i = 0; i < m_animators.size(); ++i)
    {
        m_animators[i]->start(scheduler);
    }
    if (m_runningCount == 0)
    {
        sendFinish(false);
    }
}

void CNodeState::stop(bool jumpToEnd)
{
    CKeepAlive keepAlive(this);
    for (u32 i = 0; i < m_animators.size(); ++i)
    {
        // The second argument asks for no notification, so the animators do not run the count down
        // one by one; the state sends a single finish below.
        m_animators[i]->stop(jumpToEnd, false);
    }
    // The end animators are applied at most once per run, so this is skipped when the run has
    // already ended normally.
    if (!m_endApplied)
    {
        applyEndAnimators();
    }
    if (m_runningCount != 0)
    {
        // Cleared before sending, so a handler that calls stop() again does not cause a second
        // finish. An idle state sends none.
        m_runningCount = 0;
        sendFinish(true);
    }
}

// ---- Copies ----

CNodeState* CNodeState::clone(CBaseNode* node, CSceneManager* sceneManager) const
{
    // The caller owns the one reference of the copy. Neither the target nor the progress of a run
    // is carried over; setTarget() binds the copy to its node.
    CNodeState* copy = new CNodeState(m_name);
    copy->m_nextState = m_nextState;
    // The two arrays pair the lists by position and must keep the same order.
    const AnimatorList* from[] = {&m_animators, &m_startAnimators, &m_endAnimators};
    AnimatorList* to[] = {&copy->m_animators, &copy->m_startAnimators, &copy->m_endAnimators};
    for (u32 k = 0; k < 3; ++k)
    {
        for (u32 i = 0; i < from[k]->size(); ++i)
        {
            CAnimator* animator = (*from[k])[i]->clone(node, sceneManager);
            if (animator != nullptr)
            {
                // attach() takes its own reference, so the one from clone() is given back. An
                // animator whose clone is null is left out.
                copy->attach(*to[k], animator);
                animator->release();
            }
        }
    }
    return copy;
}

// ---- The lists ----

void CNodeState::attach(AnimatorList& list, CAnimator* animator)
{
    if (animator == nullptr)
    {
        return;
    }
    // The list owns this reference. Adding to a running state neither starts the animator nor
    // raises the count; it joins at the next start().
    animator->addReference();
    list.pushBack(animator);
    animator->setOwner(this);
    animator->setTarget(m_target);
}

bool CNodeState::detach(AnimatorList& list, CAnimator* animator, bool stopRunning)
{
    const s32 index = animator != nullptr ? list.linearSearch(animator) : -1;
    if (index < 0)
    {
        return false;
    }
    CKeepAlive keepAlive(this);
    if (stopRunning)
    {
        // The state counts this end like any other, so a state waiting for it is not left hanging.
        animator->stop(false, true);
    }
    // Looked up again: the notification may have changed the list.
    const s32 now = list.linearSearch(animator);
    // A handler has already removed the animator, and its reference went with it, so releasing
    // again would be one too many.
    if (now < 0)
    {
        return true;
    }
    // The release comes last because it may destroy the animator.
    list.erase(static_cast<u32>(now));
    animator->setOwner(nullptr);
    animator->setTarget(nullptr);
    animator->release();
    return true;
}

void CNodeState::addAnimator(CAnimator* animator)
{
    attach(m_animators, animator);
}

void CNodeState::addStartAnimator(CAnimator* animator)
{
    attach(m_startAnimators, animator);
}

void CNodeState::addEndAnimator(CAnimator* animator)
{
    attach(m_endAnimators, animator);
}

bool CNodeState::removeAnimator(CAnimator* animator)
{
    // Only the main animators run on a scheduler, so only they are stopped on removal; the start
    // and end lists pass false.
    return detach(m_animators, animator, true);
}

bool CNodeState::removeStartAnimator(CAnimator* animator)
{
    return detach(m_startAnimators, animator, false);
}

bool CNodeState::removeEndAnimator(CAnimator* animator)
{
    return detach(m_endAnimators, animator, false);
}

void CNodeState::clearAnimators()
{
    // Stopped without notification, so no finish events go out while the state is being emptied or
    // destroyed.
    for (u32 i = 0; i < m_animators.size(); ++i)
    {
        m_animators[i]->stop(false, false);
    }
    for (AnimatorList* list : {&m_animators, &m_startAnimators, &m_endAnimators})
    {
        // A state read from a scene file is cleared before it has any animator.
        if (list->size() == 0)
        {
            continue;
        }
        // Emptied before the releases, so nothing reached from a destructor sees a dying entry.
        AnimatorList taken = *list;
        list->clear();
        for (u32 i = 0; i < taken.size(); ++i)
        {
            taken[i]->setOwner(nullptr);
            taken[i]->setTarget(nullptr);
            taken[i]->release();
        }
    }
}

// The first match wins when names repeat. No reference is added for the caller.
CAnimator* CNodeState::findIn(const AnimatorList& list, core::CNameId name)
{
    for (u32 i = 0; i < list.size(); ++i)
    {
        if (list[i]->getName() == name)
        {
            return list[i];
        }
    }
    return nullptr;
}

CAnimator* CNodeState::findAnimator(core::CNameId name) const
{
    return findIn(m_animators, name);
}

CAnimator* CNodeState::findStartAnimator(core::CNameId name) const
{
    return findIn(m_startAnimators, name);
}

CAnimator* CNodeState::findEndAnimator(core::CNameId name) const
{
    return findIn(m_endAnimators, name);
}

CAnimator* CNodeState::getAnimator(s32 index) const
{
    // The sign is tested before the cast, since -1 as unsigned would be a huge index.
    if (index < 0 || static_cast<u32>(index) >= m_animators.size())
    {
        return nullptr;
    }
    return m_animators[static_cast<u32>(index)];
}

// ---- Visual states and the scene's scheduler ----

core::CNameId getVisualStateFallback(core::CNameId stateName)
{
    static const core::CNameId normal(core::CString("Normal"));
    static const core::CNameId focus(core::CString("Focus"));
    static const core::CNameId killFocus(core::CString("KillFocus"));
    static const core::CNameId normalDisable(core::CString("NormalDisable"));
    static const core::CNameId focusDisable(core::CString("FocusDisable"));
    static const core::CNameId pressed(core::CString("Pressed"));
    static const core::CNameId killPressed(core::CString("KillPressed"));
    static const core::CNameId press(core::CString("Press"));
    static const core::CNameId normalKillHover(core::CString("NormalKillHover"));
    static const core::CNameId normalHover(core::CString("NormalHover"));
    static const core::CNameId focusHover(core::CString("FocusHover"));
    static const core::CNameId focusKillHover(core::CString("FocusKillHover"));
    // Built once, on first use, like the names.
    struct STable
    {
        core::CMap<s32, core::CNameId> map;
    };
    static const STable* const table = []
    {
        // Static, so the pointer returned from the lambda stays valid.
        static STable built;
        built.map.insert(focus.getId(), normal);
        built.map.insert(killFocus.getId(), normal);
        built.map.insert(normalDisable.getId(), normal);
        // Fallbacks form chains: FocusDisable leads to NormalDisable, then to Normal, which has no
        // entry.
        built.map.insert(focusDisable.getId(), normalDisable);
        built.map.insert(pressed.getId(), focus);
        built.map.insert(killPressed.getId(), focus);
        built.map.insert(press.getId(), focus);
        built.map.insert(normalKillHover.getId(), normal);
        built.map.insert(focusHover.getId(), normalHover);
        built.map.insert(focusKillHover.getId(), focus);
        return &built;
    }();

    // Gives one step only. The table has no cycles, so a caller that repeats the lookup ends at
    // the empty name; NormalHover, for one, gives it at once.
    const auto* found = table->map.findNode(stateName.getId());
    return found != nullptr ? found->value : core::CNameId();
}

void setSceneTaskSchedulerLookup(FSceneTaskSchedulerLookup lookup)
{
    g_sceneTaskSchedulerLookup = lookup;
}

core::ITaskScheduler* getSceneTaskScheduler(CSceneNode* scene)
{
    if (scene == nullptr || g_sceneTaskSchedulerLookup == nullptr)
    {
        return nullptr;
    }
    return g_sceneTaskSchedulerLookup(scene);
}

} // namespace krv::scene
