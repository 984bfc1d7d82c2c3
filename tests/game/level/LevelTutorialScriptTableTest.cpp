// Every level's scripted scene run end to end on a small level of the game: the objects the
// script names stand on it, the castle sends out its hero and worker, and the scene's tutorial
// runs frame by frame beside the level until the scene ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/objects/UniversalScriptTestSupport.h"

using namespace game;
using namespace game::test;

namespace
{

class LevelScriptTableTest;

// The castle stands on this point, away from point 0.
constexpr int CASTLE_POINT = 2;

// One scripted scene: the level, what stands on it and what the scene leaves.
struct SScriptRow
{
    const char* name;
    krv::s32 level;
    // The objects under "Scene"/"objects" (beside the castle) and more "Scene" children.
    std::string objects;
    std::string sceneChildren;
    // The shown objectives' kinds.
    std::vector<int> objectives;
    // What the scene ends with: an owned type and an objective done (0: none).
    krv::s32 ownedType;
    krv::s32 objectiveDone;
    // When it ends, in ms after the start: at least, at most.
    krv::s32 endsAfterMs;
    krv::s32 endsByMs;
    // Boarding (levels 34 and 39): the point of the carrier object, the path of the node that
    // carries the people ("" for the object itself) and the state that sets it moving; -1 for none.
    int carrierPoint;
    const char* carrierPath;
    const char* moveState;
    // What else the row shows, checked once the scene has ended.
    std::function<void(LevelScriptTableTest&)> check;
};

std::string pathText()
{
    std::string path = "<LevelPaths>";
    for (int i = 0; i < 10; ++i)
    {
        path +=
            "<pos point=\"" + std::to_string(100 + 60 * i) + " 400 1\" ID=\"" + std::to_string(i) + "\"/>";
        if (i > 0)
        {
            path += "<edge ID1=\"" + std::to_string(i - 1) + "\" ID2=\"" + std::to_string(i) + "\"/>";
        }
    }
    // The points after the row (the scripts send people to 46, 53, 68 and 74) stand just off its
    // far end, each a step from point 9.
    for (int id = 10; id <= 74; ++id)
    {
        path += "<pos point=\"" + std::to_string(600 + id) + " 460 1\" ID=\"" + std::to_string(id) +
                "\"/><edge ID1=\"9\" ID2=\"" + std::to_string(id) + "\"/>";
    }
    return path + "</LevelPaths>";
}

std::string castleOnItsPoint()
{
    return "<SceneNode ClassOverride=\"GCastleNode\" Type=\"ControlNode\"><Properties>"
           "<string Name=\"Name\" Value=\"" +
           std::to_string(CASTLE_POINT) + "\"/></Properties></SceneNode>";
}

class LevelScriptTableTest : public CUniversalScriptTest, public ::testing::WithParamInterface<SScriptRow>
{
public:
    // For the rows' own checks.
    using CUniversalScriptTest::at;
    using CUniversalScriptTest::game;
    using CUniversalScriptTest::part;
    void SetUp() override { extraFiles["assets/scenes/path/1_level_path.xml"] = pathText(); }
    void TearDown() override
    {
        if (tutorial != nullptr)
        {
            tutorial->release();
        }
    }

    // Enters the small level, makes it the row's level and starts the scripted scene.
    void start(const SScriptRow& row)
    {
        std::string objectives;
        for (int kind : row.objectives)
        {
            objectives += scriptObjectiveText(kind, true);
        }
        enter(row.objects, "", objectives, castleOnItsPoint() + row.sceneChildren);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->getCastle(), nullptr);
        ASSERT_NE(level->getCastle()->getWorker(0), nullptr);
        setLevel(row.level);
        // The level's own frame runs: its castle and its walkers move.
        level->setAwaitingFirstClick(false);
        tutorial = new GLevelTutorial(level);
        tutorial->startScript();
    }

    // Frames until the scene ends, at most maxMs; the time that took. The observer sees every
    // frame.
    krv::s32 runScript(krv::s32 maxMs, const std::function<void()>& observer)
    {
        krv::s32 time = 0;
        while (tutorial->isScriptRunning() && time < maxMs)
        {
            game.runFrames(1);
            tutorial->update(static_cast<krv::s32>(CGameHarness::FRAME_MS));
            time += static_cast<krv::s32>(CGameHarness::FRAME_MS);
            observer();
        }
        return time;
    }

    GCastleNode* castle() const { return level->getCastle(); }
    GHeroNode* hero() const { return castle()->getHero(); }
    GWorkerNode* worker() const { return castle()->getWorker(0); }
    // The object on the point, or its node at the path.
    krv::scene::CBaseNode* node(int point, const std::string& path) const
    {
        return path.empty() ? at(point) : part(point, path);
    }
    std::string stateOn(int point, const std::string& path) const { return stateOf(node(point, path)); }
    std::string levelState(const char* name) const { return levelStateOf(name); }

