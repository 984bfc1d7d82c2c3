// The level map's announcements after a won level: the thing the level queued is announced on
// the return to the map, and the chains that follow it, timed from the moment the map is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "tests/game/scenes/MapTestSupport.h"

using game::GMapScene;
using namespace game::test;

namespace
{

// What a won level leaves: the next level unlocked, the medal on the won one, and the thing it
// unlocked queued in the controller for the map.
GMapScene* returnAfterWin(CGameHarness& game, krv::s32 wonLevel, const char* unlocked,
                          ProfileValues more = {})
{
    more["CurrentLevel"] = wonLevel + 1;
    more["Level" + std::to_string(wonLevel)] = 1;
    game.controller()->setNewObjectName(krv::core::CString(unlocked));
    applyProfile(game.playerProfile(), more);
    auto* map = krv::scene::nodeCast<GMapScene>(game.openScene("scenes/MapScene.kscn"));
    game.runFrames(20);
    return map;
}

// Opens a scene over the map and closes it again, as the hero book or any popup would.
void visitOverTheMap(CGameHarness& game)
{
    ASSERT_NE(openAnnouncement(game, 4, ""), nullptr);
    closeAnnouncement(game);
    ASSERT_NE(activeMap(game), nullptr) << game.activeSceneClass() << game.log();
}

// The popup that opens within the time the map is shown, or null.
game::GNewObjectScene* announcementWithin(CGameHarness& game, krv::u32 ms)
{
    game.runUntil([&] { return activeAnnouncement(game) != nullptr; }, ms);
    if (activeAnnouncement(game) != nullptr)
    {
        game.runFrames(20);
    }
    return activeAnnouncement(game);
}

} // namespace

TEST(MapAnnouncementsTest, AMineIsAnnouncedThenTheFirstAlternativeLevel)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = returnAfterWin(game, 3, "Mine");
    ASSERT_NE(map, nullptr);
    game::GNewObjectScene* popup = activeAnnouncement(game);
    ASSERT_NE(popup, nullptr) << game.activeSceneClass();
    EXPECT_EQ(popup->getObjectKind(), 2);
    EXPECT_EQ(std::string(popup->getObjectName().cStr()), "Mine");
    EXPECT_EQ(game.displayTextOf("NameText"), "Mine");
    EXPECT_TRUE(game.controller()->getNewObjectName().isEmpty());

    closeAnnouncement(game);
    ASSERT_EQ(activeMap(game), map);
    // Not before the map has been shown for half a second.
    game.runFor(390);
    EXPECT_EQ(activeMap(game), map);
    popup = announcementWithin(game, 300);
    ASSERT_NE(popup, nullptr) << game.activeSceneClass();
    EXPECT_EQ(popup->getObjectKind(), 4);
    EXPECT_EQ(game.displayTextOf("TitleText"), "A new kind of level!");
    EXPECT_TRUE(map->findChild(krv::core::CNameId("Scene"), 1)
                    ->findChild(krv::core::CNameId("tutorial_list"), 1)
                    ->isVisible());
    EXPECT_EQ(map->getSelectedLevel(), 1003u);
    EXPECT_EQ(game.controller()->getLevelIndex(), 1002);
    EXPECT_EQ(map->getAnnouncementTimer(), -1);

    closeAnnouncement(game);
    EXPECT_EQ(shownText(game, "Scene/tutorial_list/text"),
              "A new kind of level has opened: try the alternative level beside its plain level!");
    const krv::core::CVector3d arrow = game.findPath("Scene/arrow")->getPosition();
    EXPECT_EQ(arrow.x, game.findPath("Scene/1Scene/1003")->getPosition().x);
    // Nothing further follows.
    game.runFor(1500);
    EXPECT_EQ(activeMap(game), map);
}

