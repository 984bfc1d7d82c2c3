/*
 * Plays the game through its own screens, from a first start over the levels to a second start,
 * and checks after each step what the screen, the level, the profile and the sounds show. The
 * constructor only records the steps as named closures; run plays them in that order and stops at
 * the first failure, whose reason m_failure keeps. A step begins on the scene the step before it
 * left, so the order of the steps is part of the test. Medals, announced names, the true road and
 * the tutorial switch are stored as members by one step and compared by a later one.
 */
#include "tests/game/support/GameTour.h"

#include <algorithm>
#include <map>
#include <regex>
#include <utility>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/String.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectResourceFieldNode.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/WorkerNode.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/NewObjectScene.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

namespace
{

// The harness puts these into a window message's keyCode unchanged. Typed text takes the other
// way: typeText sends key code 0 and sets the character instead.
constexpr krv::s32 KEY_BACKSPACE = 8;
constexpr krv::s32 KEY_ESCAPE = 27;
// The longest a level may take to play out at the tour's pace, in game time.
constexpr krv::u32 LEVEL_MS = 120000;
// The celebration lasts four seconds; the results open after it.
constexpr krv::u32 CELEBRATION_MS = 6000;

std::string utf8(const krv::core::CStringW& text)
{
    // The returned string copies the characters before the temporary CString is destroyed at the
    // end of the statement, so no pointer into the temporary gets out.
    return krv::core::CString(text).cStr();
}

// The text a text node shows (UTF-8), or empty.
std::string textOfNode(krv::scene::CBaseNode* node)
{
    auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
    return text != nullptr ? utf8(text->getText()) : std::string();
}

// The cues a step plays, by the step's name, beside those every level and map step plays.
const std::map<std::string, std::vector<std::string>>& stepCues()
{
    // checkHeard finds a row by the exact name given to add(). A row whose name matches no step is
    // never looked at and causes no failure, so a step that is renamed here must be renamed there
    // too, or its cues are no longer checked.
    static const std::map<std::string, std::vector<std::string>> rows = {
        {"name entry", {"Music_Menu"}},
        {"player list", {"ButtonClick"}},
        {"opening cartoon", {"Music_Intro"}},
        {"level map", {"Music_Menu"}},
        {"level 1 fields", {"Hint", "Harv", "Hammer_Gold", "Resource"}},
        {"level 2 hero", {"Transform_Golem", "Transform_Human"}},
        {"level 2 repair", {"Hammer_Bridge", "Building_Ready"}},
        {"level 2 scripted objects", {"Take_Game_Object"}},
        {"level 2 construction", {"Building_Panel"}},
        {"level 2 results", {"Hammer_Bridge", "Building_Ready"}},
        {"hero book skills", {"ButtonClick"}},
        {"level 3 hero forms", {"Transform_Dragon", "Transform_Golem", "Transform_Human"}},
        {"level 3 mana and skill", {"Take_Mana", "Human_Cast2"}},
        {"level 3 fields and flower", {"Human_Cast1", "Take_Game_Object"}},
        {"level 4 castle upgrade", {"Add_Worker"}},
        {"options", {"ButtonClick"}},
        {"level map at the next start", {"Music_Menu"}},
        {"hero book red potion", {"ButtonClick"}},
        {"level 6", {"Take_Mana"}},
        {"main menu from the pause menu", {"Music_Menu"}},
    };
    return rows;
}

} // namespace

// Nothing plays while the tour is built. The order of the calls is the order of play: the start
// steps come first because they start the game, the leaving steps end with a restart, and the
// replay steps go on from the main menu that the restart reached. The closures capture this tour's
// address, so the steps of a copy would still act on the tour that added them.
CGameTour::CGameTour(CGameHarness& game) : m_game(game)
{
    addStartSteps();
    addLevelOneSteps();
    addLevelTwoSteps();
    addBookSteps();
    addLevelThreeSteps();
    addLevelFourSteps();
    addLevelFiveSteps();
    addPotionBookSteps("red", "the speed potion");
    addLevelSixSteps();
    addPotionBookSteps("yellow", "the income potion");
    addAlternativeLevelSteps();
    addAchievementSteps();
    addLeavingSteps();
    addReplaySteps();
}

// sceneClass is the scene that must be active once play has returned true, and an empty one skips
// that test. The landmark is not tested by run; it travels in the step for the onScreen callback.
void CGameTour::add(const std::string& name, const std::string& sceneClass, const std::string& landmark,
                    std::function<bool()> play)
{
    m_steps.push_back(STourStep{name, sceneClass, landmark, std::move(play)});
}

// For each step the order is: play, the scene test, the cues, the fountain when the step ends on
// the map, then the callback. onScreen therefore sees only steps that passed. The failure is
// cleared at the start, but the medals and the other values carried between steps are not.
bool CGameTour::run(const std::function<void(const STourStep&)>& onScreen)
{
    m_failure.clear();
    for (const STourStep& step : m_steps)
    {
        // Set before play, because fail puts this name in front of the reason.
        m_step = step.name;
        if (!step.play())
        {
            // A play may return false without having given a reason. It gets a general one here,
            // so a failed run does not end with an empty m_failure.
            if (m_failure.empty())
            {
                fail("the step did not finish");
            }
            return false;
        }
        if (!step.sceneClass.empty() && m_game.activeSceneClass() != step.sceneClass)
        {
            return fail("ended on " + m_game.activeSceneClass() + " instead of " + step.sceneClass);
        }
        // The cues are read and forgotten before the fountain test runs its frames, so a sound
        // that starts during those frames is counted for the next step. The fountain is tested
        // after each step that ends on the map, also when the map is only returned to from the
        // hero book or the achievements.
        if (!checkHeard(step) || (step.sceneClass == "GMapScene" && !checkFountain()))
        {
            return false;
        }
        if (onScreen)
        {
            onScreen(step);
        }
    }
    return true;
}

