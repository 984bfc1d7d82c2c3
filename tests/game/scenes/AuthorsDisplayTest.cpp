#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "engine/device/MouseCursor.h"
#include "engine/scene/ControlNode.h"
#include "game/scenes/AuthorsScene.h"
#include "tests/game/support/DisplayStart.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

// The credits' own tick reads the window's pointer: over OK it focuses OK, elsewhere it takes the
// focus away again, every tick.
TEST(AuthorsDisplayTest, ThePointerOverOkFocusesItAtTheNextTickAndAwayUnfocusesIt)
{
    CGameHarness game;
    ASSERT_NO_FATAL_FAILURE(game::test::startOnTheDisplay(game));
    ASSERT_TRUE(game.press("AuthorsButton"));
    ASSERT_TRUE(game.runUntilScene("GAuthorsScene", 1000)) << game.activeSceneClass();
    auto* credits = krv::scene::nodeCast<game::GAuthorsScene>(game.activeScene());
    ASSERT_NE(credits, nullptr);
    krv::scene::CControlNode* ok = credits->getOkButton();
    ASSERT_NE(ok, nullptr);
    // OK is the one control the pointer focuses.
    ASSERT_EQ(credits->getHoverButtons().size(), 1u);
    EXPECT_EQ(credits->getHoverButtons()[0], ok);
    krv::CMouseCursor* pointer = game.device()->getMouseCursor();
    ASSERT_NE(pointer, nullptr);
    // Past the entrance, so that OK stands where it is drawn.
    game.runFrames(30);

    ok->updateAbsoluteTransformation();
    krv::core::CVector3d centre(ok->getBounds().x / 2.0f, ok->getBounds().y / 2.0f, 0.0f);
    ok->getAbsoluteTransformation().transformVect(centre);
    ok->setFocus(false);
    pointer->setPosition(
        krv::video::SPosition2d(static_cast<krv::s32>(centre.x), static_cast<krv::s32>(centre.y)));
    game.runFrames(2);
    EXPECT_TRUE(ok->hasFocus());
    pointer->setPosition(krv::video::SPosition2d(2, 2));
    game.runFrames(2);
    EXPECT_FALSE(ok->hasFocus());
    // Each tick: back over OK, focused again.
    pointer->setPosition(
        krv::video::SPosition2d(static_cast<krv::s32>(centre.x), static_cast<krv::s32>(centre.y)));
    game.runFrames(2);
    EXPECT_TRUE(ok->hasFocus());
}
