/*
 * Splits a level number into its kind and plain level, and reads the campaign level from a profile
 * so that callers get a number in range.
 */
#include "game/scenes/LevelNumber.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/properties/PropertyTypes.h"

namespace game
{

SLevelNumber::SLevelNumber(krv::u32 levelNumber)
    : number(levelNumber), variant(LEVEL_NORMAL), base(levelNumber)
{
    // The larger base is tested first, since a heroic number is above 1000 too: 10007 gives heroic
    // 7.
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
    // The last test rejects numbers whose remainder alone looks right: 2007 splits into
    // alternative 7, but 1000 + 7 is not 2007. Exactly 10000 splits into alternative 0 and fails
    // on the base.
    return base >= 1 && base <= LEVEL_COUNT && number == offset + base;
}

krv::s32 campaignLevelOf(const krv::CProfile& profile, const char* reader)
{
    const krv::CPropertyDataPtr value = profile.get("CurrentLevel");
    const krv::s32 stored = profile.getInt("CurrentLevel");
    const krv::s32 last = static_cast<krv::s32>(SLevelNumber::LEVEL_COUNT);
    // A missing property is not caught here; what getInt returns for it goes through the range
    // check.
    if (value && krv::propertyCast<krv::CPropertyDataInt>(value.get()) == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s: \"CurrentLevel\" is not a number; level 1 is taken",
                           reader);
        return 1;
    }
    if (stored >= 1 && stored <= last)
    {
        return stored;
    }
    // So 0 gives 1, and 57 gives 41.
    const krv::s32 level = stored < 1 ? 1 : last;
    krv::core::logLine(krv::core::LogWarning,
                       "%s: \"CurrentLevel\" %d is no level of the campaign; level %d is taken", reader,
                       stored, level);
    return level;
}

} // namespace game
