/*
 * Drives controls with hand-made events and compares what the nodes around them noted. The test
 * nodes append to one static journal, so the fixtures clear it before and after a test, and taking
 * it between steps ties each expectation to one change. In the shared tree a plain root hears what
 * the control reports upwards, while a child below it is asked for states and answers hit tests. A
 * second fixture adds a "Press" state and a scheduler, since a press then stays pending until that
 * state ends. The property tests use lone controls without a scene.
 */
#include "engine/scene/ControlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "tests/engine/scene/StateTestSupport.h"

using namespace krv;
using krv::core::CNameId;
using krv::scene::CBaseNode;
using krv::scene::CControlNode;
using krv::scene::PRESS_MODE_CLICK;
using krv::scene::PRESS_MODE_DOWN;
using krv::scene::PRESS_MODE_DOWN_AND_UP;
using krv::scene::PRESS_MODE_UP;

namespace
{

CNameId id(const char* text)
{
    return CNameId(core::CString(text));
}

std::string str(CNameId name)
{
    return krv::test::nameOf(name);
}

// What the test nodes did, in order: "R:Focus" for a state asked of node R, "root 60 C" for an
// event heard by node root about node C.
std::vector<std::string>& journal()
{
    // A function-local static is built on first use, so nodes created by a fixture constructor can
    // already write to it. It outlives each test, which is why leftovers have to be cleared by
    // hand.
    static std::vector<std::string> entries;
    return entries;
}

// Swapping with an empty vector hands over the entries and empties the journal in one step, so a
// second call right after the first returns nothing.
std::vector<std::string> takeJournal()
{
    std::vector<std::string> entries;
    entries.swap(journal());
    return entries;
}

// Appends the node's name if the event is an E and returns whether it was, so that calls can be
// chained. The kind is checked before the static cast, because the cast itself checks nothing.
// With both nodes null the text gets "-", as in "R 60 -".
template <class E>
bool describePair(CEvent* event, std::string& text)
{
    if (!event->isKindOf(E::staticTypeId()))
        return false;
    E* pair = static_cast<E*>(event);
    CBaseNode* node = pair->newNode != nullptr ? pair->newNode : pair->oldNode;
    text += " " + (node != nullptr ? str(node->getName()) : std::string("-"));
    return true;
}

// Counterpart of describePair for events that carry one node. That node is used without a null
// check, so an event of these types needs a node before a journaling node may hear it.
template <class E>
bool describeSingle(CEvent* event, std::string& text)
{
    if (!event->isKindOf(E::staticTypeId()))
        return false;
    text += " " + str(static_cast<E*>(event)->node->getName());
    return true;
}

// The event's id and the node it is about (the new node of a pair, else the old one).
std::string describe(CEvent* event)
{
    std::string text = std::to_string(event->getTypeId());
    // The || chain is used for its short circuit: the first matching type appends the name and the
    // rest are skipped. If none matches, the text stays the bare id.
    describePair<CEventScenePressedSet>(event, text) || describePair<CEventScenePressedKill>(event, text) ||
        describePair<CEventSceneHoverSet>(event, text) || describePair<CEventSceneHoverKill>(event, text) ||
        describePair<CEventSceneFocusSet>(event, text) || describePair<CEventSceneFocusKill>(event, text) ||
        describeSingle<CEventScenePressPreview>(event, text) || describeSingle<CEventScenePress>(event, text);
    return text;
}

bool isInteractionEvent(CEvent* event)
{
    const s32 type = event->getTypeId();
    // Both ends belong to the range. It takes in the ids the tests look for, such as 56 for hover,
    // 60 for focus and 66 for a press, and keeps mouse moves out of the expected journals.
    return type >= 52 && type <= 67;
}

// A named test node of the class TNode that notes the interaction events it hears; under a parent
// the parent's child list holds it.
template <class TNode>
class CJournalingNode : public TNode
{
public:
    CJournalingNode(const char* name, CBaseNode* parent) : TNode(content::SContentKey(), parent, nullptr)
    {
        // The this-> is required here and below: the base class depends on TNode, so its members
        // are not found by an unqualified name.
        this->setName(id(name));
        if (parent != nullptr)
            this->release();
    }

