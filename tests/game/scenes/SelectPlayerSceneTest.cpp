/*
 * Walks through choosing, creating and deleting players as a user would, with keys and buttons,
 * and compares the list on screen with the profiles in memory and in the file. The menu opens the
 * player list, which opens the name entry or the deletion question over itself and takes their
 * outcome back. A new or selected player becomes current only when the list is confirmed.
 * Reloading the profiles at the end of a test shows what was really saved.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/ListNode.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/SelectPlayerScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ENTER = 13;
constexpr krv::s32 KEY_ESCAPE = 27;

// A name that finds no control reads as disabled.
bool enabled(CGameHarness& game, const std::string& name)
{
    auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(game.findNode(name));
    return control != nullptr && control->isEnabled();
}

// Looks at the active scene afresh on each call, since the list scene is covered and reopened
// during the tests. Gives null while another scene is on top.
krv::scene::CListNode* playersList(CGameHarness& game)
{
    auto* list = krv::scene::nodeCast<game::GSelectPlayerScene>(game.activeScene());
    return list != nullptr ? list->getPlayersList() : nullptr;
}

constexpr krv::s32 KEY_BACKSPACE = 8;

// Types the text into the focused edit field of the running game, key by key.
void typeName(CGameHarness& game, const std::u16string& text)
{
    game.typeText(text);
    game.runFrames(1);
}

// One backspace, pressed and released, for each character; callers pass the length of the text
// that the field really holds.
void eraseCharacters(CGameHarness& game, krv::u32 count)
{
    for (krv::u32 i = 0; i < count; ++i)
    {
        game.keyDown(KEY_BACKSPACE);
        game.keyUp(KEY_BACKSPACE);
    }
    game.runFrames(1);
}

// Puts the text into the name entry's edit field and tells the scene, for texts the field's mask
// keeps from being typed.
void enterName(CGameHarness& game, const std::u16string& text)
{
    auto* edit = krv::scene::nodeCast<krv::scene::CEditNode>(game.findNode("EditNode"));
    ASSERT_NE(edit, nullptr);
    // Setting the text goes round the typing mask but tells nobody, so the change notice is posted
    // by hand to make the scene judge the name and update its OK button.
    edit->setText(text.c_str());
    krv::CEventSceneNotifyValueChange* event = new krv::CEventSceneNotifyValueChange(edit);
    edit->postEvent(edit, krv::EVENT_PHASE_SELF_THEN_PARENT, event);
    event->release();
    game.runFrames(1);
}

// Joins the names in profile order, each followed by a semicolon, as in "A;B;". One comparison
// thus covers count, order and spelling.
std::string names(krv::CProfileManager* profiles)
{
    std::string all;
    for (krv::u32 i = 0; i < profiles->getProfileCount(); ++i)
    {
        all += krv::core::CString(profiles->getProfile(i)->getName()).cStr();
        all += ";";
    }
    return all;
}

} // namespace

TEST(SelectPlayerSceneTest, FirstStartCreatesTheDefaultPlayerThenAnotherAndTheFileKeepsBoth)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // No player yet: the menu opens the list and the name entry over it.
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerInputNameScene", 20000)) << game.activeSceneClass();
    // With no player at all the entry offers "Player" ready to accept, so OK is enabled without
    // typing.
    EXPECT_EQ(game.textOf("NameText"), "Player");
    EXPECT_TRUE(enabled(game, "OkButton"));
    ASSERT_TRUE(game.press("OkButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    ASSERT_NE(playersList(game), nullptr);
    EXPECT_EQ(playersList(game)->getItemsCount(), 1);
    EXPECT_EQ(playersList(game)->getSelectedItem(), 0);
    // Creating a player does not make it current; that happens when the list is confirmed below.
    EXPECT_EQ(game.profiles()->getCurrentProfile(), nullptr);
    ASSERT_TRUE(game.press("OkButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    EXPECT_EQ(game.displayTextOf("WelcomeText"), "Welcome, Player!");

    // A second player through the list.
    ASSERT_TRUE(game.press("ChangeLoginButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    ASSERT_TRUE(game.press("NewPlayerButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerInputNameScene");
    // With a player present no name is offered: the field starts empty, and an empty name cannot
    // be confirmed.
    EXPECT_FALSE(enabled(game, "OkButton"));
    // Typed keys reach the edit field the scene focuses. The same name is refused, in other
    // letter case it is another player.
    typeName(game, u"Player");
    EXPECT_EQ(game.textOf("NameText"), "Player");
    EXPECT_FALSE(enabled(game, "OkButton"));
    // Enter confirms nothing here, and breaks no line into the name.
    game.keyDown(KEY_ENTER);
    game.keyUp(KEY_ENTER);
    game.runFrames(1);
    EXPECT_EQ(game.activeSceneClass(), "GSelectPlayerInputNameScene");
    EXPECT_EQ(game.textOf("NameText"), "Player");
    eraseCharacters(game, 6);
    EXPECT_EQ(game.textOf("NameText"), "");
    EXPECT_FALSE(enabled(game, "OkButton"));
    // Letters, digits and blanks only.
    typeName(game, u"PlayeR 2<&\"%");
    EXPECT_EQ(game.textOf("NameText"), "PlayeR 2");
    EXPECT_TRUE(enabled(game, "OkButton"));
    // Twelve characters were typed and the mask dropped the last four, so eight are left to erase.
    eraseCharacters(game, 8);
    // A name with characters the mask keeps from typing is still kept and shown as it is.
    enterName(game, u"PlayeR <&\"%Player%");
    EXPECT_TRUE(enabled(game, "OkButton"));
    // The displayed text must equal the raw name: the angle bracket, the ampersand and the word
    // between percent signs are to be shown and not interpreted.
    EXPECT_EQ(game.displayTextOf("NameText"), "PlayeR <&\"%Player%");
    // Escape does not close the entry.
    game.keyUp(KEY_ESCAPE);
    game.runFrames(1);
    EXPECT_EQ(game.activeSceneClass(), "GSelectPlayerInputNameScene");
    // Enter was ignored while the name was refused; now that OK is enabled it confirms the entry.
    game.keyUp(KEY_ENTER);
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    // The player just made is selected, at index 1 behind the first one.
    EXPECT_EQ(playersList(game)->getSelectedItem(), 1);
    // Escape confirms the selection as OK does.
    game.keyUp(KEY_ESCAPE);
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    EXPECT_EQ(game.displayTextOf("WelcomeText"), "Welcome, PlayeR <&\"%Player%!");

    // The file read back holds both players, the name exactly as typed.
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    EXPECT_EQ(names(game.profiles()), "Player;PlayeR <&\"%Player%;");
}

TEST(SelectPlayerSceneTest, NewPlayerButtonIsDisabledAtSevenPlayersAndCancelKeepsTheSelection)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // Seven players fill the list to the point where no more can be added. C, made current below,
    // stands at index 2.
    for (const char16_t* player : {u"A", u"B", u"C", u"D", u"E", u"F", u"G"})
    {
        ASSERT_TRUE(game.profiles()->addProfile(player));
    }
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"C"));
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 20000)) << game.activeSceneClass();
    // Enter on the main menu opens the player list.
    game.keyUp(KEY_ENTER);
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    EXPECT_EQ(playersList(game)->getItemsCount(), 7);
    EXPECT_EQ(playersList(game)->getSelectedItem(), 2);
    // At seven the button is off; after G is removed, six players must bring it back on.
    EXPECT_FALSE(enabled(game, "NewPlayerButton"));
    game.profiles()->removeProfile(u"G");
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"C"));
    // Closes the list and opens it again, so that the button's state is that of a list built with
    // six players.
    game.keyUp(KEY_ESCAPE);
    game.runFrames(10);
    game.keyUp(KEY_ENTER);
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    EXPECT_TRUE(enabled(game, "NewPlayerButton"));
    ASSERT_TRUE(game.press("NewPlayerButton"));
    game.runFrames(10);
    ASSERT_TRUE(game.press("CancelButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    EXPECT_EQ(playersList(game)->getItemsCount(), 6);
    // Cancelling the name entry adds nobody and must not move the selection away from C.
    EXPECT_EQ(playersList(game)->getSelectedItem(), 2);
}

TEST(SelectPlayerSceneTest, DeletionAsksFirstAndRemovesOnlyTheSelectedPlayer)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    for (const char16_t* player : {u"A", u"B", u"C"})
    {
        ASSERT_TRUE(game.profiles()->addProfile(player));
    }
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"C"));
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 20000)) << game.activeSceneClass();
    game.keyUp(KEY_ENTER);
    game.runFrames(10);
    ASSERT_NE(playersList(game), nullptr);
    // Selects B while C is the current player, so deleting the current one instead of the selected
    // one would show in the names.
    playersList(game)->selectItem(1, true);
    // Escape declines, Enter does nothing.
    ASSERT_TRUE(game.press("DeletePlayerButton"));
    ASSERT_EQ(game.activeSceneClass(), "GDeletePlayerScene");
    game.keyUp(KEY_ENTER);
    game.runFrames(1);
    EXPECT_EQ(game.activeSceneClass(), "GDeletePlayerScene");
    game.keyUp(KEY_ESCAPE);
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    // Both the ignored Enter and the declining Escape must leave the profiles untouched.
    EXPECT_EQ(names(game.profiles()), "A;B;C;");

    ASSERT_TRUE(game.press("DeletePlayerButton"));
    ASSERT_TRUE(game.press("YesButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    EXPECT_EQ(playersList(game)->getItemsCount(), 2);
    // No player is current after the deletion, even though C itself was not removed.
    EXPECT_EQ(game.profiles()->getCurrentProfile(), nullptr);
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    EXPECT_EQ(names(game.profiles()), "A;C;");
}

TEST(SelectPlayerSceneTest, AnIndexNamingNoPlayerDeletesNothing)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"A"));
    // With one player only index 0 is valid. The values try below the range, just past its end,
    // and far beyond it.
    for (const krv::s32 index : {-1, 1, 100})
    {
        SCOPED_TRACE(index);
        // The deletion scene is built directly, without opening it, so that an index the list
        // would never hand over can be set. The holder keeps it for one pass of the loop.
        krv::CReferenceHolder<game::GDeletePlayerScene> confirmation(
            new game::GDeletePlayerScene(krv::content::SContentKey(), nullptr, nullptr));
        confirmation->setPlayerIndex(index);
        confirmation->deletePlayer();
        EXPECT_EQ(names(game.profiles()), "A;");
    }
}

TEST(SelectPlayerSceneTest, WithNoPlayersOkAndDeleteAreDisabledUntilThereIsOne)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // The first start opens the name entry over the empty list; cancelling it leaves the list.
    ASSERT_TRUE(game.runUntilScene("GSelectPlayerInputNameScene", 20000)) << game.activeSceneClass();
    ASSERT_TRUE(game.press("CancelButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    EXPECT_EQ(playersList(game)->getItemsCount(), 0);
    EXPECT_FALSE(enabled(game, "OkButton"));
    EXPECT_FALSE(enabled(game, "DeletePlayerButton"));
    EXPECT_TRUE(enabled(game, "NewPlayerButton"));
    // Nobody to confirm: the list stays.
    game.keyUp(KEY_ENTER);
    game.runFrames(10);
    EXPECT_EQ(game.activeSceneClass(), "GSelectPlayerScene");

    // The first player made is selected, and both buttons come on.
    ASSERT_TRUE(game.press("NewPlayerButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerInputNameScene");
    typeName(game, u"Ann");
    ASSERT_TRUE(game.press("OkButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    // The list picks the new player by itself, which is what makes both buttons usable.
    EXPECT_EQ(playersList(game)->getSelectedItem(), 0);
    EXPECT_TRUE(enabled(game, "OkButton"));
    EXPECT_TRUE(enabled(game, "DeletePlayerButton"));
}

TEST(SelectPlayerSceneTest, AMessageBoxClosingOverTheListDeletesNobody)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    for (const char16_t* player : {u"A", u"B"})
    {
        ASSERT_TRUE(game.profiles()->addProfile(player));
    }
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"B"));
    // Written out first, because the reload at the end compares with the file.
    ASSERT_TRUE(game.profiles()->saveUserProfiles());
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 20000)) << game.activeSceneClass();
    ASSERT_TRUE(game.press("ChangeLoginButton"));
    game.runFrames(10);
    ASSERT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
    // B is selected, so a result wrongly taken as a confirmed deletion would have somebody to
    // remove.
    ASSERT_EQ(playersList(game)->getSelectedItem(), 1);
    // The result a closing box hands the scene beneath it; 0 is also a one-button notice's.
    for (const krv::s32 result : {0, 1})
    {
        SCOPED_TRACE(result);
        krv::CEventSceneMessageBoxResult* event = new krv::CEventSceneMessageBoxResult(result);
        // Goes to the list scene alone, as if a message box above it had just closed. Neither
        // result may count as an answer to the deletion question.
        game.activeScene()->postEvent(game.activeScene(), krv::EVENT_PHASE_SELF, event);
        event->release();
        game.runFrames(2);
        EXPECT_EQ(game.activeSceneClass(), "GSelectPlayerScene");
        EXPECT_EQ(names(game.profiles()), "A;B;");
        EXPECT_EQ(playersList(game)->getItemsCount(), 2);
    }
    // Reads the file too, in case a player vanished there but not from the list.
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    EXPECT_EQ(names(game.profiles()), "A;B;");
}
