#pragma once

#include <type_traits>
#include <utility>

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace krv
{

class CEvent;
class IEventHandler;

// How dispatch walks a tree of handlers. Every step stops at the first handler that takes the event.
enum EEventPhase : s32
{
    EVENT_PHASE_SELF = 0,               // onEvent only
    EVENT_PHASE_SELF_THEN_CHILDREN = 1, // the whole subtree, parents first
    EVENT_PHASE_CHILDREN_THEN_SELF = 2, // the whole subtree, the last and deepest child first
    EVENT_PHASE_SELF_THEN_PARENT = 3,   // climbs from the handler to the root
    EVENT_PHASE_PARENT_THEN_SELF = 4    // the root first, then down the chain to the handler
};

// The places of the engine's and the game's handlers in the device's list, which calls the lowest
// first. Equal priorities do not keep their registration order.
enum EEventHandlerPriority : s32
{
    // Driver loss and re-creation reach the processors before the content manager.
    EVENT_PRIORITY_CONTENT_PROCESSORS = -1,
    EVENT_PRIORITY_GAME_CONTROLLER = 0,
    EVENT_PRIORITY_CONTENT_MANAGER = 1,
    EVENT_PRIORITY_SOUND_MANAGER = 1,
    EVENT_PRIORITY_AUDIO_DRIVER = 1,
    // The game's two task schedulers and its main scene manager.
    EVENT_PRIORITY_GAME_SCHEDULERS = 2,
    EVENT_PRIORITY_SCENE_MANAGER = 2,
    // The task scheduler of every shown scene comes after every handler of the game, so that its
    // schedulers and managers have run when the scenes' animators do.
    EVENT_PRIORITY_SCENE_TASKS = 1000
};

// A table entry: receives the handler part of the object and the event, converts both and calls
// the class's member.
using FEventTableHandler = bool (*)(IEventHandler* handler, CEvent* event);

namespace detail
{

template <typename M>
struct SEventMemberTraits;

template <typename C, typename E>
struct SEventMemberTraits<bool (C::*)(E*)>
{
    using Class = C;
    using Event = E;
};

// The handler part may be a plain base (static_cast) or sit behind a virtual base (dynamic_cast).
// A null handler stays null.
template <typename C>
C* handlerCast(IEventHandler* handler)
{
    if constexpr (requires { static_cast<C*>(std::declval<IEventHandler*>()); })
    {
        return static_cast<C*>(handler);
    }
    else
    {
        return dynamic_cast<C*>(handler);
    }
}

} // namespace detail

// Maps an event type id (the event class's staticTypeId) to the member that handles it. Each handler
// class owns one table, built on first use from a copy of its parent class's table and then its own
// entries; an own entry for an id the parent maps replaces the inherited one.
class CEventHandlerTable : public core::CMap<s32, FEventTableHandler>
{
public:
    CEventHandlerTable() = default;

    // Builds a class's table: the parent's entries, then the ones addOwn sets.
    CEventHandlerTable(const CEventHandlerTable& parent, void (*addOwn)(CEventHandlerTable& table))
    {
        copyFrom(parent);
        addOwn(*this);
    }

    // Inserts every entry of the parent's table.
    bool copyFrom(const CEventHandlerTable& parent);

    // Find-or-insert, then store: replaces an inherited entry for the same id.
    void set(s32 typeId, FEventTableHandler handler);

    // The entry for exactly this id, or null.
    FEventTableHandler lookup(s32 typeId) const;

    // Maps the event class of the member's parameter (by its staticTypeId) to the member. A virtual
    // member is called through the object, so a subclass's override runs under the inherited entry.
    template <auto Member>
    void add()
    {
        using Traits = detail::SEventMemberTraits<decltype(Member)>;
        set(Traits::Event::staticTypeId(), &callMember<Member>);
    }

    // The same for ids that have no event class of their own: the member takes the plain event.
    template <auto Member>
    void add(s32 typeId)
    {
        set(typeId, &callMember<Member>);
    }

private:
    template <auto Member>
    static bool callMember(IEventHandler* handler, CEvent* event)
    {
        using Traits = detail::SEventMemberTraits<decltype(Member)>;
        typename Traits::Class* object = detail::handlerCast<typename Traits::Class>(handler);
        if (object == nullptr)
        {
            return false;
        }
        return (object->*Member)(static_cast<typename Traits::Event*>(event));
    }
};

// Receives events. A class with handlers of its own declares KRV_EVENT_TABLE in its body and defines
// its getEventTable; a class without keeps its base's table and onEvent.
class IEventHandler : public virtual IReferenceCounted
{
public:
    IEventHandler() = default;
    ~IEventHandler() override = default;

    // Delivers to this object only: pre-handlers, the class's table, then post-handlers. True means
    // handled. No category test here: a direct call delivers whatever the mask says.
    virtual bool onEvent(CEvent* event);

    // Pass the event to the object's parent or children with the same phase. Objects outside a tree
    // have neither.
    virtual bool propagateUp(s32 phase, CEvent* event);
    virtual bool propagateDown(s32 phase, CEvent* event);

    // Delivers to this object and walks its tree in the order the phase gives (EEventPhase); an
    // unknown phase delivers nothing.
    bool dispatch(s32 phase, CEvent* event);

    // The root table is empty.
    static CEventHandlerTable& getEventTable();

    // The categories (event category bits) this handler accepts from walks, queues and the device.
    u32 getCategoryMask() const { return m_category; }
    void setCategoryMask(u32 mask) { m_category = mask; }
    bool acceptsCategory(u32 eventCategory) const { return (m_category & eventCategory) != 0; }

    // Handlers asked before and after the class's own table. The lists hold no references.
    void addPreHandler(IEventHandler* handler) { m_preHandlers.pushBack(handler); }
    void addPostHandler(IEventHandler* handler) { m_postHandlers.pushBack(handler); }
    bool removePreHandler(IEventHandler* handler) { return removeFrom(m_preHandlers, handler); }
    bool removePostHandler(IEventHandler* handler) { return removeFrom(m_postHandlers, handler); }

protected:
    // The body of every class's onEvent; only the table differs between classes.
    bool onEventFromTable(const CEventHandlerTable& table, CEvent* event);

private:
    static bool walk(const core::CArray<IEventHandler*>& handlers, CEvent* event);
    static bool removeFrom(core::CArray<IEventHandler*>& handlers, IEventHandler* handler);

    u32 m_category = 0;
    core::CArray<IEventHandler*> m_preHandlers;
    core::CArray<IEventHandler*> m_postHandlers;
};

} // namespace krv

// Declares a handler class's own table and the onEvent that consults it. The class defines
// getEventTable as a function-local static CEventHandlerTable built from its parent's table.
#define KRV_EVENT_TABLE()                                                                                    \
public:                                                                                                      \
    static ::krv::CEventHandlerTable& getEventTable();                                                       \
    bool onEvent(::krv::CEvent* event) override                                                              \
    {                                                                                                        \
        return onEventFromTable(getEventTable(), event);                                                     \
    }
