// The menu screens of the sample as a player sees them, read back from the Direct3D 9 stand-in
// (which draws into memory): nothing of a screen goes under its neighbour by chance, the texts
// stand out from what is behind them, and each control shows its picture.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "game/scenes/OptionsScene.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;
using game::test::drawnNodes;
using game::test::drawnPixels;

namespace
{

// The tests send this code through keyUp alone, with no press before it, and expect the release by
// itself to leave the options or open the pause menu.
constexpr krv::s32 KEY_ESCAPE = 27;
// Legible text: a contrast of at least 4.5 to 1 against what is behind it.
constexpr double LEGIBLE = 4.5;
// The bound is strict: a picture passes with 2001 pixels drawn and fails with 2000, which is a
// little less than a solid square of 45 by 45. Buttons, toggles and the marked row of the player
// list are all held to it.
constexpr int PICTURE_PIXELS = 2000;

krv::core::CNameId nameOf(const char* name)
{
    return krv::core::CNameId(krv::core::CString(name));
}

// The part of the control's template of that name.
krv::scene::CBaseNode* templatePart(krv::scene::CBaseNode* node, const char* part)
{
    // The result is null for a node that is not a control, for a control without a template root,
    // and when no part has that name, so callers that go on to use the part assert on it first.
    auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(node);
    return control != nullptr && control->getTemplateRoot() != nullptr
               ? control->getTemplateRoot()->findChild(nameOf(part), -1)
               : nullptr;
}

// Every text the active screen draws is legible, and no two of its pictures or texts stand at
// one depth where they overlap.
void expectScreenLegible(CGameHarness& game, const std::string& screen)
{
    // The trace puts the screen's name on each failure below, which matters because one test runs
    // this check for several screens.
    SCOPED_TRACE(screen);
    krv::scene::CSceneNode* scene = game.activeScene();
    // A fatal assertion in a helper returns from the helper only. The calling test carries on with
    // its next line, so later steps cannot count on this check having passed.
    ASSERT_NE(scene, nullptr);
    // Comparing with the empty string, rather than testing for emptiness, makes a failure print
    // what was found.
    EXPECT_EQ(game::test::tiesOfDepth(scene), "");
    int texts = 0;
    for (const auto& drawn : drawnNodes(scene))
    {
        auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(drawn.node);
        if (text == nullptr)
        {
            continue;
        }
        ++texts;
        // This is a non-fatal check, so one run reports every text that is too faint, each with
        // its path, instead of stopping at the first.
        EXPECT_GE(game::test::textContrast(game, text), LEGIBLE) << drawn.path;
    }
    // Without this count a screen that draws no text at all would pass, since the loop would have
    // checked nothing.
    EXPECT_GT(texts, 0);
}

// Each name is looked up in the active scene, and the "Image" part of that button's template is
// measured, not the whole button, so a label drawn over a lost picture does not count for it. The
// first button without such a part ends the check for those after it.
void expectButtonsDrawn(CGameHarness& game, const std::vector<const char*>& buttons)
{
    for (const char* name : buttons)
    {
        SCOPED_TRACE(name);
        krv::scene::CBaseNode* picture = templatePart(game.findNode(name), "Image");
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(drawnPixels(game, picture), PICTURE_PIXELS);
    }
}

// The main menu is checked against this list twice, on arrival and again after other screens have
// closed over it, so both rounds ask for the same pictures.
const std::vector<const char*> MENU_BUTTONS = {"GameButton", "OptionsButton", "AuthorsButton",
                                               "ChangeLoginButton", "QuitButton"};

} // namespace

