/*
 * Runs the static GGameController::computeLayout over a table of screen sizes and checks both
 * scales and the offset, with no controller object created.
 */
#include <gtest/gtest.h>

#include "game/app/GameController.h"

using game::GGameController;

TEST(LayoutTest, DesignScreenFitsTheScreen)
{
    // The offset is negative where the scaled design screen is wider than the window and its sides
    // are cut: a 1366 wide design at scale 1 on 1024 gives (1024 - 1366) / 2 = -171.
    const struct
    {
        int width;
        int height;
        bool fixed1024;
        float scaleX;
        float scaleY;
        float x;
        float y;
    } cases[] = {
        {1366, 768, false, 1.0f, 1.0f, 0.0f, 0.0f},
        {1920, 1080, false, 1.40625f, 1.40625f, 0.0f, 0.0f},
        {1024, 768, false, 1.0f, 1.0f, -171.0f, 0.0f},
        {800, 600, false, 0.78125f, 0.78125f, -133.0f, 0.0f},
        {1280, 1024, false, 1.2f, 1.2f, -180.0f, 51.0f},
        // The map's layout of exactly 1024 x 768.
        {1024, 768, true, 0.95f, 0.95f, -137.0f, 19.0f},
        // Tall enough for twice the design height but narrower than two 1024 widths: the width
        // sets the horizontal scale.
        {2000, 1536, false, 1.953125f, 2.0f, -334.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const GGameController::SLayout layout =
            GGameController::computeLayout(c.width, c.height, c.fixed1024);
        // The checks below don't stop the loop, so the trace tells which size a failure belongs
        // to.
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.fixed1024 ? " fixed" : ""));
        EXPECT_NEAR(layout.scaleX, c.scaleX, 1e-4f);
        EXPECT_NEAR(layout.scaleY, c.scaleY, 1e-4f);
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
    }
}
