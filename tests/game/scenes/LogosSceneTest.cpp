#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/app/LogosConfig.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LogosScene.h"
#include "tests/game/support/GameHarness.h"

using game::GLogosScene;
using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

const std::string kLogoSprites = CGameHarness::nodeText("BaseNode", "Scene", "",
                                                        CGameHarness::nodeText("SpriteNode", "Logo1") +
                                                            CGameHarness::nodeText("SpriteNode", "Logo2"));

// A splash over the logos (images that do not exist: the timing is the same), followed by a
// loading screen when asked.
FixtureFiles logosFixture(const std::string& logos, bool withIntro = true,
                          const std::string& children = kLogoSprites)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    files["assets/scenes/LogosScene.kscn"] = CGameHarness::sceneText("GLogosScene", children);
    files["assets/logos/Logos.xml"] = "<Logos>" + logos + "</Logos>";
    if (withIntro)
    {
        files["assets/scenes/IntroScene.kscn"] = CGameHarness::sceneText("GIntroScene");
    }
    return files;
}

class LogosSceneTest : public ::testing::Test
{
protected:
    GLogosScene* start(const FixtureFiles& files)
    {
        game.useFixture(files);
        EXPECT_TRUE(game.start()) << game.log();
        auto* splash = krv::scene::nodeCast<GLogosScene>(game.activeScene());
        EXPECT_NE(splash, nullptr);
        return splash;
    }

    CGameHarness game;
};

} // namespace

TEST_F(LogosSceneTest, LogosRunOneAfterAnotherThenTheLoadingScreen)
{
    GLogosScene* splash = start(logosFixture("<Logo Image=\"logos/a.png\" Time=\"300\" Skippable=\"true\"/>"
                                             "<Logo Image=\"logos/b.png\" Time=\"200\"/>"));
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->getLogo1(), nullptr);
    ASSERT_NE(splash->getLogo2(), nullptr);
    game::GLogosConfig* logos = game.controller()->getLogosConfig();
    // The first frame finishes the arrival: the first logo is up and taken off the list, and its
    // time has begun to run.
    game.runFrames(1);
    EXPECT_EQ(logos->getLogoCount(), 1u);
    EXPECT_GT(splash->getTimeLeft(), 300 - 2 * static_cast<int>(CGameHarness::FRAME_MS));
    EXPECT_LE(splash->getTimeLeft(), 300);
    EXPECT_TRUE(splash->isSkippable());
    EXPECT_TRUE(GLogosScene::preLoadStages[0].done);
    EXPECT_FALSE(GLogosScene::preLoadStages[1].done);

    // 300 ms of the first logo, 200 of the second and the final second, a tick each way.
    const krv::u32 shown = game.runWhileScene("GLogosScene", 10000);
    EXPECT_GE(shown, 1500u);
    EXPECT_LE(shown, 1620u);
    EXPECT_EQ(logos->getLogoCount(), 0u);
    EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
    for (const game::SPreLoadStage& stage : GLogosScene::preLoadStages)
    {
        EXPECT_TRUE(stage.done);
    }
}

TEST_F(LogosSceneTest, AClickCutsOnlyASkippableLogoShortAndOnlyOnce)
{
    GLogosScene* splash = start(logosFixture("<Logo Image=\"a.png\" Time=\"5000\" Skippable=\"true\"/>"
                                             "<Logo Image=\"b.png\" Time=\"5000\" Skippable=\"false\"/>"));
    game.runFrames(1);
    game.click(10, 10);
    EXPECT_EQ(splash->getTimeLeft(), 0);
    EXPECT_FALSE(splash->isSkippable());
    game.click(10, 10);
    // The next tick with time going takes the next logo.
    game.runFrames(1);
    EXPECT_EQ(splash->getTimeLeft(), 5000);
    EXPECT_FALSE(splash->isSkippable());
    game.click(10, 10);
    game.runFrames(1);
    EXPECT_EQ(splash->getTimeLeft(), 5000 - 30);
}