    bool onEvent(CEvent* event) override
    {
        if (isInteractionEvent(event))
            journal().push_back(str(this->getName()) + " " + describe(event));
        return TNode::onEvent(event);
    }
};

// A plain node that notes the interaction events it hears and the states asked of it; it can be
// made to cover its bounds for hit tests.
class CProbeNode : public CJournalingNode<CBaseNode>
{
public:
    CProbeNode(const char* name, CBaseNode* parent, bool hittable = false)
        : CJournalingNode(name, parent), hittable(hittable)
    {
    }

    void setState(CNameId stateName, scene::FStateFallback fallback, CNameId reportedName) override
    {
        // Only what was asked, not the fallbacks tried on the way.
        if (reportedName.getId() == -1)
            journal().push_back(str(getName()) + ":" + str(stateName));
        CBaseNode::setState(stateName, fallback, reportedName);
    }

    // With hittable false the node is never hit, whatever its bounds, so adding a plain probe does
    // not change which points count as inside a control.
    bool isHit(const core::CVector3d& point) const override { return hittable && isPointInside(point); }

    bool hittable;
};

// A control that counts the presses that reach it (66) and notes the interaction events.
class CTestControl : public CJournalingNode<CControlNode>
{
public:
    using CJournalingNode::CJournalingNode;

    bool OnEventScenePress(CEventScenePress* event) override
    {
        // Counts on arrival, before the control's own handling, so the number shows delivered
        // press events whatever the base class returns.
        ++presses;
        return CControlNode::OnEventScenePress(event);
    }

    int presses = 0;
};

// root (plain) > control C > probe R covering (0,0)-(100,100).
class ControlNodeTest : public ::testing::Test
{
protected:
    ControlNodeTest()
    {
        // Cleared before the nodes exist, so that an aborted earlier test cannot leave entries in
        // front of the first expectation.
        journal().clear();
        root = new CProbeNode("root", nullptr);
        control = new CTestControl("C", root);
        probe = new CProbeNode("R", control, true);
        // Done once the tree is complete, so that the probe's transform is current before the
        // tests send points to it. A test that adds hittable nodes later has to refresh again.
        root->refreshTransform();
    }
    ~ControlNodeTest() override
    {
        // The fixture owns just the root. The control and the probe go with it, because their
        // parents hold the remaining references.
        root->release();
        journal().clear();
    }

    // Calls the target's handler directly instead of dispatching from the root, so the result is
    // the control's own answer. The event starts with the creator's reference, which is dropped
    // after the handler has returned.
    template <class E>
    bool send(CControlNode* target, s32 x, s32 y)
    {
        E* event = new E(x, y);
        const bool handled = target->onEvent(event);
        event->release();
        return handled;
    }

    // Sends a key-down straight to the target. The tests use code 37 for left, 38 for up, 39 for
    // right and 40 for down.
    bool key(CControlNode* target, s32 code)
    {
        CEventInputKeyDown* event = new CEventInputKeyDown(0, code, false, false, false);
        const bool handled = target->onEvent(event);
        event->release();
        return handled;
    }

    CProbeNode* root;
    CTestControl* control;
    CProbeNode* probe;
};

bool contains(const std::vector<std::string>& entries, const std::string& entry)
{
    for (const std::string& e : entries)
    {
        if (e == entry)
            return true;
    }
    return false;
}

} // namespace

TEST_F(ControlNodeTest, ClassInformationAndMask)
{
    EXPECT_EQ(control->getClassId(), 5);
    EXPECT_TRUE(control->isKindOf(5));
    // Kind 0 is that of the base node, so the check has to follow the inheritance chain and not
    // compare the class's own id alone.
    EXPECT_TRUE(control->isKindOf(0));
    EXPECT_FALSE(control->isKindOf(6));
    EXPECT_EQ(control->getClassName(), core::CStringW(u"ControlNode"));
    EXPECT_EQ(scene::nodeCast<CControlNode>(static_cast<CBaseNode*>(probe)), nullptr);
    // The mask of an unfocused control holds the mouse category but not the keyboard, which the
    // focus tests see come and go.
    EXPECT_EQ(control->getCategoryMask(), 0x1023u | EVENT_CATEGORY_MOUSE);

    CBaseNode* copy = control->clone(nullptr, nullptr);
    EXPECT_NE(scene::nodeCast<CControlNode>(copy), nullptr);
    EXPECT_EQ(copy->getChildCount(), 1u);
    // The clone was made without a parent, so its one reference belongs to the test. The probe was
    // cloned along with it, hence the child count of 1.
    copy->release();
}

