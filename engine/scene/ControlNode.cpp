/*
 * Turns a scene node into an interactive control that draws and animates an instanced template
 * along with its ordinary children. Mouse, key and scene events change the hover, focus and
 * pressed flags through setters that notify the parents and then choose a state name from the
 * flags. setChildrenState plays that name on the template and the children and counts how many
 * still have to finish. A press takes two steps: press() plays the press state and marks it
 * pending, and the group finish of that state clears the mark and sends the press event. The
 * template hangs under a root outside the child list, so drawing, hit tests, transforms, searches
 * and group states each have to include it explicitly.
 */
#include "engine/scene/ControlNode.h"

#include "engine/core/Logger.h"
#include "engine/core/Rect.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

namespace
{

// Virtual-key codes of the arrow keys.
constexpr s32 KEY_LEFT = 37;
constexpr s32 KEY_UP = 38;
constexpr s32 KEY_RIGHT = 39;
constexpr s32 KEY_DOWN = 40;

// The templates whose instancing is under way, innermost last. Instancing is nested: a template
// that holds controls makes each of them instance its own template before the outer one is done.
// A name that is already on the list would be instanced inside itself without end.
core::CArray<s32>& templatesBeingApplied()
{
    // One list for all controls, so a control deep inside a template sees the names pushed by the
    // controls around it.
    static core::CArray<s32> names;
    return names;
}

// Compares ids in a plain walk, since the list is as long as the nesting is deep. Controls without
// a template name push -1 too, so the caller has to rule out -1 before asking.
bool isBeingApplied(core::CNameId name)
{
    const core::CArray<s32>& names = templatesBeingApplied();
    for (u32 i = 0; i < names.size(); ++i)
    {
        if (names[i] == name.getId())
        {
            return true;
        }
    }
    return false;
}

// Goes through the node type in two unchecked casts, so the object must really be a control. The
// property accessors below meet this because they are registered in the control's own table.
CControlNode* control(IObjectWithProperties* object)
{
    return static_cast<CControlNode*>(static_cast<CBaseNode*>(object));
}

const CControlNode* control(const IObjectWithProperties* object)
{
    return static_cast<const CControlNode*>(static_cast<const CBaseNode*>(object));
}

const core::CNameId& templateRootName()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static const core::CNameId name(core::CString("TemplateRoot"));
    return name;
}

} // namespace

// Each use defines one static getter that builds its name from the text on the first call and
// returns that same name afterwards.
#define KRV_CONTROL_STATE_NAME(Function, Text)                                                               \
    core::CNameId CControlNode::Function()                                                                   \
    {                                                                                                        \
        static const core::CNameId name(core::CString(Text));                                                \
        return name;                                                                                         \
    }

KRV_CONTROL_STATE_NAME(stateNormal, "Normal")
KRV_CONTROL_STATE_NAME(stateFocus, "Focus")
KRV_CONTROL_STATE_NAME(stateKillFocus, "KillFocus")
KRV_CONTROL_STATE_NAME(stateNormalDisable, "NormalDisable")
KRV_CONTROL_STATE_NAME(stateFocusDisable, "FocusDisable")
KRV_CONTROL_STATE_NAME(statePressed, "Pressed")
KRV_CONTROL_STATE_NAME(stateKillPressed, "KillPressed")
KRV_CONTROL_STATE_NAME(statePress, "Press")
KRV_CONTROL_STATE_NAME(stateNormalHover, "NormalHover")
KRV_CONTROL_STATE_NAME(stateNormalKillHover, "NormalKillHover")
KRV_CONTROL_STATE_NAME(stateFocusHover, "FocusHover")
KRV_CONTROL_STATE_NAME(stateFocusKillHover, "FocusKillHover")

#undef KRV_CONTROL_STATE_NAME

core::CNameId CControlNode::getFallbackState(core::CNameId stateName)
{
    // Has the signature setState expects of a fallback. setState calls it with a name the node has
    // no state for and tries the answer in turn, until a state is found or the answer has the id
    // -1.
    return getVisualStateFallback(stateName);
}

CControlNode::CControlNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
    // Keyboard events are left out on purpose: setFocus adds that category while the control has
    // the focus and removes it afterwards.
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_MOUSE | EVENT_CATEGORY_SCENE);
}

CControlNode::~CControlNode()
{
    if (m_templateRoot != nullptr)
    {
        // The member is cleared first, so whatever runs during the calls below finds a control
        // that has no template root.
        CControlNode* root = m_templateRoot;
        m_templateRoot = nullptr;
        // Whoever else may hold the root must not reach this control through it.
        root->setParent(nullptr);
        // Gives back the reference that addChild took in createTemplateRoot, the one this control
        // has kept since.
        root->release();
    }
}

CEventHandlerTable& CControlNode::getEventTable()
{
    // Built once and shared by the controls. The base table is passed in as the starting point,
    // and the function adds the handlers this class brings.
    static CEventHandlerTable table(CBaseNode::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&CControlNode::OnEventSceneHoverSet>();
                                        own.add<&CControlNode::OnEventSceneHoverKill>();
                                        own.add<&CControlNode::OnEventSceneFocusSet>();
                                        own.add<&CControlNode::OnEventSceneFocusKill>();
                                        own.add<&CControlNode::OnEventScenePressedSet>();
                                        own.add<&CControlNode::OnEventScenePressedKill>();
                                        own.add<&CControlNode::OnEventScenePress>();
                                        own.add<&CControlNode::OnEventInputMouseMove>();
                                        own.add<&CControlNode::OnEventInputMouseLeftDown>();
                                        own.add<&CControlNode::OnEventInputMouseLeftUp>();
                                        own.add<&CControlNode::OnEventInputKeyDown>();
                                        own.add<&CControlNode::OnEventInputKeyUp>();
                                    });
    return table;
}