// Compares the cues heard since the last check with those the step must play. Expectations come
// from three places and are added together: the row for the step's name, the number in a level
// step's name, and the prefix of a map step that follows a level.
bool CGameTour::checkHeard(const STourStep& step)
{
    // The step in which listening begins passes without a comparison, because nothing was recorded
    // for it before. With no device there is nothing to listen to yet, and that passes too; a
    // failed listen on an existing device is an error.
    if (!m_cues.isListeningTo(m_game))
    {
        // Listened to from the first screen of each start on.
        return m_game.device() == nullptr || m_cues.listen(m_game) || fail("the game's cues cannot be heard");
    }
    std::vector<std::string> expected;
    const auto rows = stepCues();
    if (const auto row = rows.find(step.name); row != rows.end())
    {
        expected = row->second;
    }
    // Every level of the first set plays its music and ambience, every won level the completion
    // of its last objective and the level's end, and the map its music again.
    std::smatch level;
    // regex_match needs the whole name to fit: "level 2" and "level 2 results" match, while "level
    // 2 hero", "level 2 briefing" and "level 1 again" do not and get no cues from here. The
    // remainder by 1000 maps an alternative level onto its plain number, so 1003 counts as 3 and
    // passes the limit of 14.
    static const std::regex levelStep("level ([0-9]+)( results)?");
    if (std::regex_match(step.name, level, levelStep) && std::stoi(level[1].str()) % 1000 <= 14)
    {
        // The second group tells the two kinds apart: "level 2" expects the music and the
        // ambience, "level 2 results" the two cues of a won level. These are added to the row of
        // the same name, so "level 2 results" must play four cues in all.
        const std::vector<std::string> more = level[2].matched
                                                  ? std::vector<std::string>{"Task_Ready", "Level_End"}
                                                  : std::vector<std::string>{"Music_Game1", "Ambient1"};
        expected.insert(expected.end(), more.begin(), more.end());
    }
    // A search from position 0 that returns 0 is a prefix test. "level map after level 3" passes
    // it; "level map" and "level map at the next start" do not and have their own rows, and "level
    // map from the hero book" expects no cue.
    if (step.name.rfind("level map after level ", 0) == 0)
    {
        expected.push_back("Music_Menu");
    }
    // Copied before the list is cleared, and cleared before the comparison, so that a cue belongs
    // to one step alone and cannot satisfy a later one.
    const std::vector<std::string> played = m_cues.played();
    m_cues.forget();
    std::string missing;
    for (const std::string& cue : expected)
    {
        // Only presence counts. A cue heard five times is as good as one heard once, the order
        // does not matter, and cues that were not expected do no harm.
        if (std::find(played.begin(), played.end(), cue) == played.end())
        {
            missing += " " + cue;
        }
    }
    std::string heard;
    for (const std::string& cue : played)
    {
        heard += " " + cue;
    }
    // The message lists both sides, for example "not heard: Harv (heard: Hint Resource)", so that
    // a cue which played under another name can be spotted.
    return check(missing.empty(), "not heard:" + missing + " (heard:" + heard + ")");
}

// Proves that the particle system is alive and not just present: the positions are taken twice, a
// few frames apart, and must differ.
bool CGameTour::checkFountain()
{
    auto* fountain =
        krv::scene::nodeCast<krv::scene::CParticleSystemNode>(m_game.findPath("Scene/1Scene/fountain"));
    if (fountain == nullptr || !fountain->isVisible() || fountain->getEmitter() == nullptr)
    {
        return fail("the map's fountain has no particle system with its emitter");
    }
    // Copies the coordinates out, because the particles themselves change between the two
    // snapshots. The pointer is captured by value and was tested for null above.
    const auto positions = [fountain]
    {
        std::vector<std::pair<float, float>> at;
        for (krv::u32 i = 0; i < fountain->getParticles().size(); ++i)
        {
            at.emplace_back(fountain->getParticles()[i].x, fountain->getParticles()[i].y);
        }
        return at;
    };
    // A particle system runs once it has been drawn: one frame is drawn even where the tour draws
    // only the frames it reads back.
    m_game.renderFrame();
    const auto before = positions();
    m_game.runFrames(3);
    const auto after = positions();
    // Vectors are unequal when a particle moved and also when the number of particles changed, so
    // either counts as running. Both snapshots must hold something: a system that had no particles
    // at first and emits its first ones within the three frames still fails.
    return check(!before.empty() && !after.empty() && after != before,
                 "the fountain's particles do not run (" + std::to_string(after.size()) + " alive)");
}

// Keeps the first reason and ignores later ones. A helper fails with the exact cause, and its
// caller may then fail with a wider one on the way out; the exact one stays. It returns false
// throughout, so a caller can leave with "return fail(...)". A reason reads like "[level 2] no
// level is playing (active scene GMapScene)".
bool CGameTour::fail(const std::string& why)
{
    if (m_failure.empty())
    {
        m_failure = "[" + m_step + "] " + why + " (active scene " + m_game.activeSceneClass() + ")";
    }
    return false;
}

// The message is an argument, so it is built even when the condition holds, and whatever it reads
// must be valid in both cases. In a chain of checks joined by &&, a later check's arguments are
// evaluated only after the earlier ones passed, so a null test placed first protects the messages
// that follow it.
bool CGameTour::check(bool condition, const std::string& what)
{
    return condition || fail(what);
}

// Presses a named control of the active scene and waits until the given scene is active. The
// harness's press returns true only once the control has reported the press, so the wait here
// covers just the change of scene.
bool CGameTour::pressTo(const std::string& node, const std::string& sceneClass, krv::u32 maxMs)
{
    if (!m_game.press(node))
    {
        // Also reached when the node exists but the click did not press it. The harness has then
        // already logged the detailed reason, such as a hidden parent or something covering the
        // control.
        return fail("no \"" + node + "\" to press");
    }
    return check(m_game.runUntilScene(sceneClass, maxMs),
                 "pressing \"" + node + "\" did not lead to " + sceneClass);
}

// ---- From the first start to the map ----

