/*
 * Runs the game's main menu through a harness, either with the sample data or with a small set of
 * written scene files, and checks what the menu shows and opens. Helpers bring a game to the menu,
 * walk the chain of scenes beneath the active one, and look into the sound manager and the files
 * on disk. A typical test starts a game, prepares a player, presses a button or key, lets some
 * frames run and then asks for the active scene. That order matters, because the checks look at
 * the scene that is active after those frames. The profile tests also damage the stored file and
 * compare the data folder before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "game/app/BaseScene.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/IntroScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

constexpr krv::s32 KEY_ENTER = 13;
constexpr krv::s32 KEY_ESCAPE = 27;
constexpr krv::u32 REACH_MENU_MS = 20000;

// Starts the sample game, makes a current player of that name (none when empty) before the menu
// arrives, and runs until the main menu is shown.
void startAtMenu(CGameHarness& game, const std::u16string& player = u"")
{
    // The ASSERT macros need a function that returns void, so this helper returns nothing. A
    // failed one leaves the helper and marks the test as failed.
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    if (!player.empty())
    {
        ASSERT_TRUE(game.profiles()->addProfile(player.c_str()));
        ASSERT_TRUE(game.profiles()->setCurrentProfile(player.c_str()));
    }
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", REACH_MENU_MS)) << game.activeSceneClass();
}

// The menu and the scenes it opens over itself while no player is current, each marked by a child.
FixtureFiles forcedSelectionFixture()
{
    FixtureFiles files = CGameHarness::minimalFixture();
    files["assets/strings/Dictionary.xml"] =
        "<Dictionary><s n=\"MainMenu_WelcomeTxt\">Hello #p</s></Dictionary>";
    // The menu is the one scene here with the class GChoiceLevelScene. The others are plain scene
    // nodes, which is why chainMarks tells them apart by a marked child and finds the menu by its
    // type.
    files["assets/scenes/MainMenuScene.kscn"] = CGameHarness::sceneText(
        "GChoiceLevelScene",
        CGameHarness::nodeText("BaseNode", "Scene", "", CGameHarness::nodeText("TextNode", "WelcomeText")));
    files["assets/scenes/SelectPlayerScene.kscn"] =
        CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "ListMark"));
    files["assets/scenes/SelectPlayerInputNameScene.kscn"] =
        CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "EntryMark"));
    files["assets/scenes/ProfileErrorScene.kscn"] =
        CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "ErrorMark"));
    return files;
}

// Shows the main menu of the fixture as a navigation from a plain game scene.
void openMenu(CGameHarness& game)
{
    // The holder is local, so after this function the menu lives on only through what the scene
    // manager keeps of it.
    krv::CReferenceHolder<game::GChoiceLevelScene> menu(game::loadSceneFile<game::GChoiceLevelScene>(
        game.controller()->getContentManager(), u"scenes/MainMenuScene.kscn"));
    ASSERT_NE(menu.get(), nullptr) << game.log();
    ASSERT_TRUE(
        game.controller()->getSceneManager()->setScene(menu.get(), krv::scene::CSceneNode::stateNavTo()));
    // The scenes the menu opens over itself appear while these frames run. Reading the chain
    // straight after setScene could miss them.
    game.runFrames(10);
}

// The names of the marks of the active scene and the scenes beneath it, top first.
std::string chainMarks(CGameHarness& game)
{
    // Each mark is followed by a space and "Menu" by none. With the name entry over the list over
    // the menu the result is "EntryMark ListMark Menu", so a changed order, an extra marked scene
    // or a menu that is not at the bottom changes the string.
    std::string marks;
    for (krv::scene::CSceneNode* scene = game.activeScene(); scene != nullptr;
         scene = scene->getPreviousScene())
    {
        for (const char* mark : {"ErrorMark", "EntryMark", "ListMark"})
        {
            if (scene->findChild(krv::core::CNameId(krv::core::CString(mark)), 1) != nullptr)
            {
                marks += std::string(mark) + " ";
            }
        }
        if (krv::scene::nodeCast<game::GChoiceLevelScene>(scene) != nullptr)
        {
            marks += "Menu";
        }
    }
    return marks;
}

// Returns the first "profile.dat" met in the walk, or an empty string when there is none. The
// order of a directory walk is not specified, so the result is definite only while the folder
// holds a single such file. The iterator throws if the folder does not exist, so callers save the
// profiles first.
std::string findProfileFile(const std::string& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().filename() == "profile.dat")
        {
            return entry.path().string();
        }
    }
    return std::string();
}

} // namespace

// The greeting is read as displayed, so this covers the whole way from the stored name to the
// screen. A name treated as a pattern would lose its percent signs or have %TitleName% replaced by
// another text.
TEST(ChoiceLevelSceneTest, SampleGameReachesTheMenuThatGreetsThePlayerByTheNameAsTyped)
{
    CGameHarness game;
    // A name that looks like a dictionary reference, and a lone percent sign.
    startAtMenu(game, u"Ann %TitleName% 5%");
    EXPECT_EQ(game.displayTextOf("WelcomeText"), "Welcome, Ann %TitleName% 5%!");
    EXPECT_EQ(game.stateOf("Scene"), "navTo");
}

// Opens the quit dialog in both ways, by Escape and by the button. The second Escape goes to the
// dialog, which closes and gives the menu back, so the button is then pressed on an active menu.
TEST(ChoiceLevelSceneTest, EscapeOpensTheQuitDialogAndEnterThePlayerList)
{
    CGameHarness game;
    startAtMenu(game, u"Ann");
    game.keyUp(KEY_ESCAPE);
    game.runFrames(1);
    ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
    // The menu stays beneath the dialog.
    EXPECT_NE(krv::scene::nodeCast<game::GChoiceLevelScene>(game.activeScene()->getPreviousScene()), nullptr);
    game.keyUp(KEY_ESCAPE);
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    ASSERT_TRUE(game.press("QuitButton"));
    EXPECT_EQ(game.activeSceneClass(), "GQuitScene");
}

// The player's "Cartoon" flag decides the mode of the intro scene: false gives mode 3, true gives
// mode 2. Each case gets its own game, so the flag set by the first case cannot reach the second.
TEST(ChoiceLevelSceneTest, GameButtonShowsTheCartoonOnlyAtTheFirstStart)
{
    const struct
    {
        bool cartoonSeen;
        krv::s32 mode;
    } cases[] = {{false, 3}, {true, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CGameHarness game;
        startAtMenu(game, u"Ann");
        // Written in both cases, also when false, so that the result does not hang on the value a
        // new profile starts with.
        game.playerProfile()->setBool("Cartoon", c.cartoonSeen);
        ASSERT_TRUE(game.press("GameButton"));
        auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
        ASSERT_NE(intro, nullptr) << game.activeSceneClass();
        EXPECT_EQ(intro->getMode(), c.mode);
        // For the first start this proves that the press set the flag; for the second it proves
        // that the flag stays set.
        EXPECT_TRUE(game.playerProfile()->getBool("Cartoon"));
        if (!c.cartoonSeen)
        {
            // The first start is stored in the file at once.
            ASSERT_TRUE(game.profiles()->loadUserProfiles());
            // The profiles have just been loaded again from the file, so the flag read here comes
            // from storage and not from the profile changed in memory. The player is looked up
            // anew by name after that load.
            ASSERT_NE(game.profiles()->findProfile(u"Ann"), nullptr);
            EXPECT_TRUE(game.profiles()->findProfile(u"Ann")->getBool("Cartoon"));
        }
    }
}

// Both rounds expect the menu to open the player list and the name entry by itself. The damaged
// round adds the notice above them.
TEST(ChoiceLevelSceneTest, WithoutAPlayerTheNameEntryOpensOverTheListAndTheDamageNoticeOnTop)
{
    for (const bool damaged : {false, true})
    {
        SCOPED_TRACE(damaged);
        CGameHarness game;
        game.useFixture(forcedSelectionFixture());
        ASSERT_TRUE(game.start()) << game.log();
        if (damaged)
        {
            // A stored file that deciphers to nothing readable.
            ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
            ASSERT_TRUE(game.profiles()->saveUserProfiles());
            const std::string path = findProfileFile(game.dataHome());
            ASSERT_FALSE(path.empty());
            // The stream is a temporary that closes at the end of this statement, so the bytes are
            // in the file before loadProfiles reads it. The load still returns true; the damage
            // shows in isChecksumValid.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a profile file at all";
            ASSERT_TRUE(game.profiles()->loadProfiles());
            ASSERT_FALSE(game.profiles()->isChecksumValid());
        }
        // Precondition of both rounds: the menu forces the selection only while no player is
        // current. In the damaged round a player was added, but never made current.
        ASSERT_EQ(game.profiles()->getCurrentProfile(), nullptr);
        openMenu(game);
        EXPECT_EQ(chainMarks(game),
                  damaged ? "ErrorMark EntryMark ListMark Menu" : "EntryMark ListMark Menu");
    }
}

// Each percent sign is doubled and the other characters stay. "a%b%%" has three signs and comes
// out with six, as "a%%b%%%%"; an empty text stays empty.
TEST(ChoiceLevelSceneTest, WelcomeTextIsLiteralForThePlayersOwnPercentSigns)
{
    EXPECT_EQ(game::GBaseScene::literalText(u"a%b%%"), krv::core::CStringW(u"a%%b%%%%"));
    EXPECT_EQ(game::GBaseScene::literalText(u""), krv::core::CStringW(u""));
}

namespace
{

// The playing instance of the menu music; null when it does not play.
krv::sound::CSoundCue* menuMusic(CGameHarness& game)
{
    // Searches by cue name but hands back the cue itself, so callers can compare pointers and
    // learn whether the very same instance still plays.
    const auto& playing = game.device()->getSoundManager()->getPlayingInstances();
    krv::sound::CSoundCue* found = nullptr;
    for (krv::u32 i = 0; i < playing.size(); ++i)
    {
        if (playing[i]->getName().str() == "Music_Menu")
        {
            // Every call also checks that the music plays once at most. This is an EXPECT, so a
            // second cue is reported and the search goes on, returning the last match.
            EXPECT_EQ(found, nullptr) << "the menu music plays twice";
            found = playing[i];
        }
    }
    return found;
}

// The settings line of the sample's settings file.
std::string sampleSetting(const std::string& name)
{
    std::ifstream in(std::string(KRV_GAME_DATA_DIR) + "/settings.ini");
    for (std::string line; std::getline(in, line);)
    {
        // Matches only at the start of the line, with exactly one space on each side of the equals
        // sign. For the name "Abc" the prefix "Abc = " has six characters, so the value starts at
        // index 3 + 3 = 6. The first matching line wins; a file that cannot be opened or a name
        // not found gives an empty string.
        if (line.rfind(name + " = ", 0) == 0)
        {
            return line.substr(name.size() + 3);
        }
    }
    return std::string();
}

// Binary mode keeps the bytes as they are, which the comparisons of whole files need. A file that
// cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Takes the cue once at the menu and expects the same pointer inside each visited scene and after
// the return. A check by name alone would also pass if the music had stopped and begun anew.
TEST(ChoiceLevelSceneTest, TheMenuMusicKeepsPlayingAcrossTheMenuScenes)
{
    CGameHarness game;
    startAtMenu(game, u"Ann");
    krv::sound::CSoundCue* music = menuMusic(game);
    ASSERT_NE(music, nullptr);
    const struct
    {
        const char* open;
        const char* scene;
        const char* close; // a button, or null for Escape
    } visits[] = {
        {"OptionsButton", "GOptionsScene", "BackButton"},
        {"AuthorsButton", "GAuthorsScene", "OkButton"},
        {"ChangeLoginButton", "GSelectPlayerScene", "OkButton"},
        {"QuitButton", "GQuitScene", nullptr},
    };
    for (const auto& v : visits)
    {
        SCOPED_TRACE(v.scene);
        ASSERT_TRUE(game.press(v.open));
        ASSERT_TRUE(game.runUntilScene(v.scene, 1000)) << game.activeSceneClass();
        // Time passes inside the visited scene before the check, so a change of music that comes
        // some while after the opening is noticed too.
        game.runFor(600);
        EXPECT_EQ(menuMusic(game), music);
        if (v.close != nullptr)
        {
            ASSERT_TRUE(game.press(v.close));
        }
        else
        {
            game.keyUp(KEY_ESCAPE);
        }
        ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 1000)) << game.activeSceneClass();
        game.runFrames(10);
        // Back at the menu the same music goes on; it does not start again.
        EXPECT_EQ(menuMusic(game), music);
    }
}

// Works in four steps: store two players, damage their file, record the data folder, then go
// through the menu's scenes and compare. The readable round leaves without making a player, the
// unreadable one makes a new player and so causes a save.
TEST(ChoiceLevelSceneTest, ADamagedProfileFileShowsTheNoticeAndLosesNothingElse)
{
    // Readable: the file rewritten without its cipher, as an edit by hand leaves it; its checksum
    // fails, its players still read. Unreadable: bytes that are no profile file at all.
    for (const bool readable : {true, false})
    {
        SCOPED_TRACE(readable);
        CGameHarness game;
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        krv::CProfileManager* profiles = game.profiles();
        std::vector<std::string> savedGames;
        for (const char16_t* player : {u"Ann", u"Bob"})
        {
            ASSERT_TRUE(profiles->addProfile(player));
            // The saved game names are taken now, while both profiles can be looked up. After the
            // unreadable load they could not be asked for by player.
            const krv::core::CStringW saved =
                game.controller()->getSavedFileName(profiles->findProfile(player));
            ASSERT_FALSE(saved.empty());
            savedGames.push_back(krv::core::CString(saved).cStr());
        }
        ASSERT_TRUE(profiles->saveUserProfiles());
        const std::string userFile = findProfileFile(game.dataHome());
        ASSERT_FALSE(userFile.empty());
        if (readable)
        {
            profiles->setCryptKey(krv::core::CString());
            ASSERT_TRUE(profiles->saveUserProfiles());
            // The sample's own key is put back before loadProfiles, so the load meets the
            // rewritten file with the key the game normally uses.
            profiles->setCryptKey(krv::core::CString(sampleSetting("ProfilesCryptKey").c_str()));
        }
        else
        {
            std::ofstream(userFile, std::ios::binary | std::ios::trunc) << "not a profile file at all";
        }
        // Kept to recognise the copy put aside later, which is searched by content.
        const std::string damaged = readFile(userFile);
        ASSERT_TRUE(profiles->loadProfiles());
        ASSERT_FALSE(profiles->isChecksumValid());
        ASSERT_EQ(profiles->getCurrentProfile(), nullptr);
        // The record is made after the damage and before the menu runs, so any difference found
        // later was made by the menu and its scenes. The lock file is left out, since the
        // comparison is about stored data.
        std::map<std::string, std::string> filesBefore;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(game.dataHome()))
        {
            if (entry.is_regular_file() && entry.path().filename() != "profile.dat.lock")
            {
                filesBefore[entry.path().string()] = readFile(entry.path().string());
            }
        }

        // The menu opens the list and the name entry with the notice on top.
        ASSERT_TRUE(game.runUntilScene("GQuitScene", 20000)) << game.activeSceneClass();
        // The notice is a GQuitScene. "NoButton" closes it and uncovers the name entry, and
        // cancelling that uncovers the list, so the buttons must be pressed from the top down.
        ASSERT_TRUE(game.press("NoButton"));
        ASSERT_TRUE(game.runUntilScene("GSelectPlayerInputNameScene", 1000)) << game.activeSceneClass();
        if (readable)
        {
            // The players are all there, and nothing was written or removed meanwhile.
            ASSERT_TRUE(game.press("CancelButton"));
            ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000)) << game.activeSceneClass();
            EXPECT_EQ(profiles->getProfileCount(), 2u);
            EXPECT_NE(profiles->findProfile(u"Ann"), nullptr);
            EXPECT_NE(profiles->findProfile(u"Bob"), nullptr);
            // A removed file reads as empty and so differs from any recorded content, which means
            // this loop finds removals as well as changes.
            for (const auto& [path, bytes] : filesBefore)
            {
                SCOPED_TRACE(path);
                EXPECT_EQ(readFile(path), bytes);
            }
        }
        else
        {
            // The first new player's save keeps the damaged file aside, whole; the rest stays.
            game.runFrames(10);
            game.typeText(u"Cy");
            game.runFrames(1);
            ASSERT_TRUE(game.press("OkButton"));
            ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000)) << game.activeSceneClass();
            // The name of the kept copy is not assumed: any other entry beside the profile file
            // counts if its bytes equal the damaged ones. That also shows the copy is whole.
            bool keptAside = false;
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::filesystem::path(userFile).parent_path()))
            {
                keptAside = keptAside ||
                            (entry.path().string() != userFile && readFile(entry.path().string()) == damaged);
            }
            EXPECT_TRUE(keptAside);
            for (const auto& [path, bytes] : filesBefore)
            {
                SCOPED_TRACE(path);
                // The profile file itself is the exception, because saving the new player rewrites
                // it.
                if (path != userFile)
                {
                    EXPECT_EQ(readFile(path), bytes);
                }
            }
        }
        // Confirms that both saved games were in the record. Without this the comparisons above
        // would pass even if those files had never been there to compare. Only the file name is
        // matched, as getSavedFileName gives no folder here.
        for (const std::string& saved : savedGames)
        {
            bool found = false;
            for (const auto& [path, bytes] : filesBefore)
            {
                found = found || std::filesystem::path(path).filename() == saved;
            }
            EXPECT_TRUE(found) << saved;
        }
    }
}
