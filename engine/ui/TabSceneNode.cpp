/*
 * Shows one page of a set at a time and switches between them with named transitions. Loading
 * looks up the pages and their buttons; a button press, a property or attaching to the scene then
 * calls selectTab, which announces the switch, starts the transition on the pages and counts in
 * m_pending how many must report back. The finish notifications lower that count, and at zero the
 * switch is announced as done. While m_pending is not zero, no input is passed down. Handlers run
 * in the middle of a switch and may start another, so the code holds references and checks its
 * state again after calling out.
 */
#include "engine/ui/TabSceneNode.h"

#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

namespace
{

// More pages than this are not looked up: a count read from a file could otherwise have the
// lookup run for ever.
constexpr s32 MAX_TABS = 256;

CTabSceneNode* tabScene(IObjectWithProperties* object)
{
    return static_cast<CTabSceneNode*>(static_cast<CBaseNode*>(object));
}

const CTabSceneNode* tabScene(const IObjectWithProperties* object)
{
    return static_cast<const CTabSceneNode*>(static_cast<const CBaseNode*>(object));
}

// Compares pointers among the direct children only. The -1 for a node found deeper in the tree
// later turns off the reordering in collectRenderables.
s32 childIndexOf(const CBaseNode* parent, const CBaseNode* node)
{
    for (u32 i = 0; i < parent->getChildCount(); ++i)
    {
        if (parent->getChild(i) == node)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 indexIn(const core::CArray<CBaseNode*>& nodes, const CBaseNode* node)
{
    for (u32 i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i] == node)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

// The list is emptied before the first release, since a release may destroy a node and run code
// that looks at the list; that code then finds it empty and not full of dead pointers.
void releaseAll(core::CArray<CBaseNode*>& nodes)
{
    core::CArray<CBaseNode*> old = nodes;
    nodes.clear();
    for (u32 i = 0; i < old.size(); ++i)
    {
        old[i]->release();
    }
}

// Input to one node: its subtree first, then the node itself. A page need not take input itself
// (a plain node takes none) for the controls on it to get theirs.
bool offerInput(CBaseNode* node, s32 phase, CEvent* event)
{
    // Null is accepted so that the results of getTab and getTabButton can be passed on unchecked.
    if (node == nullptr)
    {
        return false;
    }
    return node->propagateDown(phase, event) || node->onEvent(event);
}

} // namespace

CTabSceneNode::CTabSceneNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CSceneNode(key, parent, sceneManager)
{
}

CTabSceneNode::~CTabSceneNode()
{
    releaseParts();
}

CEventHandlerTable& CTabSceneNode::getEventTable()
{
    static CEventHandlerTable table(CSceneNode::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&CTabSceneNode::OnEventSceneNotifyGroupStateFinish>();
                                        own.add<&CTabSceneNode::OnEventSceneNotifyPressPreview>();
                                        own.add<&CTabSceneNode::OnEventSceneNotifyPress>();
                                    });
    return table;
}

// Names the transition of a switch without an old page. Other code also compares m_transition with
// it to tell whether there is an old page to hide and inform.
core::CNameId CTabSceneNode::stateDefault()
{
    static const core::CNameId name(core::CString("Default"));
    return name;
}

const core::CStringW& CTabSceneNode::getClassName() const
{
    static const core::CStringW name(u"TabSceneNode");
    return name;
}

CBaseNode* CTabSceneNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CTabSceneNode>(parent, sceneManager);
}

void CTabSceneNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    // Pages, buttons and the running switch are not copied: the source's pointers belong to its
    // own tree, and the copy has to find its parts with bindParts.
    CSceneNode::copyFrom(source, sceneManager);
    if (const CTabSceneNode* other = nodeCast<CTabSceneNode>(source))
    {
        m_tabsCount = other->m_tabsCount;
        m_activeTabIndex = other->m_activeTabIndex;
        m_hideTabButtonOnSelect = other->m_hideTabButtonOnSelect;
    }
}

