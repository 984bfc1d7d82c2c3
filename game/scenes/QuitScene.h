#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace game
{

// The one class behind the game's small yes/no dialogs. The scene file decides which buttons it
// shows; the class gives each its fixed meaning: "YesButton" quits the application, "NoButton"
// (and Escape) closes the dialog, "ReplayButton" starts the current level anew, "MainMenuButton"
// goes to the main menu and "SkillResetButton" confirms a skill reset and closes.
class GQuitScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1155; }

    GQuitScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
               krv::scene::CSceneManager* sceneManager);
    ~GQuitScene() override = default;
    GQuitScene(const GQuitScene&) = delete;
    GQuitScene& operator=(const GQuitScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }

    // On arrival, "Scene"/"InfoText" gets the font scale 1.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // Escape closes the dialog as "NoButton" does; Enter does nothing.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    bool execute(krv::u32 elapsedMs) override;

private:
    // Back to the caller, which plays no entering transition.
    void close();
};

} // namespace game
