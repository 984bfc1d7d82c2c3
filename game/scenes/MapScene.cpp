/*
 * Runs the level map: it picks one of three level sets from the player's progress, puts an arrow
 * over the selected level and turns button presses into level starts or other screens. The first
 * navigation to the map runs setUp once; it chooses currentSet before anything that looks up
 * buttons or places the arrow. After that, presses drive the code, and selectedLevel, currentSet
 * and the controller's level index are changed together so that the arrow and the play button mean
 * the same level. Nodes are found by name under the child "Scene", and a level button's name is
 * its number in decimal.
 */
#include "game/scenes/MapScene.h"

#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include "game/scenes/CartoonScene.h"
#include "game/scenes/LevelNumber.h"

namespace game
{

namespace
{

// Every sound group but the music's stops when the map is first shown.
constexpr krv::s32 STOPPED_SOUND_GROUPS[] = {0, 2, 3};
// The low byte of the navigation flags keeps the map drawn beneath the scene opened over it.
constexpr krv::s32 KEEP_VISIBLE = 1;
// The arrow stands this far above the button it points at, in front of the buttons.
constexpr krv::f32 ARROW_RISE = 45.0f;
constexpr krv::f32 ARROW_Z = 25.0f;
// The loading screen's modes: the main menu and a level's briefing.
constexpr krv::s32 INTRO_MODE_MAIN_MENU = 0;
constexpr krv::s32 INTRO_MODE_LEVEL = 4;

// Gives the text that level buttons are named by, without leading zeros: 1005 becomes "1005", the
// same form levelButtonNumber accepts.
krv::core::CString decimal(krv::u32 value)
{
    return krv::core::CString(value);
}

} // namespace

GMapScene::GMapScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                     krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GMapScene::~GMapScene()
{
    krv::core::CLogger::instance()->log(">>>>>>>>>>>>>>>>>>map destruct", krv::core::LogInfo);
}

// The table is built on the first call and shared by all maps. The empty callback adds no entries,
// so a handler that is new to this class, and not an override of a base one, would need an entry
// here.
krv::CEventHandlerTable& GMapScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GMapScene::clone(krv::scene::CBaseNode* parent,
                                        krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GMapScene>(parent, sceneManager);
}

const krv::core::CStringW& GMapScene::getClassName() const
{
    static const krv::core::CStringW className(u"GMapScene");
    return className;
}

// None of the map's own members is copied. bubble, arrow and currentSet point at nodes below the
// source, so a copied pointer would tie one map to another's nodes; onLoaded and setUp look them
// up instead.
void GMapScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

// ---- Nodes ----

krv::scene::CBaseNode* GMapScene::sceneNode() const
{
    static const krv::core::CNameId name = nameId("Scene");
    return const_cast<GMapScene*>(this)->findChild(name, 1);
}

// Gives null when "Scene" or the named child is not there, so callers test the result or pass it
// to a helper that accepts null.
krv::scene::CBaseNode* GMapScene::sceneChild(const char* name) const
{
    krv::scene::CBaseNode* scene = sceneNode();
    return scene != nullptr ? scene->findChild(nameId(name), 1) : nullptr;
}

// Called right after a profile flag changes, so that a one-time event stays marked as done after a
// restart.
void GMapScene::saveProfiles()
{
    if (krv::CProfileManager* profiles = profileManager())
    {
        profiles->saveUserProfiles();
    }
}

void GMapScene::onLoaded()
{
    GBaseScene::onLoaded();
    bubble = krv::scene::nodeCast<krv::scene::CSpriteNode>(sceneChild("bubble"));
    arrow = sceneChild("arrow");

    // The visible screen in design coordinates, from the layout the controller gave the managers.
    krv::f32 x = 0.0f;
    krv::f32 scale = 1.0f;
    if (g_gameController != nullptr && g_gameController->getOverlaySceneManager() != nullptr)
    {
        x = g_gameController->getOverlaySceneManager()->getPosition().x;
        scale = g_gameController->getOverlaySceneManager()->getScale().x;
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // isfinite then rules out infinity.
    if (!(scale > 0.0f) || !std::isfinite(scale))
    {
        // No layout yet (or a broken one): the screen is taken unscaled rather than divided by it.
        krv::core::logLine(krv::core::LogWarning, "Level map: layout scale %f unusable, taken as 1",
                           static_cast<double>(scale));
        scale = 1.0f;
    }
    krv::f32 width = 0.0f;
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    if (device != nullptr && device->getVideoDriver() != nullptr)
    {
        width = static_cast<krv::f32>(device->getVideoDriver()->getScreenSize().width);
    }
    // Inverts the layout, where screen = design * scale + x. With a 1920 pixel wide screen, x =
    // 240 and scale = 1.5, the left edge is -160 and the right edge is 1280 - 160 = 1120. Without
    // a video driver the width stays 0 and both edges coincide.
    leftEdge = -x / scale;
    rightEdge = width / scale - x / scale;

    announcementTimer = -1;
    heroBookVisited = false;
}

// The base handler is not called and the event is reported as handled, for every key and not just
// the ones that would leave the scene.
bool GMapScene::OnEventInputKeyUp(krv::CEventInputKeyUp*)
{
    return true;
}

// ---- Set-up ----

bool GMapScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    // setUpDone limits this branch to the first arrival; coming back from a scene opened over the
    // map keeps the selection and the set as they were.
    if (event->to == this && !setUpDone)
    {
        setUp();
        return true;
    }
    if (event->from == this)
    {
        playNodeState(sceneNode(), "NavTo");
        playNodeState(currentSet, "default");
    }
    return false;
}

void GMapScene::setUp()
{
    // Set before any work, so set-up is not tried again on a later arrival, even when it stops
    // early for want of a profile. In that case currentSet stays null, which placeArrow,
    // levelWithButton and switchToSet allow for.
    setUpDone = true;
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    if (device != nullptr && device->getSoundManager() != nullptr)
    {
        krv::sound::CSoundManager* sounds = device->getSoundManager();
        for (krv::s32 group : STOPPED_SOUND_GROUPS)
        {
            sounds->stopGroup(group);
        }
        sounds->playCue(nameId("Music_Menu"), true, 0);
    }
    playNodeState(sceneNode(), "navTo");

    krv::CProfileManager* profiles = profileManager();
    if (profiles != nullptr && profiles->getCurrentProfile() == nullptr)
    {
        krv::core::CLogger::instance()->log("Level map: no player is current; the player \"test\" is made",
                                            krv::core::LogWarning);
        profiles->addProfile(u"test");
        profiles->saveUserProfiles();
        // By name: with other players in the list (one was just deleted) the first of them is
        // someone else's game.
        profiles->setCurrentProfile(krv::core::CStringW(u"test"));
    }
    krv::CProfile* profile = currentProfile();
    if (profile == nullptr)
    {
        krv::core::CLogger::instance()->log("Level map: no player profile; the map stays as loaded",
                                            krv::core::LogError);
        return;
    }
    krv::scene::CBaseNode* statButton = sceneChild("StatButton");
    if (profile->getBool("wizard_mark") && statButton != nullptr)
    {
        playNodeState(statButton->findChild(nameId("mark"), 1), "work");
    }
    // Kept in campaignLevel as well, because later presses on the set buttons need the progress
    // and do not read the profile again.
    const krv::s32 currentLevel = campaignLevelOf(*profile, "Level map");
    campaignLevel = currentLevel;
    selectedLevel = static_cast<krv::u32>(currentLevel);
    // The hero book's button stays hidden while the player is on level 1 or 2.
    if (currentLevel < 3 && statButton != nullptr)
    {
        statButton->setVisible(false);
    }
    if (g_gameController != nullptr)
    {
        g_gameController->setLevelIndex(static_cast<krv::s32>(selectedLevel) - 1);
    }
    // Has to come before levelWithButton and placeArrow, which search currentSet for the level's
    // button.
    chooseLevelSet(profile, currentLevel);
    announceWaitingHeroLevel(*profile);
    // Without a button for it the arrow would stand over the previous level while the play
    // button started a level the campaign does not hold.
    if (const krv::u32 shown = levelWithButton(selectedLevel); shown != selectedLevel)
    {
        krv::core::logLine(krv::core::LogInfo, "Level map: level %u has no button; level %u stays selected",
                           static_cast<unsigned>(selectedLevel), static_cast<unsigned>(shown));
        selectedLevel = shown;
        if (g_gameController != nullptr)
        {
            g_gameController->setLevelIndex(static_cast<krv::s32>(selectedLevel) - 1);
        }
    }
    placeArrow(selectedLevel);
    // All three sets are restyled, the hidden ones too, over the ranges 1 to 14, 15 to 27 and 28
    // to 41. Each range starts one past the previous set's last level, so no level is missed or
    // done twice.
    restyleSet(sceneChild("1Scene"), 1, SET1_LAST_LEVEL);
    restyleSet(sceneChild("2Scene"), SET1_LAST_LEVEL + 1, SET2_LAST_LEVEL);
    restyleSet(sceneChild("3Scene"), SET2_LAST_LEVEL + 1, LAST_LEVEL);
    // Runs last because it replaces the set, selection and arrow chosen above. An index of 0
    // leaves the choice made from the progress in place.
    if (profile->getBool("full_game") && g_gameController != nullptr &&
        g_gameController->getMapSelectedLevelIndex() != 0)
    {
        returnToLastStartedSet();
    }
}

// Maps the progress to a set and its pictures. The order of the tests matters: levels 15 and 28,
// the first of a new set, are caught by their own branches until the hint flag is stored, and only
// then fall to the general range below. At level 20 the second set is shown with the road picture
// "images/bg/map/2set/road/20.png", and the first set gets its plain picture.
void GMapScene::chooseLevelSet(krv::CProfile* profile, krv::s32 currentLevel)
{
    const krv::core::CString level = krv::core::CString(currentLevel);
    auto disable = [this](const char* button)
    {
        if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(sceneChild(button)))
        {
            control->setEnabled(false);
        }
    };
    auto show = [this](const char* setName, bool visible)
    {
        if (krv::scene::CBaseNode* set = sceneChild(setName))
        {
            set->setVisible(visible);
        }
    };
    if (currentLevel <= static_cast<krv::s32>(SET1_LAST_LEVEL))
    {
        currentSet = sceneChild("1Scene");
        disable("2setting_button");
        disable("3setting_button");
        setBackground("1Scene", "images/bg/map/1set/road/" + level + ".png");
    }
    else if (currentLevel == static_cast<krv::s32>(SET1_LAST_LEVEL) + 1 && !profile->getBool("1set_hint"))
    {
        currentSet = sceneChild("1Scene");
        // Stored and saved at once, so this branch is taken a single time: the next set-up at
        // level 15 opens the second set. Here the announcement only waits, and the timer stays at
        // -1.
        profile->setBool("1set_hint", true);
        saveProfiles();
        announcementState = ANNOUNCE_HEROIC_WAITING;
        disable("3setting_button");
        if (arrow != nullptr)
        {
            arrow->setVisible(false);
        }
        setBackground("1Scene", "images/bg/map/1set.png");
        setBackground("2Scene", "images/bg/map/2set/road/" + level + ".png");
    }
    else if (currentLevel <= static_cast<krv::s32>(SET2_LAST_LEVEL))
    {
        currentSet = sceneChild("2Scene");
        show("1Scene", false);
        show("2Scene", true);
        disable("3setting_button");
        setBackground("1Scene", "images/bg/map/1set.png");
        setBackground("2Scene", "images/bg/map/2set/road/" + level + ".png");
    }
    else if (currentLevel == static_cast<krv::s32>(SET2_LAST_LEVEL) + 1 && !profile->getBool("2set_hint"))
    {
        currentSet = sceneChild("2Scene");
        profile->setBool("2set_hint", true);
        saveProfiles();
        announcementState = ANNOUNCE_HEROIC_DUE;
        // Moves the timer from -1 to 0, unlike the branch for level 15, because this announcement
        // is already due when the map appears.
        announcementTimer = 0;
        show("1Scene", false);
        show("2Scene", true);
        if (arrow != nullptr)
        {
            arrow->setVisible(false);
        }
        setBackground("1Scene", "images/bg/map/1set.png");
        setBackground("2Scene", "images/bg/map/2set.png");
        setBackground("3Scene", "images/bg/map/3set/road/" + level + ".png");
    }
    else if (currentLevel <= static_cast<krv::s32>(LAST_LEVEL))
    {
        currentSet = sceneChild("3Scene");
        show("1Scene", false);
        show("3Scene", true);
        setBackground("1Scene", "images/bg/map/1set.png");
        setBackground("2Scene", "images/bg/map/2set.png");
        setBackground("3Scene", profile->getBool("full_game") ? krv::core::CString("images/bg/map/3set.png")
                                                              : "images/bg/map/3set/road/" + level + ".png");
    }
    else
    {
        krv::core::logLine(krv::core::LogWarning, "Level map: \"CurrentLevel\" %d names no level set",
                           currentLevel);
    }
}

