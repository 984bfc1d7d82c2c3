// The real program played through the X server with the pointer and the keys of the XTest
// extension, as a person plays it: each screen is recognised by the program's log and by
// landmark colours of a screenshot at places the sample's scene files draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "game/app/GameController.h"
#include "tests/game/support/RunningProgram.h"

using game::test::CRunningProgram;

namespace
{

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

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
                        m_window = children[i];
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
    // The left button held from one point to another, as a slider's knob is dragged.
    void drag(int fromX, int fromY, int toX, int toY)
    {
        moveTo(fromX, fromY);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XFlush(m_display);
        pause(200);
        moveTo((fromX + toX) / 2, (fromY + toY) / 2);
        moveTo(toX, toY);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
        pause(300);
    }
    // The program's window resized as a window manager or the player would.
    void resizeWindow(int width, int height)
    {
        XResizeWindow(m_display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(m_display);
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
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

    // How many pixels of a design rectangle are dark (text on the light panels) and how many are
    // near the colour.
    struct SCount
    {
        int dark = 0, near = 0, all = 0;
    };
    SCount countPixels(int designX, int designY, int designWidth, int designHeight, const SColour& colour)
    {
        int x = 0, y = 0, right = 0, bottom = 0;
        toScreen(designX, designY, x, y);
        toScreen(designX + designWidth, designY + designHeight, right, bottom);
        SCount count;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y,
                                  static_cast<unsigned>(std::max(1, right - x)),
                                  static_cast<unsigned>(std::max(1, bottom - y)), AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            return count;
        }
        for (int j = 0; j < image->height; ++j)
        {
            for (int i = 0; i < image->width; ++i)
            {
                const unsigned long p = XGetPixel(image, i, j);
                const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff),
                          b = static_cast<int>(p & 0xff);
                count.dark += r + g + b < 300 ? 1 : 0;
                count.near += std::abs(r - colour.r) <= 40 && std::abs(g - colour.g) <= 40 &&
                                      std::abs(b - colour.b) <= 40
                                  ? 1
                                  : 0;
                ++count.all;
            }
        }
        XDestroyImage(image);
        return count;
    }

private:
    Display* m_display;
    Window m_window = 0;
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
const SColour GRASS{85, 150, 60};
const SColour SLIDER_FILL{73, 146, 49};
const SColour SLIDER_TRACK{26, 26, 26};
const SColour CHOSEN_FRAME{218, 216, 100};
const SColour BUBBLE{245, 240, 214};
const SColour SKILL_LOCKED{48, 40, 32};
const SColour SKILL_LEARNT{58, 97, 187};
const SColour FIRE_SKILL{155, 98, 92};

// A line of text on a light panel: some dark pixels, the rest mostly the panel.
bool textOnPanel(const CPlayer::SCount& count)
{
    return count.dark > 60 && count.near > count.all / 2;
}

std::string describe(const CPlayer::SCount& c)
{
    return std::to_string(c.dark) + " dark, " + std::to_string(c.near) + " of the panel, of " +
           std::to_string(c.all);
}

size_t countOf(const std::string& text, const std::string& what, size_t from)
{
    size_t count = 0;
    for (size_t at = text.find(what, std::min(from, text.size())); at != std::string::npos;
         at = text.find(what, at + what.size()))
    {
        ++count;
    }
    return count;
}

// The map's level button, its briefing and the briefing's Play; the level waits for its first
// click, which a click on empty grass gives.
void startLevel(CRunningProgram& program, CPlayer& player, size_t& at, int buttonX, int buttonY)
{
    player.click(buttonX, buttonY);
    pause(1500);
    player.click(buttonX, buttonY);
    pause(6000);
    EXPECT_TRUE(near(player.colourAt(975, 712), BUTTON))
        << "briefing " << describe(player.colourAt(975, 712));
    player.click(1066, 712);
    at = program.waitForLog("GAME PLAY SCENE POST", at, 10000);
    ASSERT_NE(at, 0u) << "the briefing's Play did not start the level";
    pause(5000);
    player.click(683, 200);
}

// The results' Continue, and the map's announcements closed with a click each (after level 1 the
// sample tells five buildings and the new kind of level in turn); a click on the map's empty grass
// once they are closed does nothing.
void continueToMap(CPlayer& player)
{
    pause(3000);
    EXPECT_TRUE(near(player.colourAt(683, 120), PANEL)) << "results " << describe(player.colourAt(683, 120));
    player.click(822, 702);
    pause(6000);
    for (int i = 0; i < 8; ++i)
    {
        player.click(683, 400);
        pause(2000);
    }
}

// Level 2: the build place under its bubble, the build panel with its prices, the farm chosen
// and framed, one click on Build taken once; the pause menu's options with their sliders and
// the restart question in front of the menu, answered No; the second farm wins the level.
void playLevelTwo(CRunningProgram& program, CPlayer& player, size_t& at)
{
    startLevel(program, player, at, 369, 560);
    // The bubble of the hovered build place leaves the place itself to the click.
    player.moveTo(440, 594);
    pause(1500);
    player.click(440, 594);
    at = program.waitForLog("OnEventSceneNotifyPress 1 build_place", at, 5000);
    ASSERT_NE(at, 0u) << "the build place took no click under its bubble";
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(683, 600), PANEL))
        << "build panel " << describe(player.colourAt(683, 600));
    const CPlayer::SCount prices = player.countPixels(543, 497, 280, 60, PANEL);
    EXPECT_TRUE(textOnPanel(prices)) << "the kinds' prices " << describe(prices);
    player.click(624, 465);
    at = program.waitForLog("OnEventSceneNotifyPress farm_button", at, 5000);
    ASSERT_NE(at, 0u) << "the farm's button took no click";
    pause(800);
    EXPECT_TRUE(near(player.colourAt(601, 465), CHOSEN_FRAME))
        << "the chosen farm is not framed " << describe(player.colourAt(601, 465));
    const size_t beforeBuild = program.log().size();
    player.click(593, 660);
    pause(2500);
    EXPECT_EQ(countOf(program.log(), "OnEventSceneNotifyPress ok_building_button", beforeBuild), 1u)
        << "one click on Build";
    EXPECT_FALSE(near(player.colourAt(683, 600), PANEL)) << "the build panel stayed open";

    // The pause menu, its options with their sliders, back.
    player.click(1135, 724);
    at = program.waitForLog("menu_button", at, 5000);
    ASSERT_NE(at, 0u) << "the HUD's Menu took no click";
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(590, 371), BUTTON))
        << "pause menu " << describe(player.colourAt(590, 371));
    player.click(683, 371);
    at = program.waitForLog("OptionsButton", at, 5000);
    ASSERT_NE(at, 0u) << "the pause menu's Options took no click";
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(650, 199), SLIDER_FILL))
        << "sound slider " << describe(player.colourAt(650, 199));
    EXPECT_TRUE(near(player.colourAt(900, 199), SLIDER_TRACK))
        << "sound slider " << describe(player.colourAt(900, 199));
    player.drag(795, 199, 650, 199);
    EXPECT_TRUE(near(player.colourAt(720, 199), SLIDER_TRACK))
        << "the dragged knob left the fill " << describe(player.colourAt(720, 199));
    player.click(683, 592);
    at = program.waitForLog("Options destruct", at, 5000);
    ASSERT_NE(at, 0u) << "Back did not leave the options";
    pause(1500);

    // Restart asks in front of the pause menu, its question readable; No goes back to the menu.
    player.click(683, 282);
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(590, 371), PANEL))
        << "the restart question is not in front " << describe(player.colourAt(590, 371));
    const CPlayer::SCount question = player.countPixels(433, 290, 250, 25, PANEL);
    EXPECT_TRUE(textOnPanel(question)) << "the restart question " << describe(question);
    player.click(822, 461);
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(590, 371), BUTTON))
        << "No did not go back to the pause menu " << describe(player.colourAt(590, 371));
    player.click(683, 191);
    const size_t won = program.waitForLog("MEDAL", at, 40000);
    ASSERT_NE(won, 0u) << "level 2 was not won by its second farm";
    at = won;
    continueToMap(player);
}

