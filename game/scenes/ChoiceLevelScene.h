#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace game
{

// The main menu: greets the current player by name, starts the game (the story cartoon on a
// player's first start, the level map afterwards) and opens the options, the credits, the quit
// dialog and the player list over itself. Shown while no player is current, it opens the player
// list and the name entry at once, with the damaged-profile notice on top when the last profile
// file failed its checksum.
class GChoiceLevelScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1156; }

    GChoiceLevelScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                      krv::scene::CSceneManager* sceneManager);
    ~GChoiceLevelScene() override;
    GChoiceLevelScene(const GChoiceLevelScene&) = delete;
    GChoiceLevelScene& operator=(const GChoiceLevelScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Keeps the child "Scene" and sets the welcome text.
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;
    // Escape opens the quit dialog, Enter the player list.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // "MainMenu_WelcomeTxt" with the current player's name on "Scene"/"WelcomeText".
    void updateWelcomeText();
    // The cartoon on the current player's first start, the level map afterwards.
    void startGame();

    krv::scene::CBaseNode* getMenuLayer() const { return menuLayer; }

private:
    // Opens the scene file over the menu, which stays visible beneath it.
    void openOver(const char* path, krv::core::CNameId outState);

    krv::scene::CBaseNode* menuLayer = nullptr;
};

} // namespace game