void CGameTour::addStartSteps()
{
    add("logos", "GLogosScene", "Logo2",
        [this]
        {
            if (!m_game.start())
            {
                return fail("the game did not start: " + m_game.log());
            }
            // The first logo fades in, before the second crosses over it.
            m_game.runFor(900);
            return check(m_game.findNode("Logo2") != nullptr, "the splash shows no logo");
        });
    add("loading screen", "GIntroScene", "Background",
        [this]
        {
            // Each click cuts the logo on screen short.
            for (int i = 0; i < 4 && m_game.activeSceneClass() == "GLogosScene"; ++i)
            {
                // A plain click and not a press, since no control is aimed at. The loop tests the
                // scene before each click, so once the loading screen is active no further click
                // is sent into it.
                m_game.click(683, 384);
                m_game.runFor(600);
            }
            return check(m_game.runUntilScene("GIntroScene", 6000),
                         "the logos did not give way to the loading");
        });
    add("name entry", "GSelectPlayerInputNameScene", "OkButton",
        [this]
        {
            // A first start has no player: the main menu opens the name entry over the list.
            if (!m_game.runUntilScene("GSelectPlayerInputNameScene", CGameHarness::START_TO_MENU_MS))
            {
                return fail("no name entry at the first start");
            }
            m_game.runFrames(10);
            const std::string offered = m_game.textOf("NameText");
            // size() counts bytes, so a name with letters outside ASCII gets more backspaces than
            // it has letters: "é" is two bytes and gets two. Too few would leave a rest of the
            // offered name in front of the typed one, which the comparison below would show.
            for (size_t i = 0; i < offered.size(); ++i)
            {
                m_game.keyDown(KEY_BACKSPACE);
                m_game.keyUp(KEY_BACKSPACE);
            }
            m_game.typeText(PLAYER);
            m_game.runFrames(1);
            return check(m_game.textOf("NameText") == utf8(PLAYER),
                         "typed \"" + m_game.textOf("NameText") + "\"");
        });
    add("player list", "GSelectPlayerScene", "OkButton",
        [this]
        {
            if (!pressTo("OkButton", "GSelectPlayerScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            return true;
        });
    add("main menu", "GChoiceLevelScene", "GameButton",
        [this]
        {
            // The button has the same name as the one pressed in the step before, but press looks
            // in the active scene, and that is now the player list and no longer the name entry.
            if (!pressTo("OkButton", "GChoiceLevelScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            return check(m_game.displayTextOf("WelcomeText") == "Welcome, " + utf8(PLAYER) + "!",
                         "the greeting says \"" + m_game.displayTextOf("WelcomeText") + "\"") &&
                   check(m_game.playerProfile() != nullptr &&
                             m_game.playerProfile()->getName() == krv::core::CStringW(PLAYER),
                         "the typed player is not the current one");
        });
    add("opening cartoon", "GCartoonScene", "SkipButton",
        [this]
        {
            if (!pressTo("GameButton", "GCartoonScene"))
            {
                return false;
            }
            m_game.runFor(3000);
            return check(m_game.findNode("SkipButton") != nullptr, "the cartoon has no skip button");
        });
    add("level map", "GMapScene", "Scene/1Scene/bg",
        [this]
        {
            if (!pressTo("SkipButton", "GMapScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            auto* map = krv::scene::nodeCast<GMapScene>(m_game.activeScene());
            // The starting point for later steps: level 2's button must be absent now, so that
            // finding it after level 1 proves that the win opened it. The level buttons are nodes
            // under Scene/1Scene named by their number.
            return check(map != nullptr && map->getSelectedLevel() == 1, "the map does not select level 1") &&
                   check(m_game.isShownAt("Scene/1Scene/1") && !m_game.isShownAt("Scene/1Scene/2"),
                         "a new player's map shows more than level 1") &&
                   check(m_game.playerProfile()->getBool("Cartoon"), "the cartoon is not marked as seen");
        });
}

// ---- Levels ----

bool CGameTour::openBriefing(const std::string& levelButton)
{
    if (!m_game.press(levelButton))
    {
        return fail("the map has no level button " + levelButton);
    }
    // One press may leave the map active, and then a second one is sent to the same button. If the
    // first already led away from the map, the second is skipped, because it would look for the
    // button on the wrong scene.
    if (m_game.activeSceneClass() == "GMapScene" && !m_game.press(levelButton))
    {
        return fail("the level button went away");
    }
    return check(m_game.runUntilScene("GStartLevelScene", 20000),
                 "level " + levelButton + " opens no briefing");
}

// The number serves three times: in the step's name, as the name of the map's button and for the
// expected text. The closure copies its values, since the parameters are gone by the time run
// plays the step. Step names need not be unique: level 1's briefing is added twice, once for the
// replay.
void CGameTour::addBriefingStep(krv::s32 levelNumber, const std::string& title)
{
    const std::string number = std::to_string(levelNumber);
    add("level " + number + " briefing", "GStartLevelScene", "PlayButton",
        [this, levelNumber, number, title]
        {
            if (!openBriefing(number))
            {
                return false;
            }
            m_game.runFrames(10);
            return checkBriefing(levelNumber, title);
        });
}

// The texts must match exactly. Level 3 expects "Level 3"; 1003 is above 1000, leaves 3 after the
// remainder and expects "Level 3 (alternative)".
bool CGameTour::checkBriefing(krv::s32 levelNumber, const std::string& title)
{
    // An alternative level is named by its plain level's number.
    const std::string line = levelNumber > 1000
                                 ? "Level " + std::to_string(levelNumber % 1000) + " (alternative)"
                                 : "Level " + std::to_string(levelNumber);
    return check(m_game.textOf("InfoText") == line,
                 "the briefing's level line says \"" + m_game.textOf("InfoText") + "\"") &&
           check(m_game.displayTextOf("art_text") == title,
                 "the briefing's title says \"" + m_game.displayTextOf("art_text") + "\"");
}

// Must be called with the briefing open, and leaves the level untouched: no object is pressed
// here, which is why level 1 can still be tested for waiting on its first click afterwards.
bool CGameTour::startLevel(krv::s32 levelNumber)
{
    if (!pressTo("PlayButton", "GGamePlayScene"))
    {
        return false;
    }
    GGamePlayScene* level = m_game.playScene();
    if (level == nullptr || level->isLevelBroken())
    {
        return fail("level " + std::to_string(levelNumber) + " did not set up: " + m_game.log());
    }
    m_game.runFrames(2);
    // Only the start of the objectives text is compared. The number done must be 0, while the
    // total may differ from level to level.
    return check(level->getLevelNumber() == levelNumber,
                 "the play scene runs level " + std::to_string(level->getLevelNumber())) &&
           check(m_game.textOf("task_count").rfind("Objectives: 0/", 0) == 0,
                 "the objectives panel says \"" + m_game.textOf("task_count") + "\"");
}

// Waits for a win that is already under way: it presses nothing, so the caller must have started
// the last piece of work. Then it follows the celebration to the results and checks what the win
// wrote to the profile.
bool CGameTour::finishLevel(krv::s32 levelNumber)
{
    GGamePlayScene* level = m_game.playScene();
    if (level == nullptr)
    {
        return fail("no level is playing");
    }
    if (!m_game.runUntil([&] { return level->isLevelWon(); }, LEVEL_MS))
    {
        return fail("level " + std::to_string(levelNumber) + " was not won: " + m_game.textOf("task_count"));
    }
    // Read before the wait for the results; the level pointer is not used after this line. The
    // stored value is compared with the profile here and again after the restart, and a second win
    // of the same level replaces it.
    m_medals[levelNumber] = level->getMedal();
    if (!m_game.runUntilScene("GLevelResultsScene", CELEBRATION_MS))
    {
        return fail("the celebration did not lead to the results");
    }
    m_game.runFrames(20);
    krv::CProfile* profile = m_game.playerProfile();
    const krv::core::CString key = krv::core::CString("Level").append(levelNumber);
    // The medal must be 1 to 3 and stand in the profile under a key such as "Level3". A plain
    // level must set CurrentLevel to exactly the next number, so winning 4 gives 5. An alternative
    // level opens nothing and must only leave the progress ahead of its plain level: with
    // CurrentLevel at 7, winning 1003 passes because 7 is above 3. The second check guards the
    // later reads against a null profile.
    return check(m_medals[levelNumber] >= 1 && m_medals[levelNumber] <= 3,
                 "no medal time for level " + std::to_string(levelNumber)) &&
           check(profile != nullptr && profile->getInt(key) == m_medals[levelNumber],
                 "the profile keeps no medal for level " + std::to_string(levelNumber)) &&
           (levelNumber > 1000
                ? check(profile->getInt("CurrentLevel") > levelNumber % 1000,
                        "the alternative level took the progress back")
                : check(profile->getInt("CurrentLevel") == levelNumber + 1, "the next level is not opened"));
}

// Knows the announcements closed since the last continueToMap, which empties the list.
bool CGameTour::wasAnnounced(const std::string& name) const
{
    return std::find(m_announced.begin(), m_announced.end(), name) != m_announced.end();
}

// With no medal won yet the loop does not run and the result is true even without a profile, so a
// caller that needs the profile has to test it first.
bool CGameTour::checkMedalsKept()
{
    krv::CProfile* profile = m_game.playerProfile();
    for (const auto& [number, medal] : m_medals)
    {
        if (profile == nullptr || profile->getInt(krv::core::CString("Level").append(number)) != medal)
        {
            return fail("the medal of level " + std::to_string(number) + " is lost");
        }
    }
    return true;
}

// maxMs covers the work that leads to the dialogue, not the dialogue itself: the worker has to
// reach the object and finish before the scene opens.
bool CGameTour::closeDialogue(krv::u32 maxMs)
{
    if (!m_game.runUntilScene("GDialogScene", maxMs))
    {
        return fail("no dialogue opened over the level");
    }
    krv::scene::CSceneNode* dialogue = m_game.activeScene();
    // The result is ignored on purpose of the flow: if the dialogue has not settled in time, the
    // press below waits again and decides.
    m_game.runUntil([&] { return !m_game.controller()->getSceneManager()->isNavigating(dialogue); }, 1000);
    if (!m_game.press("SkipButton"))
    {
        return fail("the dialogue has no skip button to press");
    }
    return check(m_game.runUntilScene("GGamePlayScene", 2000), "the dialogue did not go back to the level");
}

// Presses the upgrade button of an object and waits up to 60 seconds of game time for done to
// hold. The button must be visible beforehand, so an upgrade that is not offered fails at once
// instead of after the wait.
bool CGameTour::pressUpgrade(GObjectNode* object, const std::string& what, const std::function<bool()>& done)
{
    // A null object is allowed. A caller can hand over the result of a dynamic_cast untested,
    // because the function then returns before done, which uses the same pointer, is called.
    krv::scene::CBaseNode* button = object != nullptr ? object->getUpgradeNode() : nullptr;
    if (button == nullptr || !button->isVisible())
    {
        return fail("the " + what + " shows no upgrade button");
    }
    if (!m_game.pressNode(button))
    {
        return fail("the " + what + "'s upgrade button takes no press");
    }
    return check(m_game.runUntil(done, 60000), "the " + what + " was not upgraded");
}

// Leaves the results and closes the announcements that open over the map. The list is emptied
// first, so afterwards wasAnnounced speaks of this win alone.
bool CGameTour::continueToMap()
{
    m_announced.clear();
    if (!pressTo("ContinueButton", "GMapScene"))
    {
        return false;
    }
    // What the won level unlocked is announced on the map; each popup closes on its button.
    for (int shown = 0; shown < 6 && m_game.runUntilScene("GNewObjectScene", 1500); ++shown)
    {
        // The loop's condition has already waited for the popup, hence the zero. The loop ends
        // when none opens within 1500 ms or after six; level 1 needs at least five, one for each
        // building checked after it.
        if (!closeAnnouncement("GMapScene", 0))
        {
            return false;
        }
    }
    m_game.runFrames(20);
    return check(m_game.activeSceneClass() == "GMapScene", "the announcements did not go back to the map");
}

// Waits for a popup, notes the object it tells of, closes it and checks that backTo is active
// again. The name is read while the popup is still open, before the click that ends it.
bool CGameTour::closeAnnouncement(const std::string& backTo, krv::u32 maxMs)
{
    if (!m_game.runUntilScene("GNewObjectScene", maxMs))
    {
        return fail("no announcement opened");
    }
    krv::scene::CSceneNode* popup = m_game.activeScene();
    if (auto* announcement = krv::scene::nodeCast<GNewObjectScene>(popup))
    {
        m_announced.push_back(announcement->getObjectName().cStr());
    }
    m_game.runUntil([&] { return !m_game.controller()->getSceneManager()->isNavigating(popup); }, 1000);
    // clickOn needs the click to land on the node but, unlike press, no press notification from
    // it. Its result is not used: whether the popup went away is tested next.
    m_game.clickOn("bottom");
    if (!m_game.runUntil([&] { return m_game.activeScene() != popup; }, 1000))
    {
        return fail("an announcement does not close");
    }
    return check(m_game.runUntilScene(backTo, 1000), "the announcement did not go back to " + backTo);
}

// Presses the objects on the points one after another and needs a level to be playing. It stops at
// the first that fails.
bool CGameTour::pickAll(const std::vector<krv::s32>& points, krv::s32 kind, const std::string& what)
{
    GGamePlayScene* level = m_game.playScene();
    for (krv::s32 point : points)
    {
        // Read anew for each point, because the count grows with each pickup: with 2 owned, the
        // next must bring it to 3 before the following object is pressed.
        const krv::s32 owned = level->countOwnedTypes(kind);
        if (!pressObject(point, what + " on point " + std::to_string(point),
                         [&] { return level->countOwnedTypes(kind) == owned + 1; }))
        {
            return false;
        }
    }
    return true;
}

void CGameTour::addLevelOneSteps()
{
    addBriefingStep(1, "The First Harvest");
    add("level 1", "GGamePlayScene", "Scene/0",
        [this]
        {
            if (!startLevel(1))
            {
                return false;
            }
            GGamePlayScene* level = m_game.playScene();
            return check(level->getTutorial() != nullptr && level->getTutorial()->getTaskCount() > 0,
                         "level 1 has no tutorial") &&
                   check(level->isAwaitingFirstClick(), "level 1 does not wait for the first click");
        });
    add("level 1 fields", "GGamePlayScene", "Scene/objects/1",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            auto* pumpkins = dynamic_cast<GObjectResourceFieldNode*>(level->getObjectAtPoint(2));
            auto* vein = dynamic_cast<GObjectResourceFieldNode*>(level->getObjectAtPoint(1));
            if (pumpkins == nullptr || vein == nullptr)
            {
                return fail("level 1 lacks its pumpkin field or metal vein");
            }
            // Remembered before the press, so that the food a level starts with is not taken for
            // the harvest.
            const krv::u32 food = level->getFood();
            if (!m_game.pressNode(pumpkins) ||
                !m_game.runUntil([&] { return level->getFood() > food; }, 30000))
            {
                return fail("the pumpkins brought no food");
            }
            // The tutorial's hint points at the vein while the first metal is not in.
            krv::scene::CBaseNode* hint = m_game.findNode("tutorial_list");
            // Tested between the food and the metal, since the hint belongs to the vein that has
            // not been pressed yet. The || stops at the first failed check, so the hint's text is
            // read only when the hint exists and is visible.
            if (!check(level->getTutorial()->isTaskStarted() && hint != nullptr && hint->isVisible(),
                       "the tutorial shows no hint") ||
                !check(textOfNode(hint->findChild(krv::core::CNameId("text"), 1)) ==
                           "Click the metal vein: a worker digs its metal",
                       "the tutorial's hint says \"" +
                           textOfNode(hint->findChild(krv::core::CNameId("text"), 1)) + "\""))
            {
                return false;
            }
            if (!m_game.pressNode(vein) || !m_game.runUntil([&] { return level->getMetal() > 0; }, 30000))
            {
                return fail("the vein brought no metal");
            }
            // One load of metal must finish the tutorial's task but not the level: the objectives
            // still stand at 0/1, and the next step digs the vein again to win. The task counts as
            // finished when the tutorial has moved to another task or has none started.
            m_game.runFrames(2);
            return check(level->getTutorial()->getCurrentTask() != 0 ||
                             !level->getTutorial()->isTaskStarted(),
                         "the tutorial did not finish its task with the first metal") &&
                   check(m_game.textOf("task_count") == "Objectives: 0/1",
                         "the objectives panel says \"" + m_game.textOf("task_count") + "\"");
        });
    add("level 1 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            auto* vein = dynamic_cast<GObjectResourceFieldNode*>(level->getObjectAtPoint(1));
            // The vein is pressed again only once the first worker has no target left from the
            // previous step. A vein of the wrong type needs no test of its own, because pressNode
            // refuses a null node and the step fails here.
            if (!m_game.runUntil([&] { return level->getCastle()->getWorker(0)->getTarget() == nullptr; },
                                 20000) ||
                !m_game.pressNode(vein))
            {
                return fail("the worker is not free for the vein again");
            }
            return finishLevel(1);
        });
    add("level map after level 1", "GMapScene", "Scene/1Scene/2",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // Level 2 is the first to build every kind: each is told before it.
            for (const char* building : {"Farm", "Mill", "Lumbercamp", "Mine", "Factory"})
            {
                if (!wasAnnounced(building))
                {
                    return fail(std::string("the map did not announce the ") + building);
                }
            }
            return check(m_game.isShownAt("Scene/1Scene/2"), "the map does not show level 2");
        });
}

// Presses the object on a point and waits up to 60 seconds of game time for done, which stands for
// the finished work and not for the press. done should be false beforehand, otherwise the wait
// ends at once and proves nothing. It runs only inside this call, so callers may capture their
// locals by reference.
bool CGameTour::pressObject(krv::s32 point, const std::string& what, const std::function<bool()>& done)
{
    GGamePlayScene* level = m_game.playScene();
    GObjectNode* object = level != nullptr ? level->getObjectAtPoint(point) : nullptr;
    if (object == nullptr)
    {
        return fail("no " + what + " on point " + std::to_string(point));
    }
    if (!m_game.pressNode(object))
    {
        return fail("the " + what + " takes no press: " + m_game.pressFailure());
    }
    return check(m_game.runUntil(done, 60000), "the " + what + " did not do its work");
}

void CGameTour::addLevelTwoSteps()
{
    addBriefingStep(2, "Woods by the River");
    add("level 2", "GGamePlayScene", "Scene/0", [this] { return startLevel(2); });
    add("level 2 hero", "GGamePlayScene", "Scene/0",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            GHeroNode* hero = level->getCastle()->getHero();
            if (hero == nullptr)
            {
                return fail("level 2's castle has no hero");
            }
            // The first press starts the level as well.
            if (!m_game.press("hero_golem_button") ||
                !m_game.runUntil([&] { return hero->getForm() == GHeroNode::FORM_GOLEM; }, 5000))
            {
                return fail("the hero does not take the golem's form");
            }
            // Type 115 is counted once the golem's form has been used. Going back to the human
            // form afterwards is tested as a separate change.
            if (!check(!level->isAwaitingFirstClick(), "the first press did not start the level") ||
                !check(level->countOwnedTypes(115) == 1, "the golem's form is not counted as used"))
            {
                return false;
            }
            if (!m_game.press("hero_human_button") ||
                !m_game.runUntil([&] { return hero->getForm() == GHeroNode::FORM_HUMAN; }, 5000))
            {
                return fail("the hero does not take the human form again");
            }
            return true;
        });
    add("level 2 repair", "GGamePlayScene", "Scene/objects/6",
        [this]
        {
            auto* factory = dynamic_cast<GBuildingNode*>(m_game.playScene()->getObjectAtPoint(6));
            // The test for a broken factory also makes the wait meaningful: were it whole already,
            // the condition passed below would hold before any work was done.
            if (factory == nullptr || !factory->isBroken())
            {
                return fail("level 2 has no broken factory");
            }
            return pressObject(6, "broken factory", [&] { return !factory->isBroken(); });
        });
    add("level 2 scripted objects", "GGamePlayScene", "Scene/objects/8",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            // Looked up before the box is opened, so it is found while still hidden. The order of
            // the presses matters: the harness refuses to press a hidden node, so the box has to
            // uncover the dynamite first, and the dynamite is picked up before the cave is
            // pressed.
            GObjectNode* dynamite = level->findObjectByType(game::Kind::Dynamite);
            if (dynamite == nullptr)
            {
                return fail("level 2 has no dynamite under its box");
            }
            if (!pressObject(9, "box", [&] { return dynamite->isVisible(); }))
            {
                return false;
            }
            if (!m_game.pressNode(dynamite) ||
                !m_game.runUntil([&] { return level->countOwnedTypes(109) == 1; }, 60000))
            {
                return fail("the dynamite was not picked up");
            }
            return pressObject(8, "cave", [&] { return level->countOwnedTypes(44) == 1; });
        });
    add("level 2 construction", "GGamePlayScene", "Scene/objects/1",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            auto* place = dynamic_cast<GBuildingNode*>(level->getObjectAtPoint(1));
            if (place == nullptr || !m_game.pressNode(place))
            {
                return fail("level 2 has no build place to press");
            }
            // The farm is chosen first, which sets the place's pending kind, and only then is the
            // choice confirmed.
            if (!check(level->isBuildPanelOpen(), "the build place opens no build panel") ||
                !check(m_game.press("farm_button") && place->getPendingKind() != 0,
                       "the farm cannot be chosen"))
            {
                return false;
            }
            // One click on Build is one press of it.
            const std::string confirmed = "OnEventSceneNotifyPress ok_building_button ";
            // The log keeps the lines of earlier presses, so the difference is tested and not the
            // total: with 0 before, exactly 1 must stand there after the frames below.
            const std::size_t before = m_game.logCount(confirmed);
            if (!check(m_game.press("ok_building_button") && !level->isBuildPanelOpen(),
                       "the build panel does not confirm"))
            {
                return false;
            }
            // Gives a doubled notification time to arrive, so that it is counted too and fails the
            // check.
            m_game.runFrames(20);
            if (!check(m_game.logCount(confirmed) == before + 1,
                       "one click on Build was taken " + std::to_string(m_game.logCount(confirmed) - before) +
                           " times"))
            {
                return false;
            }
            // The building has been ordered but is not finished, so the objective is still open.
            // The results step presses nothing more and just waits for the win.
            return check(m_game.textOf("task_count") == "Objectives: 0/1",
                         "the objectives panel says \"" + m_game.textOf("task_count") + "\"");
        });
    add("level 2 results", "GLevelResultsScene", "ContinueButton", [this] { return finishLevel(2); });
    add("level map after level 2", "GMapScene", "Scene/1Scene/3",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // The hero level, told now that the hero book's button shows, points at it.
            return check(m_game.isShownAt("Scene/StatButton"), "the map shows no hero book button") &&
                   check(m_game.stateOf("arrow") == "awards", "the arrow does not point at the hero book");
        });
}

