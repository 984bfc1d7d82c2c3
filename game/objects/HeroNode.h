#pragma once

#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/WorkerNode.h"

namespace game
{

// The level's hero: a walker with four forms (human, golem, dragon, ghost), each with its own
// template, step, HUD picture and skills. It works at map objects like a worker, but with its own
// job data, animations and sounds; objects that need a form can only be worked by the hero in that
// form. A form change asked for while the hero works waits until the work ends.
//
// Its class test does not take the worker's id: it is a walker, not a castle worker.
class GHeroNode : public GWorkerNode
{
public:
    static krv::s32 staticTypeId() { return 1165; }

    static constexpr krv::s32 FORM_HUMAN = 0;
    static constexpr krv::s32 FORM_GOLEM = 1;
    static constexpr krv::s32 FORM_DRAGON = 2;
    static constexpr krv::s32 FORM_GHOST = 3;
    static constexpr krv::s32 FORM_COUNT = 4;
    // The descriptor's bonus_hero of objects any walker serves, and of objects any form serves.
    static constexpr krv::s32 BONUS_NONE = 100;
    static constexpr krv::s32 BONUS_ANY_FORM = 4;
    // The rest after a job, and after a job dropped by a form change.
    static constexpr krv::s32 REST_MS = 4000;
    static constexpr krv::s32 CANCEL_REST_MS = 1000;

    GHeroNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
              krv::scene::CSceneManager* sceneManager);
    ~GHeroNode() override;
    GHeroNode(const GHeroNode&) = delete;
    GHeroNode& operator=(const GHeroNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GPeopleNode::isKindOf(classId);
    }

    // The hero's job state machine; false when the hero has just become free.
    bool execute(krv::u32 elapsedMs) override;
    // Finds the progress bar of the current template and sets the step of the current form.
    void initNodes() override;

    // Changes the form; while the hero works (and force is false) the change waits for the end of
    // the work.
    void setForm(krv::s32 form, bool force);
    krv::s32 getForm() const { return form; }
    krv::s32 getPendingForm() const { return pendingForm; }

    void setWorkState(krv::s32 state) { heroWorkState = state; }
    krv::s32 getWorkState() const { return heroWorkState; }
    // Whether the hero is neither walking to a job nor working.
    bool isFree() const;
    void setTarget(GObjectNode* object) { heroTarget = object; }
    GObjectNode* getTarget() const { return heroTarget; }
    void setDuration(krv::s32 ms);
    krv::s32 getDuration() const { return heroDuration; }
    krv::s32 getElapsed() const { return heroElapsed; }
    void setHomeEndOffset(const krv::core::CVector3d& offset);
    const krv::core::CVector3d& getHomeEndOffset() const { return heroHomeEndOffset; }
    void addSpeedBonus(krv::f32 fraction);
    void removeSpeedBonus(krv::f32 fraction);
    krv::f32 getSpeedBonus() const { return heroSpeedBonus; }
    void setOnWorkerJob(bool onJob) { onWorkerJob = onJob; }
    bool isOnWorkerJob() const { return onWorkerJob; }

    // The walking step of a form: its speed times (1 + bonus); speed 1 for a code outside 0 to 3.
    krv::f32 formStep(krv::s32 form) const;
    // The form's template name ("human", "golem", "dragon", "ghost"); empty outside 0 to 3.
    static const char* formTemplateName(krv::s32 form);
    // The form's transform cue ("Transform_Human" ...); empty outside 0 to 3.
    static const char* formTransformCue(krv::s32 form);

private:
    void arriveAtJob();
    void finishWork();
    // The form-change steps that run once the change is made.
    void applyForm(krv::s32 newForm);
    // Drops a walk to an object that the new form cannot serve, with a refund and a short rest.
    void dropJobForForm(krv::s32 newForm);
    // Shows or hides the scene's ghost objects.
    void setGhostObjectsVisible(bool visible);
    // The skill buttons of the old form go, those of the new form come.
    void showFormSkillButtons(krv::s32 oldForm, krv::s32 newForm);
    void setStepForForm();
    void playCue(const char* cue, bool keepAsWorkSound);

    krv::s32 form = FORM_HUMAN;
    krv::s32 pendingForm = FORM_HUMAN;
    krv::s32 heroWorkState = STATE_IDLE;
    bool onWorkerJob = false;
    krv::core::CVector3d heroHomeEndOffset;
    GObjectNode* heroTarget = nullptr;
    krv::s32 heroDuration = 0;
    krv::s32 heroElapsed = 0;
    krv::core::CVector3d heroFullBounds;
    krv::scene::CSpriteNode* heroFullSprite = nullptr;
    krv::f32 formSpeeds[FORM_COUNT] = {6.0f, 4.0f, 8.0f, 6.0f};
    krv::f32 heroSpeedBonus = 0.0f;
};

} // namespace game
