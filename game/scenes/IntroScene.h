#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv::content
{
class CAtlasTextureCollection;
} // namespace krv::content

namespace game
{

class GIntroScene;

// One load stage of the loading screen: what it does and how far it moves the bar.
struct SLoadStage
{
    void (GIntroScene::*run)();
    krv::f32 weight;
};

// The loading screen between the big scenes: after the logos, before the main menu, the level
// map, a story cartoon and every level. Its mode picks a table of load stages; it runs one stage a
// little over every 200 ms, so that frames are drawn between the loads, moves the bar "Progress"
// over "ProgressEmpty" by the stages' weights, and its last stage navigates on.
class GIntroScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1102; }
    // Time between two stage ticks: a tick comes once more than this has gathered.
    static constexpr krv::u32 STAGE_INTERVAL_MS = 200;
    // How often a navigation that failed with nothing to fall back on is tried again.
    static constexpr krv::u32 RETRY_INTERVAL_MS = 1000;

    GIntroScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    ~GIntroScene() override;
    GIntroScene(const GIntroScene&) = delete;
    GIntroScene& operator=(const GIntroScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // The stage runner and the bar; always true.
    bool execute(krv::u32 elapsedMs) override;

    void setModeText(krv::s32 newMode, const krv::core::CStringW& text);

    // ---- The stages ----
    void loadSoundPack();
    void loadFonts();
    void loadMainMenuCollection();
    void loadCartoonCollectionA();
    void loadCartoonCollectionB();
    void loadInterfaceCollection();
    void loadPersCollection();
    void loadBuildingsCollection();
    void loadAnimalsCollection();
    void loadSalutCollection();
    void loadAwardsCollection();
    void loadMenuTemplates();
    void loadLevelTemplates();
    void goToMainMenu();
    void goToStartLevel();
    void goToCartoon();
    void goToFinalCartoon();
    void goToMap();

    // The stage tables.
    static const SLoadStage stagesFirstStart[5];
    static const SLoadStage stagesMainMenu[3];
    static const SLoadStage stagesMap[3];
    static const SLoadStage stagesCartoon[4];
    static const SLoadStage stagesFinalCartoon[2];
    static const SLoadStage stagesLevel[7];
    // True until the first mode-0 screen of the process has chosen its table.
    static bool firstStart;

    // The template file of a level: "scenes/TemplateCollection.kscn" for levels 7, 9 and 10 (and
    // their alternative and heroic forms), "scenes/TemplateCollection1.kscn" for every other.
    static krv::core::CStringW levelTemplatesPath(krv::s32 levelNumber);

    krv::s32 getMode() const { return mode; }
    const krv::core::CStringW& getModeText() const { return modeText; }
    krv::s32 getLevelNumber() const { return levelNumber; }
    const SLoadStage* getStageTable() const { return stageTable; }
    krv::u32 getStageCount() const { return stageCount; }
    krv::u32 getNextStage() const { return nextStage; }
    krv::f32 getShownProgress() const { return shownProgress; }
    krv::f32 getReachedWeight() const { return reachedWeight; }
    krv::f32 getTotalWeight() const { return totalWeight; }
    krv::u32 getHeldCollectionCount() const { return heldCollections.size(); }
    krv::scene::CBaseNode* getProgressNode() const { return progress; }
    krv::scene::CBaseNode* getProgressEmptyNode() const { return progressEmpty; }

private:
    void chooseStageTable();
    void updateProgressBar();
    void holdCollection(const char16_t* path);
    void keepCollection(const char16_t* path);
    void loadTemplates(const krv::core::CStringW& path);
    // Navigates on to the scene file; on failure logs, falls back to the main menu, and when that
    // fails too tries again every RETRY_INTERVAL_MS.
    // With picturesOnDemand the scene file is read with the content manager's pictures on
    // demand (a cartoon's, whose many pictures show a step or a few each); a fallback is not.
    void goTo(const krv::core::CString& path, bool picturesOnDemand = false);
    bool navigateOn(const krv::core::CString& path, bool picturesOnDemand = false);

    krv::scene::CBaseNode* progressEmpty = nullptr;
    krv::scene::CBaseNode* progress = nullptr;
    krv::f32 shownProgress = 0.0f;
    krv::f32 reachedWeight = 0.0f;
    krv::f32 totalWeight = 0.0f;
    krv::s32 levelNumber = 0;
    const SLoadStage* stageTable = nullptr;
    krv::u32 stageCount = 0;
    krv::u32 nextStage = 0;
    krv::u32 stageClock = 0;
    krv::s32 mode = 0;
    krv::core::CStringW modeText;
    krv::core::CArray<krv::content::CAtlasTextureCollection*> heldCollections;
    // Set when the navigation on failed and the main menu is tried again.
    bool retryingMainMenu = false;
    krv::u32 retryClock = 0;
};

} // namespace game
