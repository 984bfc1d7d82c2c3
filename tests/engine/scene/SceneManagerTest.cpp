/*
 * Exercises the scene manager from outside: its event queue, how input and other events pass
 * through its scenes, the render order, and the task scheduler that a shown scene gets. The helper
 * classes write short words into an event log; a test acts, calls update where queued work must
 * run, and compares the joined log with one expected string. Posting only queues an event, and a
 * replaced scene stays until the next update. Objects are reference counted: a test owns what it
 * creates with new, the tree or queue adds a reference of its own, and the test then releases the
 * first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/properties/PropertyCollection.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatcher.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::test::EventLog;
using krv::test::joinLog;

namespace
{

// An event that carries a tag and tells when it is destroyed.
class CTagEvent : public CEvent
{
public:
    // Puts the event in the scene category, the one a CQueueProbe accepts from the start. The flag
    // behind destroyed must outlive the event, because the destructor writes to it.
    explicit CTagEvent(std::string tag, bool* destroyed = nullptr)
        : CEvent(EVENT_CATEGORY_SCENE), tag(std::move(tag)), destroyed(destroyed)
    {
    }
    ~CTagEvent() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    std::string tag;
    bool* destroyed;
};

// Logs the tags it receives; on "A" it posts "C" and then "D" to itself.
class CQueueProbe : public IEventHandler
{
public:
    CQueueProbe(EventLog& log, CSceneManager* manager, bool* destroyed = nullptr)
        : log(log), manager(manager), destroyed(destroyed)
    {
        // Node posts are checked against this mask, so a test can make them drop by switching the
        // probe to another category.
        setCategoryMask(EVENT_CATEGORY_SCENE);
    }
    ~CQueueProbe() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    bool onEvent(CEvent* event) override
    {
        // The cast is unchecked, so nothing but a CTagEvent may be sent to a probe.
        const std::string& tag = static_cast<CTagEvent*>(event)->tag;
        log.push_back(tag);
        if (tag == "A")
        {
            // Both posts go in front of what still waits, so the later one is delivered first:
            // with B waiting, the queue becomes C B and then D C B.
            post("C");
            post("D");
        }
        return true;
    }
    void post(const char* tag)
    {
        CTagEvent* event = new CTagEvent(tag);
        manager->postEvent(this, EVENT_PHASE_SELF, event);
        // The queue holds its own reference by now, so giving up this one leaves the event alive
        // until its delivery.
        event->release();
    }

    EventLog& log;
    // Held without a reference, so the manager must still exist whenever post is called.
    CSceneManager* manager;
    bool* destroyed;
};

// A drawable stand-in: one render entry with the given texture key at its depth, and its render
// writes its name.
class CDrawNode : public CBaseNode
{
public:
    CDrawNode(EventLog& log, const char* name, f32 z, std::uintptr_t key, CBaseNode* parent)
        : CBaseNode(content::SContentKey(), parent, nullptr), log(log), key(key)
    {
        setName(CNameId(CString(name)));
        setPositionZ(z);
    }
    void collectRenderables(RenderList& list) override
    {
        // Returning here also skips the loop over the children, so a hidden node takes its whole
        // subtree out of the list.
        if (!isVisible())
            return;
        // The depth below comes from the absolute matrix, so a stale one must be refreshed first.
        // Parents are collected before their children, so a child at 1 under a parent at 5 ends up
        // at 6.
        if (isTransformDirty())
            updateAbsoluteTransformation();
        SRenderEntry entry;
        entry.node = this;
        // The key is a small number and not the address of a texture, so it may be compared but
        // never dereferenced.
        entry.batchKey = reinterpret_cast<video::ITexture*>(key);
        // Element 14 of the matrix is its z translation.
        entry.depth = getAbsoluteTransformation()[14];
        // The node goes in before its children, which gives the parent-first order that the log
        // shows while sorting by depth is off.
        list.pushBack(entry);
        for (u32 i = 0; i < getChildCount(); ++i)
            getChild(i)->collectRenderables(list);
    }
    void render(video::IVideoDriver*, void*) override { log.push_back(getName().str().cStr()); }

    EventLog& log;
    std::uintptr_t key;
};

// Replaces the batch calls with words in the log and does not call the base versions, so the log
// shows where a batch opens, flushes and closes between the names of the drawn nodes.
class CLoggingBatcher : public video::CQuadBatcher
{
public:
    CLoggingBatcher(video::IVideoDriver* driver, EventLog& log) : video::CQuadBatcher(driver), log(log) {}
    void begin() override { log.push_back("begin"); }
    void end() override { log.push_back("end"); }
    void flush() override { log.push_back("flush"); }
    EventLog& log;
};

// A null driver that hands out the logging batcher. It owns the batcher through the reference that
// new gives and drops it in the destructor, so the batcher must not be used after the driver is
// gone unless someone else holds a reference.
class CBatchLogDriver : public video::CNullVideoDriver
{
public:
    explicit CBatchLogDriver(EventLog& log)
        : video::CNullVideoDriver(core::CDimension2d(800, 600), 32, nullptr),
          batcher(new CLoggingBatcher(this, log))
    {
    }
    ~CBatchLogDriver() override { batcher->release(); }
    video::CQuadBatcher* getQuadBatcher() override { return batcher; }
    CLoggingBatcher* batcher;
};

// Returns a scene without parent or manager, with one reference that the caller must release. That
// reference also lets a test query the scene after the manager has dropped it.
CSceneNode* newScene(const char* name)
{
    CSceneNode* scene = new CSceneNode(content::SContentKey(), nullptr, nullptr);
    scene->setName(CNameId(CString(name)));
    return scene;
}

using SceneManagerTest = test::SceneManagerFixture;

} // namespace

// The kind check accepts the class's own id, 23, and also 0, but not 6. The mask is compared after
// an AND with 0x2F, so those five bits must be set while further bits are ignored.
TEST_F(SceneManagerTest, TheDeviceCreatesAnEmptyManagerThatRunsOnEveryUpdate)
{
    EXPECT_EQ(manager->getClassId(), 23);
    EXPECT_TRUE(manager->isKindOf(23));
    EXPECT_TRUE(manager->isKindOf(0));
    EXPECT_FALSE(manager->isKindOf(6));
    EXPECT_EQ(manager->getClassName(), core::CStringW(u"SceneManager"));
    EXPECT_EQ(manager->getPeriod(), 0);
    EXPECT_EQ(manager->getCategoryMask() & 0x2Fu, 0x2Fu);
    EXPECT_EQ(manager->getActiveScene(), nullptr);
    EXPECT_EQ(manager->getTemplateCollection(), nullptr);
    EXPECT_FALSE(manager->getSortByDepth());
}

// Delivery starts with A, whose handler queues C and D ahead of B, hence A D C B. A single update
// also delivers what was posted during it, and the second update shows that nothing comes twice.
TEST_F(SceneManagerTest, QueueDeliversInPostingOrderAndPostsDuringDeliveryComeNextLastFirst)
{
    CQueueProbe probe(log, manager);
    probe.post("A");
    probe.post("B");
    EXPECT_EQ(manager->getQueuedEventCount(), 2u);
    EXPECT_TRUE(log.empty());
    update(10);
    EXPECT_EQ(takeLog(), "A D C B");
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);
    update(10);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(SceneManagerTest, AHandlerReleasedWhileItsEventWaitsIsNotCalled)
{
    bool probeDestroyed = false;
    bool eventDestroyed = false;
    CQueueProbe* probe = new CQueueProbe(log, manager, &probeDestroyed);
    CTagEvent* event = new CTagEvent("late", &eventDestroyed);
    manager->postEvent(probe, EVENT_PHASE_SELF, event);
    event->release();
    // After both releases the queue is the sole owner of the handler and the event, so the update
    // below has to destroy both.
    probe->release();
    // The queue keeps it until the delivery, which lets it go without calling it.
    EXPECT_FALSE(probeDestroyed);
    update(10);
    EXPECT_TRUE(probeDestroyed);
    EXPECT_TRUE(eventDestroyed);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(SceneManagerTest, ANodeRemovedWhileItsNotificationWaitsIsNotCalled)
{
    CSceneNode* scene = newScene("s");
    record(scene, "s", {CEventSceneNotifyPress::staticTypeId()});
    CControlNode* control = new CControlNode(content::SContentKey(), scene, nullptr);
    // From here the scene holds the only reference, so once the control is removed nothing but the
    // waiting post keeps it alive.
    control->release();
    record(control, "control", {CEventSceneNotifyPress::staticTypeId()});
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    scene->release();

    CEventSceneNotifyPress* press = new CEventSceneNotifyPress(control);
    control->postEvent(control, EVENT_PHASE_SELF_THEN_PARENT, press);
    scene->removeChild(control);
    update(10);
    // The scene records this event type too, so the empty log also shows that the notification
    // does not climb on to it from the removed control.
    EXPECT_EQ(takeLog(), "");

    // While it is in the tree the same notification reaches it and climbs to the scene.
    CControlNode* kept = new CControlNode(content::SContentKey(), scene, nullptr);
    kept->release();
    record(kept, "kept", {CEventSceneNotifyPress::staticTypeId()});
    // The same event object is posted a second time, which works because the test gives up its own
    // reference only after this call.
    kept->postEvent(kept, EVENT_PHASE_SELF_THEN_PARENT, press);
    press->release();
    update(10);
    // An entry is the recorder's name and the event's type id, here 67 for the press notification,
    // in the order the event climbs.
    EXPECT_EQ(takeLog(), "kept:67 s:67");
}

// A node's post is dropped without a sign in three cases: the node has no manager, the target's
// mask lacks the event's category, or the target is null. The queue count shows this before
// anything is delivered.
TEST_F(SceneManagerTest, NodesPostOnlyWithAManagerAndAMatchingMask)
{
    CQueueProbe probe(log, manager);
    CBaseNode* loose = new CBaseNode(content::SContentKey(), nullptr, nullptr);
    CTagEvent* event = new CTagEvent("x");
    loose->postEvent(&probe, EVENT_PHASE_SELF, event);
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);

    CSceneNode* scene = newScene("s");
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    scene->release();
    // Runs whatever showing the scene may have left waiting, so that the counts below start at 0.
    update(10);
    CBaseNode* child = new CBaseNode(content::SContentKey(), scene, nullptr);
    child->release();

    probe.setCategoryMask(EVENT_CATEGORY_MOUSE);
    child->postEvent(&probe, EVENT_PHASE_SELF, event);
    child->postEvent(nullptr, EVENT_PHASE_SELF, event);
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);
    probe.setCategoryMask(EVENT_CATEGORY_SCENE);
    child->postEvent(&probe, EVENT_PHASE_SELF, event);
    EXPECT_EQ(manager->getQueuedEventCount(), 1u);
    // To the parent: the scene, whose mask takes scene events.
    record(scene, "scene", {0});
    // The one event object now waits twice, for the probe and for the scene, and the queue counts
    // it twice.
    child->postEventToParent(EVENT_PHASE_SELF, event);
    EXPECT_EQ(manager->getQueuedEventCount(), 2u);
    update(10);
    EXPECT_EQ(takeLog(), "x scene:0");
    event->release();
    loose->release();
}

TEST_F(SceneManagerTest, DestructionReleasesQueuedEventsAndSchedulersWithoutDelivering)
{
    bool eventDestroyed = false;
    CQueueProbe probe(log, manager);
    CSceneNode* scene = newScene("s");
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    EXPECT_EQ(device->getHandlerPriority(scene->getTaskScheduler()), 1000);
    // This count includes the manager and the scene's scheduler. Below, one manager leaves and
    // another comes, so the only difference left is the lost scheduler: handlers - 1.
    const u32 handlers = device->getHandlerCount();
    CTagEvent* event = new CTagEvent("never", &eventDestroyed);
    manager->postEvent(&probe, EVENT_PHASE_SELF, event);
    event->release();

    device->removeEventHandler(manager);
    manager->setTaskScheduler(nullptr);
    manager->release();
    // The fixture's member is filled again, since the old pointer is dead after the release.
    manager = device->createSceneManager();
    device->addEventHandler(manager, 2);
    EXPECT_TRUE(eventDestroyed);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(device->getHandlerCount(), handlers - 1);
    // The test's own reference keeps the scene alive, so it can be asked whether the manager cut
    // its links to it when it was destroyed.
    EXPECT_EQ(scene->getTaskScheduler(), nullptr);
    EXPECT_EQ(scene->getParent(), nullptr);
    scene->release();
}

// Children are asked before their scene and the last added comes first, hence top, bottom, second.
// No recorder handles the event, so it reaches all three and send returns false.
TEST_F(SceneManagerTest, InputReachesOnlyTheActiveSceneChildrenFirst)
{
    CSceneNode* first = newScene("first");
    CSceneNode* second = newScene("second");
    // Recording only this type keeps the events of showing a scene, such as the attach event, out
    // of the log.
    const std::vector<s32> mouse = {CEventInputMouseLeftDown::staticTypeId()};
    CControlNode* bottom = new CControlNode(content::SContentKey(), second, nullptr);
    CControlNode* top = new CControlNode(content::SContentKey(), second, nullptr);
    record(first, "first", mouse);
    record(second, "second", mouse);
    record(bottom, "bottom", mouse);
    record(top, "top", mouse);

    // No active scene: input is left to the handlers after the manager.
    EXPECT_FALSE(device->send(new CEventInputMouseLeftDown(5, 5)));
    EXPECT_EQ(takeLog(), "");

    ASSERT_TRUE(manager->setScene(first, CNameId(CString("NoTransTo"))));
    ASSERT_TRUE(
        manager->navigate(first, second, CNameId(CString("NoTransTo")), CNameId(CString("NoTransTo")), 1));
    EXPECT_EQ(manager->getActiveScene(), second);
    EXPECT_FALSE(device->send(new CEventInputMouseLeftDown(5, 5)));
    EXPECT_EQ(takeLog(), "top:27 bottom:27 second:27");

    // An active scene that is no longer the manager's child gets nothing.
    second->addReference();
    manager->removeChild(second);
    EXPECT_FALSE(device->send(new CEventInputMouseLeftDown(5, 5)));
    EXPECT_EQ(takeLog(), "");
    manager->addChild(second);
    second->release();

    first->release();
    second->release();
    bottom->release();
    top->release();
}

// Unlike input, these events go to both scenes and not just the active one, in the order the
// scenes were added: a before b.
TEST_F(SceneManagerTest, OtherEventsWalkTheScenesFirstToLastAndStopAtAnInnerManager)
{
    CSceneNode* a = newScene("a");
    CSceneNode* b = newScene("b");
    record(a, "a", {CEventSceneAttach::staticTypeId(), CEventSceneTemplatesChange::staticTypeId()});
    record(b, "b", {CEventSceneAttach::staticTypeId(), CEventSceneTemplatesChange::staticTypeId()});
    ASSERT_TRUE(manager->setScene(a, CNameId(CString("NoTransTo"))));
    ASSERT_TRUE(manager->navigate(a, b, CNameId(CString("NoTransTo")), CNameId(CString("NoTransTo")), 1));
    EXPECT_EQ(takeLog(), "a:42 b:42");

    CTemplateCollectionNode* collection =
        new CTemplateCollectionNode(content::SContentKey(), nullptr, nullptr);
    manager->setTemplateCollection(collection);
    EXPECT_EQ(takeLog(), "a:43 b:43");
    EXPECT_EQ(manager->getTemplateCollection(), collection);
    // One reference is the test's and one the manager's. Clearing the collection gives the second
    // back and sends no change event to the scenes.
    EXPECT_EQ(collection->getReferenceCount(), 2);
    manager->setTemplateCollection(nullptr);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(collection->getReferenceCount(), 1);

    // A manager inside another's tree keeps 42 to 44 out of its own tree.
    CSceneManager* inner = new CSceneManager(content::SContentKey(), nullptr, manager);
    CSceneNode* innerScene = newScene("inner");
    record(innerScene, "inner",
           {CEventSceneAttach::staticTypeId(), CEventSceneTemplatesChange::staticTypeId()});
    ASSERT_TRUE(inner->setScene(innerScene, CNameId(CString("NoTransTo"))));
    EXPECT_EQ(takeLog(), "inner:42");
    // The inner scene records 43 as well, so the empty log after this call shows that the inner
    // manager held the change back.
    inner->setTemplateCollection(collection);
    EXPECT_EQ(takeLog(), "");

    // At the top of a tree an event that climbs unhandled counts as handled.
    CEventSceneNotifyPress* press = new CEventSceneNotifyPress(nullptr);
    EXPECT_TRUE(manager->propagateUp(EVENT_PHASE_SELF_THEN_PARENT, press));
    press->release();

    collection->release();
    innerScene->release();
    inner->release();
    a->release();
    b->release();
}

TEST_F(SceneManagerTest, RenderDrawsInTreeOrderOrByDepthInOneBatch)
{
    // The nodes refer to this log and stay in the manager's tree after the test body ends, so a
    // draw node must not write to it on destruction.
    EventLog drawn;
    CBatchLogDriver driver(drawn);
    // Without children the batch is still opened and closed.
    manager->render(&driver);
    EXPECT_EQ(joinLog(drawn), "flush begin end");
    drawn.clear();
    manager->render(nullptr);
    EXPECT_TRUE(drawn.empty());

    CSceneNode* scene = newScene("s");
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    scene->release();
    // The absolute depths are back 5, backChild 5 + 1 = 6, front 1 and same 1. The tie at 1 is
    // settled by the keys: same has 1 and front has 2, so same is drawn first.
    CDrawNode* back = new CDrawNode(drawn, "back", 5.0f, 2, scene);
    (new CDrawNode(drawn, "backChild", 1.0f, 1, back))->release();
    CDrawNode* front = new CDrawNode(drawn, "front", 1.0f, 2, scene);
    CDrawNode* same = new CDrawNode(drawn, "same", 1.0f, 1, scene);

    manager->render(&driver);
    EXPECT_EQ(joinLog(drawn), "flush begin back backChild front same end");
    drawn.clear();

    // By absolute depth (the child's adds its parent's), equal depths by texture key.
    manager->setSortByDepth(true);
    manager->render(&driver);
    EXPECT_EQ(joinLog(drawn), "flush begin same front back backChild end");
    drawn.clear();

    // A manager inside the tree stands for its whole tree with one entry at its depth.
    CSceneManager* inner = new CSceneManager(content::SContentKey(), nullptr, nullptr);
    CSceneNode* innerScene = newScene("innerScene");
    ASSERT_TRUE(inner->setScene(innerScene, CNameId(CString("NoTransTo"))));
    innerScene->release();
    (new CDrawNode(drawn, "innerDraw", 0.0f, 1, innerScene))->release();
    // Depth 3 places the inner manager between front at 1 and back at 5. Its own flush, begin and
    // end then appear nested inside the outer batch.
    inner->setPositionZ(3.0f);
    scene->addChild(inner);
    manager->render(&driver);
    EXPECT_EQ(joinLog(drawn), "flush begin same front flush begin innerDraw end back backChild end");
    drawn.clear();
    inner->release();
    back->release();
    front->release();
    same->release();
}

// The group's children are drawn between two flushes of their own, which keeps them apart from the
// rest of the batch. Unsorted they follow the tree, deep then shallow; sorted, depth 1 comes
// before depth 9.
TEST_F(SceneManagerTest, AClippingGroupSortsItsChildrenByTheManagersSetting)
{
    EventLog drawn;
    CBatchLogDriver driver(drawn);
    CSceneNode* scene = newScene("s");
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    scene->release();
    CBaseNode* group = new CBaseNode(content::SContentKey(), scene, nullptr);
    CPropertyCollection properties;
    properties.setBool(CString("ChildrenClipped"), true);
    // The clipping flag is read from the collection during this call, so the property has to be
    // set before it.
    group->deserialize(&properties);
    ASSERT_TRUE(group->getChildrenClipped());
    (new CDrawNode(drawn, "deep", 9.0f, 1, group))->release();
    (new CDrawNode(drawn, "shallow", 1.0f, 1, group))->release();

    manager->render(&driver);
    EXPECT_EQ(joinLog(drawn), "flush begin flush deep shallow flush end");
    drawn.clear();
    manager->setSortByDepth(true);
    manager->render(&driver);
    EXPECT_EQ(joinLog(drawn), "flush begin flush shallow deep flush end");
    group->release();
}

// The handler count follows the schedulers: one more with the first scene, two more while both
// scenes are children, and one more again after the update has removed the first.
TEST_F(SceneManagerTest, EachShownSceneHasItsOwnSchedulerUntilItIsRemoved)
{
    CSceneNode* first = newScene("first");
    const u32 handlers = device->getHandlerCount();
    ASSERT_TRUE(manager->setScene(first, CNameId(CString("NoTransTo"))));
    core::ITaskScheduler* firstScheduler = first->getTaskScheduler();
    ASSERT_NE(firstScheduler, nullptr);
    EXPECT_EQ(device->getHandlerPriority(firstScheduler), 1000);
    EXPECT_EQ(getSceneTaskScheduler(first), firstScheduler);
    EXPECT_EQ(device->getHandlerCount(), handlers + 1);

    CSceneNode* second = newScene("second");
    ASSERT_TRUE(manager->setScene(second, CNameId(CString("NoTransTo"))));
    second->release();
    // The first scene stays a child until the next delivery.
    EXPECT_EQ(first->getParent(), manager);
    EXPECT_EQ(device->getHandlerCount(), handlers + 2);
    update(10);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getTaskScheduler(), nullptr);
    EXPECT_EQ(device->getHandlerCount(), handlers + 1);
    EXPECT_EQ(manager->getChildCount(), 1u);
    first->release();
}

TEST_F(SceneManagerTest, ASceneShownAgainBeforeItsRemovalStaysWithOneScheduler)
{
    CSceneNode* scene = newScene("again");
    record(scene, "again");
    // Taken before the scene is first shown, so handlers + 1 further down means that exactly one
    // scene scheduler is registered.
    const u32 handlers = device->getHandlerCount();
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    update(10);
    // Discards what the first showing logged, so the last check covers the second one alone.
    takeLog();
    core::ITaskScheduler* before = scene->getTaskScheduler();
    // Keeps the old scheduler readable after the scene has dropped it. A count of 1 then proves
    // that this is the last reference.
    before->addReference();

    // Listed for removal by the second call and shown again by it: the earlier scheduler is
    // unregistered and let go.
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    EXPECT_FALSE(manager->isPendingRemoval(scene));
    EXPECT_NE(scene->getTaskScheduler(), before);
    EXPECT_FALSE(device->hasHandler(before));
    EXPECT_EQ(before->getReferenceCount(), 1);
    before->release();
    EXPECT_EQ(device->getHandlerCount(), handlers + 1);
    update(10);
    EXPECT_EQ(scene->getParent(), manager);
    EXPECT_EQ(manager->getActiveScene(), scene);
    EXPECT_EQ(device->getHandlerCount(), handlers + 1);
    EXPECT_EQ(takeLog(), "again:45+ again:47+ again:45+ again:47+ again:46+");
    scene->release();
}

namespace
{

// Runs a callback from its scheduler until the callback says it is done.
class CCallbackTask : public core::ITask
{
public:
    explicit CCallbackTask(std::function<bool()> callback) : m_callback(std::move(callback)) {}
    // Returns true whatever the callback says, so it is m_done and not the result that ends the
    // work.
    bool execute(u32) override
    {
        // A callback that returned false is tried again on the next run; after true it is not
        // called any more, even if the scheduler still runs the task.
        if (!m_done)
            m_done = m_callback();
        return true;
    }

private:
    std::function<bool()> m_callback;
    bool m_done = false;
};

} // namespace

// Showing the shown scene again from a task of its own scheduler replaces that scheduler while
// it ticks: the tick ends on the old one, which goes only afterwards.
TEST_F(SceneManagerTest, ASceneShownAgainFromItsOwnSchedulerOutlivesTheTick)
{
    CSceneNode* scene = newScene("again");
    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    update(10);
    // No reference is taken, so after the swap this pointer serves only for comparing addresses,
    // as the scheduler may be gone.
    core::ITaskScheduler* first = scene->getTaskScheduler();
    ASSERT_NE(first, nullptr);
    bool shown = false;
    // Once the scene has arrived, when it can be shown again.
    CCallbackTask* task =
        new CCallbackTask([&] { return shown = manager->setScene(scene, CNameId(CString("NoTransTo"))); });
    // The task sits in the very scheduler that its callback replaces. The assignment in the
    // callback both sets shown and passes on the result, so a refused setScene leads to another
    // try.
    first->addTask(task);
    update(10, 5);
    EXPECT_TRUE(shown);
    EXPECT_NE(scene->getTaskScheduler(), nullptr);
    EXPECT_NE(scene->getTaskScheduler(), first);
    update(10);
    EXPECT_EQ(manager->getActiveScene(), scene);
    task->release();
    scene->release();
}

// Uses plain TEST because the fixture works with a device, and the point here is that destroying a
// manager and its scene must not create one.
TEST(SceneManagerWithoutDevice, DestructionMakesNoDevice)
{
    // A device left over from elsewhere would make the final check meaningless, so the test stops
    // here if there is one.
    ASSERT_EQ(CDevice::getExistingInstance(), nullptr);
    CSceneManager* manager = new CSceneManager(content::SContentKey(), nullptr, nullptr);
    CSceneNode* scene = new CSceneNode(content::SContentKey(), manager, manager);
    // Leaves the manager as the scene's only owner, so releasing the manager destroys both.
    scene->release();
    manager->release();
    EXPECT_EQ(CDevice::getExistingInstance(), nullptr);
}