// ---- Class information and copies ----

const core::CStringW& CControlNode::getClassName() const
{
    static const core::CStringW name(u"ControlNode");
    return name;
}

CBaseNode* CControlNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CControlNode>(parent, sceneManager);
}

void CControlNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    // Copying a control onto itself has to stop here: the old template root is released further
    // down, and source and target being the same, there would be nothing left to copy it from.
    if (source == nullptr || source == this)
    {
        return;
    }
    CBaseNode::copyFrom(source, sceneManager);
    // A source of another node type still supplies the base part copied above; the control's own
    // fields then keep their values.
    const CControlNode* other = nodeCast<CControlNode>(source);
    if (other == nullptr)
    {
        return;
    }
    // Written directly instead of through the setters, so copying plays no state and instances no
    // template here. The hover, focus and pressed flags and the focused child belong to the
    // running control and are not taken over.
    m_enabled = other->m_enabled;
    m_pressMode = other->m_pressMode;
    m_wantFocus = other->m_wantFocus;
    m_hoverTrack = other->m_hoverTrack;
    m_isFocusOnHover = other->m_isFocusOnHover;
    m_defaultFocusObjectName = other->m_defaultFocusObjectName;
    m_navLeftObjectName = other->m_navLeftObjectName;
    m_navRightObjectName = other->m_navRightObjectName;
    m_navDownObjectName = other->m_navDownObjectName;
    m_navUpObjectName = other->m_navUpObjectName;
    m_templateName = other->m_templateName;

    if (m_templateRoot != nullptr)
    {
        // Dropped even when the source has no template root, so that the copy then ends up without
        // one as well.
        CControlNode* old = m_templateRoot;
        m_templateRoot = nullptr;
        old->release();
    }
    if (other->m_templateRoot != nullptr)
    {
        createTemplateRoot();
        // The root's own children and states, not the root itself: it stays this control's.
        m_templateRoot->copyFrom(other->m_templateRoot, sceneManager);
        // Set again after the copy, so the root keeps its fixed name whatever the copy did to it.
        m_templateRoot->setName(templateRootName());
    }
}

void CControlNode::createTemplateRoot()
{
    // An existing root is kept, so callers can ask for one before each use without losing its
    // content.
    if (m_templateRoot != nullptr)
    {
        return;
    }
    const content::SContentKey key(contentKey.contentManager, core::CStringW(u"TemplateRoot"));
    CControlNode* root = new CControlNode(key, nullptr, getSceneManager());
    root->setName(templateRootName());
    // The mark has to be there before addChild runs, because it decides that the root stays out of
    // the child list.
    root->setDetachedChild(true);
    // A detached child: the root has this control as parent without being in its child list.
    addChild(root);
    // addChild took a reference of its own; the creation's reference is the one kept.
    root->release();
    // Stored last: code that runs during addChild still sees a control without a template root,
    // not a half-linked one.
    m_templateRoot = root;
}

void CControlNode::syncTemplateRoot()
{
    // The tree hands scene and scene manager on to listed children only, and the root is not
    // listed: it takes them from the control whenever it is about to be used.
    if (m_templateRoot != nullptr &&
        (m_templateRoot->getSceneManager() != getSceneManager() || m_templateRoot->getScene() != getScene()))
    {
        m_templateRoot->setSceneManager(getSceneManager(), getScene());
    }
}

bool CControlNode::templateRootHasChildren() const
{
    // A root without children counts as no template, both for the clipped draw entry and for the
    // number of group state members.
    return m_templateRoot != nullptr && m_templateRoot->getChildCount() != 0;
}

// ---- Tree walks, drawing and hit tests ----

bool CControlNode::propagateDown(s32 phase, CEvent* event)
{
    // Input stops at a disabled or hidden control and so does not reach what lies below it. Other
    // events, such as those of the scene, pass on, which keeps the subtree up to date in the
    // meantime.
    if (event->isKindOf(CEventInput::staticTypeId()) && (!m_enabled || !isVisible()))
    {
        return false;
    }
    return CBaseNode::propagateDown(phase, event);
}

void CControlNode::collectRenderables(RenderList& list)
{
    if (!isVisible())
    {
        return;
    }
    // A hidden control has returned already and stays dirty until it is shown. The update comes
    // before the collecting because the override also refreshes the template root, whose drawables
    // are gathered next.
    if (isTransformDirty())
    {
        updateAbsoluteTransformation();
    }
    if (isColorDirty())
    {
        updateAbsoluteColor();
    }
    if (!getChildrenClipped())
    {
        // Without clipping the control adds no entry for itself. The template goes into the list
        // before the children, the same order render() uses for a clipped group.
        if (m_templateRoot != nullptr)
        {
            m_templateRoot->collectRenderables(list);
        }
        collectChildren(list);
    }
    else if (getChildCount() != 0 || templateRootHasChildren())
    {
        // A clipped control stands in the list as a single entry with its own depth, and its
        // render() draws the whole group. An empty group adds no entry.
        SRenderEntry entry;
        entry.node = this;
        entry.depth = getAbsoluteTransformation()[14];
        list.pushBack(entry);
    }
}

