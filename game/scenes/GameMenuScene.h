#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace game
{

// The pause menu over the play scene: resumes the level (also on Escape or Enter), restarts it
// after a confirmation, opens the options, or leaves the level for the level map
// ("MainMenuButton") or for the main menu ("ExitButton").
class GGameMenuScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1158; }

    GGameMenuScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                   krv::scene::CSceneManager* sceneManager);
    ~GGameMenuScene() override = default;
    GGameMenuScene(const GGameMenuScene&) = delete;
    GGameMenuScene& operator=(const GGameMenuScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Keeps the child "Scene".
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool execute(krv::u32 elapsedMs) override;

    krv::scene::CBaseNode* getMenuLayer() const { return menuLayer; }

private:
    krv::scene::CBaseNode* menuLayer = nullptr;
};

} // namespace game
