#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/SmallArray.h"
#include "engine/core/SmallBlocks.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyAccessor.h"
#include "engine/properties/SerializableObject.h"
#include "engine/scene/Task.h"

namespace krv::content
{
class CContentManager;
} // namespace krv::content

namespace krv::io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace krv::io

namespace krv::scene
{

class CBaseNode;
class CNodeState;
class CSceneManager;

// Where each of an animator's properties is found in its target's property table (-1 for none):
// a handful, kept in place.
using AccessorIndices = core::CSmallArray<s32, 4>;

// What a node state does: an animator belongs to one state (its owner, which hears when it ends)
// and acts on the state's node (its target). Animators of a state's running list are tasks on the
// scheduler of the target's scene and tell their owner with event 75 when they end; start and end
// animators are applied at one instant. This is the abstract base of the three kinds.
//
// The handler part takes no category: walks never deliver to an animator and it handles nothing.
// The serialisable part and the property table are empty for every kind.
class CAnimator : public IEventHandler,
                  public io::ISerializableObject,
                  public IObjectWithProperties,
                  public core::ITask
{
public:
    static s32 staticTypeId() { return 0; }

    // Every state of a scene file makes its animators: they take small blocks.
    KRV_SMALL_BLOCK_OBJECT()

    CAnimator();
    CAnimator(const CAnimator&) = delete;
    CAnimator& operator=(const CAnimator&) = delete;
    ~CAnimator() override;

    // "Base" for the base; each kind answers its factory name.
    virtual const core::CStringW& getClassName() const;
    virtual const core::CStringW& getTypeName() const;
    virtual s32 getClassId() const { return staticTypeId(); }
    // The class's own id and 0.
    virtual bool isKindOf(s32 classId) const { return classId == staticTypeId(); }

    virtual void setTarget(CBaseNode* node) { m_target = node; }
    // Seeks to the time in milliseconds; with apply the resulting values go to the target.
    virtual void setTime(f32 timeMs, bool apply) = 0;
    // The current position and the whole length in milliseconds (0 for the instant kinds).
    virtual f32 getTime() const = 0;
    virtual s32 getDuration() const = 0;

    // Moves the task to the scheduler (null only detaches) and marks the animator running.
    virtual bool start(core::ITaskScheduler* scheduler);
    // Leaves the scheduler. With notify the animator ends as if by itself: it stops running and
    // the owner gets event 75 (time 0, flag clear); the answer is the owner's.
    virtual bool stop(bool jumpToEnd, bool notify);

    // Reads the kind's part of the element the reader stands on, named elementName, up to its
    // closing tag. The node state reads Type and Name itself. The flag is read by no kind. False
    // only when there is nothing to read from.
    virtual bool readXml(io::IXmlDocumentReader* reader, bool flag, content::CContentManager* contentManager,
                         const core::CStringW& elementName) = 0;
    // Writes the whole element under that name, Type first.
    virtual bool writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                          const core::CStringW& elementName) = 0;
    // A new animator (one reference) of the same kind and settings, without owner, target or
    // scheduler.
    virtual CAnimator* clone(CBaseNode* node, CSceneManager* sceneManager) = 0;

    // A bare animator has nothing to do: its scheduler drops it at once.
    bool execute(u32 elapsedMs) override;

    void serialize(CPropertyCollection*) override {}
    void deserialize(CPropertyCollection*) override {}

    // The end of a run: not running any more, and event 75 {this, timeMs, flag} to an owner that
    // listens to scene events, whose answer is returned; false without such an owner.
    bool finish(s32 timeMs, bool flag);

    void setOwner(CNodeState* owner) { m_owner = owner; }
    CNodeState* getOwner() const { return m_owner; }
    CBaseNode* getTarget() const { return m_target; }
    core::CNameId getName() const { return m_name; }
    void setName(core::CNameId name) { m_name = name; }
    bool isRunning() const { return m_running; }

protected:
    // What every clone takes over: the name and the period.
    void copyBaseTo(CAnimator* copy) const;
    // The attribute pair every kind writes first: Type, and Name when the animator has one.
    void appendCommonAttributes(core::CArray<core::CStringW>& names,
                                core::CArray<core::CStringW>& values) const;
    // For each property of the collection in order, the index of the table's accessor of the same
    // name, or -1 when the table has none.
    static void findAccessors(const PropertyAccessorTable& table, const CPropertyCollection& properties,
                              AccessorIndices& indices);

    core::CNameId m_name;
    CNodeState* m_owner = nullptr;
    CBaseNode* m_target = nullptr;
    bool m_running = false;
};

} // namespace krv::scene