void CTabSceneNode::onLoaded()
{
    // The base class goes first; the parts are then looked up by name. No page is selected yet,
    // that waits for the attach event.
    CSceneNode::onLoaded();
    bindParts();
}

// ---- Parts ----

CBaseNode* CTabSceneNode::getTab(s32 index) const
{
    // The sign is tested before the cast to unsigned, so -1, the index for no page, gives null
    // like one past the end.
    return index >= 0 && static_cast<u32>(index) < m_tabs.size() ? m_tabs[static_cast<u32>(index)] : nullptr;
}

CBaseNode* CTabSceneNode::getTabButton(s32 index) const
{
    return index >= 0 && static_cast<u32>(index) < m_buttons.size() ? m_buttons[static_cast<u32>(index)]
                                                                    : nullptr;
}

void CTabSceneNode::releaseParts()
{
    releaseAll(m_tabs);
    releaseAll(m_buttons);
}

void CTabSceneNode::bindParts()
{
    // Binding again is allowed: the old references are dropped first, and the slots stay -1 unless
    // both kinds of part are found.
    releaseParts();
    m_tabSlot = -1;
    m_buttonSlot = -1;
    s32 count = m_tabsCount;
    if (count > MAX_TABS)
    {
        core::logLine(core::LogWarning, "Tab scene \"%s\" names %d pages; only the first %d are looked up",
                      getName().str().cStr(), count, MAX_TABS);
        count = MAX_TABS;
    }
    // Names count from 1 and indices from 0: "Tab1" and "Tab1Button" land at index 0. A name that
    // is not found takes no place in its array, so page and button indices match only while the
    // names have no gaps.
    for (s32 i = 1; i <= count; ++i)
    {
        const core::CString tabName = core::CString("Tab") + core::CString(i);
        if (CBaseNode* tab = findChild(core::CNameId(tabName), -1))
        {
            // The reference keeps the page alive even after it leaves the tree, which is why later
            // code checks getParent() before treating it as a child.
            tab->addReference();
            m_tabs.pushBack(tab);
        }
        if (CBaseNode* button = findChild(core::CNameId(tabName + "Button"), -1))
        {
            button->addReference();
            m_buttons.pushBack(button);
        }
    }
    // Remembers where the last page and the last button stand among the children; the active ones
    // are drawn at these places.
    if (m_tabs.size() != 0 && m_buttons.size() != 0)
    {
        m_tabSlot = childIndexOf(this, m_tabs.getLast());
        m_buttonSlot = childIndexOf(this, m_buttons.getLast());
    }
}

// ---- Switching ----

bool CTabSceneNode::isAwaited(const CBaseNode* page) const
{
    // Only direct children count, because the finish handler accepts no others: waiting for
    // another page would leave m_pending above zero and input blocked.
    if (page == nullptr || page->getParent() != this)
    {
        return false;
    }
    const CControlNode* control = nodeCast<CControlNode>(page);
    // A page with no children, neither its own nor under its template root, has nothing to play
    // the transition and is not waited for.
    return page->getChildCount() != 0 || (control != nullptr && control->getTemplateRoot() != nullptr &&
                                          control->getTemplateRoot()->getChildCount() != 0);
}

// The page itself gets the change event first, then a notification travels from it to its parents.
// Each event is released after delivery, which gives up the creator's reference.
void CTabSceneNode::announce(CBaseNode* page, CBaseNode* oldPage, CBaseNode* newPage)
{
    CEventSceneTabChange* change = new CEventSceneTabChange(oldPage, newPage);
    page->onEvent(change);
    change->release();
    CEventSceneNotifyTabChange* notify = new CEventSceneNotifyTabChange(oldPage, newPage);
    page->dispatch(EVENT_PHASE_SELF_THEN_PARENT, notify);
    notify->release();
}

