#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/PeopleNode.h"

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

class IObjectLevel;
class GObjectNode;

// A castle worker: a walking character with a job. The castle sends it to a map object; it walks
// there, works for the object's work time while its progress bar fills, rests, and when the level
// wants it walks home. The update's false result tells the castle that the worker has just become
// free, so that it can hand out the next queued job. Made by code only (never by scene files).
class GWorkerNode : public GPeopleNode
{
public:
    static krv::s32 staticTypeId() { return 1164; }

    // Job states.
    static constexpr krv::s32 STATE_IDLE = 0;
    static constexpr krv::s32 STATE_WALKING_TO_JOB = 1;
    static constexpr krv::s32 STATE_WORKING = 2;
    static constexpr krv::s32 STATE_RESTING = 3;
    static constexpr krv::s32 STATE_WALKING_HOME = 4;
    static constexpr krv::s32 STATE_HELD = 5;

    // The walking step before bonuses.
    static constexpr krv::f32 BASE_SPEED = 6.0f;

    GWorkerNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    ~GWorkerNode() override;
    GWorkerNode(const GWorkerNode&) = delete;
    GWorkerNode& operator=(const GWorkerNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GPeopleNode::isKindOf(classId);
    }

    // The job state machine, once per castle update; false when the worker has just become free.
    bool execute(krv::u32 elapsedMs) override;
    // Finds the progress bar of the template and sets the walking step to the base speed. Called
    // by the castle once the template is set.
    virtual void initNodes();

    void setWorkState(krv::s32 state) { workState = state; }
    krv::s32 getWorkState() const { return workState; }
    // Whether the castle may send the worker (idle, resting or walking home).
    bool isFree() const;
    void setTarget(GObjectNode* object) { target = object; }
    GObjectNode* getTarget() const { return target; }
    // Starts a work or rest time from 0.
    void setDuration(krv::s32 ms);
    krv::s32 getDuration() const { return duration; }
    krv::s32 getElapsed() const { return elapsed; }
    // The spot at the castle the worker walks home to; also the current end offset.
    void setHomeEndOffset(const krv::core::CVector3d& offset);
    const krv::core::CVector3d& getHomeEndOffset() const { return homeEndOffset; }
    void setPlayScene(IObjectLevel* view) { playScene = view; }
    IObjectLevel* getPlayScene() const { return playScene; }

    // Adds or takes away a speed bonus (0.5 walks 50 % faster) and sets the step again.
    void addSpeedBonus(krv::f32 fraction);
    void removeSpeedBonus(krv::f32 fraction);
    krv::f32 getSpeedBonus() const { return speedBonus; }
    // Stores the bonus without changing the current step.
    void setSpeedBonus(krv::f32 fraction) { speedBonus = fraction; }
    void setExtraWorker(bool extra) { extraWorker = extra; }
    bool isExtraWorker() const { return extraWorker; }

protected:
    // The castle's factor on the time of working walkers; 1 without a castle.
    krv::f32 workerSpeedFactor() const;
    // The level graph of the play scene, or null.
    GLevelGraph* levelGraph() const;
    // Whether the level sends its walkers home after a rest.
    bool needRunAway() const;
    // Looks up the "full" sprite of the "timing" progress bar; false (both null) without one.
    bool findProgressBar(krv::scene::CSpriteNode*& sprite, krv::core::CVector3d& bounds) const;
    // The progress bar at elapsed / duration of its full width.
    static void showProgress(krv::scene::CSpriteNode* sprite, const krv::core::CVector3d& bounds,
                             krv::s32 elapsed, krv::s32 duration);
    // elapsed + elapsedMs x factor, truncated, in double precision.
    static krv::s32 advanceWorkTime(krv::s32 elapsed, krv::u32 elapsedMs, krv::f32 factor);
    void setTimingVisible(bool visible);

    IObjectLevel* playScene = nullptr;
    krv::s32 workState = STATE_IDLE;
    krv::core::CVector3d homeEndOffset;
    GObjectNode* target = nullptr;
    krv::s32 duration = 0;
    krv::s32 elapsed = 0;
    krv::core::CVector3d fullBounds;
    krv::scene::CSpriteNode* fullSprite = nullptr;
    krv::f32 baseSpeed = BASE_SPEED;
    krv::f32 speedBonus = 0.0f;
    bool extraWorker = false;

private:
    void arriveAtJob();
    void finishWork();
};

} // namespace game
