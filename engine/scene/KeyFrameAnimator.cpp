#include "engine/scene/KeyFrameAnimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/BaseNode.h"

namespace krv::scene
{

namespace
{

constexpr s32 DEFAULT_PERIOD_MS = 20;
constexpr s32 EASING_LAST = 30;

// Whole milliseconds of a time, toward zero; a negative or undefined time is 0 and a time past the
// range is the largest.
u32 wholeMs(f32 timeMs)
{
    if (!(timeMs > 0.0f))
    {
        return 0;
    }
    if (timeMs >= 4294967295.0f)
    {
        return 0xFFFFFFFFu;
    }
    return static_cast<u32>(timeMs);
}

core::CStringW valueAttributeName(u32 index)
{
    core::CStringW name(u"Value");
    name.append(index);
    return name;
}

// Where a "KeyFrame" element holds the attributes a frame is read from, found in one pass over
// its attributes; -1 for one it lacks. Of several attributes of one name the first counts, as a
// lookup by name finds it.
struct SFrameAttributes
{
    static constexpr u32 KEPT_VALUES = 16;

    s32 time = -1;
    s32 goTo = -1;
    s32 interpolation = -1;
    // "Value0", "Value1", ...: the first ones here, the rest beside them.
    std::array<s32, KEPT_VALUES> values;
    std::vector<s32> moreValues;