void CTabSceneNode::announceDone(CBaseNode* page, CBaseNode* oldPage, CBaseNode* newPage)
{
    CEventSceneNotifyTabChangeDone* done = new CEventSceneNotifyTabChangeDone(oldPage, newPage);
    page->dispatch(EVENT_PHASE_SELF_THEN_PARENT, done);
    done->release();
}

void CTabSceneNode::playTransition(CBaseNode* page, core::CNameId transition, bool hideWhenUnawaited)
{
    if (page == nullptr)
    {
        return;
    }
    // Judged before the state is set, because handlers run by it could change the children and
    // with them the answer.
    const bool awaited = isAwaited(page);
    page->setChildrenState(transition, nullptr);
    // No finish will come for such a page, so pageFinished would not hide it; it is hidden here.
    if (!awaited && hideWhenUnawaited)
    {
        page->setVisible(false);
    }
}

void CTabSceneNode::selectTab(s32 index, bool force)
{
    // The limit is m_tabsCount and not the number of pages found, so the new page can be null
    // below. Without force, selecting the active page again does nothing; an index of -1 is
    // refused even with force.
    if (index < 0 || index >= m_tabsCount || (index == m_activeTabIndex && !force))
    {
        return;
    }
    // Late finishes of a switch cut short here are not counted.
    m_transition = core::CNameId();
    m_pending = 0;
    for (CBaseNode* page : {getTab(m_previousIndex), getTab(m_activeTabIndex)})
    {
        if (page != nullptr)
        {
            page->stopStates(false);
            page->stopChildrenStates(false);
        }
    }

    // Keeps this node alive while handlers run, as the two holders below do for the pages.
    const auto keep = CReferenceHolder<CBaseNode>::share(this);
    CBaseNode* oldPage = getTab(m_activeTabIndex);
    m_previousIndex = m_activeTabIndex;
    m_activeTabIndex = index;
    // A forced selection of the active page has no old page: attaching with index 0 sets the
    // previous index to -1 and takes the "Default" branch.
    if (index == m_previousIndex)
    {
        m_previousIndex = -1;
        oldPage = nullptr;
    }
    CBaseNode* newPage = getTab(index);
    const auto keepOld = CReferenceHolder<CBaseNode>::share(oldPage);
    const auto keepNew = CReferenceHolder<CBaseNode>::share(newPage);

    if (oldPage != nullptr)
    {
        announce(oldPage, oldPage, newPage);
    }
    if (newPage != nullptr)
    {
        announce(newPage, oldPage, newPage);
        newPage->setVisible(true);
    }
    if (m_hideTabButtonOnSelect && getTabButton(index) != nullptr)
    {
        getTabButton(index)->setVisible(false);
    }

    if (oldPage != nullptr)
    {
        // Built from the numbers used in the page names: going from index 0 to index 2 plays
        // "1to3".
        m_transition = core::CNameId(core::CString(m_previousIndex + 1) + "to" + core::CString(index + 1));
        m_pending = (isAwaited(oldPage) ? 1 : 0) + (isAwaited(newPage) ? 1 : 0);
        if (m_hideTabButtonOnSelect && getTabButton(m_previousIndex) != nullptr)
        {
            getTabButton(m_previousIndex)->setVisible(true);
        }
    }
    else
    {
        m_transition = stateDefault();
        m_pending = isAwaited(newPage) ? 1 : 0;
        // With no old page nothing is known of what was visible, so each page is set, and only the
        // new one is shown.
        for (u32 i = 0; i < m_tabs.size(); ++i)
        {
            m_tabs[i]->setVisible(m_tabs[i] == newPage);
        }
        if (m_hideTabButtonOnSelect)
        {
            for (u32 i = 0; i < m_buttons.size(); ++i)
            {
                m_buttons[i]->setVisible(static_cast<s32>(i) != index);
            }
        }
    }

    // A copy, since a handler may start another switch during the play and change the member.
    const core::CNameId transition = m_transition;
    if (m_pending == 0)
    {
        // Nothing to wait for: the pages play the transition, and the switch is done.
        m_pending = -1;
    }
    if (oldPage != nullptr)
    {
        playTransition(oldPage, transition, true);
        playTransition(newPage, transition, false);
    }
    else
    {
        // By index with the count read each time: a page's handlers may bind the parts again.
        for (u32 i = 0; i < m_tabs.size(); ++i)
        {
            playTransition(m_tabs[i], transition, false);
        }
    }
    // Both values unchanged means that no handler started another switch meanwhile; otherwise that
    // switch has its own ending.
    if (m_pending == -1 && m_transition == transition)
    {
        m_pending = 0;
        finishSwitch();
    }
}

