#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/BaseScene.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

// The kinds of damage a copy of the game's data meets: a file lost, one written as nothing, a
// download cut in the middle, a file of another kind under the name, and bytes that are no file.
enum class EDamage
{
    Missing,
    Empty,
    Truncated,
    WrongRoot,
    Garbage
};

const char* damageName(EDamage damage)
{
    switch (damage)
    {
        case EDamage::Missing:
            return "missing";
        case EDamage::Empty:
            return "empty";
        case EDamage::Truncated:
            return "truncated";
        case EDamage::WrongRoot:
            return "wrong root";
        case EDamage::Garbage:
            return "garbage";
    }
    return "";
}

// The sample's file as the damage leaves it. A cut keeps the first half: the root is open there,
// and for pictures and sounds the data runs short.
std::string damagedText(EDamage damage, const std::string& original)
{
    switch (damage)
    {
        case EDamage::Empty:
            return std::string();
        case EDamage::Truncated:
            return original.substr(0, original.size() / 2);
        case EDamage::WrongRoot:
            return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Profiles>\n  <Profile "
                   "Name=\"Ann\"/>\n</Profiles>\n";
        case EDamage::Garbage:
        {
            std::string bytes;
            for (unsigned i = 0; i < 700; ++i)
            {
                bytes.push_back(static_cast<char>((i * 2654435761u) >> 13));
            }
            return bytes;
        }
        case EDamage::Missing:
            break;
    }
    return std::string();
}

