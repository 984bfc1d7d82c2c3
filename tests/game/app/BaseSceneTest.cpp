/*
 * Checks a base scene and the game around it: the name given to a screen's shape, going back on a
 * key, loading screens that fail, and the click a button press plays. The navigation tests share a
 * fixture that starts a minimal game, remembers its first scene and shows a base scene over it.
 * They run a few frames between an action and the check of its result.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/BaseScene.h"
#include "game/app/GameController.h"
#include "tests/game/support/GameHarness.h"

using game::GBaseScene;
using game::test::CGameHarness;

// Shapes between the named ratios go to one of them: 1700x1000 is 1.7 and counts as 16/9,
// 1550x1000 is 1.55 and counts as 3/2. A height of 0 has no ratio and gives 4/3.
TEST(BaseSceneTest, RatioStateOfTheScreen)
{
    const struct
    {
        int width;
        int height;
        const char* state;
    } cases[] = {
        {1024, 768, "Ratio_4/3"},   {800, 600, "Ratio_4/3"},    {1280, 1024, "Ratio_4/3"},
        {1440, 900, "Ratio_16/10"}, {1280, 720, "Ratio_16/9"},  {2560, 1080, "Ratio_16/9"},
        {1550, 1000, "Ratio_3/2"},  {1700, 1000, "Ratio_16/9"}, {1366, 768, "Ratio_16/9"},
        {1500, 1000, "Ratio_3/2"},  {1000, 0, "Ratio_4/3"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(GBaseScene::ratioStateName(c.width, c.height).str().cStr(), c.state)
            << c.width << "x" << c.height;
    }
}

namespace
{

class BaseSceneNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useFixture(CGameHarness::minimalFixture());
        ASSERT_TRUE(game.start());
        first = game.activeScene();
        ASSERT_NE(first, nullptr);
    }

    // A game scene shown over the first scene.
    GBaseScene* showBaseScene(bool backOnKey)
    {
        // The holder's reference ends with this function, so the returned pointer is good only
        // while the game itself keeps the scene.
        krv::CReferenceHolder<GBaseScene> scene(
            new GBaseScene(krv::content::SContentKey(), nullptr, nullptr));
        scene->setBackOnKey(backOnKey);
        krv::scene::CSceneManager* manager = game.controller()->getSceneManager();
        EXPECT_TRUE(manager->navigate(first, scene.get(), krv::core::CNameId(), krv::core::CNameId(), 0));
        game.runFrames(2);
        EXPECT_EQ(game.activeScene(), scene.get());
        return scene.get();
    }

    CGameHarness game;
    krv::scene::CSceneNode* first = nullptr;
};

} // namespace

TEST_F(BaseSceneNavigationTest, EscOrEnterGoesBackOnlyWhenTheSceneAsks)
{
    // Each key needs a scene of its own, since the key before has already closed the last one.
    for (krv::s32 key : {27, 13})
    {
        GBaseScene* scene = showBaseScene(true);
        // Its task runs once the navigation is done.
        EXPECT_NE(scene->getScheduler(), nullptr);
        game.keyUp(key);
        game.runFrames(2);
        EXPECT_EQ(game.activeScene(), first) << key;
    }
    GBaseScene* scene = showBaseScene(false);
    game.keyUp(27);
    game.keyUp(13);
    game.runFrames(2);
    EXPECT_EQ(game.activeScene(), scene);
}

TEST_F(BaseSceneNavigationTest, TaskStopsWhenTheSceneIsLeft)
{
    GBaseScene* scene = showBaseScene(true);
    // Going back may drop the game's last reference; this one keeps the scene alive so its
    // scheduler can still be read.
    scene->addReference();
    game.keyUp(27);
    game.runFrames(2);
    EXPECT_EQ(scene->getScheduler(), nullptr);
    scene->release();
}

TEST_F(BaseSceneNavigationTest, LoadingScreenThatDoesNotLoadChangesNothing)
{
    GBaseScene* scene = showBaseScene(false);
    // Both calls must report the failure as false and leave the current scene active.
    EXPECT_FALSE(scene->showIntroScene(0, u""));
    EXPECT_FALSE(scene->showLoadingLevelScene());
    game.runFrames(1);
    EXPECT_EQ(game.activeScene(), scene);
    EXPECT_TRUE(game.logContains("scenes/IntroScene.kscn"));
}

// A press on a button plays "ButtonClick": the main menu's options button pressed as the pointer
// presses it (the control's own press, which sends the press preview first).
TEST(BaseSceneTest, AButtonPressPlaysTheClick)
{
    CGameHarness game;
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
    krv::sound::CSoundManager* sounds = game.device()->getSoundManager();
    ASSERT_NE(sounds, nullptr);
    const krv::core::CNameId click(krv::core::CString("ButtonClick"));
    // Silence before the press proves that the cue heard later comes from it.
    EXPECT_FALSE(sounds->isCuePlaying(click));
    auto* button = krv::scene::nodeCast<krv::scene::CButtonNode>(game.findNode("OptionsButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->press());
    game.runFrames(1);
    EXPECT_TRUE(sounds->isCuePlaying(click));
}
