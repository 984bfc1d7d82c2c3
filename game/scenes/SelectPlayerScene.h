#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv::scene
{
class CControlNode;
class CListNode;
} // namespace krv::scene

namespace game
{

// The player list over the main menu: the names of every player profile; OK (also Escape or
// Enter) makes the selected player current and goes back to the menu; the new-player button
// opens the name entry over the list while fewer than MAX_PLAYERS players exist.
class GSelectPlayerScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1113; }
    static constexpr krv::s32 MAX_PLAYERS = 7;

    GSelectPlayerScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager);
    ~GSelectPlayerScene() override = default;
    GSelectPlayerScene(const GSelectPlayerScene&) = delete;
    GSelectPlayerScene& operator=(const GSelectPlayerScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds "PlayersList", "OkButton", "NewPlayerButton" and "DeletePlayerButton" under "Scene".
    void onLoaded() override;

    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // Escape confirms the selection as Enter does.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // A message box closing over the list deletes nothing: only the delete confirmation removes
    // a player.
    bool OnEventSceneMessageBoxResult(krv::CEventSceneMessageBoxResult* event) override;

    // The list rows from the profiles, selecting the current player's row when asked.
    void refillList(bool selectCurrent);
    // Makes the selected player current and goes back to the menu; nothing without a player.
    void confirm();

    krv::scene::CListNode* getPlayersList() const { return playersList; }

private:
    // Shows the delete confirmation for the selected player; false when its file does not load.
    bool openDeleteConfirmation();
    void updateButtons(krv::s32 count);
    // Gives the list the focus, so that the row of the selected player shows as selected.
    void markSelection();

    krv::s32 rememberedCount = 0;
    krv::scene::CListNode* playersList = nullptr;
    krv::scene::CControlNode* okButton = nullptr;
    krv::scene::CControlNode* newPlayerButton = nullptr;
    krv::scene::CControlNode* deletePlayerButton = nullptr;
};

} // namespace game
