#include "engine/scene/BaseNode.h"

#include <cstring>
#include <typeinfo>

#include "engine/scene/NodeState.h"
#include "engine/scene/SceneFile.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Rect.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/DrawnQuad.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

namespace
{

// The categories every node takes: device, frame flow, scene, and the scene-node bit.
constexpr u32 NODE_CATEGORY_MASK =
    EVENT_CATEGORY_DEVICE | EVENT_CATEGORY_SYSTEM_FLOW | EVENT_CATEGORY_SCENE | EVENT_CATEGORY_SCENE_NODE;

// From this many children on, a node keeps their collection for drawing between frames: fewer are
// collected about as fast as a kept list is checked and copied.
constexpr u32 KEEP_COLLECTION_FROM = 64;

// How many nodes whose class does not report its drawing changes the collections under way on this
// thread have met: a kept collection holds only when its walk met none.
thread_local u32 unreportedNodesCollected = 0;

} // namespace

struct CBaseNode::SKeptDrawing
{
    RenderList entries;
    // The quads the entries name, copied in their order: a frame reads them one after another
    // instead of from nodes scattered through the heap.
    core::CArray<SDrawnQuad> quads;
    // The driver-texture change count the entries were collected under.
    u32 textureChanges = 0;
    bool valid = false;
};

CBaseNode::CBaseNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : content::IContentObject(key), m_sceneManager(sceneManager)
{
    // Every request for a scene file gets a clone of the cached node.
    contentFlags = 0;
    setCategoryMask(NODE_CATEGORY_MASK);
    if (parent != nullptr)
    {
        parent->addChild(this);
    }
}

CBaseNode::~CBaseNode()
{
    removeAllChildren();
    clearStates();
    m_pendingGroupStates.clear();
    m_currentState = nullptr;
    delete m_keptDrawing;
}

void CBaseNode::drawingChanged()
{
    // The node's own list kept its children's entries, which its change may move or tint; every
    // ancestor's holds the node's. An ancestor whose list is already out of date has told those
    // above it, when it became so.
    if (m_keptDrawing != nullptr)
    {
        m_keptDrawing->valid = false;
    }
    for (CBaseNode* node = m_parent; node != nullptr; node = node->m_parent)
    {
        if (node->m_keptDrawing != nullptr)
        {
            if (!node->m_keptDrawing->valid)
            {
                return;
            }
            node->m_keptDrawing->valid = false;
        }
    }
}

bool CBaseNode::reportsDrawingChanges() const
{
    return typeid(*this) == typeid(CBaseNode);
}

CEventHandlerTable& CBaseNode::getEventTable()
{
    static CEventHandlerTable table(
        IEventHandler::getEventTable(),
        [](CEventHandlerTable& own)
        {
            own.add<&CBaseNode::OnEventSceneAttach>();
            own.add<&CBaseNode::OnEventSceneTemplatesChange>();
            own.add<&CBaseNode::OnEventSceneId44>(CEventSceneId44::staticTypeId());
            own.add<&CBaseNode::OnEventSceneId74>(CEventSceneId74::staticTypeId());
            own.add<&CBaseNode::OnEventSceneAnimatorFinish>();
            own.add<&CBaseNode::OnEventSceneStateStart>();
            own.add<&CBaseNode::OnEventSceneStateFinish>();
            own.add<&CBaseNode::OnEventSceneNotifyStateFinish>();
            own.add<&CBaseNode::OnEventSceneNotifyGroupStateFinish>();
        });
    return table;
}

// ---- Class information and copies ----

const core::CStringW& CBaseNode::getClassName() const
{
    static const core::CStringW name(u"BaseNode");
    return name;
}

const core::CStringW& CBaseNode::getTypeName() const
{
    return getClassName();
}

CBaseNode* CBaseNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CBaseNode>(parent, sceneManager);
}

void CBaseNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    m_name = source->m_name;
    m_visible = source->m_visible;
    drawingChanged();
    m_absoluteTransformation = source->m_absoluteTransformation;
    m_position = source->m_position;
    m_rotation = source->m_rotation;
    m_scale = source->m_scale;
    m_bounds = source->m_bounds;
    m_pivot = source->m_pivot;
    m_tintColor = source->m_tintColor;
    m_nodeLayout = source->m_nodeLayout;
    m_canBeHit = source->m_canBeHit;
    m_childrenClipped = source->m_childrenClipped;
    m_defaultState = source->m_defaultState;
    m_debugDataVisible = source->m_debugDataVisible;
    m_bubbleAnimStateEvents = source->m_bubbleAnimStateEvents;

    // Only listed children that are not generated: a detached child (a control's template root)
    // and a generated one are rebuilt by their owner.
    for (u32 i = 0; i < source->m_children.size(); ++i)
    {
        if (!source->m_children[i]->m_isGenerated)
        {
            source->m_children[i]->clone(this, m_sceneManager);
        }
    }
    for (auto it = source->m_states.begin(); it != source->m_states.end(); ++it)
    {
        CNodeState* state = it.getNode()->value->clone(this, sceneManager);
        if (state != nullptr)
        {
            addState(state);
            state->release();
        }
    }
    if (m_defaultState.getId() != -1)
    {
        playDefaultState();
    }
}

content::IContentObject* CBaseNode::cloneAsContent()
{
    CBaseNode* copy = clone(nullptr, nullptr);
    return copy;
}

u32 CBaseNode::getContentType() const
{
    return content::ECT_SCENE_NODE;
}

// ---- Hierarchy ----

void CBaseNode::addChild(CBaseNode* node)
{
    if (node == nullptr || node == this)
    {
        return;
    }
    // Held before it leaves its old parent, which may hold its last other reference.
    node->addReference();
    node->removeFromParent();
    if (!node->m_isDetachedChild)
    {
        m_children.pushBack(node);
        drawingChanged();
    }
    node->m_parent = this;
    node->parentChanged();
    node->setSceneManager(m_sceneManager, m_scene);
}

void CBaseNode::insertChild(CBaseNode* node, CBaseNode* after)
{
    if (node == nullptr || node == this)
    {
        return;
    }
    node->addReference();
    node->removeFromParent();
    node->m_parent = this;
    node->parentChanged();
    node->setSceneManager(m_sceneManager, m_scene);
    if (node->m_isDetachedChild)
    {
        return;
    }
    u32 index = 0;
    if (after != nullptr)
    {
        index = m_children.size();
        for (u32 i = 0; i < m_children.size(); ++i)
        {
            if (m_children[i] == after)
            {
                index = i + 1;
                break;
            }
        }
    }
    m_children.insert(node, index);
    drawingChanged();
}

void CBaseNode::parentChanged()
{
    // The absolute matrix and colour were the old parent's product: they follow the new one.
    m_transformDirty = true;
    m_colorDirty = true;
    drawingChanged();
}

void CBaseNode::clearSceneOfDescendants(CBaseNode* node)
{
    // A control's template root is a detached child, outside the list, but as much a part of the
    // tree: left with the old pointers it would post through a manager that may be gone.
    if (CControlNode* control = nodeCast<CControlNode>(node))
    {
        if (CBaseNode* root = control->getTemplateRoot())
        {
            root->m_sceneManager = nullptr;
            root->m_scene = nullptr;
            clearSceneOfDescendants(root);
        }
    }
    for (u32 i = 0; i < node->m_children.size(); ++i)
    {
        CBaseNode* child = node->m_children[i];
        child->m_sceneManager = nullptr;
        child->m_scene = nullptr;
        clearSceneOfDescendants(child);
    }
}

void CBaseNode::detachChild(CBaseNode* child)
{
    child->m_parent = nullptr;
    child->m_sceneManager = nullptr;
    child->m_scene = nullptr;
    clearSceneOfDescendants(child);
}

bool CBaseNode::isAncestorOf(const CBaseNode* node) const
{
    for (const CBaseNode* p = node != nullptr ? node->getParent() : nullptr; p != nullptr; p = p->getParent())
    {
        if (p == this)
        {
            return true;
        }
    }
    return false;
}

bool CBaseNode::removeChild(CBaseNode* node)
{
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i] == node)
        {
            detachChild(node);
            m_children.erase(i);
            drawingChanged();
            node->release();
            return true;
        }
    }
    return false;
}

void CBaseNode::removeAllChildren()
{
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        detachChild(m_children[i]);
    }
    // Emptied before the releases, so that nothing a dying child does can reach the old list.
    core::CArray<CBaseNode*> released = m_children;
    m_children.clear();
    drawingChanged();
    for (u32 i = 0; i < released.size(); ++i)
    {
        released[i]->release();
    }
}