TEST(MapAnnouncementsTest, AFactoryOpensTheHeroicLevelsAndTheSetTwoHint)
{
    CGameHarness game;
    startAtMainMenu(game);
    // The win that reaches level 15 for the first time.
    GMapScene* map = returnAfterWin(game, 14, "Factory");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(activeAnnouncement(game), nullptr);
    EXPECT_EQ(game.displayTextOf("TitleText"), "A new building!");
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HEROIC_DUE);
    // The heroic buttons wait for their announcement.
    EXPECT_FALSE(map->getCurrentSet()->findChild(krv::core::CNameId("10003"), 1)->isVisible());

    closeAnnouncement(game);
    game::GNewObjectScene* popup = announcementWithin(game, 700);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getObjectKind(), 5);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HEROIC_OPENED);

    closeAnnouncement(game);
    game.runFor(300);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HEROIC_REVEALED);
    EXPECT_TRUE(visible(game, "Scene/1Scene/10003"));
    EXPECT_EQ(stateAt(game, "Scene/1Scene/10003"), "open");
    EXPECT_EQ(stateAt(game, "Scene/arrow"), "button");
    EXPECT_TRUE(visible(game, "Scene/tutorial_list"));

    ASSERT_TRUE(game.press("2setting_button"));
    popup = activeAnnouncement(game);
    ASSERT_NE(popup, nullptr) << game.activeSceneClass();
    EXPECT_EQ(popup->getObjectKind(), 6);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_SET2_HINTED);
    EXPECT_EQ(map->getCurrentSet(),
              map->findChild(krv::core::CNameId("Scene"), 1)->findChild(krv::core::CNameId("2Scene"), 1));
    closeAnnouncement(game);
    EXPECT_TRUE(visible(game, "Scene/tutorial_list"));
    EXPECT_FALSE(visible(game, "Scene/tutorial_list/text"));
    EXPECT_TRUE(visible(game, "Scene/tutorial_list/text1"));
    EXPECT_EQ(stateAt(game, "Scene/arrow"), "button1");
    // Once given, switching sets gives no more hints.
    ASSERT_TRUE(game.press("1setting_button"));
    ASSERT_TRUE(game.press("2setting_button"));
    EXPECT_EQ(activeMap(game), map);
}

TEST(MapAnnouncementsTest, TheFirstArrivalAtSetThreeAnnouncesSetTwosHeroicLevels)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = openMap(game, {{"CurrentLevel", 28}});
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(game.playerProfile()->getBool("2set_hint"));
    EXPECT_FALSE(visible(game, "Scene/2Scene/10015"));
    game::GNewObjectScene* popup = announcementWithin(game, 800);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getObjectKind(), 5);
    closeAnnouncement(game);
    game.runFor(300);
    EXPECT_TRUE(visible(game, "Scene/2Scene/10015"));
    EXPECT_EQ(stateAt(game, "Scene/arrow"), "button2");

    ASSERT_TRUE(game.press("3setting_button"));
    popup = activeAnnouncement(game);
    ASSERT_NE(popup, nullptr) << game.activeSceneClass();
    EXPECT_EQ(popup->getObjectKind(), 8);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_IDLE);
    closeAnnouncement(game);
    EXPECT_FALSE(visible(game, "Scene/tutorial_list"));
}

TEST(MapAnnouncementsTest, AFarmLeadsToTheHeroLevelAndTheHeroBookHint)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = returnAfterWin(game, 2, "Farm");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(activeAnnouncement(game), nullptr);
    closeAnnouncement(game);
    game::GNewObjectScene* popup = announcementWithin(game, 700);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getObjectKind(), 7);
    EXPECT_EQ(game.findPath("Scene/building_image_hg")->getPosition().x, 621.0f);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HINT_HERO_BOOK);
    closeAnnouncement(game);
    EXPECT_EQ(stateAt(game, "Scene/arrow"), "awards");
    EXPECT_EQ(shownText(game, "Scene/tutorial_list/text"),
              "You have reached a new hero level. Open the hero book to see what it gives you.");

    // Coming back from anything but the hero book changes nothing.
    visitOverTheMap(game);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HINT_HERO_BOOK);

    ASSERT_TRUE(game.press("StatButton"));
    EXPECT_TRUE(map->wasHeroBookVisited());
    // The hero book opened over the map: back from it by its own exit.
    ASSERT_EQ(game.activeSceneClass(), "GAwardScene");
    game.runFrames(20);
    ASSERT_TRUE(game.press("ExitButton"));
    ASSERT_TRUE(game.runUntil([&] { return activeMap(game) == map; }, 2000)) << game.activeSceneClass();
    game.runFrames(1);
    ASSERT_EQ(activeMap(game), map);
    EXPECT_EQ(map->getAnnouncementState(), GMapScene::ANNOUNCE_HINT_LEVEL3);
    EXPECT_EQ(game.findPath("Scene/arrow")->getPosition().x,
              game.findPath("Scene/1Scene/3")->getPosition().x);
    EXPECT_TRUE(visible(game, "Scene/tutorial_list"));
    EXPECT_EQ(shownText(game, "Scene/tutorial_list/text"), "Well done! Now go on with level 3.");

    // A building announced in a state where nothing is due is not followed by an empty popup.
    game.controller()->setNewObjectName(krv::core::CString("Mine"));
    ASSERT_NE(openAnnouncement(game, 4, ""), nullptr);
    closeAnnouncement(game);
    ASSERT_NE(announcementWithin(game, 500), nullptr) << game.activeSceneClass();
    EXPECT_EQ(activeAnnouncement(game)->getObjectKind(), 2);
    closeAnnouncement(game);
    game.runFor(1000);
    EXPECT_EQ(activeMap(game), map);
    EXPECT_TRUE(game.logContains("no announcement is due in state 102"));
}

