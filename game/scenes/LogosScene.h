#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

class GLogosScene;

// One preload stage of the logo splash and whether it has run in this process.
struct SPreLoadStage
{
    void (GLogosScene::*run)();
    bool done;
};

// The first scene of a run: the logos of the controller's logo list one after the other, each for
// its own time (a left click cuts a skippable one short), with one pending preload stage at every
// change; a second after the last logo it opens the loading screen in mode 0. The incoming logo
// goes on "Logo2", the outgoing one on "Logo1" (sprites under the child "Scene").
class GLogosScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1101; }
    // The wait after the last logo, and between two tries of a loading screen that did not open.
    static constexpr krv::s32 FINAL_WAIT_MS = 1000;

    GLogosScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    ~GLogosScene() override = default;
    GLogosScene(const GLogosScene&) = delete;
    GLogosScene& operator=(const GLogosScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds "Scene"/"Logo1" and "Scene"/"Logo2" (sprites only) and keeps the splash running while
    // the window is inactive.
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // Shows the first logo.
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    // A left click goes to skipLogo and no further: the children never see it.
    bool propagateDown(krv::s32 phase, krv::CEvent* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // Ends a skippable logo at the next tick; always true.
    virtual bool skipLogo(krv::CEvent* event);
    // Shows the next logo (true), or takes the end step when the list is empty (false).
    bool selectNextLogo();

    // The three preload stages; they do nothing and are the seam for spreading work over the
    // logo changes. Each runs at most once per process.
    void preLoadStage();
    void preLoadStage2();
    void preLoadStage3();
    static SPreLoadStage preLoadStages[3];

    bool isSkippable() const { return skippable; }
    krv::s32 getTimeLeft() const { return timeLeft; }
    bool isLogosDone() const { return logosDone; }
    krv::scene::CSpriteNode* getLogo1() const { return logo1; }
    krv::scene::CSpriteNode* getLogo2() const { return logo2; }

private:
    // On arrival: the pictures of every logo in the list are decoded side by side into the
    // content cache, so that a logo change only makes its texture.
    void decodeLogosAhead();

    bool skippable = false;
    krv::s32 timeLeft = 0;
    krv::scene::CSpriteNode* logo1 = nullptr;
    krv::scene::CSpriteNode* logo2 = nullptr;
    bool logosDone = false;
};

} // namespace game
