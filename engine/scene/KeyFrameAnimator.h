#pragma once

#include "engine/core/Array.h"
#include "engine/core/SmallArray.h"
#include "engine/properties/PropertyDataPtr.h"
#include "engine/scene/Animator.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace krv::scene
{

// One key frame: a value for every animated property, in the order of the animator's properties.
// Copies share the value objects. A frame of up to two values (what nearly every animator has)
// keeps them in place.
struct SKeyFrame
{
    core::CSmallArray<CPropertyDataPtr, 2> values;
    // Milliseconds from the previous frame to this one; the first frame's only counts in totals.
    u32 t = 0;
    // -1, or the frame the animation continues from once this frame is reached.
    s32 g = -1;
    // How the values travel from the previous frame: -1 hold, 0 linear, 1 to 30 an easing curve.
    s32 i = -1;
};

// The first four frames (most animators have one to three) lie inside the animator.
using KeyFrameList = core::CSmallArray<SKeyFrame, 4>;

// Animates named properties of its target through a list of key frames ("KeyFrame"): values are
// held, blended linearly or eased between frames, and a frame may jump back to loop. The values
// go to the target through its property table.
class CKeyFrameAnimator : public CAnimator
{
public:
    static s32 staticTypeId() { return 1; }

    CKeyFrameAnimator();
    ~CKeyFrameAnimator() override;

    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CAnimator::isKindOf(classId);
    }

    // With both a target and properties, finds each property's accessor on the target by exact
    // name (-1 when it has none) and goes back to the first frame.
    void setTarget(CBaseNode* node) override;
    // Time 0 means the start offset (or a random start when the offset is negative).
    void setTime(f32 timeMs, bool apply) override;
    f32 getTime() const override;
    s32 getDuration() const override;
    // With jumpToEnd the last frame is shown first, unless it was reached already.
    bool stop(bool jumpToEnd, bool notify) override;

    bool readXml(io::IXmlDocumentReader* reader, bool flag, content::CContentManager* contentManager,
                 const core::CStringW& elementName) override;
    bool writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                  const core::CStringW& elementName) override;
    CAnimator* clone(CBaseNode* node, CSceneManager* sceneManager) override;

    // Moves the animation on by the elapsed time and writes the values; false once it has ended.
    bool execute(u32 elapsedMs) override;

    // The frames themselves: values changed in them take effect at the next run.
    KeyFrameList& getKeyFrames() { return m_frames; }
    CPropertyCollection* getProperties() const { return m_properties; }
    const AccessorIndices& getAccessorIndices() const { return m_accessorIndices; }
    s32 getCurrentFrame() const { return m_currentFrame; }
    f32 getFrameTime() const { return m_frameTime; }
    s32 getTimeShift() const { return m_timeShift; }
    void setTimeShift(s32 timeShiftMs) { m_timeShift = timeShiftMs; }

private:
    struct SAdvance
    {
        bool looped = false;
        // The animation cannot move on: a loop that takes no time.
        bool stuck = false;
    };

    SAdvance advance();
    void applyFrame(u32 frame);
    void interpolate(u32 frame, u32 timeMs);
    u32 animatedCount(const SKeyFrame& frame) const;
    u64 totalTime() const;
    void reportStuckLoop();
    // The element's "Period" and "TimeShift", each its default when absent.
    void readTimingAttributes(io::IXmlDocumentReader* reader);
    // Appends the "KeyFrame" element the reader stands on, a value for each of the prototypes.
    void readKeyFrame(io::IXmlDocumentReader* reader,
                      const core::CSmallArray<const IPropertyData*, 4>& prototypes);

    AccessorIndices m_accessorIndices;
    KeyFrameList m_frames;
    s32 m_currentFrame = 0;
    f32 m_frameTime = 0.0f;
    CPropertyCollection* m_properties = nullptr;
    s32 m_timeShift = 0;
    // The stuck loop is reported once per animator.
    bool m_stuckReported = false;
};

} // namespace krv::scene