void CControlNode::render(video::IVideoDriver* driver, void* context)
{
    // Without clipping, collectRenderables has already put the content into the list piece by
    // piece, and drawing it here would draw it twice.
    if (!getChildrenClipped() || driver == nullptr)
    {
        return;
    }
    // The clipping group draws the template first, then the children, inside the control's
    // rectangle. The template's drawables are collected into a group of their own so that the
    // base node's clipping applies to both.
    if (m_templateRoot == nullptr)
    {
        CBaseNode::render(driver, context);
        return;
    }
    RenderList list;
    m_templateRoot->collectRenderables(list);
    collectChildren(list);
    // Leaves before the batcher or the scissor is touched, so an empty group costs no flush.
    if (list.size() == 0)
    {
        return;
    }
    // The clip runs from the local origin to the bounds, both moved to absolute coordinates and
    // cut to whole numbers. With bounds of 100 by 40 and the control at (10.7, 20.2), the corners
    // are (10.7, 20.2) and (110.7, 60.2), which gives the rectangle 10, 20, 110, 60.
    core::CVector3d topLeft(0.0f, 0.0f, 0.0f);
    core::CVector3d bottomRight = getBounds();
    getAbsoluteTransformation().transformVect(topLeft);
    getAbsoluteTransformation().transformVect(bottomRight);
    const core::CRect<s32> clip(static_cast<s32>(topLeft.x), static_cast<s32>(topLeft.y),
                                static_cast<s32>(bottomRight.x), static_cast<s32>(bottomRight.y));
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    if (batcher != nullptr)
    {
        // Quads gathered before this group are sent while the scissor is still off; otherwise this
        // control's rectangle would cut them.
        batcher->flush();
    }
    driver->setScissorRect(clip);
    driver->setScissorEnabled(true);
    drawRenderList(list, driver);
    if (batcher != nullptr)
    {
        // The group's own quads have to leave the batcher before the scissor goes off, or they
        // would be drawn unclipped.
        batcher->flush();
    }
    driver->setScissorEnabled(false);
}

bool CControlNode::isHit(const core::CVector3d& point) const
{
    // The control's own rectangle does not count: it is hit where its template has a node at the
    // point. Without a template root it is not hit by itself.
    return isVisible() && getCanBeHit() && m_templateRoot != nullptr &&
           m_templateRoot->getNodeAt(point) != nullptr;
}

bool CControlNode::isPointHit(s32 x, s32 y)
{
    // Asks for a node at the point starting from this control, so whatever getNodeAt finds counts
    // as a hit on the control, not just the control itself.
    return getNodeAt(core::CVector3d(static_cast<f32>(x), static_cast<f32>(y), 0.0f)) != nullptr;
}

void CControlNode::updateAbsoluteTransformation()
{
    CBaseNode::updateAbsoluteTransformation();
    // The base class does not reach the unlisted root. It is updated after the base call because
    // its result builds on the control's new transformation.
    if (m_templateRoot != nullptr)
    {
        m_templateRoot->updateAbsoluteTransformation();
    }
}

void CControlNode::updateAbsoluteColor()
{
    CBaseNode::updateAbsoluteColor();
    if (m_templateRoot != nullptr)
    {
        m_templateRoot->updateAbsoluteColor();
    }
}

namespace
{

// Searches depth first through a control's template root and then its children, and counts the
// root it was given as part of the subtree. The searched node is compared by address and never
// dereferenced, so the pointer may refer to a node that is already gone; OnEventInputKeyDown
// relies on this.
bool subtreeContains(const CBaseNode* root, const CBaseNode* node)
{
    if (root == node)
    {
        return true;
    }
    if (const CControlNode* asControl = nodeCast<CControlNode>(root))
    {
        if (asControl->getTemplateRoot() != nullptr && subtreeContains(asControl->getTemplateRoot(), node))
        {
            return true;
        }
    }
    for (u32 i = 0; i < root->getChildCount(); ++i)
    {
        if (subtreeContains(root->getChild(i), node))
        {
            return true;
        }
    }
    return false;
}

} // namespace

bool CControlNode::containsNode(const CBaseNode* node) const
{
    // Leaves out the control itself, which subtreeContains would count as found.
    return node != nullptr && node != this && subtreeContains(this, node);
}

// ---- Notifications ----

void CControlNode::postNotify(CEvent* event)
{
    // The caller keeps its own reference to the event and releases it after this call, as the
    // setters below do.
    postEvent(this, EVENT_PHASE_SELF_THEN_PARENT, event);
}

// ---- Focus ----

