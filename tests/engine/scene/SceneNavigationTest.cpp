/*
 * Drives a scene manager through whole navigations, frame by frame, and checks what the scenes see
 * of them. Tests load small scene files held in memory, start a navigation or a message box,
 * advance time with update, and compare the event log or the scenes' state with exact values. Log
 * entries pile up until takeLog empties them, so a test that skips a phase has to discard that
 * phase's entries first. Tests give up their own reference once the manager has taken a scene, and
 * rely on the manager to keep it after that.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/scene/SceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::nodeElement;

namespace
{

// Takes a point inside its bounds: what a sprite is to the hit tests, without an image.
class CHitNode : public CBaseNode
{
public:
    using CBaseNode::CBaseNode;
    bool isHit(const core::CVector3d& point) const override { return isPointInside(point); }
};

// Goes up in the constructor and down in the destructor, so a node that is loaded, refused and not
// released leaves it higher than before.
s32 g_countedNodesAlive = 0;

class CCountedNode : public CBaseNode
{
public:
    CCountedNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* manager)
        : CBaseNode(key, parent, manager)
    {
        ++g_countedNodesAlive;
    }
    ~CCountedNode() override { --g_countedNodesAlive; }
};

// The transitions of the test scenes: leaving is quicker than arriving, so of two transitions
// started together the out-state always ends first.
const std::vector<std::pair<std::string, int>> kTransitions = {
    {"NavTo", 100}, {"NavFrom", 60}, {"NavBackTo", 100}, {"NavBackFrom", 60}};

const std::string kPlayButton = nodeElement("ControlNode", "Play", nodeElement("HitNode", "PlayArea"));

class SceneNavigationTest : public test::SceneManagerFixture
{
protected:
    void SetUp() override
    {
        // The base creates the factory and the file system used below, so it has to run first.
        test::SceneManagerFixture::SetUp();
        factory->registerNodeClass(u"HitNode", &test::createNode<CHitNode>);
        factory->registerNodeClass(u"CountedNode", &test::createNode<CCountedNode>);
        factory->registerNodeClass(u"TestButtonNode", &test::createNode<test::CTestButtonNode>);

        const std::string screen = "<vector3d Name=\"Bounds\" Value=\"800;600;0\"/>";
        fileSystem->add(
            u"menu.kscn",
            nodeElement("SceneNode", "Menu", test::timedChild("panel", kTransitions) + kPlayButton, screen));
        fileSystem->add(u"options.kscn",
                        nodeElement("SceneNode", "Options", test::timedChild("panel", kTransitions), screen));
        fileSystem->add(u"credits.kscn",
                        nodeElement("SceneNode", "Credits", test::timedChild("panel", kTransitions), screen));
        // No node of this scene has states, so a transition has nothing to play on it.
        fileSystem->add(u"quick.kscn",
                        nodeElement("SceneNode", "Quick", nodeElement("BaseNode", "still"), screen));
        // The root is a CCountedNode and no CSceneNode, so the file holds a valid node that cannot
        // be navigated to.
        fileSystem->add(u"notascene.kscn", nodeElement("CountedNode", "Plain"));
        // The message box test addresses these children by position: 0 is frame, 1 and 2 are the
        // buttons, 3 is Other and 4 is row with a button one level deeper. Reordering them breaks
        // its indices. Only frame has states, and their 100 ms and 60 ms set how long the box
        // takes to open and close.
        fileSystem->add(
            u"templates.kscn",
            nodeElement(
                "TemplateCollectionNode", "Templates",
                nodeElement("BaseNode", "Box",
                            test::timedChild("frame", {{"NavTo", 100}, {"NavBackFrom", 60}}) +
                                nodeElement("TestButtonNode", "Button", nodeElement("HitNode", "a")) +
                                nodeElement("TestButtonNode", "Button", nodeElement("HitNode", "b")) +
                                nodeElement("ControlNode", "Other") +
                                nodeElement("BaseNode", "row", nodeElement("TestButtonNode", "Button")),
                            "<vector3d Name=\"Bounds\" Value=\"200;100;0\"/>")));
    }

    std::vector<s32> sceneEvents()
    {
        std::vector<s32> types = test::navigationEvents();
        // The recorder skips types that are not listed, so without this line a press would leave
        // no menu:67 or box:67 in the log.
        types.push_back(CEventSceneNotifyPress::staticTypeId());
        return types;
    }

    // The menu set as the first scene, with its arrival played out.
    CSceneNode* showMenu()
    {
        CSceneNode* menu = loadScene(u"menu.kscn");
        EXPECT_NE(menu, nullptr);
        record(menu, "menu", sceneEvents());
        EXPECT_TRUE(manager->setScene(menu, CNameId()));
        // The manager holds the scene from here on; the returned pointer is not the caller's to
        // release.
        menu->release();
        // 8 frames of 20 ms make 160 ms, more than the 100 ms of NavTo, so the menu is focused and
        // no longer navigating when a test gets it.
        update(20, 8);
        takeLog();
        return menu;
    }

    // Unlike showMenu, returns a scene that is in no manager yet and whose reference the caller
    // has to release, usually right after a navigation has taken it.
    CSceneNode* load(const char16_t* path, const char* name)
    {
        CSceneNode* scene = loadScene(path);
        EXPECT_NE(scene, nullptr);
        record(scene, name, sceneEvents());
        return scene;
    }
};

} // namespace

TEST_F(SceneNavigationTest, TheFirstSceneArrivesThenTakesFocusAndClicks)
{
    CSceneNode* menu = loadScene(u"menu.kscn");
    ASSERT_NE(menu, nullptr);
    record(menu, "menu", sceneEvents());
    ASSERT_TRUE(manager->setScene(menu, CNameId()));
    menu->release();
    EXPECT_EQ(takeLog(), "menu:45+ menu:47+");
    EXPECT_EQ(manager->getActiveScene(), menu);
    EXPECT_TRUE(manager->isNavigating(menu));
    EXPECT_FALSE(menu->hasFocus());

    // A click while the scene plays "NavTo" reaches nothing.
    EXPECT_FALSE(click(50, 50));
    update(20, 2);
    EXPECT_EQ(takeLog(), "");

    // Together with the 40 ms above this makes 160 ms, past the end of NavTo; only now does the
    // scene take focus.
    update(20, 6);
    EXPECT_EQ(takeLog(), "menu:46+");
    EXPECT_FALSE(manager->isNavigating(menu));
    EXPECT_TRUE(menu->hasFocus());

    EXPECT_TRUE(click(50, 50));
    update(20);
    EXPECT_EQ(takeLog(), "menu:67");
    // A click beside the button presses nothing.
    click(500, 500);
    update(20);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(SceneNavigationTest, ForwardHidesAndPausesTheChainAndBackRemovesTheLeftScene)
{
    CSceneNode* menu = showMenu();
    CSceneNode* options = load(u"options.kscn", "options");
    // The default CNameId leaves the choice of states to the direction: going forward, options
    // plays NavTo and the menu NavFrom.
    ASSERT_TRUE(menu->navigateTo(options, 0, CNameId(), CNameId()));
    options->release();
    // Going forward, the left scene receives both of its events before the arriving one receives
    // its first.
    EXPECT_EQ(takeLog(), "menu:45+ menu:47+ options:45+ options:47+");
    EXPECT_EQ(manager->getActiveScene(), options);
    EXPECT_EQ(options->getPreviousScene(), menu);
    EXPECT_EQ(manager->getChild(1), options);
    EXPECT_FALSE(menu->hasFocus());

    // Neither half of the transition takes input; the arriving scene cannot be navigated to again.
    EXPECT_FALSE(click(50, 50));
    EXPECT_FALSE(menu->navigateTo(options, 0, CNameId(), CNameId()));

    // The menu's 60 ms NavFrom ends before the 100 ms NavTo of options, which fixes the order of
    // the two entries.
    update(20, 8);
    EXPECT_EQ(takeLog(), "menu:46+ options:46+");
    EXPECT_FALSE(menu->isVisible());
    // Hidden by flags 0, the menu also has its scheduler stopped, so its animations stand still
    // until it is returned to.
    EXPECT_FALSE(menu->getTaskScheduler()->isEnabled());
    EXPECT_TRUE(options->hasFocus());
    EXPECT_EQ(manager->getNavigationRecordCount(), 0u);

    ASSERT_TRUE(options->navigateBack(0, CNameId(), CNameId()));
    // Going back, the two scenes take turns: both receive 45 before either receives 47, the
    // leaving one first. The minus marks the backward direction.
    EXPECT_EQ(takeLog(), "options:45- menu:45- options:47- menu:47-");
    // The menu has to be visible with its scheduler running at once, otherwise its NavBackTo could
    // not play.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->getTaskScheduler()->isEnabled());
    EXPECT_EQ(manager->getActiveScene(), menu);
    update(20, 8);
    EXPECT_EQ(takeLog(), "options:46- menu:46-");
    EXPECT_EQ(manager->getChildCount(), 1u);
    EXPECT_EQ(manager->getChild(0), menu);
    EXPECT_TRUE(menu->hasFocus());
    // The menu is first in the chain: there is nothing to go back to.
    EXPECT_FALSE(menu->navigateBack(0, CNameId(), CNameId()));
}

TEST_F(SceneNavigationTest, KeepingTheLeftSceneVisibleLeavesItRunning)
{
    CSceneNode* menu = showMenu();
    CSceneNode* options = load(u"options.kscn", "options");
    // The low byte is 1 here, which keeps the menu visible and its scheduler running.
    ASSERT_TRUE(menu->navigateTo(options, 0x101, CNameId(), CNameId()));
    options->release();
    update(20, 8);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->getTaskScheduler()->isEnabled());

    // Only the low byte of the flags counts: 0x100 hides.
    CSceneNode* credits = load(u"credits.kscn", "credits");
    // 0x100 & 0xFF is 0, so this step hides options. It hides the menu further back in the chain
    // too, although the step before had kept the menu visible.
    ASSERT_TRUE(options->navigateTo(credits, 0x100, CNameId(), CNameId()));
    credits->release();
    update(20, 8);
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->getTaskScheduler()->isEnabled());
}

TEST_F(SceneNavigationTest, GoingBackPastAScene)
{
    CSceneNode* menu = showMenu();
    CSceneNode* options = load(u"options.kscn", "options");
    ASSERT_TRUE(menu->navigateTo(options, 0, CNameId(), CNameId()));
    options->release();
    update(20, 8);
    CSceneNode* credits = load(u"credits.kscn", "credits");
    ASSERT_TRUE(options->navigateTo(credits, 0, CNameId(), CNameId()));
    credits->release();
    update(20, 8);
    takeLog();

    // Refusals change nothing.
    EXPECT_FALSE(credits->navigateBack(2, CNameId(), CNameId()));
    EXPECT_FALSE(credits->navigateBackToClass(999, CNameId(), CNameId()));
    EXPECT_FALSE(credits->navigateBackTo(nullptr, CNameId(), CNameId()));
    EXPECT_FALSE(options->navigateBackTo(credits, CNameId(), CNameId()));
    EXPECT_EQ(manager->getActiveScene(), credits);
    EXPECT_EQ(manager->getNavigationRecordCount(), 0u);
    EXPECT_EQ(takeLog(), "");

    // Keeps options alive past its removal, so that its parent and scheduler can still be read.
    options->addReference();
    ASSERT_TRUE(credits->navigateBack(1, CNameId(), CNameId()));
    EXPECT_EQ(credits->getPreviousScene(), menu);
    // The skipped scene is out of the back chain at once, but leaves the manager only with the
    // next update.
    EXPECT_TRUE(manager->isPendingRemoval(options));
    update(20);
    EXPECT_EQ(options->getParent(), nullptr);
    EXPECT_EQ(options->getTaskScheduler(), nullptr);
    options->release();
    update(20, 8);
    EXPECT_EQ(manager->getChildCount(), 1u);
    EXPECT_EQ(manager->getActiveScene(), menu);
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(SceneNavigationTest, BackToTheFirstSceneOfAClass)
{
    CSceneNode* menu = showMenu();
    CSceneNode* options = load(u"options.kscn", "options");
    ASSERT_TRUE(menu->navigateTo(options, 0, CNameId(), CNameId()));
    options->release();
    update(20, 8);
    // Exact class ids: the message box id 7 is a scene too, but no scene of the chain has it.
    EXPECT_FALSE(options->navigateBackToClass(7, CNameId(), CNameId()));
    // options has id 6 itself; the search starts behind it and so reaches the menu.
    EXPECT_TRUE(options->navigateBackToClass(6, CNameId(), CNameId()));
    EXPECT_EQ(manager->getActiveScene(), menu);
}

TEST_F(SceneNavigationTest, ATransitionWithoutStatesCompletesWithinTheCall)
{
    CSceneNode* menu = showMenu();
    // No node in either scene has a state of this name, so neither half has anything to wait for.
    CSceneNode* quick = menu->navigateTo(CString("quick.kscn"), 0, CNameId(CString("NoTransTo")),
                                         CNameId(CString("NoTransTo")));
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->getName(), CNameId(CString("Quick")));
    EXPECT_EQ(quick->getParent(), manager);
    EXPECT_TRUE(quick->hasFocus());
    EXPECT_FALSE(manager->isNavigating(quick));
    // The navigation is already over here, although the menu's 46 arrives only with the update
    // below.
    EXPECT_FALSE(manager->isNavigating(menu));
    // The notifications wait in the queue for the next update.
    EXPECT_EQ(takeLog(), "menu:45+ menu:47+");
    update(20);
    EXPECT_EQ(takeLog(), "menu:46+");
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(SceneNavigationTest, ANavigationToAFileThatGivesNoSceneIsRefused)
{
    CSceneNode* menu = showMenu();
    EXPECT_EQ(menu->navigateTo(CString(""), 0, CNameId(), CNameId()), nullptr);
    EXPECT_EQ(menu->navigateTo(CString("missing.kscn"), 0, CNameId(), CNameId()), nullptr);
    // Taken just before the load, so an unchanged count afterwards shows that the refused root
    // node was not left alive.
    const s32 alive = g_countedNodesAlive;
    EXPECT_EQ(menu->navigateTo(CString("notascene.kscn"), 0, CNameId(), CNameId()), nullptr);
    EXPECT_EQ(g_countedNodesAlive, alive);
    EXPECT_EQ(manager->getActiveScene(), menu);
    EXPECT_EQ(manager->getChildCount(), 1u);

    // A scene outside any manager cannot navigate.
    CSceneNode* loose = loadScene(u"options.kscn");
    EXPECT_EQ(loose->navigateTo(CString("credits.kscn"), 0, CNameId(), CNameId()), nullptr);
    EXPECT_FALSE(loose->navigateBack(0, CNameId(), CNameId()));
    loose->release();
}

TEST_F(SceneNavigationTest, NavigatingWithoutAnActiveSceneMakesTheNewSceneActive)
{
    CSceneNode* menu = load(u"menu.kscn", "menu");
    // With nothing to leave there is only the arriving half; it counts as one record and plays
    // NavTo like a first scene.
    ASSERT_TRUE(manager->navigate(nullptr, menu, CNameId(), CNameId(), 0));
    menu->release();
    EXPECT_EQ(manager->getActiveScene(), menu);
    EXPECT_EQ(manager->getNavigationRecordCount(), 1u);
    update(20, 8);
    EXPECT_EQ(takeLog(), "menu:45+ menu:47+ menu:46+");
    EXPECT_TRUE(click(50, 50));
    update(20);
    EXPECT_EQ(takeLog(), "menu:67");
}

TEST_F(SceneNavigationTest, LeavingASceneThatIsStillArrivingCutsItsArrivalShort)
{
    CSceneNode* menu = loadScene(u"menu.kscn");
    ASSERT_TRUE(manager->setScene(menu, CNameId()));
    menu->release();
    update(20, 2);
    CSceneNode* options = load(u"options.kscn", "options");
    ASSERT_TRUE(manager->navigate(menu, options, CNameId(), CNameId(), 0));
    options->release();
    update(20, 8);
    // Zero covers the menu's interrupted arrival as well as the new navigation.
    EXPECT_EQ(manager->getNavigationRecordCount(), 0u);
    EXPECT_EQ(manager->getActiveScene(), options);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(options->hasFocus());
}

TEST_F(SceneNavigationTest, SetSceneNullEmptiesTheManagerAtTheNextUpdate)
{
    CSceneNode* menu = showMenu();
    ASSERT_TRUE(manager->setScene(nullptr, CNameId()));
    EXPECT_EQ(takeLog(), "menu:45+ menu:47+");
    // The active scene is null at once, but the menu stays a child until the update, so the two
    // checks differ here on purpose.
    EXPECT_EQ(manager->getActiveScene(), nullptr);
    EXPECT_EQ(manager->getChildCount(), 1u);
    EXPECT_FALSE(click(50, 50));
    update(20);
    EXPECT_EQ(manager->getChildCount(), 0u);
    (void)menu;
}

TEST_F(SceneNavigationTest, TwoSetScenesBeforeAnUpdateRemoveEachSceneOnce)
{
    showMenu();
    CSceneNode* options = loadScene(u"options.kscn");
    CSceneNode* credits = loadScene(u"credits.kscn");
    // The menu is listed by both; once its removal has freed it, a second entry would reach freed
    // memory (the sanitizer build sees it).
    ASSERT_TRUE(manager->setScene(options, CNameId()));
    ASSERT_TRUE(manager->setScene(credits, CNameId()));
    options->release();
    credits->release();
    update(20);
    EXPECT_EQ(manager->getChildCount(), 1u);
    EXPECT_EQ(manager->getActiveScene(), credits);
}

TEST_F(SceneNavigationTest, AMessageBoxReportsItsResultToItsOwnerAndGivesFocusBack)
{
    CTemplateCollectionNode* templates = dynamic_cast<CTemplateCollectionNode*>(
        contentManager->getContent(content::ECT_SCENE_NODE, CStringW(u"templates.kscn"), false));
    ASSERT_NE(templates, nullptr);
    CSceneNode* menu = showMenu();
    // The order matters: a button's result is its index, so Yes is 0 and No is 1.
    core::CArray<CStringW> texts;
    texts.pushBack(CStringW(u"Yes"));
    texts.pushBack(CStringW(u"No"));

    // Without a template collection, or without the template, there is no box.
    EXPECT_EQ(menu->showMessageBox(CNameId(CString("Box")), texts, CStringW(u"T"), CStringW(u"B")), nullptr);
    manager->setTemplateCollection(templates);
    templates->release();
    EXPECT_EQ(menu->showMessageBox(CNameId(CString("NoSuchBox")), texts, CStringW(u"T"), CStringW(u"B")),
              nullptr);

    CMessageBoxNode* box =
        menu->showMessageBox(CNameId(CString("Box")), texts, CStringW(u"Quit?"), CStringW(u"Really quit?"));
    ASSERT_NE(box, nullptr);
    // Attached after the box exists, so events delivered to it inside showMessageBox are not
    // logged.
    record(box, "box", sceneEvents());
    EXPECT_EQ(box->getClassId(), 7);
    EXPECT_EQ(box->getTitleText(), CStringW(u"Quit?"));
    EXPECT_EQ(box->getBodyText(), CStringW(u"Really quit?"));
    EXPECT_EQ(box->getButtonTexts().size(), 2u);
    EXPECT_EQ(manager->getActiveScene(), box);
    EXPECT_EQ(box->getPreviousScene(), menu);
    // The 200 by 100 box stands in the middle of the 800 by 600 menu: (800 - 200) / 2 = 300 and
    // (600 - 100) / 2 = 250.
    EXPECT_EQ(box->getPosition().x, 300.0f);
    EXPECT_EQ(box->getPosition().y, 250.0f);
    EXPECT_EQ(box->getBounds().x, 200.0f);
    ASSERT_NE(box->getTemplateRoot(), nullptr);
    ASSERT_EQ(box->getTemplateRoot()->getChildCount(), 5u);
    CBaseNode* yes = box->getTemplateRoot()->getChild(1);
    CBaseNode* no = box->getTemplateRoot()->getChild(2);
    // Buttons are counted apart from the other children: the child at 1 has index 0 and the child
    // at 2 has index 1. A control that is no button gives -1, and so does the button nested in
    // row.
    EXPECT_EQ(box->getButtonIndex(yes), 0);
    EXPECT_EQ(box->getButtonIndex(no), 1);
    EXPECT_EQ(box->getButtonIndex(box->getTemplateRoot()->getChild(3)), -1);
    EXPECT_EQ(box->getButtonIndex(box->getTemplateRoot()->getChild(4)->getChild(0)), -1);
    EXPECT_FALSE(menu->hasFocus());
    EXPECT_EQ(takeLog(), "");

    // The box arrives through its frame's 100 ms "NavTo".
    update(20, 8);
    EXPECT_EQ(takeLog(), "box:46+");
    EXPECT_TRUE(box->hasFocus());
    // The owner stays visible and animated underneath.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->getTaskScheduler()->isEnabled());

    // The second button is pressed: the notification climbs from it to the box.
    CEventSceneNotifyPress* press = new CEventSceneNotifyPress(no);
    // The queue keeps the event until the next update, so the test can release its own reference
    // right away.
    no->postEvent(no, EVENT_PHASE_SELF_THEN_PARENT, press);
    press->release();
    update(20);
    EXPECT_EQ(takeLog(), "box:67");
    // It closes through the frame's 60 ms "NavBackFrom"; when that ends its result reaches the
    // owner, and the box is removed after that delivery.
    EXPECT_EQ(manager->getChildCount(), 2u);
    update(20, 5);
    // 1 is the index of the pressed button, the one labelled No.
    EXPECT_EQ(takeLog(), "menu:48=1");
    EXPECT_EQ(manager->getChildCount(), 1u);
    EXPECT_EQ(manager->getActiveScene(), menu);
    EXPECT_TRUE(menu->hasFocus());
    EXPECT_TRUE(click(50, 50));
    update(20);
    EXPECT_EQ(takeLog(), "menu:67");
}

TEST_F(SceneNavigationTest, NoMessageBoxOverASceneThatIsStillArriving)
{
    CTemplateCollectionNode* templates = dynamic_cast<CTemplateCollectionNode*>(
        contentManager->getContent(content::ECT_SCENE_NODE, CStringW(u"templates.kscn"), false));
    ASSERT_NE(templates, nullptr);
    manager->setTemplateCollection(templates);
    templates->release();
    CSceneNode* menu = loadScene(u"menu.kscn");
    ASSERT_TRUE(manager->setScene(menu, CNameId()));
    menu->release();
    // The template exists, so the refusal comes from the arrival, which is still running because
    // no update has followed setScene. The child count then shows that no box was left behind in
    // the manager.
    EXPECT_EQ(menu->showMessageBox(CNameId(CString("Box")), core::CArray<CStringW>(), CStringW(), CStringW()),
              nullptr);
    EXPECT_EQ(manager->getChildCount(), 1u);
}

TEST_F(SceneNavigationTest, ASceneInTheBackChainCannotBeNavigatedToAgain)
{
    CSceneNode* menu = showMenu();
    CSceneNode* options = load(u"options.kscn", "options");
    ASSERT_TRUE(menu->navigateTo(options, 0, CNameId(), CNameId()));
    options->release();
    update(20, 8);
    takeLog();

    // Forward again to the scene it came from, or to itself, would close the back chain into a loop.
    EXPECT_FALSE(manager->navigate(options, menu, CNameId(), CNameId(), 0));
    EXPECT_FALSE(manager->navigate(options, options, CNameId(), CNameId(), 0));
    // A refusal has to leave the links as they were: options leads back to menu, and menu ends the
    // chain.
    EXPECT_EQ(options->getPreviousScene(), menu);
    EXPECT_EQ(menu->getPreviousScene(), nullptr);
    EXPECT_EQ(manager->getActiveScene(), options);
}
