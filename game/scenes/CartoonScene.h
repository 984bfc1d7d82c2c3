#pragma once

#include "engine/core/Types.h"
#include "engine/video/ImageDecodeInBackground.h"
#include "game/app/BaseScene.h"
#include "game/scenes/CartoonPictures.h"

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

// A story cartoon: the opening one of a new game or the final one after the last level. Each step
// shows the next slide of the controller's cartoon list for the slide's own time (the new one on
// "Scene"/"Logo2", the previous one on "Scene"/"Logo1") and runs that step of the cartoon script,
// which switches the scene file's pictures and sets the narration. Escape or "SkipButton" ends it;
// a second after the last slide it opens the loading screen for the level map. A slide's picture
// is decoded while the slide before it shows and dropped once it has left the screen; the scene
// file's pictures, read on demand by the loading screen, hold their pixels only around the steps
// that show them (GCartoonPictures).
class GCartoonScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1173; }
    // The wait after the last slide, and between two tries of a loading screen that did not open.
    static constexpr krv::s32 FINAL_WAIT_MS = 1000;

    GCartoonScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                  krv::scene::CSceneManager* sceneManager);
    ~GCartoonScene() override = default;
    GCartoonScene(const GCartoonScene&) = delete;
    GCartoonScene& operator=(const GCartoonScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds the two slide sprites and keeps the cartoon running while the window is inactive.
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    // Escape skips; no other key does anything (not even the base scene's back navigation).
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // Forgets the slide list (for every scene, so that leaving never keeps stale slides); when this
    // scene is entered, stops the effects, sets the level index from the profile, starts the
    // cartoon's music and reads the cartoon's slide list.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // Takes the first step.
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    // "SkipButton" skips.
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // Whether the profile's player is shown the opening cartoon (on the first level, "CurrentLevel"
    // 1) rather than the final one.
    static bool playsOpeningCartoon(const krv::CProfile* profile);
    // Before a cartoon's scene file is loaded: the picture of the first slide of the cartoon the
    // current player will see starts decoding beside the load, so that the cartoon's first frame
    // only makes its texture.
    static void decodeFirstSlideAhead();
    // The cartoon's script: the opening one or the final one, as chosen on entry.
    const GCartoonScript& script() const;

    // Nothing in a cartoon calls it; does nothing and reports handled.
    virtual bool skipLogo(krv::CEvent* event);
    // Ends the cartoon: the hand-over comes at the next tick.
    void skip();
    // Takes the next step: shows the next slide (true) or, with none left, takes the end step
    // (false). The script step runs either way.
    bool selectNextLogo();

    bool isSkippable() const { return skippable; }
    krv::s32 getTimeLeft() const { return timeLeft; }
    bool isSlidesDone() const { return slidesDone; }
    krv::s32 getSlideStep() const { return slideStep; }
    bool isOpeningCartoon() const { return openingCartoon; }
    krv::scene::CSpriteNode* getLogo1() const { return logo1; }
    krv::scene::CSpriteNode* getLogo2() const { return logo2; }

private:
    // Starts decoding the picture of the first slide left in the list, if there is one.
    void decodeNextSlide();
    // Drops the picture of a slide that has left the screen, unless a slide sprite still shows it.
    void dropSlide(const krv::core::CStringW& path);

    bool skippable = false;
    krv::s32 timeLeft = 0;
    krv::scene::CSpriteNode* logo1 = nullptr;
    krv::scene::CSpriteNode* logo2 = nullptr;
    bool slidesDone = false;
    krv::s32 slideStep = 0;
    // The picture of the slide to come, decoded while the one before it shows.
    krv::video::CImageDecodeInBackground nextSlide;
    GCartoonPictures pictures;
    // The opening cartoon plays for a player on the first level ("CurrentLevel" 1), the final one
    // for every other profile, one without "CurrentLevel" or with 0 among them. Chosen on entry.
    bool openingCartoon = false;
};

} // namespace game