void CControlNode::setFocus(bool focus)
{
    // m_wantFocus bars gaining the focus but not losing it, so a control that stops wanting the
    // focus can still give it up.
    if (focus == m_focused || (focus && !m_wantFocus))
    {
        return;
    }
    // Set before any event goes out. The request below comes back to this control's own
    // OnEventSceneFocusSet, which calls setFocus(true) again, and the equal flag ends that second
    // call at the top.
    m_focused = focus;
    if (focus)
    {
        setCategoryMask(getCategoryMask() | EVENT_CATEGORY_KEYBOARD);
        // An ancestor control that receives this request remembers the node as its focused child,
        // takes the focus as well and sends a focus kill down to the others.
        CEventSceneFocusSet* request = new CEventSceneFocusSet(nullptr, this);
        propagateUp(EVENT_PHASE_SELF_THEN_PARENT, request);
        request->release();
        CEventSceneNotifyFocusSet* notify = new CEventSceneNotifyFocusSet(nullptr, this);
        postNotify(notify);
        notify->release();
        // The remembered pointer is compared with the direct children without being dereferenced.
        // If it is not among them, the focus goes to the default object.
        bool childHasFocus = false;
        for (u32 i = 0; i < getChildCount(); ++i)
        {
            if (getChild(i) == m_focusedChild)
            {
                childHasFocus = true;
                break;
            }
        }
        if (!childHasFocus || m_focusedChild == nullptr)
        {
            focusDefaultObject();
        }
    }
    else
    {
        // m_focusedChild is kept, so a control that regains the focus while that child is still in
        // its list does not fall back to the default object.
        setCategoryMask(getCategoryMask() & ~static_cast<u32>(EVENT_CATEGORY_KEYBOARD));
        CEventSceneNotifyFocusKill* notify = new CEventSceneNotifyFocusKill(this, nullptr);
        postNotify(notify);
        notify->release();
    }
    // Chosen after the events, so flags that handlers changed on the way are already taken into
    // account.
    playFocusState();
}

bool CControlNode::focusDefaultObject()
{
    // An event without a new node tells the control that receives it to take the focus itself. The
    // named default object is tried first; if there is none, or it does not handle the event, the
    // event is sent down the tree.
    CEventSceneFocusSet* event = new CEventSceneFocusSet(nullptr, nullptr);
    bool handled = false;
    if (m_defaultFocusObjectName.getId() != -1)
    {
        if (CBaseNode* child = findChild(m_defaultFocusObjectName, 1))
        {
            handled = child->onEvent(event);
        }
    }
    if (!handled)
    {
        handled = propagateDown(EVENT_PHASE_SELF, event);
    }
    event->release();
    return handled;
}

bool CControlNode::OnEventSceneFocusSet(CEventSceneFocusSet* event)
{
    CBaseNode* node = event->newNode;
    if (node == this || node == nullptr)
    {
        setFocus(true);
    }
    else if (isAncestorOf(node))
    {
        // Stored before setFocus, which looks for this pointer among the children to decide
        // whether the default object has to be focused.
        m_focusedChild = node;
        setFocus(true);
        // With no old node given, the kill applies to whichever control it reaches except the new
        // one.
        CEventSceneFocusKill* kill = new CEventSceneFocusKill(nullptr, node);
        propagateDown(EVENT_PHASE_SELF, kill);
        kill->release();
    }
    return true;
}

bool CControlNode::OnEventSceneFocusKill(CEventSceneFocusKill* event)
{
    // A missing old node means anyone. A kill with no old node and new node A leaves A focused but
    // clears another control B; with old node B it clears B alone. The answer is false so that the
    // event travels on to the rest.
    if (event->newNode != this && (event->oldNode == this || event->oldNode == nullptr))
    {
        setFocus(false);
    }
    return false;
}

// ---- Enabled and hover ----

void CControlNode::setEnabled(bool enabled)
{
    // Equal values are not filtered out, so setting the same value again plays the state again.
    m_enabled = enabled;
    playEnabledState();
}

void CControlNode::setHoverTrack(bool hoverTrack)
{
    m_hoverTrack = hoverTrack;
}

void CControlNode::setHover(bool hover)
{
    if (hover == m_hovered)
    {
        return;
    }
    // As with the focus, the flag is set before the request, whose return to this control's own
    // handler would otherwise start the whole sequence again.
    m_hovered = hover;
    if (hover)
    {
        CEventSceneHoverSet* request = new CEventSceneHoverSet(nullptr, this);
        propagateUp(EVENT_PHASE_SELF_THEN_PARENT, request);
        request->release();
        CEventSceneNotifyHoverSet* notify = new CEventSceneNotifyHoverSet(nullptr, this);
        postNotify(notify);
        notify->release();
        // Comes before the hover state is chosen, so an enabled control that gains the focus here
        // ends in FocusHover and not in NormalHover.
        if (m_isFocusOnHover)
        {
            setFocus(true);
        }
    }
    else
    {
        CEventSceneNotifyHoverKill* notify = new CEventSceneNotifyHoverKill(this, nullptr);
        postNotify(notify);
        notify->release();
    }
    playHoverState();
}

bool CControlNode::OnEventSceneHoverSet(CEventSceneHoverSet* event)
{
    CBaseNode* node = event->newNode;
    if (node == this)
    {
        setHover(true);
    }
    else if (isAncestorOf(node))
    {
        // Hovering something below also counts as hovering this control. The kill then clears the
        // hover on the nodes it reaches other than the new one.
        setHover(true);
        CEventSceneHoverKill* kill = new CEventSceneHoverKill(nullptr, node);
        propagateDown(EVENT_PHASE_SELF, kill);
        kill->release();
    }
    return true;
}

bool CControlNode::OnEventSceneHoverKill(CEventSceneHoverKill* event)
{
    if (event->newNode != this && (event->oldNode == this || event->oldNode == nullptr))
    {
        setHover(false);
    }
    return false;
}