TEST_F(ControlNodeTest, FocusClimbsPlaysAndOpensTheKeyboard)
{
    control->setFocus(true);
    EXPECT_TRUE(control->hasFocus());
    EXPECT_NE(control->getCategoryMask() & EVENT_CATEGORY_KEYBOARD, 0u);
    // The order is part of the expectation: the parent hears who gained the focus, then the child
    // hears a focus event that names no node, and the state is asked for last.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root 60 C", "R 60 -", "R:Focus"}));

    control->setFocus(true); // unchanged: nothing
    EXPECT_TRUE(takeJournal().empty());

    control->setFocus(false);
    EXPECT_FALSE(control->hasFocus());
    EXPECT_EQ(control->getCategoryMask() & EVENT_CATEGORY_KEYBOARD, 0u);
    // Losing the focus this way plays the state but puts no event in the journal, unlike gaining
    // it.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:KillFocus"}));
}

TEST_F(ControlNodeTest, NoFocusWithoutWantFocus)
{
    // The wish for focus is checked before anything changes: the flag, the keyboard category and
    // the journal all stay as they were.
    control->setWantFocus(false);
    control->setFocus(true);
    EXPECT_FALSE(control->hasFocus());
    EXPECT_EQ(control->getCategoryMask() & EVENT_CATEGORY_KEYBOARD, 0u);
    EXPECT_TRUE(takeJournal().empty());
}

TEST_F(ControlNodeTest, VisualStateFollowsTheFlags)
{
    // Each line: what changes, then the state the child is asked to play.
    control->setEnabled(false);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:NormalDisable"}));
    // A disabled control still accepts focus; being disabled only selects the other variant of the
    // state, here "FocusDisable".
    control->setFocus(true);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root 60 C", "R 60 -", "R:FocusDisable"}));
    control->setEnabled(true);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:Focus"}));
    control->setEnabled(true); // played again although unchanged
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:Focus"}));
    control->setHover(true);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root 56 C", "R:FocusHover"}));
    // Pressed outranks focus and hover: all three flags are set now, yet the state is plain
    // "Pressed".
    control->setPressed(true);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:Pressed"}));
    // Losing the hover while still pressed gives "KillPressed", not a hover state, because the
    // pressed flag is looked at first.
    control->setHover(false);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:KillPressed"}));
    control->setPressed(false);
    control->setFocus(false);
    // Drops the entries of the two changes above, so that the next expectation sees just the
    // explicit replay. With no flag left, the replay still picks "NormalKillHover" and not
    // "Normal".
    takeJournal();
    control->playCurrentState();
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:NormalKillHover"}));
}

TEST_F(ControlNodeTest, MissingVisualStatesFallBack)
{
    scene::CNodeState* normal = new scene::CNodeState(id("Normal"));
    probe->addState(normal);
    // The probe holds the state from here on, so the pointer can still be compared with the
    // current state below.
    normal->release();
    control->setFocus(true); // "Focus" is missing: "Normal" plays instead
    EXPECT_EQ(probe->getCurrentState(), normal);
}

TEST_F(ControlNodeTest, FocusMovesAmongChildControlsAndToTheDefault)
{
    CTestControl* a = new CTestControl("A", control);
    CTestControl* b = new CTestControl("B", control);
    // Focus is set on the child, and the control above it takes focus too and remembers which
    // child has it. Moving it to a sibling later changes the remembered child and clears the
    // former one.
    b->setFocus(true);
    EXPECT_TRUE(control->hasFocus());
    EXPECT_EQ(control->getFocusedChild(), b);

    a->setFocus(true);
    EXPECT_TRUE(a->hasFocus());
    EXPECT_FALSE(b->hasFocus());
    EXPECT_EQ(control->getFocusedChild(), a);

    // Gaining focus with no focused child hands it to the named default child.
    CTestControl* other = new CTestControl("P", root);
    CTestControl* first = new CTestControl("First", other);
    CTestControl* second = new CTestControl("Second", other);
    other->setDefaultFocusObjectName(id("First"));
    // The focus set on the parent ends up on "First", which shows that the name decides: "Second"
    // is an equally willing child.
    other->setFocus(true);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(second->hasFocus());
    EXPECT_EQ(other->getFocusedChild(), first);
}

