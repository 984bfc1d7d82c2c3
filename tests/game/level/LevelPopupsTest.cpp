/*
 * Checks which announcements open a popup over a running level, which are put aside, and which are
 * dropped. Each test starts from a sample level entered with a fresh profile, sends requests
 * through the level scene, runs a few frames and looks at which scene is then active. Buildings
 * leave no popup; their names are read back from the controller instead. The last test does the
 * same for a dialogue.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/NewObjectRequest.h"
#include "game/scenes/DialogScene.h"
#include "game/scenes/NewObjectScene.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{
namespace
{

class LevelPopupsTest : public ::testing::Test
{
protected:
    // The profile is made current before the level is entered. A fatal failure in here keeps the
    // test body from running, so the tests can use level without a null check.
    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
        ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
        ASSERT_TRUE(game.enterLevel(0)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
    }

    // Asks for the announcement; the popup it opened, or null when the level stays on top.
    GNewObjectScene* announce(const char* name, krv::s32 kind)
    {
        GNewObjectRequest request;
        request.name = name;
        request.kind = kind;
        level->showNewObject(request);
        // The frames give the popup time to become the active scene; the cast then yields null for
        // a scene of another class.
        game.runFrames(2);
        return krv::scene::nodeCast<GNewObjectScene>(game.activeScene());
    }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
};

TEST_F(LevelPopupsTest, AnnouncementsByKind)
{
    // Buildings wait for the level map, each in its turn, and each once.
    EXPECT_EQ(announce("Farm", 2), nullptr);
    EXPECT_EQ(announce("Mine", 2), nullptr);
    // The repeated Farm adds no second entry: taking names gives Farm, then Mine, then nothing.
    EXPECT_EQ(announce("Farm", 2), nullptr);
    EXPECT_EQ(game.controller()->takeNewObjectName(), krv::core::CString("Farm"));
    EXPECT_EQ(game.controller()->takeNewObjectName(), krv::core::CString("Mine"));
    EXPECT_TRUE(game.controller()->getNewObjectName().isEmpty());
    // A part found before shows nothing.
    game.playerProfile()->setBool("artef1_1", true);
    EXPECT_EQ(announce("artef1_1", 1), nullptr);

    // Comes last because announce reads whatever scene is active, and this popup would still be
    // there for a later call.
    GNewObjectScene* shown = announce("dragon", 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getObjectKind(), 0);
    EXPECT_EQ(shown->getObjectName(), krv::core::CString("dragon"));
}

TEST_F(LevelPopupsTest, PartsAndOtherKindsShowEvenWhenTheLevelWasWon)
{
    game.playerProfile()->setInt("Level1", 1);
    EXPECT_EQ(announce("golem", 0), nullptr);
    EXPECT_EQ(announce("Farm", 2), nullptr);
    EXPECT_EQ(game.controller()->getNewObjectName(), krv::core::CString());
    GNewObjectScene* part = announce("artef2_1", 1);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getObjectKind(), 1);
}

TEST_F(LevelPopupsTest, LaterLevelsAnnounceNoFormsOrBuildings)
{
    // Changes the controller's index only; the scene is still the one entered with index 0.
    game.controller()->setLevelIndex(1000);
    EXPECT_EQ(announce("ghost", 0), nullptr);
    EXPECT_EQ(announce("Castle", 2), nullptr);
    EXPECT_EQ(game.controller()->getNewObjectName(), krv::core::CString());
    EXPECT_NE(announce("bottle", 3), nullptr);
}

TEST_F(LevelPopupsTest, DialogueOpensOverTheLevel)
{
    level->showDialog("Level41_Ded", u"Hero", u"oldman");
    game.runFrames(2);
    auto* dialog = krv::scene::nodeCast<GDialogScene>(game.activeScene());
    ASSERT_NE(dialog, nullptr) << game.activeSceneClass();
    EXPECT_EQ(dialog->getTextKey(), krv::core::CString("Level41_Ded"));
    // The level stays beneath.
    EXPECT_EQ(level->getSceneManager(), dialog->getSceneManager());
}

} // namespace
} // namespace game::test