// The same greeting and button checks run before and after a round trip through the options and
// the player list. The second round is the point of the test: it shows that the pictures are still
// drawn once those screens have gone, and that the greeting follows the change of player.
TEST(MenuScreensLookTest, TheMainMenuGreetsThePlayerAndKeepsItsPicturesWhenScreensCloseOverIt)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    game.runFrames(20);
    EXPECT_EQ(game.displayTextOf("WelcomeText"), "Welcome, Ann!");
    // The right string can be set on a node that is never drawn, so the pixels are counted as well
    // as the text compared.
    EXPECT_GT(drawnPixels(game, game.findNode("WelcomeText")), 200);
    expectButtonsDrawn(game, MENU_BUTTONS);
    expectScreenLegible(game, "main menu");

    // The options and the player list close over it; the list makes Bob the player.
    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(game.runUntilScene("GOptionsScene", 1000));
    game.keyUp(KEY_ESCAPE);
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 1000));
    // Bob is added before the player list is opened, so the list already has his row when it
    // arrives.
    ASSERT_TRUE(game.profiles()->addProfile(u"Bob"));
    ASSERT_TRUE(game.press("ChangeLoginButton"));
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000));
    game.runFrames(10);
    auto* list = krv::scene::nodeCast<krv::scene::CListNode>(game.findNode("PlayersList"));
    ASSERT_NE(list, nullptr);
    // Rows count from zero. Ann came with the start of the game and Bob after her, so row 1 is
    // Bob; the greeting checked at the end confirms it.
    list->selectItem(1, true);
    ASSERT_TRUE(game.press("OkButton"));
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 1000));
    game.runFrames(20);
    EXPECT_EQ(game.displayTextOf("WelcomeText"), "Welcome, Bob!");
    EXPECT_GT(drawnPixels(game, game.findNode("WelcomeText")), 200);
    expectButtonsDrawn(game, MENU_BUTTONS);
}

TEST(MenuScreensLookTest, TheMainMenuOnTheWideScreenIsReadBackPastTheHeadlessDisplaysWidth)
{
    // The Direct3D 9 stand-in's headless display is 1024 x 768; the game's own 1366 x 768 screen
    // is drawn and read back to its right edge all the same.
    CGameHarness game;
    game::test::drawIntoMemory(game);
    // The size is chosen before the game starts, and the captured frame's width is later compared
    // with it.
    game.useScreenSize(1366, 768);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    game.runFrames(20);
    game.renderFrame();
    krv::video::IVideoDriver* driver = game.device()->getVideoDriver();
    krv::CReferenceHolder<krv::video::CSoftwareImage> frame(driver->captureScreen());
    ASSERT_TRUE(frame);
    // The width is asserted because the loop below reads columns up to 1364, which a frame of only
    // 1024 columns would not have.
    ASSERT_EQ(frame->getSize().width, 1366);
    int drawnRight = 0;
    // Every fourth pixel is sampled in both directions: 192 rows of 86 columns, 16512 samples in
    // the band right of column 1024. More than 1000 of them, about 6 in 100, must be other than
    // black.
    for (krv::s32 y = 0; y < 768; y += 4)
    {
        for (krv::s32 x = 1024; x < 1366; x += 4)
        {
            // The mask drops the alpha byte, so an opaque black pixel counts as not drawn.
            drawnRight += (frame->getPixel(x, y).color & 0xFFFFFFu) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(drawnRight, 1000);
}

TEST(MenuScreensLookTest, TheMenuScreensAndQuestionsAreLegible)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    game.device()->getDisplayModeList()->setDesktopMode(1920, 1080, 32);
    // The order of the rows matters, because each button is pressed on whatever screen the row
    // before left active. The first three belong to the main menu, while "NewPlayerButton" is
    // pressed on the player list that the third row opened.
    const struct
    {
        const char* screen;
        const char* button;
        const char* sceneClass;
    } screens[] = {
        {"options", "OptionsButton", "GOptionsScene"},
        {"quit question", "QuitButton", "GQuitScene"},
        {"player list", "ChangeLoginButton", "GSelectPlayerScene"},
        {"name entry", "NewPlayerButton", "GSelectPlayerInputNameScene"},
    };
    for (const auto& s : screens)
    {
        ASSERT_TRUE(game.press(s.button)) << s.screen;
        ASSERT_TRUE(game.runUntilScene(s.sceneClass, 1000)) << s.screen;
        game.runFrames(20);
        expectScreenLegible(game, s.screen);
        // The class names are plain character pointers; wrapping them in std::string makes the
        // comparison one of text, not of addresses. These two screens are closed so that the next
        // row finds the main menu again, while the player list stays open for the name entry.
        if (std::string(s.sceneClass) == "GOptionsScene" || std::string(s.sceneClass) == "GQuitScene")
        {
            game.keyUp(KEY_ESCAPE);
            ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 1000)) << s.screen;
            game.runFrames(10);
        }
    }
    // The delete question over the player list.
    ASSERT_TRUE(game.press("CancelButton"));
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000));
    ASSERT_TRUE(game.press("DeletePlayerButton"));
    ASSERT_TRUE(game.runUntilScene("GDeletePlayerScene", 1000));
    game.runFrames(20);
    expectScreenLegible(game, "delete question");
}

