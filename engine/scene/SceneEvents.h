/*
 * Carries scene news from a sender to its handlers: the classes are small records whose
 * constructors copy their arguments into fields for a handler to read. A typical path runs through
 * the state events: an animator's end reaches its CNodeState as 75, the state tells its node with
 * 77, and 80 takes the node's result to its parent. Where events form a family, the derived
 * classes inherit the fields and differ in type and id alone. Pointers are stored as given, with
 * no reference taken, so the objects must outlive the event's delivery. Macros write out the
 * repeated shapes and are undefined after their last use.
 */
#pragma once

#include "engine/core/Event.h"
#include "engine/core/NameRegistry.h"

namespace krv::scene
{
class CAnimator;
class CBaseNode;
class CNodeState;
class CSceneManager;
class CSceneNode;
class CTemplateCollectionNode;
} // namespace krv::scene

namespace krv
{

// Its constructor hands EVENT_CATEGORY_SCENE to CEvent. Derived constructors run it implicitly, so
// none of them has to name the category.
class CEventScene : public CEvent
{
    // The two arguments are the direct base and the event's own id. The constructors and fields
    // after this macro carry no access label, so they depend on the access it leaves in force.
    KRV_EVENT_CLASS(CEvent, 8)
    CEventScene() : CEvent(EVENT_CATEGORY_SCENE) {}
};

// ---- Scene events ----

// The scene manager put a scene under itself.
class CEventSceneAttach : public CEventScene
{
    // Ids differ throughout this header but do not run in order: 43 is followed by 45, and 72 and
    // 73 stand before 70. A new event's number has to be checked against all of them, not just its
    // neighbours.
    KRV_EVENT_CLASS(CEventScene, 42)
    explicit CEventSceneAttach(scene::CSceneManager* sceneManager) : sceneManager(sceneManager) {}

    // In the initializer above, the outer name is this field and the inner one the parameter that
    // hides it; in a constructor body the bare name would mean the parameter.
    scene::CSceneManager* sceneManager;
};

class CEventSceneTemplatesChange : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 43)
    explicit CEventSceneTemplatesChange(scene::CTemplateCollectionNode* collection) : collection(collection)
    {
    }

    // Valid for as long as the sender keeps the collection alive; a handler that wants it after
    // the event has to see to its lifetime itself.
    scene::CTemplateCollectionNode* collection;
};

// Base of the two navigate notifications below and also a complete event of its own, with id 45.
class CEventSceneNavigate : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 45)
    CEventSceneNavigate(scene::CSceneNode* from, scene::CSceneNode* to, bool flag)
        : from(from), to(to), flag(flag)
    {
    }

    // Both scene pointers are stored without a null test, here and in the derived classes.
    scene::CSceneNode* from;
    scene::CSceneNode* to;
    bool flag;
};

// Adds no data, so code holding a CEventSceneNavigate pointer reads the same three fields from it.
// The constructor has to forward them because the base has no default constructor.
class CEventSceneNotifyNavigateDone : public CEventSceneNavigate
{
    KRV_EVENT_CLASS(CEventSceneNavigate, 46)
    CEventSceneNotifyNavigateDone(scene::CSceneNode* from, scene::CSceneNode* to, bool flag)
        : CEventSceneNavigate(from, to, flag)
    {
    }
};

// A sibling of the Done event: both derive straight from the navigate event, so neither can be
// cast to the other.
class CEventSceneNotifyNavigatePreview : public CEventSceneNavigate
{
    KRV_EVENT_CLASS(CEventSceneNavigate, 47)
    CEventSceneNotifyNavigatePreview(scene::CSceneNode* from, scene::CSceneNode* to, bool flag)
        : CEventSceneNavigate(from, to, flag)
    {
    }
};

// To a message box's owner once the box has finished closing; result is the pressed button's index.
class CEventSceneMessageBoxResult : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 48)
    explicit CEventSceneMessageBoxResult(s32 result) : result(result) {}

    // An index, so 0 can be a real button and must not be read as "no answer".
    s32 result;
};

// Tab pages: either may be none.
class CEventSceneTabChange : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 49)
    CEventSceneTabChange(scene::CBaseNode* oldPage, scene::CBaseNode* newPage)
        : oldPage(oldPage), newPage(newPage)
    {
    }

    // Null stands for no page. The two pointers are independent, so a handler tests each before
    // following it.
    scene::CBaseNode* oldPage;
    scene::CBaseNode* newPage;
};

