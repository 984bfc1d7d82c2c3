#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/platform/Utf8.h"
#include "engine/properties/PropertyTypes.h"
#include "game/app/GameController.h"
#include "game/app/ProfileDefaults.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "tests/engine/io/ScratchFolder.h"
#include "tests/game/level/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

using namespace krv;
using game::GAchivController;
using game::test::CTestLevel;
using game::test::xmlReader;

namespace
{

std::vector<s32> toVector(const core::CArray<s32>& values)
{
    return std::vector<s32>(values.getData(), values.getData() + values.size());
}

// Every counting achievement out of reach (third threshold 1000), except where a test lowers one.
std::string thresholdsDocument(const std::string& extra = "")
{
    std::string text = "<Achiv>";
    for (const char* name : {"poison", "tree", "repair", "artef_part", "food", "gold", "buildings", "flowers",
                             "cast", "gold_medal", "artef", "crystal", "big_flowers", "robo", "ghost"})
    {
        text += std::string("<") + name + " 3df=\"10 100 1000\"/>";
    }
    return text + extra + "</Achiv>";
}

// The controller of a level, with the current player of a profile manager whose user folder is a
// scratch folder.
class AchivControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileSystem = new io::CVirtualFileSystem();
        fileSystem->setUserFolder(platform::fromUtf8(folder.path().c_str()));
        manager = new CProfileManager(fileSystem, nullptr);
        prepare(*manager);
        ASSERT_TRUE(manager->addProfile(u"Anna"));
        ASSERT_TRUE(manager->setCurrentProfile(0u));
        profile = manager->getCurrentProfile();
        level.profile = profile;
        controller = new GAchivController(&level);
    }
    void TearDown() override
    {
        controller->release();
        manager->release();
        fileSystem->release();
    }

    // Before the player is added.
    virtual void prepare(CProfileManager&) {}

    void load(const std::string& document)
    {
        io::CXmlDocumentReader* reader = xmlReader(document);
        controller->load(reader);
        reader->release();
    }

    // The profile saved in the background is in place afterwards, as after the game's next frame.
    std::vector<s32> evaluate()
    {
        const std::vector<s32> earned = toVector(controller->evaluate());
        manager->finishBackgroundSaves();
        return earned;
    }

    CScratchFolder folder;
    io::CVirtualFileSystem* fileSystem = nullptr;
    CProfileManager* manager = nullptr;
    CProfile* profile = nullptr;
    CTestLevel level{7};
    GAchivController* controller = nullptr;
};

