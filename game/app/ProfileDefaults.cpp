/*
 * Fills the two default sets of a profile manager with the starting value of each key the game
 * registers. Families of similar keys are built in loops from a stem and a number or suffix, the
 * rest are set one by one. The setter used also fixes the kind of value a key starts with, which
 * for achievements is decided by a helper. The number of keys set has to agree with the constant
 * in the header.
 */
#include "game/app/ProfileDefaults.h"

#include <string>

#include "engine/content/ProfileManager.h"

namespace game
{

namespace
{

// The achievements that count (ints); the others are flags (bools).
bool isCountingAchievement(krv::s32 number)
{
    // Fifteen of the numbers 1 to 29 are listed here, so the other fourteen become flags. Moving a
    // number changes the type its key is registered with.
    switch (number)
    {
        case 5:
        case 8:
        case 12:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 27:
        case 28:
        case 29:
            return true;
        default:
            return false;
    }
}

} // namespace

// The total is 8 single keys, 6 herbs and bottles, 56 artefact keys, 29 achievements, 4 modes, 13
// progress numbers, 7 skills, 7 factors, 3 slots and 8 marks: 141. Adding or removing a key means
// changing PROFILE_DEFAULT_COUNT too.
void registerProfileDefaults(krv::CProfileManager& profiles)
{
    krv::CProfile& player = *profiles.getPlayerProfileDefaults();
    krv::CProfile& common = *profiles.getCommonDefaults();

    player.setFloat("SoundVolume", 50.0f);
    player.setFloat("MusicVolume", 50.0f);
    player.setBool("Cartoon", false);
    player.setInt("Time_Level1", 96000);
    player.setInt("CurrentLevel", 1);
    player.setBool("WindowsCursor", false);
    player.setBool("TutorialActive", true);
    common.setBool("FullScreen", true);

    for (const char* herb : {"red_flower", "yellow_flower", "blue_flower"})
    {
        player.setInt(herb, 0);
    }
    for (const char* bottle : {"red_b_bottle", "yellow_b_bottle", "blue_b_bottle"})
    {
        player.setInt(bottle, 0);
    }
    // Each artefact gets four flags, one for the whole and three for its parts: number 3 gives
    // artef3, artef3_1, artef3_2 and artef3_3. The part keys have the form that
    // SLevelRecord::artefactName carries.
    for (krv::s32 artefact = 1; artefact <= 14; ++artefact)
    {
        const std::string key = "artef" + std::to_string(artefact);
        player.setBool(key.c_str(), false);
        for (const char* part : {"_1", "_2", "_3"})
        {
            player.setBool((key + part).c_str(), false);
        }
    }
    // Number 5 becomes the int achiv5 with 0, number 6 the bool achiv6 with false.
    for (krv::s32 achievement = 1; achievement <= 29; ++achievement)
    {
        const std::string key = "achiv" + std::to_string(achievement);
        if (isCountingAchievement(achievement))
        {
            player.setInt(key.c_str(), 0);
        }
        else
        {
            player.setBool(key.c_str(), false);
        }
    }
    for (const char* mode : {"human_mode", "golem_mode", "dragon_mode", "ghost_mode"})
    {
        player.setBool(mode, false);
    }
    player.setInt("player_level", 1);
    // The spelling is part of the key; changing it here alone would leave code that asks for this
    // key without its default.
    player.setInt("player_experiance", 0);
    player.setInt("player_exp_points", 0);
    player.setInt("levels_count", 41);
    player.setInt("levels_over", 0);
    player.setInt("levels_over_gold", 0);
    player.setInt("levels_over_extra", 0);
    player.setInt("levels_over_extra_count", 41);
    player.setInt("things_collected", 0);
    player.setInt("spells_made", 0);
    player.setInt("herbs_collected", 0);
    player.setInt("artef_collected", 0);
    // The same number as the bound of the artefact loop above; the two have to change together.
    player.setInt("artef_count", 14);
    // Every skill in this list has a key with the suffix _factor set below, so a new skill needs
    // an entry in both places. The skills start at -1, not 0.
    for (const char* skill :
         {"human_skill_speedUp", "human_skill_farmUp", "human_skill_grow", "human_skill_worker",
          "golem_skill_powerUp", "dragon_skill_fly", "ghost_skill_timeStop"})
    {
        player.setInt(skill, -1);
    }
    player.setInt("human_skill_speedUp_factor", 20);
    player.setInt("human_skill_farmUp_factor", 20);
    player.setInt("human_skill_grow_factor", 30);
    player.setInt("human_skill_worker_factor", 20);
    player.setInt("golem_skill_powerUp_factor", 20);
    player.setInt("dragon_skill_fly_factor", 5);
    player.setInt("ghost_skill_timeStop_factor", 15);
    for (const char* slot : {"current_artef1", "current_artef2", "current_artef3"})
    {
        player.setInt(slot, -1);
    }
    for (const char* mark : {"wizard_mark", "skills_mark", "artef_mark", "potion_mark", "potion_hint",
                             "1set_hint", "full_game", "2set_hint"})
    {
        player.setBool(mark, false);
    }
}

} // namespace game
