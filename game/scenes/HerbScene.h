#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"
#include "game/scenes/BrewingPot.h"

namespace game
{

// The potion brewing scene that a level opens over itself: three flowers of one colour in the
// pot make one potion bottle of that colour. The counts are the player's profile values that the
// hero book's potion page shares; a brew is saved at once, whole, and the rest when the scene is
// left. Escape and Enter go back to the level at any time; the exit button only once there is a
// red or a blue bottle.
class GHerbScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1105; }

    GHerbScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
               krv::scene::CSceneManager* sceneManager);
    ~GHerbScene() override = default;
    GHerbScene(const GHerbScene&) = delete;
    GHerbScene& operator=(const GHerbScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }

    // Reads the counts when the scene is entered; writes and saves them when it is left.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // The bottles' tooltip.
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;
    // The frame task does nothing.
    bool execute(krv::u32 elapsedMs) override;

    // Turns the full pot into a bottle of its colour.
    void brewPotion();

    krv::s32 getPotTotal() const { return pot.total(); }

private:
    krv::scene::CBaseNode* node(const char* name) const;
    void save(bool leaving);

    krv::scene::CBaseNode* sceneRoot = nullptr;
    GBrewingPot pot;
};

} // namespace game
