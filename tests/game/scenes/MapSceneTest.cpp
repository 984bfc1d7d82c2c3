#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scenes/MapTestSupport.h"

using game::GMapScene;
using namespace game::test;

TEST(MapSceneTest, TheMainMenusGameButtonLeadsToTheMap)
{
    CGameHarness game;
    startAtMainMenu(game);
    // Past the first start's cartoon.
    game.playerProfile()->setBool("Cartoon", true);
    ASSERT_TRUE(game.press("GameButton"));
    ASSERT_TRUE(game.runUntilScene("GMapScene", 20000)) << game.activeSceneClass() << game.log();
    GMapScene* map = activeMap(game);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isSetUpDone());
    EXPECT_EQ(map->getCurrentSet(), game.findPath("Scene/1Scene"));
    // The templates the map's buttons wear came with the loading screen.
    EXPECT_EQ(templateOf(game, "Scene/1Scene/1"), "Map_flag_button");
    ASSERT_NE(
        krv::scene::nodeCast<krv::scene::CButtonNode>(game.findPath("Scene/1Scene/1"))->getTemplateRoot(),
        nullptr);
    EXPECT_GT(krv::scene::nodeCast<krv::scene::CButtonNode>(game.findPath("Scene/1Scene/1"))
                  ->getTemplateRoot()
                  ->getChildCount(),
              0u);
}

TEST(MapSceneTest, LevelButtonsLookFromTheProfileRecords)
{
    // Visible, and the template worn ("-" where a hidden button's template does not matter).
    struct SButton
    {
        const char* path;
        bool shown;
        const char* templateName;
    };
    const struct
    {
        const char* name;
        ProfileValues profile;
        std::vector<SButton> buttons;
    } cases[] = {
        {"new player",
         {{"CurrentLevel", 1}},
         {{"Scene/1Scene/1", true, "Map_flag_button"},
          {"Scene/1Scene/2", false, "-"},
          {"Scene/1Scene/1003", false, "-"},
          {"Scene/1Scene/10003", false, "-"}}},
        {"medals on set 1",
         {{"CurrentLevel", 5}, {"Level1", 1}, {"Level2", 2}, {"Level3", 3}, {"Level4", 4}, {"Level1003", 2}},
         {{"Scene/1Scene/1", true, "Map_gold_button"},
          {"Scene/1Scene/2", true, "Map_silver_button"},
          {"Scene/1Scene/3", true, "Map_bronze_button"},
          {"Scene/1Scene/4", true, "Map_flag_button"},
          {"Scene/1Scene/5", true, "Map_flag_button"},
          {"Scene/1Scene/1003", true, "Arcade_silver_button"},
          {"Scene/1Scene/1004", true, "Arcade_flag_button"},
          {"Scene/1Scene/10003", false, "-"},
          {"Scene/2Scene/15", false, "-"}}},
        {"alternative level of the newest plain level still hidden",
         {{"CurrentLevel", 3}},
         {{"Scene/1Scene/3", true, "Map_flag_button"}, {"Scene/1Scene/1003", false, "-"}}},
        {"set 2 opens set 1's heroic levels",
         {{"CurrentLevel", 20}, {"Level10003", 2}, {"Level15", 1}},
         {{"Scene/1Scene/10003", true, "Heroic_silver_button"},
          {"Scene/2Scene/15", true, "Map_gold_button"},
          {"Scene/2Scene/10015", false, "-"}}},
        {"set 3 opens set 2's heroic levels",
         {{"CurrentLevel", 30}},
         {{"Scene/2Scene/10015", true, "Heroic_flag_button"}, {"Scene/3Scene/28", true, "Map_flag_button"}}},
    };
    CGameHarness game;
    startAtMainMenu(game);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openMap(game, c.profile), nullptr);
        for (const SButton& button : c.buttons)
        {
            SCOPED_TRACE(button.path);
            EXPECT_EQ(visible(game, button.path), button.shown);
            if (button.shown)
            {
                EXPECT_EQ(templateOf(game, button.path), button.templateName);
            }
        }
        for (const char* key : {"Level1", "Level2", "Level3", "Level4", "Level1003", "Level10003", "Level15"})
        {
            game.playerProfile()->remove(key);
        }
    }
}