TEST_F(ControlNodeTest, ArrowKeysFollowTheFocusedChildsNavNames)
{
    CTestControl* a = new CTestControl("A", control);
    CTestControl* b = new CTestControl("B", control);
    CTestControl* c = new CTestControl("X", control);
    // One neighbour per direction, each for a different outcome: right leads to a child that takes
    // focus, down to one that refuses it, up to a name no child has, and left stays unset.
    a->setNavRightObjectName(id("B"));
    a->setNavDownObjectName(id("X"));
    a->setNavUpObjectName(id("Nobody"));
    c->setWantFocus(false);

    EXPECT_FALSE(key(control, 39)); // no focused child yet
    a->setFocus(true);
    EXPECT_FALSE(key(control, 37)); // no left name
    EXPECT_FALSE(key(control, 38)); // names no child
    EXPECT_FALSE(key(control, 40)); // that child wants no focus
    EXPECT_FALSE(key(control, 13)); // not an arrow
    // None of the refused keys may cost the current child its focus; it moves only when the target
    // accepts.
    EXPECT_TRUE(a->hasFocus());
    EXPECT_TRUE(key(control, 39));
    EXPECT_TRUE(b->hasFocus());
    EXPECT_FALSE(a->hasFocus());
    EXPECT_EQ(control->getFocusedChild(), b);
}

TEST_F(ControlNodeTest, ArrowKeyAfterTheFocusedChildWentAway)
{
    CTestControl* a = new CTestControl("A", control);
    a->setNavRightObjectName(id("R"));
    a->setFocus(true);
    ASSERT_EQ(control->getFocusedChild(), a);
    // The pointer a is dead after this line and must not be used. The key below has to be refused
    // without reading a neighbour name from the child that is gone.
    control->removeChild(a); // destroys it: the control held no reference
    EXPECT_FALSE(key(control, 39));
}

TEST_F(ControlNodeTest, MouseMoveTracksHover)
{
    // The point lies in the probe, not in a shape of the control's own: the control counts as
    // hovered because something below it is hit. x = 150 lies past the probe's right edge at 100,
    // so the second move ends the hover and returns false.
    EXPECT_TRUE(send<CEventInputMouseMove>(control, 50, 50));
    EXPECT_TRUE(control->isHovered());
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root 56 C", "R:NormalHover"}));
    EXPECT_FALSE(send<CEventInputMouseMove>(control, 150, 50));
    EXPECT_FALSE(control->isHovered());
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"R:NormalKillHover"}));

    control->setHoverTrack(false);
    // With tracking off, a point inside has no effect and the move counts as unhandled.
    EXPECT_FALSE(send<CEventInputMouseMove>(control, 50, 50));
    EXPECT_FALSE(control->isHovered());

    // Focus on hover.
    control->setHoverTrack(true);
    control->setIsFocusOnHover(true);
    send<CEventInputMouseMove>(control, 50, 50);
    EXPECT_TRUE(control->hasFocus());
}

TEST_F(ControlNodeTest, HoverOfAChildControlIsTakenByItsControlParent)
{
    CTestControl* a = new CTestControl("A", control);
    CTestControl* b = new CTestControl("B", control);
    // Hovering a child makes its control parent hovered as well. When the hover passes from B to
    // A, B loses it, but the parent stays hovered throughout.
    b->setHover(true);
    EXPECT_TRUE(control->isHovered());
    a->setHover(true);
    EXPECT_TRUE(a->isHovered());
    EXPECT_FALSE(b->isHovered());
    EXPECT_TRUE(control->isHovered());
}

