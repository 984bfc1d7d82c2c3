#pragma once

// The whole game as a new player meets it, on the sample campaign: a list of steps, each played
// by presses and keys through the harness and each ending on a screen the tour checks. The same
// steps run under any driver the harness starts with (headless, a window, another video driver);
// the caller hears of every screen reached, to look at it, keep a picture of it or time it.
//
//   CGameHarness game;
//   game.useSampleData();
//   CGameTour tour(game);
//   EXPECT_TRUE(tour.run([&](const STourStep& step) { ... })) << tour.failure();

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "tests/game/support/HeardCues.h"

namespace game
{
class GObjectNode;
}

namespace game::test
{

class CGameHarness;

struct STourStep
{
    // Names the screen the step ends on ("main menu", "level 1 won").
    std::string name;
    // The class of the active scene once the step is played.
    std::string sceneClass;
    // A node the screen shows (a name, or a path of names below the active scene), whose picture
    // screenshots look for where it stands; empty for none.
    std::string landmark;
    // The presses and keys of the step and the checks of what they lead to; false, with the
    // failure set through CGameTour::fail, when a link is broken.
    std::function<bool()> play;
};

class CGameTour
{
public:
    // The tour on the harness, whose working folder is chosen and which is not started yet.
    explicit CGameTour(CGameHarness& game);

    // The player the tour creates by typing its name.
    static constexpr const char16_t* PLAYER = u"Tourist";

    const std::vector<STourStep>& steps() const { return m_steps; }
    // Plays the steps in order and calls onScreen after each one that ends on its screen; false at
    // the first broken link (failure() says which).
    bool run(const std::function<void(const STourStep&)>& onScreen = nullptr);
    const std::string& failure() const { return m_failure; }

    // Records why the step failed; answers false, for `return fail(...)`.
    bool fail(const std::string& why);
    // fail(what) unless the condition holds.
    bool check(bool condition, const std::string& what);

private:
    void addStartSteps();
    void addLevelOneSteps();
    void addLevelTwoSteps();
    void addBookSteps();
    void addLevelThreeSteps();
    void addLevelFourSteps();
    void addLevelFiveSteps();
    void addLevelSixSteps();
    void addAlternativeLevelSteps();
    // The hero book's potion page brews three flowers of the colour into a bottle.
    void addPotionBookSteps(const std::string& colour, const std::string& potion);
    void addAchievementSteps();
    void addLeavingSteps();
    void addReplaySteps();
    void add(const std::string& name, const std::string& sceneClass, const std::string& landmark,
             std::function<bool()> play);

    // Presses the named node and runs until the scene of that class is active.
    bool pressTo(const std::string& node, const std::string& sceneClass, krv::u32 maxMs = 20000);
    // The second press on a level button of the map, through the loading screen to its briefing.
    bool openBriefing(const std::string& levelButton);
    // The step that opens the level's briefing from the map and finds its line and title there.
    void addBriefingStep(krv::s32 levelNumber, const std::string& title);
    // Boxes the potions of these colours on the briefing's shelf; its play button shows then.
    bool boxPotions(const std::vector<std::string>& colours);
    // The first objective row shows that text, drawn in the first row's place.
    bool checkFirstObjectiveRow(const std::string& text);
    // Drinks the potion of that colour from its HUD slot; done() tells that it worked.
    bool drinkPotion(const std::string& colour, const std::function<bool()>& done);
    // The briefing shows the level's line and title.
    bool checkBriefing(krv::s32 levelNumber, const std::string& title);
    // The briefing's play button, on to the level set up and waiting for its first click.
    bool startLevel(krv::s32 levelNumber);
    // Runs the level until its celebration has given way to the results, which show the medal the
    // level ended with.
    bool finishLevel(krv::s32 levelNumber);
    // Presses the map object on that point and runs until done() holds.
    bool pressObject(krv::s32 point, const std::string& what, const std::function<bool()>& done);
    // The results' continue button, back on the map with every announcement closed.
    bool continueToMap();
    // Runs until a dialogue opened over the level and closes it by its skip button, back in the
    // level; false when none opened within maxMs.
    bool closeDialogue(krv::u32 maxMs);
    // Runs until an announcement opened over the current scene and closes it by a click, back
    // on the scene of that class.
    bool closeAnnouncement(const std::string& backTo, krv::u32 maxMs);
    // Presses the map objects on these points one after another, each until the level owns one
    // more of the kind.
    bool pickAll(const std::vector<krv::s32>& points, krv::s32 kind, const std::string& what);
    // Whether an announcement of that name was closed since the last results.
    bool wasAnnounced(const std::string& name) const;
    // Every medal the tour won is in the profile.
    bool checkMedalsKept();
    // Presses the upgrade button the object placed for itself and runs until done() holds.
    bool pressUpgrade(GObjectNode* object, const std::string& what, const std::function<bool()>& done);
    // What a step leaves to hear and see beside its own checks: the cues it played (from the
    // start on, once the game runs), and on the level map the fountain's particles moving.
    bool checkHeard(const STourStep& step);
    bool checkFountain();

    CGameHarness& m_game;
    std::vector<STourStep> m_steps;
    std::string m_failure;
    std::string m_step;
    // The medal each won level ended with, by level number.
    std::map<krv::s32, krv::s32> m_medals;
    // The names of the announcements closed since the last results, in their order.
    std::vector<std::string> m_announced;
    // Whether the first fallen tree cleared on level 4 was the one on the true road.
    bool m_trueRoadFirst = false;
    bool m_tutorialWasActive = false;
    CHeardCues m_cues;
};

} // namespace game::test
