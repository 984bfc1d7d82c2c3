/*
 * Shows the stored options on the scene's controls and writes each change back to a profile.
 * onLoaded binds the sliders and the tutorial button, and arrival through the preview event runs
 * showSettings, which binds the other two buttons and copies profile values to the controls. From
 * then on, data flows the other way: a press goes through toggleSetting and a slider move through
 * storeVolume, each updating the control, then the profile, then the save. Where the controller
 * has to act, it is called last, after the profile holds the new value. Full screen lives in the
 * common profile, the rest in the current player's.
 */
#include "game/scenes/OptionsScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SliderNode.h"
#include "game/app/GameController.h"

namespace game
{

namespace
{

// Desktops at most this high cannot leave full screen (the controller always uses the desktop).
constexpr krv::s32 SMALL_DESKTOP_HEIGHT = 800;

// Looked up afresh on each call instead of being kept, and null without a profile manager, so both
// users have to allow for null.
krv::CProfile* commonProfile()
{
    krv::CProfileManager* profiles = GBaseScene::profileManager();
    return profiles != nullptr ? profiles->getCommonProfile() : nullptr;
}

// Gives 0 when there is no device or no display mode list. As 0 is below SMALL_DESKTOP_HEIGHT, an
// unknown desktop is handled like a small one and full screen cannot be toggled.
krv::s32 desktopHeight()
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    return device != nullptr && device->getDisplayModeList() != nullptr
               ? device->getDisplayModeList()->getDesktopSize().height
               : 0;
}

// This name is both the look of an "on" toggle and the test for it: setToggleStyle applies it and
// isToggleOn compares against it, so the two must keep sharing this function.
const krv::core::CNameId& onTemplateName()
{
    static const krv::core::CNameId name(krv::core::CString("OnOffBlueButton"));
    return name;
}

const krv::core::CNameId& offTemplateName()
{
    static const krv::core::CNameId name(krv::core::CString("OnOffRedButton"));
    return name;
}

} // namespace

GOptionsScene::GOptionsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                             krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GOptionsScene::~GOptionsScene()
{
    krv::core::CLogger::instance()->log(">>>>>>>Options destruct", krv::core::LogInfo);
}

krv::CEventHandlerTable& GOptionsScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GOptionsScene::clone(krv::scene::CBaseNode* parent,
                                            krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GOptionsScene>(parent, sceneManager);
}

const krv::core::CStringW& GOptionsScene::getClassName() const
{
    static const krv::core::CStringW className(u"GOptionsScene");
    return className;
}

void GOptionsScene::onLoaded()
{
    GBaseScene::onLoaded();
    static const krv::core::CNameId sceneName = nameId("Scene");
    sceneLayer = findChild(sceneName, 1);
    // Cleared before the search, so a scene without the "Scene" layer ends with null controls,
    // which the later code checks for, and not with pointers from an earlier load.
    soundSlider = nullptr;
    musicSlider = nullptr;
    tutorialButton = nullptr;
    if (sceneLayer != nullptr)
    {
        soundSlider =
            krv::scene::nodeCast<krv::scene::CSliderNode>(sceneLayer->findChild(nameId("SoundSlider"), 1));
        musicSlider =
            krv::scene::nodeCast<krv::scene::CSliderNode>(sceneLayer->findChild(nameId("MusicSlider"), 1));
        tutorialButton =
            krv::scene::nodeCast<krv::scene::CButtonNode>(sceneLayer->findChild(nameId("TutorialButton"), 1));
    }
}

// The control pointers are not copied, because they refer to nodes below the source scene, not
// below this one.
void GOptionsScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

// ---- Toggles and sliders ----

bool GOptionsScene::isToggleOn(const krv::scene::CButtonNode* toggle)
{
    // A missing toggle counts as off.
    return toggle != nullptr && toggle->getTemplateNameId() == onTemplateName();
}

void GOptionsScene::setToggleStyle(krv::scene::CButtonNode* toggle, bool on)
{
    if (toggle == nullptr)
    {
        return;
    }
    toggle->setTemplateName(on ? onTemplateName() : offTemplateName());
    static const krv::core::CNameId markName = nameId("g");
    // The mark is optional: a toggle without a "g" child still changes its template, which is what
    // carries the state.
    if (krv::scene::CBaseNode* mark = toggle->findChild(markName, 1))
    {
        mark->setVisible(on);
    }
}

void GOptionsScene::setSliderFill(krv::scene::CSliderNode* slider, krv::f32 value)
{
    static const krv::core::CNameId fillName = nameId("Bg1");
    krv::scene::CBaseNode* root = slider != nullptr ? slider->getTemplateRoot() : nullptr;
    krv::scene::CBaseNode* fill = root != nullptr ? root->findChild(fillName, 1) : nullptr;
    if (fill == nullptr)
    {
        return;
    }
    // Only the width changes; the other bounds are read first and written back. A value of 50
    // gives 50 / 100 * 425 = 212.5. The value is not clamped here, so one above 100 would make the
    // fill wider than FILL_WIDTH.
    krv::core::CVector3d bounds = fill->getBounds();
    bounds.x = value / 100.0f * FILL_WIDTH;
    fill->setBounds(bounds);
}

// ---- Showing and changing the settings ----

