#pragma once

#include "game/app/GameNavigation.h"

namespace game
{

// The whole game put together for the controller: every node and scene class registered, and the
// navigation to every screen. The program and the tests hand it to the controller they make.
const SGameComposition& gameComposition();

} // namespace game