// ---- Pressed and press ----

void CControlNode::setPressed(bool pressed)
{
    // No request goes up here, unlike for hover and focus: the ancestors get a notification but
    // are not asked to become pressed themselves.
    if (pressed == m_pressed)
    {
        return;
    }
    m_pressed = pressed;
    if (pressed)
    {
        CEventSceneNotifyPressedSet* notify = new CEventSceneNotifyPressedSet(nullptr, this);
        postNotify(notify);
        notify->release();
    }
    else
    {
        CEventSceneNotifyPressedKill* notify = new CEventSceneNotifyPressedKill(this, nullptr);
        postNotify(notify);
        notify->release();
    }
    playPressedState();
}

bool CControlNode::OnEventScenePressedSet(CEventScenePressedSet* event)
{
    if (event->newNode == this)
    {
        setPressed(true);
    }
    return true;
}

bool CControlNode::OnEventScenePressedKill(CEventScenePressedKill* event)
{
    if (event->newNode != this && (event->oldNode == this || event->oldNode == nullptr))
    {
        setPressed(false);
    }
    return false;
}

bool CControlNode::press()
{
    // One press at a time: until the press state has finished, further calls are refused and
    // report false.
    if (m_pressPending)
    {
        return false;
    }
    // Marked before the notification, so a handler that calls press() again is refused. While the
    // mark is set, hover changes, and focus changes on an enabled control, do not replace the
    // press state.
    m_pressPending = true;
    // Cleared directly and not through setPressed, so no pressed-kill notification is sent. After
    // the press state, playCurrentState then picks a hover or kill-hover state.
    m_pressed = false;
    CEventSceneNotifyPressPreview* notify = new CEventSceneNotifyPressPreview(this);
    postNotify(notify);
    notify->release();
    // May complete the press within this call: with no children and no template content the group
    // state finishes at once, and the press event is out before press() returns.
    playPressState();
    return true;
}

bool CControlNode::OnEventScenePress(CEventScenePress*)
{
    // The second half of a press, reached when the press state has finished. The parents learn of
    // it through this notification; the event itself counts as handled here.
    CEventSceneNotifyPress* notify = new CEventSceneNotifyPress(this);
    postNotify(notify);
    notify->release();
    return true;
}

// ---- Mouse and keys ----

bool CControlNode::OnEventInputMouseMove(CEventInputMouseMove* event)
{
    // Without tracking, mouse moves are ignored, but hover events can still change the flag.
    if (!m_hoverTrack)
    {
        return false;
    }
    if (isPointHit(event->x, event->y))
    {
        setHover(true);
        return true;
    }
    // Leaving reports false, so the move stays available to the control the pointer is over now.
    setHover(false);
    return false;
}

bool CControlNode::OnEventInputMouseLeftDown(CEventInputMouseLeftDown* event)
{
    if (!m_enabled || !isPointHit(event->x, event->y))
    {
        return false;
    }
    // In PRESS_MODE_UP the button going down changes nothing, yet a hit is still reported as
    // handled. In the other modes the control becomes pressed and focused, and the two down modes
    // press at once.
    if (m_pressMode != PRESS_MODE_UP)
    {
        // While a press is still running its state must not be replaced, so the pressed flag stays
        // as it is.
        if (!m_pressPending)
        {
            setPressed(true);
        }
        setFocus(true);
        if (m_pressMode == PRESS_MODE_DOWN || m_pressMode == PRESS_MODE_DOWN_AND_UP)
        {
            press();
        }
    }
    return true;
}

bool CControlNode::OnEventInputMouseLeftUp(CEventInputMouseLeftUp* event)
{
    // This mode did its work when the button went down, and press() has already cleared the
    // pressed flag.
    if (m_pressMode == PRESS_MODE_DOWN)
    {
        return false;
    }
    if (m_enabled && isPointHit(event->x, event->y))
    {
        // These modes press on any release over the control, even if the button went down
        // elsewhere. setPressed comes first so that the pressed notification precedes the press.
        if (m_pressMode == PRESS_MODE_UP || m_pressMode == PRESS_MODE_DOWN_AND_UP)
        {
            setPressed(true);
            setFocus(true);
            press();
            return true;
        }
        // In the remaining mode the button must have gone down on this control too: down inside
        // sets m_pressed, and up inside then presses. The answer stays false, so other nodes can
        // see the release as well.
        if (m_pressed)
        {
            press();
        }
        return false;
    }
    // A release outside, or on a disabled control, cancels: the pressed flag goes and no press
    // follows.
    setPressed(false);
    return false;
}

bool CControlNode::OnEventInputKeyDown(CEventInputKeyDown* event)
{
    // The focused descendant is held without a reference: it is used only while it is still
    // found in this control's subtree.
    if (m_focusedChild == nullptr || !containsNode(m_focusedChild))
    {
        return false;
    }
    const CControlNode* focused = nodeCast<CControlNode>(m_focusedChild);
    if (focused == nullptr)
    {
        return false;
    }
    // The names come from the focused descendant, but the target is looked up from this control. A
    // key that is no arrow, or a direction without a name, is left unhandled.
    core::CNameId target;
    switch (event->keyCode)
    {
        case KEY_LEFT:
            target = focused->m_navLeftObjectName;
            break;
        case KEY_UP:
            target = focused->m_navUpObjectName;
            break;
        case KEY_RIGHT:
            target = focused->m_navRightObjectName;
            break;
        case KEY_DOWN:
            target = focused->m_navDownObjectName;
            break;
        default:
            return false;
    }
    if (target.getId() == -1)
    {
        return false;
    }
    CControlNode* next = nodeCast<CControlNode>(findChild(target, 1));
    if (next == nullptr || !next->m_wantFocus)
    {
        return false;
    }
    // When the request this sends up reaches this control, m_focusedChild moves to the new node,
    // and the next arrow key starts from there.
    next->setFocus(true);
    return true;
}

