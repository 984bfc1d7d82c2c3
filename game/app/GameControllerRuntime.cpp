// The controller at run time: its events, the frame's drawing, the layout of the design screen,
// the window mode, the cursor and the sound groups.
#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Matrix4.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/device/MouseCursor.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"

namespace game
{

namespace
{

constexpr krv::u32 GAME_TEXTURE_FLAG_OFF = 4;
constexpr krv::s32 DEVICE_EVENT_ID_18 = 18;
// The order in which focus changes pause and resume the groups.
constexpr krv::s32 FOCUS_GROUP_ORDER[krv::u32(GGameController::SOUND_GROUP_COUNT)] = {1, 0, 2, 3};
// Desktops at most this high always run the game full screen.
constexpr krv::s32 SMALL_DESKTOP_HEIGHT = 800;

// Halves go up for negative values too: 2.5 gives 3 and -270.5 gives -270. std::round would give
// -271 and move a centred layout by one pixel.
krv::f32 roundHalfUp(krv::f32 value)
{
    return std::floor(value + 0.5f);
}

krv::s32 roundToInt(krv::f32 value)
{
    return static_cast<krv::s32>(roundHalfUp(value));
}

} // namespace

// The table is built once, at the first call, on top of the base class's table. A new handler must
// be added here to be reached through it.
krv::CEventHandlerTable& GGameController::getEventTable()
{
    static krv::CEventHandlerTable table(
        krv::IEventHandler::getEventTable(),
        [](krv::CEventHandlerTable& own)
        {
            own.add<&GGameController::OnEventSystemDeviceVideoDriverCreate>();
            own.add<&GGameController::OnEventSystemDeviceResize>();
            own.add<&GGameController::OnEventSystemDeviceId18>(DEVICE_EVENT_ID_18);
            own.add<&GGameController::OnEventSystemFlowUpdate>();
            own.add<&GGameController::OnEventSystemFlowRender>();
            own.add<&GGameController::OnEventSystemFlowWindowActivate>();
            own.add<&GGameController::OnEventSystemFlowCloseRequest>();
        });
    return table;
}

// ---- Events ----

bool GGameController::OnEventSystemDeviceVideoDriverCreate(krv::CEventSystemDeviceVideoDriverCreate* event)
{
    if (event->driver != nullptr)
    {
        event->driver->setTextureFlag(GAME_TEXTURE_FLAG_OFF, false);
    }
    if (device != nullptr)
    {
        device->setWindowCaption(device->getApplicationProperties()->getStringW("TitleCaption"));
    }
    updateLayout(false);
    return false;
}

bool GGameController::OnEventSystemDeviceResize(krv::CEventSystemDeviceResize*)
{
    updateLayout(false);
    return true;
}

bool GGameController::OnEventSystemDeviceId18(krv::CEvent*)
{
    updateLayout(false);
    return true;
}

bool GGameController::OnEventSystemFlowUpdate(krv::CEventSystemFlowUpdate* event)
{
    lastFrameMs = event->elapsedMs;
    totalMs += event->elapsedMs;
    return false;
}

// Draws nothing while the window is without focus. The order inside the frame counts: the scene,
// then the batched quads, then the bars, which have to lie over whatever the scene drew beneath
// them.
bool GGameController::OnEventSystemFlowRender(krv::CEventSystemFlowRender*)
{
    krv::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (!windowFocused || driver == nullptr)
    {
        return false;
    }
    if (!driver->beginScene(true, true, krv::core::CColor(0u), nullptr, nullptr))
    {
        return false;
    }
    if (sceneManager != nullptr)
    {
        sceneManager->render(driver);
    }
    // Quads still waiting in the batcher have to be drawn before the bars; flushed later they
    // would land on top of them.
    if (krv::video::CQuadBatcher* batcher = driver->getQuadBatcher())
    {
        batcher->flush();
    }
    driver->setMaterial(barMaterial);
    driver->setTransform(krv::video::ETS_WORLD, krv::core::CMatrix4());
    const krv::core::CColor black(255, 0, 0, 0);
    driver->drawRectangle2D(black, leftBar, nullptr);
    driver->drawRectangle2D(black, rightBar, nullptr);
    driver->endScene();
    return false;
}

bool GGameController::OnEventSystemFlowWindowActivate(krv::CEventSystemFlowWindowActivate* event)
{
    krv::core::logLine(krv::core::LogInfo, "Window focus%s", event->active ? "true" : "false");
    // Only the focus reason is set or cleared here. A group that a menu paused goes from reasons 2
    // to 3 when the focus leaves and back to 2 when it returns, so it stays paused.
    for (krv::s32 group : FOCUS_GROUP_ORDER)
    {
        setSoundGroupPaused(group, SOUND_PAUSE_FOCUS, !event->active);
    }
    windowFocused = event->active;
    return false;
}

bool GGameController::OnEventSystemFlowCloseRequest(krv::CEventSystemFlowCloseRequest*)
{
    krv::core::CLogger::instance()->log("CEventSystemFlowCloseRequest event received", krv::core::LogInfo);
    return false;
}

// ---- Layout ----

GGameController::SLayout GGameController::computeLayout(krv::s32 width, krv::s32 height, bool fixed1024)
{
    // The design screen is 1366 x 768 and the height decides the scale. At 1920 x 1080 the scale
    // is 1.40625, the scaled width 1921, and x is rounded from -0.5 to 0. On narrower screens x is
    // negative and the sides of the design screen fall outside.
    SLayout layout;
    // A height of 0 would break the division w / h below, so a screen without a height gets the
    // default layout: scale 1 and no offset.
    if (height <= 0)
    {
        return layout;
    }
    const krv::f32 w = static_cast<krv::f32>(width);
    const krv::f32 h = static_cast<krv::f32>(height);
    const krv::f32 s = h / 768.0f;
    layout.x = roundHalfUp(static_cast<krv::f32>(width - roundToInt(1366.0f * s)) / 2.0f);
    // Below a height of 768 std::trunc(s) is 0, so this applies only to higher screens that are
    // less than 1024 wide for each whole step of s. The width then sets the horizontal scale
    // alone: 1020 x 780 gives scaleX 0.996, scaleY 1.016 and x -170.
    if (std::trunc(s) * 1024.0f > w && height != 768)
    {
        layout.scaleX = w / 1024.0f;
        layout.x = roundHalfUp(static_cast<krv::f32>(width - roundToInt(1366.0f * layout.scaleX)) / 2.0f);
    }
    else
    {
        layout.scaleX = s;
    }
    layout.scaleY = s;
    // Nearly square screens get nine tenths of the scale, with room above and below. At 1280 x
    // 1024, s is 1.3333 and x starts at -270; the result is scale 1.2, x -180 and y 51. This
    // replaces the scaleX chosen above but goes on from its x.
    if (w / h < 1.3f)
    {
        layout.scaleX = layout.scaleY = 0.9f * s;
        layout.x = roundHalfUp(layout.x * 2.0f / 3.0f);
        layout.y = roundHalfUp(static_cast<krv::f32>(height - roundToInt(768.0f * s * 0.9f)) / 2.0f);
    }
    // 1024 x 768 has a ratio of 1.333, so the rule above has not touched it. Scale 1 and x -171
    // become scale 0.95, x -137 and y 19.
    if (fixed1024 && width == 1024 && height == 768)
    {
        layout.scaleX = layout.scaleY = 0.95f * s;
        layout.x = roundHalfUp(layout.x * 0.8f);
        layout.y = roundHalfUp(static_cast<krv::f32>(height - roundToInt(768.0f * s * 0.95f)) / 2.0f);
    }
    return layout;
}

void GGameController::updateLayout(bool fixed1024)
{
    krv::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    // Until the main scene manager and the driver exist there is nothing to fit; the overlay
    // manager may be missing and is then skipped below.
    if (sceneManager == nullptr || driver == nullptr)
    {
        return;
    }
    const krv::core::CDimension2d& screen = driver->getScreenSize();
    const SLayout layout = computeLayout(screen.width, screen.height, fixed1024);
    for (krv::scene::CSceneManager* manager : {sceneManager, overlaySceneManager})
    {
        if (manager != nullptr)
        {
            manager->setScale(krv::core::CVector3d(layout.scaleX, layout.scaleY, 1.0f));
            manager->setPosition(krv::core::CVector3d(layout.x, layout.y, 0.0f));
        }
    }
}

// ---- Window mode and cursor ----

void GGameController::updateWindowMode()
{
    krv::core::CLogger::instance()->log("------------------------------->update window size",
                                        krv::core::LogInfo);
    if (device == nullptr)
    {
        return;
    }
    krv::SVideoParameters video = device->getVideoParameters();
    krv::CProfile* common = device->getProfileManager()->getCommonProfile();
    const bool fullScreen = common != nullptr && common->getBool("FullScreen");
    const krv::core::CDimension2d desktop = device->getDisplayModeList() != nullptr
                                                ? device->getDisplayModeList()->getDesktopSize()
                                                : krv::core::CDimension2d(0, 0);
    if (desktop.width <= 0 || desktop.height <= 0)
    {
        // Without a display the desktop is unknown: a window of no size would be no better.
        krv::core::CLogger::instance()->log("Desktop size unknown: the window mode stays",
                                            krv::core::LogInfo);
        updateLayout(false);
        return;
    }
    // A desktop 1080 high follows the profile: full screen at the desktop's size, or a 1024 x 768
    // window. One exactly 800 high already takes the forced full screen below.
    if (desktop.height > SMALL_DESKTOP_HEIGHT)
    {
        if (fullScreen)
        {
            video.Width = desktop.width;
            video.Height = desktop.height;
            video.Fullscreen = 1;
        }
        else
        {
            video.Width = 1024;
            video.Height = 768;
            video.Fullscreen = 0;
        }
        (void)device->setVideoParameters(video);
        if (contentManager != nullptr)
        {
            contentManager->flushCache();
        }
        updateLayout(false);
        return;
    }
    video.Width = desktop.width;
    video.Height = desktop.height;
    video.Fullscreen = 1;
    (void)device->setVideoParameters(video);
    updateLayout(false);
    // The forced mode is written back, so the stored setting agrees with what the small desktop
    // was given.
    if (common != nullptr)
    {
        common->setBool("FullScreen", true);
        common->saveInBackground();
    }
}

void GGameController::updateCursor()
{
    krv::CMouseCursor* cursor = device != nullptr ? device->getMouseCursor() : nullptr;
    if (cursor == nullptr)
    {
        return;
    }
    krv::CProfile* player = device->getProfileManager()->getCurrentProfile();
    // Tested before the content manager, so the choice of the Windows cursor works without one.
    if (player != nullptr && player->getBool("WindowsCursor"))
    {
        cursor->setCursorImage(nullptr, 0, 0);
        return;
    }
    if (contentManager == nullptr)
    {
        return;
    }
    krv::CReferenceHolder<krv::video::CSoftwareImage> image(
        contentManager->createContent<krv::video::CSoftwareImage>(u"images/cursor.png", true));
    if (image)
    {
        cursor->setCursorImage(image.get(), 2, 2);
    }
}

// ---- Sound ----

void GGameController::applySoundVolumes()
{
    krv::CProfile* player = device != nullptr ? device->getProfileManager()->getCurrentProfile() : nullptr;
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    if (player == nullptr || sounds == nullptr)
    {
        return;
    }
    // The profile holds percentages: 75 becomes 0.75. Nothing is clamped here.
    const krv::f32 sound = player->getFloat("SoundVolume") * 0.01f;
    const krv::f32 music = player->getFloat("MusicVolume") * 0.01f;
    // These are the groups other than SOUND_GROUP_MUSIC. When SOUND_GROUP_COUNT grows, the new
    // group has to be added here and in FOCUS_GROUP_ORDER.
    for (krv::s32 group : {0, 2, 3})
    {
        sounds->setGroupVolume(sound, group);
    }
    sounds->setGroupVolume(music, SOUND_GROUP_MUSIC);
}

void GGameController::setSoundGroupPaused(krv::s32 group, ESoundPauseReason reason, bool paused)
{
    if (group < 0 || group >= SOUND_GROUP_COUNT)
    {
        return;
    }
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    // Pauses and resumes made directly on the sound manager count too: a group playing now has no
    // reason left, and one paused without a reason here was paused by the game.
    if (sounds != nullptr)
    {
        if (!sounds->getGroupSettings(group).paused)
        {
            soundPauseReasons[group] = 0;
        }
        else if (soundPauseReasons[group] == 0)
        {
            soundPauseReasons[group] = SOUND_PAUSE_GAME;
        }
    }
    // Each reason is one bit, so setting it twice counts once and clearing one that is not set
    // changes nothing.
    if (paused)
    {
        soundPauseReasons[group] |= reason;
    }
    else
    {
        soundPauseReasons[group] &= ~static_cast<krv::u32>(reason);
    }
    syncSoundGroupPause(group);
}

krv::u32 GGameController::getSoundPauseReasons(krv::s32 group) const
{
    return group >= 0 && group < SOUND_GROUP_COUNT ? soundPauseReasons[group] : 0;
}

// Hands the whole mask on as one flag. The group is not checked here; setSoundGroupPaused has done
// that before it calls.
void GGameController::syncSoundGroupPause(krv::s32 group)
{
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    if (sounds != nullptr)
    {
        sounds->setGroupPaused(soundPauseReasons[group] != 0, group);
    }
}

// newObjectName is the head of the queue and laterNewObjectNames the rest. The head is empty only
// when the rest is empty too, and filling the head first keeps that true.
void GGameController::queueNewObjectName(const krv::core::CString& name)
{
    if (name.isEmpty() || name == newObjectName || laterNewObjectNames.linearSearch(name) >= 0)
    {
        return;
    }
    if (newObjectName.isEmpty())
    {
        newObjectName = name;
        return;
    }
    laterNewObjectNames.pushBack(name);
}

// With A, B and C queued, this returns A, moves B to the head and leaves C behind it. On an empty
// queue it returns an empty name.
krv::core::CString GGameController::takeNewObjectName()
{
    const krv::core::CString first = newObjectName;
    newObjectName = krv::core::CString();
    if (laterNewObjectNames.size() > 0)
    {
        newObjectName = laterNewObjectNames[0];
        laterNewObjectNames.erase(0);
    }
    return first;
}

} // namespace game
