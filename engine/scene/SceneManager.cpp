/*
 * Keeps scenes as children of one root node and drives them from the update of its own task.
 * Events posted for later wait in a linked queue that holds references. Each update dispatches
 * them until the queue is empty and only then removes the nodes listed for removal, so no listed
 * child is taken away between two handlers. Scene schedulers live in a map beside the child list,
 * which is why they are stopped and released before their scene goes. Input walks down to the
 * active scene alone, and drawing collects, optionally sorts and batches the children's drawables.
 */
#include "engine/scene/SceneManager.h"

#include <new>

#include "engine/core/EngineServices.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/scene/TaskSchedulerSource.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

CSceneManager::CSceneManager(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
    // Categories are added to those of the base node, because both event walks skip a node whose
    // mask lacks the event's category.
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_KEYBOARD | EVENT_CATEGORY_MOUSE |
                    EVENT_CATEGORY_SCENE);
    // The queue is delivered on every update.
    setPeriod(0);
}

CSceneManager::~CSceneManager()
{
    // Waiting events are let go undelivered, so no handler runs while the manager is being taken
    // apart.
    releaseQueue();

    // The schedulers go before the children: the map's keys are plain pointers, and the loop still
    // calls into each scene.
    ITaskSchedulerSource* source = CEngineServices::instance().getTaskSchedulerSource();
    for (auto it = m_sceneSchedulers.begin(); it != m_sceneSchedulers.end(); ++it)
    {
        if (source != nullptr)
        {
            source->stopTaskScheduler(it.getNode()->value);
        }
        // A scene kept alive elsewhere must not reach the released scheduler.
        it.getNode()->key->setTaskScheduler(nullptr);
        // Ends the reference kept since createSceneTaskScheduler, after the source has stopped
        // ticking the scheduler.
        it.getNode()->value->release();
    }
    m_sceneSchedulers.clear();
    m_activeScene = nullptr;
    m_history.clear();

    removeAllChildren();
    // Every listed node was a child and is gone with the children; their schedulers are released.
    m_pendingRemovals.clear();
    safeDrop(m_templateCollection);
    detach();
}

CEventHandlerTable& CSceneManager::getEventTable()
{
    // Built once, on the first call, from the base class's table plus this class's own handler.
    static CEventHandlerTable table(CBaseNode::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CSceneManager::OnEventSceneNotifyGroupStateFinish>(); });
    return table;
}

// ---- Class information ----

const core::CStringW& CSceneManager::getClassName() const
{
    static const core::CStringW name(u"SceneManager");
    return name;
}

CBaseNode* CSceneManager::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CSceneManager>(parent, sceneManager);
}

// ---- Deferred events ----

void CSceneManager::postEvent(IEventHandler* handler, s32 phase, CEvent* event)
{
    // Nothing is queued and no reference is taken for a null handler or event.
    if (handler == nullptr || event == nullptr)
    {
        return;
    }
    SQueuedEvent* entry = new SQueuedEvent;
    entry->handler = handler;
    entry->phase = phase;
    entry->event = event;
    event->addReference();
    // A reference on the manager itself would keep it alive through its own queue.
    if (handler != static_cast<IEventHandler*>(this))
    {
        handler->addReference();
    }
    // Delivery takes entries from the tail: while idle new entries queue up at the head (first
    // posted, first delivered); during a delivery they go to the tail and come out next.
    if (m_deliveringQueue)
    {
        // Example: A and B posted while idle leave B at the head and A at the tail, so A is
        // delivered first. If A's handler posts C, C goes behind the tail and is delivered before
        // B. If it posts C and then D, D comes out before C.
        entry->previous = m_queueTail;
        if (m_queueTail != nullptr)
        {
            m_queueTail->next = entry;
        }
        m_queueTail = entry;
        if (m_queueHead == nullptr)
        {
            m_queueHead = entry;
        }
    }
    else
    {
        entry->next = m_queueHead;
        if (m_queueHead != nullptr)
        {
            m_queueHead->previous = entry;
        }
        m_queueHead = entry;
        if (m_queueTail == nullptr)
        {
            m_queueTail = entry;
        }
    }
    ++m_queueCount;
}

// Takes the entry out of the list without freeing it or touching its references; the caller still
// owes both. A sole entry has no neighbours, so head and tail both become null.
void CSceneManager::unlinkQueued(SQueuedEvent* entry)
{
    if (entry->previous != nullptr)
    {
        entry->previous->next = entry->next;
    }
    else
    {
        m_queueHead = entry->next;
    }
    if (entry->next != nullptr)
    {
        entry->next->previous = entry->previous;
    }
    else
    {
        m_queueTail = entry->previous;
    }
    entry->previous = nullptr;
    entry->next = nullptr;
    --m_queueCount;
}

