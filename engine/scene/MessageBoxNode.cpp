/*
 * Binds a message box to the nodes of its instanced template and keeps the two in step. Applying
 * the template replaces the held parts and then pushes the stored texts into them, so the setters
 * work in either order: before binding they only store, afterwards they also show. A button's
 * position in the bound list is at once the index of its text and the result of pressing it.
 * Events reach the buttons through the box's own downward walk, and a press that comes back as a
 * notification is matched against the same list.
 */
#include "engine/scene/MessageBoxNode.h"

#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

namespace
{

const core::CNameId& buttonName()
{
    static const core::CNameId name(core::CString("Button"));
    return name;
}

// The part as a node of the class, or null.
CBaseNode* partOfClass(CBaseNode* node, s32 classId)
{
    return node != nullptr && node->isKindOf(classId) ? node : nullptr;
}

// Through the part's own "Text" property, which text nodes and buttons both have.
void showText(CBaseNode* part, const core::CStringW& text)
{
    static const core::CString textName("Text");
    if (part == nullptr)
    {
        return;
    }
    const PropertyAccessorTable& table = part->getPropertyAccessors();
    // The position in the table doubles as the property index; a part without this property is
    // left unchanged.
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (table[i].name == textName)
        {
            part->setPropertyByIndex(static_cast<s32>(i), makePropertyData(text));
            return;
        }
    }
}

void hold(CBaseNode* node)
{
    if (node != nullptr)
    {
        node->addReference();
    }
}

} // namespace

CMessageBoxNode::CMessageBoxNode(const content::SContentKey& key, CBaseNode* parent,
                                 CSceneManager* sceneManager)
    : CSceneNode(key, parent, sceneManager)
{
}

CMessageBoxNode::~CMessageBoxNode()
{
    releaseParts();
}

CEventHandlerTable& CMessageBoxNode::getEventTable()
{
    static CEventHandlerTable table(CSceneNode::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CMessageBoxNode::OnEventSceneNotifyPress>(); });
    return table;
}

const core::CStringW& CMessageBoxNode::getClassName() const
{
    static const core::CStringW name(u"MessageBoxNode");
    return name;
}

CBaseNode* CMessageBoxNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CMessageBoxNode>(parent, sceneManager);
}

// ---- Parts ----

void CMessageBoxNode::releaseParts()
{
    safeDrop(m_titlePart);
    safeDrop(m_bodyPart);
    // The member list is emptied before any button is released, so code run by a button's
    // destruction finds no half-released list here.
    core::CArray<CBaseNode*> buttons = m_buttons;
    m_buttons.clear();
    for (u32 i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->release();
    }
}

void CMessageBoxNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CSceneNode::applyTemplate();
    // The old parts go only after the base class has applied its template, so the held references
    // keep them alive until then. Without this step, a second application would append to the old
    // buttons and shift every index.
    releaseParts();
    CControlNode* root = getTemplateRoot();
    if (root == nullptr)
    {
        return;
    }
    static const core::CNameId titleName(core::CString("TitleText"));
    static const core::CNameId bodyName(core::CString("BodyText"));
    // The class is checked on the one node the search returns: if that is not a text node, the
    // part stays null and no other node of that name is tried.
    m_titlePart = partOfClass(root->findChild(titleName, -1), TEXT_NODE_CLASS_ID);
    hold(m_titlePart);
    m_bodyPart = partOfClass(root->findChild(bodyName, -1), TEXT_NODE_CLASS_ID);
    hold(m_bodyPart);
    for (u32 i = 0; i < root->getChildCount(); ++i)
    {
        CBaseNode* child = root->getChild(i);
        if (child->getName() == buttonName() && child->isKindOf(BUTTON_NODE_CLASS_ID))
        {
            child->addReference();
            m_buttons.pushBack(child);
        }
    }
    showText(m_titlePart, m_titleText);
    showText(m_bodyPart, m_bodyText);
    showButtonTexts();
}

// ---- Texts ----

void CMessageBoxNode::setTitleText(const core::CStringW& text)
{
    m_titleText = text;
    showText(m_titlePart, text);
}

void CMessageBoxNode::setBodyText(const core::CStringW& text)
{
    m_bodyText = text;
    showText(m_bodyPart, text);
}

void CMessageBoxNode::setButtonTexts(const core::CArray<core::CStringW>& texts)
{
    m_buttonTexts = texts;
    showButtonTexts();
}

void CMessageBoxNode::showButtonTexts()
{
    for (u32 i = 0; i < m_buttons.size(); ++i)
    {
        // With three buttons and the texts "Yes" and "No", button 2 is given the empty text, which
        // replaces any text from the template.
        showText(m_buttons[i], i < m_buttonTexts.size() ? m_buttonTexts[i] : core::CStringW());
    }
}

// ---- Buttons ----

s32 CMessageBoxNode::getButtonIndex(const CBaseNode* node) const
{
    for (u32 i = 0; node != nullptr && i < m_buttons.size(); ++i)
    {
        if (m_buttons[i] == node)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

bool CMessageBoxNode::OnEventSceneNotifyPress(CEventSceneNotifyPress* event)
{
    const s32 index = getButtonIndex(event->node);
    if (index < 0)
    {
        return false;
    }
    // Stored before navigating, because the result is read once the box goes back.
    m_result = index;
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
    return true;
}

bool CMessageBoxNode::propagateDown(s32 phase, CEvent* event)
{
    if (CSceneNode::propagateDown(phase, event))
    {
        return true;
    }
    // A disabled or hidden box withholds input from its buttons, while other kinds of event still
    // reach them.
    if (event->isKindOf(CEventInput::staticTypeId()) && (!isEnabled() || !isVisible()))
    {
        return false;
    }
    // By index with the count read each time: a button's handlers may bind the parts again.
    for (u32 i = 0; i < m_buttons.size(); ++i)
    {
        CBaseNode* button = m_buttons[i];
        if (button->acceptsCategory(event->getCategory()) && button->dispatch(phase, event))
        {
            return true;
        }
    }
    return false;
}

} // namespace krv::scene