TEST_F(AchivControllerTest, ThresholdsFile)
{
    load(R"(<Achiv>
    <tree 3df="1 2 3"/>
    <gold_medal 3df="4;5;6"/>
    <robo 3df=""/>
    <artef/>
    <poison 3df="7 8"/>
    <unknown 3df="9 9 9"/>
</Achiv>
<food 3df="1 1 1"/>)");
    EXPECT_EQ(controller->getThresholds("achiv8"), core::CVector3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(controller->getThresholds("achiv22"), core::CVector3d(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(controller->getThresholds("achiv5"), core::CVector3d(7.0f, 8.0f, 0.0f));
    EXPECT_EQ(controller->getThresholds("achiv29"), core::CVector3d());
    EXPECT_EQ(controller->getThresholds("achiv16"), core::CVector3d());
    // An achievement without thresholds, and a name that is no achievement.
    EXPECT_EQ(controller->getThresholds("achiv6"), core::CVector3d());
    EXPECT_EQ(controller->getThresholds("tree"), core::CVector3d());

    GAchivController* screen = new GAchivController();
    EXPECT_EQ(screen->medal, 4);
    EXPECT_TRUE(screen->evaluate().size() == 0);
    screen->release();
}

struct SLevelCase
{
    s32 level;
    s32 roadOutcome;
    s32 medal;
    bool buildingsKept;
    bool nothingMissed;
    std::vector<s32> earned;
    std::vector<std::string> announcements;
    std::vector<const char*> flags;
};

TEST_F(AchivControllerTest, PerLevelGrantsAndAnnouncements)
{
    const SLevelCase cases[] = {
        {2, 0, 4, true, true, {1}, {"Farm:2"}, {"achiv1"}},
        {3, 0, 4, true, true, {2}, {"Mine:2"}, {"achiv2", "golem_mode", "human_mode"}},
        {4, 1, 4, true, true, {3}, {"Castle:2"}, {"achiv3"}},
        {4, 2, 4, true, true, {}, {"Castle:2"}, {}},
        {5, 0, 4, true, true, {}, {"Lumbercamp:2"}, {}},
        {6, 0, 4, true, true, {}, {"Mill:2"}, {}},
        {14, 0, 4, true, true, {}, {"Factory:2"}, {}},
        {41, 0, 4, true, true, {}, {"EndLevel:2"}, {}},
        {1004, 0, 1, true, true, {4}, {}, {"achiv4"}},
        {1004, 0, 2, true, true, {}, {}, {}},
        {1006, 0, 4, true, true, {6}, {}, {"achiv6"}},
        {10006, 0, 4, true, true, {7}, {}, {"achiv7"}},
        {10006, 0, 4, false, true, {}, {}, {}},
        {11, 0, 4, true, true, {9}, {}, {"achiv9"}},
        {11, 0, 4, true, false, {}, {}, {}},
        {13, 0, 4, true, true, {10}, {}, {"achiv10", "dragon_mode"}},
        {10017, 0, 1, true, true, {11}, {}, {"achiv11"}},
        {20, 0, 1, true, true, {13}, {}, {"achiv13"}},
        {20, 0, 3, true, true, {}, {}, {}},
        {21, 0, 4, true, true, {14}, {}, {"achiv14", "ghost_mode"}},
        {8, 0, 4, true, true, {}, {}, {}},
    };
    for (const SLevelCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        profile->clear();
        level.announcements.clear();
        level.levelNumber = c.level;
        load(thresholdsDocument());
        controller->roadOutcome = c.roadOutcome;
        controller->medal = c.medal;
        controller->buildingsKept = c.buildingsKept;
        controller->nothingMissed = c.nothingMissed;
        EXPECT_EQ(evaluate(), c.earned);
        EXPECT_EQ(level.announcements, c.announcements);
        for (const char* flag : c.flags)
        {
            EXPECT_TRUE(profile->getBool(flag)) << flag;
        }
        // Granted once: a second win grants nothing, and only the announcements of the unlocking
        // levels come again.
        level.announcements.clear();
        EXPECT_EQ(evaluate(), std::vector<s32>());
        const bool repeats =
            c.level == 2 || c.level == 4 || c.level == 5 || c.level == 6 || c.level == 14 || c.level == 41;
        EXPECT_EQ(level.announcements.size(), repeats ? 1u : 0u);
    }
}

TEST_F(AchivControllerTest, FormChangesAndSetupFlag)
{
    load(thresholdsDocument());
    for (s32 changes : {0, 2, 1})
    {
        controller->formChanges = changes;
        EXPECT_EQ(evaluate(), changes == 1 ? std::vector<s32>{24} : std::vector<s32>()) << changes;
    }
    EXPECT_EQ(evaluate(), std::vector<s32>());
    controller->setupFlag = true;
    EXPECT_EQ(evaluate(), std::vector<s32>{25});
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_TRUE(profile->getBool("achiv25"));
}

TEST_F(AchivControllerTest, CountersAddUpAndReachReadyOnce)
{
    load(thresholdsDocument("<tree 3df=\"1 2 5\"/><crystal 3df=\"1 2 3\"/>"));
    profile->setInt("achiv8", 3);
    controller->treeCount = 1;
    controller->foodCount = 40;
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_EQ(profile->getInt("achiv8"), 4);
    EXPECT_EQ(profile->getInt("achiv16"), 40);
    EXPECT_FALSE(profile->has("achiv8Ready"));

    controller->crystalCount = 3;
    EXPECT_EQ(evaluate(), (std::vector<s32>{8, 27}));
    EXPECT_TRUE(profile->getBool("achiv8Ready"));
    EXPECT_EQ(profile->getInt("achiv27"), 3);
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_EQ(profile->getInt("achiv8"), 6);
    EXPECT_EQ(profile->getInt("achiv16"), 120);

    // A total at the end of the int range stays there.
    profile->setInt("achiv8", 2147483647);
    profile->setInt("levels_over", 2147483647);
    evaluate();
    EXPECT_EQ(profile->getInt("achiv8"), 2147483647);
    EXPECT_EQ(profile->getInt("levels_over"), 2147483647);
}

TEST_F(AchivControllerTest, WithoutThresholdsEverythingIsReadyAtOnce)
{
    // Every counting achievement reaches its "Ready" mark, and then all achievements count as
    // done; only "all done" comes again at the next evaluation.
    EXPECT_EQ(evaluate(), (std::vector<s32>{16, 8, 17, 18, 19, 21, 12, 20, 28, 27, 29, 26}));
    EXPECT_TRUE(profile->getBool("achiv26"));
    EXPECT_EQ(evaluate(), std::vector<s32>{26});
    // A one-time achievement held false counts against.
    profile->setBool("achiv3", false);
    EXPECT_EQ(evaluate(), std::vector<s32>());
}

TEST_F(AchivControllerTest, AllDoneNeedsEveryCountAtItsThreshold)
{
    load(thresholdsDocument("<poison 3df=\"1 2 3\"/>"));
    for (s32 i = 1; i <= 29; ++i)
    {
        profile->setBool(core::CString("achiv").append(i), true);
    }
    for (s32 number : {8, 12, 16, 17, 18, 19, 20, 21, 27, 28, 29, 22})
    {
        profile->setInt(core::CString("achiv").append(number), 1000);
        profile->setBool(core::CString("achiv").append(number).append("Ready"), true);
    }
    profile->setInt("achiv5", 2);
    EXPECT_EQ(evaluate(), std::vector<s32>());
    profile->setInt("achiv5", 3);
    EXPECT_EQ(evaluate(), std::vector<s32>{26});
    EXPECT_EQ(evaluate(), std::vector<s32>{26});
}

// A player as the game makes one: every achievement has its registered default.
class AchivControllerPlayerTest : public AchivControllerTest
{
protected:
    void prepare(CProfileManager& profiles) override { game::registerProfileDefaults(profiles); }
};

TEST_F(AchivControllerPlayerTest, AllAchievementsComesWhenEveryOtherOneIsDone)
{
    load(thresholdsDocument());
    // "achiv26" itself is registered false, as every one-time achievement is.
    ASSERT_TRUE(profile->has("achiv26"));
    ASSERT_FALSE(profile->getBool("achiv26"));
    for (s32 i = 1; i <= 29; ++i)
    {
        const core::CString key = core::CString("achiv").append(i);
        if (i == 26)
        {
            continue;
        }
        if (propertyCast<CPropertyDataBool>(profile->get(key).get()) != nullptr)
        {
            profile->setBool(key, true);
        }
        else
        {
            // Every count at its top threshold, its mark already given.
            profile->setInt(key, 1000);
            profile->setBool(core::CString(key).append("Ready"), true);
        }
    }
    EXPECT_EQ(evaluate(), std::vector<s32>{26});
    EXPECT_TRUE(profile->getBool("achiv26"));
    // One left undone keeps it back.
    profile->setBool("achiv3", false);
    profile->setBool("achiv26", false);
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_FALSE(profile->getBool("achiv26"));
}

TEST_F(AchivControllerTest, ArtefactParts)
{
    load(thresholdsDocument("<artef_part 3df=\"1 1 2\"/>"));
    controller->artefactPart = "artef3_2";
    profile->setBool("artef3_1", true);
    profile->setBool("artef3_3", true);
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_EQ(profile->getInt("achiv15"), 1);
    EXPECT_TRUE(profile->getBool("artef3_2"));
    // All three parts of an artefact not yet made.
    EXPECT_TRUE(profile->getBool("wizard_mark"));
    EXPECT_TRUE(profile->getBool("artef_mark"));

    // A part already recorded changes nothing.
    profile->setBool("wizard_mark", false);
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_EQ(profile->getInt("achiv15"), 1);
    EXPECT_FALSE(profile->getBool("wizard_mark"));

    // 15 comes at every new part that keeps the total at the threshold; a made artefact sets no
    // marks.
    profile->setBool("artef3", true);
    for (const char* part : {"artef4_1", "artef5_1"})
    {
        controller->artefactPart = part;
        EXPECT_EQ(evaluate(), std::vector<s32>{15}) << part;
    }
    EXPECT_EQ(profile->getInt("achiv15"), 3);
    EXPECT_FALSE(profile->getBool("wizard_mark"));
}

TEST_F(AchivControllerTest, FlowersOwnedInTheLevel)
{
    load(thresholdsDocument());
    profile->setInt("red_flower", 1);
    level.owned = {8, 51, 8};
    evaluate();
    EXPECT_EQ(profile->getInt("red_flower"), 3);
    EXPECT_EQ(profile->getInt("blue_flower"), 1);
    EXPECT_FALSE(profile->has("yellow_flower"));
    EXPECT_TRUE(profile->getBool("wizard_mark"));
    EXPECT_TRUE(profile->getBool("potion_mark"));
    // At or above 3 the marks are set again every time.
    profile->setBool("potion_mark", false);
    level.owned = {8};
    evaluate();
    EXPECT_EQ(profile->getInt("red_flower"), 4);
    EXPECT_TRUE(profile->getBool("potion_mark"));
}

TEST_F(AchivControllerTest, LevelsCompletedAndGoldLevels)
{
    load(thresholdsDocument("<gold_medal 3df=\"1 1 1\"/>"));
    controller->medal = 1;
    EXPECT_EQ(evaluate(), std::vector<s32>{22});
    EXPECT_EQ(profile->getInt("levels_over"), 1);
    EXPECT_EQ(profile->getInt("levels_over_gold"), 1);
    EXPECT_EQ(profile->getInt("achiv22"), 1);

    // The results then store the level's medal. Gold again counts nothing more.
    profile->setInt("Level7", 1);
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_EQ(profile->getInt("levels_over"), 1);
    EXPECT_EQ(profile->getInt("levels_over_gold"), 1);

    // Gold after a lesser medal counts once more; 22 comes again.
    profile->setInt("Level7", 2);
    EXPECT_EQ(evaluate(), std::vector<s32>{22});
    EXPECT_EQ(profile->getInt("levels_over_gold"), 2);
    controller->medal = 2;
    EXPECT_EQ(evaluate(), std::vector<s32>());
    EXPECT_EQ(profile->getInt("levels_over_gold"), 2);
}

TEST_F(AchivControllerTest, SavesTheProfileAndNeedsAPlayer)
{
    load(thresholdsDocument());
    controller->formChanges = 1;
    evaluate();
    // What the evaluation wrote is in the user file.
    CProfileManager* reloaded = new CProfileManager(fileSystem, nullptr);
    reloaded->loadUserProfiles();
    ASSERT_NE(reloaded->findProfile(u"Anna"), nullptr);
    EXPECT_TRUE(reloaded->findProfile(u"Anna")->getBool("achiv24"));
    EXPECT_EQ(reloaded->findProfile(u"Anna")->getInt("achiv8"), 0);
    EXPECT_TRUE(reloaded->findProfile(u"Anna")->has("achiv8"));
    reloaded->release();

    manager->removeProfile(0u);
    level.profile = manager->getCurrentProfile();
    EXPECT_EQ(evaluate(), std::vector<s32>());
}

} // namespace

// The sample's levels: every building kind can first be built in level 2, so the map announces
// each of them after level 1 and none after levels 2 and 3, whose table entries (the farm, the
// mine) level 2 already let be built.
TEST(AchivControllerSampleTest, ABuildingIsAnnouncedBeforeTheFirstLevelThatLetsItBeBuilt)
{
    const struct
    {
        s32 levelIndex;
        const char* announced;
    } cases[] = {{0, "Farm Mill Lumbercamp Mine Factory"}, {1, ""}, {2, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        game::test::CGameHarness game;
        game::GGamePlayScene* level = game.enterSampleLevel(c.levelIndex, u"Ann");
        ASSERT_NE(level, nullptr) << game.log();
        ASSERT_NE(level->getAchievementController(), nullptr);
        game.controller()->setNewObjectName(core::CString());
        level->getAchievementController()->evaluate();
        std::string queued;
        for (core::CString name = game.controller()->takeNewObjectName(); !name.isEmpty();
             name = game.controller()->takeNewObjectName())
        {
            queued += (queued.empty() ? "" : " ") + std::string(name.cStr());
        }
        EXPECT_EQ(queued, c.announced);
    }
}
