/*
 * Runs small handler classes and a tree of nodes that write each call into a string list, then
 * compares that list with the expected order. An event passed to onEvent() meets the pre-handlers,
 * then the table entry for its exact type id, then the post-handlers, and the first true answer
 * ends the walk. The tree nodes replace onEvent(), so their order comes from dispatch() alone,
 * which hands the event to neighbours through propagateUp() and propagateDown() with the phase
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/EventHandler.h"
#include "engine/scene/SceneEvents.h"

using namespace krv;

namespace
{

// ---- Tables ----

class CBaseHandler : public IEventHandler
{
    KRV_EVENT_TABLE()

public:
    virtual bool OnEventSystemFlowUpdate(CEventSystemFlowUpdate* event)
    {
        calls.push_back("base update " + std::to_string(event->elapsedMs));
        return true;
    }
    virtual bool OnEventInputMouseMove(CEventInputMouseMove*)
    {
        calls.push_back("base move");
        return true;
    }
    virtual bool OnEventSceneId44(CEvent*)
    {
        calls.push_back("base 44");
        return true;
    }
    virtual bool OnEventScenePressedSet(CEventScenePressedSet*)
    {
        calls.push_back("base pressed set");
        return true;
    }

    std::vector<std::string> calls;
};

// The table is a local static: the first call builds it, later calls return the same object, so
// all handlers of the class share it. Asking for the base class's table inside the initialiser
// makes sure that one is finished before it is copied.
CEventHandlerTable& CBaseHandler::getEventTable()
{
    static CEventHandlerTable table(IEventHandler::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&CBaseHandler::OnEventSystemFlowUpdate>();
                                        own.add<&CBaseHandler::OnEventInputMouseMove>();
                                        // The member takes a plain CEvent, whose static id is 0,
                                        // so the entry has to be given id 44 explicitly.
                                        own.add<&CBaseHandler::OnEventSceneId44>(
                                            CEventSceneId44::staticTypeId());
                                        own.add<&CBaseHandler::OnEventScenePressedSet>();
                                    });
    return table;
}

// Overrides one member (and keeps the inherited entry), maps an id the base maps to another member,
// and adds an id of its own.
class CDerivedHandler : public CBaseHandler
{
    KRV_EVENT_TABLE()

public:
    bool OnEventSystemFlowUpdate(CEventSystemFlowUpdate*) override
    {
        calls.push_back("derived update");
        return false;
    }
    bool OnEventInputMouseMoveDerived(CEventInputMouseMove*)
    {
        calls.push_back("derived move");
        return true;
    }
    bool OnEventInputMouseLeftDown(CEventInputMouseLeftDown*)
    {
        calls.push_back("derived left down");
        return true;
    }
};

CEventHandlerTable& CDerivedHandler::getEventTable()
{
    static CEventHandlerTable table(CBaseHandler::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        // Id 26 is already among the four copied entries, so this
                                        // replaces one; only the left-button entry below is new,
                                        // which gives 4 + 1 = 5 entries.
                                        own.add<&CDerivedHandler::OnEventInputMouseMoveDerived>(
                                            CEventInputMouseMove::staticTypeId());
                                        own.add<&CDerivedHandler::OnEventInputMouseLeftDown>();
                                    });
    return table;
}

// The handler part behind a virtual base: the table converts through it all the same.
class CVirtualBaseHandler : public virtual IEventHandler
{
    KRV_EVENT_TABLE()

public:
    // The call starts from an IEventHandler pointer, and C++ does not allow a static_cast from a
    // virtual base down to the derived class, so the entry needs a conversion that works at run
    // time.
    bool OnEventSystemFlowRender(CEventSystemFlowRender*)
    {
        ++renders;
        return true;
    }
    int renders = 0;
};

CEventHandlerTable& CVirtualBaseHandler::getEventTable()
{
    static CEventHandlerTable table(IEventHandler::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CVirtualBaseHandler::OnEventSystemFlowRender>(); });
    return table;
}

// A virtual base is laid out by the most derived class, so the handler part may sit at another
// offset here than in a plain CVirtualBaseHandler. The table itself is inherited.
class CVirtualBaseUser : public CVirtualBaseHandler
{
};

// A handler that answers from a flag and records that it was asked.
class CProbe : public IEventHandler
{
public:
    CProbe(std::vector<std::string>* log, std::string name, bool answer)
        : m_log(log), m_name(std::move(name)), m_answer(answer)
    {
    }
    // Replaces the whole of onEvent(), so neither a table nor handler lists play a part in a
    // probe's answer.
    bool onEvent(CEvent*) override
    {
        m_log->push_back(m_name);
        return m_answer;
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_answer;
};

// ---- Trees ----

// A node of a handler tree walked the way scene nodes walk it: up to the parent, down to the children
// from the last to the first, each only when its mask shares a bit with the event's category.
class CTreeNode : public IEventHandler
{
public:
    CTreeNode(std::vector<std::string>* log, std::string name, CTreeNode* parent = nullptr)
        : m_log(log), m_name(std::move(name)), m_parent(parent)
    {
        // Both walks check the mask before entering a node. 0x1023 lacks the mouse bit, so without
        // adding it the mouse events sent below would never leave the starting node.
        setCategoryMask(0x1023 | EVENT_CATEGORY_MOUSE);
        if (parent != nullptr)
        {
            parent->m_children.push_back(this);
        }
    }
    bool onEvent(CEvent*) override
    {
        m_log->push_back(m_name);
        return takes;
    }
    // Climbs a single level itself; the parent's dispatch() continues with the same phase. A
    // parent that refuses the category ends the climb, even if a node above it would accept.
    bool propagateUp(s32 phase, CEvent* event) override
    {
        if (m_parent != nullptr && m_parent->acceptsCategory(event->getCategory()))
        {
            return m_parent->dispatch(phase, event);
        }
        return false;
    }
    bool propagateDown(s32 phase, CEvent* event) override
    {
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        {
            // A refused child is skipped with its whole subtree, while its siblings are still
            // visited. A true answer from anywhere below stops the loop.
            if ((*it)->acceptsCategory(event->getCategory()) && (*it)->dispatch(phase, event))
            {
                return true;
            }
        }
        return false;
    }

    bool takes = false;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    CTreeNode* m_parent;
    std::vector<CTreeNode*> m_children;
};

// root -> a, b; a -> a1; b -> b1, b2. Nodes live on the stack: nothing releases them.
struct STree
{
    // Member order matters: a child's constructor adds the child to its parent's list, so the
    // parent has to be constructed first. It also fixes the visiting order: a is listed before b
    // and b1 before b2, so the downward walk meets b and b2 first.
    std::vector<std::string> log;
    CTreeNode root{&log, "root"};
    CTreeNode a{&log, "a", &root};
    CTreeNode a1{&log, "a1", &a};
    CTreeNode b{&log, "b", &root};
    CTreeNode b1{&log, "b1", &b};
    CTreeNode b2{&log, "b2", &b};
};

using Log = std::vector<std::string>;

} // namespace

TEST(EventHandlerTable, DerivedTableCopiesTheBaseAndOverridesItsEntries)
{
    CBaseHandler base;
    CDerivedHandler derived;
    CEventSystemFlowUpdate update(10);
    CEventInputMouseMove move(0, 0);
    CEventInputMouseLeftDown leftDown(0, 0);
    CEvent id44(EVENT_CATEGORY_SCENE);
    // An event reporting id 44: only the id counts for the lookup.
    struct CEvent44 : CEvent
    {
        CEvent44() : CEvent(EVENT_CATEGORY_SCENE) {}
        s32 getTypeId() const override { return 44; }
    } event44;

    EXPECT_TRUE(base.onEvent(&update));
    EXPECT_TRUE(base.onEvent(&move));
    EXPECT_FALSE(base.onEvent(&leftDown)); // not in the base's table
    EXPECT_TRUE(base.onEvent(&event44));
    EXPECT_FALSE(base.onEvent(&id44)); // id 0 is in no table
    EXPECT_EQ(base.calls, (Log{"base update 10", "base move", "base 44"}));

    // The inherited entry calls the override; the replaced entry calls the derived member only.
    EXPECT_FALSE(derived.onEvent(&update));
    EXPECT_TRUE(derived.onEvent(&move));
    EXPECT_TRUE(derived.onEvent(&leftDown));
    EXPECT_TRUE(derived.onEvent(&event44));
    EXPECT_EQ(derived.calls, (Log{"derived update", "derived move", "derived left down", "base 44"}));

    EXPECT_EQ(IEventHandler::getEventTable().size(), 0u);
    EXPECT_EQ(CBaseHandler::getEventTable().size(), 4u);
    EXPECT_EQ(CDerivedHandler::getEventTable().size(), 5u);
    // Building the derived table left the base's entry alone.
    EXPECT_NE(CBaseHandler::getEventTable().lookup(26), CDerivedHandler::getEventTable().lookup(26));
    // Id 19 gives equal lookups although the two handlers behave differently: the copied entry is
    // the same, and the virtual call picks the member.
    EXPECT_EQ(CBaseHandler::getEventTable().lookup(19), CDerivedHandler::getEventTable().lookup(19));
}

// CEventSceneNotifyPressedSet has id 53 and derives from the class with id 52. The table holds
// only 52 and the lookup does not climb the event's chain, so a handler must list a derived event
// itself.
TEST(EventHandlerTable, LookupIsByExactIdNotByKind)
{
    CBaseHandler handler;
    CEventScenePressedSet pressedSet(nullptr, nullptr);
    CEventSceneNotifyPressedSet notify(nullptr, nullptr);
    ASSERT_TRUE(notify.isKindOf(CEventScenePressedSet::staticTypeId()));
    EXPECT_TRUE(handler.onEvent(&pressedSet));
    EXPECT_FALSE(handler.onEvent(&notify));
    EXPECT_EQ(handler.calls, (Log{"base pressed set"}));
}

TEST(EventHandlerTable, HandlerPartBehindAVirtualBase)
{
    CVirtualBaseUser user;
    CEventSystemFlowRender render;
    IEventHandler* handler = &user;
    EXPECT_TRUE(handler->onEvent(&render));
    EXPECT_EQ(user.renders, 1);
}

TEST(EventHandlerLists, PreHandlersFirstThenTableThenPostHandlers)
{
    // The derived table answers false for the update and true for the move.
    struct SCase
    {
        bool preAnswer;
        bool useMove;
        bool expected;
        Log probes;
        bool tableCalled;
    };
    // First row: the pre-handler takes the move, so nothing after it runs. Second: it declines,
    // the derived member answers true and the post-handler is left out. Third: the update's member
    // answers false, so the post-handler is asked and its true becomes the result.
    const SCase cases[] = {
        {true, true, true, {"pre"}, false},
        {false, true, true, {"pre"}, true},
        {false, false, true, {"pre", "post"}, true},
    };
    for (const SCase& c : cases)
    {
        Log log;
        CDerivedHandler handler;
        CProbe pre(&log, "pre", c.preAnswer);
        CProbe post(&log, "post", true);
        handler.addPreHandler(&pre);
        handler.addPostHandler(&post);
        CEventSystemFlowUpdate update(1);
        CEventInputMouseMove move(0, 0);
        // The cast gives both branches the type CEvent*; pointers to two sibling event classes
        // have no common type in a conditional expression.
        CEvent* event = c.useMove ? static_cast<CEvent*>(&move) : &update;
        EXPECT_EQ(handler.onEvent(event), c.expected);
        EXPECT_EQ(log, c.probes);
        EXPECT_EQ(!handler.calls.empty(), c.tableCalled);
    }
}

TEST(EventHandlerLists, WalkStopsAtTheFirstTakerAndRemovedHandlersAreNotAsked)
{
    Log log;
    // A plain IEventHandler has an empty table, so a true result here can come only from the
    // pre-handlers.
    IEventHandler handler;
    CProbe first(&log, "first", false);
    CProbe second(&log, "second", true);
    CProbe third(&log, "third", true);
    handler.addPreHandler(&first);
    handler.addPreHandler(&second);
    handler.addPreHandler(&third);
    CEventSystemFlowRender render;
    EXPECT_TRUE(handler.onEvent(&render));
    EXPECT_EQ(log, (Log{"first", "second"}));

    log.clear();
    EXPECT_TRUE(handler.removePreHandler(&second));
    EXPECT_FALSE(handler.removePreHandler(&second));
    EXPECT_TRUE(handler.onEvent(&render));
    EXPECT_EQ(log, (Log{"first", "third"}));
}

TEST(EventHandlerLists, PostHandlerAddedDuringTheLookupIsNotAskedForThatEvent)
{
    // Declares no table of its own: the entry inherited from CBaseHandler reaches the override,
    // which puts the probe in the post list while the event is still being handled.
    class CAdder : public CBaseHandler
    {
    public:
        bool OnEventSystemFlowUpdate(CEventSystemFlowUpdate*) override
        {
            addPostHandler(probe);
            return false;
        }
        CProbe* probe = nullptr;
    };
    Log log;
    CProbe post(&log, "post", true);
    CAdder handler;
    handler.probe = &post;
    CEventSystemFlowUpdate update(1);
    EXPECT_FALSE(handler.onEvent(&update));
    EXPECT_TRUE(log.empty());
    // From the next event on the list was non-empty before the lookup.
    EXPECT_TRUE(handler.onEvent(&update));
    EXPECT_EQ(log, (Log{"post"}));
}

TEST(EventDispatch, PhasesVisitTheTreeInTheirOrder)
{
    struct SCase
    {
        s32 phase;
        const char* start;
        Log expected;
    };
    // Phase 0 asks the node alone, 1 the node and then its subtree, 2 the subtree first, 3 the
    // node and then its ancestors, 4 the ancestors from the root down and then the node. The
    // values 7 and -1 reach no node and give false.
    const SCase cases[] = {
        {0, "b", {"b"}},
        {1, "root", {"root", "b", "b2", "b1", "a", "a1"}},
        {2, "root", {"b2", "b1", "b", "a1", "a", "root"}},
        {3, "b2", {"b2", "b", "root"}},
        {4, "b2", {"root", "b", "b2"}},
        {7, "root", {}},
        {-1, "root", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.phase);
        STree tree;
        CTreeNode* start = std::string(c.start) == "root" ? &tree.root
                           : std::string(c.start) == "b"  ? &tree.b
                                                          : &tree.b2;
        CEventInputMouseMove move(0, 0);
        EXPECT_FALSE(start->dispatch(c.phase, &move));
        EXPECT_EQ(tree.log, c.expected);
    }
}

TEST(EventDispatch, DirectWalksWithPhaseZeroReachOneLevelOnly)
{
    STree tree;
    CEventInputMouseMove move(0, 0);
    // The phase travels on to each child, and dispatch(0) asks only the child itself, so a1, b1
    // and b2 stay out.
    EXPECT_FALSE(tree.root.propagateDown(0, &move));
    EXPECT_EQ(tree.log, (Log{"b", "a"}));
    tree.log.clear();
    EXPECT_FALSE(tree.b1.propagateUp(0, &move));
    EXPECT_EQ(tree.log, (Log{"b"}));
}

TEST(EventDispatch, TheFirstTakerHidesTheEventFromTheRest)
{
    STree tree;
    tree.b2.takes = true;
    CEventInputMouseLeftDown down(0, 0);
    // b2 is the first node in this order; its true answer goes back through b and root before
    // their own handlers run.
    EXPECT_TRUE(tree.root.dispatch(2, &down));
    EXPECT_EQ(tree.log, (Log{"b2"}));

    tree.log.clear();
    tree.b2.takes = false;
    tree.b.takes = true;
    EXPECT_TRUE(tree.root.dispatch(1, &down));
    EXPECT_EQ(tree.log, (Log{"root", "b"}));

    tree.log.clear();
    // Phase 4 climbs before it asks b1: root declines, b takes the event, and b1 is never asked.
    EXPECT_TRUE(tree.b1.dispatch(4, &down));
    EXPECT_EQ(tree.log, (Log{"root", "b"}));
}

TEST(EventDispatch, CategoryMasksStopWalksButNotDirectCalls)
{
    STree tree;
    CEventInputKeyDown key(u'a', 65, false, false, false);
    // The key category reaches root and b2 but not b.
    tree.root.setCategoryMask(EVENT_CATEGORY_KEYBOARD);
    tree.b2.setCategoryMask(EVENT_CATEGORY_KEYBOARD);
    tree.b.setCategoryMask(EVENT_CATEGORY_MOUSE);
    tree.a.setCategoryMask(EVENT_CATEGORY_KEYBOARD | EVENT_CATEGORY_MOUSE);
    tree.a1.setCategoryMask(0);

    EXPECT_FALSE(tree.b2.dispatch(3, &key));
    EXPECT_EQ(tree.log, (Log{"b2"})); // stops at b, although root would accept it

    tree.log.clear();
    EXPECT_FALSE(tree.root.dispatch(1, &key));
    EXPECT_EQ(tree.log, (Log{"root", "a"})); // b's subtree and a1 are skipped

    tree.log.clear();
    EXPECT_FALSE(tree.a1.dispatch(0, &key)); // a direct call ignores the receiver's own mask
    EXPECT_EQ(tree.log, (Log{"a1"}));
}
