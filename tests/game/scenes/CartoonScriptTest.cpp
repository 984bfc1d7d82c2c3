/*
 * Runs the two cartoon scripts by calling their steps directly on loaded cartoon scenes, so no
 * slide timing takes part. Tables of expected node state drive the play-through tests: each step
 * changes the same scene, and the rows of that step are compared before the next one runs. Because
 * the changes build up, the steps have to run in order from 1. Further tests match the names in
 * the scripts against the sample's scene files, and run both scripts on scenes that lack most or
 * all of those nodes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/CartoonScene.h"
#include "game/scenes/CartoonScript.h"
#include "tests/game/support/GameHarness.h"

using game::ECartoonAction;
using game::GCartoonScript;
using game::test::CGameHarness;

namespace
{

// What a node of the cartoon (by its path below the cartoon scene) shows after a step: visible
// 1 or 0 (-1 not checked), its current state (null not checked) and the dictionary text of a key
// (null not checked).
struct SExpectation
{
    // Rows may stand in any order, since the whole table is searched after each step, but a number
    // outside 1 to the script's step count would never be checked.
    krv::s32 step;
    // Starts at the cartoon's root, so pictures need the "Scene/" prefix here, while the script's
    // own rows name them relative to "Scene".
    const char* path;
    krv::s32 visible;
    // Compared by name. An empty string is not the same as null: it would demand a node without a
    // current state.
    const char* state;
    // Holds the key, not the text: the expected words are looked up when the row is checked. Only
    // a text node can carry one, as the check casts the node first.
    const char* textKey;
};

// The opening cartoon, steps run one after another; each row is checked right after its step.
const SExpectation OPENING[] = {
    {1, "Scene", -1, "Scene1Scale", nullptr},
    {1, "Scene/1_sky", 1, "work", nullptr},
    {1, "Scene/1_trees", 1, nullptr, nullptr},
    {1, "Scene/1_river", 1, "work", nullptr},
    {1, "list", 1, "work", nullptr},
    {1, "list/Text", -1, "work", "Cartoon1"},
    {2, "Scene", -1, "Scene1_1Scale", nullptr},
    {2, "list/Text", -1, nullptr, "Cartoon1_1"},
    {3, "Scene", -1, "Scene1_2Scale", nullptr},
    {3, "Scene/1_explosion", 1, "work", nullptr},
    {3, "Scene/1_soot_front", 1, nullptr, nullptr},
    {3, "list/Text", -1, nullptr, "Cartoon1_1"},
    {4, "Scene", -1, "Scene2Scale", nullptr},
    {4, "Scene/1_sky", 0, nullptr, nullptr},
    {4, "Scene/1_explosion", 0, nullptr, nullptr},
    {4, "Scene/2_teacher", 1, nullptr, nullptr},
    {4, "Scene/2_hero", 1, "work", nullptr},
    {4, "Scene/2_tree5", 1, "work", nullptr},
    {4, "list/Text", -1, nullptr, "Cartoon2"},
    {5, "Scene", -1, "default", nullptr},
    {5, "Scene/2_sky", 0, nullptr, nullptr},
    {5, "Scene/3_clouds", 1, "work", nullptr},
    {5, "Scene/3_dirt_ded", 1, nullptr, nullptr},
    {5, "Scene/3_mask_ded", 1, "work", nullptr},
    {6, "Scene/3_ded", 0, nullptr, nullptr},
    {6, "Scene/4_mask_hero", 1, nullptr, nullptr},
    {6, "Scene/3_clouds", 1, "work1", nullptr},
    {6, "list/Text", -1, nullptr, "Cartoon4"},
    {7, "Scene/4_mask_hero", 0, nullptr, nullptr},
    {7, "Scene/4_hero", 1, nullptr, nullptr},
    {7, "list/Text", -1, nullptr, "Cartoon4_1"},
    {8, "Scene", -1, "Scene5Scale", nullptr},
    {8, "Scene/3_clouds", 0, nullptr, nullptr},
    {8, "Scene/4_dirt_hero", 0, nullptr, nullptr},
    {8, "Scene/5_m_little", 1, "work", nullptr},
    {9, "Scene/5_m_little", 0, nullptr, nullptr},
    {9, "Scene/6_m_big", 1, nullptr, nullptr},
    {9, "Scene/6_m_big/glass_big", -1, "work", nullptr},
    {9, "Scene/6_m_big/kleshnia", -1, "work", nullptr},
    {9, "list/Text", -1, nullptr, "Cartoon6"},
    {10, "Scene", -1, "Scene6Scale", nullptr},
    {10, "Scene/6_m_big", 0, nullptr, nullptr},
    {10, "Scene/7_m_black", 1, nullptr, nullptr},
    {10, "Scene/7_m_black/posoh", -1, "work", nullptr},
    {11, "Scene/7_m_black", 0, nullptr, nullptr},
    {11, "Scene/2_sky", 1, "work", nullptr},
    {11, "Scene/8_hero", 1, nullptr, nullptr},
    {11, "Scene/8_blik", 1, "work", nullptr},
    {12, "Scene", -1, "default", nullptr},
    {12, "Scene/2_sky", 0, nullptr, nullptr},
    {12, "Scene/8_m_fly", 0, nullptr, nullptr},
    {12, "Scene/9_hero", 1, nullptr, nullptr},
    {12, "Scene/3_clouds", 1, "work2", nullptr},
    {12, "list/Text", -1, nullptr, "Cartoon9"},
    {13, "Scene/9_hero", 0, nullptr, nullptr},
    {13, "Scene/3_clouds", 1, "work2", nullptr},
    {13, "list/Text", -1, nullptr, "Cartoon10"},
};

// The final cartoon narrates through the "Text" node at the root instead of "list/Text". Step 4
// has no row, yet it still runs between steps 3 and 5. In step 6 the node is hidden but must keep
// the words of "CartoonFinal5"; step 11 shows it again with new ones.
const SExpectation FINAL[] = {
    {1, "Scene", -1, "Scene1Scale", nullptr},
    {1, "Scene/2_smoke", -1, "work", nullptr},
    {1, "Text", 1, "work", "CartoonFinal1"},
    {2, "Text", 1, "work", "CartoonFinal2"},
    {3, "Scene", -1, "Scene2Scale", nullptr},
    {3, "Scene/2_eye", -1, "work", nullptr},
    {3, "Text", 1, nullptr, "CartoonFinal3"},
    {5, "Text", 1, nullptr, "CartoonFinal5"},
    {6, "Scene/3_dino", 1, "work", nullptr},
    {6, "Text", 0, nullptr, "CartoonFinal5"},
    {7, "Scene/3_dino/mouth", -1, "open", nullptr},
    {7, "Text", 0, nullptr, nullptr},
    {8, "Scene/1_hero/hand_up", 0, nullptr, nullptr},
    {8, "Scene/1_hero/hand_down", 1, nullptr, nullptr},
    {8, "Scene/1_hero/face", 1, nullptr, nullptr},
    {8, "Scene/1_teacher/hand1", 0, nullptr, nullptr},
    {8, "Scene/1_teacher/hand2", 1, nullptr, nullptr},
    {8, "Scene/1_teacher/face", 1, nullptr, nullptr},
    {9, "Scene/flash", -1, "work", nullptr},
    {9, "Scene/1_hero", 0, nullptr, nullptr},
    {10, "Scene/dragon", 1, nullptr, nullptr},
    {11, "Scene/dragon/head_kind", 0, nullptr, nullptr},
    {11, "Scene/dragon/head_angry", 1, nullptr, nullptr},
    {11, "Scene/dragon/smoke1", 1, "work", nullptr},
    {11, "Scene/dragon/tail", -1, "work", nullptr},
    {11, "Scene/3_dino", 1, "work1", nullptr},
    {11, "Scene/3_dino/mouth", -1, "close", nullptr},
    {11, "Text", 1, "work", "CartoonFinal6"},
    {12, "Scene/1_teacher/hand2", -1, "work", nullptr},
    {13, "Scene/dragon", 0, nullptr, nullptr},
    {13, "Scene/1_teacher", 0, nullptr, nullptr},
    {13, "Scene/flash1", -1, "work", nullptr},
    {13, "Text", 0, nullptr, nullptr},
    {14, "Scene/ball", 1, "fly", nullptr},
    {14, "Scene/ball1/light", -1, "work", nullptr},
    {14, "Scene/portal", 1, nullptr, nullptr},
    {14, "Scene/portal_active", 1, nullptr, nullptr},
    {15, "Scene/portal_active", 1, "work", nullptr},
    {15, "Text", 1, "work", "CartoonFinal7"},
};

// A missing node and a node without a state both give an empty string, so comparing with a named
// state fails instead of dereferencing null.
std::string stateName(const krv::scene::CBaseNode* node)
{
    const krv::scene::CNodeState* state = node != nullptr ? node->getCurrentState() : nullptr;
    return state != nullptr ? std::string(state->getName().cStr()) : std::string();
}

// Wide text becomes UTF-8, so that it can be searched and compared as std::string and a failed
// check prints it readably.
std::string narrow(const krv::core::CStringW& text)
{
    return std::string(krv::platform::toUtf8(text.cStr()));
}

// Visibility and state of every node of the tree, in tree order.
std::string snapshot(const krv::scene::CBaseNode* node)
{
    // A visible node "list" in state "work" adds "list+work;", a hidden one without a state adds
    // "list-;". Texts are not recorded, so a changed narration alone would leave the snapshot the
    // same.
    std::string out =
        std::string(node->getName().str().cStr()) + (node->isVisible() ? "+" : "-") + stateName(node) + ";";
    // Children of hidden nodes are included too, so a change below a hidden picture still shows
    // up.
    for (krv::u32 i = 0; i < node->getChildCount(); ++i)
    {
        out += snapshot(node->getChild(i));
    }
    return out;
}

// Each test gets its own started sample game, so states and visibility set by one test cannot
// reach another.
class CartoonScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useSampleData();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a
        // running game.
        ASSERT_TRUE(game.start()) << game.log();
    }

    // Needs the started game, whose content manager reads the file. A function that returns a
    // value cannot use ASSERT, so a failed load is only recorded here and callers must test the
    // holder for null themselves.
    krv::CReferenceHolder<game::GCartoonScene> load(const char16_t* path)
    {
        krv::CReferenceHolder<game::GCartoonScene> scene(
            game::loadSceneFile<game::GCartoonScene>(game.controller()->getContentManager(), path));
        EXPECT_NE(scene.get(), nullptr) << game.log();
        return scene;
    }

    // Runs every step of the script on the sample's cartoon, one after another, and checks the
    // rows of each step right after it; then one more step, which must change nothing.
    void playThrough(const GCartoonScript& script, const char16_t* path, const SExpectation* rows,
                     size_t count)
    {
        krv::CReferenceHolder<game::GCartoonScene> cartoon = load(path);
        ASSERT_NE(cartoon.get(), nullptr);
        krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
        // The bound comes from the script, not from the table, so steps without rows are run as
        // well.
        for (krv::s32 step = 1; step <= script.getStepCount(); ++step)
        {
            script.runStep(step, cartoon.get());
            for (size_t i = 0; i < count; ++i)
            {
                const SExpectation& row = rows[i];
                if (row.step != step)
                {
                    continue;
                }
                // Placed after the filter, so a failure names just the step and node concerned,
                // such as "4 Scene/1_sky".
                SCOPED_TRACE(std::to_string(step) + " " + row.path);
                krv::scene::CBaseNode* node = GCartoonScript::findPath(cartoon.get(), row.path);
                // Ends the whole play-through: a node that cannot be found leaves nothing to
                // compare.
                ASSERT_NE(node, nullptr);
                if (row.visible >= 0)
                {
                    EXPECT_EQ(node->isVisible(), row.visible == 1);
                }
                if (row.state != nullptr)
                {
                    EXPECT_EQ(stateName(node), row.state);
                }
                if (row.textKey != nullptr)
                {
                    auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
                    ASSERT_NE(text, nullptr);
                    const std::string expected = narrow(dictionary->lookup(krv::core::CString(row.textKey)));
                    // A '%' in the looked-up text is taken as the sign of a missing key. Without
                    // this check, the comparison below could pass with the same placeholder on
                    // both sides.
                    EXPECT_EQ(expected.find('%'), std::string::npos) << "the sample lacks " << row.textKey;
                    EXPECT_EQ(narrow(text->getText()), expected);
                }
            }
        }
        // Taken after the last step, as the reference for the two calls outside the script's
        // range.
        const std::string before = snapshot(cartoon.get());
        // Covers both ends of the range: with 13 steps these calls are 14 and 0. One comparison
        // afterwards serves both.
        script.runStep(script.getStepCount() + 1, cartoon.get());
        script.runStep(0, cartoon.get());
        EXPECT_EQ(snapshot(cartoon.get()), before);
    }

    // Outlives the scene holders, which are locals of the test bodies and so are released first.
    CGameHarness game;
};

} // namespace

TEST_F(CartoonScriptTest, OpeningCartoonSwitchesItsPicturesStepByStep)
{
    // The row count is worked out here because the array decays to a pointer in the call and its
    // length is lost. Rows added to the table are counted automatically.
    playThrough(GCartoonScript::openingCartoon(), u"scenes/CartoonSceneFWL.kscn", OPENING,
                sizeof(OPENING) / sizeof(OPENING[0]));
}

TEST_F(CartoonScriptTest, FinalCartoonSwitchesItsPicturesStepByStep)
{
    playThrough(GCartoonScript::finalCartoon(), u"scenes/CartoonSceneFinal.kscn", FINAL,
                sizeof(FINAL) / sizeof(FINAL[0]));
}

// Hiding the panel by hand after step 1 makes any later step that shows it stand out; left
// visible, it would hide such a change.
TEST_F(CartoonScriptTest, OnlyTheFirstOpeningStepShowsTheNarrationPanel)
{
    krv::CReferenceHolder<game::GCartoonScene> cartoon = load(u"scenes/CartoonSceneFWL.kscn");
    ASSERT_NE(cartoon.get(), nullptr);
    krv::scene::CBaseNode* panel = GCartoonScript::findPath(cartoon.get(), "list");
    ASSERT_NE(panel, nullptr);
    // The scene file has to start with the panel hidden, otherwise seeing it after step 1 would
    // prove nothing.
    EXPECT_FALSE(panel->isVisible());
    GCartoonScript::openingCartoon().runStep(1, cartoon.get());
    EXPECT_TRUE(panel->isVisible());
    panel->setVisible(false);
    for (krv::s32 step = 2; step <= 13; ++step)
    {
        GCartoonScript::openingCartoon().runStep(step, cartoon.get());
        EXPECT_FALSE(panel->isVisible()) << step;
    }
}

// A step passes over nodes it cannot find, so a misspelt name in a script would go unnoticed in
// play. This test looks up each named node and tries each state.
TEST_F(CartoonScriptTest, EveryNodeTheScriptsNameIsInTheSampleCartoons)
{
    const struct
    {
        const GCartoonScript& script;
        const char16_t* path;
    } cartoons[] = {{GCartoonScript::openingCartoon(), u"scenes/CartoonSceneFWL.kscn"},
                    {GCartoonScript::finalCartoon(), u"scenes/CartoonSceneFinal.kscn"}};
    for (const auto& c : cartoons)
    {
        krv::CReferenceHolder<game::GCartoonScene> cartoon = load(c.path);
        ASSERT_NE(cartoon.get(), nullptr);
        // Script rows are resolved from this node, whereas the narration node's path starts at the
        // cartoon's root.
        krv::scene::CBaseNode* scene = GCartoonScript::findPath(cartoon.get(), "Scene");
        ASSERT_NE(scene, nullptr);
        EXPECT_NE(cartoon->getLogo1(), nullptr);
        EXPECT_NE(cartoon->getLogo2(), nullptr);
        EXPECT_NE(krv::scene::nodeCast<krv::scene::CTextNode>(
                      GCartoonScript::findPath(cartoon.get(), c.script.getNarrationNode())),
                  nullptr);
        for (krv::u32 i = 0; i < c.script.getRowCount(); ++i)
        {
            const game::SCartoonAction& row = c.script.getRows()[i];
            // A row without a node names no picture, so there is nothing to look up.
            if (row.node == nullptr)
            {
                continue;
            }
            krv::scene::CBaseNode* node = GCartoonScript::findPath(scene, row.node);
            // Not fatal, so one run reports all the missing names; the null check below is needed
            // for that reason.
            EXPECT_NE(node, nullptr) << row.node;
            // For this action the row's value is the name of a state. Reading the current state
            // back shows whether the node really took it.
            if (node != nullptr && row.action == ECartoonAction::State)
            {
                // The state is defined on the node, so that playing it moves something.
                node->setState(krv::core::CNameId(krv::core::CString(row.value)), nullptr,
                               krv::core::CNameId());
                EXPECT_EQ(stateName(node), row.value) << row.node;
            }
        }
    }
}

// The step loops contain no checks of their own: getting through them on incomplete scenes is part
// of what is tested.
TEST(CartoonScriptFixtureTest, MissingNodesOnlySkipTheirActions)
{
    // A cartoon with two of the pictures, a "Text" that is not a text node and no "list"; and one
    // with nothing at all.
    game::test::FixtureFiles files = CGameHarness::minimalFixture();
    files["assets/scenes/Some.kscn"] = CGameHarness::sceneText(
        "GCartoonScene", CGameHarness::nodeText("BaseNode", "Scene", "",
                                                CGameHarness::nodeText("BaseNode", "1_sky") +
                                                    CGameHarness::nodeText("BaseNode", "6_m_big")) +
                             CGameHarness::nodeText("BaseNode", "Text"));
    files["assets/scenes/Empty.kscn"] = CGameHarness::sceneText("GCartoonScene");
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    for (const char16_t* path : {u"scenes/Some.kscn", u"scenes/Empty.kscn"})
    {
        krv::CReferenceHolder<game::GCartoonScene> scene(
            game::loadSceneFile<game::GCartoonScene>(game.controller()->getContentManager(), path));
        ASSERT_NE(scene.get(), nullptr) << game.log();
        // Both scripts run on the same scene, the opening first, so the checks below see the
        // combined result.
        for (const GCartoonScript* script :
             {&GCartoonScript::openingCartoon(), &GCartoonScript::finalCartoon()})
        {
            for (krv::s32 step = 1; step <= script->getStepCount(); ++step)
            {
                script->runStep(step, scene.get());
            }
        }
        // True only for the first scene; the empty one has no such node and skips these checks.
        if (krv::scene::CBaseNode* sky = GCartoonScript::findPath(scene.get(), "Scene/1_sky"))
        {
            // Shown in step 1 and hidden in step 4 of the opening; the rest went on around it.
            EXPECT_FALSE(sky->isVisible());
            // The opening shows this picture in step 9 and hides it in step 10, although the nodes
            // below it that step 9 animates are absent here.
            EXPECT_FALSE(GCartoonScript::findPath(scene.get(), "Scene/6_m_big")->isVisible());
            // The final script's last narration shows its narration node, text node or not.
            EXPECT_TRUE(GCartoonScript::findPath(scene.get(), "Text")->isVisible());
        }
    }
}