TEST(MenuScreensLookTest, ThePauseMenuAndItsOptionsAreLegibleAndTheOptionsHaveTheirControls)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_NE(game.enterSampleLevel(0, u"Ann"), nullptr) << game.log();
    game.device()->getDisplayModeList()->setDesktopMode(1920, 1080, 32);
    // The tutorial is switched off in the profile before the options are opened, which gives the
    // toggle at the end of the test a known start.
    game.playerProfile()->setBool("TutorialActive", false);
    game.runFrames(5);
    game.keyUp(KEY_ESCAPE);
    ASSERT_TRUE(game.runUntilScene("GGameMenuScene", 2000));
    game.runFrames(20);
    expectScreenLegible(game, "pause menu");
    expectButtonsDrawn(game, {"ResumeButton", "RestartButton", "OptionsButton", "MainMenuButton"});

    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(game.runUntilScene("GOptionsScene", 1000));
    game.runFrames(20);
    expectScreenLegible(game, "options in a level");
    auto* options = krv::scene::nodeCast<game::GOptionsScene>(game.activeScene());
    // The two sliders are held to the same parts, and each part is counted by itself, so a knob
    // that is drawn cannot stand in for a track or fill that is not.
    for (krv::scene::CSliderNode* slider : {options->getSoundSlider(), options->getMusicSlider()})
    {
        ASSERT_NE(slider, nullptr);
        for (const char* part : {"SlidingArea", "Bg1", "Knob"})
        {
            EXPECT_GT(drawnPixels(game, templatePart(slider, part)), 100) << part;
        }
    }
    // The tutorial, off, is switched on and off again there.
    krv::scene::CButtonNode* tutorial = options->getTutorialButton();
    ASSERT_NE(tutorial, nullptr);
    // The values are what is expected after each press: the toggle starts off, the first press
    // must turn it on and the second off again.
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on);
        ASSERT_TRUE(game.press("TutorialButton"));
        game.runFrames(5);
        EXPECT_EQ(game::GOptionsScene::isToggleOn(tutorial), on);
        // The button's look and the stored value are checked separately, since either could change
        // without the other.
        EXPECT_EQ(game.playerProfile()->getBool("TutorialActive"), on);
        // The part is looked up anew after each press, because a toggle's sprites are replaced
        // when its template changes.
        EXPECT_GT(drawnPixels(game, templatePart(tutorial, "Picture")), PICTURE_PIXELS);
    }
}

