/*
 * Drives the credits scene of a started sample game and checks how its lines scroll, fade and
 * leave the list, how OK gains and loses the focus, and how the scene closes. Each test goes in
 * through the main menu and then works on the active scene. The scrolling tests call the scene's
 * tick directly instead of running frames, so a position or an alpha can be worked out from the
 * number of ticks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/Matrix4.h"
#include "engine/device/Device.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"
#include "game/scenes/AuthorsScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ENTER = 13;
constexpr krv::s32 KEY_ESCAPE = 27;
// The band of the sample's list and the place of its first line in the file.
constexpr krv::f32 SAMPLE_BAND = 520.0f;
constexpr krv::f32 FIRST_LINE_Y = 0.0f;

// Returns void because GoogleTest's ASSERT macros leave the function with a plain return. The
// press only starts the change of scene, so the helper runs on until the credits are active.
void openCredits(CGameHarness& game)
{
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    ASSERT_TRUE(game.press("AuthorsButton"));
    ASSERT_TRUE(game.runUntilScene("GAuthorsScene", 1000)) << game.activeSceneClass();
}

game::GAuthorsScene* credits(CGameHarness& game)
{
    return krv::scene::nodeCast<game::GAuthorsScene>(game.activeScene());
}

krv::u32 alphaOf(const krv::scene::CTextNode* line)
{
    return line->getTintColor().getAlpha();
}

} // namespace

TEST(AuthorsSceneTest, OnlyTheTextLinesScrollStartingHiddenHalfABandLower)
{
    CGameHarness game;
    openCredits(game);
    game::GAuthorsScene* scene = credits(game);
    ASSERT_NE(scene->getAuthorsList(), nullptr);
    EXPECT_FLOAT_EQ(scene->getAuthorsList()->getBounds().y, SAMPLE_BAND);
    krv::scene::CBaseNode* list = scene->getAuthorsList();
    // Every child but the ornament sprite is a line.
    ASSERT_EQ(scene->getCreditLines().size(), list->getChildCount() - 1);
    EXPECT_EQ(list->findChild(krv::core::CNameId(krv::core::CString("ornament")), 1)->getPosition().y,
              -40.0f);
    // The scene the game shows is a copy of the one read from the file: moved once, not twice.
    krv::scene::CTextNode* first = scene->getCreditLines()[0];
    // 0 + 520 / 2 = 260; a second move would put the line at 520.
    EXPECT_FLOAT_EQ(first->getPosition().y, FIRST_LINE_Y + SAMPLE_BAND / 2.0f);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(alphaOf(first), 0u);
    // The mask drops the alpha byte: the hidden line is already white, and only its alpha is 0.
    EXPECT_EQ(first->getTintColor().color & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST(AuthorsSceneTest, ALineFadesInRisesAndIsDroppedAfterFadingOut)
{
    CGameHarness game;
    openCredits(game);
    game::GAuthorsScene* scene = credits(game);
    krv::scene::CTextNode* first = scene->getCreditLines()[0];
    const krv::u32 lineCount = scene->getCreditLines().size();
    // The ticks are driven here, not by frames.
    const krv::f32 start = first->getPosition().y;
    // One tick lifts the line by 1 and adds 6 to its alpha.
    scene->execute(30);
    EXPECT_FLOAT_EQ(first->getPosition().y, start - 1.0f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(alphaOf(first), 6u);
    // Tick 41 brings the alpha to 41 * 6 = 246. The rise ends there: the next tick leaves 246
    // instead of going on to 252.
    for (krv::u32 tick = 2; tick <= 41; ++tick)
    {
        scene->execute(30);
    }
    EXPECT_EQ(alphaOf(first), 246u);
    scene->execute(30);
    EXPECT_EQ(alphaOf(first), 246u);
    // Down to y = 50, then 40 ticks of fading out.
    while (first->getPosition().y > 50.0f)
    {
        scene->execute(30);
    }
    EXPECT_EQ(alphaOf(first), 246u);
    // These 39 ticks take the alpha to 246 - 39 * 6 = 12. The fortieth takes it to 6, hides the
    // line and drops it from the credit lines, while the node can still be read through the old
    // pointer.
    for (krv::u32 tick = 1; tick < 40; ++tick)
    {
        scene->execute(30);
    }
    EXPECT_EQ(alphaOf(first), 12u);
    ASSERT_EQ(scene->getCreditLines()[0], first);
    scene->execute(30);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(alphaOf(first), 6u);
    EXPECT_EQ(scene->getCreditLines().size(), lineCount - 1);
    EXPECT_NE(scene->getCreditLines()[0], first);
}

TEST(AuthorsSceneTest, ALineThatNeverFadedInWrapsRoundAtTheTop)
{
    CGameHarness game;
    openCredits(game);
    game::GAuthorsScene* scene = credits(game);
    krv::scene::CTextNode* line = scene->getCreditLines()[0];
    krv::core::CVector3d position = line->getPosition();
    // 40 lies past the 50 where fading out begins, so the next tick subtracts from an alpha that
    // is still 0.
    position.y = 40.0f;
    line->setPosition(position);
    scene->execute(30);
    // Eight-bit arithmetic: 0 - 6 is 250.
    EXPECT_EQ(alphaOf(line), 250u);
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(scene->getCreditLines()[0], line);
}

TEST(AuthorsSceneTest, ThePointOverOkFocusesItAndAPointElsewhereUnfocusesIt)
{
    CGameHarness game;
    openCredits(game);
    game::GAuthorsScene* scene = credits(game);
    krv::scene::CControlNode* ok = scene->getOkButton();
    ASSERT_NE(ok, nullptr);
    // Headless there is no pointer: a tick reads none and leaves the focus alone.
    EXPECT_EQ(game.device()->getMouseCursor(), nullptr);
    scene->execute(30);
    // The centre starts in the button's own coordinates and is transformed in place, so the
    // absolute transformation has to be up to date first.
    ok->updateAbsoluteTransformation();
    krv::core::CVector3d centre(ok->getBounds().x / 2.0f, ok->getBounds().y / 2.0f, 0.0f);
    ok->getAbsoluteTransformation().transformVect(centre);
    krv::core::CArray<krv::scene::CBaseNode*> hover;
    hover.pushBack(ok);
    scene->focusControlsAtPoint(hover, centre);
    EXPECT_TRUE(ok->hasFocus());
    scene->focusControlsAtPoint(hover, krv::core::CVector3d(1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(ok->hasFocus());
}

TEST(AuthorsSceneTest, OkEscapeAndEnterCloseTheCredits)
{
    // Key 0: the OK button instead.
    for (const krv::s32 key : {0, KEY_ESCAPE, KEY_ENTER})
    {
        // The trace prints 0, 27 or 13, which tells the three ways of closing apart when one
        // fails.
        SCOPED_TRACE(key);
        CGameHarness game;
        openCredits(game);
        if (key == 0)
        {
            ASSERT_TRUE(game.press("OkButton"));
        }
        else
        {
            game.keyUp(key);
        }
        game.runFrames(20);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
}