// The caller has checked g_gameController. What is restored is the set, not the level: the set's
// last plain level becomes the selected one.
void GMapScene::returnToLastStartedSet()
{
    // The remainder drops the 1000 or 10000 of alternative and heroic levels. Level 1005 has index
    // 1004, 1004 % 1000 is 4, and k is 5; heroic level 10005 has index 10004 and gives 5 too.
    const krv::u32 k = static_cast<krv::u32>(g_gameController->getMapSelectedLevelIndex() % 1000) + 1;
    playNodeState(sceneNode(), "NavToSetting");
    playNodeState(currentSet, "from");
    const char* setName = nullptr;
    if (k <= SET1_LAST_LEVEL)
    {
        selectedLevel = SET1_LAST_LEVEL;
        setName = "1Scene";
    }
    else if (k <= SET2_LAST_LEVEL)
    {
        selectedLevel = SET2_LAST_LEVEL;
        setName = "2Scene";
    }
    else if (k <= LAST_LEVEL)
    {
        selectedLevel = LAST_LEVEL;
        setName = "3Scene";
    }
    if (setName == nullptr)
    {
        return;
    }
    currentSet = sceneChild(setName);
    g_gameController->setLevelIndex(static_cast<krv::s32>(selectedLevel) - 1);
    restyleSet(currentSet, 1, selectedLevel);
    playNodeState(currentSet, "to");
    placeArrow(selectedLevel);
    playNodeState(arrow, "default");
}

