/*
 * Runs the scripted scenes of a tutorial on a test level that records cues, announcements, added
 * object types and node states. A test places the objects a scene uses, starts the script, then
 * feeds update with fixed 10 ms frames until isScriptRunning turns false. Because the frames are
 * fixed, the end of a scene and of its steps can be compared with exact times. Each test holds the
 * one reference to its tutorial and releases it while the level still exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/String.h"
#include "game/level/LevelTutorial.h"
#include "tests/game/level/LevelTestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using game::GLevelTutorial;
using game::test::CProbeNode;
using game::test::CTestLevel;

namespace
{

// A tutorial of the level, without tasks, whose scripted scene has started.
GLevelTutorial* startScript(CTestLevel& level)
{
    GLevelTutorial* tutorial = new GLevelTutorial(&level);
    tutorial->startScript();
    return tutorial;
}

// Frames of frameMs until the script ends, at most maxMs; the time that took.
s32 runScript(GLevelTutorial* tutorial, s32 maxMs, s32 frameMs = 10)
{
    // Time moves in whole frames, so a limit that is no multiple of frameMs can be overrun by part
    // of a frame. A result of maxMs or more may mean that the limit stopped the loop, so callers
    // pass one well above the expected end.
    s32 time = 0;
    while (tutorial->isScriptRunning() && time < maxMs)
    {
        tutorial->update(frameMs);
        time += frameMs;
    }
    return time;
}

} // namespace

TEST(LevelTutorialScriptTest, TimedScriptsEndByAddingTheirOwnedTypeAfterTheirTime)
{
    const struct
    {
        s32 level;
        s32 ownedType;
        s32 endsAfterMs;
    } cases[] = {{5, 29, 810}, {17, 95, 2510}, {10017, 95, 2510}};
    // The scene of level 5 still runs at 800 ms and ends in the 81st frame, at 810.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        CTestLevel level(c.level);
        GLevelTutorial* tutorial = startScript(level);
        EXPECT_TRUE(tutorial->isScriptRunning());
        EXPECT_EQ(runScript(tutorial, 10000), c.endsAfterMs);
        EXPECT_FALSE(tutorial->isScriptRunning());
        EXPECT_EQ(level.countOwnedTypes(c.ownedType), 1);
        tutorial->release();
    }
}

TEST(LevelTutorialScriptTest, StartHidesTheHudAndLevelFiveAnnouncesTheBottle)
{
    CTestLevel level(5);
    GLevelTutorial* tutorial = startScript(level);
    for (const char* name :
         {"hero_human_button", "hero_golem_button", "hero_dragon_button", "hero_ghost_button"})
    {
        EXPECT_FALSE(level.hudChild(name)->isVisible()) << name;
    }
    EXPECT_TRUE(level.potionButtonsHidden);
    // That scene ends at 810 ms, so this covers all of it, and the list also proves that the
    // bottle is announced just once.
    runScript(tutorial, 2000);
    EXPECT_EQ(level.announcements, std::vector<std::string>{"bottle:3"});
    tutorial->release();
}

TEST(LevelTutorialScriptTest, LevelWithoutAScriptedSceneEndsItAtOnce)
{
    // Objects that start the script also stand on variants without a scene of their own.
    for (s32 number : {1, 1015, 1016, 1017})
    {
        SCOPED_TRACE(number);
        CTestLevel level(number);
        // The message is printed during startScript, so the capture has to begin before it.
        test::CStdoutCapture capture;
        GLevelTutorial* tutorial = startScript(level);
        EXPECT_FALSE(tutorial->isScriptRunning());
        EXPECT_FALSE(tutorial->isBlockingInput());
        EXPECT_NE(capture.text().find("has no scripted scene"), std::string::npos);
        tutorial->release();
    }
}

TEST(LevelTutorialScriptTest, LevelSixteenCountsDownAndExplodes)
{
    CTestLevel level(16);
    game::test::CTestObject* bomb = level.addObject(111, 4);
    CProbeNode* text = CTestLevel::addNode("text", bomb);
    // The parts are added before the start, because startScript itself writes the first count into
    // the text, ahead of any update.
    for (const char* part : {"image", "image1", "image2", "image3", "image4", "dust"})
    {
        CTestLevel::addNode(part, bomb);
    }
    GLevelTutorial* tutorial = startScript(level);
    EXPECT_EQ(core::CString(text->text), core::CString(". . .3"));
    EXPECT_TRUE(text->isVisible());
    std::vector<std::string> shown;
    s32 time = 0;
    while (tutorial->isScriptRunning() && time < 5000)
    {
        tutorial->update(10);
        time += 10;
        const std::string now = core::CString(text->text).cStr();
        // Only changes are kept, so 243 frames shrink to one entry for each count.
        if (shown.empty() || shown.back() != now)
        {
            shown.push_back(now);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{". . .3", ". . .2", ". . .1"}));
    // Three steps of just over 800 ms.
    EXPECT_EQ(time, 2430);
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(static_cast<CProbeNode*>(bomb->findChild(core::CNameId("dust"), 1))->lastState(), "work");
    EXPECT_EQ(level.countCue("2Set_Boom"), 1);
    EXPECT_EQ(level.countOwnedTypes(111), 1);
    tutorial->release();
}

TEST(LevelTutorialScriptTest, MissingObjectsArePassedOverAndTheScriptStillEnds)
{
    for (s32 number : {16, 31, 1040})
    {
        SCOPED_TRACE(number);
        CTestLevel level(number);
        test::CStdoutCapture capture;
        GLevelTutorial* tutorial = startScript(level);
        // A script that hangs makes runScript return 20000, so a smaller result proves that it
        // ended by itself.
        EXPECT_LT(runScript(tutorial, 20000), 20000);
        EXPECT_FALSE(tutorial->isScriptRunning());
        EXPECT_NE(capture.text().find("that part is passed over"), std::string::npos);
        tutorial->release();
    }
}

TEST(LevelTutorialScriptTest, LevelTenFortyReadiesThreeTimesThenExplodes)
{
    CTestLevel level(1040);
    game::test::CTestObject* robot = level.addObject(192, 2, core::CVector3d(300.0f, 200.0f, 5.0f));
    for (const char* part : {"image", "light", "dinamit"})
    {
        CTestLevel::addNode(part, robot);
    }
    CProbeNode* salute = CTestLevel::addNode("building_salut", level.hud);
    GLevelTutorial* tutorial = startScript(level);
    s32 time = 0;
    std::vector<s32> readyAt;
    while (tutorial->isScriptRunning() && time < 10000)
    {
        const s32 before = level.countCue("3Set_Robot_ready");
        tutorial->update(10);
        time += 10;
        if (level.countCue("3Set_Robot_ready") != before)
        {
            readyAt.push_back(time);
        }
    }
    // Each wait counts from the frame that ended the one before: 1010, then 1010 more, twice. The
    // last one takes 3010 ms, and 3030 + 3010 = 6040.
    EXPECT_EQ(readyAt, (std::vector<s32>{1010, 2020, 3030}));
    EXPECT_EQ(time, 6040);
    EXPECT_EQ(level.countCue("3Set_Robot_explosion"), 1);
    EXPECT_FALSE(robot->findChild(core::CNameId("dinamit"), 1)->isVisible());
    EXPECT_EQ(salute->lastState(), "work");
    // The salute hangs under the HUD, not the robot, so it has to be given the robot's x of 300;
    // its z becomes 1000 instead of the robot's 5.
    EXPECT_FLOAT_EQ(salute->getPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(salute->getPosition().z, 1000.0f);
    tutorial->release();
}