TEST(MapSceneTest, StyleNamesAndLevelNumbersOfButtons)
{
    const struct
    {
        krv::u32 number;
        krv::s32 medal;
        const char* expected;
    } styles[] = {{5, 0, "Map_flag_button"},
                  {7, 4, "Map_flag_button"},
                  {7, 1, "Map_gold_button"},
                  {1003, 3, "Arcade_bronze_button"},
                  {10005, 2, "Heroic_silver_button"},
                  {7, 9, ""},
                  {7, -1, ""}};
    for (const auto& s : styles)
    {
        EXPECT_EQ(std::string(GMapScene::levelButtonTemplate(s.number, s.medal).cStr()), s.expected)
            << s.number << " " << s.medal;
    }
    // Only the campaign's 41 levels and their alternative and heroic forms are level buttons.
    const struct
    {
        const char* name;
        krv::u32 number;
    } names[] = {{"1", 1},         {"41", 41},   {"42", 0},    {"44", 0},    {"1041", 1041}, {"1042", 0},
                 {"10041", 10041}, {"10044", 0}, {"1000", 0},  {"2003", 0},  {"0", 0},       {"07", 0},
                 {"", 0},          {"3a", 0},    {"Scene", 0}, {"100001", 0}};
    for (const auto& n : names)
    {
        EXPECT_EQ(GMapScene::levelButtonNumber(krv::core::CString(n.name)), n.number) << n.name;
    }
}

TEST(MapSceneTest, ANewPlayerSeesSetOneAndStartsLevelOneWithTheFirstPress)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = openMap(game, {{"CurrentLevel", 1}});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(pictureOf(game, "Scene/1Scene/bg"), "images/bg/map/1set/road/1.png");
    EXPECT_FALSE(
        krv::scene::nodeCast<krv::scene::CControlNode>(game.findPath("Scene/2setting_button"))->isEnabled());
    EXPECT_FALSE(
        krv::scene::nodeCast<krv::scene::CControlNode>(game.findPath("Scene/3setting_button"))->isEnabled());
    EXPECT_FALSE(visible(game, "Scene/StatButton"));
    EXPECT_EQ(map->getSelectedLevel(), 1u);
    // The arrow stands over level 1.
    const krv::core::CVector3d button = game.findPath("Scene/1Scene/1")->getPosition();
    const krv::core::CVector3d arrow = game.findPath("Scene/arrow")->getPosition();
    EXPECT_EQ(arrow.x, button.x);
    EXPECT_EQ(arrow.y, button.y - 45.0f);
    EXPECT_EQ(arrow.z, 25.0f);
    // Esc and Enter do not leave the map.
    game.keyUp(27);
    game.keyUp(13);
    game.runFrames(5);
    EXPECT_EQ(activeMap(game), map);

    ASSERT_TRUE(game.press("1"));
    ASSERT_NE(activeIntro(game), nullptr) << game.activeSceneClass();
    EXPECT_EQ(activeIntro(game)->getMode(), 4);
    EXPECT_EQ(game.controller()->getLevelIndex(), 0);
    // The loading screen goes on to the level's briefing.
    EXPECT_TRUE(game.runUntilScene("GStartLevelScene", 20000)) << game.activeSceneClass();
}

TEST(MapSceneTest, PressesMoveTheArrowStartTheSelectedLevelAndSkipClosedOnes)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = openMap(game, {{"CurrentLevel", 5}});
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(visible(game, "Scene/StatButton"));

    // Another level only moves the arrow; the closed alternative level does nothing.
    ASSERT_TRUE(game.press("3"));
    EXPECT_EQ(activeMap(game), map);
    EXPECT_EQ(map->getSelectedLevel(), 3u);
    EXPECT_EQ(game.controller()->getLevelIndex(), 2);
    EXPECT_EQ(game.findPath("Scene/arrow")->getPosition().x,
              game.findPath("Scene/1Scene/3")->getPosition().x);
    ASSERT_TRUE(game.press("1004"));
    EXPECT_EQ(map->getSelectedLevel(), 3u);
    EXPECT_EQ(game.controller()->getLevelIndex(), 2);

    // The set already shown does nothing.
    ASSERT_TRUE(game.press("1setting_button"));
    EXPECT_EQ(map->getSelectedLevel(), 3u);

    // The second press on the selected level starts it and remembers it as the last started.
    ASSERT_TRUE(game.press("3"));
    ASSERT_NE(activeIntro(game), nullptr) << game.activeSceneClass();
    EXPECT_EQ(activeIntro(game)->getMode(), 4);
    EXPECT_EQ(game.controller()->getLevelIndex(), 2);
    EXPECT_EQ(game.controller()->getMapSelectedLevelIndex(), 2);
}