TEST(MenuScreensLookTest, TheTogglesShowOnAndOffAndTakeThePointerInBothStates)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    game.device()->getDisplayModeList()->setDesktopMode(1920, 1080, 32);
    // The setting is written before the options open, so the first round of the loop below meets
    // the toggle switched off.
    game.playerProfile()->setBool("WindowsCursor", false);
    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(game.runUntilScene("GOptionsScene", 1000));
    game.runFrames(20);
    auto* options = krv::scene::nodeCast<game::GOptionsScene>(game.activeScene());
    krv::scene::CButtonNode* cursor = options->getCursorButton();
    ASSERT_NE(cursor, nullptr);

    // Off, then on, then off again: each time the picture of its state is drawn, the toggle's
    // whole area takes the pointer, and a press turns it over.
    // The pictures' names: the sprites themselves go with each change of template.
    std::string pictures[2];
    // The press at the end of each round prepares the state the next round expects. The third
    // round shows that the way back to off works too, and its press leaves the toggle on when the
    // test ends.
    for (const bool on : {false, true, false})
    {
        SCOPED_TRACE(on);
        EXPECT_EQ(game::GOptionsScene::isToggleOn(cursor), on);
        auto* picture = krv::scene::nodeCast<krv::scene::CSpriteNode>(templatePart(cursor, "Picture"));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->getAtlasTexture(), nullptr);
        EXPECT_GT(drawnPixels(game, picture), PICTURE_PIXELS);
        // Slot 0 holds the name for off and slot 1 for on. The off slot is written in the first
        // round and again in the third, and the two slots are compared after the loop.
        pictures[on ? 1 : 0] =
            krv::platform::toUtf8(picture->getAtlasTexture()->getContentKey().getName().cStr());
        const krv::core::CRect<float> area = game::test::screenRect(cursor);
        // Three points at mid height are tried, near the left edge, in the middle and near the
        // right edge. For an area from x 100 to 300 they are 130, 200 and 270. Testing the middle
        // alone would miss a state whose template takes the pointer over only part of the toggle.
        for (const float fx : {0.15f, 0.5f, 0.85f})
        {
            const auto x = static_cast<krv::s32>(area.x1 + (area.x2 - area.x1) * fx);
            const auto y = static_cast<krv::s32>((area.y1 + area.y2) / 2.0f);
            EXPECT_NE(
                cursor->getNodeAt(krv::core::CVector3d(static_cast<float>(x), static_cast<float>(y), 0.0f)),
                nullptr)
                << x << "," << y;
        }
        ASSERT_TRUE(game.press("CursorButton"));
        game.runFrames(5);
    }
    EXPECT_NE(pictures[0], pictures[1]) << "on and off look alike";
}

TEST(MenuScreensLookTest, TheVolumeFillFollowsTheKnob)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    // The volume is stored before the options open, so the slider's first position comes from the
    // profile and not from a call in this test.
    game.playerProfile()->setFloat("SoundVolume", 50.0f);
    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(game.runUntilScene("GOptionsScene", 1000));
    game.runFrames(20);
    auto* options = krv::scene::nodeCast<game::GOptionsScene>(game.activeScene());
    krv::scene::CSliderNode* slider = options->getSoundSlider();
    ASSERT_NE(slider, nullptr);
    // Track, fill and knob each at a depth of their own, or they are drawn in no fixed order.
    EXPECT_EQ(game::test::tiesOfDepth(slider), "");
    for (const krv::f32 value : {50.0f, 80.0f, 20.0f})
    {
        SCOPED_TRACE(value);
        // The first round leaves the slider as it arrived, which tests the fill laid out on
        // opening. The rounds for 80 and 20 move it up and then down, so a fill that only grows
        // would fail.
        if (value != 50.0f)
        {
            slider->setValue(value);
            // The test posts the value change itself after setValue, addressed to the slider and
            // then its parent, and runs two frames before anything is measured.
            krv::CEventSceneNotifyValueChange* event = new krv::CEventSceneNotifyValueChange(slider);
            slider->postEvent(slider, krv::EVENT_PHASE_SELF_THEN_PARENT, event);
            // This gives up the reference that came with new; the event is not touched after it.
            event->release();
            game.runFrames(2);
        }
        game.renderFrame();
        krv::scene::CBaseNode* fill = templatePart(slider, "Bg1");
        krv::scene::CBaseNode* knob = templatePart(slider, "Knob");
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(knob, nullptr);
        // The green reaches the knob, and is drawn over the track, under the knob.
        const krv::core::CRect<float> fillRect = game::test::screenRect(fill);
        const krv::core::CRect<float> knobRect = game::test::screenRect(knob);
        // The fill's right end must lie within the knob's width. With a knob from 200 to 240, an
        // end at 220 passes, one at 190 leaves a gap before the knob, and one at 250 shows beyond
        // it.
        EXPECT_GE(fillRect.x2, knobRect.x1);
        EXPECT_LE(fillRect.x2, knobRect.x2);
        const int fillPixels = drawnPixels(game, fill);
        // The bound grows with the fill, so it holds for each of the three values: a fill 140 wide
        // must show more than (140 - 40) * 15 = 1500 pixels.
        EXPECT_GT(fillPixels, static_cast<int>((fillRect.x2 - fillRect.x1 - 40.0f) * 15.0f));
    }
}