// Writes a class that inherits both page fields and only forwards its arguments. The semicolon
// that closes the class is part of the macro, so its uses have none.
#define KRV_TAB_EVENT(Name, Id)                                                                              \
    class Name : public CEventSceneTabChange                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventSceneTabChange, Id)                                                            \
        Name(scene::CBaseNode* oldPage, scene::CBaseNode* newPage)                                           \
            : CEventSceneTabChange(oldPage, newPage) {}                                                      \
    };

// Expands to a class with id 50 on top of CEventSceneTabChange (49); the next line does the same
// with 51. Neither of the two derives from the other.
KRV_TAB_EVENT(CEventSceneNotifyTabChangeDone, 50)
KRV_TAB_EVENT(CEventSceneNotifyTabChange, 51)

#undef KRV_TAB_EVENT

// A change of the pressed, hovered or focused node: the node that had it and the node that has it.
// The Notify classes derive from the request class of their family.
#define KRV_NODE_PAIR_EVENT(Name, Base, Id)                                                                  \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        Name(scene::CBaseNode* oldNode, scene::CBaseNode* newNode) : oldNode(oldNode), newNode(newNode) {}   \
                                                                                                             \
        scene::CBaseNode* oldNode;                                                                           \
        scene::CBaseNode* newNode;                                                                           \
    };

#define KRV_NODE_PAIR_NOTIFY_EVENT(Name, Base, Id)                                                           \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        Name(scene::CBaseNode* oldNode, scene::CBaseNode* newNode) : Base(oldNode, newNode) {}               \
    };

KRV_NODE_PAIR_EVENT(CEventScenePressedSet, CEventScene, 52)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyPressedSet, CEventScenePressedSet, 53)
KRV_NODE_PAIR_EVENT(CEventScenePressedKill, CEventScene, 54)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyPressedKill, CEventScenePressedKill, 55)
KRV_NODE_PAIR_EVENT(CEventSceneHoverSet, CEventScene, 56)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyHoverSet, CEventSceneHoverSet, 57)
KRV_NODE_PAIR_EVENT(CEventSceneHoverKill, CEventScene, 58)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyHoverKill, CEventSceneHoverKill, 59)
KRV_NODE_PAIR_EVENT(CEventSceneFocusSet, CEventScene, 60)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyFocusSet, CEventSceneFocusSet, 61)
KRV_NODE_PAIR_EVENT(CEventSceneFocusKill, CEventScene, 62)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyFocusKill, CEventSceneFocusKill, 63)

#undef KRV_NODE_PAIR_NOTIFY_EVENT
#undef KRV_NODE_PAIR_EVENT

// Events about one node.
#define KRV_NODE_EVENT(Name, Base, Id)                                                                       \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        explicit Name(scene::CBaseNode* node) : node(node) {}                                                \
                                                                                                             \
        scene::CBaseNode* node;                                                                              \
    };

#define KRV_NODE_NOTIFY_EVENT(Name, Base, Id)                                                                \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        explicit Name(scene::CBaseNode* node) : Base(node) {}                                                \
    };

KRV_NODE_EVENT(CEventScenePressPreview, CEventScene, 64)
// A control was activated, before its "Press" state plays.
KRV_NODE_NOTIFY_EVENT(CEventSceneNotifyPressPreview, CEventScenePressPreview, 65)
// A control's "Press" state finished.
KRV_NODE_EVENT(CEventScenePress, CEventScene, 66)
KRV_NODE_NOTIFY_EVENT(CEventSceneNotifyPress, CEventScenePress, 67)
// A slider, edit or list changed its value.
KRV_NODE_EVENT(CEventSceneNotifyValueChange, CEventScene, 68)

#undef KRV_NODE_NOTIFY_EVENT
#undef KRV_NODE_EVENT

// List events: the list node and an item index.
#define KRV_LIST_EVENT(Name, Id)                                                                             \
    class Name : public CEventScene                                                                          \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventScene, Id)                                                                     \
        Name(scene::CBaseNode* list, s32 index) : list(list), index(index) {}                                \
                                                                                                             \
        scene::CBaseNode* list;                                                                              \
        s32 index;                                                                                           \
    };