void GMapScene::setBackground(const char* setName, const krv::core::CString& path)
{
    krv::scene::CBaseNode* set = sceneChild(setName);
    auto* background = set != nullptr
                           ? krv::scene::nodeCast<krv::scene::CSpriteNode>(set->findChild(nameId("bg"), 1))
                           : nullptr;
    if (background == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "Level map: the set \"%s\" has no sprite \"bg\"", setName);
        return;
    }
    if (!setSpritePicture(background, path))
    {
        krv::core::logLine(krv::core::LogWarning, "Level map: background \"%s\" did not load", path.cStr());
    }
}

// When the current set has no such button the arrow stays where it was.
void GMapScene::placeArrow(krv::u32 levelNumber)
{
    if (currentSet == nullptr || arrow == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* button = currentSet->findChild(krv::core::CNameId(decimal(levelNumber)), 1);
    if (button == nullptr)
    {
        return;
    }
    krv::core::CVector3d position = button->getPosition();
    // A smaller y is higher on the screen: a button at y = 300 puts the arrow at y = 255.
    position.y -= ARROW_RISE;
    position.z = ARROW_Z;
    arrow->setPosition(position);
}

krv::u32 GMapScene::levelWithButton(krv::u32 levelNumber) const
{
    if (currentSet == nullptr)
    {
        return levelNumber;
    }
    krv::u32 found = 0;
    for (krv::u32 i = 0; i < currentSet->getChildCount(); ++i)
    {
        const krv::u32 n = levelButtonNumber(currentSet->getChild(i)->getName().str());
        // Keeps the highest plain number not above the wanted one, whatever order the children are
        // in. With buttons 15 to 18, asking for 20 gives 18. The LAST_LEVEL test keeps alternative
        // and heroic buttons out.
        if (n >= 1 && n <= levelNumber && n <= LAST_LEVEL && n > found)
        {
            found = n;
        }
    }
    // With no match the number itself is returned, which the caller reads as nothing to change; 0
    // is not a level and never leaves this method.
    return found != 0 ? found : levelNumber;
}

// Both ends of the range are included, and a null set is accepted because setUp passes its lookups
// straight in.
void GMapScene::restyleSet(krv::scene::CBaseNode* setNode, krv::u32 from, krv::u32 to)
{
    if (setNode == nullptr)
    {
        return;
    }
    for (krv::u32 n = from; n <= to; ++n)
    {
        // For n = 5 this tries the buttons 5, 1005 and 10005; those the set does not have are
        // skipped.
        for (krv::u32 number : {n, n + 1000, n + 10000})
        {
            if (setNode->findChild(krv::core::CNameId(decimal(number)), 1) != nullptr)
            {
                updateLevelButton(number, setNode);
            }
        }
    }
}

// ---- Presses ----

krv::u32 GMapScene::levelButtonNumber(const krv::core::CString& name)
{
    // Five digits are enough for 10041 and keep the sum far from overflow. Refusing a leading zero
    // leaves one spelling per level, so "05" is not taken for level 5.
    if (name.isEmpty() || name.length() > 5 || name.cStr()[0] == '0')
    {
        return 0;
    }
    krv::u32 number = 0;
    for (krv::u32 i = 0; i < name.length(); ++i)
    {
        const char c = name.cStr()[i];
        if (c < '0' || c > '9')
        {
            return 0;
        }
        number = number * 10 + static_cast<krv::u32>(c - '0');
    }
    // Only the levels the campaign has: a stray "42" would send the briefing after a level that
    // does not exist.
    const krv::u32 plain = number > 10000 ? number - 10000 : number > 1000 ? number - 1000 : number;
    return plain >= 1 && plain <= LAST_LEVEL ? number : 0;
}

// Sorts a press by the node's name, level numbers first and then the fixed button names. Returns
// true for each name it knows, even if the press changed nothing, as with a closed level or the
// set already shown; false leaves the press unhandled.
bool GMapScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    krv::scene::CBaseNode* pressed = event->node;
    const krv::core::CNameId pressedName = pressed != nullptr ? pressed->getName() : krv::core::CNameId();
    krv::core::CLogger::instance()->log(pressedName.str().cStr(), krv::core::LogInfo);
    GBaseScene::OnEventSceneNotifyPress(event);
    if (pressed == nullptr)
    {
        return false;
    }
    const krv::core::CString& name = pressedName.str();
    krv::scene::CBaseNode* hints = sceneChild("tutorial_list");
    // Done before the branches below, so a hint that one of them brings up is not closed by the
    // press that caused it.
    if (hints != nullptr && hints->isVisible() && name != "Scene")
    {
        hints->setVisible(false);
    }
    const krv::s32 currentLevel = campaignLevel;

    if (const krv::u32 number = levelButtonNumber(name))
    {
        // The closed mark counts only for alternative and heroic buttons; a plain level is
        // accepted whatever its z. The exact comparison works as long as closed buttons are given
        // CLOSED_LEVEL_Z itself and not a computed value.
        if (number <= LAST_LEVEL || pressed->getPosition().z != CLOSED_LEVEL_Z)
        {
            pressLevel(number);
        }
    }
    else if (name == "1setting_button")
    {
        switchToSet("1Scene", SET1_LAST_LEVEL, currentLevel);
    }
    else if (name == "2setting_button")
    {
        // The hint is tied to a real switch: pressing the button of the set already on screen
        // returns false and gives none.
        if (switchToSet("2Scene", SET2_LAST_LEVEL, currentLevel))
        {
            giveSet2Hint();
        }
    }
    else if (name == "3setting_button")
    {
        if (switchToSet("3Scene", LAST_LEVEL, currentLevel))
        {
            giveSet3Hint();
        }
    }
    else if (name == "StatButton")
    {
        pressStatButton(pressed);
    }
    else if (name == "exitButton")
    {
        if (krv::CDevice* device = krv::CDevice::getExistingInstance())
        {
            device->closeDevice();
        }
    }
    else if (name == "AchivButton")
    {
        if (navigateTo(krv::core::CString("scenes/AchivmentsScene.kscn"), KEEP_VISIBLE, stateNavFrom(),
                       stateNavTo()) == nullptr)
        {
            krv::core::CLogger::instance()->log("Level map: the achievements screen did not open",
                                                krv::core::LogWarning);
        }
    }
    else if (name == "BackButton")
    {
        showIntroScene(INTRO_MODE_MAIN_MENU, krv::core::CStringW());
    }
    else if (name == "PlayButton")
    {
        if (g_gameController != nullptr)
        {
            // Remembers the level being started, so that a later set-up can go back to its set
            // through returnToLastStartedSet.
            g_gameController->setMapSelectedLevelIndex(g_gameController->getLevelIndex());
        }
        showIntroScene(INTRO_MODE_LEVEL, krv::core::CStringW());
    }
    else if (name == "CartoonButton")
    {
        GCartoonScene::decodeFirstSlideAhead();
        if (navigateTo(krv::core::CString("scenes/CartoonSceneFinal.kscn"), 0, stateNavFrom(),
                       stateNavTo()) == nullptr)
        {
            krv::core::CLogger::instance()->log("Level map: the final cartoon did not open",
                                                krv::core::LogWarning);
        }
    }
    else
    {
        return false;
    }
    return true;
}

