#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace game
{

// A small scene in which eight skills, four of the human and four of the golem form, are switched
// on and off against a budget of 100 experience points, 20 a skill. "ResumeButton" keeps the
// choice in the current player's profile and goes back; Escape and Enter go back without it.
class GSkillSelectScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1107; }
    static constexpr krv::u32 SKILL_COUNT = 8;
    static constexpr krv::s32 BUDGET = 100;
    static constexpr krv::s32 SKILL_PRICE = 20;
    // The profile keys of the eight skills, in the order of the scene file's skill buttons.
    static const char* const skillKeys[SKILL_COUNT];

    GSkillSelectScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                      krv::scene::CSceneManager* sceneManager);
    ~GSkillSelectScene() override = default;
    GSkillSelectScene(const GSkillSelectScene&) = delete;
    GSkillSelectScene& operator=(const GSkillSelectScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }

    // The set-up runs for every navigation preview, entering and leaving.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // The scene does not count the time it is shown.
    bool execute(krv::u32 elapsedMs) override;

    krv::s32 getExpPoints() const { return expPoints; }

private:
    void setup();
    void showPoints();

    krv::core::CArray<bool> skillFlags;
    krv::core::CArray<krv::scene::CBaseNode*> skillNodes;
    krv::s32 expPoints = BUDGET;
    krv::scene::CBaseNode* sceneRoot = nullptr;
};

} // namespace game
