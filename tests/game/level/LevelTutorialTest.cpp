/*
 * Checks how a tutorial reads its tasks from XML and steps through them one at a time. A task
 * first waits for its start condition, then shows its hint and arrow, and ends by time, by a
 * finish condition, by an opened object or by a hint press; the next task then becomes current,
 * and -1 means that none is left. The tests drive this with update and the event methods, changing
 * the level's stock and owned types between calls. What the player sees is read from the HUD
 * nodes, and the profile's flags decide whether anything is shown at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "game/level/LevelTutorial.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace krv;
using game::GLevelTutorial;
using game::GTutorialTask;
using game::test::CProbeNode;
using game::test::CTestLevel;
using game::test::narrow;
using game::test::xmlReader;

namespace
{

// Holds a level, a player with the tutorial switched on and the HUD nodes the tutorial works with.
// The level is a member, so it outlives the tutorial, which TearDown releases. The node pointers
// are borrowed from the HUD and must not be released here.
class LevelTutorialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dictionary belongs to the shared engine services, not to the fixture, so these texts
        // stay in it after the test.
        CEngineServices::instance().getDictionary()->set("Hint_Build", core::CStringW(u"Build a farm"));
        CEngineServices::instance().getDictionary()->set("TutorialPotion2", core::CStringW(u"Brew a potion"));
        profile = new CProfile(nullptr, core::CStringW(u"Player"));
        profile->setBool("TutorialActive", true);
        level.profile = profile;
        arrow = level.hudChild("tutorial");
        panel = level.hudChild("tutorial_list");
        text = static_cast<CProbeNode*>(panel->findChild(core::CNameId("text"), 1));
        // Both start hidden, so a node found visible later was shown by the tutorial.
        panel->setVisible(false);
        arrow->setVisible(false);
    }
    void TearDown() override
    {
        if (tutorial != nullptr)
        {
            tutorial->release();
        }
        profile->release();
    }

    // Call it once per test: TearDown releases only the tutorial stored last. The reader can go
    // right after load, since the tasks keep their own values. Objects that a "Position" refers to
    // must be on the level before this call, because load adds their coordinates.
    GLevelTutorial* load(const std::string& document)
    {
        tutorial = new GLevelTutorial(&level);
        io::CXmlDocumentReader* reader = xmlReader(document);
        tutorial->load(reader);
        reader->release();
        return tutorial;
    }

    CTestLevel level{7};
    CProfile* profile = nullptr;
    GLevelTutorial* tutorial = nullptr;
    CProbeNode* arrow = nullptr;
    CProbeNode* panel = nullptr;
    CProbeNode* text = nullptr;
};

TEST_F(LevelTutorialTest, ReadsTasks)
{
    CTestLevel::addNode("image", level.addObject(38, 3, core::CVector3d(100.0f, 50.0f, 7.0f)));
    level.castle = level.addObject(1, 0, core::CVector3d(5.0f, 6.0f, 2.0f));
    // Tags belong to the last task opened before them, whether they follow an empty "Task" or
    // stand inside one. The hint "Lost" comes before the first task and is dropped, and the "Task"
    // after the closing "Tutorial" is not read, which leaves four.
    load(R"(<Tutorial>
    <TextHint Name="Lost"/>
    <Task/>
    <Start Type="resource" Food="5" Wood="6" Stone="7" Gold="8"/>
    <DisableObjects Type="2"/>
    <TextHint Name="Hint_Build"/>
    <Duration Value="-1"/>
    <Position 3df="10 20 -50" Object_place_pos="9"/>
    <Finish Type="object" Value="38"/>
    <Task>
        <Start Type="2object" Value1="4" Value2="5"/>
        <Position 3df="1 2 3" Object_place_pos="3"/>
        <Finish Type="resource" Food="1" Wood="2" Stone="3" Gold="4"/>
        <Finish Type="inequality"/>
    </Task>
    <Task/>
    <Start Type="object" Value="12" Count="2"/>
    <Position 3df="1 2 -100"/>
    <Task/>
    <Start Type="time" Value="250"/>
    <Start Type="later"/>
    <Finish Type="other"/>
</Tutorial>
<Task/>
)");
    ASSERT_EQ(tutorial->getTaskCount(), 4u);
    EXPECT_EQ(tutorial->getCurrentTask(), 0);

    const GTutorialTask& first = *tutorial->getTask(0);
    EXPECT_EQ(first.startType, 1);
    EXPECT_EQ(first.startResources.food, 5);
    EXPECT_EQ(first.startResources.wood, 6);
    EXPECT_EQ(first.startResources.stone, 7);
    EXPECT_EQ(first.startResources.gold, 8);
    EXPECT_TRUE(first.waitForClick);
    EXPECT_EQ(narrow(first.hintKey), "Hint_Build");
    EXPECT_EQ(first.duration, -1);
    // A HUD target code stays; no object stands on point 9.
    EXPECT_EQ(first.arrowPosition, core::CVector3d(10.0f, 20.0f, -50.0f));
    EXPECT_EQ(first.finishObject, 38);

    const GTutorialTask& second = *tutorial->getTask(1);
    EXPECT_EQ(second.startType, 3);
    EXPECT_EQ(second.startObject, 4);
    EXPECT_EQ(second.startObject2, 5);
    // A start by objects without a "Count" needs one of each.
    EXPECT_EQ(second.startCount, 1);
    EXPECT_EQ(second.startCount2, 1);
    // Not a target code: the object on point 3 adds its position, and the arrow goes in front.
    EXPECT_EQ(second.arrowPosition, core::CVector3d(101.0f, 52.0f, 1000.0f));
    EXPECT_EQ(second.finishResources.gold, 4);
    EXPECT_TRUE(second.finishOnChange);
    EXPECT_EQ(second.duration, 0);

    const GTutorialTask& third = *tutorial->getTask(2);
    EXPECT_EQ(third.startType, 2);
    EXPECT_EQ(third.startObject, 12);
    EXPECT_EQ(third.startCount, 2);
    // No "Object_place_pos" reads as point 0, where the castle stands: its position is added once.
    EXPECT_EQ(third.arrowPosition, core::CVector3d(6.0f, 8.0f, 1000.0f));

    const GTutorialTask& fourth = *tutorial->getTask(3);
    // The unknown types "later" and "other" change nothing: the start by time with its 250 ms
    // stays, and both object fields keep 100, the value that stands for no object.
    EXPECT_EQ(fourth.startType, 0);
    EXPECT_EQ(fourth.startTime, 250);
    EXPECT_EQ(fourth.finishObject, 100);
    EXPECT_EQ(fourth.startObject, 100);
    EXPECT_FALSE(fourth.finishOnChange);
}

TEST_F(LevelTutorialTest, NoTasks)
{
    // With no task open the "Start" tag has nothing to fill in. Update and the hint press must
    // then cope with a current task of -1, and the elapsed time still grows.
    load("<Tutorial><Start Type=\"time\" Value=\"0\"/></Tutorial>");
    EXPECT_EQ(tutorial->getTaskCount(), 0u);
    EXPECT_EQ(tutorial->getCurrentTask(), -1);
    tutorial->update(30);
    EXPECT_EQ(tutorial->getElapsed(), 30);
    tutorial->onHintPressed();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(LevelTutorialTest, TimedTasksShowHintAndArrowThenEnd)
{
    load(R"(<Tutorial>
    <Task/><Start Type="time" Value="0"/><TextHint Name="Hint_Build"/><Position 3df="40 50 0"/>
    <Task/><Start Type="time" Value="100"/><Position 3df="0 0 -60"/>
</Tutorial>)");
    // The start time has to be passed, not just reached, so a start at 0 still needs an update
    // with time in it.
    tutorial->update(0);
    EXPECT_FALSE(tutorial->isTaskStarted());
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    // Starting a task sets the clock back to zero; the millisecond that started it is not carried
    // over into its duration.
    EXPECT_EQ(tutorial->getElapsed(), 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(narrow(text->text), "Build a farm");
    EXPECT_EQ(level.countCue("Hint"), 1);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->lastState(), "default");
    EXPECT_EQ(arrow->getPosition(), core::CVector3d(40.0f, 50.0f, 1000.0f));

    // Without a "Duration" the task ends on the next update with time in it.
    tutorial->update(0);
    EXPECT_TRUE(tutorial->isTaskStarted());
    tutorial->update(1);
    EXPECT_FALSE(tutorial->isTaskStarted());
    EXPECT_EQ(tutorial->getCurrentTask(), 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(text->text.empty());
    EXPECT_FALSE(arrow->isVisible());
    // The cue sounds when the hint is shown and again when it is taken away, which makes two.
    EXPECT_EQ(level.countCue("Hint"), 2);

    // The next start counts from the end of the last task.
    tutorial->update(100);
    // 100 ms only reaches the start time of 100; the next millisecond passes it.
    EXPECT_FALSE(tutorial->isTaskStarted());
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    // A HUD target: the arrow plays its state and keeps its place; no hint key, no hint.
    EXPECT_EQ(arrow->lastState(), "wood");
    EXPECT_EQ(arrow->getPosition(), core::CVector3d(40.0f, 50.0f, 1000.0f));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(level.countCue("Hint"), 2);
    tutorial->update(1);
    EXPECT_EQ(tutorial->getCurrentTask(), -1);
}

TEST_F(LevelTutorialTest, ArrowTargets)
{
    const std::pair<const char*, const char*> targets[] = {
        {"-50", "rot_up1"}, {"-55", "bottom"}, {"-40", "golem"},        {"-45", "dragon"},
        {"-46", "ghost"},   {"-60", "wood"},   {"-70", "break_button"}, {"-90", "timing"}};
    std::string document = "<Tutorial>";
    // Each code gets a task that starts on the first update, has no time limit because of the
    // duration -1, and can be ended by a hint press. The loop below can so walk through all of
    // them with one update and one press each.
    for (const auto& [code, state] : targets)
    {
        document += std::string("<Task/><Start Type=\"time\" Value=\"0\"/><Duration Value=\"-1\"/>") +
                    "<Position 3df=\"0 0 " + code + "\"/><DisableObjects Type=\"1\"/>";
    }
    document += "<Task/><Start Type=\"time\" Value=\"0\"/><Position 3df=\"0 0 -100\"/></Tutorial>";
    load(document);
    for (const auto& [code, state] : targets)
    {
        SCOPED_TRACE(code);
        tutorial->update(1);
        ASSERT_TRUE(tutorial->isTaskStarted());
        EXPECT_EQ(arrow->lastState(), state);
        EXPECT_TRUE(arrow->isVisible());
        tutorial->onHintPressed();
        EXPECT_FALSE(tutorial->isTaskStarted());
    }
    // -100: no arrow at all.
    const size_t played = arrow->states.size();
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    EXPECT_EQ(arrow->states.size(), played);
    EXPECT_FALSE(arrow->isVisible());
}

TEST_F(LevelTutorialTest, StartAndFinishConditions)
{
    load(R"(<Tutorial>
    <Task/><Start Type="resource" Food="10" Gold="5"/><Duration Value="-1"/>
        <Finish Type="resource" Wood="20"/>
    <Task/><Start Type="object" Value="30" Count="2"/><Duration Value="-1"/><Finish Type="object" Value="31"/>
    <Task/><Start Type="2object" Value1="40" Value2="41"/><Duration Value="-1"/><Finish Type="inequality"/>
</Tutorial>)");
    // All named amounts must be there at once: 10 food without the 5 gold does not start the task.
    // Wood and stone are not named and do not hold it back.
    level.stock.food = 10;
    tutorial->update(30);
    EXPECT_FALSE(tutorial->isTaskStarted());
    level.stock.gold = 5;
    tutorial->update(30);
    ASSERT_TRUE(tutorial->isTaskStarted());
    // The finish amount is inclusive: 19 wood is too little, 20 ends the task. The duration -1
    // rules out an end by time in all three tasks.
    level.stock.wood = 19;
    tutorial->update(30);
    EXPECT_TRUE(tutorial->isTaskStarted());
    level.stock.wood = 20;
    tutorial->update(30);
    ASSERT_EQ(tutorial->getCurrentTask(), 1);

    // "Count" is 2, so one object of type 30 is not enough.
    level.owned = {30};
    tutorial->update(30);
    EXPECT_FALSE(tutorial->isTaskStarted());
    level.owned = {30, 30};
    tutorial->update(30);
    ASSERT_TRUE(tutorial->isTaskStarted());
    tutorial->update(30);
    EXPECT_TRUE(tutorial->isTaskStarted());
    level.owned.push_back(31);
    tutorial->update(30);
    ASSERT_EQ(tutorial->getCurrentTask(), 2);

    // Both types must be owned; type 40 alone leaves the task waiting.
    level.owned.push_back(40);
    tutorial->update(30);
    EXPECT_FALSE(tutorial->isTaskStarted());
    level.owned.push_back(41);
    tutorial->update(30);
    ASSERT_TRUE(tutorial->isTaskStarted());
    // Any change of the stock since the start ends it.
    tutorial->update(30);
    EXPECT_TRUE(tutorial->isTaskStarted());
    // The comparison is with the stock as it was at the start, so the food, gold and wood already
    // there do not count as a change, but a single stone does.
    level.stock.stone = 1;
    tutorial->update(30);
    EXPECT_EQ(tutorial->getCurrentTask(), -1);
}

TEST_F(LevelTutorialTest, TaskAlreadyFinishedEndsWithoutItsHint)
{
    // Both finish conditions of the first task are met before it starts, and its long duration
    // cannot have run out after 1 ms. The update therefore passes over it without touching the
    // hint or the arrow, and goes no further than making the next task current.
    load(R"(<Tutorial>
    <Task/><Start Type="time" Value="0"/><TextHint Name="Hint_Build"/><Position 3df="1 1 1"/>
        <Duration Value="5000"/><Finish Type="resource" Food="3"/><Finish Type="object" Value="38"/>
    <Task/><Start Type="time" Value="0"/><TextHint Name="Hint_Build"/><Duration Value="5000"/>
</Tutorial>)");
    level.stock.food = 3;
    level.owned = {38};
    tutorial->update(1);
    EXPECT_EQ(tutorial->getCurrentTask(), 1);
    EXPECT_FALSE(tutorial->isTaskStarted());
    EXPECT_TRUE(text->text.empty());
    EXPECT_TRUE(arrow->states.empty());
    // The second task has no finish object, so it starts and shows its hint.
    tutorial->update(1);
    EXPECT_TRUE(tutorial->isTaskStarted());
    EXPECT_EQ(narrow(text->text), "Build a farm");
}

TEST_F(LevelTutorialTest, MissingHintKeyStillShowsTheArrow)
{
    // The key is not in the dictionary, so there is no text to show. Panel and cue are left out
    // together, while the arrow does not depend on them.
    load(R"(<Tutorial><Task/><Start Type="time" Value="0"/><TextHint Name="No_Such_Key"/>
        <Position 3df="1 2 3"/></Tutorial>)");
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(text->text.empty());
    EXPECT_EQ(level.countCue("Hint"), 0);
    EXPECT_TRUE(arrow->isVisible());
}

TEST_F(LevelTutorialTest, InactiveTutorialAdvancesSilently)
{
    // Switching the tutorial off silences the hint, arrow and cue but not the stepping, so tasks
    // still start and end in order.
    profile->setBool("TutorialActive", false);
    load(R"(<Tutorial><Task/><Start Type="time" Value="0"/><TextHint Name="Hint_Build"/>
        <Position 3df="1 2 3"/></Tutorial>)");
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(arrow->isVisible());
    tutorial->update(1);
    EXPECT_EQ(tutorial->getCurrentTask(), -1);
    EXPECT_TRUE(level.cues.empty());
    // Without a player the tutorial reads as inactive.
    level.profile = nullptr;
    tutorial->onHintPressed();
    EXPECT_TRUE(level.cues.empty());
}

TEST_F(LevelTutorialTest, OpeningTheFinishObjectEndsAStartedTask)
{
    load(R"(<Tutorial>
    <Task/><Start Type="time" Value="0"/><Duration Value="60000"/><Finish Type="object" Value="38"/>
    <Task/><Start Type="time" Value="0"/><Duration Value="60000"/>
</Tutorial>)");
    // The task is current but has not started yet, so opening its finish object does not count.
    tutorial->onObjectOpened(38);
    EXPECT_EQ(tutorial->getCurrentTask(), 0);
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    tutorial->onObjectOpened(37);
    EXPECT_TRUE(tutorial->isTaskStarted());
    tutorial->onObjectOpened(38);
    EXPECT_EQ(tutorial->getCurrentTask(), 1);
    tutorial->update(1);
    ASSERT_TRUE(tutorial->isTaskStarted());
    // A task without a finish object is not ended by type 100.
    tutorial->onObjectOpened(100);
    EXPECT_TRUE(tutorial->isTaskStarted());
}

TEST_F(LevelTutorialTest, HintPress)
{
    load(R"(<Tutorial>
    <Task/><Start Type="time" Value="0"/><Duration Value="-1"/><Finish Type="object" Value="38"/>
    <Task/><Start Type="time" Value="0"/><Duration Value="-1"/><DisableObjects Type="1"/>
        <TextHint Name="Hint_Build"/>
</Tutorial>)");
    tutorial->update(1);
    // This task has no "DisableObjects", so the press leaves it running until type 38 is owned.
    tutorial->onHintPressed();
    EXPECT_EQ(tutorial->getCurrentTask(), 0);
    level.owned = {38};
    tutorial->update(1);
    ASSERT_EQ(tutorial->getCurrentTask(), 1);

    // The potion hint takes the press first.
    profile->setBool("potion_hint", true);
    tutorial->onHintPressed();
    EXPECT_EQ(tutorial->getCurrentTask(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(narrow(text->text), "Brew a potion");
    // With the potion hint still set but the tutorial off, the press takes the hint away instead
    // of showing it.
    profile->setBool("TutorialActive", false);
    tutorial->onHintPressed();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(text->text.empty());

    profile->setBool("potion_hint", false);
    // No update has come since the second task became current, so the press ends it before it has
    // started, and does so although the tutorial is off.
    tutorial->onHintPressed();
    EXPECT_EQ(tutorial->getCurrentTask(), -1);
}

TEST_F(LevelTutorialTest, CreatedWithoutTheHudStillSteps)
{
    // The HUD is emptied before load creates the tutorial, so it finds none of its nodes. The
    // fixture's own node pointers must not be used after this, as the nodes may be gone.
    level.hud->removeAllChildren();
    load(R"(<Tutorial><Task/><Start Type="time" Value="0"/><TextHint Name="Hint_Build"/>
        <Position 3df="1 2 3"/></Tutorial>)");
    tutorial->update(1);
    EXPECT_TRUE(tutorial->isTaskStarted());
    tutorial->update(1);
    EXPECT_EQ(tutorial->getCurrentTask(), -1);
}

} // namespace
