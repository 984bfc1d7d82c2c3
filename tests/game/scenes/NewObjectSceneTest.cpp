/*
 * Opens the announcement popup over the main menu and compares its nodes, texts and pictures with
 * tables of expected values. A kind number and a name choose what the popup announces; kind 1 lays
 * out an artefact's outline and parts, and reads the player's profile for the parts found earlier.
 * The table-driven tests keep one running game, so each case has to close its popup before the
 * next one opens. The last two tests look at the popup's artefact table and at what closes it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scenes/MapTestSupport.h"

using game::GNewObjectScene;
using namespace game::test;

TEST(NewObjectSceneTest, EachKindShowsItsPictureAndTexts)
{
    // One announcement and what it should look like. Node names are relative to the root node
    // "Scene". A null picture skips the picture check, and for kind 2 the state check as well,
    // while empty texts are compared and must really be empty.
    struct SCase
    {
        krv::s32 kind;
        const char* name;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
        const char* title;
        const char* nameText;
        const char* picture;
    };
    // Kind 2 appears four times because the name picks the layout there: Farm and Castle share the
    // building nodes, EndLevel hides them for its own node, and a name holding a path leaves the
    // layout as the scene file has it.
    const SCase cases[] = {
        {0,
         "golem",
         {"hero_image", "star", "bottom1"},
         {"building_image_bg"},
         "A new form for your hero!",
         "Golem",
         "images/new_object_scene/golem.png"},
        {2,
         "Farm",
         {"building_image_hg", "building_image_bg", "bottom1"},
         {"end_level"},
         "A new building!",
         "Farm",
         "images/new_object_scene/Farm.png"},
        {2,
         "Castle",
         {"building_image_hg", "building_image_bg"},
         {},
         "The castle can grow!",
         "Castle",
         "images/new_object_scene/Castle.png"},
        {2,
         "EndLevel",
         {"end_level"},
         {"bottom1", "building_image_hg"},
         "The end of the campaign!",
         "",
         nullptr},
        {3,
         "",
         {"building_image_bg", "speed_bottle", "bottom1"},
         {},
         "A new potion!",
         "Mana potion",
         nullptr},
        {4,
         "",
         {"building_image_bg", "levels"},
         {"bottom1", "levels/heroic"},
         "A new kind of level!",
         "",
         nullptr},
        {5, "", {"building_image_bg", "levels", "levels/heroic"}, {"bottom1"}, "Heroic levels!", "", nullptr},
        {6, "", {"building_image_bg", "pirates"}, {"bottom1"}, "A new land: the islands!", "", nullptr},
        {7,
         "",
         {"building_image_hg"},
         {"building_image_bg", "bottom1"},
         "A new hero level!",
         "",
         "images/new_object_scene/hero.png"},
        {8, "", {"building_image_bg", "dino"}, {"bottom1"}, "A new land: the valley!", "", nullptr},
        // Outside the kinds, and a form without a picture: the scene file's layout as it is.
        {9, "", {"bottom1"}, {"hero_image", "building_image_bg", "levels"}, "", "", nullptr},
        {0, "nobody", {"bottom1"}, {"hero_image", "star"}, "", "", nullptr},
        // A name that would reach into another folder names no picture.
        {2,
         "../new_object_scene/Farm",
         {"bottom1"},
         {"building_image_hg", "building_image_bg"},
         "",
         "",
         nullptr},
    };
    CGameHarness game;
    startAtMainMenu(game);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
        // An assertion, since the checks below read the open popup and mean nothing without it.
        ASSERT_NE(openAnnouncement(game, c.kind, c.name), nullptr);
        for (const char* node : c.shown)
        {
            EXPECT_TRUE(visible(game, std::string("Scene/") + node)) << node;
        }
        for (const char* node : c.hidden)
        {
            EXPECT_FALSE(visible(game, std::string("Scene/") + node)) << node;
        }
        EXPECT_EQ(shownText(game, "Scene/TitleText"), c.title);
        EXPECT_EQ(shownText(game, "Scene/NameText"), c.nameText);
        if (c.picture != nullptr)
        {
            // Kind 0 puts its picture on hero_image. The other cases that name a picture, kinds 2
            // and 7, put it on building_image_hg.
            const char* sprite = c.kind == 0 ? "Scene/hero_image" : "Scene/building_image_hg";
            EXPECT_EQ(pictureOf(game, sprite), c.picture);
        }
        if (c.kind == 2 && c.picture != nullptr)
        {
            // Farm and Castle share the node and differ by its state: "castle" for Castle,
            // "building" for Farm.
            EXPECT_EQ(stateAt(game, "Scene/building_image_hg"),
                      std::string(c.name) == "Castle" ? "castle" : "building");
        }
        if (c.kind == 7)
        {
            // A new hero level borrows the building's picture node, so the popup has to move it
            // and shrink it to 0.7 in x and y. Depth scale stays 1.
            const krv::scene::CBaseNode* hero = game.findPath("Scene/building_image_hg");
            EXPECT_EQ(hero->getPosition().x, 621.0f);
            EXPECT_EQ(hero->getPosition().y, 229.0f);
            EXPECT_EQ(hero->getPosition().z, 2.0f);
            EXPECT_FLOAT_EQ(hero->getScale().x, 0.7f);
            EXPECT_FLOAT_EQ(hero->getScale().y, 0.7f);
            EXPECT_FLOAT_EQ(hero->getScale().z, 1.0f);
        }
        if (c.kind == 4 || c.kind == 5)
        {
            // Both kinds show the same "levels" node; only its state tells an ordinary level (4)
            // from the heroic ones (5).
            EXPECT_EQ(stateAt(game, "Scene/levels"), c.kind == 4 ? "default" : "heroic");
        }
        closeAnnouncement(game);
        // The next case opens over this menu, so the loop stops here if the popup did not go away.
        ASSERT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
}

TEST(NewObjectSceneTest, AnArtefactPartShowsTheOutlineTheNewPartAndThePartsFoundBefore)
{
    struct SCase
    {
        // The name is the part just found. The names in foundBefore are profile keys that mark
        // parts the player already had.
        const char* name;
        std::vector<const char*> foundBefore;
        // Expected place of the outline and parts 1 to 3; z 0 for a part left without a picture.
        krv::core::CVector3d places[4];
    };
    // For artef10_2 with artef10_1 already found, the outline and parts 1 and 2 get places and
    // part 3 stays at zero. For artef14_3 with nothing found before, only the outline and part 3
    // are filled, which shows that parts are placed by number and not in the order of finding.
    const SCase cases[] = {
        {"artef10_2", {"artef10_1"}, {{56, 24, 3}, {14, 127, 3}, {62, 137, 3}, {0, 0, 0}}},
        {"artef3_1", {"artef3_2"}, {{54, 26, 3}, {13, 128, 3}, {60, 128, 3}, {0, 0, 0}}},
        {"artef14_3", {}, {{62, 13, 3}, {0, 0, 0}, {0, 0, 0}, {115, 126, 3}}},
    };
    CGameHarness game;
    startAtMainMenu(game);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char* key : c.foundBefore)
        {
            // Set before the popup opens, because the announcement draws the earlier parts from
            // the profile. The flags stay set for the later cases, which is harmless only while
            // each case uses a different artefact.
            game.playerProfile()->setBool(key, true);
        }
        ASSERT_NE(openAnnouncement(game, 1, c.name), nullptr);
        EXPECT_EQ(shownText(game, "Scene/TitleText"), "An artefact part found!");
        EXPECT_EQ(shownText(game, "Scene/NameText"), "Artefact part");
        // Takes the digits between "artef" (5 characters) and the underscore: in "artef10_2" the
        // underscore is at 7, so 2 characters from index 5 give "10"; "artef3_1" gives "3".
        const std::string artefact = std::string(c.name).substr(5, std::string(c.name).find('_') - 5);
        EXPECT_EQ(pictureOf(game, "Scene/artef_image_bg"),
                  "images/awards/panel_artef/" + artefact + "/bg.png");
        // Index 0 is the outline and 1 to 3 are the parts, in the node names as in the table.
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            const std::string part = "Scene/artef_image_bg/artef_image_p" + std::to_string(i);
            const krv::core::CVector3d& place = game.findPath(part)->getPosition();
            EXPECT_EQ(place.x, c.places[i].x);
            EXPECT_EQ(place.y, c.places[i].y);
            EXPECT_EQ(place.z, c.places[i].z);
            // The expected z doubles as the marker: 3 means placed with a picture, 0 means the
            // node must have no picture at all.
            EXPECT_EQ(pictureOf(game, part).empty(), c.places[i].z == 0.0f);
        }
        closeAnnouncement(game);
    }
}

TEST(NewObjectSceneTest, NamesOutsideTheFourteenArtefactsFillNothing)
{
    CGameHarness game;
    startAtMainMenu(game);
    // Each name breaks one rule: artefact 15 or 0 is outside 1 to 14, part 4 or 0 is outside 1 to
    // 3, "artef12" has no part, "artef123_1" has too many digits, and "golem" lacks the prefix.
    for (const char* name :
         {"artef15_1", "artef3_4", "artef0_1", "artef3_0", "artef12", "artef123_1", "golem"})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(openAnnouncement(game, 1, name), nullptr);
        // A refused name leaves the title empty too, although kind 1 otherwise sets it. The popup
        // still opens and closes normally.
        EXPECT_EQ(shownText(game, "Scene/TitleText"), "");
        EXPECT_EQ(pictureOf(game, "Scene/artef_image_bg"), "");
        closeAnnouncement(game);
        ASSERT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
    EXPECT_TRUE(game.logContains("\"artef15_1\" names no artefact part"));

    const struct
    {
        const char* name;
        krv::s32 artefact;
        krv::s32 part;
    } parsed[] = {{"artef1_1", 1, 1}, {"artef9_3", 9, 3}, {"artef10_2", 10, 2}, {"artef14_3", 14, 3}};
    // The parser is static and needs no popup. Both results start at 0, which is no valid artefact
    // or part, so a value left unwritten would fail the comparison.
    for (const auto& p : parsed)
    {
        krv::s32 artefact = 0;
        krv::s32 part = 0;
        EXPECT_TRUE(GNewObjectScene::parseArtefactPart(krv::core::CString(p.name), artefact, part)) << p.name;
        EXPECT_EQ(artefact, p.artefact);
        EXPECT_EQ(part, p.part);
    }
}

TEST(NewObjectSceneTest, TheArtefactTableHoldsEachArtefactBeforeItsThreeParts)
{
    CGameHarness game;
    startAtMainMenu(game);
    // The kind does not matter here; 9 announces nothing, and the table is filled all the same.
    GNewObjectScene* popup = openAnnouncement(game, 9, "");
    ASSERT_NE(popup, nullptr);
    // 14 artefacts with 4 entries each make 56. The index is (artefact - 1) * 4 + part, part 0
    // being the outline: artef10 is at 9 * 4 = 36 and artef14_3 at 13 * 4 + 3 = 55. Names and
    // positions share that index, so both sizes must agree.
    ASSERT_EQ(popup->getArtefactImageNames().size(), 56u);
    ASSERT_EQ(popup->getArtefactImagePositions().size(), 56u);
    EXPECT_EQ(std::string(popup->getArtefactImageNames()[0].cStr()), "artef1");
    EXPECT_EQ(std::string(popup->getArtefactImageNames()[3].cStr()), "artef1_3");
    EXPECT_EQ(std::string(popup->getArtefactImageNames()[36].cStr()), "artef10");
    EXPECT_EQ(std::string(popup->getArtefactImageNames()[55].cStr()), "artef14_3");
    // Index 38 is artef10_2, the place that the layout test above expects for that part.
    EXPECT_EQ(popup->getArtefactImagePositions()[38].x, 62.0f);
    EXPECT_EQ(popup->getArtefactImagePositions()[38].y, 137.0f);
    EXPECT_EQ(popup->getArtefactImagePositions()[55].z, 3.0f);
}

TEST(NewObjectSceneTest, KeysDoNotCloseThePopupAndAClickDoes)
{
    CGameHarness game;
    startAtMainMenu(game);
    GNewObjectScene* popup = openAnnouncement(game, 4, "");
    ASSERT_NE(popup, nullptr);
    // It says how it closes.
    EXPECT_EQ(game.displayTextOf("HintText"), "Click anywhere to go on.");
    game.keyUp(27);
    game.keyUp(13);
    // Twenty frames leave time for a delayed close to show, the same wait that follows the click
    // below. Comparing the pointer proves that this very popup is still on top.
    game.runFrames(20);
    EXPECT_EQ(game.activeScene(), popup);
    game.click(700, 700);
    game.runFrames(20);
    EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
}
