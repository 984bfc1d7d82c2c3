// The real program played through the X server with the pointer and the keys of the XTest
// extension, as a person plays it: each screen is recognised by the program's log and by
// landmark colours of a screenshot at places the sample's scene files draw.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "game/app/GameController.h"

namespace
{

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The program in the sample data folder with a user folder of its own, its log (stdout and
// stderr) in a file.
class CProgram
{
public:
    CProgram(const std::string& home, const std::string& logFile) : m_logFile(logFile)
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || chdir(KRV_GAME_DATA_DIR) != 0)
            {
                _exit(126);
            }
            dup2(out, 1);
            dup2(out, 2);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            unsetenv("KRV_VIDEO_DRIVER");
            execl(KRV_GAME_PROGRAM, KRV_GAME_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~CProgram()
    {
        if (running())
        {
            kill(m_pid, SIGTERM);
        }
        wait();
    }

    bool running()
    {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) != 0)
        {
            m_pid = -1;
        }
        return m_pid > 0;
    }
    void wait()
    {
        if (m_pid > 0)
        {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    std::string log() const
    {
        std::ifstream in(m_logFile, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Waits until the log holds the text after the first `from` characters; the log's length
    // then (0 when it did not come).
    size_t waitForLog(const std::string& text, size_t from, int limitMs)
    {
        for (int waited = 0; waited <= limitMs; waited += 100)
        {
            const std::string now = log();
            const size_t at = now.find(text, std::min(from, now.size()));
            if (at != std::string::npos)
            {
                return at + text.size();
            }
            pause(100);
        }
        return 0;
    }

private:
    std::string m_logFile;
    pid_t m_pid = -1;
};

struct SColour
{
    int r, g, b;
};

// The X side: the program's window, the pointer and keys through XTest, and screenshots.
class CPlayer
{
public:
    CPlayer() : m_display(XOpenDisplay(nullptr)) {}
    ~CPlayer()
    {
        if (m_display != nullptr)
        {
            XCloseDisplay(m_display);
        }
    }
    bool ready() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return m_display != nullptr && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }

    // The largest viewable window on the screen: the program's (no window manager runs).
    bool findWindow(int limitMs)
    {
        for (int waited = 0; waited <= limitMs; waited += 200)
        {
            Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
            unsigned count = 0;
            long best = 0;
            if (XQueryTree(m_display, root, &root, &parent, &children, &count))
            {
                for (unsigned i = 0; i < count; ++i)
                {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable &&
                        static_cast<long>(a.width) * a.height > best && a.width > 300)
                    {
                        Window child = 0;
                        XTranslateCoordinates(m_display, children[i], root, 0, 0, &m_x, &m_y, &child);
                        m_width = a.width;
                        m_height = a.height;
                        best = static_cast<long>(a.width) * a.height;
                    }
                }
                XFree(children);
            }
            if (best > 0)
            {
                return true;
            }
            pause(200);
        }
        return false;
    }

    // A point of the design screen (1366 x 768, the sample's scene files) on the X screen.
    void toScreen(int designX, int designY, int& x, int& y)
    {
        const game::GGameController::SLayout layout =
            game::GGameController::computeLayout(m_width, m_height, false);
        x = m_x + static_cast<int>(layout.x + static_cast<float>(designX) * layout.scaleX);
        y = m_y + static_cast<int>(layout.y + static_cast<float>(designY) * layout.scaleY);
    }

    void moveTo(int designX, int designY)
    {
        int x = 0, y = 0;
        toScreen(designX, designY, x, y);
        XTestFakeMotionEvent(m_display, -1, x, y, 0);
        XFlush(m_display);
        pause(300);
    }
    void click(int designX, int designY)
    {
        moveTo(designX, designY);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XFlush(m_display);
        pause(100);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
        pause(300);
    }
    void key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XFlush(m_display);
        pause(60);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XFlush(m_display);
        pause(200);
    }

    // The mean colour of a 9 x 9 square of the screen around a design point.
    SColour colourAt(int designX, int designY)
    {
        int x = 0, y = 0;
        toScreen(designX, designY, x, y);
        SColour mean{0, 0, 0};
        XImage* image =
            XGetImage(m_display, DefaultRootWindow(m_display), x - 4, y - 4, 9, 9, AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            return {-1, -1, -1};
        }
        for (int j = 0; j < 9; ++j)
        {
            for (int i = 0; i < 9; ++i)
            {
                const unsigned long p = XGetPixel(image, i, j);
                mean.r += static_cast<int>((p >> 16) & 0xff);
                mean.g += static_cast<int>((p >> 8) & 0xff);
                mean.b += static_cast<int>(p & 0xff);
            }
        }
        XDestroyImage(image);
        return {mean.r / 81, mean.g / 81, mean.b / 81};
    }

private:
    Display* m_display;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

// A landmark: near that colour (each channel within the tolerance, which llvmpipe's filtering
// and the placeholder art's gradients stay inside).
bool near(const SColour& seen, const SColour& expected, int tolerance = 40)
{
    return std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
           std::abs(seen.b - expected.b) <= tolerance;
}

std::string describe(const SColour& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The sample's placeholder art: the pale panels, the brown buttons and the two toggle faces.
const SColour PANEL{232, 216, 176};
const SColour BUTTON{80, 50, 22};
const SColour TOGGLE_ON{33, 89, 178};
const SColour TOGGLE_OFF{178, 46, 33};

} // namespace

TEST(GameXInputDisplayTest, APersonPlaysFromTheNameEntryToLevelOneAndQuitsWithTheMouse)
{
    CPlayer player;
    if (!player.ready())
    {
        GTEST_SKIP() << "no X display with the XTest extension";
    }
    const std::string home =
        std::filesystem::temp_directory_path() / ("krvgame-xinput-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    {
        CProgram program(home, home + "/program.log");
        ASSERT_TRUE(player.findWindow(20000)) << "no program window";
        // The first start: the name entry over the player list, once the logos and loading are by.
        size_t at = program.waitForLog("Window focus", 0, 30000);
        ASSERT_NE(at, 0u) << program.log();
        pause(8000);
        ASSERT_TRUE(player.findWindow(1000));
        EXPECT_TRUE(near(player.colourAt(683, 380), PANEL)) << describe(player.colourAt(683, 380));
        EXPECT_TRUE(near(player.colourAt(543, 470), BUTTON)) << describe(player.colourAt(543, 470));

        // Name entry: the offered name, confirmed with its OK; then the player list's OK.
        player.click(543, 461);
        pause(1500);
        EXPECT_TRUE(near(player.colourAt(683, 300), PANEL))
            << "player list " << describe(player.colourAt(683, 300));
        player.click(523, 531);
        pause(2500);
        // The main menu: its Play button.
        EXPECT_TRUE(near(player.colourAt(590, 268), BUTTON))
            << "main menu " << describe(player.colourAt(590, 268));

        // Options: the tutorial toggle off and on again, then back.
        player.click(683, 336);
        at = program.waitForLog("OptionsButton", at, 5000);
        ASSERT_NE(at, 0u) << "Options did not open";
        pause(1500);
        EXPECT_TRUE(near(player.colourAt(792, 492), TOGGLE_ON)) << describe(player.colourAt(792, 492));
        player.click(830, 500);
        pause(800);
        EXPECT_TRUE(near(player.colourAt(792, 492), TOGGLE_OFF)) << describe(player.colourAt(792, 492));
        player.click(830, 500);
        pause(800);
        EXPECT_TRUE(near(player.colourAt(792, 492), TOGGLE_ON)) << describe(player.colourAt(792, 492));
        player.click(683, 592);
        at = program.waitForLog("Options destruct", at, 5000);
        ASSERT_NE(at, 0u) << "Back did not leave the options";
        pause(1500);

        // Play: the opening cartoon, skipped with its button, then the map.
        player.click(683, 252);
        at = program.waitForLog("GameButton", at, 5000);
        ASSERT_NE(at, 0u) << "Play did not start the game";
        pause(3000);
        player.click(1106, 722);
        at = program.waitForLog("press", at, 5000);
        ASSERT_NE(at, 0u) << "the cartoon's Skip took no click";
        pause(6000);
        // The map: level 1's button, then its briefing's Play.
        player.click(220, 620);
        pause(6000);
        EXPECT_TRUE(near(player.colourAt(975, 712), BUTTON))
            << "briefing " << describe(player.colourAt(975, 712));
        player.click(1066, 712);
        at = program.waitForLog("GAME PLAY SCENE POST", at, 10000);
        ASSERT_NE(at, 0u) << "the briefing's Play did not start level 1";
        pause(5000);

        // Level 1: the vein and the pumpkins clicked until ten metal win it.
        player.click(520, 450);
        at = program.waitForLog("metal_field", at, 5000);
        ASSERT_NE(at, 0u) << "the metal vein took no click";
        size_t won = 0;
        for (int round = 0; round < 20 && won == 0; ++round)
        {
            player.click(400, 540);
            pause(2500);
            player.click(520, 450);
            pause(2500);
            won = program.waitForLog("MEDAL", at, 0);
        }
        ASSERT_NE(won, 0u) << "level 1 was not won";
        at = won;
        pause(3000);
        // The results: their panel, then Continue to the map.
        EXPECT_TRUE(near(player.colourAt(683, 120), PANEL))
            << "results " << describe(player.colourAt(683, 120));
        player.click(822, 702);
        pause(6000);
        // The announcements on the map close on a click; then MENU leads to the main menu.
        for (int i = 0; i < 4; ++i)
        {
            player.click(683, 400);
            pause(2000);
        }
        player.click(280, 720);
        pause(3000);
        EXPECT_TRUE(near(player.colourAt(590, 268), BUTTON))
            << "main menu " << describe(player.colourAt(590, 268));

        // Esc asks whether to quit; Yes ends the program.
        player.key(XK_Escape);
        pause(1500);
        EXPECT_TRUE(near(player.colourAt(683, 300), PANEL))
            << "quit question " << describe(player.colourAt(683, 300));
        player.click(542, 460);
        at = program.waitForLog("closeDevice() was called", at, 10000);
        EXPECT_NE(at, 0u) << "Yes did not quit";
        for (int waited = 0; waited < 10000 && program.running(); waited += 100)
        {
            pause(100);
        }
        EXPECT_FALSE(program.running()) << "the program did not end";
    }
    std::filesystem::remove_all(home);
}
