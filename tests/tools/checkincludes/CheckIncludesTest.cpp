/*
 * Runs the include check script on small source trees and compares its exit code and its whole
 * output with what each tree should give. A case lists files and the one finding expected, or an
 * empty text for a tree in order. The files are written to a scratch folder, the script runs on it
 * through a shell pipe, and the result comes back as one exit code and one text. The cases cover
 * the engine's layers, the game's layers and the border between the two.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/io/ScratchFolder.h"

namespace
{

namespace fs = std::filesystem;

struct SCheckResult
{
    // This value stays when the shell cannot be started, and it matches neither the 0 nor the 1
    // that the cases expect.
    int exitCode = -1;
    std::string output;
};

// Runs the include check over a tree of the given files (path, text) made in a scratch folder.
SCheckResult checkTree(const std::vector<std::pair<std::string, std::string>>& files)
{
    // The folder object stays in scope until the function returns, so the tree is there for as
    // long as the script runs.
    CScratchFolder scratch;
    for (const auto& [path, text] : files)
    {
        const fs::path file = scratch.path() / path;
        // Opening a file for writing does not create its folders, so they are made first. Files
        // that share a folder are no problem, as an existing one is accepted.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The source folder is a string literal joined in at compile time. The single quotes keep a
    // path with blanks in one piece. Sending errors to the same pipe means that a complaint from
    // the shell or the script also shows up in the compared output.
    const std::string command =
        "bash '" KRV_SOURCE_DIR "/tools/check-includes.sh' '" + scratch.path().string() + "' 2>&1";
    SCheckResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return result;
    }
    char buffer[512];
    // Each read takes at most 511 characters, so a longer line arrives in pieces and is joined
    // again here. Reading to the end before closing lets the script finish its output.
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        result.output += buffer;
    }
    // Closing the pipe waits for the shell and returns a wait status, from which the exit code has
    // to be taken out.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(CheckIncludes, LinesDownTheLayersPassAndAnyLineUpFails)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        // Empty when the tree is in order.
        const char* finding;
    };
    // The findings show the order the script keeps: core lies below platform, video below scene
    // and scene below device; in the game, objects lie below level, level below scenes, and app
    // below compose. A finding reads as file, line, folder, higher folder and header. When the
    // file's own folder is outside the order, no line is named, since the fault is not in one
    // include.
    const std::vector<SCase> cases = {
        {"own folder, lower folders and libraries",
         {{"engine/core/Types.h", "#pragma once\n#include <cstdint>\n"},
          {"engine/ui/TextNode.cpp", "#include \"engine/ui/TextNode.h\"\n#include \"engine/core/Types.h\"\n"
                                     "#include \"engine/video/opengl/GlDriver.h\"\n#include <vector>\n"}},
         ""},
        {"a file at the top of a tree composes the whole tree",
         {{"engine/Main.cpp", "#include \"engine/device/Device.h\"\n#include \"engine/core/Types.h\"\n"}},
         ""},
        {"a subfolder counts as its folder",
         {{"engine/video/opengl/GlDriver.cpp", "#include \"engine/video/VideoDriver.h\"\n"
                                               "#include \"engine/scene/SceneNode.h\"\n"}},
         "engine/video/opengl/GlDriver.cpp:2: video includes higher scene (engine/scene/SceneNode.h)"},
        {"one line up",
         {{"engine/core/Timer.cpp",
           "#include \"engine/core/Timer.h\"\n#include \"engine/platform/Clock.h\"\n"}},
         "engine/core/Timer.cpp:2: core includes higher platform (engine/platform/Clock.h)"},
        {"a test for a header up counts as a line up",
         {{"engine/scene/Scene.cpp", "#if __has_include(\"engine/device/MouseCursor.h\")\n#endif\n"}},
         "engine/scene/Scene.cpp:1: scene includes higher device (engine/device/MouseCursor.h)"},
        {"the engine includes the game",
         {{"engine/device/Device.cpp", "#  include \"game/app/GameController.h\"\n"}},
         "engine/device/Device.cpp:1: the engine includes the game (game/app/GameController.h)"},
        {"the game's layers, the composition on top, and the engine below the game",
         {{"game/compose/Screens.cpp", "#include \"game/scenes/Dialog.h\"\n#include \"game/level/Play.h\"\n"
                                       "#include \"game/objects/Node.h\"\n#include \"game/app/Base.h\"\n"},
          {"game/level/Play.cpp",
           "#include \"game/objects/ObjectLevel.h\"\n#include \"engine/scene/SceneNode.h\"\n"},
          {"game/main.cpp", "#include \"game/compose/Composition.h\"\n"}},
         ""},
        {"a map object includes the level",
         {{"game/objects/Node.cpp", "#include \"game/objects/Node.h\"\n#include \"game/level/Play.h\"\n"}},
         "game/objects/Node.cpp:2: objects includes higher level (game/level/Play.h)"},
        {"the level includes a screen",
         {{"game/level/Dialogs.cpp", "#include \"game/scenes/Dialog.h\"\n"}},
         "game/level/Dialogs.cpp:1: level includes higher scenes (game/scenes/Dialog.h)"},
        {"the application includes the composition",
         {{"game/app/Controller.cpp", "#include \"game/compose/Classes.h\"\n"}},
         "game/app/Controller.cpp:1: app includes higher compose (game/compose/Classes.h)"},
        {"a folder outside the order",
         {{"engine/extra/Thing.cpp", "#include \"engine/core/Types.h\"\n"}},
         "engine/extra/Thing.cpp: folder not in the include order of engine (extra)"},
        {"a header of a folder outside the order",
         {{"engine/ui/Node.cpp", "#include \"engine/widgets/Button.h\"\n"}},
         "engine/ui/Node.cpp:1: folder not in the include order of engine (engine/widgets/Button.h)"},
    };
    for (const SCase& c : cases)
    {
        const SCheckResult result = checkTree(c.files);
        // An empty finding marks a tree in order, where the script has to exit with 0 and print
        // nothing at all.
        if (*c.finding == '\0')
        {
            EXPECT_EQ(result.exitCode, 0) << c.name;
            EXPECT_EQ(result.output, "") << c.name;
        }
        else
        {
            EXPECT_EQ(result.exitCode, 1) << c.name;
            // The whole output is compared, not searched, so a second finding or a stray message
            // fails the case too.
            EXPECT_EQ(result.output, std::string(c.finding) + "\n") << c.name;
        }
    }
}

} // namespace