// The old page is hidden at its own finish, even while the new one still plays. With both awaited,
// m_pending goes from 2 to 1 to 0, and the second finish ends the switch.
void CTabSceneNode::pageFinished(CBaseNode* page)
{
    --m_pending;
    if (page == getTab(m_previousIndex) && m_transition != stateDefault())
    {
        page->setVisible(false);
    }
    if (m_pending == 0)
    {
        finishSwitch();
    }
}

void CTabSceneNode::finishSwitch()
{
    // Must be read before m_transition is cleared, which would lose whether there was an old page.
    CBaseNode* oldPage = m_transition != stateDefault() ? getTab(m_previousIndex) : nullptr;
    CBaseNode* newPage = getTab(m_activeTabIndex);
    const auto keepOld = CReferenceHolder<CBaseNode>::share(oldPage);
    const auto keepNew = CReferenceHolder<CBaseNode>::share(newPage);
    // Idle before anybody hears of it, so that a handler may start the next switch.
    m_transition = core::CNameId();
    m_pending = 0;
    if (oldPage != nullptr)
    {
        announceDone(oldPage, oldPage, newPage);
    }
    if (newPage != nullptr)
    {
        announceDone(newPage, oldPage, newPage);
    }
}

// ---- Events ----

bool CTabSceneNode::OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event)
{
    CBaseNode* node = event->node;
    const bool isPage = node != nullptr && node->getParent() == this &&
                        (node == getTab(m_activeTabIndex) ||
                         (m_transition != stateDefault() && node == getTab(m_previousIndex)));
    // An empty name has id -1 and means that no switch runs. Such a notification, one for another
    // state or one from another node goes to the base class.
    if (m_transition.getId() == -1 || event->stateName != m_transition || !isPage)
    {
        return CSceneNode::OnEventSceneNotifyGroupStateFinish(event);
    }
    // Not positive while selectTab is still playing pages it does not wait for; the notification
    // is then consumed without counting.
    if (m_pending > 0)
    {
        pageFinished(node);
    }
    return true;
}

bool CTabSceneNode::OnEventSceneAttach(CEventSceneAttach* event)
{
    if (!CSceneNode::OnEventSceneAttach(event))
    {
        // Forced, because the index from a file or a copy is already the active one and would
        // otherwise be ignored.
        selectTab(m_activeTabIndex, true);
    }
    return false;
}

bool CTabSceneNode::OnEventSceneNotifyPressPreview(CEventSceneNotifyPressPreview*)
{
    return false;
}

bool CTabSceneNode::OnEventSceneNotifyPress(CEventSceneNotifyPress* event)
{
    // Only the button node itself matches, and its index is used as the page index.
    const s32 index = indexIn(m_buttons, event->node);
    if (index >= 0)
    {
        selectTab(index, false);
    }
    return false;
}

bool CTabSceneNode::propagateDown(s32 phase, CEvent* event)
{
    if (!event->isKindOf(CEventInput::staticTypeId()))
    {
        return CSceneNode::propagateDown(phase, event);
    }
    // Covers both a count above zero and the -1 set in selectTab.
    if (!isEnabled() || !isVisible() || m_pending != 0)
    {
        return false;
    }
    // Input goes to the active page, then its button, then the other buttons, and stops at the
    // first taker. Other pages and other children get none.
    if (offerInput(getTab(m_activeTabIndex), phase, event))
    {
        return true;
    }
    CBaseNode* activeButton = getTabButton(m_activeTabIndex);
    if (offerInput(activeButton, phase, event))
    {
        return true;
    }
    for (u32 i = 0; i < m_buttons.size(); ++i)
    {
        if (m_buttons[i] != activeButton && offerInput(m_buttons[i], phase, event))
        {
            return true;
        }
    }
    return false;
}

