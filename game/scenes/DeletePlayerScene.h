#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace game
{

// The delete confirmation over the player list: "YesButton" removes the player at the given index
// with its saved game and saves the profile file; "NoButton" or Escape only close the dialog.
class GDeletePlayerScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1160; }

    GDeletePlayerScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager);
    ~GDeletePlayerScene() override = default;
    GDeletePlayerScene(const GDeletePlayerScene&) = delete;
    GDeletePlayerScene& operator=(const GDeletePlayerScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }

    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool execute(krv::u32 elapsedMs) override;

    void setPlayerIndex(krv::s32 index) { playerIndex = index; }
    krv::s32 getPlayerIndex() const { return playerIndex; }
    // Removes the player and its saved game; an index that names no player deletes nothing.
    void deletePlayer();

private:
    void close();

    krv::s32 playerIndex = 0;
};

} // namespace game