// The hero book: the skills page, a skill learnt, the reset question in front of the book and
// answered Yes, which forgets the skill; learnt again for level 3.
void playHeroBook(CRunningProgram& program, CPlayer& player, size_t& at)
{
    player.click(1115, 87);
    pause(3000);
    player.click(915, 52);
    at = program.waitForLog("press:SkillButton", at, 5000);
    ASSERT_NE(at, 0u) << "the hero book's skills tab took no click";
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(228, 405), SKILL_LOCKED)) << describe(player.colourAt(228, 405));
    player.click(255, 430);
    player.click(895, 670);
    at = program.waitForLog("press:LearnButton", at, 5000);
    ASSERT_NE(at, 0u) << "Learn took no click";
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(228, 405), SKILL_LEARNT))
        << "the skill is not shown learnt " << describe(player.colourAt(228, 405));
    player.click(1095, 670);
    at = program.waitForLog("press:ResetSkillsButton", at, 5000);
    ASSERT_NE(at, 0u) << "Reset took no click";
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(555, 350), PANEL))
        << "the reset question is not in front of the book " << describe(player.colourAt(555, 350));
    const CPlayer::SCount question = player.countPixels(433, 290, 190, 25, PANEL);
    EXPECT_TRUE(textOnPanel(question)) << "the reset question " << describe(question);
    player.click(543, 461);
    pause(2000);
    EXPECT_TRUE(near(player.colourAt(555, 350), FIRE_SKILL))
        << "the question did not close " << describe(player.colourAt(555, 350));
    EXPECT_TRUE(near(player.colourAt(228, 405), SKILL_LOCKED))
        << "Yes did not reset the skill " << describe(player.colourAt(228, 405));
    player.click(255, 430);
    player.click(895, 670);
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(228, 405), SKILL_LEARNT)) << describe(player.colourAt(228, 405));
    player.click(1105, 52);
    pause(4000);
}

