/*
 * Opens the dialogue scene over the sample game's menu and checks its speakers, pages and ways of
 * closing. Page texts are put into the engine's dictionary under the dialogue key followed by the
 * page number, so "Talk" reads "Talk1", "Talk2" and so on. They must be there before the scene is
 * opened, since opening already chooses the first page. The tests then press the page area, the
 * skip button or a key and read the result from the scene's nodes: visibility, text, state and
 * texture path. Two tests need less: one asks the speaker table of a loaded scene that is never
 * shown, the other calls a plain function for the panel image.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/DialogScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ESCAPE = 27;

// The sample game at its main menu, the pages of the dictionary set (an empty text is an empty
// page; pages not given are missing).
void startAtMainMenu(CGameHarness& game, const std::map<std::string, std::u16string>& pages = {})
{
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    for (const auto& [key, text] : pages)
    {
        // The dictionary belongs to the running engine, so the texts are set after the game has
        // started. A page left out has no entry from here, which the dialogue treats differently
        // from an entry with an empty text.
        krv::CEngineServices::instance().getDictionary()->set(krv::core::CString(key.c_str()), text.c_str());
    }
}

// The dialogue opened over the menu as the play scene opens it.
game::GDialogScene* openDialog(CGameHarness& game, const char* key, const char16_t* left = u"Hero",
                               const char16_t* right = u"man6")
{
    krv::CReferenceHolder<game::GDialogScene> dialog(game::loadSceneFile<game::GDialogScene>(
        game.controller()->getContentManager(), u"scenes/DialogScene.kscn"));
    if (!dialog)
    {
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded by hand and null tells the caller.
        ADD_FAILURE() << "The dialogue scene did not load";
        return nullptr;
    }
    // The key and the speakers are set before navigating, so that the scene has them when it opens
    // and fills its first page.
    dialog->setDialog(krv::core::CString(key));
    dialog->setSpeakers(left, right);
    EXPECT_TRUE(game.activeScene()->navigateTo(dialog.get(), 1, krv::scene::CSceneNode::stateNavFrom(),
                                               krv::scene::CSceneNode::stateNavTo()));
    game.runFrames(10);
    EXPECT_EQ(game.activeSceneClass(), "GDialogScene");
    // The result is borrowed from the active scene and must not be used once the dialogue has
    // closed. It is null when another kind of scene is active.
    return krv::scene::nodeCast<game::GDialogScene>(game.activeScene());
}

// A node that is not found counts as not visible, so a false result alone does not prove that the
// node exists.
bool visible(CGameHarness& game, const char* name)
{
    const krv::scene::CBaseNode* node = game.findNode(name);
    return node != nullptr && node->isVisible();
}

// The text of the bubble's "text".
std::string bubbleText(CGameHarness& game, const char* bubble)
{
    krv::scene::CBaseNode* node = game.findNode(bubble);
    auto* text = node != nullptr ? krv::scene::nodeCast<krv::scene::CTextNode>(
                                       node->findChild(krv::core::CNameId(krv::core::CString("text")), 1))
                                 : nullptr;
    // A missing bubble or text node gives "?", which keeps it apart from a bubble whose text is
    // really empty.
    return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string("?");
}

// Gives the content name of the sprite's texture, or an empty string when the node is no sprite or
// has no texture. Tests use the empty string to say that no portrait is shown.
std::string texturePath(CGameHarness& game, const char* sprite)
{
    auto* node = krv::scene::nodeCast<krv::scene::CSpriteNode>(game.findNode(sprite));
    const krv::scene::SAtlasTexture* texture = node != nullptr ? node->getAtlasTexture() : nullptr;
    return texture != nullptr ? std::string(krv::platform::toUtf8(texture->getContentKey().getName().cStr()))
                              : std::string();
}

} // namespace

// Asks for speakers by name and compares the places found. Upper and lower case must not matter:
// "dragon" and "DRAGON" both give 242, 218. An unknown name and an empty one are reported as not
// found.
TEST(DialogSceneTest, TheSpeakerTableFindsPlacesIgnoringCaseFirstRowFirst)
{
    CGameHarness game;
    startAtMainMenu(game);
    krv::CReferenceHolder<game::GDialogScene> dialog(game::loadSceneFile<game::GDialogScene>(
        game.controller()->getContentManager(), u"scenes/DialogScene.kscn"));
    ASSERT_TRUE(dialog);
    krv::u32 rows = 0;
    // The number of rows comes back through the argument. The names and the positions held by the
    // scene must match in number, 49 each, so a change to the table has to be followed in these
    // counts.
    game::GDialogScene::speakerRows(rows);
    EXPECT_EQ(rows, 39u);
    EXPECT_EQ(dialog->getSpeakerNames().size(), 49u);
    EXPECT_EQ(dialog->getSpeakerPositions().size(), 49u);
    const struct
    {
        const char16_t* name;
        bool found;
        krv::f32 x;
        krv::f32 y;
    } cases[] = {
        {u"Hero", true, 285, 222},    {u"Hero_flower", true, 285, 222},
        {u"Golem", true, 225, 205},   {u"dragon", true, 242, 218},
        {u"DRAGON", true, 242, 218},  {u"Dino4", true, 827, 209},
        {u"Pirat_8", true, 703, 186}, {u"ghost3", true, 779, 147},
        {u"monster", true, 701, 224}, {u"nobody", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(krv::platform::toUtf8(c.name));
        // Starts with values that no expected place has, so a lookup that returns true without
        // writing the position fails. For names not found the position is not checked.
        krv::core::CVector3d position(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(dialog->findSpeakerPosition(c.name, position), c.found);
        if (c.found)
        {
            EXPECT_EQ(position, krv::core::CVector3d(c.x, c.y, 1.0f));
        }
    }
}

// The remainder of the level number by 1000 picks the panel: 0 to 14 the first, 15 to 27 the
// second, from 28 on the third. So 1015 counts as 15, 10028 as 28 and 1000 as 0. The cases sit on
// both sides of each border.
TEST(DialogSceneTest, ThePanelFollowsTheLevelNumberWithinItsThousand)
{
    const struct
    {
        krv::s32 level;
        const char16_t* panel;
    } cases[] = {
        {0, u"images/dialog/Panel_fon.png"},    {1, u"images/dialog/Panel_fon.png"},
        {14, u"images/dialog/Panel_fon.png"},   {15, u"images/dialog/Panel_fon_2.png"},
        {27, u"images/dialog/Panel_fon_2.png"}, {1015, u"images/dialog/Panel_fon_2.png"},
        {28, u"images/dialog/Panel_fon_3.png"}, {10028, u"images/dialog/Panel_fon_3.png"},
        {1000, u"images/dialog/Panel_fon.png"}, {41, u"images/dialog/Panel_fon_3.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        // Both sides are turned into strings because comparing the pointers would compare
        // addresses and not the text.
        EXPECT_EQ(std::u16string(game::GDialogScene::panelImage(c.level)), std::u16string(c.panel));
    }
}

TEST(DialogSceneTest, SpeakersGetTheirPortraitsPlacesBubbleLookAndPanel)
{
    CGameHarness game;
    startAtMainMenu(game, {{"Talk1", u"Hello"}});
    // Must come before the dialogue opens, which picks the panel. The index counts from zero: 1014
    // means level 1015, whose remainder 15 gives the second panel. Taken as a level number, 1014
    // would give the first.
    game.controller()->setLevelIndex(1014);
    ASSERT_NE(openDialog(game, "Talk", u"Hero_flower", u"man6"), nullptr);
    // The two sides look in different folders: the left portrait lies in images/dialog, the right
    // one in images/dialog/image.
    EXPECT_EQ(texturePath(game, "pers_left"), "images/dialog/Hero_flower.png");
    EXPECT_EQ(texturePath(game, "pers_right"), "images/dialog/image/man6.png");
    EXPECT_EQ(game.findNode("pers_left")->getPosition(), krv::core::CVector3d(285, 222, 1));
    EXPECT_EQ(game.findNode("pers_right")->getPosition(), krv::core::CVector3d(841, 229, 1));
    // "Hero_flower" plays its own state, then the hero's.
    EXPECT_EQ(game.stateOf("bubble_left"), "Hero");
    EXPECT_EQ(texturePath(game, "bg"), "images/dialog/Panel_fon_2.png");
}

// With no portrait to load, a side keeps its place from the scene file and its bubble gets no
// state. The right side shows this best: it stays at 797, 231, while "man6" would move it to 841,
// 229. The left place happens to equal the hero's entry in the table.
TEST(DialogSceneTest, AMissingPortraitChangesNothingOfThatSide)
{
    CGameHarness game;
    startAtMainMenu(game, {{"Talk1", u"Hello"}});
    ASSERT_NE(openDialog(game, "Talk", u"Nobody", u"nobody"), nullptr);
    EXPECT_EQ(texturePath(game, "pers_left"), "");
    EXPECT_EQ(texturePath(game, "pers_right"), "");
    // The places of the scene file and no bubble look.
    EXPECT_EQ(game.findNode("pers_left")->getPosition(), krv::core::CVector3d(285, 222, 1));
    EXPECT_EQ(game.findNode("pers_right")->getPosition(), krv::core::CVector3d(797, 231, 1));
    EXPECT_EQ(game.stateOf("bubble_left"), "");
    EXPECT_EQ(texturePath(game, "bg"), "images/dialog/Panel_fon.png");
}

// Odd pages belong to the left speaker and even pages to the right. The pages shown are 1, 2, 4
// and 5, so the right speaker talks twice in a row when page 3 is passed over. Page 6 has no entry
// and ends the dialogue.
TEST(DialogSceneTest, PagesAlternateSidesSkipOneEmptyPageAndEndAtTheFirstMissingOne)
{
    CGameHarness game;
    startAtMainMenu(
        game, {{"Talk1", u"one"}, {"Talk2", u"two"}, {"Talk3", u""}, {"Talk4", u"four"}, {"Talk5", u"five"}});
    game::GDialogScene* dialog = openDialog(game, "Talk");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPage(), 1);
    EXPECT_EQ(bubbleText(game, "bubble_left"), "one");
    EXPECT_TRUE(visible(game, "bubble_left"));

    // Any press but the skip button turns the page.
    ASSERT_TRUE(game.press("PageArea"));
    EXPECT_EQ(dialog->getPage(), 2);
    // Turning to the other side hides the bubble of the speaker before, so one bubble at a time is
    // visible.
    EXPECT_FALSE(visible(game, "bubble_left"));
    EXPECT_TRUE(visible(game, "bubble_right"));
    EXPECT_EQ(bubbleText(game, "bubble_right"), "two");
    EXPECT_EQ(game.stateOf("bubble_right"), "open");

    // Page 3 is empty: page 4, on the right.
    ASSERT_TRUE(game.press("PageArea"));
    EXPECT_EQ(dialog->getPage(), 4);
    EXPECT_TRUE(visible(game, "bubble_right"));
    EXPECT_EQ(bubbleText(game, "bubble_right"), "four");

    // A click on the bubble lands on the page too.
    ASSERT_TRUE(game.clickOn("bubble_right"));
    // Page 5 is odd, so the talk returns to the left and the bubble there plays "open" again.
    EXPECT_EQ(dialog->getPage(), 5);
    EXPECT_TRUE(visible(game, "bubble_left"));
    EXPECT_FALSE(visible(game, "bubble_right"));
    EXPECT_EQ(bubbleText(game, "bubble_left"), "five");
    EXPECT_EQ(game.stateOf("bubble_left"), "open");

    // Page 6 is missing: the dialogue closes.
    ASSERT_TRUE(game.press("PageArea"));
    game.runFrames(10);
    EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
}

// An empty first page and a missing one lead to the same start, page 2 on the right. With no pages
// at all the dialogue still opens at page 2 but shows neither bubble, and it waits for a press
// before it closes.
TEST(DialogSceneTest, WithoutAFirstPageTheRightSpeakerBegins)
{
    const struct
    {
        const char* name;
        std::map<std::string, std::u16string> pages;
        bool rightShown;
        std::string rightText;
    } cases[] = {
        {"empty first page", {{"Talk1", u""}, {"Talk2", u"two"}}, true, "two"},
        {"missing first page", {{"Talk2", u"two"}}, true, "two"},
        {"no page at all", {}, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGameHarness game;
        startAtMainMenu(game, c.pages);
        game::GDialogScene* dialog = openDialog(game, "Talk");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getPage(), 2);
        EXPECT_FALSE(visible(game, "bubble_left"));
        // An empty string and not "?" is expected, so the left bubble and its text node exist and
        // merely hold nothing.
        EXPECT_EQ(bubbleText(game, "bubble_left"), "");
        EXPECT_EQ(visible(game, "bubble_right"), c.rightShown);
        if (c.rightShown)
        {
            EXPECT_EQ(bubbleText(game, "bubble_right"), c.rightText);
        }
        // Page 3 is missing in each: the first press ends the dialogue.
        ASSERT_TRUE(game.press("PageArea"));
        game.runFrames(10);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
}

// Two pages are given so that the closing cannot come from running out of text: page 2 is still
// unread when the skip button or Escape ends the dialogue. Key 13 is sent first and must leave the
// scene open.
TEST(DialogSceneTest, SkipAndEscapeCloseAtOnceOtherKeysDoNot)
{
    for (const bool skip : {true, false})
    {
        SCOPED_TRACE(skip);
        CGameHarness game;
        startAtMainMenu(game, {{"Talk1", u"one"}, {"Talk2", u"two"}});
        ASSERT_NE(openDialog(game, "Talk"), nullptr);
        game.keyUp(13);
        game.runFrames(5);
        ASSERT_EQ(game.activeSceneClass(), "GDialogScene");
        if (skip)
        {
            ASSERT_TRUE(game.press("SkipButton"));
        }
        else
        {
            game.keyUp(KEY_ESCAPE);
        }
        game.runFrames(10);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
}

// Uses the sample game's own texts, so no pages are set here. It ties each dialogue key to its
// first line and its portraits, and changing those in the sample data means changing this table.
TEST(DialogSceneTest, TheSampleLevelDialoguesHaveTheirPortraitsAndPages)
{
    CGameHarness game;
    startAtMainMenu(game);
    const struct
    {
        const char* key;
        const char16_t* left;
        const char16_t* right;
        const char* firstPage;
        const char* portrait;
    } dialogues[] = {
        {"Level1_Worker", u"Hero", u"man6", "Hello there! Could you help us build the dam?",
         "images/dialog/image/man6.png"},
        {"Level1_1_Worker", u"Hero", u"man7", "Here are your boots.", "images/dialog/image/man7.png"},
        {"Level5_Witch", u"Hero", u"witch", "Good day! Can I help you?", "images/dialog/image/witch.png"},
        // The golem muses alone: nobody's portrait is looked for on the right.
        {"Level4_Right_Way", u"Golem", u"", "The true road! The way is open.", ""},
        {"Level4_Wrong_Way", u"Golem", u"", "This road goes nowhere.", ""},
    };
    for (const auto& d : dialogues)
    {
        SCOPED_TRACE(d.key);
        // Counted anew for each dialogue, because the log keeps growing over the loop. An equal
        // count after opening shows that no portrait or text was reported as a problem, also for
        // the golem with no partner.
        const std::size_t warnings = game.logCount("WRN");
        game::GDialogScene* dialog = openDialog(game, d.key, d.left, d.right);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getPage(), 1);
        EXPECT_EQ(bubbleText(game, "bubble_left"), d.firstPage);
        // Nobody has spoken on the right yet: no empty bubble stands there.
        EXPECT_FALSE(visible(game, "bubble_right"));
        // The left portrait is named after the speaker, so "Golem" gives images/dialog/Golem.png.
        EXPECT_EQ(texturePath(game, "pers_left"),
                  "images/dialog/" + std::string(krv::platform::toUtf8(d.left)) + ".png");
        EXPECT_EQ(texturePath(game, "pers_right"), d.portrait);
        EXPECT_EQ(game.logCount("WRN"), warnings) << game.log();
        ASSERT_TRUE(game.press("SkipButton"));
        game.runFrames(10);
        // An ASSERT, since the next round opens its dialogue over whatever scene is active and
        // needs the menu there.
        ASSERT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
    // For these three speakers the left bubble takes a state with the speaker's own name. The
    // dialogue key is the same each time, so the speaker alone makes the difference.
    for (const char16_t* form : {u"Golem", u"Dragon", u"Ghost"})
    {
        SCOPED_TRACE(krv::platform::toUtf8(form));
        ASSERT_NE(openDialog(game, "Level1_Worker", form, u"man6"), nullptr);
        EXPECT_EQ(game.stateOf("bubble_left"), krv::platform::toUtf8(form));
        ASSERT_TRUE(game.press("SkipButton"));
        game.runFrames(10);
    }
}
