#pragma once

#include <cstdint>

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/Matrix4.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/SmallBlocks.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/properties/PropertyAccessor.h"
#include "engine/properties/SerializableObject.h"
#include "engine/scene/NodeProperties.h"
#include "engine/scene/SceneEvents.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace krv::io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace krv::io

namespace krv::video
{
class IVideoDriver;
class ITexture;
struct SQuadVertex;
struct SRenderMaterial;
} // namespace krv::video

namespace krv::scene
{

class CBaseNode;
class CNodeFactory;
class CNodeState;
class CSceneManager;
class CSceneNode;
struct SDrawnQuad;

// One drawable of a render list: the node whose render draws it, the texture it draws with (none
// for a clipping group) and its absolute depth. A node whose render does nothing but hand the open
// batch one quad of its own (a sprite) also names that quad, which the drawing of the list then
// hands the batch itself: the node is not called, nor read again.
struct SRenderEntry
{
    CBaseNode* node = nullptr;
    video::ITexture* batchKey = nullptr;
    f32 depth = 0.0f;
    const SDrawnQuad* quad = nullptr;

    // By depth, then by texture address, so that equal depths draw texture by texture.
    bool operator<(const SRenderEntry& other) const
    {
        if (depth != other.depth)
        {
            return depth < other.depth;
        }
        return reinterpret_cast<std::uintptr_t>(batchKey) < reinterpret_cast<std::uintptr_t>(other.batchKey);
    }
};

using RenderList = core::CArray<SRenderEntry>;

// Draws the entries in order: each node's render, or, while the driver's batch is open, an entry's
// own quad straight into the batch. The driver must not be null.
void drawRenderList(const RenderList& list, video::IVideoDriver* driver);

// Asks the memory for the cache line at the address, without waiting for it.
inline void prefetchLine(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Maps a state name to the state to play in its place, or to no name (-1).
using FStateFallback = core::CNameId (*)(core::CNameId stateName);

// The base of every node of the scene graph: a name, a 2D transform with a cached absolute matrix,
// a size, a tint colour with a cached absolute colour, visibility and hit flags, a parent and an
// ordered list of children, and named states. It is at once an event handler, a content object of
// type 'snod' (every request for a scene file gets a clone), a serialisable object and an object
// with a property table. Drawing is left to subclasses; the base node walks the tree to collect
// drawables and draws the children of a clipping group.
class CBaseNode : public IObjectWithProperties,
                  public content::IContentObject,
                  public io::ISerializableObject,
                  public virtual IReferenceCounted
{
    KRV_EVENT_TABLE()

public:
    // A scene file makes nodes by the thousand: the base class and the smaller node classes take
    // small blocks, the larger ones the heap as before.
    KRV_SMALL_BLOCK_OBJECT()

    static s32 staticTypeId() { return 0; }

    // One reference, owned by the caller; with a parent the node is also added to its children.
    CBaseNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CBaseNode() override;
    CBaseNode(const CBaseNode&) = delete;
    CBaseNode& operator=(const CBaseNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;

    // A copy of the node, its listed children and its states. The scene manager defaults to this
    // node's. With a parent the parent's child list owns the copy; otherwise the caller does.
    virtual CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager);
    virtual const core::CStringW& getClassName() const;
    // The class name, for every class of the family.
    virtual const core::CStringW& getTypeName() const;
    virtual s32 getClassId() const { return staticTypeId(); }
    // True for the class's own id and, up the chain of base classes, theirs.
    virtual bool isKindOf(s32 classId) const { return classId == staticTypeId(); }

    // Appends what this subtree draws. The base node draws nothing itself: it lets its children
    // collect, or, as a clipping group, stands in for them with one entry of its own.
    virtual void collectRenderables(RenderList& list);
    // The children collect themselves in order (a few ahead asked for from memory). A node of many
    // children keeps what they collected and hands the same entries again while nothing in its
    // subtree has changed since (see drawingChanged), nor any driver texture; a subtree holding a
    // node whose class does not report its changes is collected afresh every time.
    void collectChildren(RenderList& list) const;
    // Draws a clipping group: the children inside the node's rectangle. The context is unused.
    virtual void render(video::IVideoDriver* driver, void* context);
    // Whether a point in window coordinates falls strictly inside the node's own area.
    virtual bool isPointInside(const core::CVector3d& point) const;
    // Whether the point hits what the node draws; a plain node draws nothing.
    virtual bool isHit(const core::CVector3d& point) const;

    // Node states: a state is played on the node, or as a group on its children.
    virtual void setChildrenState(core::CNameId stateName, FStateFallback fallback);
    virtual void setState(core::CNameId stateName, FStateFallback fallback, core::CNameId reportedName);
    virtual void stopChildrenStates(bool jumpToEnd);

    virtual core::CVector3d getSize() const { return m_bounds; }
    virtual void updateAbsoluteTransformation();
    virtual void updateAbsoluteColor();

    // The node's form in scene files.
    virtual bool readXml(io::IXmlDocumentReader* reader, CNodeFactory* factory);
    virtual bool writeXml(io::IXmlDocumentWriter* writer);
    // Called after the node was read and after it was cloned.
    virtual void onLoaded() {}
    virtual void copyFrom(const CBaseNode* source, CSceneManager* sceneManager);

    virtual bool OnEventSceneAttach(CEventSceneAttach* event);
    virtual bool OnEventSceneTemplatesChange(CEventSceneTemplatesChange* event);
    virtual bool OnEventSceneId44(CEvent* event);
    virtual bool OnEventSceneId74(CEvent* event);
    virtual bool OnEventSceneAnimatorFinish(CEventSceneAnimatorFinish* event);
    virtual bool OnEventSceneStateStart(CEventSceneStateStart* event);
    virtual bool OnEventSceneStateFinish(CEventSceneStateFinish* event);
    virtual bool OnEventSceneNotifyStateFinish(CEventSceneNotifyStateFinish* event);
    virtual bool OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event);

    // The event walks of the tree: up to the parent, down to the children from the last to the
    // first; each only to a node whose mask takes the event's category.
    bool propagateUp(s32 phase, CEvent* event) override;
    bool propagateDown(s32 phase, CEvent* event) override;

    // Hands the event to the scene manager's deferred queue, to be dispatched to the handler with
    // the phase on the manager's next update. Nothing without a scene manager, for a null handler,
    // or when the handler's mask does not take the event's category.
    void postEvent(IEventHandler* handler, s32 phase, CEvent* event);
    // The same for the parent's handler part.
    void postEventToParent(s32 phase, CEvent* event);

    // The content-object part: a clone without parent and scene manager.
    content::IContentObject* cloneAsContent() override;
    u32 getContentType() const override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // The base's properties of a scene file's "Properties" element, parsed from their "Value"
    // text as the reader meets them, without a property value made for each.
    struct STakenProperties
    {
        // One bit for each property taken.
        u32 taken = 0;
        // Interned when set, in this order, as deserialize interns them.
        core::CPendingName name;
        core::CPendingName defaultState;
        core::CVector3d position;
        core::CVector3d rotation;
        core::CVector3d scale;
        core::CVector3d bounds;
        core::CVector2d pivot;
        core::CColor tintColor;
        bool visible = false;
        bool canBeHit = false;
        bool childrenClipped = false;
        bool bubbleAnimStateEvents = false;
    };
    // Takes one element of "Properties", the reader on it, when it is a property the base's
    // deserialize reads and of the type deserialize reads it as, parsed as its value would parse
    // it; false leaves the element to the collection. A class whose deserialize does not read the
    // base's properties takes none.
    virtual bool takeOwnProperty(STakenProperties& into, const core::CStringW& typeName,
                                 const core::CStringW& name, io::IXmlDocumentReader* reader);
    // Sets what was taken as deserialize would set it from values, before deserialize is handed
    // the rest; a property the rest holds an entry of (read after it) is left to deserialize.
    void setTakenProperties(const STakenProperties& taken, const CPropertyCollection& rest);

    // ---- Hierarchy ----

    // Takes a reference, moves the node from its old parent and appends it (a detached child is
    // not listed); the node takes this node's scene manager and scene.
    void addChild(CBaseNode* node);
    // As addChild, but right after `after`: at the front when `after` is null, at the end when it
    // is not a child.
    void insertChild(CBaseNode* node, CBaseNode* after);
    // Detaches the child from this node, its scene manager and scene (its descendants lose theirs
    // too) and releases it; false when it is not a child.
    bool removeChild(CBaseNode* node);
    void removeAllChildren();
    void setParent(CBaseNode* node);
    void removeFromParent();
    // Stores both, plays the default state when the node now belongs to a scene, and passes them
    // on to the listed children.
    void setSceneManager(CSceneManager* sceneManager, CSceneNode* scene);

    // The first node of that name: direct children first, then each child's subtree in order.
    // Depth 1 searches the children only, 2 also the grandchildren, and so on; 0 and -1 search
    // the whole subtree.
    CBaseNode* findChild(core::CNameId name, s32 depth);

    u32 getChildCount() const { return m_children.size(); }
    // Null when the index is not below getChildCount.
    CBaseNode* getChild(u32 index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    CBaseNode* getParent() const { return m_parent; }
    // Whether this node lies on the parent chain of the node (not the node itself).
    bool isAncestorOf(const CBaseNode* node) const;
    CSceneManager* getSceneManager() const { return m_sceneManager; }
    CSceneNode* getScene() const { return m_scene; }
    CNodeState* getCurrentState() const { return m_currentState; }
    core::CNameId getName() const { return m_name; }
    void setName(core::CNameId name) { m_name = name; }

    // A node that has a parent without being listed among its children (a control's template root).
    bool isDetachedChild() const { return m_isDetachedChild; }
    void setDetachedChild(bool detached) { m_isDetachedChild = detached; }
    // A node its owner builds at run time (a list's element container): scene files do not store
    // it and copies of its parent do not copy it; the owner makes its own.
    bool isGenerated() const { return m_isGenerated; }
    void setGenerated(bool generated) { m_isGenerated = generated; }

    // ---- Transform and colour ----

    // The transform setters mark the absolute matrix for recomputation, the tint setter the
    // absolute colour; the flag setters mark nothing.
    const core::CVector3d& getPosition() const { return m_position; }
    void setPosition(const core::CVector3d& position);
    void setPositionZ(f32 z);
    const core::CVector3d& getRotation() const { return m_rotation; }
    const core::CVector3d& getScale() const { return m_scale; }
    void setScale(const core::CVector3d& scale);
    const core::CVector3d& getBounds() const { return m_bounds; }
    void setBounds(const core::CVector3d& bounds);
    const core::CVector2d& getPivotPoint() const { return m_pivot; }
    void setPivotPoint(const core::CVector2d& pivot);
    core::CColor getTintColor() const { return m_tintColor; }
    void setTintColor(core::CColor color);
    void setVisible(bool visible)
    {
        m_visible = visible;
        drawingChanged();
    }
    bool isVisible() const { return m_visible; }
    // Asks the memory for what a drawing walk reads of the node: the start of the object, the
    // drawing state kept together at the end of the base, and what follows it, where a drawn node
    // keeps its own first field. A walk does this a few children ahead, so that a long list of
    // children is not walked at the pace of one cache miss after another.
    void prefetchForCollecting() const
    {
        prefetchLine(this);
        prefetchLine(&m_absoluteTransformation[14]);
        prefetchLine(&m_children + 1);
    }
    void setCanBeHit(bool canBeHit) { m_canBeHit = canBeHit; }
    bool getCanBeHit() const { return m_canBeHit; }
    bool getChildrenClipped() const { return m_childrenClipped; }
    core::CNameId getDefaultState() const { return m_defaultState; }
    s32 getNodeLayout() const { return m_nodeLayout; }

    // The cached values, current only after an update (collectRenderables, refreshTransform).
    const core::CMatrix4& getAbsoluteTransformation() const { return m_absoluteTransformation; }
    core::CColor getAbsoluteColor() const { return m_absoluteColor; }
    bool isTransformDirty() const { return m_transformDirty; }
    bool isColorDirty() const { return m_colorDirty; }

    void refreshTransform() { updateAbsoluteTransformation(); }
    // T(position) R(rotation) S(scale) T(-pivot): the pivot lands on the position, and rotation
    // and scale turn about it.
    core::CMatrix4 getRelativeTransformation() const;

    // ---- Hit testing ----

    // The first node of the subtree, this one first, whose isHit takes the point; invisible nodes
    // and nodes that cannot be hit are skipped with their subtrees.
    CBaseNode* getNodeAt(const core::CVector3d& point);

    // ---- States ----

    void stopStates(bool jumpToEnd);
    void stopState(core::CNameId stateName, bool jumpToEnd);
    CNodeState* findState(core::CNameId stateName) const;
    // The node's states by the id of their name (in name-id order). A scene file gives each node
    // a state or more: the map's nodes take small blocks, as the states themselves do.
    using StateMap = core::CMap<s32, CNodeState*, core::SSmallBlockObject>;
    const StateMap& getStates() const { return m_states; }
    bool getBubbleAnimStateEvents() const { return m_bubbleAnimStateEvents; }
    void addState(CNodeState* state);
    void clearStates();
    void playDefaultState();

protected:
    // Something the node's collection for drawing reads has changed (its visibility, transform,
    // colour, children, or what a subclass draws with): what this node and its ancestors kept of
    // their children's collection no longer holds. Subclasses that report every such change of
    // their own say so with reportsDrawingChanges.
    void drawingChanged();
    // Whether every change to what the node collects goes through drawingChanged, so that an
    // ancestor may keep its collection: only the base node itself; subclasses that report say so
    // for their own exact class.
    virtual bool reportsDrawingChanges() const;

    // The clone of every node class: a new T with this node's content key, the data copied from
    // this node, and onLoaded. The scene manager defaults to this node's; with a parent the parent's
    // child list owns the copy, otherwise the caller does.
    template <class T>
    CBaseNode* cloneAs(CBaseNode* parent, CSceneManager* sceneManager)
    {
        if (sceneManager == nullptr)
        {
            sceneManager = m_sceneManager;
        }
        CBaseNode* copy = new T(contentKey, parent, sceneManager);
        copy->copyFrom(this, sceneManager);
        copy->onLoaded();
        if (parent != nullptr)
        {
            // The parent's list keeps the copy alive.
            copy->release();
        }
        return copy;
    }

    // How many children are still to finish the group state now under way; the state's finish
    // notification goes out when the last of them has finished.
    void setPendingGroupState(core::CNameId stateName, s32 count)
    {
        m_pendingGroupStates[stateName.getId()] = count;
    }

private:
    struct SKeptDrawing;
    // The children's collection, in order, without keeping anything.
    void walkChildren(RenderList& list) const;
    // Keeps the list's entries from first on, and copies of the quads they name.
    void keepEntries(RenderList& list, u32 first) const;
    // Whether reportsDrawingChanges, asked once (the class does not change).
    bool isDrawingReported() const
    {
        if (m_drawingReported == 0)
        {
            m_drawingReported = reportsDrawingChanges() ? 1 : 2;
        }
        return m_drawingReported == 1;
    }

    // After the node was given a parent.
    void parentChanged();
    static void clearSceneOfDescendants(CBaseNode* node);
    void detachChild(CBaseNode* child);

    // Accessors of the property table (defined with the serialisation).
    static void setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNameProperty(const IObjectWithProperties* object);
    static void setVisibleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getVisibleProperty(const IObjectWithProperties* object);
    static void setPositionProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getPositionProperty(const IObjectWithProperties* object);
    static void setRotationProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getRotationProperty(const IObjectWithProperties* object);
    static void setScaleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getScaleProperty(const IObjectWithProperties* object);
    static void setBoundsProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getBoundsProperty(const IObjectWithProperties* object);
    static void setPivotPointProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getPivotPointProperty(const IObjectWithProperties* object);
    static void setTintColorProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getTintColorProperty(const IObjectWithProperties* object);
    template <s32 Shift>
    static void setLayoutProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    template <s32 Shift>
    static CPropertyDataPtr getLayoutProperty(const IObjectWithProperties* object);
    static void setDefaultStateProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getDefaultStateProperty(const IObjectWithProperties* object);
    static void setChildrenClippedProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getChildrenClippedProperty(const IObjectWithProperties* object);
    static void setCanBeHitProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getCanBeHitProperty(const IObjectWithProperties* object);
    static void setDebugDataVisibleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getDebugDataVisibleProperty(const IObjectWithProperties* object);
    static void setBubbleAnimStateEventsProperty(IObjectWithProperties* object,
                                                 const CPropertyDataPtr& value);
    static CPropertyDataPtr getBubbleAnimStateEventsProperty(const IObjectWithProperties* object);

    core::CNameId m_name;
    core::CVector3d m_position;
    // Degrees about the three axes.
    core::CVector3d m_rotation;
    core::CVector3d m_scale{1.0f, 1.0f, 1.0f};
    core::CVector3d m_bounds{100.0f, 100.0f, 0.0f};
    core::CVector2d m_pivot;
    core::CColor m_tintColor{0xFFFFFFFFu};
    // Alignment, anchor and size policy packed for the property table; the node itself does
    // nothing with them.
    s32 m_nodeLayout = 0;
    CBaseNode* m_parent = nullptr;
    // By name id; each state holds one reference.
    StateMap m_states;
    core::CNameId m_defaultState;
    CNodeState* m_currentState = nullptr;
    // By state name id: children still playing a group state (a control counts its template root
    // as one of them).
    core::CMap<s32, s32> m_pendingGroupStates;
    CSceneManager* m_sceneManager = nullptr;
    CSceneNode* m_scene = nullptr;
    bool m_canBeHit = true;
    // Stored, copied and saved; nothing in the engine acts on it.
    bool m_debugDataVisible = false;
    bool m_bubbleAnimStateEvents = false;
    bool m_isDetachedChild = false;
    bool m_isGenerated = false;
    // What collecting for drawing reads, together at the end, where a drawn node's own fields follow.
    core::CMatrix4 m_absoluteTransformation;
    core::CColor m_absoluteColor{0xFFFFFFFFu};
    bool m_transformDirty = true;
    bool m_colorDirty = true;
    bool m_visible = true;
    bool m_childrenClipped = false;
    // 0 not asked yet, 1 the class reports its drawing changes, 2 it does not.
    mutable u8 m_drawingReported = 0;
    // Each listed child holds one reference.
    core::CArray<CBaseNode*> m_children;
    // What many children collected, made by the first collection that needs it.
    mutable SKeptDrawing* m_keptDrawing = nullptr;
};

// The node as T when its class is T or derives from it (by class id), else null; null stays null.
// It serves every class family with staticTypeId and isKindOf, the animators' too.
template <class T, class U>
T* nodeCast(U* node)
{
    return node != nullptr && node->isKindOf(T::staticTypeId()) ? static_cast<T*>(node) : nullptr;
}

template <class T, class U>
const T* nodeCast(const U* node)
{
    return node != nullptr && node->isKindOf(T::staticTypeId()) ? static_cast<const T*>(node) : nullptr;
}

// Whether the node's class is T or derives from it; false for null.
template <class T, class U>
bool isNodeOfType(const U* node)
{
    return node != nullptr && node->isKindOf(T::staticTypeId());
}

} // namespace krv::scene
