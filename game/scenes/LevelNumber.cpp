#include "game/scenes/LevelNumber.h"

namespace game
{

SLevelNumber::SLevelNumber(krv::u32 levelNumber)
    : number(levelNumber), variant(LEVEL_NORMAL), base(levelNumber)
{
    if (levelNumber > HEROIC_BASE)
    {
        variant = LEVEL_HEROIC;
        base = levelNumber % HEROIC_BASE;
    }
    else if (levelNumber > ALTERNATIVE_BASE)
    {
        variant = LEVEL_ALTERNATIVE;
        base = levelNumber % ALTERNATIVE_BASE;
    }
}

bool SLevelNumber::exists() const
{
    const krv::u32 offset = variant == LEVEL_HEROIC        ? HEROIC_BASE
                            : variant == LEVEL_ALTERNATIVE ? ALTERNATIVE_BASE
                                                           : 0;
    return base >= 1 && base <= LEVEL_COUNT && number == offset + base;
}

} // namespace game