// Level 3: the dam's bubble shown on hover and gone when the pointer leaves, the hero's forms,
// the spring's mana and the learnt skill's bubble and cast; the window resized by the system,
// after which the trees are still hit where they are drawn; the flower and the dam win it.
void playLevelThree(CRunningProgram& program, CPlayer& player, size_t& at)
{
    startLevel(program, player, at, 510, 608);
    player.moveTo(700, 504);
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(700, 400), BUBBLE))
        << "the dam's bubble " << describe(player.colourAt(700, 400));
    player.moveTo(1000, 250);
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(700, 400), GRASS))
        << "the dam's bubble stayed after the pointer left " << describe(player.colourAt(700, 400));
    for (const auto& form : {std::pair{425, "hero_golem_button"}, std::pair{485, "hero_dragon_button"},
                             std::pair{365, "hero_human_button"}})
    {
        player.click(form.first, 664);
        at = program.waitForLog(form.second, at, 5000);
        ASSERT_NE(at, 0u) << form.second << " took no click";
        pause(800);
    }
    player.click(460, 608);
    at = program.waitForLog("OnEventSceneNotifyPress 2 mana", at, 5000);
    ASSERT_NE(at, 0u) << "the mana spring took no click";
    pause(4000);
    // The skill's bubble stands above its button, on the screen.
    player.moveTo(356, 714);
    pause(1500);
    EXPECT_TRUE(near(player.colourAt(480, 600), BUBBLE))
        << "the skill's bubble " << describe(player.colourAt(480, 600));
    player.click(356, 714);
    at = program.waitForLog("human_skill_speedUp_button", at, 5000);
    ASSERT_NE(at, 0u) << "the skill took no click";
    player.moveTo(1000, 250);
    pause(1000);

    const int width = player.width(), height = player.height();
    player.resizeWindow(1000, 600);
    pause(2500);
    ASSERT_TRUE(player.findWindow(1000));
    player.click(460, 400);
    at = program.waitForLog("tree_field", at, 5000);
    EXPECT_NE(at, 0u) << "after a resize to " << player.width() << " x " << player.height()
                      << " the drawn trees took no click";
    if (player.width() != width || player.height() != height)
    {
        player.resizeWindow(width, height);
        pause(2500);
        ASSERT_TRUE(player.findWindow(1000));
    }
    player.click(720, 640);
    at = program.waitForLog("red_flower", at, 5000);
    EXPECT_NE(at, 0u) << "the flower took no click";
    size_t won = 0;
    for (int round = 0; round < 12 && won == 0; ++round)
    {
        pause(3000);
        player.click(700, 504);
        won = program.waitForLog("MEDAL", at, 0);
    }
    won = won != 0 ? won : program.waitForLog("MEDAL", at, 30000);
    ASSERT_NE(won, 0u) << "level 3 was not won by the dam";
    at = won;
    continueToMap(player);
}

// The achievements: the second page's first cards, earned by the three levels, show their
// titles.
void seeAchievements(CPlayer& player)
{
    player.click(1115, 157);
    pause(3000);
    player.click(1153, 690);
    pause(2000);
    for (const int x : {184, 388})
    {
        const CPlayer::SCount title = player.countPixels(x, 185, 180, 25, SColour{180, 200, 220});
        EXPECT_GT(title.dark, 60) << "the card at " << x << " shows no title " << describe(title);
    }
    player.click(1100, 52);
    pause(3000);
}

} // namespace

TEST(GameXInputDisplayTest, APersonPlaysFromTheNameEntryThroughTheCampaignAndQuitsWithTheMouse)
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
        CRunningProgram program(home, home + "/program.log");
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
        // The results, then the map with its announcements closed.
        continueToMap(player);
        playLevelTwo(program, player, at);
        ASSERT_FALSE(HasFatalFailure());
        playHeroBook(program, player, at);
        ASSERT_FALSE(HasFatalFailure());
        playLevelThree(program, player, at);
        ASSERT_FALSE(HasFatalFailure());
        seeAchievements(player);
        // The map's MENU leads to the main menu.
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
