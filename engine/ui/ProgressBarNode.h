#pragma once

#include "engine/ui/BaseProgressBarNode.h"

namespace krv::scene
{

// The progress bar of work timers, loading and medal bars: a knob on a sliding area (the parts
// "SlidingArea" and "Knob", found anywhere below the node or, failing that, in its template) that
// moves along the area with the value, or with KnobType 1 fills it up to the value. The area is
// horizontal unless it is higher than wide.
//
// The parts are held with a reference: when the template is applied again or a part is removed
// from the tree, the bar keeps a live node until it binds the new parts.
class CProgressBarNode : public CBaseProgressBarNode
{
public:
    static s32 staticTypeId() { return 16; }

    CProgressBarNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CProgressBarNode() override;
    CProgressBarNode(const CProgressBarNode&) = delete;
    CProgressBarNode& operator=(const CProgressBarNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseProgressBarNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // Read from a scene file (or copied): the parts are found below the node.
    void onLoaded() override;
    // Only in a scene manager: the control's template, the parts found below the node or else in
    // the template, then update.
    void applyTemplate() override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Places the knob from the value; nothing without both parts.
    void update() override;

    void setKnobType(s32 knobType) { m_knobType = knobType; }
    s32 getKnobType() const { return m_knobType; }
    CBaseNode* getSlidingArea() const { return m_slidingArea; }
    CBaseNode* getKnob() const { return m_knob; }

private:
    void bindParts(bool withTemplate);

    CBaseNode* m_slidingArea = nullptr;
    CBaseNode* m_knob = nullptr;
    s32 m_knobType = 0;
};

} // namespace krv::scene