TEST(MenuScreensLookTest, TheCartoonsNarrationCanBeReadAndItsSkipButtonHasOneLabel)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    ASSERT_TRUE(game.press("GameButton"));
    ASSERT_TRUE(game.runUntilScene("GCartoonScene", 20000)) << game.activeSceneClass();
    game.runFor(3000);
    krv::scene::CBaseNode* skip = game.findNode("SkipButton");
    ASSERT_NE(skip, nullptr);
    krv::scene::CBaseNode* label = templatePart(skip, "Text");
    ASSERT_NE(label, nullptr);
    auto* button = krv::scene::nodeCast<krv::scene::CButtonNode>(skip);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(std::u16string(button->getText().cStr()), u"Skip");
    // The narration on its panel and the label on the button can be read.
    ASSERT_TRUE(game.isShownAt("list"));
    expectScreenLegible(game, "opening cartoon");

    // Without its label the button's picture is plain: each row inside its border is one colour
    // (a gradient runs from top to bottom), with no letters of its own.
    label->setVisible(false);
    game.renderFrame();
    krv::CReferenceHolder<krv::video::CSoftwareImage> frame(game.device()->getVideoDriver()->captureScreen());
    label->setVisible(true);
    ASSERT_TRUE(frame);
    const krv::core::CRect<float> rect = game::test::screenRect(skip);
    int uneven = 0;
    // A margin of 8 rows and 24 columns keeps the border out of the comparison. For a button from
    // (100, 50) to (300, 100), rows 58 to 91 and columns 124 to 275 are read.
    for (auto y = static_cast<krv::s32>(rect.y1) + 8; y < static_cast<krv::s32>(rect.y2) - 8; ++y)
    {
        // The first pixel inside the margin is the reference for its own row only, so the gradient
        // from one row to the next does not count as a difference. Alpha is forced to opaque here
        // and below, leaving only the colours to compare.
        const krv::u32 first = frame->getPixel(static_cast<krv::s32>(rect.x1) + 24, y).color | 0xff000000u;
        for (auto x = static_cast<krv::s32>(rect.x1) + 24; x < static_cast<krv::s32>(rect.x2) - 24; ++x)
        {
            const krv::core::CColor c(frame->getPixel(x, y).color | 0xff000000u);
            const krv::core::CColor f(first);
            const int d = std::abs(static_cast<int>(c.getRed()) - static_cast<int>(f.getRed())) +
                          std::abs(static_cast<int>(c.getGreen()) - static_cast<int>(f.getGreen())) +
                          std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(f.getBlue()));
            // The differences of the three channels are added up and 24 is still allowed: grey 100
            // against grey 108 gives 24 and passes, while one step more in any channel counts as
            // uneven. A single uneven pixel fails the test.
            uneven += d > 24 ? 1 : 0;
        }
    }
    EXPECT_EQ(uneven, 0) << "the picture carries a label of its own";
}

