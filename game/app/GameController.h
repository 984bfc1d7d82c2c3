#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/video/ImageDecodeInBackground.h"
#include "engine/video/Material.h"
#include "game/app/GameNavigation.h"

namespace krv
{
class CDevice;
class CEvent;
class CEventSystemDeviceResize;
class CEventSystemDeviceVideoDriverCreate;
class CEventSystemFlowCloseRequest;
class CEventSystemFlowRender;
class CEventSystemFlowUpdate;
class CEventSystemFlowWindowActivate;
class CProfile;
} // namespace krv

namespace krv::content
{
class CAtlasTextureCollection;
class CContentManager;
class CFont;
} // namespace krv::content

namespace krv::core
{
class CTaskScheduler;
} // namespace krv::core

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::scene
{
class CSceneManager;
} // namespace krv::scene

namespace game
{

class GLogosConfig;

// Why a sound group is paused. A group plays again only when no reason is left, so regaining the
// window focus does not resume what a menu or a dialogue paused.
enum ESoundPauseReason : krv::u32
{
    SOUND_PAUSE_FOCUS = 1,
    // Paused by the game's scenes (pause menu, dialogues), or directly on the sound manager.
    SOUND_PAUSE_GAME = 2
};

// The game's one application object: it brings the engine up, owns the two scene managers, their
// task schedulers, the content manager and the logo and cartoon lists, draws the main scene manager
// each frame in the letterbox layout of the design screen, follows the window focus and applies
// the window mode, the cursor and the sound volumes of the profiles. All game code reaches it
// through g_gameController.
class GGameController : public krv::IEventHandler
{
    KRV_EVENT_TABLE()

public:
    // The four sound groups: the music and three groups of sounds.
    static constexpr krv::s32 SOUND_GROUP_MUSIC = 1;
    static constexpr krv::s32 SOUND_GROUP_COUNT = 4;
    // The highest level index that the level loaders accept.
    static constexpr krv::s32 LAST_LEVEL_INDEX = 39;

    // The parts give the game's classes and its navigation to screens, from the top of the
    // game, which sees every layer.
    explicit GGameController(const SGameComposition& parts);
    ~GGameController() override;
    GGameController(const GGameController&) = delete;
    GGameController& operator=(const GGameController&) = delete;

    // Brings the engine up in its fixed order and shows the first scene; false when the device is
    // missing, the settings file cannot be read or the first scene does not load. Runs once.
    bool init();
    // One step of the main loop (the device's run step); false ends the loop.
    bool run();

    // ---- Accessors ----
    krv::scene::CSceneManager* getSceneManager() const { return sceneManager; }
    krv::scene::CSceneManager* getOverlaySceneManager() const { return overlaySceneManager; }
    krv::content::CContentManager* getContentManager() const { return contentManager; }
    krv::core::CTaskScheduler* getMainTaskScheduler() const { return mainTaskScheduler; }
    krv::core::CTaskScheduler* getOverlayTaskScheduler() const { return overlayTaskScheduler; }
    GLogosConfig* getLogosConfig() const { return logosConfig; }
    GLogosConfig* getCartoonConfig() const { return cartoonConfig; }
    GLogosConfig* getFinalCartoonConfig() const { return finalCartoonConfig; }
    // The navigation to screens the lower layers do not know; null when none was given.
    IGameNavigation* getNavigation() const { return composition.navigation; }
    krv::s32 getLevelIndex() const { return levelIndex; }
    // An index below 0 (a profile without "CurrentLevel" gives -1) would name no level for the
    // rest of the game: it stands for the first level.
    void setLevelIndex(krv::s32 index) { levelIndex = index < 0 ? 0 : index; }
    krv::s32 getMapSelectedLevelIndex() const { return mapSelectedLevelIndex; }
    void setMapSelectedLevelIndex(krv::s32 index) { mapSelectedLevelIndex = index; }
    bool hasWindowFocus() const { return windowFocused; }
    krv::s32 getLastFrameMs() const { return lastFrameMs; }
    krv::s32 getTotalMs() const { return totalMs; }
    bool getShowInfoText() const { return showInfoText; }
    bool isDeveloperMode() const { return developerMode; }
    bool isSkillResetConfirmed() const { return skillResetConfirmed; }
    void setSkillResetConfirmed(bool confirmed) { skillResetConfirmed = confirmed; }
    // The things a won level unlocked, for the level map to announce one after another: the first
    // of them, empty when none is queued.
    const krv::core::CString& getNewObjectName() const { return newObjectName; }
    // Replaces every queued name with this one (none when it is empty).
    void setNewObjectName(const krv::core::CString& name)
    {
        newObjectName = name;
        laterNewObjectNames.clear();
    }
    // Adds a name behind those queued, unless it is queued already.
    void queueNewObjectName(const krv::core::CString& name);
    // The first queued name, which leaves the queue; empty when none is queued.
    krv::core::CString takeNewObjectName();
    krv::core::CNameId getSelectedPotion(krv::u32 box) const
    {
        return box < 3 ? selectedPotions[box] : krv::core::CNameId();
    }
    void setSelectedPotion(krv::u32 box, krv::core::CNameId potion)
    {
        if (box < 3)
        {
            selectedPotions[box] = potion;
        }
    }
    krv::core::CArray<krv::core::CNameId>& getSelectedArtefacts() { return selectedArtefacts; }

    // ---- Content kept for the whole run ----
    // Each takes a reference of its own on the content; null is ignored.
    void keepAtlasCollection(krv::content::CAtlasTextureCollection* collection);
    void keepFont(krv::content::CFont* font);
    // Drops every kept atlas collection (a level start lets the previous screens' atlases go).
    void releaseAtlasCollections();
    krv::u32 getKeptAtlasCollectionCount() const { return keptAtlasCollections.size(); }
    krv::u32 getKeptFontCount() const { return keptFonts.size(); }

