#pragma once

// The start the display tests share: the sample game in a window of the test's display (the
// OpenGL driver, kept loaded for the test program's life), run to the main menu with "Ann"
// playing. Fails the calling test, fatally, when a step fails:
//
//   CGameHarness game;
//   ASSERT_NO_FATAL_FAILURE(startOnTheDisplay(game));

namespace game::test
{

class CGameHarness;

void startOnTheDisplay(CGameHarness& game);

} // namespace game::test