bool CControlNode::OnEventInputKeyUp(CEventInputKeyUp*)
{
    return false;
}

// ---- Visual states ----

void CControlNode::playPressState()
{
    // OnEventSceneNotifyGroupStateFinish waits for the end of exactly this state to complete a
    // press.
    setChildrenState(statePress(), &getFallbackState);
}

void CControlNode::playCurrentState()
{
    // Pressed outranks hover, and hover outranks focus. A focused control that is neither pressed
    // nor hovered gets FocusKillHover, the way back from a hover, and not Focus.
    core::CNameId state;
    if (m_pressed)
    {
        state = statePressed();
    }
    else if (m_hovered)
    {
        state = m_focused ? stateFocusHover() : stateNormalHover();
    }
    else
    {
        state = m_focused ? stateFocusKillHover() : stateNormalKillHover();
    }
    setChildrenState(state, &getFallbackState);
}

void CControlNode::playPressedState()
{
    // Covers the way down alone: setPressed(false) plays nothing through here, and a pending press
    // keeps its own state.
    if (m_pressed && !m_pressPending)
    {
        setChildrenState(statePressed(), &getFallbackState);
    }
}

void CControlNode::playHoverState()
{
    // A disabled control keeps its disabled look, and a running press keeps its state so that its
    // finish can complete the press.
    if (!m_enabled || m_pressPending)
    {
        return;
    }
    core::CNameId state;
    if (m_hovered)
    {
        state = m_pressed ? statePressed() : (m_focused ? stateFocusHover() : stateNormalHover());
    }
    else
    {
        state = m_pressed ? stateKillPressed() : (m_focused ? stateFocusKillHover() : stateNormalKillHover());
    }
    setChildrenState(state, &getFallbackState);
}

void CControlNode::playFocusState()
{
    core::CNameId state;
    if (m_enabled)
    {
        // A pressed look or a running press outlasts a change of focus; the flag has changed all
        // the same and counts the next time a state is chosen.
        if (m_pressed || m_pressPending)
        {
            return;
        }
        if (m_focused)
        {
            state = m_hovered ? stateFocusHover() : stateFocus();
        }
        else
        {
            state = m_hovered ? stateNormalHover() : stateKillFocus();
        }
    }
    else
    {
        // While disabled, hover and pressed have no influence; the focus alone decides between the
        // two looks.
        state = m_focused ? stateFocusDisable() : stateNormalDisable();
    }
    setChildrenState(state, &getFallbackState);
}

void CControlNode::playEnabledState()
{
    // The focus state already branches on m_enabled. Enabling a control that is not focused,
    // hovered or pressed therefore plays KillFocus, not Normal.
    playFocusState();
}

// ---- Group states ----

void CControlNode::setChildrenState(core::CNameId stateName, FStateFallback fallback)
{
    // Held: a notification on the way may release the last other reference.
    addReference();
    CEventSceneNotifyGroupStateStart* started = new CEventSceneNotifyGroupStateStart(this, stateName);
    onEvent(started);
    started->release();

    syncTemplateRoot();
    const bool withTemplate = templateRootHasChildren();
    // The template counts as one member however many nodes it holds: three children and a filled
    // template give 4.
    const s32 count = static_cast<s32>(getChildCount()) + (withTemplate ? 1 : 0);
    // With nothing to wait for, the finish is reported at once. Without this a press on an empty
    // control would stay pending.
    if (count == 0)
    {
        CEventSceneNotifyGroupStateFinish* finished = new CEventSceneNotifyGroupStateFinish(this, stateName);
        onEvent(finished);
        finished->release();
        release();
        return;
    }
    // Stored before anything plays: a state without animators finishes within its start.
    setPendingGroupState(stateName, count);
    if (withTemplate)
    {
        // Held through a local pointer and a reference, because a handler that runs during the
        // playing may replace or drop the control's root.
        CControlNode* root = m_templateRoot;
        root->addReference();
        root->setChildrenState(stateName, fallback);
        root->release();
    }
    // By index with the count read each time: a child's notifications may change the list.
    for (u32 i = 0; i < getChildCount(); ++i)
    {
        getChild(i)->setState(stateName, fallback, core::CNameId());
    }
    release();
}

void CControlNode::stopChildrenStates(bool jumpToEnd)
{
    if (templateRootHasChildren() && m_templateRoot->getCurrentState() != nullptr)
    {
        m_templateRoot->getCurrentState()->stop(jumpToEnd);
    }
    CBaseNode::stopChildrenStates(jumpToEnd);
}

