// The scene manager's changes of screen: a scene set as the only one, forward and backward
// navigation along the back chain, message boxes, and the completion of their transitions.

#include "engine/scene/SceneManager.h"

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/scene/MessageBoxNode.h"
#include "engine/scene/PointerPosition.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace krv::scene
{

namespace
{

// Each delivery builds the event with one reference and lets it go after use.

// A transition: the scene left and its out-state, the scene arriving and its in-state, and what
// becomes of the scene left.
SNavigationRecord navigationRecord(CSceneNode* from, core::CNameId outState, CSceneNode* to,
                                   core::CNameId inState, bool keepFrom, bool keepVisible)
{
    SNavigationRecord record;
    record.from = from;
    record.outState = outState;
    record.to = to;
    record.inState = inState;
    record.keepFrom = keepFrom;
    record.keepVisible = keepVisible;
    return record;
}

// To the receiver only.
void deliver(CBaseNode* node, CEvent* event)
{
    node->onEvent(event);
}

// To the receiver, then up its parents when it leaves the event.
void deliverUp(CBaseNode* node, CEvent* event)
{
    // The walk up starts at the receiver's parent side only when the receiver returned false, so a
    // handled event stays where it was handled.
    if (!node->onEvent(event))
    {
        node->propagateUp(EVENT_PHASE_SELF_THEN_PARENT, event);
    }
}

// To the receiver, then down its subtree when it leaves the event.
void deliverDown(CBaseNode* node, CEvent* event)
{
    if (!node->onEvent(event))
    {
        node->propagateDown(EVENT_PHASE_SELF_THEN_CHILDREN, event);
    }
}

bool isMessageBox(const CBaseNode* node)
{
    return isNodeOfType<CMessageBoxNode>(node);
}

bool isInBackChain(const CSceneNode* from, const CSceneNode* scene)
{
    // Starts at the scene behind `from`, so `from` is not part of its own chain. The walk ends
    // only because the chain has no loop, which navigate ensures before it sets a back link.
    // `from` must not be null.
    for (const CSceneNode* link = from->getPreviousScene(); link != nullptr; link = link->getPreviousScene())
    {
        if (link == scene)
        {
            return true;
        }
    }
    return false;
}

// The scene announces its arrival to itself and its tree: attached (42), navigation preview (45)
// and navigate-preview notification (47).
void announceArrival(CSceneManager* manager, CSceneNode* from, CSceneNode* to)
{
    // Callers first put `to` into the tree and set its manager, since the attach event walks down
    // its subtree and the preview may climb to its parents. `from` is null when the scene arrives
    // by setScene.
    CEventSceneAttach* attach = new CEventSceneAttach(manager);
    deliverDown(to, attach);
    attach->release();
    CEventSceneNavigate* navigate = new CEventSceneNavigate(from, to, true);
    deliver(to, navigate);
    navigate->release();
    CEventSceneNotifyNavigatePreview* preview = new CEventSceneNotifyNavigatePreview(from, to, true);
    deliverUp(to, preview);
    preview->release();
}

} // namespace

// ---- Records ----

bool CSceneManager::isNavigating(const CSceneNode* scene) const
{
    // Records may hold null for `from`, as those made by setScene do, so without this test null
    // would match them and count as being in a transition.
    if (scene == nullptr)
    {
        return false;
    }
    for (u32 i = 0; i < m_history.size(); ++i)
    {
        if (m_history[i].from == scene || m_history[i].to == scene)
        {
            return true;
        }
    }
    return false;
}

SNavigationRecord CSceneManager::getNavigationRecord(const CSceneNode* scene) const
{
    for (u32 i = 0; i < m_history.size(); ++i)
    {
        if (m_history[i].from == scene || m_history[i].to == scene)
        {
            // Returned by value, so the caller's record stays valid while completions change the
            // list.
            return m_history[i];
        }
    }
    return SNavigationRecord();
}

// Removes only the first match. A navigation from A to B stores its record twice: when A's
// out-state ends one copy goes, when B's in-state ends the other goes. Until both are gone, both
// scenes count as navigating.
void CSceneManager::removeNavigationRecord(const CSceneNode* scene)
{
    for (u32 i = 0; i < m_history.size(); ++i)
    {
        if (m_history[i].from == scene || m_history[i].to == scene)
        {
            // The last record fills the gap, so the order of the records is not kept.
            m_history[i] = m_history.getLast();
            m_history.popBack();
            return;
        }
    }
}

// ---- Operations ----

bool CSceneManager::setScene(CSceneNode* scene, core::CNameId inState)
{
    // Null passes this test, and the call then only empties the manager.
    if (isNavigating(scene))
    {
        return false;
    }
    // An id of -1 means the caller named no state.
    if (inState.getId() == -1)
    {
        inState = CSceneNode::stateNavTo();
    }
    // By index with the count read each time: the scenes' handlers may change the list.
    for (u32 i = 0; i < getChildCount(); ++i)
    {
        CBaseNode* child = getChild(i);
        // Only listed: the child stays in the tree until the flush after the next queue delivery.
        // The arriving scene is listed too if it is already a child, and is taken off again below.
        addPendingRemoval(child);
        if (CSceneNode* leaving = nodeCast<CSceneNode>(child))
        {
            CEventSceneNavigate* navigate = new CEventSceneNavigate(leaving, nullptr, true);
            deliver(leaving, navigate);
            navigate->release();
            CEventSceneNotifyNavigatePreview* preview =
                new CEventSceneNotifyNavigatePreview(leaving, nullptr, true);
            deliver(leaving, preview);
            preview->release();
        }
    }
    // With their records gone, the leaving scenes' later state-finish notifications match nothing
    // and complete no transition.
    m_history.clear();
    m_activeScene = nullptr;
    if (scene == nullptr)
    {
        return true;
    }

    // A scene shown again while it was still a child stays: it is not removed with the others.
    cancelPendingRemoval(scene);
    // The scheduler, the place in the tree and the manager are all set before the arrival is
    // announced, so handlers of those events can use them.
    createSceneTaskScheduler(scene);
    addChild(scene);
    scene->setSceneManager(this, scene);
    // Focus stays off during the in-state; completeArrival turns it on.
    scene->setFocus(false);

    announceArrival(this, nullptr, scene);

    m_activeScene = scene;
    SNavigationRecord record;
    record.to = scene;
    record.inState = inState;
    // Stored once, as no scene leaves. It must be in the list before the state starts, because the
    // finish handler looks the transition up there.
    m_history.pushBack(record);
    scene->setChildrenState(inState, nullptr);
    return true;
}

bool CSceneManager::navigate(CSceneNode* from, CSceneNode* to, core::CNameId outState, core::CNameId inState,
                             s32 flags)
{
    if (to == nullptr || isNavigating(to))
    {
        return false;
    }
    // The new scene's back link is the scene it leaves: a scene that already stands in that
    // chain would close it into a loop, and every walk back would run forever.
    if (from != nullptr && (to == from || isInBackChain(from, to)))
    {
        core::CLogger::instance()->log("Scene manager: cannot navigate to a scene in its own back chain",
                                       core::LogError);
        return false;
    }
    if (outState.getId() == -1)
    {
        outState = CSceneNode::stateNavFrom();
    }
    if (inState.getId() == -1)
    {
        inState = CSceneNode::stateNavTo();
    }

    // A scene still in a transition is cut short; stopping may complete that navigation at once.
    if (from != nullptr && isNavigating(from))
    {
        // Example: A to B is still running when B navigates to C. B's in-state is stopped, which
        // can complete its arrival and remove one copy of the record.
        const SNavigationRecord current = getNavigationRecord(from);
        if (current.from == from)
        {
            from->stopChildState(current.outState);
        }
        else if (current.to == from)
        {
            from->stopChildState(current.inState);
        }
        // Looked up again, because the stop above may have removed a record. In the example the
        // remaining copy still names A, so A's out-state is stopped as well.
        const SNavigationRecord arriving = getNavigationRecord(from);
        if (arriving.to == from && arriving.from != nullptr)
        {
            arriving.from->stopChildState(arriving.outState);
        }
    }

    CEventSceneNavigate* navigateEvent = new CEventSceneNavigate(from, to, true);
    CEventSceneNotifyNavigatePreview* preview = new CEventSceneNotifyNavigatePreview(from, to, true);
    // The new scene becomes a sibling of the one it leaves; the manager itself is the parent only
    // when there is no such scene or it has no parent.
    CBaseNode* parent = this;
    if (from != nullptr)
    {
        from->setFocus(false);
        deliver(from, navigateEvent);
        deliverUp(from, preview);
        if (from->getParent() != nullptr)
        {
            parent = from->getParent();
        }
    }
    navigateEvent->release();
    preview->release();

    // The scene may still be listed from an earlier departure, and the next flush would remove it
    // again.
    cancelPendingRemoval(to);
    createSceneTaskScheduler(to);
    // Makes the link that isInBackChain and navigateBack follow later.
    to->setPreviousScene(from);
    if (from != nullptr)
    {
        parent->insertChild(to, from);
    }
    else
    {
        addChild(to);
    }
    to->setFocus(false);
    to->setSceneManager(this, to);

    announceArrival(this, from, to);

    // Also without a scene to leave: the new scene is then the only one that can take input.
    m_activeScene = to;

    // Only the low byte counts: flags 0x01 keeps `from` visible, 0x100 does not.
    const SNavigationRecord record = navigationRecord(from, outState, to, inState, true, (flags & 0xFF) != 0);
    m_history.pushBack(record);
    if (from != nullptr)
    {
        // The second copy is for the departure: each side removes one when its own state ends.
        // Both copies are stored before either state starts.
        m_history.pushBack(record);
        from->setChildrenState(outState, nullptr);
    }
    to->setChildrenState(inState, nullptr);
    return true;
}

bool CSceneManager::navigateBack(CSceneNode* from, CSceneNode* to, core::CNameId outState,
                                 core::CNameId inState)
{
    // The null tests come first because isInBackChain reads `from`. The chain test also guarantees
    // that the loop below meets `to`.
    if (from == nullptr || to == nullptr || isNavigating(from) || isNavigating(to) ||
        !isInBackChain(from, to))
    {
        return false;
    }
    if (outState.getId() == -1)
    {
        outState = CSceneNode::stateNavBackFrom();
    }
    if (inState.getId() == -1)
    {
        inState = CSceneNode::stateNavBackTo();
    }

    // Example: for the chain D, C, B, A, going back from D to B lists C for removal and links D
    // straight to B; A stays behind B.
    for (CSceneNode* between = from->getPreviousScene(); between != to; between = between->getPreviousScene())
    {
        addPendingRemoval(between);
    }
    from->setPreviousScene(to);

    from->setFocus(false);
    to->setFocus(false);
    // completeDeparture may have hidden this scene and paused its scheduler when it was left, and
    // its in-state needs both back.
    to->setVisible(true);
    if (core::ITaskScheduler* scheduler = to->getTaskScheduler())
    {
        scheduler->setEnabled(true);
    }

    // A message box leaves its owner visible and running beneath it, so closing one sends no
    // navigation events and plays no in-state on the owner.
    const bool fromBox = isMessageBox(from);
    if (!fromBox)
    {
        CEventSceneNavigate* navigateEvent = new CEventSceneNavigate(from, to, false);
        deliver(from, navigateEvent);
        deliver(to, navigateEvent);
        navigateEvent->release();
        CEventSceneNotifyNavigatePreview* preview = new CEventSceneNotifyNavigatePreview(from, to, false);
        deliverUp(from, preview);
        deliverUp(to, preview);
        preview->release();
    }

    m_activeScene = to;
    // keepFrom is false, so completeDeparture lists `from` for removal once its out-state ends.
    const SNavigationRecord record = navigationRecord(from, outState, to, inState, false, false);
    m_history.pushBack(record);
    if (!fromBox)
    {
        // The arrival needs a copy of its own. A closing box has no arrival to complete, and a
        // second copy would leave its owner marked as navigating.
        m_history.pushBack(record);
    }
    from->setChildrenState(outState, nullptr);
    if (!fromBox)
    {
        to->setChildrenState(inState, nullptr);
    }
    return true;
}

CMessageBoxNode* CSceneManager::showMessageBox(CSceneNode* owner, core::CNameId templateName,
                                               const core::CArray<core::CStringW>& buttonTexts,
                                               const core::CStringW& titleText,
                                               const core::CStringW& bodyText)
{
    if (owner == nullptr || isNavigating(owner) || m_templateCollection == nullptr)
    {
        return nullptr;
    }
    CBaseNode* boxTemplate = m_templateCollection->getTemplate(templateName);
    if (boxTemplate == nullptr)
    {
        return nullptr;
    }

    CMessageBoxNode* box = new CMessageBoxNode(content::SContentKey(), nullptr, nullptr);
    box->setBounds(boxTemplate->getBounds());
    box->setTemplateName(templateName);
    box->setButtonTexts(buttonTexts);
    box->setTitleText(titleText);
    box->setBodyText(bodyText);

    const core::CVector3d& ownerPosition = owner->getPosition();
    const core::CVector3d& ownerBounds = owner->getBounds();
    const core::CVector3d& boxBounds = box->getBounds();
    // Example: an owner at x 100 and 800 wide with a box 300 wide gives 100 + (800 - 300) * 0.5 =
    // 350. The owner's position is the base because the box becomes its sibling, not its child.
    box->setPosition(core::CVector3d(ownerPosition.x + (ownerBounds.x - boxBounds.x) * 0.5f,
                                     ownerPosition.y + (ownerBounds.y - boxBounds.y) * 0.5f,
                                     ownerPosition.z));

    owner->setFocus(false);
    createSceneTaskScheduler(box);
    // The owner must stand in the box's back chain, or navigateBack would refuse to close the box.
    box->setPreviousScene(owner);
    CBaseNode* parent = owner->getParent() != nullptr ? owner->getParent() : this;
    parent->insertChild(box, owner);
    box->setFocus(false);
    box->setSceneManager(this, box);

    CEventSceneAttach* attach = new CEventSceneAttach(this);
    deliverDown(box, attach);
    attach->release();

    m_activeScene = box;
    // One record is enough, as the owner plays no out-state. Until the box's in-state ends, it
    // also marks the owner as navigating, so a second box for that owner is refused.
    m_history.pushBack(navigationRecord(owner, core::CNameId(), box, CSceneNode::stateNavTo(), true, true));
    box->setChildrenState(CSceneNode::stateNavTo(), nullptr);

    // The parent's child list keeps the box.
    box->release();
    // The pointer carries no reference for the caller, who must add one to keep the box beyond its
    // removal.
    return box;
}

// ---- Completion ----

bool CSceneManager::OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event)
{
    CSceneNode* scene = nodeCast<CSceneNode>(event->node);
    // Scenes that belong to another manager, such as one nested in this tree, are left to that
    // manager.
    if (scene == nullptr || scene->getSceneManager() != this)
    {
        return false;
    }
    // A copy, since the completion methods remove the stored record and go on reading this one.
    const SNavigationRecord record = getNavigationRecord(scene);
    if (record.from == scene)
    {
        // Other states of the scene may finish during the transition; only the one the record
        // names completes it.
        if (event->stateName == record.outState)
        {
            completeDeparture(record);
        }
    }
    else if (record.to == scene)
    {
        if (event->stateName == record.inState)
        {
            completeArrival(record);
        }
    }
    // False in every case, so the notification can travel on to other receivers.
    return false;
}

