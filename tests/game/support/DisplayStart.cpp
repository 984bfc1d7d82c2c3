/*
 * Starts the game in a fixed order, with the display chosen before the start and the player before
 * the wait, so a failing step reports the log or scene.
 */
#include "tests/game/support/DisplayStart.h"

#include <gtest/gtest.h>

#include "tests/game/support/GameHarness.h"
#include "tests/support/GLDrivers.h"

namespace game::test
{

void startOnTheDisplay(CGameHarness& game)
{
    game.useSampleData();
    game.useDisplay();
    ASSERT_TRUE(game.start()) << game.log();
    krv::test::keepGLDriversLoaded();
    ASSERT_TRUE(game.usePlayer(u"Ann"));
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", CGameHarness::START_TO_MENU_MS))
        << game.activeSceneClass();
}

} // namespace game::test