bool CControlNode::OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event)
{
    // The null test keeps an event without a node from matching a control that has no template
    // root.
    if (event->node != nullptr && event->node == m_templateRoot)
    {
        // The template counts as one child that finished the state.
        CEventSceneNotifyStateFinish* finished =
            new CEventSceneNotifyStateFinish(m_templateRoot, event->stateName);
        // The root's parent is this control, so the base handler takes one off the pending count,
        // for example from 4 to 3. At zero it raises the group finish for this control, which
        // comes back here and can complete a press.
        onEvent(finished);
        finished->release();
        return true;
    }
    if (event->stateName == statePress() && m_pressPending)
    {
        addReference();
        // Cleared before the press event goes out, so a handler of that event can start a new
        // press.
        m_pressPending = false;
        // Played before the press event, so that a state started by one of its handlers is not
        // replaced by this one.
        playCurrentState();
        CEventScenePress* pressEvent = new CEventScenePress(this);
        if (!onEvent(pressEvent))
        {
            propagateUp(EVENT_PHASE_SELF_THEN_PARENT, pressEvent);
        }
        pressEvent->release();
        release();
        return true;
    }
    return false;
}

bool CControlNode::OnEventSceneStateStart(CEventSceneStateStart*)
{
    return true;
}

// ---- Templates ----

void CControlNode::setTemplateName(core::CNameId name)
{
    // The name is kept even when applyTemplate can do nothing yet for lack of a scene manager or a
    // template collection. Attaching the control or a change of templates then applies it.
    m_templateName = name;
    applyTemplate();
}

void CControlNode::applyTemplate()
{
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr)
    {
        return;
    }
    CTemplateCollectionNode* collection = manager->getTemplateCollection();
    if (collection == nullptr)
    {
        return;
    }
    createTemplateRoot();
    syncTemplateRoot();
    addReference();
    // If template A holds a control that names A, the outer call has A on the list, and the inner
    // control finds it there and stops. The empty name is exempt, since controls without a
    // template may nest freely.
    if (m_templateName.getId() != -1 && isBeingApplied(m_templateName))
    {
        core::CLogger::instance()->log(core::CString("Template \"") + m_templateName.str() +
                                           "\" holds a control that names it again; that control is "
                                           "left without the template",
                                       core::LogError);
        collection->instantiate(core::CNameId(), m_templateRoot);
        release();
        return;
    }
    // Stays on the list through both the instancing and the change event, because nested controls
    // can apply their templates during either. There must be no return between here and the
    // matching popBack.
    templatesBeingApplied().pushBack(m_templateName.getId());
    collection->instantiate(m_templateName, m_templateRoot);
    m_templateRoot->updateAbsoluteTransformation();
    m_templateRoot->updateAbsoluteColor();
    // The controls inside the template instance theirs in turn.
    CEventSceneTemplatesChange* change = new CEventSceneTemplatesChange(collection);
    m_templateRoot->propagateDown(EVENT_PHASE_SELF_THEN_CHILDREN, change);
    change->release();
    templatesBeingApplied().popBack();
    // The new content has not yet followed the control's flags, so the matching state is played
    // once everything is in place.
    playEnabledState();
    release();
}

bool CControlNode::OnEventSceneAttach(CEventSceneAttach*)
{
    applyTemplate();
    return false;
}

bool CControlNode::OnEventSceneTemplatesChange(CEventSceneTemplatesChange*)
{
    applyTemplate();
    return false;
}

bool CControlNode::OnEventSceneId44(CEvent* event)
{
    if (m_templateRoot != nullptr)
    {
        // The root is not in the child list, so the event is handed to it and its content by hand.
        m_templateRoot->dispatch(EVENT_PHASE_SELF_THEN_CHILDREN, event);
    }
    return false;
}

// ---- Properties ----

void CControlNode::setPressMode(s32 mode)
{
    // The cast turns negative values into very large ones, so a single comparison checks both
    // ends: -1 becomes 4294967295 and is ignored. A value out of range leaves the mode unchanged.
    if (static_cast<u32>(mode) <= static_cast<u32>(PRESS_MODE_DOWN_AND_UP))
    {
        m_pressMode = mode;
    }
}

const PropertyAccessorTable& CControlNode::getPropertyAccessors() const
{
    // Built once on top of the base class's entries. serialize() uses names of its own:
    // DefaultFocusObject here is stored there as DefaultFocusObjectName.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"DefaultFocusObject", &setDefaultFocusObjectProperty, &getDefaultFocusObjectProperty},
            {"NavLeftObjectName", &setNavLeftProperty, &getNavLeftProperty},
            {"NavRightObjectName", &setNavRightProperty, &getNavRightProperty},
            {"NavDownObjectName", &setNavDownProperty, &getNavDownProperty},
            {"NavUpObjectName", &setNavUpProperty, &getNavUpProperty},
            {"TemplateName", &setTemplateNameProperty, &getTemplateNameProperty},
            {"Enabled", &setEnabledProperty, &getEnabledProperty},
            {"PressMode", &setPressModeProperty, &getPressModeProperty},
            {"WantFocus", &setWantFocusProperty, &getWantFocusProperty},
            {"IsFocusOnHover", &setIsFocusOnHoverProperty, &getIsFocusOnHoverProperty},
            {"HoverTrack", &setHoverTrackProperty, &getHoverTrackProperty},
        });
    return table;
}

void CControlNode::setDefaultFocusObjectProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->m_defaultFocusObjectName = getPropertyNameId(value);
}

CPropertyDataPtr CControlNode::getDefaultFocusObjectProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_defaultFocusObjectName);
}

