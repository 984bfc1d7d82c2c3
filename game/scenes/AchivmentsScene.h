#pragma once

#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace game
{

// The achievements screen, opened from the level map: the counting achievements with their
// bronze, silver and gold thresholds and stars on the first page, the one-time achievements on the
// second, and a bubble with the achievement under the pointer. It only reads the player profile.
class GAchivmentsScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1172; }
    static krv::s32 staticClassId() { return staticTypeId(); }
    static constexpr krv::s32 ACHIEVEMENT_COUNT = 29;

    GAchivmentsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                     krv::scene::CSceneManager* sceneManager);
    ~GAchivmentsScene() override;
    GAchivmentsScene(const GAchivmentsScene&) = delete;
    GAchivmentsScene& operator=(const GAchivmentsScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    void onLoaded() override;

    // Escape goes back as the exit button does.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // The set-up: thresholds, stars and finished pictures from the profile.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // The number of an achievement node's name ("achiv12" is 12); 0 for any other name.
    static krv::s32 achievementNumber(const krv::core::CString& name);
    // The bubble's line for a one-time achievement whose level the z of its "level_num" names.
    static krv::core::CStringW levelText(krv::s32 level);

private:
    krv::scene::CBaseNode* node(const char* path) const;
    void setup();
    void turnPage(bool toSecond);
    void leave();

    krv::scene::CBaseNode* hovered = nullptr;
    krv::scene::CBaseNode* contentRoot = nullptr;
};

} // namespace game
