/*
 * Checks how the game starts up and how it refuses to, using a fresh harness for each start so
 * that no files or state carry over. A test first chooses its files, either the sample data or a
 * small fixture map it edits, and then starts the game inside the test process. After that it
 * reads results from the controller, the device and the log. One test instead runs the built
 * program as a separate process, because only that shows the exit code and the printed error. The
 * last test checks the harness's own node lookups and presses, which other tests rely on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/device/Device.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TaskScheduler.h"
#include "game/app/GameController.h"
#include "game/app/LogosConfig.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

// The wide property is narrowed through a temporary string. Returning std::string copies the
// characters before that temporary is destroyed.
std::string caption(CGameHarness& game)
{
    return krv::core::CString(game.device()->getApplicationProperties()->getStringW("TitleCaption")).cStr();
}

// Runs the program in the harness's working folder and answers its exit code; the output goes to
// out.
int runProgram(CGameHarness& game, std::string& out)
{
    // The single quotes keep paths with spaces whole, and && stops the run if the folder cannot be
    // entered. Both variables are set for this one command only, so the test's own environment is
    // unchanged. KRV_GAME_PROGRAM is a string literal joined in by the preprocessor. The final
    // redirection sends error output into the same pipe, since popen reads standard output only.
    const std::string command = "cd '" + game.workingFolder() + "' && XDG_DATA_HOME='" + game.dataHome() +
                                "' KRV_VIDEO_DRIVER=null '" KRV_GAME_PROGRAM "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        // Exit codes run from 0 to 255, so -1 cannot be mistaken for one.
        return -1;
    }
    char buffer[512];
    // A line longer than 511 characters arrives in several pieces, which appending joins again.
    // Reading to the end before pclose keeps the program from blocking on a full pipe.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        out += buffer;
    }
    const int status = pclose(pipe);
    // WEXITSTATUS has a meaning only after a normal exit. Any other ending gives -1, so it cannot
    // pass for the 1 that a failed start must return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(GameStartTest, SampleDataStartsWithTheArchiveMountedAndTheCaptionFromTheDictionary)
{
    CGameHarness game;
    game.useSampleData();
    // An ASSERT, because the lines below dereference the controller and the device of a started
    // game.
    ASSERT_TRUE(game.start()) << game.log();
    game::GGameController* controller = game.controller();
    EXPECT_EQ(game::g_gameController, controller);
    EXPECT_EQ(caption(game), "Fenwhistle");
    // The logos are only in data.kca: they read only when the archive opened with the key.
    EXPECT_EQ(controller->getLogosConfig()->getLogoCount(), 2u);
    EXPECT_NE(game.activeScene(), nullptr);
    EXPECT_EQ(game.device()->getFileSystem()->getArchiveCount(), 2u);
    // The settings' keys never reach the log.
    EXPECT_FALSE(game.logContains("ProfilesCryptKey")) << game.log();
    EXPECT_FALSE(game.logContains("ArchiveKey")) << game.log();
}

TEST(GameStartTest, CaptionComesFromTheDictionaryOrStaysTheTitle)
{
    // The three outcomes of the title lookup: without a dictionary the plain title stays, with the
    // entry its text is used, and with a dictionary that lacks the entry the key itself shows
    // between percent signs.
    const struct
    {
        const char* name;
        const char* dictionary; // null: no dictionary file
        const char* caption;
    } cases[] = {
        {"no dictionary", nullptr, "Fenwhistle"},
        {"translated", "<Dictionary><s n=\"TitleName\">Test Title</s></Dictionary>", "Test Title"},
        {"key missing", "<Dictionary><s n=\"Other\">x</s></Dictionary>", "%TitleName%"},
    };
    for (const auto& c : cases)
    {
        CGameHarness game;
        FixtureFiles files = CGameHarness::minimalFixture();
        if (c.dictionary != nullptr)
        {
            // The map goes from a path in the working folder to the file's content, so this adds a
            // file the minimal fixture may not have.
            files["assets/strings/Dictionary.xml"] = c.dictionary;
        }
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << c.name;
        EXPECT_EQ(caption(game), c.caption) << c.name;
    }
}

TEST(GameStartTest, StartUpFailsWithoutTheFirstSceneOrTheSettings)
{
    // Each case breaks one thing in a fixture that otherwise starts: it either removes a file or
    // replaces the settings, and the other field is null. The logged text ties the failure to that
    // cause, so a start that fails for another reason does not pass.
    const struct
    {
        const char* name;
        const char* removed;
        const char* settings; // replaces the settings file when not null
        const char* logged;
    } cases[] = {
        {"no first scene", "assets/scenes/LogosScene.kscn", nullptr, "scenes/LogosScene.kscn"},
        {"no settings file", "settings.ini", nullptr, "Settings file \"settings.ini\" not found"},
        {"no archive key", nullptr, "ProfilesCryptKey = 0123456789\n", "gives no value for ArchiveKey"},
        {"empty profile key", nullptr, "ProfilesCryptKey =\nArchiveKey = abc\n",
         "gives no value for ProfilesCryptKey"},
        {"not a settings line", nullptr, "ProfilesCryptKey abc\n", "line 1: expected Name = Value"},
    };
    for (const auto& c : cases)
    {
        CGameHarness game;
        FixtureFiles files = CGameHarness::minimalFixture();
        if (c.removed != nullptr)
        {
            files.erase(c.removed);
        }
        if (c.settings != nullptr)
        {
            files["settings.ini"] = c.settings;
        }
        game.useFixture(files);
        EXPECT_FALSE(game.start()) << c.name;
        EXPECT_TRUE(game.logContains(c.logged)) << c.name << "\n" << game.log();
        // Only the "no archive key" case writes these digits. Its error has to name the missing
        // setting without repeating the value of the one that was given.
        if (c.settings != nullptr)
        {
            EXPECT_FALSE(game.logContains("0123456789")) << c.name;
        }
    }
}

TEST(GameStartTest, ProgramExitsWithOneAndSaysSoWhenStartUpFails)
{
    CGameHarness game;
    FixtureFiles files = CGameHarness::minimalFixture();
    files.erase("assets/scenes/LogosScene.kscn");
    // This only prepares the files. The harness's start is not called, since the separate process
    // does the starting.
    game.useFixture(files);
    std::string out;
    EXPECT_EQ(runProgram(game, out), 1) << out;
    EXPECT_NE(out.find("ERR: Failed to initialize game"), std::string::npos) << out;
}

TEST(GameStartTest, EngineComesUpInItsOrder)
{
    CGameHarness game;
    game.useFixture(CGameHarness::minimalFixture());
    ASSERT_TRUE(game.start());
    game::GGameController* controller = game.controller();
    ASSERT_NE(controller->getSceneManager(), nullptr);
    ASSERT_NE(controller->getOverlaySceneManager(), nullptr);
    EXPECT_TRUE(controller->getSceneManager()->getSortByDepth());
    EXPECT_TRUE(controller->getOverlaySceneManager()->getSortByDepth());
    // The cast turns the concrete scheduler into the interface pointer that the manager returns,
    // so both sides compare as the same type.
    EXPECT_EQ(controller->getSceneManager()->getScheduler(),
              static_cast<krv::core::ITaskScheduler*>(controller->getMainTaskScheduler()));
    EXPECT_EQ(controller->getOverlaySceneManager()->getScheduler(),
              static_cast<krv::core::ITaskScheduler*>(controller->getOverlayTaskScheduler()));
    // The first layout put the overlay manager at depth 0.
    EXPECT_EQ(controller->getOverlaySceneManager()->getPosition().z, 0.0f);
    // The common profile of a first run goes full screen.
    ASSERT_NE(game.commonProfile(), nullptr);
    EXPECT_TRUE(game.commonProfile()->getBool("FullScreen"));
    // The frame times the game asks for: one update of at most 200 ms per frame.
    game.runFrames(3, 40);
    // Each 40 ms frame is below the 200 ms cap and is counted whole: 3 x 40 = 120. The total also
    // shows that no time was counted before these frames.
    EXPECT_EQ(controller->getLastFrameMs(), 40);
    EXPECT_EQ(controller->getTotalMs(), 120);
}

// The handlers the start registers, by priority: the controller first, then the content manager,
// then the two schedulers and the main scene manager; the overlay scene manager is none (the
// overlay scheduler runs it). The folder is mounted before the archive, so it is searched first.
// The frame times: updates at least 10 ms apart, and at most 200 ms counted after a stall.
TEST(GameStartTest, StartRegistersHandlersMountsAndFrameTimes)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start());
    game::GGameController* controller = game.controller();
    // Finds a handler by its address in the device's list. The -100 stands for "not registered"
    // and differs from the priorities 0, 1 and 2 expected below.
    const auto priorityOf = [&](const krv::IEventHandler* handler)
    {
        const krv::core::CArray<krv::SDeviceEventHandler>& handlers = game.device()->getEventHandlers();
        for (krv::u32 i = 0; i < handlers.size(); ++i)
        {
            if (handlers[i].handler == handler)
                return handlers[i].priority;
        }
        return -100;
    };
    EXPECT_EQ(priorityOf(controller), 0);
    EXPECT_EQ(priorityOf(controller->getContentManager()), 1);
    EXPECT_EQ(priorityOf(controller->getMainTaskScheduler()), 2);
    EXPECT_EQ(priorityOf(controller->getOverlayTaskScheduler()), 2);
    EXPECT_EQ(priorityOf(controller->getSceneManager()), 2);
    EXPECT_EQ(priorityOf(controller->getOverlaySceneManager()), -100);

    krv::io::CVirtualFileSystem* files = game.device()->getFileSystem();
    ASSERT_EQ(files->getArchiveCount(), 2u);
    // Reduces a mount path to its last part, as the folder above it differs between runs. Trailing
    // slashes go first, otherwise "x/assets/" would give an empty name instead of "assets".
    const auto mounted = [&](krv::u32 index)
    {
        std::string path = krv::core::CString(files->getArchive(index)->getArchivePath()).cStr();
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        const std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    EXPECT_EQ(mounted(0), "assets");
    EXPECT_EQ(mounted(1), "data.kca");

    EXPECT_EQ(game.device()->getMinUpdateStep(), 10u);
    EXPECT_EQ(game.device()->getFixedUpdateStep(), 200u);
}

TEST(GameHarnessTest, FindsNodesTheirTextsAndStates)
{
    CGameHarness game;
    FixtureFiles files = CGameHarness::minimalFixture();
    // Replaces the first scene with a clickable panel that has a text node as its child, so the
    // nodes are there as soon as the game starts.
    files["assets/scenes/LogosScene.kscn"] = CGameHarness::sceneText(
        "SceneNode",
        CGameHarness::clickableText(
            "ControlNode", "Panel", 500, 300, "",
            CGameHarness::nodeText("TextNode", "Caption", "<stringw Name=\"Text\" Value=\"Hello\"/>")));
    game.useFixture(files);
    ASSERT_TRUE(game.start());
    EXPECT_NE(game.findNode("Panel"), nullptr);
    EXPECT_EQ(game.textOf("Caption"), "Hello");
    // The panel does not answer with its child's text, and a node without text or state gives an
    // empty string.
    EXPECT_EQ(game.textOf("Panel"), "");
    EXPECT_EQ(game.stateOf("Panel"), "");
    EXPECT_EQ(game.findNode("Missing"), nullptr);
    EXPECT_FALSE(game.press("Missing"));
    EXPECT_TRUE(game.press("Panel"));
    // A press that lands leaves no failure text, even right after the missed one above.
    EXPECT_TRUE(game.pressFailure().empty());
    // Hidden, it takes no click, and the harness says why.
    game.findNode("Panel")->setVisible(false);
    EXPECT_FALSE(game.press("Panel"));
    EXPECT_NE(game.pressFailure().find("hidden"), std::string::npos) << game.pressFailure();
}