void CSceneManager::completeArrival(const SNavigationRecord& record)
{
    CSceneNode* to = record.to;
    removeNavigationRecord(to);
    CEventSceneNotifyNavigateDone* done = new CEventSceneNotifyNavigateDone(record.from, to, record.keepFrom);
    // Queued rather than delivered here, so its handlers run after this completion has finished
    // its work.
    postEvent(to, EVENT_PHASE_SELF_THEN_PARENT, done);
    done->release();
    to->setFocus(true);
    IPointerPosition* pointer = CEngineServices::instance().getPointerPosition();
    video::SPosition2d position;
    if (pointer != nullptr && pointer->getPointerPosition(position))
    {
        // Hover follows the pointer into the new scene.
        CEventInputMouseMove* move = new CEventInputMouseMove(position.x, position.y);
        // Posted straight to the scene, so it bypasses propagateDown, which would refuse it while
        // the departing side's record still names this scene.
        postEvent(to, EVENT_PHASE_CHILDREN_THEN_SELF, move);
        move->release();
    }
}

void CSceneManager::completeDeparture(const SNavigationRecord& record)
{
    CSceneNode* from = record.from;
    removeNavigationRecord(from);
    if (CMessageBoxNode* box = nodeCast<CMessageBoxNode>(from))
    {
        if (record.to != nullptr)
        {
            // The result is read now and sent to the scene behind the box only, before the box is
            // removed.
            CEventSceneMessageBoxResult* result = new CEventSceneMessageBoxResult(box->getResult());
            postEvent(record.to, EVENT_PHASE_SELF, result);
            result->release();
            // The owner takes focus back, so keyboard navigation works in it again.
            record.to->setFocus(true);
        }
    }
    else
    {
        CEventSceneNotifyNavigateDone* done =
            new CEventSceneNotifyNavigateDone(from, record.to, record.keepFrom);
        postEvent(from, EVENT_PHASE_SELF_THEN_PARENT, done);
        done->release();
    }

    if (!record.keepFrom)
    {
        // Only listed here: the queue is emptied before removals are flushed, so the event posted
        // above still arrives.
        addPendingRemoval(from);
    }
    else if (record.keepVisible)
    {
        from->setVisible(true);
    }
    else
    {
        // Example: if C leaves for D with B and A behind it, then C, B and A are all hidden and
        // paused. D is not touched, as the walk starts at the scene left.
        for (CSceneNode* scene = from; scene != nullptr; scene = scene->getPreviousScene())
        {
            scene->setVisible(false);
            if (core::ITaskScheduler* scheduler = scene->getTaskScheduler())
            {
                scheduler->setEnabled(false);
            }
        }
    }
}

} // namespace krv::scene
