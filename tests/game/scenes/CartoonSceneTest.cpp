#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScenePictures.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PictureOnDemand.h"
#include "game/app/GameController.h"
#include "game/app/LogosConfig.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/CartoonScene.h"
#include "game/scenes/IntroScene.h"
#include "tests/game/support/GameHarness.h"

using game::GCartoonScene;
using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

constexpr krv::u32 REACH_MENU_MS = 20000;

krv::core::CNameId name(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

// A cartoon scene file with the slide sprites, the opening's narration panel, the final one's
// narration node and a skip button and another button; slide lists of three and two slides; the
// loading screen it hands over to.
FixtureFiles cartoonFixture(bool withIntro = true)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    const std::string cartoon = CGameHarness::sceneText(
        "GCartoonScene",
        CGameHarness::nodeText("BaseNode", "Scene", "",
                               CGameHarness::nodeText("SpriteNode", "Logo1") +
                                   CGameHarness::nodeText("SpriteNode", "Logo2")) +
            CGameHarness::nodeText("BaseNode", "list", "<bool Name=\"Visible\" Value=\"false\"/>",
                                   CGameHarness::nodeText("TextNode", "Text")) +
            CGameHarness::nodeText("TextNode", "Text", "<bool Name=\"Visible\" Value=\"false\"/>") +
            CGameHarness::clickableText("ButtonNode", "SkipButton", 900, 600) +
            CGameHarness::clickableText("ButtonNode", "OtherButton", 700, 600));
    files["assets/scenes/Cartoon.kscn"] = cartoon;
    files["assets/images/cartoon/Cartoon.xml"] = "<Logos><Logo Image=\"a.png\" Time=\"300\"/>"
                                                 "<Logo Image=\"b.png\" Time=\"300\"/>"
                                                 "<Logo Image=\"c.png\" Time=\"300\"/></Logos>";
    files["assets/images/cartoon/CartoonFinal.xml"] = "<Logos><Logo Image=\"a.png\" Time=\"500\"/>"
                                                      "<Logo Image=\"b.png\" Time=\"500\"/></Logos>";
    if (withIntro)
    {
        files["assets/scenes/IntroScene.kscn"] = CGameHarness::sceneText("GIntroScene");
    }
    return files;
}

// Starts the fixture with a current player whose "CurrentLevel" is that number (none when
// negative), shows the cartoon in place of the first scene and runs the frame of its arrival.
GCartoonScene* openCartoon(CGameHarness& game, krv::s32 currentLevel, bool withIntro = true)
{
    game.useFixture(cartoonFixture(withIntro));
    EXPECT_TRUE(game.start()) << game.log();
    EXPECT_TRUE(game.profiles()->addProfile(u"Ann"));
    EXPECT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    if (currentLevel >= 0)
    {
        game.playerProfile()->setInt("CurrentLevel", currentLevel);
    }
    else
    {
        game.playerProfile()->remove("CurrentLevel");
    }
    krv::CReferenceHolder<GCartoonScene> cartoon(
        game::loadSceneFile<GCartoonScene>(game.controller()->getContentManager(), u"scenes/Cartoon.kscn"));
    EXPECT_NE(cartoon.get(), nullptr) << game.log();
    if (cartoon.get() == nullptr)
    {
        return nullptr;
    }
    EXPECT_TRUE(
        game.controller()->getSceneManager()->setScene(cartoon.get(), krv::scene::CSceneNode::stateNavTo()));
    game.runFrames(1);
    return cartoon.get();
}

// Starts the sample game with a new player at that level, presses "GameButton" in the main menu
// (the player's first start) and runs until the cartoon has taken its first step.
void startCartoonFromMenu(CGameHarness& game, krv::s32 currentLevel)
{
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    game.playerProfile()->setInt("CurrentLevel", currentLevel);
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", REACH_MENU_MS)) << game.activeSceneClass();
    ASSERT_TRUE(game.press("GameButton"));
    ASSERT_TRUE(game.runUntilScene("GCartoonScene", 5000)) << game.activeSceneClass() << game.log();
    auto* cartoon = krv::scene::nodeCast<GCartoonScene>(game.activeScene());
    ASSERT_TRUE(game.runUntil([&] { return cartoon->getSlideStep() == 1; }, 2000));
}

game::GLogosConfig* slidesOf(CGameHarness& game)
{
    return game.controller()->getCartoonConfig();
}

} // namespace