    // Appends the slides of the opening cartoon ("Cartoon.xml") or of the final one
    // ("CartoonFinal.xml").
    void reloadCartoonConfig(bool openingCartoon);
    // Starts decoding the picture of the first slide of the opening or the final cartoon (as its
    // list read at start names it) on a worker thread, so that it decodes while the cartoon's
    // scene file loads instead of holding up the cartoon's first frame.
    void decodeCartoonSlideAhead(bool openingCartoon);
    // Waits for that decode, if one was started, and enters its picture into the content cache,
    // where the cartoon's first slide finds it.
    void finishCartoonSlideAhead();

    // ---- Saved games ----
    // Whether the name has the form the game gives saved games: "s" and six digits, nothing else.
    static bool isSavedFileName(const krv::core::CStringW& name);
    // Removes the player's saved game ("_" + name and name in the user folder). A stored name of
    // another form is refused with a log line and nothing is removed.
    void deleteSavedGame(krv::CProfile* profile);
    // The player's saved-game name, made and stored (and the file created) when the profile has
    // none; empty for no profile, a stored name of another form, or a file that cannot be made.
    krv::core::CStringW getSavedFileName(krv::CProfile* profile);

    // ---- Levels ----
    // Each shows "scenes/Scene" + (index + 1) + ".kscn" on the main scene manager; false when the
    // index is past the last level or the scene does not load.
    bool loadNextLevel();
    bool reloadLevel();
    bool loadLevel(krv::s32 index);

    // ---- Layout, window, cursor, sound ----
    // Fits both scene managers to the screen: the design screen scaled to the height, centred, with
    // narrower rules for square screens (and, with fixed1024, for exactly 1024 x 768).
    void updateLayout(bool fixed1024);
    void updateWindowMode();
    void updateCursor();
    void applySoundVolumes();

    // Pauses the group for the reason, or takes the reason away; the group plays again when it has
    // no reason left.
    void setSoundGroupPaused(krv::s32 group, ESoundPauseReason reason, bool paused);
    krv::u32 getSoundPauseReasons(krv::s32 group) const;

    // ---- Event handlers ----
    virtual bool OnEventSystemDeviceVideoDriverCreate(krv::CEventSystemDeviceVideoDriverCreate* event);
    virtual bool OnEventSystemDeviceResize(krv::CEventSystemDeviceResize* event);
    virtual bool OnEventSystemDeviceId18(krv::CEvent* event);
    virtual bool OnEventSystemFlowUpdate(krv::CEventSystemFlowUpdate* event);
    virtual bool OnEventSystemFlowRender(krv::CEventSystemFlowRender* event);
    virtual bool OnEventSystemFlowWindowActivate(krv::CEventSystemFlowWindowActivate* event);
    virtual bool OnEventSystemFlowCloseRequest(krv::CEventSystemFlowCloseRequest* event);

    // The letterbox layout of a screen: scale and offset of the design screen.
    struct SLayout
    {
        krv::f32 scaleX = 1.0f;
        krv::f32 scaleY = 1.0f;
        krv::f32 x = 0.0f;
        krv::f32 y = 0.0f;
    };
    static SLayout computeLayout(krv::s32 width, krv::s32 height, bool fixed1024);

private:
    bool startEngine(krv::CDevice* device);
    bool readSettings(krv::CDevice* device);
    void configureSoundGroups();
    void readLogoConfigs();
    void readDictionary();
    // One list of logos or cartoon slides into the configuration, damage logged by the file's name.
    static void readLogoConfig(krv::io::IVirtualFileSystem* fileSystem, const char16_t* path,
                               const char* what, GLogosConfig* config);
    bool showLevel();
    void syncSoundGroupPause(krv::s32 group);

    SGameComposition composition;
    krv::s32 levelIndex = 0;
    krv::s32 mapSelectedLevelIndex = 0;
    krv::core::CNameId selectedPotions[3];
    krv::core::CArray<krv::core::CNameId> selectedArtefacts;
    krv::core::CString newObjectName;
    krv::core::CArray<krv::core::CString> laterNewObjectNames;
    bool skillResetConfirmed = false;
    bool showInfoText = true;
    bool developerMode = false;
    krv::video::SRenderMaterial barMaterial;
    krv::core::CVector2d designSize;
    krv::core::CRect<krv::s32> leftBar;
    krv::core::CRect<krv::s32> rightBar;
    krv::core::CTaskScheduler* mainTaskScheduler = nullptr;
    krv::core::CTaskScheduler* overlayTaskScheduler = nullptr;
    krv::scene::CSceneManager* sceneManager = nullptr;
    krv::scene::CSceneManager* overlaySceneManager = nullptr;
    krv::content::CContentManager* contentManager = nullptr;
    GLogosConfig* logosConfig = nullptr;
    GLogosConfig* cartoonConfig = nullptr;
    GLogosConfig* finalCartoonConfig = nullptr;
    krv::core::CStringW openingCartoonFirstSlide;
    krv::video::CImageDecodeInBackground cartoonSlideAhead;
    krv::core::CArray<krv::content::CAtlasTextureCollection*> keptAtlasCollections;
    krv::core::CArray<krv::content::CFont*> keptFonts;
    krv::s32 lastFrameMs = 0;
    krv::s32 totalMs = 0;
    bool windowFocused = true;
    void* parentWindow = nullptr;
    krv::u32 soundPauseReasons[SOUND_GROUP_COUNT] = {0, 0, 0, 0};
    krv::CDevice* device = nullptr;
};

// The controller, set once during start-up and never changed.
extern GGameController* g_gameController;
void setGameController(GGameController* controller);

} // namespace game
