// The tour's later levels: the witch and the first potion of level 5, the potions taken into
// level 6, the hero book's potion page and the alternative levels.
#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/String.h"
#include "engine/scene/SceneNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectCodes.h"
#include "game/objects/ObjectNode.h"
#include "game/scenes/MapScene.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/GameTour.h"

namespace game::test
{

namespace
{

// What the tour counts in the owned types: the flowers and the fallen trees.
constexpr krv::s32 RED_FLOWER = code(Item::RedFlower);
constexpr krv::s32 BLUE_FLOWER = code(Item::BlueFlower);
constexpr krv::s32 YELLOW_FLOWER = code(Item::YellowFlower);
constexpr krv::s32 FALLEN_TREE = code(Kind::BigTreeDam);
// The mana the blue potion adds. Level 6 compares for equality, so this must change together with
// the potion's effect: 20 mana before the drink has to read 120 after it.
constexpr krv::u32 MANA_POTION = 100;
// Where the HUD draws its first objective row.
constexpr krv::f32 FIRST_ROW_Y = 96.0f;

} // namespace

// The play button is looked up before the first press and its visibility read after the last, so
// the same node has to live through the boxing. Two frames pass after each press, so the briefing
// can take in one potion before the next.
bool CGameTour::boxPotions(const std::vector<std::string>& colours)
{
    krv::scene::CBaseNode* play = m_game.findNode("PlayButton");
    if (play == nullptr)
    {
        return fail("the briefing has no play button");
    }
    for (const std::string& colour : colours)
    {
        if (!m_game.press(colour))
        {
            return fail("the briefing shows no " + colour + " potion to take: " + m_game.pressFailure());
        }
        m_game.runFrames(2);
    }
    return check(play->isVisible(), "the boxed potions do not free the play button");
}

bool CGameTour::checkFirstObjectiveRow(const std::string& text)
{
    // The rows move up as the ones above them complete: the first shown objective is drawn on top.
    krv::scene::CBaseNode* row = m_game.nodeAt("Scene/Interface/task1");
    // The row's position is read only after its child is found shown, so a missing row fails a
    // check before it is dereferenced. The position is compared for equality: a row still on its
    // way up, at 97 say, does not pass.
    return check(m_game.textAt("Scene/Interface/task1/text") == text,
                 "the first objective row says \"" + m_game.textAt("Scene/Interface/task1/text") + "\"") &&
           check(m_game.isShownAt("Scene/Interface/task1/m") && row->getPosition().y == FIRST_ROW_Y,
                 "the first objective row is not shown on top");
}

// The slot counts as holding the potion only while it is visible. The same node is asked again
// after the press, so drinking must hide it and not destroy it.
bool CGameTour::drinkPotion(const std::string& colour, const std::function<bool()>& done)
{
    GGamePlayScene* level = m_game.playScene();
    // The HUD slot that holds the potion is known by its name.
    krv::scene::CBaseNode* potion = findDirectChild(level->getInterfaceNode(), colour.c_str());
    if (potion == nullptr || !potion->isVisible())
    {
        return fail("the level shows no " + colour + " potion");
    }
    if (!m_game.pressNode(potion))
    {
        return fail("the " + colour + " potion takes no press: " + m_game.pressFailure());
    }
    // done() is asked once, straight after the press, without running on until it holds. A caller
    // with nothing to measure passes one that answers true, and then the emptied slot alone proves
    // the drink.
    return check(done(), "the " + colour + " potion did nothing") &&
           check(!potion->isVisible(), "the drunk " + colour + " potion stays in its slot");
}

// The steps build on one another: the first talk sets the objectives, the picking meets them, the
// second visit to the witch opens the brewing, and leaving it wins the level. They are only stored
// here, so each lambda asks for the level when it is played.
void CGameTour::addLevelFiveSteps()
{
    addBriefingStep(5, "The Witch's Garden");
    add("level 5", "GGamePlayScene", "Scene/0", [this] { return startLevel(5); });
    add("level 5 witch", "GGamePlayScene", "Scene/objects/2",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            GObjectNode* witch = level->getObjectAtPoint(2);
            if (witch == nullptr || !m_game.pressNode(witch))
            {
                return fail("level 5 has no witch to press");
            }
            if (!closeDialogue(30000))
            {
                return false;
            }
            m_game.runFrames(5);
            // Her first talk is done; she asks for the flowers and the wood.
            return check(m_game.textOf("task_count") == "Objectives: 1/4",
                         "the objectives panel says \"" + m_game.textOf("task_count") + "\"") &&
                   check(m_game.textAt("Scene/Interface/task1/text") == "Red flowers to pick: 3",
                         "the first objective says \"" + m_game.textAt("Scene/Interface/task1/text") + "\"");
        });
    // The talk, the red and the blue flowers make three of the four objectives. The wood is in
    // store by then, but its objective stays open until the witch is pressed again, so task1,
    // which read "Red flowers to pick: 3" before, now shows the wood.
    add("level 5 flowers", "GGamePlayScene", "Scene/objects/2",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            // The mark for the tree's condition below, which needs both halves. With 40 wood at
            // the start, "at least 30" would hold before the tree gave anything; with 5, a gain of
            // 10 would be growth but still too little for the witch.
            const krv::u32 wood = level->getWood();
            // Two red flowers more than she asks for are kept for the hero book.
            return pickAll({3, 4, 5, 9, 10}, RED_FLOWER, "red flower") &&
                   pickAll({6, 7, 8}, BLUE_FLOWER, "blue flower") &&
                   pressObject(1, "tree",
                               [&] { return level->getWood() > wood && level->getWood() >= 30; }) &&
                   check(m_game.textOf("task_count") == "Objectives: 3/4",
                         "the objectives panel says \"" + m_game.textOf("task_count") + "\"") &&
                   checkFirstObjectiveRow("Bring the witch 30 wood");
        });
    add("level 5 brewing", "GHerbScene", "ok_herb_button",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            if (!m_game.pressNode(level->getObjectAtPoint(2)) || !m_game.runUntilScene("GHerbScene", 60000))
            {
                return fail("the paid witch does not open the potion brewing");
            }
            m_game.runFrames(20);
            krv::CProfile* profile = m_game.playerProfile();
            // The count has to be exactly three, as the three presses below take one flower each
            // and the last check wants 3 - 3 = 0 left.
            if (!check(profile->getInt("blue_flower") == 3,
                       "the witch gave " + std::to_string(profile->getInt("blue_flower")) + " blue flowers"))
            {
                return false;
            }
            for (int flower = 0; flower < 3; ++flower)
            {
                if (!m_game.press("blue_button"))
                {
                    return fail("the brewing has no blue flowers");
                }
            }
            if (!m_game.press("ok_herb_button"))
            {
                return fail("the brewing cannot brew");
            }
            return check(profile->getInt("blue_b_bottle") == 1 && profile->getInt("blue_flower") == 0,
                         "three blue flowers brewed no mana potion");
        });
    add("level 5 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            // Leaving the brewing returns to the level, which is still being played. The
            // announcement is closed and looked up before finishLevel, because the names are kept
            // only from one results screen to the next.
            if (!pressTo("ExitButton", "GGamePlayScene"))
            {
                return false;
            }
            // The witch's scene on the level ends by announcing the potion, and the level is won.
            return closeAnnouncement("GGamePlayScene", 5000) &&
                   check(wasAnnounced("bottle"), "the first potion was not announced") && finishLevel(5);
        });
    add("level map after level 5", "GMapScene", "Scene/1Scene/5",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // The red flowers she did not take are the player's.
            return check(m_game.playerProfile()->getInt("red_flower") == 3,
                         "the profile keeps " + std::to_string(m_game.playerProfile()->getInt("red_flower")) +
                             " red flowers");
        });
}