TEST(MapAnnouncementsTest, AnyOtherQueuedNameIsAnnouncedAndClearedWithNothingAfter)
{
    CGameHarness game;
    startAtMainMenu(game);
    GMapScene* map = returnAfterWin(game, 5, "Castle");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(activeAnnouncement(game), nullptr);
    EXPECT_EQ(game.displayTextOf("TitleText"), "The castle can grow!");
    closeAnnouncement(game);
    EXPECT_TRUE(game.controller()->getNewObjectName().isEmpty());
    EXPECT_EQ(map->getAnnouncementTimer(), -1);
    game.runFor(1000);
    EXPECT_EQ(activeMap(game), map);
}

// The shipped sample: level 2 is the first to let every building kind be built, so the map tells
// each of them in turn after level 1, then the alternative level that level 1 opened (the sample
// has no level 1003, the campaign's first alternative level); the hero level, whose hint points at the hero
// book, waits until the map shows the book (from level 3 on).
TEST(MapAnnouncementsTest, TheSampleTellsLevelTwosBuildingsAndTheHeroLevelOnceTheBookShows)
{
    CGameHarness game;
    game::GGamePlayScene* level = game.enterSampleLevel(0, u"Ann");
    ASSERT_NE(level, nullptr) << game.log();
    game.controller()->setNewObjectName(krv::core::CString());
    level->getAchievementController()->evaluate();

    GMapScene* map = openMap(game, {{"CurrentLevel", 2}, {"Level1", 1}});
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(visible(game, "Scene/StatButton"));
    std::vector<std::string> told;
    for (game::GNewObjectScene* popup = activeAnnouncement(game); popup != nullptr;
         popup = announcementWithin(game, 700))
    {
        told.push_back(std::to_string(popup->getObjectKind()) + ":" + popup->getObjectName().cStr());
        if (popup->getObjectKind() == 4)
        {
            EXPECT_EQ(map->getSelectedLevel(), 1001u);
            EXPECT_EQ(game.controller()->getLevelIndex(), 1000);
        }
        closeAnnouncement(game);
        ASSERT_EQ(activeMap(game), map) << game.activeSceneClass();
    }
    EXPECT_EQ(told,
              (std::vector<std::string>{"2:Farm", "2:Mill", "2:Lumbercamp", "2:Mine", "2:Factory", "4:"}));
    EXPECT_EQ(game.findPath("Scene/arrow")->getPosition().x,
              game.findPath("Scene/1Scene/1001")->getPosition().x);
    EXPECT_EQ(shownText(game, "Scene/tutorial_list/text"),
              "A new kind of level has opened: try the alternative level beside its plain level!");
    EXPECT_NE(stateAt(game, "Scene/arrow"), "awards");

    // Level 2 won: the map shows the hero book, and the hero level points at it.
    map = openMap(game, {{"CurrentLevel", 3}, {"Level2", 1}});
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->findChild(krv::core::CNameId("Scene"), 1)
                    ->findChild(krv::core::CNameId("StatButton"), 1)
                    ->isVisible());
    game::GNewObjectScene* popup = announcementWithin(game, 700);
    ASSERT_NE(popup, nullptr) << game.activeSceneClass();
    EXPECT_EQ(popup->getObjectKind(), 7);
    closeAnnouncement(game);
    EXPECT_EQ(stateAt(game, "Scene/arrow"), "awards");
    EXPECT_TRUE(visible(game, "Scene/tutorial_list"));
    // Told once: the next map has nothing to tell.
    map = openMap(game, {});
    EXPECT_EQ(announcementWithin(game, 700), nullptr);
}