void CBaseNode::setParent(CBaseNode* node)
{
    addReference();
    removeFromParent();
    m_parent = node;
    if (node != nullptr)
    {
        node->addChild(this);
    }
    release();
}

void CBaseNode::removeFromParent()
{
    if (m_parent != nullptr)
    {
        m_parent->removeChild(this);
    }
}

void CBaseNode::setSceneManager(CSceneManager* sceneManager, CSceneNode* scene)
{
    m_sceneManager = sceneManager;
    m_scene = scene;
    if (scene != nullptr && m_defaultState.getId() != -1)
    {
        playDefaultState();
    }
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        m_children[i]->setSceneManager(sceneManager, scene);
    }
}

CBaseNode* CBaseNode::findChild(core::CNameId name, s32 depth)
{
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i]->m_name == name)
        {
            return m_children[i];
        }
    }
    s32 nextDepth = -1;
    if (depth != -1)
    {
        nextDepth = depth - 1;
        if (nextDepth <= 0 && nextDepth != -1)
        {
            return nullptr;
        }
    }
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        if (CBaseNode* found = m_children[i]->findChild(name, nextDepth))
        {
            return found;
        }
    }
    return nullptr;
}

// ---- Transform and colour ----

void CBaseNode::setPosition(const core::CVector3d& position)
{
    m_position = position;
    m_transformDirty = true;
    drawingChanged();
}

void CBaseNode::setPositionZ(f32 z)
{
    m_position.z = z;
    m_transformDirty = true;
    drawingChanged();
}

void CBaseNode::setScale(const core::CVector3d& scale)
{
    m_scale = scale;
    m_transformDirty = true;
    drawingChanged();
}

void CBaseNode::setBounds(const core::CVector3d& bounds)
{
    m_bounds = bounds;
    m_transformDirty = true;
    drawingChanged();
}

void CBaseNode::setPivotPoint(const core::CVector2d& pivot)
{
    m_pivot = pivot;
    m_transformDirty = true;
    drawingChanged();
}

void CBaseNode::setTintColor(core::CColor color)
{
    m_tintColor = color;
    m_colorDirty = true;
    drawingChanged();
}

core::CMatrix4 CBaseNode::getRelativeTransformation() const
{
    core::CMatrix4 matrix;
    matrix.setRotationDegrees(m_rotation);
    matrix.setTranslation(m_position);
    if (!m_scale.equals(core::CVector3d(1.0f, 1.0f, 1.0f), core::ROUNDING_ERROR_F32))
    {
        core::CMatrix4 scale;
        scale.setScale(m_scale);
        matrix *= scale;
    }
    if (m_pivot.x != 0.0f || m_pivot.y != 0.0f)
    {
        core::CMatrix4 pivot;
        pivot.setTranslation(core::CVector3d(-m_pivot.x, -m_pivot.y, 0.0f));
        matrix *= pivot;
    }
    return matrix;
}

void CBaseNode::updateAbsoluteTransformation()
{
    const core::CMatrix4 relative = getRelativeTransformation();
    if (m_parent == nullptr)
    {
        m_absoluteTransformation = relative;
    }
    else
    {
        const core::CMatrix4& parent = m_parent->m_absoluteTransformation;
        if (parent.checkIdentity())
        {
            m_absoluteTransformation = relative;
        }
        else if (relative.checkIdentity())
        {
            m_absoluteTransformation = parent;
        }
        else
        {
            // The tree is 2D: only the xy block and the translation combine; depths add up and
            // the other elements keep what they held.
            core::CMatrix4& out = m_absoluteTransformation;
            const f32 m0 = parent[0] * relative[0] + parent[4] * relative[1];
            const f32 m1 = parent[1] * relative[0] + parent[5] * relative[1];
            const f32 m4 = parent[0] * relative[4] + parent[4] * relative[5];
            const f32 m5 = parent[1] * relative[4] + parent[5] * relative[5];
            const f32 m12 = parent[0] * relative[12] + parent[4] * relative[13] + parent[12];
            const f32 m13 = parent[1] * relative[12] + parent[5] * relative[13] + parent[13];
            const f32 m14 = parent[14] + relative[14];
            out[0] = m0;
            out[1] = m1;
            out[4] = m4;
            out[5] = m5;
            out[12] = m12;
            out[13] = m13;
            out[14] = m14;
        }
    }
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        m_children[i]->updateAbsoluteTransformation();
    }
    m_transformDirty = false;
    drawingChanged();
}