TEST_F(LogosSceneTest, WithoutLogosOrSpritesTheLoadingScreenOpensAfterASecond)
{
    start(logosFixture("", true, CGameHarness::nodeText("BaseNode", "NotScene")));
    auto* splash = krv::scene::nodeCast<GLogosScene>(game.activeScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getLogo1(), nullptr);
    EXPECT_EQ(splash->getLogo2(), nullptr);
    const krv::u32 shown = game.runWhileScene("GLogosScene", 10000);
    EXPECT_GE(shown, 1020u);
    EXPECT_LE(shown, 1080u);
    EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
}

TEST_F(LogosSceneTest, WithoutALoadingScreenTheSplashStaysAndTriesEverySecond)
{
    GLogosScene* splash = start(logosFixture("", false));
    game.runFor(3500);
    EXPECT_EQ(game.activeScene(), splash);
    EXPECT_TRUE(splash->isLogosDone());
    EXPECT_GT(splash->getTimeLeft(), 0);
    const std::string log = game.log();
    std::size_t tries = 0;
    for (std::size_t at = log.find("scenes/IntroScene.kscn"); at != std::string::npos;
         at = log.find("scenes/IntroScene.kscn", at + 1))
    {
        ++tries;
    }
    EXPECT_GE(tries, 3u) << log;
}

TEST(LogosSampleTest, SampleRunsLogosThenLoadsTheMenusThingsAndShowsTheMainMenu)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    auto* splash = krv::scene::nodeCast<GLogosScene>(game.activeScene());
    ASSERT_NE(splash, nullptr);
    game.runFrames(2);
    // The sample's logos come from data.kca.
    ASSERT_NE(splash->getLogo2(), nullptr);
    EXPECT_NE(splash->getLogo2()->getAtlasTexture(), nullptr);
    // The first logo enters alone; the second crosses over from it.
    EXPECT_EQ(game.stateOf("Logo2"), "Swap0");
    EXPECT_EQ(splash->getLogo1()->getAtlasTexture(), nullptr);
    ASSERT_TRUE(game.runUntil([&] { return splash->getLogo1()->getAtlasTexture() != nullptr; }, 3000));
    EXPECT_EQ(game.stateOf("Logo1"), "Swap");
    EXPECT_EQ(game.stateOf("Logo2"), "Swap");
    EXPECT_NE(splash->getLogo1()->getAtlasTexture(), splash->getLogo2()->getAtlasTexture());

    ASSERT_TRUE(game.runUntilScene("GIntroScene", 6000)) << game.log();
    auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
    ASSERT_NE(intro, nullptr);
    game.runFrames(1);
    EXPECT_EQ(intro->getStageTable(), game::GIntroScene::stagesFirstStart);
    game.runFor(1500);
    // The first start's loads: the cues, the four fonts, the main menu's atlases and templates.
    krv::sound::CSoundManager* sounds = game.device()->getSoundManager();
    EXPECT_NE(sounds->findCue(krv::core::CNameId(krv::core::CString("ButtonClick"))), nullptr);
    EXPECT_EQ(game.controller()->getKeptFontCount(), 4u);
    EXPECT_EQ(intro->getHeldCollectionCount(), 1u);
    EXPECT_NE(game.controller()->getSceneManager()->getTemplateCollection(), nullptr);
    // Then the loading screen gives way to the main menu, which without a player opens the name
    // entry over the player list.
    EXPECT_EQ(game.activeSceneClass(), "GSelectPlayerInputNameScene") << game.log();
}

TEST(LogosSampleTest, EveryLogoIsDecodedIntoTheImageCacheWhenTheSplashArrives)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // The second logo's picture is ready while the first one still shows.
    EXPECT_TRUE(game.isImageCached(u"logos/logo_studio.png"));
    EXPECT_TRUE(game.isImageCached(u"logos/logo_engine.png"));
    auto* splash = krv::scene::nodeCast<GLogosScene>(game.activeScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getLogo1()->getAtlasTexture(), nullptr);
}