// The colour is the stem of the names used: "red" gives the profile entries red_flower and
// red_b_bottle and the button red_button. The profile must start with three flowers and no bottle,
// for the checks want 3 - 3 = 0 flowers and 0 + 1 = 1 bottle at the end.
void CGameTour::addPotionBookSteps(const std::string& colour, const std::string& potion)
{
    // Both strings are captured by value: the parameters are references, and the step is played
    // after this method has returned, when they may be gone.
    add("hero book " + colour + " potion", "GAwardScene", "ok_herb_button",
        [this, colour, potion]
        {
            if (!pressTo("StatButton", "GAwardScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            // The potion page opens once level 5 is won.
            if (!m_game.press("HerbButton"))
            {
                return fail("the hero book's potion tab takes no press: " + m_game.pressFailure());
            }
            krv::CProfile* profile = m_game.playerProfile();
            const krv::core::CString flowers((colour + "_flower").c_str());
            const krv::core::CString bottles((colour + "_b_bottle").c_str());
            if (!check(profile->getInt(flowers) == 3, "the profile keeps " +
                                                          std::to_string(profile->getInt(flowers)) + " " +
                                                          colour + " flowers"))
            {
                return false;
            }
            for (int flower = 0; flower < 3; ++flower)
            {
                if (!m_game.press(colour + "_button"))
                {
                    return fail("the potion page has no " + colour + " flowers");
                }
            }
            if (!m_game.press("ok_herb_button"))
            {
                return fail("the potion page cannot brew");
            }
            return check(profile->getInt(bottles) == 1 && profile->getInt(flowers) == 0,
                         "three " + colour + " flowers brewed no bottle of " + potion);
        });
    add("level map with " + potion, "GMapScene", "Scene/StatButton",
        [this]
        {
            if (!pressTo("ExitButton", "GMapScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            return true;
        });
}

// This level spends what was brewed before: the blue bottle from level 5 and a red one, which
// addPotionBookSteps can brew. A bottle missing from the shelf fails in boxPotions, before the
// level starts.
void CGameTour::addLevelSixSteps()
{
    // The play button must be seen hidden before boxPotions runs, as boxing is what shows it; in
    // the other order the first check would fail.
    add("level 6 briefing", "GStartLevelScene", "PlayButton",
        [this]
        {
            if (!openBriefing("6"))
            {
                return false;
            }
            m_game.runFrames(10);
            // The first briefing with potions on the shelf waits for one to be taken.
            krv::scene::CBaseNode* play = m_game.findNode("PlayButton");
            return check(play != nullptr && !play->isVisible(),
                         "the briefing does not ask for a bottle first") &&
                   boxPotions({"blue", "red"}) && checkBriefing(6, "Golden Meadow");
        });
    add("level 6", "GGamePlayScene", "Scene/0",
        [this]
        {
            if (!startLevel(6))
            {
                return false;
            }
            GGamePlayScene* level = m_game.playScene();
            // Read before drinking: taken afterwards, the mark would already hold the gain and the
            // comparison could not come true.
            const krv::u32 mana = level->getMana();
            return drinkPotion("blue", [&] { return level->getMana() == mana + MANA_POTION; }) &&
                   drinkPotion("red", [] { return true; });
        });
    add("level 6 flowers", "GGamePlayScene", "Scene/0",
        [this] {
            // Three is the number addPotionBookSteps wants in the profile for one colour, and
            // level 1001 later boxes a yellow potion.
            return pickAll({3, 4, 5}, YELLOW_FLOWER, "yellow flower");
        });
    add("level 6 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            // The cast gives null both for an empty point and for an object that is not a
            // building, so one test covers both.
            auto* place = dynamic_cast<GBuildingNode*>(level->getObjectAtPoint(1));
            if (place == nullptr || !m_game.pressNode(place))
            {
                return fail("level 6 has no build place to press");
            }
            // The farm's button only marks a choice on the place, seen as a pending kind other
            // than 0; the confirm button then acts on it, so it has to come second. The building
            // itself is not awaited here, since finishLevel runs the level on to its end.
            if (!check(m_game.press("farm_button") && place->getPendingKind() != 0,
                       "the farm cannot be chosen") ||
                !check(m_game.press("ok_building_button"), "the build panel does not confirm"))
            {
                return false;
            }
            return finishLevel(6);
        });
    add("level map after level 6", "GMapScene", "Scene/1Scene/6",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // Each bottle stood at 1 after its brewing, so 0 shows that the drinking has reached
            // the profile by now. The buttons 1001 and 1004 must be on the map because the
            // alternative levels are opened through them.
            krv::CProfile* profile = m_game.playerProfile();
            return check(profile->getInt("blue_b_bottle") == 0 && profile->getInt("red_b_bottle") == 0,
                         "the potions drunk are still on the shelf") &&
                   check(m_game.isShownAt("Scene/1Scene/1001") && m_game.isShownAt("Scene/1Scene/1004"),
                         "the map shows no alternative levels");
        });
}

void CGameTour::addAlternativeLevelSteps()
{
    add("level 1001 briefing", "GStartLevelScene", "PlayButton",
        [this]
        {
            if (!openBriefing("1001"))
            {
                return false;
            }
            m_game.runFrames(10);
            return boxPotions({"yellow"}) && checkBriefing(1001, "Metal and Water");
        });
    add("level 1001", "GGamePlayScene", "Scene/0",
        [this]
        {
            if (!startLevel(1001))
            {
                return false;
            }
            return drinkPotion("yellow", [] { return true; });
        });
    add("level 1001 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            const krv::u32 food = level->getFood();
            // The presses are chained, so the dam is pressed only once the field has raised the
            // food above its mark.
            if (!pressObject(2, "pumpkin field", [&] { return level->getFood() > food; }) ||
                !pressObject(4, "dam", [&] { return level->countOwnedTypes(38) == 1; }))
            {
                return false;
            }
            GObjectNode* vein = level->getObjectAtPoint(1);
            // The vein is worked again and again until the level is won.
            for (int dig = 0; dig < 20 && !level->isLevelWon(); ++dig)
            {
                // The mark is taken anew for each dig: the first may go from 10 to 15, the second
                // then has to pass 15. The wait also ends on the win, so a winning dig needs no
                // visible gain. After 20 digs without a win the loop just ends and finishLevel
                // decides.
                const krv::u32 metal = level->getMetal();
                if (vein == nullptr || !m_game.pressNode(vein) ||
                    !m_game.runUntil([&] { return level->getMetal() > metal || level->isLevelWon(); }, 60000))
                {
                    return fail("the metal vein gives no metal: " + m_game.pressFailure());
                }
            }
            return finishLevel(1001);
        });
    add("level map after level 1001", "GMapScene", "Scene/1Scene/1001",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // Winning level 6 leaves CurrentLevel at 7, and an alternative win must keep it there:
            // counted as one more level it would read 8, and taken from its own number 1002.
            return check(m_game.playerProfile()->getInt("CurrentLevel") == 7,
                         "the alternative level moved the progress");
        });
    add("level 1004 briefing", "GStartLevelScene", "PlayButton",
        [this]
        {
            if (!openBriefing("1004"))
            {
                return false;
            }
            m_game.runFrames(10);
            return checkBriefing(1004, "Fallen Trees");
        });
    add("level 1004", "GGamePlayScene", "Scene/0", [this] { return startLevel(1004); });
    add("level 1004 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            // Every tree of the alternative level clears a road; none tells of a wrong one.
            if (!pickAll({1, 2}, FALLEN_TREE, "fallen tree"))
            {
                return false;
            }
            // pressUpgrade waits for castle level 2, so an upgrade that fails ends the step here
            // and not in finishLevel's longer run.
            GCastleNode* castle = level->getCastle();
            return pressUpgrade(castle, "castle", [&] { return castle->getLevel() == 2; }) &&
                   finishLevel(1004);
        });
    // The check works both ways: with medal 1 on level 1004 achiv4 must be set, with another value
    // it must not be. With no medal recorded, the index operator adds an entry of 0, and achiv4 is
    // then expected unset.
    add("level map after level 1004", "GMapScene", "Scene/1Scene/1004",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // A gold medal on the alternative fourth level is an achievement.
            return check(m_game.playerProfile()->getBool("achiv4") == (m_medals[1004] == 1),
                         "the achievement of the alternative level does not follow its medal");
        });
}

} // namespace game::test