void CTabSceneNode::collectRenderables(RenderList& list)
{
    if (!isVisible())
    {
        return;
    }
    // The base class handles the clipped case, so here the active page and button keep their usual
    // places.
    if (getChildrenClipped())
    {
        CSceneNode::collectRenderables(list);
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
    if (getTemplateRoot() != nullptr)
    {
        getTemplateRoot()->collectRenderables(list);
    }
    // The active page and button move to the places of the last page and the last button.
    const s32 count = static_cast<s32>(getChildCount());
    CBaseNode* page = getTab(m_activeTabIndex);
    CBaseNode* button = getTabButton(m_activeTabIndex);
    // A page that left the tree, or a slot no longer within the children, cancels the move; the
    // page is then drawn in its own place if it is still a child.
    if (page == nullptr || page->getParent() != this || m_tabSlot < 0 || m_tabSlot >= count)
    {
        page = nullptr;
    }
    if (button == nullptr || button->getParent() != this || m_buttonSlot < 0 || m_buttonSlot >= count)
    {
        button = nullptr;
    }
    // With children Tab1, Tab2, Tab3, slot 2 and Tab1 active, the order is Tab2, Tab3, Tab1. An
    // active page already in the slot is skipped as a child and collected once.
    for (s32 i = 0; i < count; ++i)
    {
        CBaseNode* child = getChild(static_cast<u32>(i));
        if (child != page && child != button)
        {
            child->collectRenderables(list);
        }
        if (page != nullptr && i == m_tabSlot)
        {
            page->collectRenderables(list);
        }
        if (button != nullptr && i == m_buttonSlot)
        {
            button->collectRenderables(list);
        }
    }
}

// ---- Properties ----

const PropertyAccessorTable& CTabSceneNode::getPropertyAccessors() const
{
    // Setting "ActiveTabIndex" by name runs a real switch, which refuses an index not below the
    // count, so "TabsCount" has to be set first.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CSceneNode::getPropertyAccessors(),
        {
            {"TabsCount",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { tabScene(o)->setTabsCount(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(tabScene(o)->getTabsCount()); }},
            {"ActiveTabIndex",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { tabScene(o)->selectTab(getPropertyInt(v), false); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(tabScene(o)->getActiveTabIndex()); }},
            {"HideTabButtonOnSelect",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { tabScene(o)->setHideTabButtonOnSelect(getPropertyBool(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(tabScene(o)->getHideTabButtonOnSelect()); }},
        });
    return table;
}

void CTabSceneNode::serialize(CPropertyCollection* collection)
{
    CSceneNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (m_tabsCount != 0)
    {
        collection->setInt("TabsCount", m_tabsCount);
    }
    // During a switch this is already the index of the new page.
    if (m_activeTabIndex != -1)
    {
        collection->setInt("ActiveTabIndex", m_activeTabIndex);
    }
    if (m_hideTabButtonOnSelect)
    {
        collection->setBool("HideTabButtonOnSelect", true);
    }
}

void CTabSceneNode::deserialize(CPropertyCollection* collection)
{
    CSceneNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = collection->get("TabsCount"))
    {
        m_tabsCount = getPropertyInt(value);
    }
    if (CPropertyDataPtr value = collection->get("ActiveTabIndex"))
    {
        // Only stored: the pages are not bound until onLoaded, and the attach event makes the
        // selection.
        m_activeTabIndex = getPropertyInt(value);
    }
    if (CPropertyDataPtr value = collection->get("HideTabButtonOnSelect"))
    {
        m_hideTabButtonOnSelect = getPropertyBool(value);
    }
}

} // namespace krv::scene