TEST(CartoonSceneTest, TheCurrentLevelChoosesTheCartoonAndItsSlidesThenTheMapLoadingFollows)
{
    const struct
    {
        krv::s32 currentLevel;
        krv::s32 levelIndex;
        // Slides in the file and the time each is up.
        krv::u32 slideCount;
        krv::u32 slideMs;
        // The narration node the first step shows, and the one it leaves alone.
        const char* shown;
        const char* notShown;
    } cases[] = {{1, 0, 3, 300, "list", "Text"},
                 {41, 40, 2, 500, "Text", "list"},
                 // A profile at 0 or without the key gets the final cartoon; the controller keeps
                 // no index below 0.
                 {0, 0, 2, 500, "Text", "list"},
                 {-1, 0, 2, 500, "Text", "list"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.currentLevel);
        CGameHarness game;
        GCartoonScene* cartoon = openCartoon(game, c.currentLevel);
        ASSERT_NE(cartoon, nullptr);
        EXPECT_EQ(game.controller()->getLevelIndex(), c.levelIndex);
        EXPECT_EQ(cartoon->isOpeningCartoon(), c.currentLevel == 1);
        // The first step has run with the arrival: its slide is up and off the list.
        EXPECT_EQ(cartoon->getSlideStep(), 1);
        EXPECT_EQ(slidesOf(game)->getLogoCount(), c.slideCount - 1);
        EXPECT_TRUE(game.findNode(c.shown)->isVisible());
        EXPECT_FALSE(cartoon->findChild(name(c.notShown), 1)->isVisible());

        const krv::u32 shown = game.runWhileScene("GCartoonScene", 20000);
        const krv::u32 expected = c.slideCount * c.slideMs + GCartoonScene::FINAL_WAIT_MS;
        // Each slide and the final wait end at the first tick past their time.
        EXPECT_GE(shown, expected - 60);
        EXPECT_LE(shown, expected + 5 * CGameHarness::FRAME_MS);
        auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
        ASSERT_NE(intro, nullptr) << game.activeSceneClass();
        EXPECT_EQ(intro->getMode(), 2);
        // The level index stays for the level map.
        EXPECT_EQ(game.controller()->getLevelIndex(), c.levelIndex);
    }
}

