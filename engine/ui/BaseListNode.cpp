/*
 * Common ground for list controls: it owns the items, takes the working parts out of the applied
 * template and routes input to those parts and to the elements. The event handlers here take
 * nothing and rebuildElements is empty, so derived lists supply the behaviour while this class
 * supplies the storage, the slot and item lookups and the properties. The parts are null until
 * applyTemplate has found them, so code that uses them tests for null first. The element
 * container, by contrast, exists from construction to destruction and is used without a test.
 */
#include "engine/ui/BaseListNode.h"

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/UiNodeSupport.h"

namespace krv::scene
{

namespace
{

// The cast is unchecked, so the accessors that go through it may only be run on a CBaseListNode.
CBaseListNode* list(IObjectWithProperties* object)
{
    return static_cast<CBaseListNode*>(object);
}

const CBaseListNode* list(const IObjectWithProperties* object)
{
    return static_cast<const CBaseListNode*>(object);
}

// The names of the template's parts, interned once.
struct SListPartNames
{
    core::CNameId element{core::CString("Element")};
    core::CNameId prevButton{core::CString("PrevButton")};
    core::CNameId nextButton{core::CString("NextButton")};
    core::CNameId slider{core::CString("Slider")};
};

const SListPartNames& partNames()
{
    // Being local to the function, the names are made on first use and do not depend on the order
    // in which global objects are initialised.
    static const SListPartNames names;
    return names;
}

} // namespace

CBaseListNode::CBaseListNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
    setIsFocusOnHover(true);
    // Created without a parent, because addChild below is what puts it into the child list.
    m_elementContainer =
        new CBaseNode(content::SContentKey(key.contentManager, core::CStringW()), nullptr, nullptr);
    m_elementContainer->setName(core::CNameId(core::CString("ElementContainer")));
    m_elementContainer->setGenerated(true);
    // The child list takes a reference of its own; the creation's reference is the list's.
    addChild(m_elementContainer);
}

CBaseListNode::~CBaseListNode()
{
    releaseParts();
    clearItems();
    // Gives up only the reference from the creation; the one taken by the child list is separate
    // and is not dropped here.
    CBaseNode* container = m_elementContainer;
    m_elementContainer = nullptr;
    container->release();
}

// Runs on destruction and on each new template, so that parts of the former template are not held
// next to those of the new one.
void CBaseListNode::releaseParts()
{
    replaceHeld<CBaseNode>(m_elementPrototype, nullptr);
    replaceHeld<CBaseNode>(m_prevButton, nullptr);
    replaceHeld<CBaseNode>(m_nextButton, nullptr);
    replaceHeld<CSliderNode>(m_slider, nullptr);
}

void CBaseListNode::clearItems()
{
    // The array stores plain pointers, so clearing it alone would leak the items; each is deleted
    // first.
    for (u32 i = 0; i < m_items.size(); ++i)
    {
        delete m_items[i];
    }
    m_items.clear();
}

CEventHandlerTable& CBaseListNode::getEventTable()
{
    static CEventHandlerTable table(CControlNode::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        // The handlers are virtual, so a call through these member
                                        // pointers reaches the override of a derived list without
                                        // that class adding them again.
                                        own.add<&CBaseListNode::onElementPressPreview>();
                                        own.add<&CBaseListNode::onElementPress>();
                                        own.add<&CBaseListNode::onElementHoverSet>();
                                        own.add<&CBaseListNode::onElementHoverKill>();
                                        own.add<&CBaseListNode::onSliderChange>();
                                    });
    return table;
}

const core::CStringW& CBaseListNode::getClassName() const
{
    static const core::CStringW name(u"BaseListNode");
    return name;
}

CBaseNode* CBaseListNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CBaseListNode>(parent, sceneManager);
}

void CBaseListNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    // Copying from itself has to stop here: clearItems below would otherwise delete the very items
    // about to be copied.
    if (source == nullptr || source == this)
    {
        return;
    }
    CControlNode::copyFrom(source, sceneManager);
    // A source that is not a list still passes on its control settings above; only the list's
    // share is skipped.
    const CBaseListNode* other = nodeCast<CBaseListNode>(source);
    if (other == nullptr)
    {
        return;
    }
    // The fields are set directly, not through setMode, so copying does not rebuild the elements.
    m_selectedItem = other->m_selectedItem;
    m_circular = other->m_circular;
    m_orientation = other->m_orientation;
    m_selectWhileListing = other->m_selectWhileListing;
    clearItems();
    for (u32 i = 0; i < other->m_items.size(); ++i)
    {
        // Each item is duplicated because both lists delete their own; sharing the pointers would
        // delete an item twice.
        m_items.pushBack(new SListItem(*other->m_items[i]));
    }
}

void CBaseListNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CControlNode::applyTemplate();
    // Done before the root is tested, so a template without a root leaves the list with no parts
    // instead of outdated ones.
    releaseParts();
    CBaseNode* root = getTemplateRoot();
    if (root == nullptr)
    {
        return;
    }
    const SListPartNames& names = partNames();
    replaceHeld(m_elementPrototype, root->findChild(names.element, 1));
    replaceHeld(m_prevButton, root->findChild(names.prevButton, 1));
    replaceHeld(m_nextButton, root->findChild(names.nextButton, 1));
    replaceHeld(m_slider, findPart<CSliderNode>(root, names.slider));
    if (m_elementPrototype != nullptr)
    {
        // Only a pattern for the elements.
        m_elementPrototype->setVisible(false);
        m_elementPrototype->setCanBeHit(false);
    }
}

