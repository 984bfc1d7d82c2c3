/*
 * Builds one shared composition on the first call, pairing the class registration function with
 * the screens object.
 */
#include "game/compose/GameComposition.h"

#include "game/compose/GameClasses.h"
#include "game/compose/GameScreens.h"

namespace game
{

const SGameComposition& gameComposition()
{
    static GGameScreens screens;
    static const SGameComposition composition{&registerGameClasses, &screens};
    return composition;
}

} // namespace game
