#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/Task.h"

namespace krv::core
{
class CTaskScheduler;
} // namespace krv::core

namespace krv::scene
{

class CMessageBoxNode;
class CSceneNode;
class CTemplateCollectionNode;

// An event waiting in the scene manager's deferred queue, with the phase it is dispatched with.
// The entry holds one reference on the event and one on the handler: a handler that everybody
// else let go of while its event waited is not called, only released (see processEventQueue).
struct SQueuedEvent
{
    IEventHandler* handler = nullptr;
    s32 phase = 0;
    CEvent* event = nullptr;
    SQueuedEvent* previous = nullptr;
    SQueuedEvent* next = nullptr;
};

// One transition in progress: the scene left and the out-state it plays, the scene arriving and
// its in-state, and what becomes of the scene left once its out-state ends.
struct SNavigationRecord
{
    CSceneNode* from = nullptr;
    core::CNameId outState;
    CSceneNode* to = nullptr;
    core::CNameId inState;
    // True: `from` stays in the back chain; false: it is removed when its out-state ends.
    bool keepFrom = true;
    // With keepFrom: true leaves `from` visible and running; false hides it and the scenes behind
    // it and pauses their schedulers.
    bool keepVisible = false;
};

// The root under which scenes are shown. It keeps the shown scenes as its children, routes input
// to the active scene only, delivers the events that nodes post for later on every update of its
// scheduler, draws its tree through the video driver's quad batcher, gives each scene it shows a
// task scheduler of its own and holds the template collection that controls instance from.
class CSceneManager : public CBaseNode, public core::ITask
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 23; }

    CSceneManager(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSceneManager() override;
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    // Nothing of its own is saved or read.
    void serialize(CPropertyCollection*) override {}
    void deserialize(CPropertyCollection*) override {}
    bool takeOwnProperty(STakenProperties&, const core::CStringW&, const core::CStringW&,
                         io::IXmlDocumentReader*) override
    {
        return false;
    }

    // Inside another manager's tree the manager stands for its whole tree with one entry.
    void collectRenderables(RenderList& list) override;
    // Called by an outer manager for that entry: draws this manager's tree.
    void render(video::IVideoDriver* driver, void* context) override;
    // Draws the tree: collects every child's drawables, sorts them by depth when asked, and has
    // each drawn inside one batch of the driver's quad batcher. Nothing without a driver.
    void render(video::IVideoDriver* driver);

    // Input goes to the active scene only, children first; everything else to the children.
    bool propagateDown(s32 phase, CEvent* event) override;
    // Climbs to the parent; at the top of the tree the event counts as handled.
    bool propagateUp(s32 phase, CEvent* event) override;

    // The task runs on every update of its scheduler and delivers the queue.
    bool execute(u32 elapsedMs) override;

    // ---- Deferred events ----

    // Takes a reference on the event and queues it for the handler; no category test here.
    void postEvent(IEventHandler* handler, s32 phase, CEvent* event);
    // Delivers every queued event, including those posted meanwhile, then removes the children
    // listed for removal. Always true.
    bool processEventQueue();
    // Entries waiting in the queue.
    u32 getQueuedEventCount() const { return m_queueCount; }

    // ---- Settings ----

    // Attaches the manager's own task to the scheduler (null only detaches).
    void setTaskScheduler(core::ITaskScheduler* scheduler) { setScheduler(scheduler); }
    // Holds a reference; a new collection is announced down the tree (event 43) so that controls
    // instance their templates again.
    void setTemplateCollection(CTemplateCollectionNode* collection);
    CTemplateCollectionNode* getTemplateCollection() const { return m_templateCollection; }
    void setSortByDepth(bool sort) { m_sortByDepth = sort; }
    bool getSortByDepth() const { return m_sortByDepth; }
    CSceneNode* getActiveScene() const { return m_activeScene; }

    // ---- Scenes' schedulers and removals ----

    // A new scheduler from the engine services' task scheduler source (the device's), given the
    // frame updates at priority 1000, becomes the scene's.
    // A scene that still has one (shown again before it was removed) has the old one unregistered
    // and released first, so it is neither leaked nor left ticking beside the new one.
    void createSceneTaskScheduler(CSceneNode* scene);
    // Unregisters and releases the scene's scheduler, when it has one from this manager.
    void removeSceneTaskScheduler(CSceneNode* scene);
    // The scheduler this manager gave the scene, or null.
    core::CTaskScheduler* getSceneTaskScheduler(CSceneNode* scene) const;
    void addPendingRemoval(CBaseNode* node);
    bool isPendingRemoval(const CBaseNode* node) const
    {
        return m_pendingRemovals.linearSearch(const_cast<CBaseNode*>(node)) >= 0;
    }
    void flushPendingRemovals();

    // ---- Navigation ----

    // The scene becomes the only one: every child is listed for removal, the scene is shown and
    // plays its in-state ("NavTo" for -1). Null only empties the manager. False while the scene is
    // in a transition.
    bool setScene(CSceneNode* scene, core::CNameId inState);
    // Shows `to` on top of `from` (which may be null): `from` plays its out-state ("NavFrom"),
    // `to` its in-state ("NavTo"). The low byte of flags keeps `from` visible and running.
    bool navigate(CSceneNode* from, CSceneNode* to, core::CNameId outState, core::CNameId inState, s32 flags);
    // Goes back from `from` to `to`, a scene of its back chain; the scenes between and `from`
    // itself are removed ("NavBackFrom" and "NavBackTo" for -1).
    bool navigateBack(CSceneNode* from, CSceneNode* to, core::CNameId outState, core::CNameId inState);
    // A message box from the template of that name, centred over the owner and shown on top of
    // it; null when the owner is null or in a transition, or the template is missing.
    CMessageBoxNode* showMessageBox(CSceneNode* owner, core::CNameId templateName,
                                    const core::CArray<core::CStringW>& buttonTexts,
                                    const core::CStringW& titleText, const core::CStringW& bodyText);
    // Whether a transition in progress names the scene; false for null.
    bool isNavigating(const CSceneNode* scene) const;
    // The first record that names the scene, or the empty record.
    SNavigationRecord getNavigationRecord(const CSceneNode* scene) const;
    void removeNavigationRecord(const CSceneNode* scene);
    u32 getNavigationRecordCount() const { return m_history.size(); }

    // A transition state of one of this manager's scenes finished (completes the navigation).
    bool OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event) override;

private:
    void unlinkQueued(SQueuedEvent* entry);
    void releaseQueue();
    // A scene shown again stays: it leaves the removal list.
    void cancelPendingRemoval(CBaseNode* node);
    void completeArrival(const SNavigationRecord& record);
    void completeDeparture(const SNavigationRecord& record);

    CTemplateCollectionNode* m_templateCollection = nullptr;
    core::CMap<CSceneNode*, core::CTaskScheduler*> m_sceneSchedulers;
    CSceneNode* m_activeScene = nullptr;
    core::CArray<SNavigationRecord> m_history;
    bool m_sortByDepth = false;
    RenderList m_renderList;
    core::CArray<CBaseNode*> m_pendingRemovals;
    SQueuedEvent* m_queueHead = nullptr;
    SQueuedEvent* m_queueTail = nullptr;
    u32 m_queueCount = 0;
    bool m_deliveringQueue = false;
};

} // namespace krv::scene