void CControlNode::setNavLeftProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->m_navLeftObjectName = getPropertyNameId(value);
}

CPropertyDataPtr CControlNode::getNavLeftProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_navLeftObjectName);
}

void CControlNode::setNavRightProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->m_navRightObjectName = getPropertyNameId(value);
}

CPropertyDataPtr CControlNode::getNavRightProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_navRightObjectName);
}

void CControlNode::setNavDownProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->m_navDownObjectName = getPropertyNameId(value);
}

CPropertyDataPtr CControlNode::getNavDownProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_navDownObjectName);
}

void CControlNode::setNavUpProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->m_navUpObjectName = getPropertyNameId(value);
}

CPropertyDataPtr CControlNode::getNavUpProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_navUpObjectName);
}

void CControlNode::setTemplateNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    // Goes through the setter, so changing the name also instances the new template.
    control(object)->setTemplateName(getPropertyNameId(value));
}

CPropertyDataPtr CControlNode::getTemplateNameProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_templateName);
}

void CControlNode::setEnabledProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    // Goes through the setter so that the look follows the new value.
    control(object)->setEnabled(getPropertyBool(value));
}

CPropertyDataPtr CControlNode::getEnabledProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_enabled);
}

void CControlNode::setPressModeProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->setPressMode(getPropertyInt(value));
}

CPropertyDataPtr CControlNode::getPressModeProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_pressMode);
}

void CControlNode::setWantFocusProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    // Clearing this does not take away a focus the control already has; it only bars the next
    // attempt to gain it.
    control(object)->m_wantFocus = getPropertyBool(value);
}

CPropertyDataPtr CControlNode::getWantFocusProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_wantFocus);
}

void CControlNode::setIsFocusOnHoverProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    control(object)->m_isFocusOnHover = getPropertyBool(value);
}

CPropertyDataPtr CControlNode::getIsFocusOnHoverProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_isFocusOnHover);
}

void CControlNode::setHoverTrackProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    // Turning tracking off leaves the hover flag as it is, and mouse moves no longer change it.
    control(object)->m_hoverTrack = getPropertyBool(value);
}

CPropertyDataPtr CControlNode::getHoverTrackProperty(const IObjectWithProperties* object)
{
    return makePropertyData(control(object)->m_hoverTrack);
}

void CControlNode::serialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    CBaseNode::serialize(collection);
    const struct
    {
        const char* name;
        core::CNameId value;
    } names[] = {
        {"DefaultFocusObjectName", m_defaultFocusObjectName},
        {"NavLeftObjectName", m_navLeftObjectName},
        {"NavRightObjectName", m_navRightObjectName},
        {"NavDownObjectName", m_navDownObjectName},
        {"NavUpObjectName", m_navUpObjectName},
        {"TemplateName", m_templateName},
    };
    // Names that are not set are left out, and deserialize keeps a field whose entry is missing.
    for (const auto& entry : names)
    {
        if (entry.value.getId() != -1)
        {
            collection->set(entry.name, makePropertyData(entry.value));
        }
    }
    // From here on a value is written only when it differs from the one tested for. Reading it
    // back relies on a new control starting with those values, so a changed default has to be
    // changed here too.
    if (!m_enabled)
    {
        collection->setBool("Enabled", false);
    }
    if (m_pressMode != 0)
    {
        collection->setInt("PressMode", m_pressMode);
    }
    if (!m_wantFocus)
    {
        collection->setBool("WantFocus", false);
    }
    if (m_isFocusOnHover)
    {
        collection->setBool("IsFocusOnHover", true);
    }
    if (!m_hoverTrack)
    {
        collection->setBool("HoverTrack", false);
    }
}

void CControlNode::deserialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    CBaseNode::deserialize(collection);
    // TemplateName is missing from this table because it has to go through its setter, after
    // everything else.
    const struct
    {
        const char* name;
        core::CNameId* field;
    } names[] = {
        {"DefaultFocusObjectName", &m_defaultFocusObjectName},
        {"NavLeftObjectName", &m_navLeftObjectName},
        {"NavRightObjectName", &m_navRightObjectName},
        {"NavDownObjectName", &m_navDownObjectName},
        {"NavUpObjectName", &m_navUpObjectName},
    };
    for (const auto& entry : names)
    {
        if (CPropertyDataPtr value = collection->get(entry.name))
        {
            *entry.field = getPropertyNameId(value);
        }
    }
    if (CPropertyDataPtr value = collection->get("WantFocus"))
    {
        m_wantFocus = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("IsFocusOnHover"))
    {
        m_isFocusOnHover = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("HoverTrack"))
    {
        m_hoverTrack = getPropertyBool(value);
    }
    // Plays a state, unlike the plain fields above, and so follows them.
    if (CPropertyDataPtr value = collection->get("Enabled"))
    {
        setEnabled(getPropertyBool(value));
    }
    if (CPropertyDataPtr value = collection->get("PressMode"))
    {
        // Another type reads as 0, which is taken; an int out of range leaves the mode.
        setPressMode(getPropertyInt(value));
    }
    // Comes last because it instances the template and then plays a state, which has to match the
    // enabled flag read above.
    if (CPropertyDataPtr value = collection->get("TemplateName"))
    {
        setTemplateName(getPropertyNameId(value));
    }
}

} // namespace krv::scene
