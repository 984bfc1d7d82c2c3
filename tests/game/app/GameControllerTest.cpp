/*
 * Checks the game controller's work around the levels: sound groups, volumes and pauses, content
 * it keeps alive, saved game files, the level index and the window mode. Most tests share a
 * fixture that starts a minimal game and takes the controller, the sound manager and the user
 * folder from it. They act through the controller and then look at the sound manager, the log, the
 * profile or the disk for the effect. The last test starts a game of its own, because it needs
 * level files in place before the start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/AtlasTextureCollection.h"
#include "engine/ui/BitmapFont.h"
#include "game/app/GameController.h"
#include "tests/game/support/GameHarness.h"

using game::GGameController;
using game::test::CGameHarness;

namespace
{

// The pointers belong to the running game. A test that restarts it must fetch them again before
// using them, as the window mode test does with the controller.
class GameControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useFixture(CGameHarness::minimalFixture());
        ASSERT_TRUE(game.start()) << game.log();
        controller = game.controller();
        sounds = game.device()->getSoundManager();
        ASSERT_NE(sounds, nullptr);
        userFolder = krv::core::CString(game.device()->getFileSystem()->getUserFolder()).cStr();
    }

    bool paused(krv::s32 group) { return sounds->getGroupSettings(group).paused; }

    // Uses EXPECT because gtest's ASSERT macros return without a value and so do not fit a
    // function that returns one. A failure can therefore give null, which the caller has to check.
    krv::CProfile* addPlayer()
    {
        krv::CProfileManager* profiles = game.profiles();
        EXPECT_TRUE(profiles->addProfile(u"Tester"));
        EXPECT_TRUE(profiles->setCurrentProfile(u"Tester"));
        return profiles->getCurrentProfile();
    }

    // The temporary stream closes at the end of the statement, so the file is written before the
    // next line of a test runs.
    void touch(const std::string& name) { std::ofstream(userFolder + "/" + name) << "saved"; }
    bool exists(const std::string& path) { return std::filesystem::exists(path); }

    CGameHarness game;
    GGameController* controller = nullptr;
    krv::sound::CSoundManager* sounds = nullptr;
    std::string userFolder;
};

} // namespace

TEST_F(GameControllerTest, SoundGroupsAreSetUp)
{
    // Group 1, which also takes the music volume, is the only one limited to a single instance and
    // the only one with a fade-in. The others allow 16 instances and start at once.
    const struct
    {
        krv::s32 group;
        krv::s32 fadeOut;
        krv::s32 fadeIn;
        krv::u32 maxInstances;
    } expected[] = {{1, 1000, 1000, 1}, {0, 500, 0, 16}, {2, 500, 0, 16}, {3, 1000, 0, 16}};
    for (const auto& e : expected)
    {
        const krv::sound::SSoundGroupSettings& settings = sounds->getGroupSettings(e.group);
        EXPECT_EQ(settings.limitPolicy, krv::sound::ESLP_STOP_OLDEST) << e.group;
        EXPECT_EQ(settings.fadeOutTime, e.fadeOut) << e.group;
        EXPECT_EQ(settings.fadeInTime, e.fadeIn) << e.group;
        EXPECT_EQ(settings.maxInstances, e.maxInstances) << e.group;
    }
}

TEST_F(GameControllerTest, VolumesComeFromThePlayersProfile)
{
    // Profile volumes are percentages and group volumes fractions, so 20 becomes 0.2 and 80
    // becomes 0.8. MusicVolume drives group 1 and SoundVolume groups 0, 2 and 3. A new player
    // without settings gets 0.5 for both.
    krv::CProfile* player = addPlayer();
    ASSERT_NE(player, nullptr);
    controller->applySoundVolumes();
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(0), 0.5f);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.5f);
    player->setFloat("MusicVolume", 20.0f);
    player->setFloat("SoundVolume", 80.0f);
    controller->applySoundVolumes();
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.2f);
    for (krv::s32 group : {0, 2, 3})
    {
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(group), 0.8f) << group;
    }
    // A value of another type counts as none: silence.
    player->setInt("MusicVolume", 70);
    // The int 70 gives neither 0.7 nor the 0.5 of a new player.
    controller->applySoundVolumes();
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.0f);
}

TEST_F(GameControllerTest, FocusLossPausesEverythingAndFocusBackResumesOnlyWhatItPaused)
{
    // A menu paused the level's sounds before the window lost its focus.
    controller->setSoundGroupPaused(2, game::SOUND_PAUSE_GAME, true);
    // This pause bypasses the controller, so it has no reason recorded there, yet the return of
    // focus must leave it in place just like the menu's pause of group 2.
    sounds->setGroupPaused(true, 3); // directly, as older code does
    game.setWindowFocus(false);
    EXPECT_FALSE(controller->hasWindowFocus());
    for (krv::s32 group = 0; group < 4; ++group)
    {
        EXPECT_TRUE(paused(group)) << group;
    }
    // Only groups 0 and 1 were playing when focus was lost, so only they may resume.
    game.setWindowFocus(true);
    EXPECT_TRUE(controller->hasWindowFocus());
    EXPECT_FALSE(paused(0));
    EXPECT_FALSE(paused(1));
    EXPECT_TRUE(paused(2));
    EXPECT_TRUE(paused(3));
    EXPECT_TRUE(game.logContains("Window focusfalse"));
    EXPECT_TRUE(game.logContains("Window focustrue"));

    // The menu closes: its groups play again, and focus changes no longer hold them.
    controller->setSoundGroupPaused(2, game::SOUND_PAUSE_GAME, false);
    // Group 3 was never paused through the controller; taking back the game's reason must still
    // let it play.
    controller->setSoundGroupPaused(3, game::SOUND_PAUSE_GAME, false);
    EXPECT_FALSE(paused(2));
    EXPECT_FALSE(paused(3));
    // A second loss and return shows that nothing is left over from the first: all groups play and
    // no pause reason remains.
    game.setWindowFocus(false);
    game.setWindowFocus(true);
    for (krv::s32 group = 0; group < 4; ++group)
    {
        EXPECT_FALSE(paused(group)) << group;
        EXPECT_EQ(controller->getSoundPauseReasons(group), 0u) << group;
    }
}

TEST_F(GameControllerTest, KeptContentHoldsAReferenceUntilReleased)
{
    // Each object starts with the test's own reference, and keeping it adds the controller's,
    // which makes 2. The null collection is ignored, so the kept count stays at 1.
    auto* collection = new krv::content::CAtlasTextureCollection(krv::content::SContentKey());
    auto* font = new krv::content::CBitmapFont(krv::content::SContentKey());
    controller->keepAtlasCollection(collection);
    controller->keepAtlasCollection(nullptr);
    controller->keepFont(font);
    EXPECT_EQ(collection->getReferenceCount(), 2);
    EXPECT_EQ(controller->getKeptAtlasCollectionCount(), 1u);
    EXPECT_EQ(controller->getKeptFontCount(), 1u);
    // Drops only the controller's reference to the collection; the test's own remains and is given
    // back below.
    controller->releaseAtlasCollections();
    EXPECT_EQ(collection->getReferenceCount(), 1);
    EXPECT_EQ(controller->getKeptAtlasCollectionCount(), 0u);
    collection->release();
    // The font stays kept until the controller goes.
    EXPECT_EQ(font->getReferenceCount(), 2);
    font->release();
}

TEST_F(GameControllerTest, SavedGameNamesHaveOneForm)
{
    // The one form is a small s followed by exactly six digits. Several refused names also have
    // seven characters, such as s12a456, s/23456 and s..3456, so checking the length or the first
    // letter alone would let them through.
    const struct
    {
        const char16_t* name;
        bool accepted;
    } cases[] = {
        {u"s123456", true},  {u"s000000", true},  {u"s12345", false},      {u"s1234567", false},
        {u"S123456", false}, {u"x123456", false}, {u"s12a456", false},     {u"../s123456", false},
        {u"s/23456", false}, {u"s..3456", false}, {u"/tmp/s12345", false}, {u"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GGameController::isSavedFileName(c.name), c.accepted)
            << krv::core::CString(krv::core::CStringW(c.name)).cStr();
    }
}

TEST_F(GameControllerTest, SavedGameIsMadeOnceAndDeletedInsideTheUserFolder)
{
    krv::CProfile* player = addPlayer();
    // The first call chooses the name and makes the file; the second must return the same name, or
    // a player would lose track of the saved game.
    const krv::core::CStringW name = controller->getSavedFileName(player);
    ASSERT_TRUE(GGameController::isSavedFileName(name));
    EXPECT_EQ(controller->getSavedFileName(player), name);
    const std::string file = krv::core::CString(name).cStr();
    EXPECT_TRUE(exists(userFolder + "/" + file));
    // A saved game can have a second file, named with a leading underscore, and deleting the game
    // must remove both.
    touch("_" + file);

    controller->deleteSavedGame(player);
    EXPECT_FALSE(exists(userFolder + "/" + file));
    EXPECT_FALSE(exists(userFolder + "/_" + file));
    // Without a player the name is empty, and the delete below has nothing to do.
    EXPECT_EQ(controller->getSavedFileName(nullptr), krv::core::CStringW());
    controller->deleteSavedGame(nullptr);
}

TEST_F(GameControllerTest, StoredNamesOfAnotherFormDeleteNothing)
{
    krv::CProfile* player = addPlayer();
    // A file beside the user folder that a tampered profile names.
    const std::string outside = std::filesystem::path(userFolder).parent_path().string() + "/victim";
    std::ofstream(outside) << "keep";
    // A file of the same name inside the user folder shows that the form of the name decides, not
    // only where it leads.
    touch("victim");
    // One name climbs out of the folder, one stays inside it and one is absolute; none is an s
    // with six digits. Each must leave both files alone, and the controller must then report an
    // empty name.
    for (const char16_t* stored : {u"../victim", u"victim", u"/tmp/victim"})
    {
        player->setStringW("SavedFileName", stored);
        controller->deleteSavedGame(player);
        EXPECT_TRUE(exists(outside));
        EXPECT_TRUE(exists(userFolder + "/victim"));
        EXPECT_EQ(controller->getSavedFileName(player), krv::core::CStringW());
    }
    EXPECT_TRUE(game.logContains("nothing is removed"));
}

TEST_F(GameControllerTest, LevelsLoadByIndexUpToTheLast)
{
    // No level files in the fixture: each load fails, and the index moves only where it should.
    EXPECT_FALSE(controller->loadLevel(40));
    // Indexes outside 0 to 39 are refused before the index changes, so it still has its starting
    // value of 0.
    EXPECT_FALSE(controller->loadLevel(-1));
    EXPECT_EQ(controller->getLevelIndex(), 0);
    // 39 is in range, so the index moves even though the load fails afterwards.
    EXPECT_FALSE(controller->loadLevel(39));
    EXPECT_EQ(controller->getLevelIndex(), 39);
    // There is no level after 39: the index neither moves to 40 nor wraps round to 0.
    EXPECT_FALSE(controller->loadNextLevel());
    EXPECT_EQ(controller->getLevelIndex(), 39);
    // File numbers start at 1, so index 39 asks for Scene40.
    EXPECT_TRUE(game.logContains("scenes/Scene40.kscn"));
}

TEST_F(GameControllerTest, ALevelIndexBelowZeroStandsForTheFirstLevel)
{
    // Only the lower end is corrected here: 40 is kept as given, although loadLevel refuses it.
    const struct
    {
        krv::s32 given;
        krv::s32 kept;
    } cases[] = {{-1, 0}, {-1000, 0}, {0, 0}, {40, 40}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        // Starting from 7 makes sure that a 0 read afterwards was set by this case and not left by
        // the one before.
        controller->setLevelIndex(7);
        controller->setLevelIndex(c.given);
        EXPECT_EQ(controller->getLevelIndex(), c.kept);
    }
}

// The window mode by the desktop: above 800 high the profile chooses (full screen on the desktop,
// or a 1024 x 768 window); 800 high or less always goes full screen and stores that choice in the
// common profile on disk.
TEST_F(GameControllerTest, WindowModeFollowsTheDesktopAndStoresFullScreenOnASmallOne)
{
    // The first two fields are the given desktop height and profile choice; the rest are the
    // expected video size, mode and stored choice.
    struct SCase
    {
        krv::s32 desktopHeight;
        bool fullScreen;
        krv::s32 width;
        krv::s32 height;
        bool full;
        bool stored;
    };
    // 801 and 800 are the two sides of the limit. With the same windowed choice, 801 gives a 1024
    // x 768 window and leaves the choice alone, while 800 gives 1920 x 800 full screen and stores
    // true.
    const SCase cases[] = {
        {1080, false, 1024, 768, false, false}, {1080, true, 1920, 1080, true, true},
        {801, false, 1024, 768, false, false},  {800, false, 1920, 800, true, true},
        {600, false, 1920, 600, true, true},
    };
    for (const SCase& c : cases)
    {
        krv::CProfile* common = game.commonProfile();
        ASSERT_NE(common, nullptr);
        common->setBool("FullScreen", c.fullScreen);
        // Puts this case's choice on disk, replacing what the case before may have stored.
        common->save();
        game.device()->getDisplayModeList()->setDesktopMode(1920, c.desktopHeight, 32);
        controller->updateWindowMode();
        const krv::SVideoParameters& video = game.device()->getVideoParameters();
        EXPECT_EQ(video.Width, c.width) << c.desktopHeight;
        EXPECT_EQ(video.Height, c.height) << c.desktopHeight;
        EXPECT_EQ(video.Fullscreen != 0, c.full) << c.desktopHeight;
        // What the next start reads.
        ASSERT_TRUE(game.restart());
        // The restart replaces the controller, and the next case uses this pointer again.
        controller = game.controller();
        ASSERT_NE(game.commonProfile(), nullptr);
        EXPECT_EQ(game.commonProfile()->getBool("FullScreen"), c.stored) << c.desktopHeight;
    }
}

TEST(GameControllerLevelTest, LevelSceneIsShownWithItsNumber)
{
    CGameHarness game;
    auto files = CGameHarness::minimalFixture();
    // Each scene holds one node with a name of its own, so finding that node tells which file was
    // shown.
    files["assets/scenes/Scene3.kscn"] =
        CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "three"));
    files["assets/scenes/Scene4.kscn"] =
        CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "four"));
    game.useFixture(files);
    ASSERT_TRUE(game.start());
    // Index 2 shows Scene3, and the next level moves to index 3 and shows Scene4. Reloading then
    // shows Scene4 again, without moving on.
    ASSERT_TRUE(game.controller()->loadLevel(2));
    EXPECT_NE(game.findNode("three"), nullptr);
    ASSERT_TRUE(game.controller()->loadNextLevel());
    EXPECT_EQ(game.controller()->getLevelIndex(), 3);
    EXPECT_NE(game.findNode("four"), nullptr);
    ASSERT_TRUE(game.controller()->reloadLevel());
    EXPECT_NE(game.findNode("four"), nullptr);
}
