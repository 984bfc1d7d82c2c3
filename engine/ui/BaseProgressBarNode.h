#pragma once

#include "engine/scene/ControlNode.h"
#include "engine/ui/ValueRange.h"

namespace krv::scene
{

// A value between a minimum and a maximum that a bar shows without taking input: the range and
// the value, kept in order by the setters, and an update that derived classes give a look. It is
// not made by itself: its clone gives null, so callers that copy nodes must cope with none.
class CBaseProgressBarNode : public CControlNode
{
public:
    static s32 staticTypeId() { return 15; }

    CBaseProgressBarNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CBaseProgressBarNode() override = default;
    CBaseProgressBarNode(const CBaseProgressBarNode&) = delete;
    CBaseProgressBarNode& operator=(const CBaseProgressBarNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    // None: only the derived bars are copied.
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Ignored unless below the maximum; pulls the value up to it; then update.
    void setMinValue(f32 value);
    f32 getMinValue() const { return m_range.minValue; }
    // Ignored unless above the minimum; pulls the value down to it; then update.
    void setMaxValue(f32 value);
    f32 getMaxValue() const { return m_range.maxValue; }
    // Clamped to the range; then update.
    void setValue(f32 value);
    f32 getValue() const { return m_range.value; }
    // The value's place in the range, 0 for an empty range.
    f32 getFraction() const { return m_range.fraction(); }

    // Redraws the parts from the value; nothing here.
    virtual void update() {}

private:
    SValueRange m_range;
};

} // namespace krv::scene
