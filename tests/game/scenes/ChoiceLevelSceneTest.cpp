#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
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
    krv::CReferenceHolder<game::GChoiceLevelScene> menu(game::loadSceneFile<game::GChoiceLevelScene>(
        game.controller()->getContentManager(), u"scenes/MainMenuScene.kscn"));
    ASSERT_NE(menu.get(), nullptr) << game.log();
    ASSERT_TRUE(
        game.controller()->getSceneManager()->setScene(menu.get(), krv::scene::CSceneNode::stateNavTo()));
    game.runFrames(10);
}

// The names of the marks of the active scene and the scenes beneath it, top first.
std::string chainMarks(CGameHarness& game)
{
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

TEST(ChoiceLevelSceneTest, SampleGameReachesTheMenuThatGreetsThePlayerByTheNameAsTyped)
{
    CGameHarness game;
    // A name that looks like a dictionary reference, and a lone percent sign.
    startAtMenu(game, u"Ann %TitleName% 5%");
    EXPECT_EQ(game.displayTextOf("WelcomeText"), "Welcome, Ann %TitleName% 5%!");
    EXPECT_EQ(game.stateOf("Scene"), "navTo");
}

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
        game.playerProfile()->setBool("Cartoon", c.cartoonSeen);
        ASSERT_TRUE(game.press("GameButton"));
        auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
        ASSERT_NE(intro, nullptr) << game.activeSceneClass();
        EXPECT_EQ(intro->getMode(), c.mode);
        EXPECT_TRUE(game.playerProfile()->getBool("Cartoon"));
        if (!c.cartoonSeen)
        {
            // The first start is stored in the file at once.
            ASSERT_TRUE(game.profiles()->loadUserProfiles());
            ASSERT_NE(game.profiles()->findProfile(u"Ann"), nullptr);
            EXPECT_TRUE(game.profiles()->findProfile(u"Ann")->getBool("Cartoon"));
        }
    }
}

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
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a profile file at all";
            ASSERT_TRUE(game.profiles()->loadProfiles());
            ASSERT_FALSE(game.profiles()->isChecksumValid());
        }
        ASSERT_EQ(game.profiles()->getCurrentProfile(), nullptr);
        openMenu(game);
        EXPECT_EQ(chainMarks(game),
                  damaged ? "ErrorMark EntryMark ListMark Menu" : "EntryMark ListMark Menu");
    }
}

TEST(ChoiceLevelSceneTest, WelcomeTextIsLiteralForThePlayersOwnPercentSigns)
{
    EXPECT_EQ(game::GBaseScene::literalText(u"a%b%%"), krv::core::CStringW(u"a%%b%%%%"));
    EXPECT_EQ(game::GBaseScene::literalText(u""), krv::core::CStringW(u""));
}
