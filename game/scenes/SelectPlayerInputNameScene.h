#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv::scene
{
class CControlNode;
class CTextNode;
} // namespace krv::scene

namespace game
{

// The new player's name entry, over the player list: the name typed into "EditNode" is mirrored
// in "NameText"; OK (or Enter) creates the player when the name is not empty and no player has
// exactly that name, saves the profile file and goes back to the list; Cancel goes back without.
class GSelectPlayerInputNameScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1114; }

    GSelectPlayerInputNameScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                krv::scene::CSceneManager* sceneManager);
    ~GSelectPlayerInputNameScene() override = default;
    GSelectPlayerInputNameScene(const GSelectPlayerInputNameScene&) = delete;
    GSelectPlayerInputNameScene& operator=(const GSelectPlayerInputNameScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds "NameText" and "OkButton"; on a first start both the edit field and the name show
    // the dictionary's default player name.
    void onLoaded() override;

    bool OnEventSceneNotifyValueChange(krv::CEventSceneNotifyValueChange* event) override;
    // Enter confirms the name: its key-down never reaches the edit field, which would break the
    // line of the name.
    bool propagateDown(krv::s32 phase, krv::CEvent* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // Enter creates the player when OK is enabled; Escape does not close the entry.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // Not empty and no player of exactly that name.
    static bool isValidName(const krv::core::CStringW& name);
    // Adds the player of the shown name, saves the profiles and goes back to the list.
    void createPlayer();

private:
    krv::scene::CBaseNode* editNode() const;

    krv::scene::CTextNode* nameText = nullptr;
    krv::scene::CControlNode* okButton = nullptr;
};

} // namespace game
