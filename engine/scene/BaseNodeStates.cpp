// The node's side of its states: playing one state at a time, falling back to other state names,
// group states over the children, and chaining into the next state when one finishes.

#include "engine/core/Logger.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"

namespace krv::scene
{

namespace
{

// The states whose finish is being handled right now, innermost last. A state that finishes
// without animators finishes within its own start, so a chain of such states runs as nested
// calls; entering a state that is still on this list would repeat the chain without end.
struct SChainLink
{
    const CBaseNode* node;
    const CNodeState* state;
};

core::CArray<SChainLink>& finishingStates()
{
    static core::CArray<SChainLink> links;
    return links;
}

bool isFinishing(const CBaseNode* node, const CNodeState* state)
{
    const core::CArray<SChainLink>& links = finishingStates();
    for (u32 i = 0; i < links.size(); ++i)
    {
        if (links[i].node == node && links[i].state == state)
        {
            return true;
        }
    }
    return false;
}

} // namespace

void CBaseNode::setState(core::CNameId stateName, FStateFallback fallback, core::CNameId reportedName)
{
    if (stateName.getId() == -1)
    {
        return;
    }
    if (reportedName.getId() == -1)
    {
        reportedName = stateName;
    }
    CNodeState* state = findState(stateName);
    if (state != nullptr)
    {
        if (m_currentState != nullptr)
        {
            m_currentState->stop(false);
        }
        m_currentState = state;
        state->start(getSceneTaskScheduler(m_scene), reportedName);
        return;
    }
    if (fallback != nullptr)
    {
        const core::CNameId instead = fallback(stateName);
        if (instead.getId() != -1)
        {
            setState(instead, fallback, reportedName);
            return;
        }
    }
    // Nothing to play: the state starts and finishes at once, so nobody waits for it.
    const s32 phase = m_bubbleAnimStateEvents ? EVENT_PHASE_SELF_THEN_PARENT : EVENT_PHASE_SELF;
    CEventSceneNotifyStateStart* started = new CEventSceneNotifyStateStart(this, reportedName);
    propagateUp(phase, started);
    started->release();
    CEventSceneNotifyStateFinish* finished = new CEventSceneNotifyStateFinish(this, reportedName);
    propagateUp(phase, finished);
    finished->release();
}

void CBaseNode::setChildrenState(core::CNameId stateName, FStateFallback fallback)
{
    CEventSceneNotifyGroupStateStart* started = new CEventSceneNotifyGroupStateStart(this, stateName);
    onEvent(started);
    started->release();
    if (m_children.size() == 0)
    {
        CEventSceneNotifyGroupStateFinish* finished = new CEventSceneNotifyGroupStateFinish(this, stateName);
        onEvent(finished);
        finished->release();
        return;
    }
    m_pendingGroupStates[stateName.getId()] = static_cast<s32>(m_children.size());
    // By index with the size read each time: a child's notifications may change the list.
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        m_children[i]->setState(stateName, fallback, core::CNameId());
    }
}

void CBaseNode::stopChildrenStates(bool jumpToEnd)
{
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        CBaseNode* child = m_children[i];
        if (child->m_currentState != nullptr)
        {
            child->m_currentState->stop(jumpToEnd);
        }
        child->m_currentState = nullptr;
    }
}

void CBaseNode::stopStates(bool jumpToEnd)
{
    // Taken out of the map first: a finish notification may add or drop states.
    core::CArray<CNodeState*> states;
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
    {
        it.getNode()->value->addReference();
        states.pushBack(it.getNode()->value);
    }
    for (u32 i = 0; i < states.size(); ++i)
    {
        states[i]->stop(jumpToEnd);
        states[i]->release();
    }
}

void CBaseNode::stopState(core::CNameId stateName, bool jumpToEnd)
{
    CNodeState* state = findState(stateName);
    if (state != nullptr)
    {
        state->stop(jumpToEnd);
    }
}

CNodeState* CBaseNode::findState(core::CNameId stateName) const
{
    const auto* found = m_states.findNode(stateName.getId());
    return found != nullptr ? found->value : nullptr;
}

void CBaseNode::addState(CNodeState* state)
{
    if (state == nullptr)
    {
        return;
    }
    if (m_states.insert(state->getNameId().getId(), state).inserted)
    {
        state->addReference();
        state->setTarget(this);
    }
}

void CBaseNode::clearStates()
{
    m_currentState = nullptr;
    // A node read from a file has none yet when its states are read.
    if (m_states.empty())
    {
        return;
    }
    core::CArray<CNodeState*> states;
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
    {
        states.pushBack(it.getNode()->value);
    }
    m_states.clear();
    for (u32 i = 0; i < states.size(); ++i)
    {
        // A state kept alive elsewhere must not act on this node any more.
        if (states[i]->getTarget() == this)
        {
            states[i]->setTarget(nullptr);
        }
        states[i]->release();
    }
}

void CBaseNode::playDefaultState()
{
    if (m_defaultState.getId() == -1)
    {
        return;
    }
    if (m_currentState != nullptr)
    {
        m_currentState->stop(false);
    }
    m_currentState = nullptr;
    setState(m_defaultState, nullptr, core::CNameId());
}

bool CBaseNode::OnEventSceneStateFinish(CEventSceneStateFinish* event)
{
    if (m_currentState == nullptr || event->state != m_currentState)
    {
        return false;
    }
    CNodeState* finished = m_currentState;
    const core::CNameId nextState = finished->getNextState();
    // The node may lose its last other reference while the notification travels.
    addReference();

    const s32 phase = m_bubbleAnimStateEvents ? EVENT_PHASE_SELF_THEN_PARENT : EVENT_PHASE_SELF;
    CEventSceneNotifyStateFinish* notify = new CEventSceneNotifyStateFinish(this, event->stateName);
    const bool handled = propagateUp(phase, notify);
    notify->release();

    if (getReferenceCount() > 1 && !handled && !event->stopped && nextState.getId() != -1)
    {
        CNodeState* next = findState(nextState);
        // A state without animators on a node in a scene finishes within its start. When it is
        // the one that just finished, or one whose finish is still being handled, the chain of
        // next states has come back to itself and would never end.
        if (next != nullptr && next->getAnimators().size() == 0 &&
            getSceneTaskScheduler(m_scene) != nullptr && (next == finished || isFinishing(this, next)))
        {
            core::CLogger::instance()->log(core::CString("State \"") + finished->getName() + "\" of node \"" +
                                               m_name.str() + "\" leads back to state \"" + next->getName() +
                                               "\" through next states without animators; the chain stops",
                                           core::LogWarning);
        }
        else
        {
            finishingStates().pushBack({this, finished});
            setState(nextState, nullptr, core::CNameId());
            finishingStates().popBack();
        }
    }
    release();
    return false;
}

bool CBaseNode::OnEventSceneNotifyStateFinish(CEventSceneNotifyStateFinish* event)
{
    if (event->node == nullptr || event->node->getParent() != this)
    {
        return false;
    }
    auto* pending = m_pendingGroupStates.findNode(event->stateName.getId());
    if (pending == nullptr || pending->value <= 0)
    {
        return false;
    }
    --pending->value;
    if (pending->value == 0)
    {
        CEventSceneNotifyGroupStateFinish* finished =
            new CEventSceneNotifyGroupStateFinish(this, event->stateName);
        if (!onEvent(finished))
        {
            propagateUp(m_bubbleAnimStateEvents ? EVENT_PHASE_SELF_THEN_PARENT : EVENT_PHASE_SELF, finished);
        }
        finished->release();
    }
    return false;
}

} // namespace krv::scene
