#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace krv;
using game::GLevelObjectives;
using game::ILevelObjective;
using game::test::narrow;
using game::test::xmlReader;

namespace
{

class LevelObjectivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDictionary* dictionary = CEngineServices::instance().getDictionary();
        dictionary->set("Obj_Wood", core::CStringW(u"Cut #p trees#p"));
        dictionary->set("Obj_Farm", core::CStringW(u"Build #p farms"));
        objectives = new GLevelObjectives();
    }
    void TearDown() override { objectives->release(); }

    void read(const std::string& text)
    {
        io::CXmlDocumentReader* reader = xmlReader(text);
        // The reader stands on "Objectives", as the graph file hands it over.
        while (reader->read() && reader->getNodeName() != u"Objectives")
        {
        }
        objectives->read(reader);
        reader->release();
    }

    std::vector<s32> shownTypes() const
    {
        std::vector<s32> types;
        for (u32 i = 0; i < objectives->getShownCount(); ++i)
        {
            types.push_back(objectives->getShownObjective(i)->getObjectType());
        }
        return types;
    }

    GLevelObjectives* objectives = nullptr;
    game::test::CTestLevel level;
};

const char* const kObjectives = R"(<Objectives>
    <Objective Type="Obj_universal" Object="10" Value="3.9" InfoStr="Obj_Wood"/>
    <Objective Type="Obj_temp" Object="57" Value="1" InfoStr="Obj_Wood" RedColor="1"/>
    <Objective Type="Obj_building" Object="2" Value="2" Upgrade="2.5" InfoStr="Obj_Farm"/>
    <Objective Type="obj_universal" Object="11" Value="1"/>
    <Objective Type="Obj_universal" Object="12" Value="1" Invisible="1" InfoStr="Missing_Key"/>
    <Objective Type="Obj_temp" Object="13" Invisible="1"/>
    <Objective Type="Obj_universal" Object="100" Value="0"/>
    <Objective Type="Obj_building" Object="5" Value="0"/>
</Objectives>
<Objective Type="Obj_temp" Object="99"/>
)";

TEST_F(LevelObjectivesTest, ReadsKindsInFileOrder)
{
    read(kObjectives);
    // The Type that matches no kind exactly is not counted; the objective after the closing tag is
    // not read.
    EXPECT_EQ(objectives->getTotalCount(), 7);
    EXPECT_EQ(shownTypes(), (std::vector<s32>{10, 57, 101, 100, 101}));
    EXPECT_EQ(objectives->getHiddenCount(), 2u);
    EXPECT_EQ(objectives->getCompletedCount(), 0);

    ILevelObjective* wood = objectives->getShownObjective(0);
    EXPECT_EQ(narrow(wood->getInfoKey()), "Obj_Wood");
    // The title has every marker emptied.
    EXPECT_EQ(narrow(wood->getTitle(&level)), "Cut  trees");
    EXPECT_FALSE(wood->isRed());
    EXPECT_TRUE(objectives->getShownObjective(1)->isRed());
}

TEST_F(LevelObjectivesTest, CompletionByKind)
{
    read(kObjectives);
    ILevelObjective* wood = objectives->findObjective(10);
    ILevelObjective* temp = objectives->findObjective(57);
    // The first building objective, whatever building kind it counts.
    ILevelObjective* farms = objectives->findObjective(101);
    ILevelObjective* none = objectives->findObjective(100);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(temp, nullptr);
    ASSERT_NE(farms, nullptr);
    ASSERT_NE(none, nullptr);

    // "Value" 3.9 reads as 3.
    level.owned = {10, 10};
    EXPECT_FALSE(wood->isComplete(&level));
    level.owned.push_back(10);
    EXPECT_TRUE(wood->isComplete(&level));

    EXPECT_FALSE(temp->isComplete(&level));
    EXPECT_FALSE(temp->isDone());
    temp->setDone(true);
    EXPECT_TRUE(temp->isComplete(&level));
    EXPECT_TRUE(temp->isDone());

    // Two farms at upgrade level 2 or higher ("Upgrade" 2.5 reads as 2).
    level.buildings = {{2, 1}, {2, 2}, {3, 3}};
    EXPECT_FALSE(farms->isComplete(&level));
    level.buildings.push_back({2, 3});
    EXPECT_TRUE(farms->isComplete(&level));
    // A building objective is not affected by setDone.
    level.buildings.clear();
    farms->setDone(true);
    EXPECT_FALSE(farms->isComplete(&level));
    // "Value" 0 of a building objective is complete at once.
    EXPECT_TRUE(objectives->getShownObjective(4)->isComplete(&level));

    // Type 100 is never owned, so with "Value" 0 only setDone completes it.
    EXPECT_FALSE(none->isComplete(&level));
    none->setDone(true);
    EXPECT_TRUE(none->isComplete(&level));
    EXPECT_FALSE(none->isDone());
}