    GLevelTutorial* tutorial = nullptr;
};

std::string states(std::initializer_list<const char*> names)
{
    return statesText(names);
}

// An object standing on the point, with its states and parts.
std::string object(const char* templateName, int point, const std::string& states = "",
                   const std::string& parts = "")
{
    return objectText(templateName, point, states + parts);
}

const SScriptRow rows[] = {
    {"level5", 5, "", "", {}, 29, 0, 810, 840, -1, "", "", nullptr},
    {"level9",
     9,
     object("hay_place", 3) + object("hay_place2", 4) + object("angry_cow", 5) + object("angry_cow2", 6),
     "",
     {},
     57,
     0,
     1500,
     1560,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         for (int point : {3, 4, 5, 6})
         {
             EXPECT_FALSE(t.at(point)->isVisible()) << point;
         }
         EXPECT_EQ(t.hero()->getToPoint(), 74);
     }},
    {"level15",
     15,
     "",
     "",
     {},
     73,
     0,
     1000,
     20000,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         // Everybody went home to point 68 and is hidden on arriving.
         EXPECT_EQ(t.hero()->getToPoint(), 68);
         EXPECT_EQ(t.worker()->getToPoint(), 68);
         EXPECT_FALSE(t.hero()->isVisible());
         EXPECT_FALSE(t.worker()->isVisible());
     }},
    {"level16",
     16,
     object("16lvl_dam", 4, "",
            partText("text", {"work"}) + partText("image", {"work"}) + partText("image1", {"work"}) +
                partText("image2", {"work"}) + partText("image3", {"work"}) + partText("image4", {"work"}) +
                partText("dust", {"work"})),
     "",
     {},
     111,
     0,
     2430,
     2460,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_FALSE(t.node(4, "text")->isVisible());
         EXPECT_EQ(t.stateOn(4, "dust"), "work");
         EXPECT_EQ(t.hero()->getToPoint(), CASTLE_POINT);
     }},
    {"level17", 17, "", "", {}, 95, 0, 2510, 2540, -1, "", "", nullptr},
    {"level1031", 1031, "", "", {181}, 0, 181, 5010, 5040, -1, "", "", nullptr},
    {"level1035", 1035, "", "", {157}, 0, 157, 2510, 2540, -1, "", "", nullptr},
    {"level29",
     29,
     object("29lvl_dino", 4, "", partText("image2", {"work"})),
     partText("dam", {"hit1", "hit2"}) + partText("dust", {"work"}),
     {169},
     0,
     169,
     12010,
     12040,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.levelState("dam"), "hit2");
         EXPECT_EQ(t.levelState("dust"), "work");
         EXPECT_EQ(t.stateOn(4, "image2"), "work");
     }},
    {"level31",
     31,
     object("31lvl_big_bee", 4, "",
            partText("bee", {"attack", "move_back"}, partText("detail", {}, "", false))) +
         object("31lvl_robo", 5, "",
                partText("smoke", {"default"}) + partText("engine1") + partText("engine2") +
                    partText("light") + partText("nektar") + partText("image", {"broken"})),
     "",
     {},
     152,
     0,
     2520,
     2580,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.stateOn(4, "bee"), "move_back");
         EXPECT_TRUE(t.node(4, "bee/detail")->isVisible());
         EXPECT_EQ(t.stateOn(5, "image"), "broken");
         for (const char* hidden : {"smoke", "engine1", "engine2", "light", "nektar"})
         {
             EXPECT_FALSE(t.node(5, hidden)->isVisible()) << hidden;
         }
     }},
    {"level32",
     32,
     "",
     "",
     {178},
     0,
     178,
     5010,
     5040,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t) { EXPECT_EQ(t.worker()->getToPoint(), 46); }},
    {"level34",
     34,
     object("34lvl_aerostat", 6, states({"move"}),
            partText("hero_pos") + partText("pos0") + partText("bee1", {"move1"}) +
                partText("bee2", {"move1"}) + partText("bee3", {"move1"}) + partText("bee4", {"move1"}) +
                partText("shadow", {"work"})),
     "",
     {162},
     0,
     162,
     7500,
     30000,
     6,
     "",
     "move",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.stateOn(6, "bee4"), "move1");
         EXPECT_EQ(t.stateOn(6, "shadow"), "work");
     }},
    {"level35",
     35,
     object("35lvl_frog", 4, states({"move"}),
            partText("bee1", {"move1"}) + partText("bee2", {"move1"}) + partText("bee3", {"move1"}) +
                partText("shadow", {"work"})),
     "",
     {157},
     0,
     157,
     7510,
     7540,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.stateOn(4, ""), "move");
         EXPECT_EQ(t.stateOn(4, "bee3"), "move1");
     }},
    {"level38",
     38,
     "",
     "",
     {176},
     0,
     176,
     6020,
     6080,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t) { EXPECT_EQ(t.hero()->getToPoint(), 53); }},
    {"level39",
     39,
     object("39lvl_lift", 6, "",
            partText("image", {"work"},
                     partText("lever", {"work"}) + partText("hero_pos") + partText("pos0") +
                         partText("wheel1", {"work"}) + partText("wheel2", {"work"})) +
                partText("shadow", {"work"})),
     "",
     {},
     175,
     0,
     3000,
     30000,
     6,
     "image",
     "work",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.stateOn(6, "image/lever"), "work");
         EXPECT_EQ(t.stateOn(6, "image/wheel2"), "work");
         EXPECT_EQ(t.stateOn(6, "shadow"), "work");
     }},
    {"level41", 41, "", "", {}, 143, 0, 3510, 3570, -1, "", "", nullptr},
    {"level1040",
     1040,
     object("40lvl_robo_arcade", 4, "",
            partText("image", {"broken"}) + partText("light", {"off"}) + partText("dinamit")),
     partText("robo1", {"move1", "move"}) + partText("robo2", {"move1", "move"}) +
         partText("robo3", {"move1", "move"}),
     {192},
     0,
     192,
     6030,
     6090,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.stateOn(4, "image"), "broken");
         EXPECT_FALSE(t.node(4, "dinamit")->isVisible());
         EXPECT_EQ(t.levelState("robo3"), "move");
     }},
    // Without their carrier the people go home to the castle, not to some point 0, and the
    // scene still ends.
    {"level34WithoutItsCarrier",
     34,
     "",
     "",
     {162},
     0,
     162,
     7500,
     30000,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.hero()->getToPoint(), CASTLE_POINT);
         EXPECT_EQ(t.worker()->getToPoint(), CASTLE_POINT);
         EXPECT_EQ(t.game.logCount("Level 34 script: no carrier; the hero and the workers go to the castle"),
                   1u);
         // Said once, not at every frame the scene waits.
         EXPECT_EQ(t.game.logCount("Level 34 script: no object of kind 162"), 1u);
     }},
    {"level39WithoutItsCarrier",
     39,
     "",
     "",
     {},
     175,
     0,
     3000,
     30000,
     -1,
     "",
     "",
     [](LevelScriptTableTest& t)
     {
         EXPECT_EQ(t.hero()->getToPoint(), CASTLE_POINT);
         EXPECT_EQ(t.game.logCount("Level 39 script: no carrier; the hero and the workers go to the castle"),
                   1u);
         // Said once, not at every frame the scene waits.
         EXPECT_EQ(t.game.logCount("Level 39 script: no object of kind 175"), 1u);
     }},
};