TEST(MapSceneTest, PlayStartsTheSelectedLevelAndBackGoesToTheMainMenu)
{
    const struct
    {
        const char* button;
        krv::s32 mode;
    } cases[] = {{"PlayButton", 4}, {"BackButton", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        CGameHarness game;
        startAtMainMenu(game);
        ASSERT_NE(openMap(game, {{"CurrentLevel", 4}}), nullptr);
        ASSERT_TRUE(game.press(c.button));
        ASSERT_NE(activeIntro(game), nullptr) << game.activeSceneClass();
        EXPECT_EQ(activeIntro(game)->getMode(), c.mode);
        if (c.mode == 4)
        {
            EXPECT_EQ(game.controller()->getMapSelectedLevelIndex(), 3);
        }
    }
}

TEST(MapSceneTest, TheLevelSetFollowsProgress)
{
    CGameHarness game;
    startAtMainMenu(game);
    // The first arrival at level 15 shows set 1 once more, with the road to 15 drawn on set 2.
    GMapScene* map = openMap(game, {{"CurrentLevel", 15}});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCurrentSet(), game.findPath("Scene/1Scene"));
    EXPECT_EQ(pictureOf(game, "Scene/1Scene/bg"), "images/bg/map/1set.png");
    EXPECT_EQ(pictureOf(game, "Scene/2Scene/bg"), "images/bg/map/2set/road/15.png");
    EXPECT_TRUE(game.playerProfile()->getBool("1set_hint"));
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HEROIC_WAITING);
    EXPECT_FALSE(visible(game, "Scene/arrow"));
    EXPECT_FALSE(visible(game, "Scene/1Scene/10003"));

    // Later arrivals show set 2; switching back to set 1 selects its last level.
    map = openMap(game, {});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCurrentSet(), game.findPath("Scene/2Scene"));
    EXPECT_TRUE(visible(game, "Scene/2Scene"));
    EXPECT_FALSE(visible(game, "Scene/1Scene"));
    ASSERT_TRUE(game.press("1setting_button"));
    game.runFrames(20);
    EXPECT_EQ(map->getCurrentSet(), game.findPath("Scene/1Scene"));
    EXPECT_EQ(map->getSelectedLevel(), 14u);
    EXPECT_EQ(game.controller()->getLevelIndex(), 13);
    EXPECT_TRUE(visible(game, "Scene/1Scene"));
    EXPECT_FALSE(visible(game, "Scene/2Scene"));

    // After the campaign the map returns to the set of the last started level.
    game.controller()->setMapSelectedLevelIndex(1019);
    map = openMap(game, {{"CurrentLevel", 41}, {"bool:full_game", 1}});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCurrentSet(), game.findPath("Scene/2Scene"));
    EXPECT_EQ(map->getSelectedLevel(), 27u);
    EXPECT_EQ(game.controller()->getLevelIndex(), 26);
    EXPECT_EQ(pictureOf(game, "Scene/3Scene/bg"), "images/bg/map/3set.png");
}