TEST_F(LevelObjectivesTest, ProgressText)
{
    read(kObjectives);
    level.owned = {10};
    // The first marker gets the signed count still missing, the others are emptied.
    EXPECT_EQ(narrow(objectives->findObjective(10)->getProgressText(&level)), "Cut 2 trees");
    level.owned = {10, 10, 10, 10};
    EXPECT_EQ(narrow(objectives->findObjective(10)->getProgressText(&level)), "Cut -1 trees");
    // With "Value" 1, the title.
    EXPECT_EQ(narrow(objectives->findObjective(57)->getProgressText(&level)), "Cut  trees");
    level.buildings = {{2, 2}};
    EXPECT_EQ(narrow(objectives->findObjective(101)->getProgressText(&level)), "Build 1 farms");
}

TEST_F(LevelObjectivesTest, RevealAndMoveToEnd)
{
    read(kObjectives);
    // Hidden objectives are not searched, and revealing a type only on show changes nothing.
    EXPECT_EQ(objectives->findObjective(12), nullptr);
    objectives->revealObjective(57, true, &level);
    EXPECT_EQ(shownTypes(), (std::vector<s32>{10, 57, 101, 100, 101}));
    EXPECT_EQ(level.taskColourUpdates, 0);

    objectives->revealObjective(12, true, &level);
    EXPECT_EQ(shownTypes(), (std::vector<s32>{12, 10, 57, 101, 100, 101}));
    EXPECT_EQ(level.taskColourUpdates, 1);
    // A missing dictionary key shows as the key between percent signs.
    EXPECT_EQ(narrow(objectives->findObjective(12)->getTitle(&level)), "%Missing_Key%");

    objectives->revealObjective(13, false, &level);
    EXPECT_EQ(shownTypes(), (std::vector<s32>{12, 10, 57, 101, 100, 101, 13}));
    EXPECT_EQ(level.taskColourUpdates, 1);
    EXPECT_EQ(objectives->getHiddenCount(), 0u);

    objectives->moveToEnd(101);
    EXPECT_EQ(shownTypes(), (std::vector<s32>{12, 10, 57, 100, 101, 13, 101}));
    objectives->moveToEnd(77);
    EXPECT_EQ(objectives->getShownCount(), 7u);

    objectives->removeShownObjective(0);
    objectives->removeShownObjective(50);
    EXPECT_EQ(objectives->getShownCount(), 6u);
    objectives->incrementCompletedCount();
    EXPECT_EQ(objectives->getCompletedCount(), 1);
}

TEST_F(LevelObjectivesTest, NumbersBeyondTheIntRangeStopAtItsEnds)
{
    read(R"(<Objectives>
        <Objective Type="Obj_universal" Object="10" Value="1e20" InfoStr="Obj_Wood"/>
        <Objective Type="Obj_building" Object="2" Value="-1e20" Upgrade="nan" InfoStr="Obj_Farm"/>
    </Objectives>)");
    EXPECT_EQ(narrow(objectives->findObjective(10)->getProgressText(&level)), "Cut 2147483647 trees");
    level.buildings = {{2, 0}};
    EXPECT_EQ(narrow(objectives->findObjective(101)->getProgressText(&level)), "Build -2147483648 farms");
    EXPECT_TRUE(objectives->findObjective(101)->isComplete(&level));
}

TEST_F(LevelObjectivesTest, ReadingAgainReplacesBothLists)
{
    read(kObjectives);
    read(R"(<Objectives><Objective Type="Obj_temp" Object="5" Invisible="1"/></Objectives>)");
    EXPECT_EQ(objectives->getTotalCount(), 1);
    EXPECT_EQ(objectives->getShownCount(), 0u);
    EXPECT_EQ(objectives->getHiddenCount(), 1u);
    // An empty element holds nothing and leaves the rest of the document to its reader.
    read(R"(<Objectives/><Objective Type="Obj_temp" Object="6"/>)");
    EXPECT_EQ(objectives->getTotalCount(), 0);
    EXPECT_EQ(objectives->getHiddenCount(), 0u);
}

} // namespace