// The first press on another level only moves the selection and the arrow; a second press on it
// starts the level. Since setUp already selects a level, pressing that one starts it at once.
void GMapScene::pressLevel(krv::u32 levelNumber)
{
    if (g_gameController != nullptr)
    {
        g_gameController->setLevelIndex(static_cast<krv::s32>(levelNumber) - 1);
    }
    placeArrow(levelNumber);
    if (selectedLevel != levelNumber)
    {
        selectedLevel = levelNumber;
        return;
    }
    if (g_gameController != nullptr)
    {
        g_gameController->setMapSelectedLevelIndex(static_cast<krv::s32>(levelNumber) - 1);
    }
    // Last: the loading screen takes the map's place.
    showIntroScene(INTRO_MODE_LEVEL, krv::core::CStringW());
}

bool GMapScene::switchToSet(const char* setName, krv::u32 lastLevel, krv::s32 currentLevel)
{
    if (currentSet != nullptr && currentSet->getName() == nameId(setName))
    {
        return false;
    }
    // Takes the player's progress, capped at the set's last level: with progress 20, the first set
    // selects 14 and the second selects 20.
    selectedLevel =
        currentLevel <= static_cast<krv::s32>(lastLevel) ? static_cast<krv::u32>(currentLevel) : lastLevel;
    if (g_gameController != nullptr)
    {
        g_gameController->setLevelIndex(static_cast<krv::s32>(selectedLevel) - 1);
    }
    playNodeState(sceneNode(), "NavToSetting");
    // The old set has to play "from" before currentSet is replaced, and the new one is restyled
    // before it plays "to". placeArrow comes after the replacement because it looks for the button
    // in currentSet.
    playNodeState(currentSet, "from");
    currentSet = sceneChild(setName);
    restyleSet(currentSet, 1, lastLevel);
    playNodeState(currentSet, "to");
    placeArrow(selectedLevel);
    playNodeState(arrow, "default");
    return true;
}

void GMapScene::pressStatButton(krv::scene::CBaseNode* button)
{
    // Set before the navigation, so the visit counts even if the book does not open.
    heroBookVisited = true;
    krv::CProfile* profile = currentProfile();
    if (profile != nullptr && profile->getBool("wizard_mark"))
    {
        playNodeState(button->findChild(nameId("mark"), 1), "stop");
        // Cleared and saved together with stopping the mark, otherwise the next set-up would find
        // the flag and play "work" on it again.
        profile->setBool("wizard_mark", false);
        saveProfiles();
    }
    // The pop-ups closed over the map are gone by now: what only they held goes before the book
    // loads beside the map.
    flushContentCache();
    if (navigateTo(krv::core::CString("scenes/AwardScene.kscn"), KEEP_VISIBLE, stateNavFrom(),
                   stateNavTo()) == nullptr)
    {
        krv::core::CLogger::instance()->log("Level map: the hero book did not open", krv::core::LogWarning);
    }
}

} // namespace game