void CBaseNode::updateAbsoluteColor()
{
    m_absoluteColor = m_parent != nullptr ? m_parent->m_absoluteColor.modulate(m_tintColor) : m_tintColor;
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        m_children[i]->updateAbsoluteColor();
    }
    m_colorDirty = false;
    drawingChanged();
}

// ---- Drawing ----

void CBaseNode::collectRenderables(RenderList& list)
{
    if (!m_visible)
    {
        return;
    }
    if (m_transformDirty)
    {
        updateAbsoluteTransformation();
    }
    if (m_colorDirty)
    {
        updateAbsoluteColor();
    }
    if (!m_childrenClipped)
    {
        collectChildren(list);
    }
    else if (m_children.size() != 0)
    {
        SRenderEntry entry;
        entry.node = this;
        entry.depth = m_absoluteTransformation[14];
        list.pushBack(entry);
    }
}

void CBaseNode::collectChildren(RenderList& list) const
{
    if (m_children.size() < KEEP_COLLECTION_FROM)
    {
        walkChildren(list);
        return;
    }
    const u32 textureChanges = content::CTextureContent::getTextureChangeCount();
    if (m_keptDrawing != nullptr && m_keptDrawing->valid && m_keptDrawing->textureChanges == textureChanges)
    {
        list.append(m_keptDrawing->entries.getData(), m_keptDrawing->entries.size());
        return;
    }
    const u32 first = list.size();
    const u32 unreportedBefore = unreportedNodesCollected;
    unreportedNodesCollected = 0;
    walkChildren(list);
    const bool keepable = unreportedNodesCollected == 0;
    unreportedNodesCollected += unreportedBefore;
    if (m_keptDrawing == nullptr)
    {
        m_keptDrawing = new SKeptDrawing();
    }
    // Set after the walk: what changed during it (dirty transforms brought up to date) is in it.
    m_keptDrawing->entries.setUsed(0);
    if (keepable)
    {
        keepEntries(list, first);
    }
    m_keptDrawing->textureChanges = textureChanges;
    m_keptDrawing->valid = keepable;
}

void CBaseNode::keepEntries(RenderList& list, u32 first) const
{
    RenderList& entries = m_keptDrawing->entries;
    core::CArray<SDrawnQuad>& quads = m_keptDrawing->quads;
    const u32 count = list.size() - first;
    entries.append(list.getData() + first, count);
    u32 quadCount = 0;
    for (u32 i = 0; i < count; ++i)
    {
        quadCount += entries[i].quad != nullptr ? 1 : 0;
    }
    quads.setUsed(quadCount);
    u32 quad = 0;
    for (u32 i = 0; i < count; ++i)
    {
        SRenderEntry& entry = entries[i];
        if (entry.quad == nullptr)
        {
            continue;
        }
        SDrawnQuad& copy = quads[quad++];
        std::memcpy(static_cast<void*>(&copy), entry.quad, sizeof copy);
        if (copy.generation == 0)
        {
            copy.generation = copy.material->generation;
        }
        entry.quad = &copy;
    }
}

void CBaseNode::walkChildren(RenderList& list) const
{
    constexpr u32 AHEAD = 8;
    const u32 count = m_children.size();
    for (u32 i = 0; i < count; ++i)
    {
        if (i + AHEAD < count)
        {
            m_children[i + AHEAD]->prefetchForCollecting();
        }
        CBaseNode* child = m_children[i];
        if (!child->isDrawingReported())
        {
            ++unreportedNodesCollected;
        }
        child->collectRenderables(list);
    }
}

void drawRenderList(const RenderList& list, video::IVideoDriver* driver)
{
    // The nodes that entries a few ahead will call are asked for from memory, so that a walk over
    // drawables scattered through the heap does not wait for one miss after another; quads are
    // not (a kept collection's copies lie in drawing order).
    constexpr u32 AHEAD = 8;
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    const u32 count = list.size();
    for (u32 i = 0; i < count; ++i)
    {
        if (i + AHEAD < count)
        {
            const SRenderEntry& ahead = list[i + AHEAD];
            if (ahead.quad == nullptr)
            {
                prefetchLine(ahead.node);
            }
        }
        const SRenderEntry& entry = list[i];
        // A drawable may close the batch (a nested scene manager draws its own frame): the quad of
        // a later entry then goes to its node, which draws it at once.
        const SDrawnQuad* quad = entry.quad;
        if (quad != nullptr && batcher != nullptr && batcher->isOpen())
        {
            batcher->appendQuad(*quad->material,
                                quad->generation != 0 ? quad->generation : quad->material->generation,
                                quad->vertices);
        }
        else
        {
            entry.node->render(driver, nullptr);
        }
    }
}