void CGameTour::addBookSteps()
{
    add("hero book", "GAwardScene", "ExitButton",
        [this]
        {
            if (!pressTo("StatButton", "GAwardScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            krv::CProfile* profile = m_game.playerProfile();
            // The count of 2 follows from the place of these steps in the tour, after levels 1 and
            // 2 and before level 3; moving them changes the number.
            return check(m_game.textAt("Scene/flag_1/Data/name_text") == utf8(PLAYER),
                         "the statistics page names \"" + m_game.textAt("Scene/flag_1/Data/name_text") +
                             "\"") &&
                   check(profile->getInt("levels_over") == 2,
                         "the profile counts " + std::to_string(profile->getInt("levels_over")) +
                             " won levels");
        });
    add("hero book skills", "GAwardScene", "LearnButton",
        [this]
        {
            if (!m_game.press("SkillButton"))
            {
                return fail("the hero book has no skills tab");
            }
            m_game.runFrames(10);
            krv::CProfile* profile = m_game.playerProfile();
            // Read before learning, so the check below can compare without knowing the skill's
            // price: it asks only that the points went down.
            const krv::s32 points = profile->getInt("player_exp_points");
            if (points <= 0)
            {
                return fail("two won levels gave no experience point to learn a skill with (level " +
                            std::to_string(profile->getInt("player_level")) + ")");
            }
            // Two presses in a fixed order: the skill is selected first, and the learn button then
            // acts on the selection.
            if (!m_game.press("human_skill_speedUp") || !m_game.press("LearnButton"))
            {
                return fail("the skill cannot be chosen and learnt");
            }
            return check(profile->getInt("human_skill_speedUp") == 1, "the skill was not learnt") &&
                   check(profile->getInt("player_exp_points") < points, "learning the skill cost nothing");
        });
    add("skill reset question", "GQuitScene", "SkillResetButton",
        [this]
        {
            if (!pressTo("ResetSkillsButton", "GQuitScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            return check(m_game.displayTextOf("InfoText") == "Reset the skills?",
                         "the question says \"" + m_game.displayTextOf("InfoText") + "\"");
        });
    add("hero book skills after the reset", "GAwardScene", "LearnButton",
        [this]
        {
            krv::CProfile* profile = m_game.playerProfile();
            // These are the points left after the skill was bought, read before the reset is
            // confirmed. If, for instance, 2 points had become 1, the reset must bring back more
            // than 1. The skill is then bought again because level 3 casts it and the next start
            // looks for it in the profile.
            const krv::s32 points = profile->getInt("player_exp_points");
            if (!pressTo("SkillResetButton", "GAwardScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            if (!check(profile->getInt("human_skill_speedUp") < 1, "the reset kept the skill") ||
                !check(profile->getInt("player_exp_points") > points, "the reset gave no point back"))
            {
                return false;
            }
            // Learnt again, for level 3.
            return check(m_game.press("human_skill_speedUp") && m_game.press("LearnButton") &&
                             profile->getInt("human_skill_speedUp") == 1,
                         "the skill cannot be learnt again after the reset");
        });
    add("level map from the hero book", "GMapScene", "Scene/StatButton",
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

void CGameTour::addLevelThreeSteps()
{
    addBriefingStep(3, "The Old Mine");
    add("level 3", "GGamePlayScene", "Scene/0", [this] { return startLevel(3); });
    add("level 3 hero forms", "GGamePlayScene", "Scene/0",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            GHeroNode* hero = level->getCastle()->getHero();
            const struct
            {
                const char* button;
                krv::s32 form;
            } forms[] = {{"hero_dragon_button", GHeroNode::FORM_DRAGON},
                         {"hero_golem_button", GHeroNode::FORM_GOLEM},
                         {"hero_human_button", GHeroNode::FORM_HUMAN}};
            // The human form comes last. Placed first, its condition could hold before the press,
            // as the hero may already be human, and the button would go untested.
            for (const auto& form : forms)
            {
                if (!m_game.press(form.button) ||
                    !m_game.runUntil([&] { return hero->getForm() == form.form; }, 5000))
                {
                    return fail(std::string("the hero does not change form by \"") + form.button + "\"");
                }
            }
            return check(level->countOwnedTypes(115) == 1 && level->countOwnedTypes(116) == 1,
                         "the forms used are not counted");
        });
    // Here begins a walk through the menus over a running level: pause menu, options, back to the
    // pause menu, the restart question, "no", and resume. The question has to be answered with no,
    // because the mana step that follows goes on in this same level.
    add("pause menu in level 3", "GGameMenuScene", "RestartButton",
        [this] { return pressTo("menu_button", "GGameMenuScene"); });
    add("options in level 3", "GOptionsScene", "SoundSlider",
        [this]
        {
            if (!pressTo("OptionsButton", "GOptionsScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            for (const char* slider : {"Scene/SoundSlider", "Scene/MusicSlider"})
            {
                // The knob is part of the slider's template, which hangs apart from the control's
                // ordinary children, so it is looked up from the template root.
                auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(m_game.nodeAt(slider));
                krv::scene::CBaseNode* knob =
                    control != nullptr && control->getTemplateRoot() != nullptr
                        ? control->getTemplateRoot()->findChild(krv::core::CNameId("Knob"), 1)
                        : nullptr;
                if (knob == nullptr || !knob->isVisible())
                {
                    return fail(std::string(slider) + " has no knob in a level");
                }
            }
            return true;
        });
    add("restart question in level 3", "GQuitScene", "NoButton",
        [this]
        {
            if (!pressTo("BackButton", "GGameMenuScene") || !pressTo("RestartButton", "GQuitScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            return check(m_game.displayTextOf("InfoText") == "Start the level again?",
                         "the question says \"" + m_game.displayTextOf("InfoText") + "\"");
        });
    add("level 3 after the pause menu", "GGamePlayScene", "Scene/0",
        [this]
        { return pressTo("NoButton", "GGameMenuScene") && pressTo("ResumeButton", "GGamePlayScene"); });
    add("level 3 mana and skill", "GGamePlayScene", "Scene/objects/3",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            // The gain in mana is what ends the wait for the spring. The spring must come before
            // the skill, whose cast is paid from it.
            const krv::u32 mana = level->getMana();
            if (!pressObject(2, "mana spring", [&] { return level->getMana() > mana; }))
            {
                return false;
            }
            // The skill learnt in the hero book, paid with the spring's mana.
            GObjectSkillNode* skill = nullptr;
            // Stops at the first match. Entries that are not skill nodes turn into null in the
            // cast and are passed over.
            for (krv::u32 i = 0; i < level->getSkills().size() && skill == nullptr; ++i)
            {
                auto* candidate = dynamic_cast<GObjectSkillNode*>(level->getSkills()[i]);
                skill = candidate != nullptr &&
                                candidate->getSkillName() == krv::core::CString("human_skill_speedUp")
                            ? candidate
                            : nullptr;
            }
            if (skill == nullptr || skill->getButton() == nullptr || !skill->getButton()->isVisible())
            {
                return fail("the learnt skill has no button in the level");
            }
            // The profile's counter runs on over the levels, so the cast is checked as one more
            // than before and not as a fixed number.
            const krv::s32 spells = m_game.playerProfile()->getInt("spells_made");
            if (!m_game.pressNode(skill->getButton()))
            {
                return fail("the skill's button takes no press");
            }
            return check(skill->getActiveTime() != 0,
                         "the skill did not start (mana " + std::to_string(level->getMana()) + ")") &&
                   check(m_game.playerProfile()->getInt("spells_made") == spells + 1,
                         "the cast is not counted");
        });
    add("level 3 fields and flower", "GGamePlayScene", "Scene/objects/3",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            const krv::u32 wood = level->getWood();
            // The flower is counted in the level first, as type 203. That it also reaches the
            // profile is checked later, on the map, after the level is won.
            return pressObject(1, "tree", [&] { return level->getWood() > wood; }) &&
                   pressObject(4, "red flower", [&] { return level->countOwnedTypes(203) == 1; });
        });
    add("level 3 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            GObjectNode* dam = level->getObjectAtPoint(3);
            // The press on the dam starts the level's last work; finishLevel then waits for the
            // win it brings.
            if (dam == nullptr || !m_game.pressNode(dam))
            {
                return fail("level 3 has no dam to press");
            }
            return finishLevel(3);
        });
    add("level map after level 3", "GMapScene", "Scene/1Scene/4",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            auto* map = krv::scene::nodeCast<GMapScene>(m_game.activeScene());
            // The message is built even when the check passes, and the map may be null, so the
            // selected level is read there behind a test of its own.
            return check(m_game.playerProfile()->getInt("red_flower") == 1,
                         "the flower did not reach the profile") &&
                   check(map != nullptr && map->getSelectedLevel() == 4,
                         "the map selects level " +
                             std::to_string(map != nullptr ? map->getSelectedLevel() : 0) +
                             ", not level 4") &&
                   check(m_game.isShownAt("Scene/1Scene/4"), "the map does not show level 4");
        });
}

void CGameTour::addLevelFourSteps()
{
    addBriefingStep(4, "Three Roads");
    add("level 4", "GGamePlayScene", "Scene/0", [this] { return startLevel(4); });
    add("level 4 true road", "GGamePlayScene", "Scene/0",
        [this]
        {
            GGamePlayScene* level = m_game.playScene();
            // The level drew one of its three fallen trees as the true road; the player clears
            // them from north to south until it is found, each tree telling in a dialogue.
            krv::s32 trueRoads = 0;
            // Makes sure that exactly one tree hides the true road before any is cleared. With
            // none the search below could not end well, and with two the result would depend on
            // the order.
            for (krv::s32 point = 2; point <= 4; ++point)
            {
                GObjectNode* tree = level->getObjectAtPoint(point);
                trueRoads += tree != nullptr && findDirectChild(tree, "true_road") != nullptr ? 1 : 0;
            }
            if (trueRoads != 1)
            {
                return fail("level 4 has " + std::to_string(trueRoads) + " true roads");
            }
            // If the true road is on point 3, the tree on 2 is cleared and the count of type 43
            // stays 0, the tree on 3 brings it to 1, and the loop ends with the tree on 4 still
            // standing.
            for (krv::s32 point = 2; point <= 4 && level->countOwnedTypes(43) == 0; ++point)
            {
                GObjectNode* tree = level->getObjectAtPoint(point);
                // Read before the press, while the tree still stands, because the checks
                // afterwards need to know which outcome was due.
                const bool trueRoad = findDirectChild(tree, "true_road") != nullptr;
                if (point == 2)
                {
                    // Kept for the step on the map after level 4: the achievement must be there if
                    // the tree on point 2 was the true one, and absent if not.
                    m_trueRoadFirst = trueRoad;
                }
                if (!m_game.pressNode(tree))
                {
                    return fail("the fallen tree on point " + std::to_string(point) + " takes no press");
                }
                if (!closeDialogue(60000))
                {
                    return false;
                }
                // The signpost is named after the point, "tab3" for point 3, and hangs directly
                // under the level's scene node. It must be there for a wrong road as well as for
                // the true one.
                krv::scene::CBaseNode* sign =
                    findDirectChild(level->getLevelSceneNode(), ("tab" + std::to_string(point)).c_str());
                if (!check(!tree->isVisible(), "the cleared tree still stands") ||
                    !check(level->countOwnedTypes(43) == (trueRoad ? 1 : 0),
                           "the tree on point " + std::to_string(point) + " settled the wrong road") ||
                    !check(sign != nullptr,
                           "the road on point " + std::to_string(point) + " has no signpost"))
                {
                    return false;
                }
            }
            m_game.runFrames(20);
            return check(level->countOwnedTypes(43) == 1, "the true road was not found") &&
                   checkFirstObjectiveRow("Grow the castle");
        });
    add("level 4 castle upgrade", "GGamePlayScene", "Scene/0",
        [this]
        {
            // The upgrade counts as done when both have happened: the castle is at level 2 and the
            // second worker has come.
            GCastleNode* castle = m_game.playScene()->getCastle();
            return pressUpgrade(castle, "castle",
                                [&] { return castle->getLevel() == 2 && castle->getWorkerCount() == 2; });
        });
    add("level 4 results", "GLevelResultsScene", "ContinueButton",
        [this]
        {
            // May be null; pressUpgrade then fails before the condition uses it. Raising the farm
            // is the last work of the level, so finishLevel follows only if it succeeded.
            auto* farm = dynamic_cast<GBuildingNode*>(m_game.playScene()->getObjectAtPoint(1));
            return pressUpgrade(farm, "farm", [&] { return farm->getLevel() == 2; }) && finishLevel(4);
        });
    add("level map after level 4", "GMapScene", "Scene/1Scene/4",
        [this]
        {
            if (!continueToMap())
            {
                return false;
            }
            // The castle may grow from here on, and the map says so; the achievement for the true
            // road goes to a player who found it with the first tree.
            return check(wasAnnounced("Castle"), "the map did not announce the castle") &&
                   check(m_game.playerProfile()->getBool("achiv3") == m_trueRoadFirst,
                         "the true-road achievement does not follow the first tree");
        });
}

void CGameTour::addAchievementSteps()
{
    add("achievements", "GAchivmentsScene", "ExitButton",
        [this]
        {
            if (!pressTo("AchivButton", "GAchivmentsScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            // The second page holds the feats; the three won levels earned one, whose card shows
            // its finished picture under its title.
            if (!m_game.press("RightButton"))
            {
                return fail("the achievements cannot turn to their second page");
            }
            m_game.runFor(500);
            // The first card in its finished state decides: its title must be shown and not empty,
            // and the cards after it are not looked at. If no card is finished, the step fails.
            for (const char* card : {"achiv1", "achiv2", "achiv3", "achiv4", "achiv5"})
            {
                const std::string path = std::string("Scene/hg_inside2/") + card;
                if (m_game.stateAt(path + "/img") == "finish")
                {
                    return check(m_game.isShownAt(path + "/label") && !m_game.textAt(path + "/label").empty(),
                                 std::string("the earned ") + card + " shows no title");
                }
            }
            return fail("no earned card after three won levels");
        });
    add("level map from the achievements", "GMapScene", "Scene/AchivButton",
        [this]
        {
            // Only the release of the key is sent, with no key down before it, so the scene has to
            // leave on the release alone.
            m_game.keyUp(KEY_ESCAPE);
            if (!m_game.runUntilScene("GMapScene", 2000))
            {
                return fail("Escape does not leave the achievements");
            }
            m_game.runFrames(20);
            return true;
        });
}

void CGameTour::addReplaySteps()
{
    add("level map at the next start", "GMapScene", "Scene/1Scene/6",
        [this]
        {
            // The same button led to the opening cartoon at the first start. The profile now marks
            // the cartoon as seen, and the map must open directly.
            if (!pressTo("GameButton", "GMapScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            // The sample's last level stays selected: there is no level 7 to go on to.
            auto* map = krv::scene::nodeCast<GMapScene>(m_game.activeScene());
            return check(map != nullptr && map->getSelectedLevel() == 6,
                         "the map selects a level past the sample's last");
        });
    addBriefingStep(1, "The First Harvest");
    add("level 1 again", "GGamePlayScene", "Scene/0", [this] { return startLevel(1); });
    add("pause menu", "GGameMenuScene", "ResumeButton",
        [this]
        {
            if (!pressTo("menu_button", "GGameMenuScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            return true;
        });
    add("main menu from the pause menu", "GChoiceLevelScene", "GameButton",
        [this]
        {
            if (!pressTo("ExitButton", "GChoiceLevelScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            return check(m_game.playerProfile()->getInt("blue_b_bottle") == 0,
                         "the potion taken is still on the shelf");
        });
}

void CGameTour::addLeavingSteps()
{
    add("options", "GOptionsScene", "BackButton",
        [this]
        {
            // Expects to start on the map, where the achievements' steps end; "BackButton" there
            // leads to the main menu, and the options are opened from it.
            if (!pressTo("BackButton", "GChoiceLevelScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            if (!pressTo("OptionsButton", "GOptionsScene"))
            {
                return false;
            }
            m_game.runFrames(20);
            krv::CProfile* profile = m_game.playerProfile();
            const bool tutorial = profile->getBool("TutorialActive");
            // Kept across the restart as the value before the switch, so that the next start can
            // tell a saved change from a lost one.
            m_tutorialWasActive = tutorial;
            if (!m_game.press("TutorialButton"))
            {
                return fail("the options have no tutorial switch");
            }
            return check(profile->getBool("TutorialActive") != tutorial,
                         "the tutorial switch changed nothing");
        });
    add("quit question", "GQuitScene", "YesButton",
        [this]
        {
            if (!pressTo("BackButton", "GChoiceLevelScene"))
            {
                return false;
            }
            m_game.runFrames(10);
            m_game.keyUp(KEY_ESCAPE);
            return check(m_game.runUntilScene("GQuitScene", 2000), "Escape on the main menu asks nothing");
        });
    add("next start", "GChoiceLevelScene", "GameButton",
        [this]
        {
            // A plain press and not pressTo, because no scene follows a yes: the game is left, and
            // restart then starts it again.
            if (!m_game.press("YesButton"))
            {
                return fail("the quit question has no yes");
            }
            m_game.runFrames(5);
            if (!m_game.restart())
            {
                return fail("the game did not start again");
            }
            if (!m_game.runUntilScene("GChoiceLevelScene", CGameHarness::START_TO_MENU_MS))
            {
                return fail("the next start did not reach the main menu");
            }
            m_game.runFrames(10);
            // Everything is fetched anew, since the profile used before the restart belonged to
            // the earlier start.
            krv::CProfile* profile = m_game.playerProfile();
            // CurrentLevel is 7 because level 6 was the last plain level won. The tutorial switch
            // was turned over once, so the loaded value must be the opposite of the stored one:
            // true before the switch has to be false now. The null test stands first and protects
            // the reads after it.
            return check(profile != nullptr && profile->getName() == krv::core::CStringW(PLAYER),
                         "the player is not current at the next start") &&
                   checkMedalsKept() && check(profile->getInt("CurrentLevel") == 7, "the progress is lost") &&
                   check(profile->getInt("human_skill_speedUp") == 1, "the learnt skill is lost") &&
                   check(!profile->getBool("TutorialActive") == m_tutorialWasActive,
                         "the options' change is lost");
        });
}

} // namespace game::test
