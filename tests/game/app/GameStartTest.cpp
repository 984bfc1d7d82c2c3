#include <gtest/gtest.h>

#include "engine/content/ProfileManager.h"
#include "game/app/GameController.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

TEST(GameStartTest, StartsOnTheMinimalFixture)
{
    CGameHarness game;
    game.useFixture(CGameHarness::minimalFixture());
    ASSERT_TRUE(game.start()) << game.log();
    EXPECT_NE(game.activeScene(), nullptr);
}
