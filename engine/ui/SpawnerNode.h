#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/Task.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace krv::scene
{

class CTemplateCollectionNode;

// Makes copies of templates over time as its own children: falling leaves, sparks, bubbles and
// the like, described entirely in scene files. Rates, lifetimes, offsets and rotations are drawn
// from ranges (min; max) and set on each copy. The spawning runs as a task of the scene's task
// scheduler, every 30 ms, and makes all copies that are due at once, so its cost does not depend
// on the frame rate.
//
// A rate that is not above 0 spawns nothing and collects no time, so that a later rate above 0
// does not release a burst of copies.
class CSpawnerNode : public CBaseNode, public core::ITask
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 20; }
    // More copies than this in one step are not made; the time owed for the rest is dropped.
    static constexpr s32 MAX_COPIES_PER_STEP = 1000;

    CSpawnerNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSpawnerNode() override;
    CSpawnerNode(const CSpawnerNode&) = delete;
    CSpawnerNode& operator=(const CSpawnerNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // The children, then the task's return to its scene's scheduler while enabled.
    void collectRenderables(RenderList& list) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    bool OnEventSceneAttach(CEventSceneAttach* event) override;
    bool OnEventSceneTemplatesChange(CEventSceneTemplatesChange* event) override;

    // One step: the elapsed time is collected, and as many copies as whole intervals (1000 / a
    // rate drawn from the rate range) fit in it are made. Always true: the task stays scheduled.
    bool execute(u32 elapsedMs) override;

    // Disabling clears the collected time and takes the task off its scheduler; enabling starts
    // a start delay drawn from its range and puts the task on the scene's scheduler.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Makes the copies; the last one, or null when there are no templates.
    CBaseNode* spawn(s32 count);

    // The names, each trimmed, split at ';' with empty parts left out; the templates are looked
    // up again in the scene manager's collection.
    void setTemplateNames(const core::CString& names);
    // The names joined by ';'.
    core::CString getTemplateNamesText() const;
    const core::CArray<core::CNameId>& getTemplateNames() const { return m_templateNames; }
    u32 getTemplateCount() const { return m_templates.size(); }
    // Takes the templates of the names from the collection, dropping the old ones first.
    void lookUpTemplates(CTemplateCollectionNode* collection);

    bool getIsSpawnedObjectGhost() const { return m_isSpawnedObjectGhost; }
    void setIsSpawnedObjectGhost(bool ghost) { m_isSpawnedObjectGhost = ghost; }
    // Milliseconds collected towards the next copy; negative while the start delay runs.
    f32 getAccumulator() const { return m_accumulator; }

    const core::CVector2d& getStartDelayRange() const { return m_startDelayRange; }
    // Also draws a new start delay.
    void setStartDelayRange(const core::CVector2d& range);
    const core::CVector2d& getRateRange() const { return m_rateRange; }
    void setRateRange(const core::CVector2d& range) { m_rateRange = range; }
    const core::CVector2d& getLifeTimeRange() const { return m_lifeTimeRange; }
    void setLifeTimeRange(const core::CVector2d& range) { m_lifeTimeRange = range; }
    const core::CVector2d& getXDeltaRange() const { return m_xDeltaRange; }
    void setXDeltaRange(const core::CVector2d& range) { m_xDeltaRange = range; }
    const core::CVector2d& getYDeltaRange() const { return m_yDeltaRange; }
    void setYDeltaRange(const core::CVector2d& range) { m_yDeltaRange = range; }
    const core::CVector2d& getRotationDeltaRange() const { return m_rotationDeltaRange; }
    void setRotationDeltaRange(const core::CVector2d& range) { m_rotationDeltaRange = range; }
    // Values set on the chosen template before each copy; shared, not copied (null allowed).
    CPropertyCollection* getObjectsProperties() const { return m_objectsProperties; }
    void setObjectsProperties(CPropertyCollection* properties);

private:
    // The scheduler of the scene the node belongs to, or null.
    core::ITaskScheduler* sceneScheduler() const;
    void releaseTemplates();

    core::CArray<core::CNameId> m_templateNames;
    // Each holds one reference.
    core::CArray<CBaseNode*> m_templates;
    f32 m_accumulator = 0.0f;
    bool m_enabled = true;
    bool m_isSpawnedObjectGhost = true;
    core::CVector2d m_startDelayRange{0.0f, 0.0f};
    core::CVector2d m_rateRange{1.0f, 1.0f};
    core::CVector2d m_lifeTimeRange{1000.0f, 1000.0f};
    core::CVector2d m_xDeltaRange{0.0f, 0.0f};
    core::CVector2d m_yDeltaRange{0.0f, 0.0f};
    core::CVector2d m_rotationDeltaRange{0.0f, 0.0f};
    // One reference, or none.
    CPropertyCollection* m_objectsProperties = nullptr;
};

} // namespace krv::scene