TEST(MenuScreensLookTest, ThePlayerListMarksTheSelectedPlayerAlsoUnderTheDeleteQuestion)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Bob"));
    ASSERT_TRUE(game.press("ChangeLoginButton"));
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000));
    game.runFrames(20);
    auto* list = krv::scene::nodeCast<krv::scene::CListNode>(game.findNode("PlayersList"));
    ASSERT_NE(list, nullptr);

    // The row's band is drawn for the selected player only.
    const auto markOf = [&](krv::s32 row)
    {
        // The row is checked against the element count first, so asking for a row the list does
        // not have gives null, which the caller asserts on.
        krv::scene::CBaseNode* element =
            list->getElementsCount() > static_cast<krv::u32>(row) ? list->getElement(row) : nullptr;
        return element != nullptr ? element->findChild(nameOf("Mark"), 1) : nullptr;
    };
    // Both rows are measured each time, and the unselected one must show no pixels at all. That
    // catches a mark left behind on the old row as well as one that never appears on the new row.
    const auto expectMarked = [&](krv::s32 selected)
    {
        for (krv::s32 row = 0; row < 2; ++row)
        {
            SCOPED_TRACE(row);
            krv::scene::CBaseNode* mark = markOf(row);
            ASSERT_NE(mark, nullptr);
            const int pixels = drawnPixels(game, mark);
            if (row == selected)
            {
                EXPECT_GT(pixels, PICTURE_PIXELS);
            }
            else
            {
                EXPECT_EQ(pixels, 0);
            }
        }
    };
    // Ann, the current player, is marked on arrival.
    expectMarked(0);
    list->selectItem(1, true);
    game.runFrames(5);
    expectMarked(1);
    ASSERT_TRUE(game.press("DeletePlayerButton"));
    ASSERT_TRUE(game.runUntilScene("GDeletePlayerScene", 1000));
    game.runFrames(20);
    // The row the question is about stays marked beneath it, where the player sees it.
    expectMarked(1);
    // The row's text is looked for in the element's own template first and then among its
    // children, so the check works with either way of building a row.
    auto* name = krv::scene::nodeCast<krv::scene::CTextNode>(templatePart(list->getElement(1), "Text"));
    if (name == nullptr)
    {
        name = krv::scene::nodeCast<krv::scene::CTextNode>(list->getElement(1)->findChild(nameOf("Text"), 1));
    }
    ASSERT_NE(name, nullptr);
    EXPECT_GE(game::test::textContrast(game, name), LEGIBLE);
    ASSERT_TRUE(game.press("YesButton"));
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000));
    // The question must remove the marked player and no other, so Ann is checked as well as Bob.
    EXPECT_FALSE(game.profiles()->hasProfile(u"Bob"));
    EXPECT_TRUE(game.profiles()->hasProfile(u"Ann"));
}

TEST(MenuScreensLookTest, TheNameEntryDrawsItsCaretAfterTheTypedName)
{
    CGameHarness game;
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    ASSERT_TRUE(game.press("ChangeLoginButton"));
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerScene", 1000));
    ASSERT_TRUE(game.press("NewPlayerButton"));
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerInputNameScene", 1000));
    game.runFrames(10);
    krv::scene::CBaseNode* edit = game.findNode("EditNode");
    krv::scene::CBaseNode* caret = templatePart(edit, "Cursor");
    ASSERT_NE(caret, nullptr);
    // Starting from zero, the first round asks only that the caret stands right of the screen's
    // left edge. The second compares it with where it stood after "Bo".
    float before = 0.0f;
    // The second string is added to the first, making "Bob", so the caret has to move right by the
    // letter just typed.
    for (const char16_t* typed : {u"Bo", u"b"})
    {
        // The trace shows the first letter's character code, 66 for the round of "Bo" and 98 for
        // that of "b".
        SCOPED_TRACE(static_cast<int>(typed[0]));
        game.typeText(typed);
        game.runFrames(5);
        EXPECT_GT(drawnPixels(game, caret), 40);
        const float x = game::test::screenRect(caret).x1;
        EXPECT_GT(x, before) << "the caret stays after the last letter";
        before = x;
    }
}
