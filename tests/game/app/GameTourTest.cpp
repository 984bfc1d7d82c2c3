#include <gtest/gtest.h>

#include <string>

#include "tests/game/support/GameHarness.h"
#include "tests/game/support/GameTour.h"
#include "tests/game/support/TourScreenshots.h"

using game::test::CGameHarness;
using game::test::CGameTour;
using game::test::STourStep;

// A new player plays the sample campaign from the first start to the next one, headless; every
// step ends on the screen it should, and the tour fails at the first broken link.
TEST(GameTourTest, ANewPlayerPlaysTheSampleCampaignAndFindsItAtTheNextStart)
{
    CGameHarness game;
    game.useSampleData();
    CGameTour tour(game);
    std::string reached;
    const bool finished = tour.run([&](const STourStep& step) { reached += step.name + "; "; });
    EXPECT_TRUE(finished) << tour.failure() << "\nreached: " << reached << "\n" << game.log();
}

// The same tour drawn by the Direct3D 9 driver over the software device, which needs no display:
// each screen read back, kept in the build folder and checked to show its landmark.
TEST(GameTourTest, EveryScreenOfTheTourIsDrawnByTheDirect3D9Driver)
{
    CGameHarness game;
    game.useSampleData();
    game.useVideoDriver("d3d9");
    // The software device's display mode without a display.
    game.useScreenSize(1024, 768);
    // The software rasteriser draws only the frames read back, which keeps the tour to seconds.
    game.setRendering(false);
    EXPECT_EQ(game::test::playTourWithScreenshots(game, "tour-d3d9"), "");
}
