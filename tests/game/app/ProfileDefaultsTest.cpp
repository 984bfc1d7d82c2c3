/*
 * Registers the game's profile defaults in a profile manager built on a stub file system, then
 * reads them back. The tests look at the two default collections, at the type and value of chosen
 * keys, and at what a newly added player sees through them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "game/app/ProfileDefaults.h"
#include "tests/support/TestFiles.h"

namespace
{

class ProfileDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override { game::registerProfileDefaults(profiles); }

    // The manager is given the addresses of these two, so they must stay declared before it:
    // members are built in this order and destroyed in reverse.
    krv::test::CStubFileSystem fileSystem;
    krv::CPropertyCollection settings;
    krv::CProfileManager profiles{&fileSystem, &settings};
};

} // namespace

TEST_F(ProfileDefaultsTest, EveryKeyOnceWithFullScreenInTheCommonDefaults)
{
    krv::CProfile* player = profiles.getPlayerProfileDefaults();
    krv::CProfile* common = profiles.getCommonDefaults();
    // With exactly one common key, the player's collection must hold PROFILE_DEFAULT_COUNT - 1.
    EXPECT_EQ(player->getCount() + common->getCount(), game::PROFILE_DEFAULT_COUNT);
    ASSERT_EQ(common->getCount(), 1u);
    EXPECT_TRUE(common->getBool("FullScreen"));
    EXPECT_FALSE(player->has("FullScreen"));
}

TEST_F(ProfileDefaultsTest, TypedValues)
{
    krv::CProfile* player = profiles.getPlayerProfileDefaults();
    const struct
    {
        const char* key;
        char type; // f float, i int, b bool
        // One column serves all three types; a bool is written as 0 or 1.
        double value;
    } cases[] = {
        {"SoundVolume", 'f', 50.0},
        {"MusicVolume", 'f', 50.0},
        {"Cartoon", 'b', 0},
        {"Time_Level1", 'i', 96000},
        {"CurrentLevel", 'i', 1},
        {"WindowsCursor", 'b', 0},
        {"TutorialActive", 'b', 1},
        {"blue_flower", 'i', 0},
        {"yellow_b_bottle", 'i', 0},
        {"artef1", 'b', 0},
        {"artef14_3", 'b', 0},
        {"achiv1", 'b', 0},
        {"achiv5", 'i', 0},
        {"achiv29", 'i', 0},
        {"achiv26", 'b', 0},
        {"ghost_mode", 'b', 0},
        {"player_level", 'i', 1},
        {"player_experiance", 'i', 0},
        {"levels_count", 'i', 41},
        {"levels_over_extra_count", 'i', 41},
        {"artef_count", 'i', 14},
        {"human_skill_speedUp", 'i', -1},
        {"ghost_skill_timeStop", 'i', -1},
        {"human_skill_grow_factor", 'i', 30},
        {"dragon_skill_fly_factor", 'i', 5},
        {"ghost_skill_timeStop_factor", 'i', 15},
        {"current_artef3", 'i', -1},
        {"2set_hint", 'b', 0},
    };
    for (const auto& c : cases)
    {
        // Presence is checked first because a getter of the wrong type also answers 0 or false, so
        // a matching zero alone would not prove that the key exists.
        ASSERT_TRUE(player->has(c.key)) << c.key;
        switch (c.type)
        {
            case 'f':
                EXPECT_EQ(player->getFloat(c.key), static_cast<float>(c.value)) << c.key;
                break;
            case 'i':
                EXPECT_EQ(player->getInt(c.key), static_cast<int>(c.value)) << c.key;
                // Typed getters answer only for their own type.
                EXPECT_FALSE(player->getBool(c.key)) << c.key;
                break;
            default:
                EXPECT_EQ(player->getBool(c.key), c.value != 0) << c.key;
                // Holds for true values too: TutorialActive is true, yet getInt gives 0 and not 1.
                EXPECT_EQ(player->getInt(c.key), 0) << c.key;
                break;
        }
    }
    // Keys the game reads without a default.
    for (const char* key : {"SavedFileName", "Level1", "current_potion1", "artef15", "achiv30"})
    {
        EXPECT_FALSE(player->has(key)) << key;
    }
}

TEST_F(ProfileDefaultsTest, AFreshPlayerTakesTheDefaults)
{
    // The profile must be added before it can be made current. Nothing is written to it, so the
    // values read below can come only from the defaults.
    ASSERT_TRUE(profiles.addProfile(u"Ann"));
    ASSERT_TRUE(profiles.setCurrentProfile(u"Ann"));
    krv::CProfile* player = profiles.getCurrentProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getInt("CurrentLevel"), 1);
    EXPECT_EQ(player->getInt("human_skill_farmUp"), -1);
    EXPECT_EQ(player->getFloat("MusicVolume"), 50.0f);
}