// Whether a WRN or ERR line names the file (its path below "assets").
bool warnedAbout(const std::string& log, const std::string& file)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
    {
        if ((line.rfind("WRN: ", 0) == 0 || line.rfind("ERR: ", 0) == 0) &&
            line.find(file) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

// Where the game reads the file, and so how far the test plays.
enum class EWhen
{
    Start,    // from the logos to the main menu
    Map,      // the main menu's game button
    Level,    // the briefing's play button
    Briefing, // the level map's loading screen for a level
    Results   // a won level's celebration ending
};

struct SDamagedFile
{
    const char* path; // below the data folder
    EWhen when;
    const char* settles; // the scene class the game is left in
    bool optional;       // a missing file is no damage: nothing is said
    // Where a missing file leaves the game, when not where the other damage does.
    const char* settlesWhenMissing = nullptr;
};

const SDamagedFile kFiles[] = {
    // At start: the main menu comes all the same.
    {"assets/strings/Dictionary.xml", EWhen::Start, "GChoiceLevelScene", false},
    {"assets/sounds/SoundPack.xml", EWhen::Start, "GChoiceLevelScene", false},
    {"assets/images/cartoon/Cartoon.xml", EWhen::Start, "GChoiceLevelScene", false},
    {"assets/scenes/TemplateCollectionMenu.kscn", EWhen::Start, "GChoiceLevelScene", false},
    {"assets/images/menu/background.png", EWhen::Start, "GChoiceLevelScene", false},
    {"assets/fonts/Tahoma20browndark.kfnt", EWhen::Start, "GChoiceLevelScene", false},
    // The map that does not load leaves the player at the main menu.
    {"assets/scenes/MapScene.kscn", EWhen::Map, "GChoiceLevelScene", false},
    // A level that cannot be read does not start: back to the map.
    {"assets/scenes/Scene1.kscn", EWhen::Level, "GMapScene", false},
    {"assets/scenes/graph/Level1Graph.xml", EWhen::Level, "GMapScene", false},
    // Without its path file a level may have points in its scene; it runs, warned about.
    {"assets/scenes/path/1_level_path.xml", EWhen::Level, "GMapScene", false, "GGamePlayScene"},
    {"assets/scenes/GameConfiguration.xml", EWhen::Level, "GMapScene", false},
    {"assets/scenes/Interface.kscn", EWhen::Level, "GMapScene", false},
    // What the level can do without: it runs.
    {"assets/scenes/tutorial/1_level_tutorial.xml", EWhen::Level, "GGamePlayScene", true},
    {"assets/scenes/tutorial/achiv_param.xml", EWhen::Level, "GGamePlayScene", false},
    // The briefing that does not load sends the player back to the map.
    {"assets/scenes/StartLevelScene.kscn", EWhen::Briefing, "GMapScene", false},
    // Results that cannot be shown lead to the map, never leave the finished level running; a
    // picture they lack leaves them shown.
    {"assets/scenes/LevelResultsScene.kscn", EWhen::Results, "GMapScene", false},
    {"assets/images/level results scene/background.png", EWhen::Results, "GLevelResultsScene", false},
};

// Plays as far as the file is read; false when a step the damage does not explain fails.
bool playTo(CGameHarness& game, EWhen when)
{
    if (!game.start() || !game.usePlayer(u"Ann"))
    {
        return false;
    }
    if (!game.runUntilScene("GChoiceLevelScene", CGameHarness::START_TO_MENU_MS))
    {
        return false;
    }
    game.controller()->setLevelIndex(0);
    switch (when)
    {
        case EWhen::Start:
            return true;
        case EWhen::Map:
            // The opening cartoon seen: the game button leads to the map.
            game.playerProfile()->setBool("Cartoon", true);
            return game.press("GameButton");
        case EWhen::Level:
            return game.loadLevelTemplates(0) && game.showScene("scenes/StartLevelScene.kscn") &&
                   game.press("PlayButton");
        case EWhen::Briefing:
        {
            if (!game.showScene("scenes/MapScene.kscn"))
            {
                return false;
            }
            auto* map = krv::scene::nodeCast<game::GBaseScene>(game.activeScene());
            return map != nullptr && map->showIntroScene(4, krv::core::CStringW());
        }
        case EWhen::Results:
        {
            if (!game.enterLevel(0))
            {
                return false;
            }
            game::GGamePlayScene* level = game.playScene();
            level->setAwaitingFirstClick(false);
            level->addMetal(10);
            game.runFrames(1);
            return level->isLevelWon();
        }
    }
    return false;
}

} // namespace

// Each file the game reads at start, on the way to a level, on a level and at the results, under
// each kind of damage: the game goes on where it can, goes back where it cannot, and one WRN or ERR
// line names the file that should be restored.
TEST(DamagedGameDataTest, EachDamagedFileIsNamedAndTheGameGoesOnOrBack)
{
    for (const SDamagedFile& file : kFiles)
    {
        const std::string original = CGameHarness::sampleText(file.path);
        ASSERT_FALSE(original.empty()) << file.path;
        for (const EDamage damage :
             {EDamage::Missing, EDamage::Empty, EDamage::Truncated, EDamage::WrongRoot, EDamage::Garbage})
        {
            SCOPED_TRACE(std::string(file.path) + ", " + damageName(damage));
            CGameHarness game;
            if (damage == EDamage::Missing)
            {
                game.useSampleDataWith({}, {file.path});
            }
            else
            {
                game.useSampleDataWith({{file.path, damagedText(damage, original)}});
            }
            ASSERT_TRUE(playTo(game, file.when)) << game.activeSceneClass() << "\n" << game.log();
            const std::string settles = damage == EDamage::Missing && file.settlesWhenMissing != nullptr
                                            ? file.settlesWhenMissing
                                            : file.settles;
            game.runUntilScene(settles, 15000);
            // A little longer: whatever it settled in, it stays there.
            game.runFor(1000);
            EXPECT_EQ(game.activeSceneClass(), settles) << game.log();
            if (settles == "GGamePlayScene" && game.playScene() != nullptr)
            {
                EXPECT_FALSE(game.playScene()->isLevelBroken());
            }
            const std::string named = std::string(file.path).substr(std::string("assets/").size());
            if (damage == EDamage::Missing && file.optional)
            {
                EXPECT_FALSE(warnedAbout(game.log(), named)) << game.log();
            }
            else
            {
                EXPECT_TRUE(warnedAbout(game.log(), named)) << game.log();
            }
        }
    }
}

// A damaged object configuration met at a level start is said once: the play scene reads it once
// per start, and the level does not run.
TEST(DamagedGameDataTest, ALevelStartWarnsOnceAboutADamagedConfiguration)
{
    const char* path = "assets/scenes/GameConfiguration.xml";
    CGameHarness game;
    game.useSampleDataWith({{path, damagedText(EDamage::Truncated, CGameHarness::sampleText(path))}});
    ASSERT_TRUE(playTo(game, EWhen::Level)) << game.activeSceneClass() << "\n" << game.log();
    game.runUntilScene("GMapScene", 15000);
    EXPECT_EQ(game.activeSceneClass(), "GMapScene") << game.log();
    EXPECT_EQ(game.logCount("Game configuration \"scenes/GameConfiguration.xml\""), 1u) << game.log();
    EXPECT_EQ(game.logCount("The level cannot run"), 1u) << game.log();
}

namespace
{

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// A players' file damaged between two runs, met as a player meets it: the game starts and says so,
// the notice stands over the name entry, and once the player answers it and makes a player the
// damaged file is kept aside under its own name, whole, and the new file holds the new player.
TEST(DamagedGameDataTest, ADamagedPlayersFileIsKeptAsideWhenThePlayerGoesOn)
{
    for (const bool cut : {true, false})
    {
        SCOPED_TRACE(cut ? "cut in the middle" : "bytes that are no profile file");
        CGameHarness game;
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        ASSERT_TRUE(game.profiles()->saveUserProfiles());
        const std::filesystem::path folder =
            std::filesystem::path(game.dataHome()) / "QuendalEntertainment/QuendalNorth/Fenwhistle";
        const std::filesystem::path userFile = folder / "profile.dat";
        const std::string whole = readBytes(userFile);
        ASSERT_GT(whole.size(), 16u);

        // Between the runs the file is damaged on disk.
        const std::string damaged = cut ? whole.substr(0, whole.size() / 2) : std::string(300, '\x5a');
        std::ofstream(userFile, std::ios::binary | std::ios::trunc) << damaged;
        ASSERT_TRUE(game.restart()) << game.log();
        EXPECT_TRUE(game.logContains("User profile file ")) << game.log();
        EXPECT_TRUE(game.logContains("profile.dat is damaged")) << game.log();
        EXPECT_EQ(game.profiles()->getCurrentProfile(), nullptr);
        // Loading changes nothing on disk.
        EXPECT_EQ(readBytes(userFile), damaged);

        // The notice over the name entry; the player answers it, types a name and goes on.
        ASSERT_TRUE(game.runUntilScene("GQuitScene", CGameHarness::START_TO_MENU_MS))
            << game.activeSceneClass();
        EXPECT_EQ(game.activeScene()->getName().str(), "ProfileErrorScene");
        ASSERT_TRUE(game.press("NoButton"));
        ASSERT_TRUE(game.runUntilScene("GSelectPlayerInputNameScene", 1000)) << game.activeSceneClass();
        game.runFrames(10);
        // The entry offers "Player"; the player types a name of their own over it.
        for (int i = 0; i < 6; ++i)
        {
            game.keyDown(8);
            game.keyUp(8);
        }
        game.typeText(u"Cleo");
        game.runFrames(1);
        EXPECT_EQ(game.textOf("NameText"), "Cleo");
        ASSERT_TRUE(game.press("OkButton"));
        game.runFrames(5);

        const std::filesystem::path keptFile = folder / "profile.dat.damaged";
        ASSERT_TRUE(std::filesystem::exists(keptFile)) << game.log();
        EXPECT_EQ(readBytes(keptFile), damaged);
        EXPECT_TRUE(game.logContains("kept as ")) << game.log();
        EXPECT_NE(readBytes(userFile), damaged);

        // The next run reads the new file: the new player is there, nothing is damaged any more.
        ASSERT_TRUE(game.restart()) << game.log();
        EXPECT_TRUE(game.profiles()->isChecksumValid());
        EXPECT_NE(game.profiles()->findProfile(u"Cleo"), nullptr);
        EXPECT_EQ(readBytes(keptFile), damaged);
    }
}
