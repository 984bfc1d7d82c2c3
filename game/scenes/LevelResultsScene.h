#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/BaseScene.h"
#include "game/app/LevelRecord.h"

namespace game
{

// The screen after a won level. The play scene hands it the level's results through the setters
// and navigates to it; its set-up then records the win in the player profile (the level's best
// medal, the next level unlocked, the end of the campaign, experience and player level, all saved
// at once) and shows the title, the play time, the resources, the medal, the rewards row
// (achievements, artefact part, flowers) and the experience bar. "ContinueButton" goes on to the
// level map (the final cartoon after the last level), "RestartButton" plays the level again.
//
// Nodes are looked up among the direct children of the scene file's node "Scene"; a node the
// file lacks is logged and its step skipped.
class GLevelResultsScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1157; }
    // Achievement slots of the rewards row; later achievements are not shown.
    static constexpr krv::u32 ACHIEVEMENT_SLOTS = 3;
    // The space between two items of the rewards row.
    static constexpr krv::f32 ROW_STEP = 80.0f;

    GLevelResultsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager);
    ~GLevelResultsScene() override;
    GLevelResultsScene(const GLevelResultsScene&) = delete;
    GLevelResultsScene& operator=(const GLevelResultsScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Keeps the child "Scene".
    void onLoaded() override;
    // The scene's copy only: what the setters stored is not copied.
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    // Esc and Enter do not leave the results.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // The set-up, when the results are entered.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;
    // The results count no time.
    bool execute(krv::u32 elapsedMs) override;

    // ---- The level's results, handed over before the navigation ----
    void setLevelCompleted(bool completed) { levelWon = completed; }
    void setLevelTime(krv::f32 milliseconds) { levelTime = milliseconds; }
    void setLevelIndex(krv::s32 index) { levelIndex = index; }
    void setMedal(krv::s32 code) { medal = code; }
    void setNewAchievements(krv::core::CArray<krv::s32> achievements);
    void setArtefactName(const krv::core::CStringW& partKey) { artefactPartKey = partKey; }
    void setItemCounts(krv::s32 red, krv::s32 yellow, krv::s32 blue);
    void setExperience(krv::s32 points) { experienceGained = points; }
    void setLevelFactor(krv::f32 factor) { experienceFactor = factor; }
    void setResourceTotal(krv::u32 total) { resourceTotal = total; }
    // Hands the whole record over through the setters, in the record's order; the experience
    // only when the record has one.
    void takeRecord(const SLevelRecord& record);

    krv::s32 getExperienceGained() const { return experienceGained; }
    krv::s32 getPlayerLevel() const { return playerLevel; }
    const krv::core::CString& getArtefactKey() const { return artefactKey; }
    const krv::core::CStringW& getArtefactTitle() const { return artefactTitle; }

private:
    void unlockNextLevel(krv::CProfile* profile);
    void showTitle();
    // The rewards row: achievements, then the artefact part and the flowers.
    void showAchievements();
    void showItems();
    void placeFlower(const char* name, krv::s32 count, krv::core::CVector3d& position);
    void recordMedal(krv::CProfile* profile);
    void recordExperience(krv::CProfile* profile);
    // Sets the first two key frames of the experience bar's "work" state to start and end; false,
    // with a log line, when the bar has no such key-frame animator.
    bool setBarFrames(krv::scene::CBaseNode* bar, const krv::core::CVector3d& start,
                      const krv::core::CVector3d& end);

    // The direct child of "Scene" (or of the given parent) of that name; null, with a warning,
    // when the file lacks it.
    krv::scene::CBaseNode* node(const char* name) const;
    krv::scene::CBaseNode* child(krv::scene::CBaseNode* parent, const char* name) const;
    void setText(krv::scene::CBaseNode* target, const krv::core::CStringW& text) const;

    krv::core::CString artefactKey;
    krv::core::CStringW artefactTitle;
    krv::scene::CBaseNode* contentRoot = nullptr;
    krv::scene::CBaseNode* bubble = nullptr;
    krv::f32 levelTime = 0.0f;
    krv::s32 levelIndex = 0;
    krv::s32 medal = 3;
    krv::u32 resourceTotal = 0;
    krv::core::CArray<krv::s32> newAchievements;
    krv::core::CStringW artefactPartKey{u"x"};
    krv::s32 redFlowers = 0;
    krv::s32 yellowFlowers = 0;
    krv::s32 blueFlowers = 0;
    krv::s32 playerExperience = 0;
    krv::s32 experienceGained = 0;
    krv::f32 experienceFactor = 1.0f;
    krv::s32 playerLevel = 1;
    bool levelWon = true;
};

} // namespace game