TEST_F(ControlNodeTest, PressModes)
{
    // Each case: press mode, where the down and the up land, the handlers' results, the presses.
    struct SCase
    {
        s32 mode;
        bool downInside;
        bool upInside;
        bool downResult;
        bool upResult;
        int presses;
    };
    // A click needs both halves inside, and its up returns false although the press was sent. Mode
    // "up" looks at the release alone, so a down outside still gives one press. "Down and up"
    // counts each half on its own, which makes 2 with both inside and 1 with just the up inside.
    const SCase cases[] = {
        {PRESS_MODE_CLICK, true, true, true, false, 1},
        {PRESS_MODE_CLICK, false, true, false, false, 0},
        {PRESS_MODE_CLICK, true, false, true, false, 0},
        {PRESS_MODE_DOWN, true, true, true, false, 1},
        {PRESS_MODE_DOWN, true, false, true, false, 1},
        {PRESS_MODE_UP, true, true, true, true, 1},
        {PRESS_MODE_UP, false, true, false, true, 1},
        {PRESS_MODE_UP, true, false, true, false, 0},
        {PRESS_MODE_DOWN_AND_UP, true, true, true, true, 2},
        {PRESS_MODE_DOWN_AND_UP, false, true, false, true, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.downInside ? " down in" : " down out") +
                     (c.upInside ? " up in" : " up out"));
        control->presses = 0;
        control->setPressMode(c.mode);
        const s32 down = c.downInside ? 50 : 150;
        const s32 up = c.upInside ? 50 : 150;
        EXPECT_EQ(send<CEventInputMouseLeftDown>(control, down, down), c.downResult);
        EXPECT_EQ(send<CEventInputMouseLeftUp>(control, up, up), c.upResult);
        EXPECT_EQ(control->presses, c.presses);
        // The probe has no "Press" state here, so a press finishes at once. That is also why the
        // combined mode can reach two presses.
        EXPECT_FALSE(control->isPressPending());
        // Puts the control back to unpressed, so that a case does not start with the pressed flag
        // of the one before.
        control->setPressed(false);
    }
}

TEST_F(ControlNodeTest, DownInsideUpOutsideClearsPressed)
{
    send<CEventInputMouseLeftDown>(control, 50, 50);
    EXPECT_TRUE(control->isPressed());
    // The down alone already gives the focus; releasing outside takes back the pressed flag and
    // sends no press.
    EXPECT_TRUE(control->hasFocus());
    send<CEventInputMouseLeftUp>(control, 150, 150);
    EXPECT_FALSE(control->isPressed());
    EXPECT_EQ(control->presses, 0);
}

TEST_F(ControlNodeTest, DisabledControlIgnoresTheMouseAndPassesNoInputDown)
{
    control->setEnabled(false);
    EXPECT_FALSE(send<CEventInputMouseLeftDown>(control, 50, 50));
    EXPECT_FALSE(send<CEventInputMouseLeftUp>(control, 50, 50));
    EXPECT_EQ(control->presses, 0);

    CTestControl* inner = new CTestControl("In", control);
    inner->setPressMode(PRESS_MODE_DOWN);
    // The inner control needs a hittable child of its own before a point can count as inside it.
    // The returned pointer can be ignored, because the parent holds the node.
    new CProbeNode("InR", inner, true);
    root->refreshTransform();
    CEventInputMouseLeftDown* down = new CEventInputMouseLeftDown(50, 50);
    // Going through dispatch is what tests the barrier: the disabled control keeps the input from
    // its children. The same event is then given to the inner control directly, so it may be
    // released only after both uses.
    EXPECT_FALSE(control->dispatch(EVENT_PHASE_CHILDREN_THEN_SELF, down));
    EXPECT_EQ(inner->presses, 0);
    // Delivered directly, the inner control still answers.
    EXPECT_TRUE(inner->onEvent(down));
    EXPECT_EQ(inner->presses, 1);
    down->release();

    // An invisible control passes nothing down either; other events still walk.
    control->setEnabled(true);
    control->setVisible(false);
    CEventInputMouseMove* move = new CEventInputMouseMove(50, 50);
    EXPECT_FALSE(control->propagateDown(EVENT_PHASE_CHILDREN_THEN_SELF, move));
    move->release();
    // This event is not input, so the invisible control lets it through, and the inner control it
    // names becomes pressed.
    CEventScenePressedSet* pressed = new CEventScenePressedSet(nullptr, inner);
    EXPECT_TRUE(control->propagateDown(EVENT_PHASE_SELF, pressed));
    pressed->release();
    EXPECT_TRUE(inner->isPressed());
}

