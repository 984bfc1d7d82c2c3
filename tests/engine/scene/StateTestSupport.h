/*
 * Shared helpers for the node state and animator tests. Nodes turn the state events they hear into
 * short texts in one common list, and the fixture gives them a scene with its own scheduler and
 * hands that list out to the test. A hand-driven probe stands in where a test needs an animator
 * that runs until told otherwise. Further helpers read and write animators as XML and capture log
 * output.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TaskScheduler.h"
#include "tests/engine/properties/PropertyXmlSupport.h"

namespace krv::test
{

// The events the test nodes heard, in order, as short texts ("76 A@n", "80 child:A@parent", ...).
inline std::vector<std::string>& heardEvents()
{
    // A static inside an inline function is one object for the whole program, so every test source
    // that includes this header shares the same list.
    static std::vector<std::string> events;
    return events;
}

inline std::string nameOf(core::CNameId id)
{
    // The length is passed along, so the copy doesn't depend on a terminating null.
    return std::string(id.str().cStr(), id.str().length());
}

// A node that records the state events it hears and has one float property, "Alpha", besides the
// base node's. A handler may be set to take the state-finish notification (80).
class CStateTestNode : public scene::CBaseNode
{
public:
    // Without a parent the caller owns the new node and must release it. With a parent the
    // creation reference is given up here, so the pointer is valid only while the parent keeps the
    // node.
    explicit CStateTestNode(const char* name, scene::CBaseNode* parent = nullptr)
        : scene::CBaseNode(content::SContentKey(nullptr, u""), parent, nullptr)
    {
        setName(core::CNameId(name));
        if (parent != nullptr)
            release(); // the parent's list owns the node
    }

    const PropertyAccessorTable& getPropertyAccessors() const override
    {
        // Built once, at the first call, from the base node's table plus "Alpha". All nodes of
        // this type share it, so it must not hold anything that belongs to a single node.
        static const PropertyAccessorTable table = buildPropertyAccessors(
            scene::CBaseNode::getPropertyAccessors(), {{"Alpha", &setAlpha, &getAlpha}});
        return table;
    }

    bool onEvent(CEvent* event) override
    {
        // Recording comes first, so a notification taken by the next check still appears in the
        // list.
        record(event);
        // Returning true here keeps the event from the base node's own handling.
        if (takeNotifyFinish && event->getTypeId() == CEventSceneNotifyStateFinish::staticTypeId())
            return true;
        return scene::CBaseNode::onEvent(event);
    }

    f32 alpha = 0.0f;
    bool takeNotifyFinish = false;

private:
    // The cases are event type ids, and each cast relies on its id belonging to that event class.
    // Ids not listed leave no text. A looping finish at 20 ms on node "n" becomes "75 20 loop@n".
    void record(CEvent* event)
    {
        const std::string self = "@" + nameOf(getName());
        switch (event->getTypeId())
        {
            case 75:
            {
                CEventSceneAnimatorFinish* e = static_cast<CEventSceneAnimatorFinish*>(event);
                heardEvents().push_back("75 " + std::to_string(e->timeMs) + (e->flag ? " loop" : "") + self);
                break;
            }
            case 76:
                heardEvents().push_back("76 " +
                                        nameOf(static_cast<CEventSceneStateStart*>(event)->stateName) + self);
                break;
            case 77:
            {
                CEventSceneStateFinish* e = static_cast<CEventSceneStateFinish*>(event);
                heardEvents().push_back("77 " + nameOf(e->stateName) + (e->stopped ? " stopped" : "") + self);
                break;
            }
            case 78:
                recordNodeState(static_cast<CEventSceneNotifyStateStart*>(event), self);
                break;
            case 80:
                recordNodeState(static_cast<CEventSceneNotifyStateFinish*>(event), self);
                break;
            case 82:
                recordNodeState(static_cast<CEventSceneNotifyGroupStateStart*>(event), self);
                break;
            case 84:
                recordNodeState(static_cast<CEventSceneNotifyGroupStateFinish*>(event), self);
                break;
            default:
                break;
        }
    }

    // Works for any event type with a node and a stateName. The name before the colon is the node
    // the event is about, the one after "@" is the node that heard it; the two differ when a
    // parent hears of its child.
    template <class E>
    static void recordNodeState(E* event, const std::string& self)
    {
        heardEvents().push_back(std::to_string(event->getTypeId()) + " " + nameOf(event->node->getName()) +
                                ":" + nameOf(event->stateName) + self);
    }

    // A null value or one of another type sets alpha to 0 instead of keeping the old number.
    static void setAlpha(IObjectWithProperties* object, const CPropertyDataPtr& value)
    {
        static_cast<CStateTestNode*>(object)->alpha =
            value && value->getTypeId() == EPT_FLOAT
                ? static_cast<CPropertyDataFloat*>(value.get())->getValue()
                : 0.0f;
    }
    static CPropertyDataPtr getAlpha(const IObjectWithProperties* object)
    {
        // Each call makes a new value object, so what the caller gets is a snapshot and does not
        // follow later changes of alpha.
        return CPropertyDataPtr(new CPropertyDataFloat(static_cast<const CStateTestNode*>(object)->alpha));
    }
};

// Nodes are put into a scene of their own, outside any manager, whose scheduler is the test's.
class CSceneSchedulerFixture : public ::testing::Test
{
protected:
    CSceneSchedulerFixture() : m_scene(new scene::CSceneNode(content::SContentKey(), nullptr, nullptr))
    {
        // The list outlives each test, so it is emptied both here and in the destructor to keep
        // tests independent of each other.
        heardEvents().clear();
        m_scene->setTaskScheduler(&scheduler);
    }
    ~CSceneSchedulerFixture() override
    {
        // The scene is given the address of a member of this fixture, so it is detached from the
        // scheduler before it is released. Members are destroyed only after this body, so the
        // scheduler still exists at this point.
        m_scene->setTaskScheduler(nullptr);
        m_scene->release();
        heardEvents().clear();
    }

    scene::CSceneNode* scene() { return m_scene; }
    void putInScene(scene::CBaseNode* node) { node->setSceneManager(nullptr, scene()); }

    // Events heard since the last call.
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> events;
        // The swap hands the recorded texts over and leaves the shared list empty in one step.
        events.swap(heardEvents());
        return events;
    }

    core::CTaskScheduler scheduler;

private:
    scene::CSceneNode* m_scene;
};

// Captures the log lines (standard output) written while it lives.
class CLogLines
{
public:
    CLogLines() { ::testing::internal::CaptureStdout(); }
    ~CLogLines()
    {
        // The test library allows one capture of standard output at a time, so a capture nobody
        // took must still be ended here or the next one would fail.
        if (!m_taken)
            ::testing::internal::GetCapturedStdout();
    }
    // Ends the capture, so it may be called only once per object, and output written afterwards is
    // not caught.
    std::string take()
    {
        m_taken = true;
        // Text still in the C library's buffer would otherwise be missing from the result.
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

private:
    bool m_taken = false;
};

// An animator whose running, stopping and setting the tests watch and drive by hand.
class CProbeAnimator : public scene::CAnimator
{
public:
    // Both pointers are kept as they are, not copied, so the list and the label text must outlive
    // the probe and its clones. Without a list nothing is noted.
    explicit CProbeAnimator(std::vector<std::string>* log = nullptr, const char* label = "probe")
        : log(log), label(label)
    {
    }

    void setTime(f32 timeMs, bool apply) override
    {
        // The time is cut to whole milliseconds: 12.7 with apply set is noted as "probe setTime 12
        // apply".
        note("setTime " + std::to_string(static_cast<int>(timeMs)) + (apply ? " apply" : ""));
    }
    f32 getTime() const override { return 0.0f; }
    s32 getDuration() const override { return 0; }
    bool stop(bool jumpToEnd, bool notify) override
    {
        // Noted before the base class acts, so the entry stands ahead of anything the stop itself
        // sets off.
        note(std::string("stop") + (jumpToEnd ? " jump" : "") + (notify ? " notify" : ""));
        return scene::CAnimator::stop(jumpToEnd, notify);
    }
    bool readXml(io::IXmlDocumentReader*, bool, content::CContentManager*, const core::CStringW&) override
    {
        return true;
    }
    bool writeXml(io::IXmlDocumentWriter*, content::CContentManager*, const core::CStringW&) override
    {
        return true;
    }
    CAnimator* clone(scene::CBaseNode*, scene::CSceneManager*) override
    {
        // The clone writes to the same list under the same label, so its entries can't be told
        // apart from those of the original.
        CProbeAnimator* copy = new CProbeAnimator(log, label);
        copy->setName(getName());
        return copy;
    }
    // Runs until the test ends it.
    bool execute(u32) override { return true; }

    std::vector<std::string>* log;
    const char* label;

private:
    void note(const std::string& what)
    {
        if (log != nullptr)
            log->push_back(std::string(label) + " " + what);
    }
};

// An animator of kind A read from the XML text's first element, as a node state hands it over.
template <class A>
A* readAnimator(const std::string& xml, bool* result = nullptr)
{
    // The caller owns the returned animator and must release it. It is returned even when reading
    // failed; pass result to learn which it was.
    A* animator = new A();
    io::CXmlDocumentReader* reader = readerOnFirstElement(xml);
    // The expected element name is taken from the text itself, so this helper accepts Animator,
    // StartAnimator or EndAnimator alike and can't show a name mismatch.
    const core::CStringW element = reader->getNodeName();
    const bool read = animator->readXml(reader, false, nullptr, element);
    if (result != nullptr)
        *result = read;
    reader->release();
    return animator;
}

// What the animator writes under the element name, as UTF-16 text.
inline std::u16string writtenAnimator(scene::CAnimator* animator, const char16_t* element = u"Animator")
{
    CWrittenXml written;
    animator->writeXml(written.writer, nullptr, core::CStringW(element));
    return written.units();
}

inline std::string narrow(const std::u16string& text)
{
    // Each 16-bit unit is cut to one char, so the text is kept faithfully only where it is plain
    // ASCII.
    return std::string(text.begin(), text.end());
}

} // namespace krv::test