KRV_LIST_EVENT(CEventSceneNotifyListSelect, 69)
KRV_LIST_EVENT(CEventSceneNotifyListItemHoverSet, 72)
KRV_LIST_EVENT(CEventSceneNotifyListItemHoverKill, 73)

#undef KRV_LIST_EVENT

class CEventSceneNotifyListItemPress : public CEventScene
{
    // The list macro above makes classes with a list and an index only. This event and the check
    // event need a third value, so they are written out. The list events share no base but
    // CEventScene, so each must be handled by its own type.
    KRV_EVENT_CLASS(CEventScene, 70)
    CEventSceneNotifyListItemPress(scene::CBaseNode* list, s32 index, core::CNameId itemName)
        : list(list), index(index), itemName(itemName)
    {
    }

    scene::CBaseNode* list;
    s32 index;
    // A name id held by value, not a text; an id of -1 stands for no name.
    core::CNameId itemName;
};

class CEventSceneNotifyListItemCheck : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 71)
    CEventSceneNotifyListItemCheck(scene::CBaseNode* list, s32 index, bool isChecked)
        : list(list), index(index), isChecked(isChecked)
    {
    }

    scene::CBaseNode* list;
    s32 index;
    bool isChecked;
};

// An animator finished or was stopped (flag clear), or a key-frame animator looped (flag set).
class CEventSceneAnimatorFinish : public CEventScene
{
    // The animator's owner, a CNodeState, takes this in OnEventSceneAnimatorFinish to learn when
    // the last of its running animators has ended.
    KRV_EVENT_CLASS(CEventScene, 75)
    CEventSceneAnimatorFinish(scene::CAnimator* animator, s32 timeMs, bool flag)
        : animator(animator), timeMs(timeMs), flag(flag)
    {
    }

    scene::CAnimator* animator;
    s32 timeMs;
    // When the last running animator reports with this set, the state does not apply its end
    // animators but still sends 77 to its node.
    bool flag;
};

// CNodeState::start sends this first, before it applies the start animators and sets the running
// ones to time 0, so a handler sees the node as it was before the state changes it.
class CEventSceneStateStart : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 76)
    CEventSceneStateStart(scene::CNodeState* state, core::CNameId stateName)
        : state(state), stateName(stateName)
    {
    }

    scene::CNodeState* state;
    // The reported name, which can differ from the name of the state itself: a state named
    // "Normal" started with the reported name "Focus" gives "Focus" here. Only a reported name of
    // -1 gives the state's own.
    core::CNameId stateName;
};

// A node state finished (stopped false) or was stopped (stopped true).
class CEventSceneStateFinish : public CEventScene
{
    // Not each start is answered by this event. A state started without a scheduler never reports
    // a finish, one without running animators reports it at once, during start(), and stop() sends
    // it only if animators were still running. Code that waits for 77 after 76 has to allow for
    // all three.
    KRV_EVENT_CLASS(CEventScene, 77)
    CEventSceneStateFinish(scene::CNodeState* state, core::CNameId stateName, bool stopped)
        : state(state), stateName(stateName), stopped(stopped)
    {
    }

    scene::CNodeState* state;
    // The reported name again, as in the start event, so the two can be matched by it.
    core::CNameId stateName;
    // With two running animators of which one has ended, stop() sends true. Once both have ended,
    // the event with false has already gone out and stop() adds no second one.
    bool stopped;
};

// Events about a node and one of its state names.
#define KRV_NODE_STATE_EVENT(Name, Id)                                                                       \
    class Name : public CEventScene                                                                          \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventScene, Id)                                                                     \
        Name(scene::CBaseNode* node, core::CNameId stateName) : node(node), stateName(stateName) {}          \
                                                                                                             \
        scene::CBaseNode* node;                                                                              \
        core::CNameId stateName;                                                                             \
    };

// A node asked for a state it does not have.
KRV_NODE_STATE_EVENT(CEventSceneNotifyStateStart, 78)
// A node's state finished; sent to its parent.
KRV_NODE_STATE_EVENT(CEventSceneNotifyStateFinish, 80)
// A node started a state on all its children.
KRV_NODE_STATE_EVENT(CEventSceneNotifyGroupStateStart, 82)
// All children of a node finished that state.
KRV_NODE_STATE_EVENT(CEventSceneNotifyGroupStateFinish, 84)

#undef KRV_NODE_STATE_EVENT

} // namespace krv
