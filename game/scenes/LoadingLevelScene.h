#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

// A loading screen on a fixed clock: it loads its list of atlas collections spread evenly over
// `duration` (one at the start of each share, at most one a tick), grows the bar "Progress" over
// "ProgressEmpty" with the time, and when the time is up makes the main menu the only scene of its
// manager.
class GLoadingLevelScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1124; }
    static constexpr krv::f32 DURATION_MS = 3000.0f;

    GLoadingLevelScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager);
    ~GLoadingLevelScene() override;
    GLoadingLevelScene(const GLoadingLevelScene&) = delete;
    GLoadingLevelScene& operator=(const GLoadingLevelScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds the bar (sprites only) and sets the clock and the collection list afresh.
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    bool OnEventSceneMessageBoxResult(krv::CEventSceneMessageBoxResult* event) override;
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // One tick of the clock: the due collection, the bar, and the main menu once the time is up.
    void advance(krv::u32 elapsedMs);

    krv::f32 getElapsed() const { return elapsed; }
    krv::f32 getDuration() const { return duration; }
    krv::u32 getNextCollection() const { return nextCollection; }
    const krv::core::CArray<krv::core::CStringW>& getCollectionPaths() const { return collectionPaths; }
    // Set once the time is up and the main menu was tried: the clock stops there.
    bool isFinished() const { return finished; }

private:
    void loadNextCollection();
    void updateProgressBar();
    void openMainMenu();

    krv::scene::CSpriteNode* progressEmpty = nullptr;
    krv::scene::CSpriteNode* progress = nullptr;
    krv::f32 elapsed = 0.0f;
    krv::f32 duration = 100.0f;
    krv::u32 nextCollection = 0;
    krv::core::CArray<krv::core::CStringW> collectionPaths;
    bool finished = false;
    // The main menu could not be shown at least once (said once, tried on every tick).
    bool menuFailed = false;
};

} // namespace game