    s32 valueAt(u32 index) const
    {
        return index < KEPT_VALUES ? values[index] : moreValues[index - KEPT_VALUES];
    }
};

// The index n of an attribute named "Value" with n written as valueAttributeName writes it
// (decimal, no sign, no leading zero), when n is below count; -1 for any other name.
s32 valueAttributeIndex(const core::CStringW& name, u32 count)
{
    static const wchar prefix[] = u"Value";
    constexpr u32 prefixLength = 5;
    const u32 length = name.length();
    if (length <= prefixLength || length > prefixLength + 10)
    {
        return -1;
    }
    const wchar* units = name.cStr();
    if (!std::equal(units, units + prefixLength, prefix))
    {
        return -1;
    }
    // "Value0" to "Value9", what nearly every frame holds.
    if (length == prefixLength + 1)
    {
        const u32 digit = static_cast<u32>(units[prefixLength]) - u'0';
        return digit <= 9 && digit < count ? static_cast<s32>(digit) : -1;
    }
    if (units[prefixLength] == u'0' && length != prefixLength + 1)
    {
        return -1;
    }
    u64 index = 0;
    for (u32 k = prefixLength; k < length; ++k)
    {
        if (units[k] < u'0' || units[k] > u'9')
        {
            return -1;
        }
        index = index * 10 + static_cast<u64>(units[k] - u'0');
    }
    return index < count ? static_cast<s32>(index) : -1;
}

SFrameAttributes findFrameAttributes(io::IXmlDocumentReader* reader, u32 valueCount)
{
    SFrameAttributes found;
    found.values.fill(-1);
    if (valueCount > SFrameAttributes::KEPT_VALUES)
    {
        found.moreValues.assign(valueCount - SFrameAttributes::KEPT_VALUES, -1);
    }
    const u32 attributes = reader->getAttributeCount();
    for (u32 a = 0; a < attributes; ++a)
    {
        const core::CStringW& name = reader->getAttributeName(a);
        const s32 at = static_cast<s32>(a);
        if (name.length() == 1)
        {
            s32* slot = name.cStr()[0] == u't'   ? &found.time
                        : name.cStr()[0] == u'g' ? &found.goTo
                        : name.cStr()[0] == u'i' ? &found.interpolation
                                                 : nullptr;
            if (slot != nullptr && *slot < 0)
            {
                *slot = at;
            }
            continue;
        }
        const s32 index = valueAttributeIndex(name, valueCount);
        if (index >= 0)
        {
            s32& slot = static_cast<u32>(index) < SFrameAttributes::KEPT_VALUES
                            ? found.values[static_cast<u32>(index)]
                            : found.moreValues[static_cast<u32>(index) - SFrameAttributes::KEPT_VALUES];
            if (slot < 0)
            {
                slot = at;
            }
        }
    }
    return found;
}

} // namespace

CKeyFrameAnimator::CKeyFrameAnimator()
{
    setPeriod(DEFAULT_PERIOD_MS);
}

CKeyFrameAnimator::~CKeyFrameAnimator()
{
    safeDrop(m_properties);
}

const core::CStringW& CKeyFrameAnimator::getClassName() const
{
    static const core::CStringW name(u"KeyFrame");
    return name;
}

// ---- Target and frames ----

void CKeyFrameAnimator::setTarget(CBaseNode* node)
{
    m_target = node;
    if (node == nullptr || m_properties == nullptr)
    {
        return;
    }
    findAccessors(node->getPropertyAccessors(), *m_properties, m_accessorIndices);
    m_currentFrame = 0;
    m_frameTime = 0.0f;
}

u32 CKeyFrameAnimator::animatedCount(const SKeyFrame& frame) const
{
    // A frame read before its properties, or values changed by hand, may hold fewer values than
    // there are properties: the missing ones are left alone.
    u32 count = m_properties != nullptr ? m_properties->getCount() : 0;
    if (m_accessorIndices.size() < count)
    {
        count = m_accessorIndices.size();
    }
    if (frame.values.size() < count)
    {
        count = frame.values.size();
    }
    return count;
}

u64 CKeyFrameAnimator::totalTime() const
{
    u64 total = 0;
    for (u32 k = 0; k < m_frames.size(); ++k)
    {
        total += m_frames[k].t;
    }
    return total;
}

f32 CKeyFrameAnimator::getTime() const
{
    f32 time = m_frameTime;
    for (u32 k = 0; k < m_frames.size() && static_cast<s32>(k) <= m_currentFrame; ++k)
    {
        time += static_cast<f32>(m_frames[k].t);
    }
    return time;
}

s32 CKeyFrameAnimator::getDuration() const
{
    u32 total = 0;
    for (u32 k = 0; k < m_frames.size(); ++k)
    {
        total += m_frames[k].t;
    }
    return static_cast<s32>(total);
}

CKeyFrameAnimator::SAdvance CKeyFrameAnimator::advance()
{
    SAdvance result;
    const u32 count = m_frames.size();
    if (count == 0)
    {
        m_currentFrame = 0;
        return result;
    }
    // The frames may have been changed from outside since the last run.
    if (m_currentFrame < 0)
    {
        m_currentFrame = 0;
    }
    if (static_cast<u32>(m_currentFrame) >= count)
    {
        m_currentFrame = static_cast<s32>(count - 1);
    }

    // Backward jumps are watched so that a loop cannot hold the animation for ever: more jumps in
    // a row than there are frames, each without the time going down, mean a frame was reached
    // twice with the same time left, and the loop repeats itself without end.
    u32 jumpsWithoutProgress = 0;
    f32 timeAtLastJump = m_frameTime;
    s32 lastJumpTarget = -1;
    u64 consumedSinceJump = 0;

    while (static_cast<u32>(m_currentFrame) + 1 < count &&
           m_frameTime >= static_cast<f32>(m_frames[static_cast<u32>(m_currentFrame) + 1].t))
    {
        const u32 step = m_frames[static_cast<u32>(m_currentFrame) + 1].t;
        m_frameTime -= static_cast<f32>(step);
        ++m_currentFrame;
        consumedSinceJump += step;

        const s32 jump = m_frames[static_cast<u32>(m_currentFrame)].g;
        if (jump == -1)
        {
            continue;
        }
        if (jump < 0 || static_cast<u32>(jump) >= count)
        {
            // No such frame: the animation ends here.
            m_currentFrame = static_cast<s32>(count - 1);
            break;
        }
        if (jump >= m_currentFrame)
        {
            m_currentFrame = jump;
            continue;
        }

        result.looped = true;
        m_currentFrame = jump;
        if (jump == lastJumpTarget && consumedSinceJump > 0 &&
            m_frameTime >= static_cast<f32>(consumedSinceJump))
        {
            // The same round again: whole rounds are taken at once. This is what repeating them
            // gives, and it keeps a large time from running through millions of rounds.
            m_frameTime = std::fmod(m_frameTime, static_cast<f32>(consumedSinceJump));
        }
        if (m_frameTime < timeAtLastJump)
        {
            jumpsWithoutProgress = 0;
        }
        else if (++jumpsWithoutProgress > count)
        {
            result.stuck = true;
            break;
        }
        timeAtLastJump = m_frameTime;
        lastJumpTarget = jump;
        consumedSinceJump = 0;
    }
    return result;
}

void CKeyFrameAnimator::reportStuckLoop()
{
    if (m_stuckReported)
    {
        return;
    }
    m_stuckReported = true;
    core::CString text("KeyFrame animator \"");
    text += m_name.str().cStr();
    text += "\" loops through frames that take no time; the animation stops at frame ";
    text.append(m_currentFrame);
    core::CLogger::instance()->log(text, core::LogWarning);
}

void CKeyFrameAnimator::applyFrame(u32 frame)
{
    if (m_properties == nullptr || m_target == nullptr || frame >= m_frames.size())
    {
        return;
    }
    const SKeyFrame& source = m_frames[frame];
    const u32 count = animatedCount(source);
    for (u32 j = 0; j < count; ++j)
    {
        const s32 accessor = m_accessorIndices[j];
        if (accessor == -1 || !source.values[j])
        {
            continue;
        }
        m_properties->setAt(static_cast<s32>(j), source.values[j].clone());
        m_target->setPropertyByIndex(accessor, m_properties->getAt(static_cast<s32>(j)));
    }
}

void CKeyFrameAnimator::interpolate(u32 frame, u32 timeMs)
{
    if (m_properties == nullptr || frame >= m_frames.size())
    {
        return;
    }
    if (frame + 1 >= m_frames.size() || timeMs == 0)
    {
        applyFrame(frame);
        return;
    }
    const SKeyFrame& from = m_frames[frame];
    const SKeyFrame& to = m_frames[frame + 1];
    const u32 length = to.t;
    const u32 elapsed = timeMs < length ? timeMs : length;
    if (elapsed == length)
    {
        applyFrame(frame + 1);
        return;
    }
    const s32 kind = to.i;
    if (kind < 0 || kind > EASING_LAST || m_target == nullptr)
    {
        return; // a hold writes nothing between frames
    }
    const f32 s = static_cast<f32>(elapsed) / static_cast<f32>(length);
    u32 count = animatedCount(from);
    if (to.values.size() < count)
    {
        count = to.values.size();
    }
    for (u32 j = 0; j < count; ++j)
    {
        const s32 accessor = m_accessorIndices[j];
        const CPropertyDataPtr held = m_properties->getAt(static_cast<s32>(j));
        if (accessor == -1 || !from.values[j] || !held)
        {
            continue;
        }
        const bool written =
            kind == 0 ? from.values[j]->interpolate(to.values[j].get(), held.get(), s)
                      : from.values[j]->interpolateEased(to.values[j].get(), held.get(), s, kind, 0.0f, 0.0f);
        if (written)
        {
            m_target->setPropertyByIndex(accessor, held);
        }
    }
}

// ---- Running ----

void CKeyFrameAnimator::setTime(f32 timeMs, bool apply)
{
    if (timeMs == 0.0f)
    {
        if (m_timeShift >= 0)
        {
            timeMs = static_cast<f32>(m_timeShift);
        }
        else
        {
            const u64 total = totalTime();
            if (total > 0)
            {
                core::CRandomGenerator* random = CEngineServices::instance().getRandomGenerator();
                timeMs = static_cast<f32>(random->nextMwc() % total + 1);
            }
            else
            {
                timeMs = static_cast<f32>(m_timeShift);
            }
        }
    }
    m_frameTime = timeMs;
    m_currentFrame = 0;
    if (advance().stuck)
    {
        reportStuckLoop();
    }
    if (m_properties == nullptr || !apply)
    {
        return;
    }
    const u32 next = static_cast<u32>(m_currentFrame) + 1;
    if (m_frameTime > 0.0f && next < m_frames.size() && m_frames[next].i == -1)
    {
        applyFrame(static_cast<u32>(m_currentFrame));
    }
    else
    {
        interpolate(static_cast<u32>(m_currentFrame), wholeMs(m_frameTime));
    }
}

bool CKeyFrameAnimator::execute(u32 elapsedMs)
{
    if (m_target == nullptr || getScheduler() == nullptr || elapsedMs == 0)
    {
        return true;
    }
    const s32 remembered = m_currentFrame;
    m_frameTime += static_cast<f32>(elapsedMs);
    const SAdvance moved = advance();

    bool ended = false;
    const u32 current = static_cast<u32>(m_currentFrame);
    if (moved.stuck)
    {
        reportStuckLoop();
        applyFrame(current);
        ended = true;
    }
    else if (current + 1 < m_frames.size())
    {
        if (m_frames[current + 1].i != -1 || m_currentFrame == remembered)
        {
            interpolate(current, wholeMs(m_frameTime));
        }
        else
        {
            // Just arrived at a frame whose next stretch holds.
            applyFrame(current);
        }
    }
    else
    {
        if (m_frames.size() > 0)
        {
            applyFrame(m_frames.size() - 1);
        }
        ended = true;
    }
    if (ended)
    {
        detach();
    }
    if (m_running && (moved.looped || ended))
    {
        // A loop that cannot go on is an end, so the state applies its end animators.
        finish(static_cast<s32>(wholeMs(m_frameTime)), moved.looped && !moved.stuck);
    }
    // The owner may have started the animation again (a state that is its own next state): then
    // it is back on a scheduler and must not be dropped.
    return !ended || getScheduler() != nullptr;
}

bool CKeyFrameAnimator::stop(bool jumpToEnd, bool notify)
{
    if (jumpToEnd && m_frames.size() > 0 && static_cast<u32>(m_currentFrame) + 1 < m_frames.size())
    {
        applyFrame(m_frames.size() - 1);
    }
    return CAnimator::stop(jumpToEnd, notify);
}

// ---- Scene files ----

void CKeyFrameAnimator::readTimingAttributes(io::IXmlDocumentReader* reader)
{
    // "Period" and "TimeShift" in one pass over the element's attributes; of several attributes of
    // one name the first counts, as a lookup by name finds it.
    static const core::CStringW periodName(u"Period");
    static const core::CStringW timeShiftName(u"TimeShift");
    s32 period = -1;
    s32 timeShift = -1;
    const u32 attributes = reader->getAttributeCount();
    for (u32 a = 0; a < attributes && (period < 0 || timeShift < 0); ++a)
    {
        const core::CStringW& name = reader->getAttributeName(a);
        if (period < 0 && name == periodName)
        {
            period = static_cast<s32>(a);
        }
        else if (timeShift < 0 && name == timeShiftName)
        {
            timeShift = static_cast<s32>(a);
        }
    }
    setPeriod(period >= 0 ? reader->getAttributeInt(static_cast<u32>(period), DEFAULT_PERIOD_MS)
                          : DEFAULT_PERIOD_MS);
    m_timeShift = timeShift >= 0 ? reader->getAttributeInt(static_cast<u32>(timeShift), 0) : 0;
}

void CKeyFrameAnimator::readKeyFrame(io::IXmlDocumentReader* reader,
                                     const core::CSmallArray<const IPropertyData*, 4>& prototypes)
{
    // Made and filled in place: a frame copied in would copy its values.
    SKeyFrame& frame = m_frames.emplaceBack();
    const u32 count = prototypes.size();
    const SFrameAttributes found = findFrameAttributes(reader, count);
    frame.t =
        found.time >= 0 ? static_cast<u32>(reader->getAttributeInt64(static_cast<u32>(found.time), 0)) : 0;
    frame.g = found.goTo >= 0 ? reader->getAttributeInt(static_cast<u32>(found.goTo), -1) : -1;
    frame.i =
        found.interpolation >= 0 ? reader->getAttributeInt(static_cast<u32>(found.interpolation), -1) : -1;
    if (frame.i < -1 || frame.i > EASING_LAST)
    {
        frame.i = -1;
    }
    if (count != 0)
    {
        frame.values.reallocate(count);
    }
    // Each value is a copy of its property's, read from its text in property order; a value
    // without its attribute reads the empty text, and a property without a value has none.
    for (u32 j = 0; j < count; ++j)
    {
        IPropertyData* value = prototypes[j] != nullptr ? prototypes[j]->clone() : nullptr;
        if (value != nullptr)
        {
            const s32 at = found.valueAt(j);
            value->fromStringW(at >= 0 ? reader->getAttributeValue(static_cast<u32>(at))
                                       : core::CStringW::getEmpty());
        }
        frame.values.emplaceBack().reset(value);
    }
}

bool CKeyFrameAnimator::readXml(io::IXmlDocumentReader* reader, bool flag,
                                content::CContentManager* contentManager, const core::CStringW& elementNameIn)
{
    (void)flag;
    if (reader == nullptr)
    {
        return false;
    }
    // The caller may pass the reader's own node name, which changes as the reader moves on: that
    // one is copied.
    std::optional<core::CStringW> given;
    if (&elementNameIn == &reader->getNodeName())
    {
        given.emplace(elementNameIn);
    }
    const core::CStringW& elementName = given ? *given : elementNameIn;
    static const core::CStringW propertiesName(u"Properties");
    static const core::CStringW keyFrameName(u"KeyFrame");

    m_frames.clear();
    safeDrop(m_properties);
    m_stuckReported = false;
    readTimingAttributes(reader);

    // The values every frame copies and reads its texts into, in the order of the properties:
    // the current properties' own, which they hold while the frames are read.
    core::CSmallArray<const IPropertyData*, 4> prototypes;
    // A self-closing element has nothing inside; reading on would take the elements after it.
    if (!reader->isEmptyElement())
    {
        while (reader->read())
        {
            const io::EXmlNodeType type = reader->getNodeType();
            if (type == io::XNT_ELEMENT_END && reader->getNodeName() == elementName)
            {
                break;
            }
            if (type != io::XNT_ELEMENT)
            {
                continue;
            }
            const core::CStringW& name = reader->getNodeName();
            if (name == keyFrameName)
            {
                readKeyFrame(reader, prototypes);
            }
            else if (name == propertiesName)
            {
                CPropertyCollection* properties = new CPropertyCollection(contentManager);
                properties->readXml(reader, false, propertiesName);
                safeDrop(m_properties);
                m_properties = properties;
                prototypes.clear();
                for (u32 j = 0; j < properties->getCount(); ++j)
                {
                    prototypes.pushBack(properties->getAt(static_cast<s32>(j)).get());
                }
            }
        }
    }

    const u32 count = m_properties != nullptr ? m_properties->getCount() : 0;
    for (u32 k = 0; k < m_frames.size(); ++k)
    {
        if (m_frames[k].values.size() < count)
        {
            core::CString text("KeyFrame animator \"");
            text += m_name.str().cStr();
            text += "\": frame ";
            text.append(k);
            text += " has ";
            text.append(m_frames[k].values.size());
            text += " values for ";
            text.append(count);
            text += " properties; the properties without a value are left alone in that frame";
            core::CLogger::instance()->log(text, core::LogWarning);
        }
        if (k == 0)
        {
            continue;
        }
        const SKeyFrame& from = m_frames[k - 1];
        const SKeyFrame& to = m_frames[k];
        for (u32 j = 0; j < count && j < from.values.size() && j < to.values.size(); ++j)
        {
            if (from.values[j])
            {
                from.values[j]->prepareInterpolation(to.values[j].get());
            }
        }
    }
    return true;
}

bool CKeyFrameAnimator::writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                                 const core::CStringW& elementName)
{
    (void)contentManager;
    if (writer == nullptr)
    {
        return false;
    }
    core::CArray<core::CStringW> names;
    core::CArray<core::CStringW> values;
    appendCommonAttributes(names, values);
    if (getPeriod() != DEFAULT_PERIOD_MS)
    {
        names.pushBack(core::CStringW(u"Period"));
        values.pushBack(core::CStringW(getPeriod()));
    }
    if (m_timeShift != 0)
    {
        names.pushBack(core::CStringW(u"TimeShift"));
        values.pushBack(core::CStringW(m_timeShift));
    }
    writer->writeElement(elementName.cStr(), false, names, values);
    writer->writeLineBreak();

    if (m_properties != nullptr && m_properties->getCount() > 0)
    {
        m_properties->writeXml(writer, false, core::CStringW(u"Properties"), true);
    }
    for (u32 k = 0; k < m_frames.size(); ++k)
    {
        const SKeyFrame& frame = m_frames[k];
        if (frame.values.size() == 0)
        {
            continue;
        }
        names.clear();
        values.clear();
        names.pushBack(core::CStringW(u"t"));
        values.pushBack(core::CStringW(frame.t));
        if (frame.g != -1)
        {
            names.pushBack(core::CStringW(u"g"));
            values.pushBack(core::CStringW(frame.g));
        }
        if (frame.i != -1)
        {
            names.pushBack(core::CStringW(u"i"));
            values.pushBack(core::CStringW(frame.i));
        }
        for (u32 j = 0; j < frame.values.size(); ++j)
        {
            if (frame.values[j])
            {
                names.pushBack(valueAttributeName(j));
                values.pushBack(frame.values[j]->toStringW());
            }
        }
        writer->writeElement(u"KeyFrame", true, names, values);
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.cStr());
    writer->writeLineBreak();
    return true;
}

CAnimator* CKeyFrameAnimator::clone(CBaseNode* node, CSceneManager* sceneManager)
{
    (void)node;
    (void)sceneManager;
    CKeyFrameAnimator* copy = new CKeyFrameAnimator();
    copyBaseTo(copy);
    copy->m_timeShift = m_timeShift;
    copy->m_properties = m_properties != nullptr ? m_properties->clone() : nullptr;
    copy->m_frames = m_frames;
    return copy;
}

} // namespace krv::scene
