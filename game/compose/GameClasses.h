#pragma once

namespace krv::scene
{
class CNodeFactory;
} // namespace krv::scene

namespace game
{

// Adds the game's node and scene classes to the node factory, each under its class name, so that
// scene files can name them. Classes the game only makes from code (walkers, piles, skill nodes)
// are not registered.
void registerGameClasses(krv::scene::CNodeFactory& factory);

} // namespace game