TEST(MapSceneTest, ACurrentLevelOutsideTheCampaignCountsAsItsNearestEnd)
{
    // An edited or damaged save: the map shows the nearest end of the campaign at once, says so
    // once, and leaves the stored value alone.
    const struct
    {
        krv::s32 stored;
        const char* set;
        // The selected level: the set's last button at or before the level taken.
        krv::u32 selected;
        const char* shownButton;
        const char* hiddenButton;
    } cases[] = {
        {-1, "Scene/1Scene", 1, "Scene/1Scene/1", "Scene/1Scene/2"},
        {-2147483647 - 1, "Scene/1Scene", 1, "Scene/1Scene/1", "Scene/1Scene/2"},
        {0, "Scene/1Scene", 1, "Scene/1Scene/1", "Scene/1Scene/1003"},
        {42, "Scene/3Scene", 28, "Scene/2Scene/10015", nullptr},
        {2147483647, "Scene/3Scene", 28, "Scene/2Scene/10015", nullptr},
    };
    CGameHarness game;
    startAtMainMenu(game);
    // Past the arrivals at sets 2 and 3, which only the levels 15 and 28 give.
    game.playerProfile()->setBool("1set_hint", true);
    game.playerProfile()->setBool("2set_hint", true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        const std::string warning =
            "Level map: \"CurrentLevel\" " + std::to_string(c.stored) + " is no level";
        const std::size_t warningsBefore = game.logCount(warning);
        GMapScene* map = openMap(game, {{"CurrentLevel", c.stored}});
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getCurrentSet(), game.findPath(c.set));
        EXPECT_EQ(map->getSelectedLevel(), c.selected);
        EXPECT_EQ(game.controller()->getLevelIndex(), static_cast<krv::s32>(c.selected) - 1);
        EXPECT_TRUE(visible(game, c.shownButton));
        if (c.hiddenButton != nullptr)
        {
            EXPECT_FALSE(visible(game, c.hiddenButton));
        }
        EXPECT_EQ(game.logCount(warning), warningsBefore + 1);
        EXPECT_EQ(game.playerProfile()->getInt("CurrentLevel"), c.stored);
    }

    // A value of another type (a damaged file) counts as the first level.
    game.playerProfile()->setString("CurrentLevel", "seven");
    GMapScene* map = openMap(game, {});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCurrentSet(), game.findPath("Scene/1Scene"));
    EXPECT_EQ(map->getSelectedLevel(), 1u);
    EXPECT_EQ(game.logCount("Level map: \"CurrentLevel\" is not a number; level 1 is taken"), 1u);
    EXPECT_EQ(game.playerProfile()->getText("CurrentLevel"), krv::core::CString("seven"));
}

TEST(MapSceneTest, NoCurrentPlayerGetsTheTestPlayer)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.runUntil(
        [&]
        {
            return !game.activeSceneClass().empty() && game.activeSceneClass() != "GLogosScene" &&
                   game.activeSceneClass() != "GIntroScene";
        },
        20000));
    ASSERT_EQ(game.playerProfile(), nullptr);
    // The map opened straight over whatever shows (the forced player list).
    auto* map = krv::scene::nodeCast<GMapScene>(game.openScene("scenes/MapScene.kscn"));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(game.playerProfile(), nullptr);
    EXPECT_EQ(game.playerProfile()->getName(), krv::core::CStringW(u"test"));
    EXPECT_TRUE(game.logContains("the player \"test\" is made"));
}