void GOptionsScene::showSettings()
{
    // These two buttons are searched for on every arrival, not in onLoaded. Until the first
    // arrival they are null, and the press handler then matches neither.
    fullscreenButton = nullptr;
    cursorButton = nullptr;
    if (sceneLayer != nullptr)
    {
        fullscreenButton = krv::scene::nodeCast<krv::scene::CButtonNode>(
            sceneLayer->findChild(nameId("FullscreenButton"), 1));
        cursorButton =
            krv::scene::nodeCast<krv::scene::CButtonNode>(sceneLayer->findChild(nameId("CursorButton"), 1));
    }
    // Comes before the player check because full screen does not depend on a current player.
    // Without a player, the sliders and the other two toggles keep whatever they showed before.
    if (krv::CProfile* common = commonProfile())
    {
        setToggleStyle(fullscreenButton, common->getBool("FullScreen"));
    }
    krv::CProfile* player = currentProfile();
    if (player == nullptr)
    {
        return;
    }
    const struct
    {
        krv::scene::CSliderNode* slider;
        const char* key;
    } volumes[] = {{soundSlider, "SoundVolume"}, {musicSlider, "MusicVolume"}};
    for (const auto& volume : volumes)
    {
        if (volume.slider != nullptr)
        {
            const krv::f32 value = player->getFloat(volume.key);
            volume.slider->setValue(value);
            // The fill is a separate node inside the slider's template, so its width is set
            // alongside the value; storeVolume does the same after a move.
            setSliderFill(volume.slider, value);
        }
    }
    setToggleStyle(cursorButton, player->getBool("WindowsCursor"));
    setToggleStyle(tutorialButton, player->getBool("TutorialActive"));
}

bool GOptionsScene::toggleSetting(krv::scene::CButtonNode* toggle, krv::CProfile* profile, const char* key)
{
    if (toggle == nullptr || profile == nullptr)
    {
        // Without the profile there is nowhere to keep the change: the toggle stays as it shows.
        krv::core::logLine(krv::core::LogWarning, "Options: no profile to keep \"%s\" in; nothing changed",
                           key);
        return false;
    }
    // The new state comes from what the toggle shows, not from the profile. A toggle showing
    // "OnOffRedButton" reads as off, so on becomes true, the blue template is applied and true is
    // stored. This is why showSettings must have run before the first press.
    const bool on = !isToggleOn(toggle);
    setToggleStyle(toggle, on);
    profile->setBool(krv::core::CString(key), on);
    profile->saveInBackground();
    return true;
}

// The slider must not be null; the value-change handler checks that before calling. Without a
// current player the fill still follows the slider, but nothing is stored and the controller is
// not told.
void GOptionsScene::storeVolume(krv::scene::CSliderNode* slider, const char* key)
{
    const krv::f32 value = slider->getValue();
    setSliderFill(slider, value);
    krv::CProfile* player = currentProfile();
    if (player == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "Options: no current player to keep \"%s\" in", key);
        return;
    }
    player->setFloat(krv::core::CString(key), value);
    player->saveInBackground();
    if (g_gameController != nullptr)
    {
        // The call passes no volume, so the profile is given the new value first.
        g_gameController->applySoundVolumes();
    }
}

void GOptionsScene::close()
{
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
}

// ---- Events ----

bool GOptionsScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // The base scene goes first, and when it reports the event as handled the settings are not
    // refreshed.
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    if (event->to != this)
    {
        return false;
    }
    showSettings();
    return true;
}

bool GOptionsScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    krv::scene::CBaseNode* node = event->node;
    if (node == nullptr)
    {
        return false;
    }
    const krv::core::CString& name = node->getName().str();
    if (name == "SoundSlider")
    {
        // A sample of the sound volume.
        playCue(nameId("Resource"));
        return true;
    }
    if (name == "BackButton")
    {
        close();
        return true;
    }
    if (fullscreenButton != nullptr && node == fullscreenButton)
    {
        // A desktop 768 high opens the error scene and leaves both toggle and profile as they
        // were; one 1080 high goes on to toggleSetting. The window mode is updated only when that
        // returns true, so a missing common profile leaves the window alone too.
        if (desktopHeight() <= SMALL_DESKTOP_HEIGHT)
        {
            navigateTo(krv::core::CString("scenes/ScreenErrorScene.kscn"), KEEP_VISIBLE, nameId("NoTransTo"),
                       stateNavTo());
        }
        else if (toggleSetting(fullscreenButton, commonProfile(), "FullScreen") &&
                 g_gameController != nullptr)
        {
            g_gameController->updateWindowMode();
        }
    }
    else if (tutorialButton != nullptr && node == tutorialButton)
    {
        // No controller call follows here, unlike for the other two switches: storing the value is
        // all this press does.
        toggleSetting(tutorialButton, currentProfile(), "TutorialActive");
    }
    else if (cursorButton != nullptr && node == cursorButton)
    {
        if (toggleSetting(cursorButton, currentProfile(), "WindowsCursor") && g_gameController != nullptr)
        {
            g_gameController->updateCursor();
        }
    }
    // The three toggles end here as well, so their presses are reported as not handled even after
    // a change. Only the sound slider, the back button and the base scene's own cases return true.
    return false;
}

bool GOptionsScene::OnEventSceneNotifyValueChange(krv::CEventSceneNotifyValueChange* event)
{
    if (GBaseScene::OnEventSceneNotifyValueChange(event))
    {
        return true;
    }
    if (event->node == nullptr)
    {
        return false;
    }
    // Senders are matched by node pointer, so a slider that onLoaded did not find is never matched
    // and storeVolume gets a valid one.
    if (soundSlider != nullptr && event->node == soundSlider)
    {
        storeVolume(soundSlider, "SoundVolume");
    }
    else if (musicSlider != nullptr && event->node == musicSlider)
    {
        storeVolume(musicSlider, "MusicVolume");
    }
    return false;
}

bool GOptionsScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE || event->keyCode == krv::platform::VK_CODE_RETURN)
    {
        close();
        return true;
    }
    return false;
}

// Does no work per frame and does not call the base scene's version; everything here is driven by
// events.
bool GOptionsScene::execute(krv::u32)
{
    return true;
}

} // namespace game
