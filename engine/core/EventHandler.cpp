/*
 * Delivers an event to a handler and, depending on the phase, to the tree around it. dispatch
 * orders onEvent against the propagate calls, and onEvent runs onEventFromTable, which joins the
 * object's own pre- and post-handler lists with a table shared by its class. A true result means
 * handled and ends the delivery at once.
 */
#include "engine/core/EventHandler.h"

#include "engine/core/Event.h"

namespace krv
{

bool CEventHandlerTable::copyFrom(const CEventHandlerTable& parent)
{
    for (auto it = parent.begin(); it != parent.end(); ++it)
    {
        // insert leaves a present key alone, so an id already set in this table keeps its handler
        // even when the parent maps it too.
        insert(it.getNode()->key, it.getNode()->value);
    }
    return true;
}

void CEventHandlerTable::set(s32 typeId, FEventTableHandler handler)
{
    (*this)[typeId] = handler;
}

FEventTableHandler CEventHandlerTable::lookup(s32 typeId) const
{
    const SNode* node = findNode(typeId);
    return node != nullptr ? node->value : nullptr;
}

CEventHandlerTable& IEventHandler::getEventTable()
{
    static CEventHandlerTable table;
    return table;
}

bool IEventHandler::onEvent(CEvent* event)
{
    return onEventFromTable(getEventTable(), event);
}

bool IEventHandler::propagateUp(s32, CEvent*)
{
    // False means not handled, so for an object outside a tree dispatch simply goes on to, or ends
    // with, onEvent.
    return false;
}

bool IEventHandler::propagateDown(s32, CEvent*)
{
    return false;
}

bool IEventHandler::onEventFromTable(const CEventHandlerTable& table, CEvent* event)
{
    if (walk(m_preHandlers, event))
    {
        return true;
    }
    // A post-handler added by the table's handler does not take part in this delivery.
    const bool hadPostHandlers = m_postHandlers.size() != 0;
    if (FEventTableHandler handler = table.lookup(event->getTypeId()))
    {
        if (handler(this, event))
        {
            return true;
        }
    }
    return hadPostHandlers && walk(m_postHandlers, event);
}

bool IEventHandler::dispatch(s32 phase, CEvent* event)
{
    switch (phase)
    {
        case EVENT_PHASE_SELF:
            return onEvent(event);
        case EVENT_PHASE_SELF_THEN_CHILDREN:
            // The short circuit matters: once this object handles the event, its children never
            // see it.
            return onEvent(event) || propagateDown(phase, event);
        case EVENT_PHASE_CHILDREN_THEN_SELF:
            return propagateDown(phase, event) || onEvent(event);
        case EVENT_PHASE_SELF_THEN_PARENT:
            return onEvent(event) || propagateUp(phase, event);
        case EVENT_PHASE_PARENT_THEN_SELF:
            return propagateUp(phase, event) || onEvent(event);
        default:
            return false;
    }
}

bool IEventHandler::walk(const core::CArray<IEventHandler*>& handlers, CEvent* event)
{
    // The count is read on every step: a handler may change the list it is called from.
    for (u32 i = 0; i < handlers.size(); ++i)
    {
        if (handlers[i]->onEvent(event))
        {
            return true;
        }
    }
    return false;
}

bool IEventHandler::removeFrom(core::CArray<IEventHandler*>& handlers, IEventHandler* handler)
{
    const s32 index = handlers.linearSearch(handler);
    // Must be tested before the cast below, which would turn -1 into 4294967295.
    if (index < 0)
    {
        return false;
    }
    handlers.erase(static_cast<u32>(index));
    return true;
}

} // namespace krv