bool CBaseListNode::propagateDown(s32 phase, CEvent* event)
{
    if (CControlNode::propagateDown(phase, event))
    {
        return true;
    }
    // Other kinds of event end here: the list itself passes only input on to its parts and
    // elements.
    if (!event->isKindOf(CEventInput::staticTypeId()) || !isEnabled() || !isVisible())
    {
        return false;
    }
    const bool keyboard = event->isKindOf(CEventInputKey::staticTypeId());
    CBaseNode* parts[] = {m_prevButton, m_nextButton, keyboard ? nullptr : m_slider};
    for (CBaseNode* part : parts)
    {
        // A part that does not accept the category, or does not take the event, merely passes the
        // turn to the next one.
        if (part != nullptr && part->acceptsCategory(event->getCategory()) && part->dispatch(phase, event))
        {
            return true;
        }
    }
    // By index with the count read each time: a handler may rebuild the elements.
    for (u32 i = 0; i < getElementCount(); ++i)
    {
        CBaseNode* element = m_elementContainer->getChild(i);
        if (element->acceptsCategory(event->getCategory()) && element->dispatch(phase, event))
        {
            return true;
        }
    }
    return false;
}

// This handler and the four after it are neutral defaults: returning false leaves the event
// untaken.
bool CBaseListNode::onElementPressPreview(CEventSceneNotifyPressPreview*)
{
    return false;
}

bool CBaseListNode::onElementPress(CEventSceneNotifyPress*)
{
    return false;
}

bool CBaseListNode::onElementHoverSet(CEventSceneNotifyHoverSet*)
{
    return false;
}

bool CBaseListNode::onElementHoverKill(CEventSceneNotifyHoverKill*)
{
    return false;
}

bool CBaseListNode::onSliderChange(CEventSceneNotifyValueChange*)
{
    return false;
}

void CBaseListNode::setMode(s32 orientation)
{
    // For example 3 is kept, while 4 and -1 both become 0, a single column. The rebuild follows
    // even when the orientation stays the same.
    m_orientation =
        orientation >= ORIENTATION_COLUMN && orientation <= ORIENTATION_GRID_BY_ROWS ? orientation : 0;
    rebuildElements();
}

// The wish is not stored: it acts on the buttons held now, so it has no effect before a template
// supplies them and must be repeated once a new template replaces them.
void CBaseListNode::setPrevNextVisible(bool visible)
{
    if (m_prevButton != nullptr)
    {
        m_prevButton->setVisible(visible);
    }
    if (m_nextButton != nullptr)
    {
        m_nextButton->setVisible(visible);
    }
}

// ---- Items ----

SListItem* CBaseListNode::itemAt(s32 item) const
{
    // With three items, 0 to 2 give an item while -1 and 3 give null. The item flag methods below
    // rely on this as their only range check.
    return item >= 0 && static_cast<u32>(item) < m_items.size() ? m_items[static_cast<u32>(item)] : nullptr;
}

CBaseNode* CBaseListNode::elementAt(s32 slot) const
{
    // Negative slots are caught before the cast to unsigned; a slot past the end is left to
    // getChild.
    return slot >= 0 ? m_elementContainer->getChild(static_cast<u32>(slot)) : nullptr;
}

s32 CBaseListNode::slotOf(const CBaseNode* node) const
{
    if (node == nullptr)
    {
        return -1;
    }
    // Compares the container's direct children only, so a node nested inside an element gives -1,
    // not the slot of that element.
    for (u32 i = 0; i < getElementCount(); ++i)
    {
        if (m_elementContainer->getChild(i) == node)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void CBaseListNode::setItemTemplateName(s32 item, core::CNameId name)
{
    // Changes the item's record only; no element is rebuilt here, and the same goes for the
    // checked and enabled setters.
    if (SListItem* entry = itemAt(item))
    {
        entry->templateName = name;
    }
}

core::CNameId CBaseListNode::getItemTemplateName(s32 item) const
{
    const SListItem* entry = itemAt(item);
    return entry != nullptr ? entry->templateName : core::CNameId();
}

void CBaseListNode::setItemChecked(s32 item, bool checked)
{
    if (SListItem* entry = itemAt(item))
    {
        entry->isChecked = checked;
    }
}

bool CBaseListNode::isItemChecked(s32 item) const
{
    const SListItem* entry = itemAt(item);
    return entry != nullptr && entry->isChecked;
}

void CBaseListNode::setItemEnabled(s32 item, bool enabled)
{
    if (SListItem* entry = itemAt(item))
    {
        entry->enabled = enabled;
    }
}

bool CBaseListNode::isItemEnabled(s32 item) const
{
    const SListItem* entry = itemAt(item);
    // An index outside the items reads as disabled, so callers need no separate range check before
    // acting on an enabled item.
    return entry != nullptr && entry->enabled;
}

// ---- Properties ----

const PropertyAccessorTable& CBaseListNode::getPropertyAccessors() const
{
    // Orientation is set through setMode, so a value from outside is limited to the known range
    // and the elements are rebuilt at once.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CControlNode::getPropertyAccessors(),
        {
            {"Circular",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { list(o)->setCircular(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(list(o)->isCircular()); }},
            {"Orientation",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v) { list(o)->setMode(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(list(o)->getMode()); }},
            {"IsSelectWhileListingOn",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { list(o)->setSelectWhileListing(getPropertyBool(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(list(o)->isSelectWhileListing()); }},
        });
    return table;
}

void CBaseListNode::deserialize(CPropertyCollection* collection)
{
    CControlNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // A property missing from the collection leaves the current setting as it is.
    if (CPropertyDataPtr value = collection->get("Circular"))
    {
        m_circular = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("Orientation"))
    {
        // This rebuilds immediately: an override of rebuildElements already sees the new wrapping
        // setting but still the old select-while-listing one, which is read afterwards.
        setMode(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("IsSelectWhileListingOn"))
    {
        m_selectWhileListing = getPropertyBool(value);
    }
}

} // namespace krv::scene