// Presses whose "Press" state runs on the scene's scheduler.
class ControlNodePressStateTest : public krv::test::CSceneSchedulerFixture
{
protected:
    ControlNodePressStateTest()
    {
        journal().clear();
        root = new CProbeNode("root", nullptr);
        control = new CTestControl("C", root);
        probe = new CProbeNode("R", control, true);
        scene::CNodeState* press = new scene::CNodeState(id("Press"));
        animator = new krv::test::CProbeAnimator();
        press->addAnimator(animator);
        animator->release();
        probe->addState(press);
        press->release();
        // The tree joins the scene with the state already in place, which gives the animator a
        // scheduler to run on.
        putInScene(root);
        root->refreshTransform();
    }
    ~ControlNodePressStateTest() override
    {
        root->release();
        journal().clear();
    }

    template <class E>
    bool send(s32 x, s32 y)
    {
        E* event = new E(x, y);
        const bool handled = control->onEvent(event);
        event->release();
        return handled;
    }

    CProbeNode* root;
    CTestControl* control;
    CProbeNode* probe;
    krv::test::CProbeAnimator* animator;
};

TEST_F(ControlNodePressStateTest, ModeThreePressesOnceWhileThePressStatePlays)
{
    control->setPressMode(PRESS_MODE_DOWN_AND_UP);
    EXPECT_TRUE(send<CEventInputMouseLeftDown>(50, 50));
    EXPECT_TRUE(control->isPressPending());
    EXPECT_FALSE(control->press()); // refused while pending
    // The release is handled but starts no second press, because the one from the down is still
    // pending. The count therefore ends at 1, where the same mode gives 2 without a "Press" state.
    EXPECT_TRUE(send<CEventInputMouseLeftUp>(50, 50));
    EXPECT_EQ(control->presses, 0);
    takeJournal();

    // The "Press" state ends: the group finishes, the current state plays and 66 arrives.
    animator->stop(false, true);
    EXPECT_FALSE(control->isPressPending());
    EXPECT_EQ(control->presses, 1);
    // Searched for instead of compared as a whole, since the end of the state also puts other
    // entries in the journal.
    EXPECT_TRUE(contains(takeJournal(), "R:Pressed"));
    EXPECT_TRUE(control->press());
}

TEST_F(ControlNodePressStateTest, NoHoverOrFocusStatesWhilePending)
{
    EXPECT_TRUE(control->press());
    takeJournal();
    control->setHover(true);
    control->setFocus(true);
    control->setPressed(true);
    for (const std::string& entry : takeJournal())
        EXPECT_EQ(entry.rfind("R:", 0), std::string::npos) << entry;
}

TEST(ControlNodeProperties, AccessorTable)
{
    CControlNode* node = new CControlNode(content::SContentKey(), nullptr, nullptr);
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    ASSERT_EQ(table.size(), 30u);
    const char* expected[] = {"DefaultFocusObject",
                              "NavLeftObjectName",
                              "NavRightObjectName",
                              "NavDownObjectName",
                              "NavUpObjectName",
                              "TemplateName",
                              "Enabled",
                              "PressMode",
                              "WantFocus",
                              "IsFocusOnHover",
                              "HoverTrack"};
    // The control's own properties are the last 11 of the 30, so the first has index 19: "Enabled"
    // is 25, "PressMode" 26 and "HoverTrack" 29. Inserting or reordering one shifts the indices
    // used below.
    for (u32 i = 0; i < 11; ++i)
        EXPECT_EQ(std::string(table[19 + i].name.cStr()), expected[i]);

    node->setPropertyByIndex(19, makePropertyData("Ok"));
    EXPECT_EQ(node->getDefaultFocusObjectName(), id("Ok"));
    EXPECT_EQ(getPropertyText(table[19].getter(node)), core::CString("Ok"));
    node->setPropertyByIndex(26, makePropertyData(2));
    EXPECT_EQ(node->getPressMode(), PRESS_MODE_UP);
    node->setPropertyByIndex(26, makePropertyData(-1)); // 0xFFFFFFFF as unsigned: ignored
    EXPECT_EQ(node->getPressMode(), PRESS_MODE_UP);
    node->setPropertyByIndex(26, makePropertyData(1.5f)); // another type reads as 0
    EXPECT_EQ(node->getPressMode(), PRESS_MODE_CLICK);
    node->setPropertyByIndex(25, makePropertyData(false));
    EXPECT_FALSE(node->isEnabled());
    node->setPropertyByIndex(29, makePropertyData(false));
    EXPECT_FALSE(node->getHoverTrack());
    // One past the highest mode, 3, so the setter ignores it and the mode stays as it was.
    node->setPressMode(4);
    EXPECT_EQ(node->getPressMode(), PRESS_MODE_CLICK);
    node->release();
}