bool CSceneManager::processEventQueue()
{
    // A handler may drop the last outside reference to this manager.
    addReference();
    // Makes postEvent add at the tail, the end this loop takes from.
    m_deliveringQueue = true;
    while (m_queueTail != nullptr)
    {
        SQueuedEvent* entry = m_queueTail;
        // Unlinked before the dispatch, so a handler that posts events finds a list without the
        // entry being delivered.
        unlinkQueued(entry);
        IEventHandler* handler = entry->handler;
        const bool isSelf = handler == static_cast<IEventHandler*>(this);
        // When the queue holds the handler's last reference, everybody else has let go of it: it
        // would be gone had the queue not held it, so it is not called, only released.
        if (isSelf || handler->getReferenceCount() > 1)
        {
            handler->dispatch(entry->phase, entry->event);
        }
        // The event outlives its dispatch through the queue's reference, even if the poster
        // released it right after posting.
        entry->event->release();
        if (!isSelf)
        {
            handler->release();
        }
        delete entry;
    }
    m_deliveringQueue = false;
    // Runs after the queue is empty, so events posted to a scene about to be removed still reach
    // it first.
    flushPendingRemovals();
    // May destroy the manager when a handler dropped the last outside reference; no member may be
    // used after this.
    release();
    return true;
}

bool CSceneManager::execute(u32)
{
    return processEventQueue();
}

// Drops each entry without dispatching it. The manager's own entries hold no handler reference, so
// none is released for them.
void CSceneManager::releaseQueue()
{
    while (m_queueTail != nullptr)
    {
        SQueuedEvent* entry = m_queueTail;
        unlinkQueued(entry);
        entry->event->release();
        if (entry->handler != static_cast<IEventHandler*>(this))
        {
            entry->handler->release();
        }
        delete entry;
    }
}

// ---- Settings ----

void CSceneManager::setTemplateCollection(CTemplateCollectionNode* collection)
{
    // The new collection is referenced before the old one is dropped, so setting the same
    // collection again cannot destroy it in between.
    IReferenceCounted::addReferenceIfNotNull(collection);
    safeDrop(m_templateCollection);
    m_templateCollection = collection;
    if (collection != nullptr)
    {
        CEventSceneTemplatesChange* event = new CEventSceneTemplatesChange(collection);
        propagateDown(EVENT_PHASE_CHILDREN_THEN_SELF, event);
        event->release();
    }
}

// ---- Scenes' schedulers and removals ----

void CSceneManager::createSceneTaskScheduler(CSceneNode* scene)
{
    if (scene == nullptr)
    {
        return;
    }
    ITaskSchedulerSource* source = CEngineServices::instance().getTaskSchedulerSource();
    core::CTaskScheduler* scheduler = source != nullptr ? source->createTaskScheduler() : nullptr;
    // Without a new scheduler the scene keeps the one it has, since the old one is removed only
    // after this test.
    if (scheduler == nullptr)
    {
        return;
    }
    removeSceneTaskScheduler(scene);
    source->startTaskScheduler(scheduler, EVENT_PRIORITY_SCENE_TASKS);
    // The map takes over the creating reference; removeSceneTaskScheduler or the destructor
    // releases it.
    m_sceneSchedulers.insert(scene, scheduler);
    scene->setTaskScheduler(scheduler);
}

void CSceneManager::removeSceneTaskScheduler(CSceneNode* scene)
{
    auto* entry = m_sceneSchedulers.findNode(scene);
    if (entry == nullptr)
    {
        return;
    }
    // Copied out first, because the map entry is gone after the erase.
    core::CTaskScheduler* scheduler = entry->value;
    m_sceneSchedulers.erase(entry);
    if (ITaskSchedulerSource* source = CEngineServices::instance().getTaskSchedulerSource())
    {
        source->stopTaskScheduler(scheduler);
    }
    // The scene may have been given another scheduler since; only the one being released is
    // cleared from it.
    if (scene->getTaskScheduler() == scheduler)
    {
        scene->setTaskScheduler(nullptr);
    }
    scheduler->release();
}

core::CTaskScheduler* CSceneManager::getSceneTaskScheduler(CSceneNode* scene) const
{
    const auto* entry = m_sceneSchedulers.findNode(scene);
    return entry != nullptr ? entry->value : nullptr;
}

void CSceneManager::addPendingRemoval(CBaseNode* node)
{
    // Listed once: a second entry would remove, and release, the node a second time.
    if (node != nullptr && !isPendingRemoval(node))
    {
        m_pendingRemovals.pushBack(node);
    }
}

void CSceneManager::cancelPendingRemoval(CBaseNode* node)
{
    // Counts down so that an erase does not shift an unchecked entry past the index; stopping at 0
    // keeps the unsigned index from wrapping.
    for (u32 i = m_pendingRemovals.size(); i > 0; --i)
    {
        if (m_pendingRemovals[i - 1] == node)
        {
            m_pendingRemovals.erase(i - 1);
        }
    }
}