TEST_P(LevelScriptTableTest, RunsToItsEnd)
{
    const SScriptRow& row = GetParam();
    start(row);
    if (HasFatalFailure())
    {
        return;
    }
    ASSERT_TRUE(tutorial->isScriptRunning());
    // Boarding: nothing moves before everybody is aboard, and whoever is aboard stays there.
    krv::scene::CBaseNode* carrier =
        row.carrierPoint >= 0 ? node(row.carrierPoint, row.carrierPath) : nullptr;
    bool moved = false;
    bool everybodyAboardWhenItMoved = false;
    bool leftTooSoon = false;
    bool heroAboard = false;
    bool workerAboard = false;
    const krv::s32 time =
        runScript(40000,
                  [&]
                  {
                      if (carrier == nullptr || moved)
                      {
                          return;
                      }
                      const bool heroOn = hero()->getParent() == carrier;
                      const bool workerOn = worker()->getParent() == carrier;
                      leftTooSoon = leftTooSoon || (heroAboard && !heroOn) || (workerAboard && !workerOn);
                      heroAboard = heroOn;
                      workerAboard = workerOn;
                      if (stateOf(carrier) == row.moveState)
                      {
                          moved = true;
                          everybodyAboardWhenItMoved = heroOn && workerOn;
                      }
                  });
    EXPECT_FALSE(tutorial->isScriptRunning());
    EXPECT_GE(time, row.endsAfterMs);
    EXPECT_LE(time, row.endsByMs);
    if (row.ownedType != 0)
    {
        EXPECT_EQ(owned(row.ownedType), 1);
    }
    if (row.objectiveDone != 0)
    {
        EXPECT_TRUE(objectiveDone(row.objectiveDone));
    }
    if (carrier != nullptr)
    {
        EXPECT_TRUE(moved);
        EXPECT_TRUE(everybodyAboardWhenItMoved);
        EXPECT_FALSE(leftTooSoon);
        // Everybody is back at the castle when the scene ends.
        EXPECT_EQ(hero()->getParent(), castle());
        EXPECT_EQ(worker()->getParent(), castle());
    }
    if (row.check)
    {
        row.check(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScriptedScene, LevelScriptTableTest, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<SScriptRow>& info)
                         { return std::string(info.param.name); });

} // namespace