TEST(CartoonSceneTest, EscapeAndTheSkipButtonEndTheCartoonAtTheNextTick)
{
    const struct
    {
        const char* what;
        bool skips;
    } cases[] = {
        {"Escape", true}, {"SkipButton", true}, {"Enter", false}, {"OtherButton", false}, {"click", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameHarness game;
        GCartoonScene* cartoon = openCartoon(game, 1);
        ASSERT_NE(cartoon, nullptr);
        const std::string what = c.what;
        if (what == "Escape")
        {
            game.keyUp(krv::platform::VK_CODE_ESCAPE);
        }
        else if (what == "Enter")
        {
            game.keyUp(krv::platform::VK_CODE_RETURN);
        }
        else if (what == "click")
        {
            // The slides are skippable, but a click does not cut one short.
            game.click(10, 10);
        }
        else
        {
            ASSERT_TRUE(game.press(c.what));
            EXPECT_TRUE(game.logContains("press"));
        }
        game.runFrames(1);
        if (c.skips)
        {
            auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
            ASSERT_NE(intro, nullptr) << game.activeSceneClass();
            EXPECT_EQ(intro->getMode(), 2);
            EXPECT_EQ(slidesOf(game)->getLogoCount(), 0u);
        }
        else
        {
            EXPECT_EQ(game.activeScene(), cartoon);
            EXPECT_EQ(cartoon->getSlideStep(), 1);
            EXPECT_EQ(slidesOf(game)->getLogoCount(), 2u);
        }
    }
}

TEST(CartoonSceneTest, LeavingTheCartoonForgetsTheSlidesLeft)
{
    CGameHarness game;
    ASSERT_NE(openCartoon(game, 1), nullptr);
    ASSERT_EQ(slidesOf(game)->getLogoCount(), 2u);
    krv::CReferenceHolder<game::GBaseScene> other(
        new game::GBaseScene(krv::content::SContentKey(), nullptr, nullptr));
    ASSERT_TRUE(game.controller()->getSceneManager()->setScene(other.get(), krv::core::CNameId()));
    game.runFrames(1);
    EXPECT_EQ(slidesOf(game)->getLogoCount(), 0u);
}

TEST(CartoonSceneTest, WithoutALoadingScreenTheCartoonStaysAndTriesEverySecond)
{
    CGameHarness game;
    GCartoonScene* cartoon = openCartoon(game, 41, false);
    ASSERT_NE(cartoon, nullptr);
    // Two slides of 500 ms, then the end step, then a try a second.
    game.runFor(1000 + 3 * 1000 + 100);
    EXPECT_EQ(game.activeScene(), cartoon);
    EXPECT_TRUE(cartoon->isSlidesDone());
    EXPECT_GE(cartoon->getSlideStep(), 5);
    EXPECT_LE(cartoon->getSlideStep(), 7);
    EXPECT_GT(cartoon->getTimeLeft(), 0);
}

TEST(CartoonSampleTest, FirstGameStartPlaysTheOpeningCartoonWhichCanBeSkipped)
{
    CGameHarness game;
    startCartoonFromMenu(game, 1);
    ASSERT_EQ(game.activeSceneClass(), "GCartoonScene");
    EXPECT_EQ(game.controller()->getLevelIndex(), 0);
    krv::sound::CSoundManager* sounds = game.device()->getSoundManager();
    EXPECT_TRUE(sounds->isCuePlaying(name("Music_Intro")));
    EXPECT_FALSE(sounds->isCuePlaying(name("Music_Menu")));
    EXPECT_TRUE(game.findNode("list")->isVisible());
    EXPECT_TRUE(game.findNode("1_sky")->isVisible());
    EXPECT_EQ(game.displayTextOf("Text").rfind("Far in the hills", 0), 0u) << game.displayTextOf("Text");

    // A few slides in, the skip button ends it and the level map's loading follows. Its
    // template gives it its face, where it is hit.
    game.runFor(8000);
    ASSERT_EQ(game.activeSceneClass(), "GCartoonScene");
    auto* skip = krv::scene::nodeCast<krv::scene::CControlNode>(game.findNode("SkipButton"));
    ASSERT_NE(skip, nullptr);
    krv::core::CVector3d middle(skip->getBounds().x / 2.0f, skip->getBounds().y / 2.0f, 0.0f);
    skip->getAbsoluteTransformation().transformVect(middle);
    EXPECT_TRUE(skip->isHit(middle));
    ASSERT_TRUE(game.press("SkipButton"));
    game.runFrames(1);
    auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
    ASSERT_NE(intro, nullptr) << game.activeSceneClass();
    EXPECT_EQ(intro->getMode(), 2);
    // The second start goes to the map without a cartoon.
    EXPECT_TRUE(game.playerProfile()->getBool("Cartoon"));
}

TEST(CartoonSampleTest, APlayerAtLevelZeroGetsTheFinalCartoonWithItsOwnMusicAndScript)
{
    CGameHarness game;
    startCartoonFromMenu(game, 0);
    ASSERT_EQ(game.activeSceneClass(), "GCartoonScene");
    krv::sound::CSoundManager* sounds = game.device()->getSoundManager();
    EXPECT_TRUE(sounds->isCuePlaying(name("Music_Final")));
    EXPECT_FALSE(sounds->isCuePlaying(name("Music_Intro")));
    // The final cartoon's fifteen slides, its narration node shown by its own first step.
    EXPECT_EQ(slidesOf(game)->getLogoCount(), 14u);
    EXPECT_TRUE(game.findNode("Text")->isVisible());
    EXPECT_EQ(game.findNode("1_sky"), nullptr);
}

TEST(CartoonSampleTest, AfterTheLastLevelTheFinalCartoonPlaysToItsEnd)
{
    CGameHarness game;
    startCartoonFromMenu(game, 41);
    ASSERT_EQ(game.activeSceneClass(), "GCartoonScene");
    EXPECT_EQ(game.controller()->getLevelIndex(), 40);
    EXPECT_TRUE(game.device()->getSoundManager()->isCuePlaying(name("Music_Final")));
    EXPECT_TRUE(game.findNode("Text")->isVisible());
    // Fifteen slides of three seconds and the final second, each ending at the first tick past it.
    const krv::u32 shown = game.runWhileScene("GCartoonScene", 60000);
    EXPECT_GE(shown, 15u * 3000u + 900u);
    EXPECT_LE(shown, 15u * 3000u + 1000u + 16u * CGameHarness::FRAME_MS);
    EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
}

TEST(CartoonSampleTest, TheFirstSlideOfTheCartoonAPlayerWillSeeDecodesAheadIntoTheImageCache)
{
    const struct
    {
        krv::s32 currentLevel;
        const char16_t* firstSlide;
        const char16_t* otherFirstSlide;
    } cases[] = {{1, u"images/cartoon/opening/bg_valley.png", u"images/cartoon/final/bg_lair.png"},
                 {41, u"images/cartoon/final/bg_lair.png", u"images/cartoon/opening/bg_valley.png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.currentLevel);
        CGameHarness game;
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
        ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
        game.playerProfile()->setInt("CurrentLevel", c.currentLevel);
        game.controller()->getContentManager()->flushCache();
        ASSERT_FALSE(game.isImageCached(c.firstSlide));

        GCartoonScene::decodeFirstSlideAhead();
        game.controller()->finishCartoonSlideAhead();
        EXPECT_TRUE(game.isImageCached(c.firstSlide));
        EXPECT_FALSE(game.isImageCached(c.otherFirstSlide));
    }
}

namespace
{

// Pictures on demand below the node (shown when it and every node above it are visible): those
// shown without their pixels, and the sprite's own picture by name.
krv::u32 shownWithoutPixels(const krv::scene::CBaseNode* node, bool shown = true)
{
    shown = shown && node->isVisible();
    krv::core::CArray<krv::scene::SAtlasTexture*> own;
    krv::scene::collectPicturesOnDemand(node, own);
    krv::u32 missing = 0;
    for (krv::u32 i = 0; i < own.size(); ++i)
    {
        missing += shown && !krv::video::isPictureLoaded(own[i]) ? 1u : 0u;
    }
    for (krv::u32 i = 0; i < node->getChildCount(); ++i)
    {
        missing += shownWithoutPixels(node->getChild(i), shown);
    }
    return missing;
}

bool holdsPixels(CGameHarness& game, const char* sprite)
{
    auto* node = krv::scene::nodeCast<krv::scene::CSpriteNode>(game.findNode(sprite));
    return node != nullptr && krv::video::isPictureLoaded(node->getAtlasTexture());
}

std::string slideOn(const krv::scene::CSpriteNode* logo)
{
    const krv::scene::SAtlasTexture* picture = logo != nullptr ? logo->getAtlasTexture() : nullptr;
    if (picture == nullptr)
    {
        return "";
    }
    EXPECT_TRUE(krv::video::isPictureLoaded(picture))
        << krv::core::CString(picture->getContentKey().getName()).cStr();
    return krv::core::CString(picture->getContentKey().getName()).cStr();
}

} // namespace

TEST(CartoonSampleTest, TheOpeningCartoonHoldsThePicturesOfTheStepOnScreenAndTheNextOnly)
{
    CGameHarness game;
    startCartoonFromMenu(game, 1);
    auto* cartoon = krv::scene::nodeCast<GCartoonScene>(game.activeScene());
    ASSERT_NE(cartoon, nullptr);
    EXPECT_FALSE(game.controller()->getContentManager()->arePicturesOnDemand());
    // The slides in the order of the list: the first is up, the rest to come.
    std::vector<std::string> slides{slideOn(cartoon->getLogo2())};
    for (krv::u32 i = 0; i < slidesOf(game)->getLogoCount(); ++i)
    {
        slides.push_back(krv::core::CString(slidesOf(game)->getLogo(i)->Image).cStr());
    }
    ASSERT_EQ(slides.size(), 13u);

    for (krv::s32 step = 1; step <= 13; ++step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(game.runUntil([&] { return cartoon->getSlideStep() == step; }, 5000));
        // Every slide and picture shows as before, with its pixels.
        EXPECT_EQ(slideOn(cartoon->getLogo2()), slides[step - 1]);
        EXPECT_EQ(slideOn(cartoon->getLogo1()), step > 1 ? slides[step - 2] : "");
        EXPECT_EQ(shownWithoutPixels(cartoon), 0u);
        switch (step)
        {
            case 1:
                // The valley's pictures; the blast of step 3 and later steps' wait.
                EXPECT_TRUE(holdsPixels(game, "1_sky"));
                EXPECT_FALSE(holdsPixels(game, "1_explosion"));
                EXPECT_FALSE(holdsPixels(game, "2_sky"));
                EXPECT_FALSE(holdsPixels(game, "glass_big"));
                EXPECT_FALSE(game.isImageCached(u"images/cartoon/opening/2_sky.png"));
                break;
            case 4:
                // The valley's pictures have left the screen and do not come back.
                EXPECT_FALSE(holdsPixels(game, "1_sky"));
                EXPECT_FALSE(game.isImageCached(u"images/cartoon/opening/1_sky.png"));
                EXPECT_TRUE(holdsPixels(game, "2_sky"));
                break;
            case 5:
                // So has the valley's slide.
                EXPECT_FALSE(game.isImageCached(u"images/cartoon/opening/bg_valley.png"));
                break;
            case 6:
                EXPECT_FALSE(holdsPixels(game, "2_sky"));
                break;
            case 11:
                // The sky of step 4 shows again, decoded again ahead of its step.
                EXPECT_TRUE(holdsPixels(game, "2_sky"));
                break;
            default:
                break;
        }
    }
    EXPECT_GT(game.runWhileScene("GCartoonScene", 10000), 3000u);
    EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
}
