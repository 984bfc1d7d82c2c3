#pragma once

#include "engine/scene/ControlNode.h"
#include "engine/ui/ValueRange.h"

namespace krv::scene
{

// A value between a minimum and a maximum, shown as a knob on a sliding area. The player changes it
// by dragging or clicking on the area, through the next and previous buttons and with the arrow,
// Home and End keys; each such change is announced with a value change (68) that climbs from the
// slider to the scene. Setting the value from code announces nothing.
//
// The parts "SlidingArea", "Knob", "NextButton" and "PrevButton" are found anywhere in the
// template. The area is horizontal unless it is higher than wide. KnobType 0 moves the knob along
// the area, 1 makes it a bar that fills the area up to the value, 2 moves it and sizes it by the
// page size (the visible share of the range, at least 25 pixels long).
class CSliderNode : public CControlNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 17; }
    // The shortest proportional knob.
    static constexpr f32 MIN_PROPORTIONAL_KNOB = 25.0f;

    CSliderNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSliderNode() override;
    CSliderNode(const CSliderNode&) = delete;
    CSliderNode& operator=(const CSliderNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }
    // Copies the range, value, step and knob type.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // Only in a scene manager: the control's template, the parts found again, the knob placed.
    void applyTemplate() override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // The children first; then, for input while the slider is enabled and visible, the next and
    // previous buttons, which as parts of the template are no children of the slider.
    bool propagateDown(s32 phase, CEvent* event) override;
    // Dragging while pressed, and a press on the area, set the value from the pointer.
    bool OnEventInputMouseMove(CEventInputMouseMove* event) override;
    bool OnEventInputMouseLeftDown(CEventInputMouseLeftDown* event) override;
    bool OnEventInputKeyDown(CEventInputKeyDown* event) override;
    // The next and previous buttons step the value; not consumed, so the press reaches the scene.
    virtual bool OnEventSceneNotifyPress(CEventSceneNotifyPress* event);

    // Clamped to the range; places the knob; announces nothing.
    void setValue(f32 value);
    f32 getValue() const { return m_range.value; }
    // Ignored unless below the maximum; pulls the value up to it.
    void setMinValue(f32 value);
    f32 getMinValue() const { return m_range.minValue; }
    // Ignored unless above the minimum; pulls the value down to it.
    void setMaxValue(f32 value);
    f32 getMaxValue() const { return m_range.maxValue; }
    void setPageSize(f32 pageSize);
    f32 getPageSize() const { return m_pageSize; }
    void setDeltaValue(f32 delta) { m_deltaValue = delta; }
    f32 getDeltaValue() const { return m_deltaValue; }
    void setKnobType(s32 knobType) { m_knobType = knobType; }
    s32 getKnobType() const { return m_knobType; }

    // Moves and sizes the knob from the value; nothing without both the area and the knob.
    virtual void placeKnob();
    // Sets the value from a point in window pixels over the area; nothing outside it.
    virtual void setValueFromPoint(const core::CVector3d& point);
    // Where the knob starts along an area at `areaPosition` of `areaLength` for the fraction of the
    // range, with `ratio` the page's share of the range.
    virtual f32 positionFromFraction(f32 areaPosition, f32 areaLength, f32 knobLength, f32 fraction,
                                     f32 ratio) const;
    // The value of a point `position` along the area (area coordinates).
    virtual f32 fractionFromPosition(f32 areaLength, f32 knobLength, f32 position, f32 ratio) const;

    // The page's share of the range: at most 1, 0 for an empty range.
    f32 getRatio() const;
    bool isHorizontal() const;

    CBaseNode* getSlidingArea() const { return m_slidingArea; }
    CBaseNode* getKnob() const { return m_knob; }
    CBaseNode* getNextButton() const { return m_nextButton; }
    CBaseNode* getPrevButton() const { return m_prevButton; }

private:
    void releaseParts();
    // Announces the value when it differs from the one before the change.
    void notifyIfChanged(f32 before);

    CBaseNode* m_slidingArea = nullptr;
    CBaseNode* m_knob = nullptr;
    CBaseNode* m_nextButton = nullptr;
    CBaseNode* m_prevButton = nullptr;
    SValueRange m_range;
    f32 m_pageSize = 0.0f;
    f32 m_deltaValue = 5.0f;
    s32 m_knobType = 0;
};

} // namespace krv::scene