TEST(MapSceneTest, AfterADeletionTheTestPlayerIsMadeCurrentNotTheFirstPlayer)
{
    CGameHarness game;
    startAtMainMenu(game);
    ASSERT_TRUE(game.profiles()->addProfile(u"Bob"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Bob"));
    game.profiles()->getProfile(0)->setInt("CurrentLevel", 7);
    // Deleting the current player leaves the others without a current one.
    game.profiles()->removeProfile(u"Bob");
    ASSERT_EQ(game.playerProfile(), nullptr);
    ASSERT_NE(openMap(game, {}), nullptr);
    ASSERT_NE(game.playerProfile(), nullptr);
    EXPECT_EQ(game.playerProfile()->getName(), krv::core::CStringW(u"test"));
    EXPECT_EQ(game.profiles()->getProfileCount(), 2u);
    // Ann's game is not the one the map plays on.
    EXPECT_EQ(game.profiles()->findProfile(u"Ann")->getInt("CurrentLevel"), 7);
    EXPECT_EQ(game.playerProfile()->getInt("CurrentLevel"), 1);
}

TEST(MapSceneTest, TheTooltipNamesTheLevelItsKindAndItsArtefactPart)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = openMap(game, {{"CurrentLevel", 20}, {"bool:artef1_1", 1}});
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(game.press("1setting_button"));
    game.runFrames(20);

    struct SCase
    {
        const char* button;
        const char* title;
        const char* kind;
        krv::u32 kindTint;
        bool artefactRow;
    };
    const SCase cases[] = {
        {"2", "Level 2", "", 0, true},
        {"10003", "Level 3", "Heroic level", 0xFFAA0000u, false},
        {"1003", "Level 3", "Alternative level", 0xFF00007Fu, false},
        {"1004", "This level is still closed", nullptr, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(game.hover(c.button));
        EXPECT_TRUE(visible(game, "Scene/bubble"));
        EXPECT_EQ(shownText(game, "Scene/bubble/text"), c.title);
        if (c.kind != nullptr)
        {
            auto* kind = game.findPath("Scene/bubble/level_type_text");
            EXPECT_EQ(shownText(game, "Scene/bubble/level_type_text"), c.kind);
            if (c.kindTint != 0)
            {
                EXPECT_EQ(kind->getTintColor().color, c.kindTint);
            }
        }
        EXPECT_EQ(visible(game, "Scene/bubble/image"), c.artefactRow);
        EXPECT_EQ(visible(game, "Scene/bubble/artef_text"), c.artefactRow);
        if (c.artefactRow)
        {
            EXPECT_EQ(pictureOf(game, "Scene/bubble/image"), "images/awards/game_artef/artef1_1.png");
            EXPECT_EQ(shownText(game, "Scene/bubble/artef_text"), "Part found: 1/1");
        }
        ASSERT_TRUE(game.unhover(c.button));
        EXPECT_FALSE(visible(game, "Scene/bubble"));
    }

    // Kept on screen: 20 units inside the left edge the bubble moves right by the rest of its half
    // width, and its tail as far left, so that it still points at the button.
    krv::scene::CBaseNode* bubble = game.findPath("Scene/bubble");
    krv::scene::CBaseNode* tail = game.findPath("Scene/bubble/end");
    const krv::f32 half = bubble->getBounds().x / 2.0f;
    const krv::f32 tailX = tail->getPosition().x;
    map->showLevelTooltip(1, krv::core::CVector3d(map->getLeftEdge() + 20.0f, 300.0f, 30.0f),
                          game.findPath("Scene/1Scene/2"));
    EXPECT_FLOAT_EQ(bubble->getPosition().x, map->getLeftEdge() + half);
    EXPECT_FLOAT_EQ(tail->getPosition().x, tailX - (half - 20.0f));
    // At the right edge the other way; the tail first goes back to where it was.
    map->showLevelTooltip(1, krv::core::CVector3d(map->getRightEdge() - 10.0f, 300.0f, 30.0f),
                          game.findPath("Scene/1Scene/2"));
    EXPECT_FLOAT_EQ(bubble->getPosition().x, map->getRightEdge() - half);
    EXPECT_FLOAT_EQ(tail->getPosition().x, tailX + (half - 10.0f));
}

TEST(MapSceneTest, AMapWithoutItsNodesOrAnnouncementSkipsWhatItCannotReach)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    // Buttons outside any level set, no set nodes, no arrow, bubble or hint panel, and no
    // announcement scene at all.
    files["assets/scenes/MapScene.kscn"] = CGameHarness::sceneText(
        "GMapScene",
        CGameHarness::nodeText("ControlNode", "Scene", "",
                               CGameHarness::clickableText("ButtonNode", "1", 300, 300) +
                                   CGameHarness::clickableText("ButtonNode", "2setting_button", 450, 300) +
                                   CGameHarness::clickableText("ButtonNode", "3setting_button", 600, 300) +
                                   CGameHarness::clickableText("ButtonNode", "StatButton", 750, 300) +
                                   CGameHarness::nodeText("SpriteNode", "1Scene")));
    files["assets/scenes/Other.kscn"] = CGameHarness::sceneText("GBaseSceneNode");
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    auto* map = krv::scene::nodeCast<GMapScene>(game.openScene("scenes/MapScene.kscn"));
    ASSERT_NE(map, nullptr) << game.log();
    game.runFrames(5);
    ASSERT_EQ(activeMap(game), map);
    EXPECT_TRUE(map->isSetUpDone());

    for (const char* button : {"1", "1", "2setting_button", "3setting_button", "StatButton"})
    {
        // A set the player has not reached takes no click.
        const auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(game.findNode(button));
        ASSERT_NE(control, nullptr);
        const bool clickable = control->isEnabled() && control->isVisible();
        EXPECT_EQ(game.press(button), clickable) << button;
        ASSERT_TRUE(game.hover(button));
        ASSERT_TRUE(game.unhover(button));
    }
    ASSERT_EQ(activeMap(game), map);

    // A won level's building with no announcement scene to show it: the map's own steps go on
    // (with the hero book's button shown, which the farm's hero-level hint points at).
    game.findNode("StatButton")->setVisible(true);
    game.controller()->setNewObjectName(krv::core::CString("Farm"));
    ASSERT_NE(game.openScene("scenes/Other.kscn", 1), nullptr);
    game.runFrames(5);
    game.activeScene()->navigateBack(0, krv::scene::CSceneNode::stateNavBackFrom(),
                                     krv::scene::CSceneNode::stateNavBackTo());
    game.runFrames(5);
    ASSERT_EQ(activeMap(game), map);
    EXPECT_TRUE(game.controller()->getNewObjectName().isEmpty());
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HERO_LEVEL_DUE);
    game.runFor(700);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HINT_HERO_BOOK);
    EXPECT_EQ(activeMap(game), map);
    EXPECT_TRUE(game.logContains("did not load as an announcement"));
}

