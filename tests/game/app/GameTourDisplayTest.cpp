#include <gtest/gtest.h>

#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TourScreenshots.h"
#include "tests/support/GLDrivers.h"

// The tour in a window with the OpenGL driver: each screen read back from the frame, kept in the
// build folder and checked to show its landmark.
TEST(GameTourDisplayTest, EveryScreenOfTheTourIsDrawnByTheOpenGLDriver)
{
    game::test::CGameHarness game;
    game.useSampleData();
    game.useDisplay();
    EXPECT_EQ(
        game::test::playTourWithScreenshots(game, "tour-opengl", [] { krv::test::keepGLDriversLoaded(); }),
        "");
}