void CBaseNode::render(video::IVideoDriver* driver, void* context)
{
    (void)context;
    if (!m_childrenClipped || driver == nullptr)
    {
        return;
    }
    RenderList list;
    collectChildren(list);
    if (m_sceneManager != nullptr && m_sceneManager->getSortByDepth())
    {
        list.sort();
    }
    if (list.size() == 0)
    {
        return;
    }
    core::CVector3d topLeft(0.0f, 0.0f, 0.0f);
    core::CVector3d bottomRight = m_bounds;
    m_absoluteTransformation.transformVect(topLeft);
    m_absoluteTransformation.transformVect(bottomRight);
    const core::CRect<s32> clip(static_cast<s32>(topLeft.x), static_cast<s32>(topLeft.y),
                                static_cast<s32>(bottomRight.x), static_cast<s32>(bottomRight.y));
    // The batcher draws late: what was added before the group is drawn before the clip starts,
    // and the group's own quads are drawn before it ends, or they would escape it.
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    if (batcher != nullptr)
    {
        batcher->flush();
    }
    driver->setScissorRect(clip);
    driver->setScissorEnabled(true);
    drawRenderList(list, driver);
    if (batcher != nullptr)
    {
        batcher->flush();
    }
    driver->setScissorEnabled(false);
}

bool CBaseNode::isPointInside(const core::CVector3d& point) const
{
    core::CMatrix4 inverse;
    if (!m_absoluteTransformation.getInverse(inverse))
    {
        // A node scaled to nothing covers no point.
        return false;
    }
    core::CVector3d local = point;
    inverse.transformVect(local);
    return local.x > 0.0f && local.x < m_bounds.x && local.y > 0.0f && local.y < m_bounds.y;
}

bool CBaseNode::isHit(const core::CVector3d& point) const
{
    (void)point;
    return false;
}

CBaseNode* CBaseNode::getNodeAt(const core::CVector3d& point)
{
    if (!m_visible || !m_canBeHit)
    {
        return nullptr;
    }
    if (isHit(point))
    {
        return this;
    }
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        CBaseNode* child = m_children[i];
        if (child->m_visible && child->m_canBeHit)
        {
            if (CBaseNode* found = child->getNodeAt(point))
            {
                return found;
            }
        }
    }
    return nullptr;
}

// ---- Event walks and handlers ----

bool CBaseNode::propagateUp(s32 phase, CEvent* event)
{
    if (m_parent != nullptr && m_parent->acceptsCategory(event->getCategory()))
    {
        return m_parent->dispatch(phase, event);
    }
    return false;
}

bool CBaseNode::propagateDown(s32 phase, CEvent* event)
{
    for (u32 i = m_children.size(); i > 0; --i)
    {
        CBaseNode* child = m_children[i - 1];
        if (child->acceptsCategory(event->getCategory()) && child->dispatch(phase, event))
        {
            return true;
        }
    }
    return false;
}

bool CBaseNode::OnEventSceneAttach(CEventSceneAttach*)
{
    return false;
}

bool CBaseNode::OnEventSceneTemplatesChange(CEventSceneTemplatesChange*)
{
    return false;
}

bool CBaseNode::OnEventSceneId44(CEvent*)
{
    return false;
}

bool CBaseNode::OnEventSceneId74(CEvent*)
{
    return false;
}

bool CBaseNode::OnEventSceneAnimatorFinish(CEventSceneAnimatorFinish*)
{
    return false;
}

bool CBaseNode::OnEventSceneStateStart(CEventSceneStateStart*)
{
    return false;
}

bool CBaseNode::OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish*)
{
    return false;
}

// ---- Scene files ----

bool CBaseNode::readXml(io::IXmlDocumentReader* reader, CNodeFactory* factory)
{
    return readSceneNodeXml(this, reader, factory);
}

bool CBaseNode::writeXml(io::IXmlDocumentWriter* writer)
{
    return writeSceneNodeXml(this, writer);
}

// ---- States ----
// The state operations are defined with the node states (BaseNodeStates.cpp).

} // namespace krv::scene