TEST(MapSceneTest, TheHeroBookButtonShowsItsNewsUntilTheBookIsOpened)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = openMap(game, {{"CurrentLevel", 5}, {"bool:wizard_mark", 1}});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(stateAt(game, "Scene/StatButton/mark"), "work");

    krv::scene::CBaseNode* mark = game.findPath("Scene/StatButton/mark");
    ASSERT_NE(mark, nullptr);

    // Opening the hero book takes the news away for good.
    ASSERT_TRUE(game.press("StatButton"));
    EXPECT_TRUE(map->wasHeroBookVisited());
    EXPECT_EQ(game.activeSceneClass(), "GAwardScene");
    // The map stays beneath the book, its mark stopped.
    ASSERT_EQ(game.activeScene()->getParent(), map->getParent());
    ASSERT_NE(mark->getCurrentState(), nullptr);
    EXPECT_EQ(std::string(mark->getCurrentState()->getName().cStr()), "stop");
    EXPECT_FALSE(game.playerProfile()->getBool("wizard_mark"));
    // And the file says so before anything else is done.
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    ASSERT_NE(game.profiles()->findProfile(u"Ann"), nullptr);
    EXPECT_FALSE(game.profiles()->findProfile(u"Ann")->getBool("wizard_mark"));
}

namespace
{

// The sample's own map, opened from the main menu for "Ann" at that level, a second after it
// arrived; null when it does not open.
GMapScene* openSampleMap(CGameHarness& game, krv::s32 currentLevel)
{
    if (!game.startAtMainMenu(u"Ann"))
    {
        return nullptr;
    }
    game.playerProfile()->setInt("CurrentLevel", currentLevel);
    auto* map = krv::scene::nodeCast<GMapScene>(game.openScene("scenes/MapScene.kscn"));
    game.runFor(1000);
    return map;
}

} // namespace

// The sample's map for a new player: the sets not yet open look closed, their pictures greyed.
TEST(MapSceneTest, TheSampleMapGreysTheSetsNotYetOpen)
{
    CGameHarness game;
    ASSERT_NE(openSampleMap(game, 1), nullptr) << game.activeSceneClass();
    for (const char* set : {"2setting_button", "3setting_button"})
    {
        EXPECT_FALSE(
            krv::scene::nodeCast<krv::scene::CControlNode>(game.findPath(std::string("Scene/") + set))
                ->isEnabled());
        EXPECT_EQ(game.stateAt(std::string("Scene/") + set + "/face"), "NormalDisable") << set;
        EXPECT_LT(game.findPath(std::string("Scene/") + set + "/face")->getTintColor().getAlpha(), 255u)
            << set;
    }
    EXPECT_EQ(game.findPath("Scene/1setting_button/face")->getTintColor().getAlpha(), 255u);
}

// What only closed screens held leaves the content cache: the set picture the map's file names and
// its road replaces, once the map has arrived, and an announcement closed over it, before the hero
// book loads beside it.
TEST(MapSceneTest, TheMapAndItsHeroBookLeaveNoClosedScreensPicturesCached)
{
    CGameHarness game;
    GMapScene* map = openSampleMap(game, 3);
    ASSERT_NE(map, nullptr) << game.activeSceneClass();
    EXPECT_EQ(pictureOf(game, "Scene/1Scene/bg"), "images/bg/map/1set/road/3.png");
    EXPECT_TRUE(game.isImageCached(u"images/bg/map/1set/road/3.png"));
    EXPECT_FALSE(game.isImageCached(u"images/bg/map/1set.png"));

    ASSERT_NE(openAnnouncement(game, 4, ""), nullptr);
    EXPECT_TRUE(game.isImageCached(u"images/new_object_scene/panel.png"));
    closeAnnouncement(game);
    ASSERT_EQ(activeMap(game), map) << game.activeSceneClass();
    ASSERT_TRUE(game.press("StatButton"));
    EXPECT_EQ(game.activeSceneClass(), "GAwardScene");
    EXPECT_FALSE(game.isImageCached(u"images/new_object_scene/panel.png"));
    EXPECT_TRUE(game.isImageCached(u"images/bg/map/1set/road/3.png"));
}
