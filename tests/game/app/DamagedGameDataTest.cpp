#include <gtest/gtest.h>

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

std::string sampleFile(const std::string& path)
{
    std::ifstream in(std::string(KRV_GAME_DATA_DIR) + "/" + path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        const std::string original = sampleFile(file.path);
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