void CSceneManager::flushPendingRemovals()
{
    // Taken out first: a node's removal may list further nodes.
    core::CArray<CBaseNode*> removals = m_pendingRemovals;
    // Nodes listed while this pass runs go into the emptied list and wait for the next flush.
    m_pendingRemovals.clear();
    for (u32 i = 0; i < removals.size(); ++i)
    {
        CBaseNode* node = removals[i];
        if (CSceneNode* scene = nodeCast<CSceneNode>(node))
        {
            // Must precede removeChild, which may let go of the scene's last reference.
            removeSceneTaskScheduler(scene);
            if (scene->getParent() == this)
            {
                scene->setPreviousScene(nullptr);
            }
            if (scene == m_activeScene)
            {
                // With no active scene, input is refused until another scene is shown.
                m_activeScene = nullptr;
            }
        }
        removeChild(node);
    }
}

// ---- Event walks ----

bool CSceneManager::propagateDown(s32 phase, CEvent* event)
{
    if (event->isKindOf(CEventInput::staticTypeId()))
    {
        CSceneNode* scene = m_activeScene;
        // Input is refused while a record names the scene, so controls cannot react halfway
        // through a transition.
        if (scene == nullptr || scene->getParent() != this || isNavigating(scene))
        {
            return false;
        }
        // Children first whatever the phase, so the topmost control under the pointer answers.
        return scene->propagateDown(EVENT_PHASE_CHILDREN_THEN_SELF, event) || scene->onEvent(event);
    }
    // A manager inside another manager's tree keeps these events from its own scenes.
    if (getSceneManager() != nullptr)
    {
        const s32 type = event->getTypeId();
        if (type == CEventSceneAttach::staticTypeId() || type == CEventSceneTemplatesChange::staticTypeId() ||
            type == CEventSceneId44::staticTypeId())
        {
            return false;
        }
    }
    for (u32 i = 0; i < getChildCount(); ++i)
    {
        CBaseNode* child = getChild(i);
        // A child that does not accept the category hides its whole subtree from the event; the
        // first child that handles it ends the walk.
        if (child->acceptsCategory(event->getCategory()) && child->dispatch(phase, event))
        {
            return true;
        }
    }
    return false;
}

bool CSceneManager::propagateUp(s32 phase, CEvent* event)
{
    CBaseNode* parent = getParent();
    if (parent != nullptr && parent->acceptsCategory(event->getCategory()))
    {
        return parent->dispatch(phase, event);
    }
    // Also reached when the parent does not accept the category: the event then counts as handled.
    return true;
}

// ---- Drawing ----

void CSceneManager::collectRenderables(RenderList& list)
{
    if (!isVisible())
    {
        return;
    }
    // The depth below is read from the absolute transformation, so that must be current first.
    if (isTransformDirty())
    {
        updateAbsoluteTransformation();
    }
    if (isColorDirty())
    {
        updateAbsoluteColor();
    }
    SRenderEntry entry;
    entry.node = this;
    entry.depth = getAbsoluteTransformation()[14];
    list.pushBack(entry);
}

void CSceneManager::render(video::IVideoDriver* driver, void*)
{
    render(driver);
}

void CSceneManager::render(video::IVideoDriver* driver)
{
    if (driver == nullptr)
    {
        return;
    }
    if (isTransformDirty())
    {
        updateAbsoluteTransformation();
    }
    if (isColorDirty())
    {
        updateAbsoluteColor();
    }
    collectChildren(m_renderList);
    if (m_sortByDepth)
    {
        m_renderList.sort();
    }
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    if (batcher != nullptr)
    {
        // For a manager drawn from an outer manager's list this runs between the outer begin and
        // end, with the flush ahead of the nested begin.
        batcher->flush();
        batcher->begin();
    }
    drawRenderList(m_renderList, driver);
    if (batcher != nullptr)
    {
        batcher->end();
    }
    // The list is a member; emptied here, it keeps no pointers to nodes that may be removed before
    // the next draw.
    m_renderList.setUsed(0);
}

} // namespace krv::scene

// ---- The nodes' side of the queue ----

namespace krv::scene
{

void CBaseNode::postEvent(IEventHandler* handler, s32 phase, CEvent* event)
{
    // Unlike the manager's own postEvent, this one tests the category. A refused event takes no
    // reference, and the caller releases its own in either case.
    if (m_sceneManager == nullptr || handler == nullptr || event == nullptr ||
        !handler->acceptsCategory(event->getCategory()))
    {
        return;
    }
    m_sceneManager->postEvent(handler, phase, event);
}

void CBaseNode::postEventToParent(s32 phase, CEvent* event)
{
    // A node without a parent passes null, which postEvent ignores.
    postEvent(m_parent, phase, event);
}

} // namespace krv::scene
