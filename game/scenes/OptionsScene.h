#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv
{
class CProfile;
} // namespace krv

namespace krv::scene
{
class CButtonNode;
class CSliderNode;
} // namespace krv::scene

namespace game
{

// The options over the main menu or the pause menu: the current player's sound and music volumes
// (two sliders), the full-screen mode of the common profile, and the player's system cursor and
// in-level tutorial switches. Every change is saved to its profile at once and the controller
// applies volumes, cursor and window mode at once. Back, Escape and Enter close it.
class GOptionsScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1115; }
    // The width of a slider's fill ("Bg1" of its template) at 100 per cent.
    static constexpr krv::f32 FILL_WIDTH = 425.0f;

    GOptionsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                  krv::scene::CSceneManager* sceneManager);
    ~GOptionsScene() override;
    GOptionsScene(const GOptionsScene&) = delete;
    GOptionsScene& operator=(const GOptionsScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds "SoundSlider", "MusicSlider" and "TutorialButton" under "Scene".
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    // On arrival: shows the stored settings.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyValueChange(krv::CEventSceneNotifyValueChange* event) override;
    // Escape and Enter close the options.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // A toggle is on exactly when it shows the "OnOffBlueButton" template.
    static bool isToggleOn(const krv::scene::CButtonNode* toggle);
    // Applies the on or off template and shows its "g" child only when on.
    static void setToggleStyle(krv::scene::CButtonNode* toggle, bool on);
    // The width of the slider's fill for a value of 0 to 100.
    static void setSliderFill(krv::scene::CSliderNode* slider, krv::f32 value);

    krv::scene::CSliderNode* getSoundSlider() const { return soundSlider; }
    krv::scene::CSliderNode* getMusicSlider() const { return musicSlider; }
    krv::scene::CButtonNode* getTutorialButton() const { return tutorialButton; }
    krv::scene::CButtonNode* getFullscreenButton() const { return fullscreenButton; }
    krv::scene::CButtonNode* getCursorButton() const { return cursorButton; }

private:
    void showSettings();
    void close();
    // Flips the toggle, stores the new value under the key in the profile and saves it; false,
    // changing nothing, without the toggle or the profile.
    bool toggleSetting(krv::scene::CButtonNode* toggle, krv::CProfile* profile, const char* key);
    void storeVolume(krv::scene::CSliderNode* slider, const char* key);

    krv::scene::CBaseNode* sceneLayer = nullptr;
    krv::scene::CSliderNode* soundSlider = nullptr;
    krv::scene::CSliderNode* musicSlider = nullptr;
    krv::scene::CButtonNode* tutorialButton = nullptr;
    krv::scene::CButtonNode* fullscreenButton = nullptr;
    krv::scene::CButtonNode* cursorButton = nullptr;
};

} // namespace game