TEST(ControlNodeProperties, SerialiseWritesOnlyWhatDiffers)
{
    CControlNode* node = new CControlNode(content::SContentKey(), nullptr, nullptr);
    CPropertyCollection* written = new CPropertyCollection();
    node->serialize(written);
    // Nothing is written for a fresh control, so each entry counted further down comes from one of
    // the seven setters.
    EXPECT_EQ(written->getCount(), 0u);
    written->release();

    node->setDefaultFocusObjectName(id("Ok"));
    node->setNavUpObjectName(id("Up"));
    node->setEnabled(false);
    node->setPressMode(PRESS_MODE_DOWN_AND_UP);
    node->setWantFocus(false);
    node->setIsFocusOnHover(true);
    node->setHoverTrack(false);
    written = new CPropertyCollection();
    node->serialize(written);
    EXPECT_EQ(written->getCount(), 7u);
    EXPECT_EQ(written->getText("DefaultFocusObjectName"), core::CString("Ok"));
    // The collection uses the longer name "DefaultFocusObjectName", while the accessor table calls
    // the same property "DefaultFocusObject". The shorter one must not appear in written data.
    EXPECT_EQ(written->get("DefaultFocusObject").get(), nullptr);
    EXPECT_EQ(written->getText("NavUpObjectName"), core::CString("Up"));
    EXPECT_EQ(written->getInt("PressMode"), 3);
    // Presence is asked separately, so that the check proves a stored false and not merely an
    // entry that is missing.
    EXPECT_TRUE(written->get("Enabled").get() != nullptr && !written->getBool("Enabled"));

    CControlNode* copy = new CControlNode(content::SContentKey(), nullptr, nullptr);
    copy->deserialize(written);
    EXPECT_EQ(copy->getDefaultFocusObjectName(), id("Ok"));
    EXPECT_EQ(copy->getNavUpObjectName(), id("Up"));
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(copy->getPressMode(), PRESS_MODE_DOWN_AND_UP);
    EXPECT_FALSE(copy->getWantFocus());
    EXPECT_TRUE(copy->getIsFocusOnHover());
    EXPECT_FALSE(copy->getHoverTrack());
    written->release();

    // PressMode out of range keeps the mode; of another type it becomes 0; Enabled as text is false.
    CPropertyCollection* odd = new CPropertyCollection();
    odd->setInt("PressMode", 7);
    // The copy was disabled by the data read before. Enabling it first makes the effect of the
    // text value visible.
    copy->setEnabled(true);
    odd->set("Enabled", makePropertyData("yes"));
    copy->deserialize(odd);
    EXPECT_EQ(copy->getPressMode(), PRESS_MODE_DOWN_AND_UP);
    EXPECT_FALSE(copy->isEnabled());
    // Replaces the entry in the same collection. The float 2.0 is not read as mode 2: the type
    // does not match, so the value becomes 0, the click mode.
    odd->set("PressMode", makePropertyData(2.0f));
    copy->deserialize(odd);
    EXPECT_EQ(copy->getPressMode(), PRESS_MODE_CLICK);
    odd->release();
    copy->release();
    node->release();
}
