/*
 * Lets the user type into a text node of the control's template and keeps the control's own copy
 * of the text in step with it. A key edits the text part directly, the cursor is found again from
 * its text index, the result is copied to m_text and a value change is posted. Setting the text
 * from code goes the other way, from m_text to the part, and posts nothing. The cursor is a line
 * and a column, where the column names the character it stands after and -1 means before the
 * first. Every change of place should end in clampCursor and placeCursor, or come from a place
 * known to be valid.
 */
#include "engine/ui/EditNode.h"

#include "engine/core/EngineServices.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/core/Timer.h"
#include "engine/platform/CharacterClass.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/TextNode.h"

namespace krv::scene
{

namespace
{

// Virtual-key codes of the keys the edit handles itself.
constexpr s32 KEY_BACKSPACE = 8;
constexpr s32 KEY_ENTER = 13;
constexpr s32 KEY_END = 35;
constexpr s32 KEY_HOME = 36;
constexpr s32 KEY_LEFT = 37;
constexpr s32 KEY_UP = 38;
constexpr s32 KEY_RIGHT = 39;
constexpr s32 KEY_DOWN = 40;
constexpr s32 KEY_DELETE = 46;

constexpr wchar LINE_FEED = 10;
constexpr wchar CARRIAGE_RETURN = 13;
constexpr wchar TAB = 9;

// An unchecked downcast by way of CBaseNode, so the accessors may only be used on an edit node or
// a class derived from it.
CEditNode* edit(IObjectWithProperties* object)
{
    return static_cast<CEditNode*>(static_cast<CBaseNode*>(object));
}

const CEditNode* edit(const IObjectWithProperties* object)
{
    return static_cast<const CEditNode*>(static_cast<const CBaseNode*>(object));
}

const core::CNameId& textPartName()
{
    static const core::CNameId name(core::CString("Text"));
    return name;
}

const core::CNameId& cursorName()
{
    static const core::CNameId name(core::CString("Cursor"));
    return name;
}

// Escape, the Control combinations and the other control characters type nothing; Tab does.
bool isControlCharacter(wchar character)
{
    return (character < 32 && character != TAB) || character == 127;
}

} // namespace

CEditNode::CEditNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
}

CEditNode::~CEditNode()
{
    releaseParts();
}

const core::CStringW& CEditNode::getClassName() const
{
    static const core::CStringW name(u"EditNode");
    return name;
}

CBaseNode* CEditNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CEditNode>(parent, sceneManager);
}

void CEditNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CControlNode::copyFrom(source, sceneManager);
    if (const CEditNode* other = nodeCast<CEditNode>(source))
    {
        // setText also updates a text part this node already has and puts the cursor at the end.
        // The source's cursor place and parts are not copied.
        setText(other->m_text);
        m_maxTextLength = other->m_maxTextLength;
        setInputMask(other->m_inputMask);
    }
}

// ---- Parts ----

void CEditNode::releaseParts()
{
    // Gives back the references applyTemplate took. The pointers are set to null, so a second
    // call, as from the destructor after a template change, does nothing.
    if (m_textPart != nullptr)
    {
        m_textPart->release();
        m_textPart = nullptr;
    }
    if (m_cursor != nullptr)
    {
        m_cursor->release();
        m_cursor = nullptr;
    }
}

void CEditNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CControlNode::applyTemplate();
    // The old parts go before the new root is searched, so a template without a text part leaves
    // both pointers null, not pointing at the previous template.
    releaseParts();
    if (CControlNode* root = getTemplateRoot())
    {
        m_textPart = nodeCast<CTextNode>(root->findChild(textPartName(), -1));
        if (m_textPart != nullptr)
        {
            // The edit keeps the pointer beyond this call, so it takes a reference of its own;
            // releaseParts gives it back.
            m_textPart->addReference();
            // The edit shows what was typed: a typed "%key%" is text, not a dictionary reference.
            m_textPart->setLiteral(true);
            // The cursor is looked up beneath the text part, and placeCursor positions it with
            // values taken from that part's glyphs and lines.
            m_cursor = m_textPart->findChild(cursorName(), -1);
            if (m_cursor != nullptr)
            {
                m_cursor->addReference();
                // The template can be applied while the control already has focus, so the cursor
                // starts out matching it.
                m_cursor->setVisible(hasFocus());
            }
        }
    }
    // Fills the new part with the stored text. This also moves the cursor to the end and restarts
    // the input lockout.
    setText(m_text);
}

s32 CEditNode::lineCount() const
{
    return m_textPart != nullptr ? static_cast<s32>(m_textPart->getLineCount()) : 0;
}

s32 CEditNode::lineLength(s32 line) const
{
    if (m_textPart == nullptr || line < 0 || line >= lineCount())
    {
        return 0;
    }
    return static_cast<s32>(m_textPart->getLine(static_cast<u32>(line)).length());
}

// Brings the cursor back into range: a line from 0 to the last one, or 0 without lines, and a
// column from -1 to the line's length minus 1. The line is settled first because the column's
// limit depends on it. On a line of 5 characters, column 9 becomes 4; on an empty line the limit
// itself is -1.
void CEditNode::clampCursor()
{
    const s32 lines = lineCount();
    if (m_cursorLine >= lines)
    {
        m_cursorLine = lines > 0 ? lines - 1 : 0;
    }
    if (m_cursorLine < 0)
    {
        m_cursorLine = 0;
    }
    const s32 last = lineLength(m_cursorLine) - 1;
    if (m_cursorColumn > last)
    {
        m_cursorColumn = last;
    }
    if (m_cursorColumn < -1)
    {
        m_cursorColumn = -1;
    }
}

void CEditNode::placeCursor()
{
    if (m_textPart == nullptr || m_cursor == nullptr)
    {
        return;
    }
    // Column -1 has no glyph of its own, so the first glyph is asked for and its left edge used.
    // Otherwise the cursor goes to the right edge: column 2 stands after the third character.
    // Mapping -1 to 0 also keeps the unsigned cast valid.
    const s32 column = m_cursorColumn > 0 ? m_cursorColumn : 0;
    const core::CRect<f32> glyph =
        m_textPart->getGlyphRectAt(static_cast<u32>(m_cursorLine), static_cast<u32>(column));
    const f32 x = m_cursorColumn == -1 ? glyph.x1 : glyph.x2;
    const f32 y = m_textPart->getLineY(static_cast<u32>(m_cursorLine));
    m_cursor->setPosition(core::CVector3d(x, y, 0.0f));
}

// ---- Text and mask ----

u32 CEditNode::currentTime()
{
    const core::CTimer* timer = CEngineServices::instance().getTimer();
    return timer != nullptr ? timer->getTime() : 0;
}

bool CEditNode::isLockedOut() const
{
    if (CEngineServices::instance().getTimer() == nullptr)
    {
        // No clock to measure the lockout by.
        return false;
    }
    // The limit is inclusive: with a lockout of 100, a key that comes 100 timer units after the
    // text was set is still dropped, and one at 101 is taken.
    return currentTime() - m_textSetTime <= m_inputLockout;
}

// Replaces the text without checking it against the mask or the maximum length; those limit typed
// keys only. With a text part present the cursor moves to the end, so "abc" leaves it at column 2,
// after the "c". The time is noted in either case, which starts the lockout that isLockedOut
// measures.
void CEditNode::setText(const core::CStringW& text)
{
    m_text = text;
    if (m_textPart != nullptr)
    {
        m_textPart->setText(text);
        // After the last character of the last line: the end of the text, as a place the cursor
        // keys and edits can start from.
        m_cursorLine = lineCount() > 0 ? lineCount() - 1 : 0;
        m_cursorColumn = lineLength(m_cursorLine) - 1;
        placeCursor();
    }
    m_textSetTime = currentTime();
}

// Reads the mask as a set of allowed character classes, not as a pattern by position: "0A", "A0"
// and "00a" all allow digits and letters anywhere. Unknown letters add nothing, so a mask made
// only of them allows no character at all, whereas an empty mask allows everything. The mask text
// itself is kept for serialize.
void CEditNode::setInputMask(const core::CString& mask)
{
    m_inputMask = mask;
    if (mask.isEmpty())
    {
        m_maskFlags = MASK_ALL;
        return;
    }
    s32 flags = 0;
    for (u32 i = 0; i < mask.length(); ++i)
    {
        switch (mask.cStr()[i])
        {
            case '0':
                flags |= MASK_DIGITS;
                break;
            case 'A':
            case 'a':
                flags |= MASK_LETTERS;
                break;
            case 'S':
            case 's':
                flags |= MASK_BLANKS;
                break;
            case 'R':
            case 'r':
                flags |= MASK_ENTER;
                break;
            case 'T':
            case 't':
                flags |= MASK_TAB;
                break;
            default:
                break;
        }
    }
    m_maskFlags = flags;
}

bool CEditNode::isCharacterAllowed(wchar character) const
{
    // Without a mask the class tests are skipped, which also lets through characters that belong
    // to none of the classes, such as punctuation.
    if (m_maskFlags == MASK_ALL)
    {
        return true;
    }
    if ((m_maskFlags & MASK_ENTER) != 0 && (character == CARRIAGE_RETURN || character == LINE_FEED))
    {
        return true;
    }
    if ((m_maskFlags & MASK_TAB) != 0 && character == TAB)
    {
        return true;
    }
    // One matching class is enough.
    return ((m_maskFlags & MASK_DIGITS) != 0 && platform::isDigitCharacter(character)) ||
           ((m_maskFlags & MASK_LETTERS) != 0 && platform::isLetterCharacter(character)) ||
           ((m_maskFlags & MASK_BLANKS) != 0 && platform::isSpaceCharacter(character));
}

// ---- Focus, mouse and keys ----

void CEditNode::setFocus(bool focus)
{
    CControlNode::setFocus(focus);
    if (m_cursor != nullptr)
    {
        // Asks hasFocus after the control has handled the call instead of trusting the argument,
        // so the cursor shows the focus the control really has.
        m_cursor->setVisible(hasFocus());
    }
}

bool CEditNode::OnEventInputMouseLeftDown(CEventInputMouseLeftDown* event)
{
    // The control decides first whether the click is its own; only then is the cursor moved.
    if (!CControlNode::OnEventInputMouseLeftDown(event))
    {
        return false;
    }
    if (m_textPart == nullptr)
    {
        return true;
    }
    core::CMatrix4 toLocal;
    // The inverse below needs the part's current transformation, which may not have been
    // recomputed since the last change.
    if (m_textPart->isTransformDirty())
    {
        m_textPart->updateAbsoluteTransformation();
    }
    // The mouse position is converted into the text part's own space, where the glyphs are
    // searched. A transformation without an inverse, such as a scale of zero, leaves the cursor
    // where it was.
    if (m_textPart->getAbsoluteTransformation().getInverse(toLocal))
    {
        core::CVector3d point(static_cast<f32>(event->x), static_cast<f32>(event->y), 0.0f);
        toLocal.transformVect(point);
        // Starts from the present place, so the cursor does not jump if the search writes no
        // result.
        s32 line = m_cursorLine;
        s32 column = m_cursorColumn;
        m_textPart->findGlyphAt(core::CVector2d(point.x, point.y), line, column);
        m_cursorLine = line;
        m_cursorColumn = column;
        clampCursor();
        placeCursor();
    }
    return true;
}

// Turns the cursor's place into an index in the whole text, where an insertion goes. The column
// names the character before the cursor, hence the + 1: column -1 asks for offset 0 of the line,
// and column 2 for offset 3. The text part must exist; OnEventInputKeyDown makes sure of that
// before any edit.
u32 CEditNode::cursorTextIndex() const
{
    return m_textPart->textIndexOf(static_cast<u32>(m_cursorLine), static_cast<u32>(m_cursorColumn + 1));
}

// The way back from cursorTextIndex. After an edit it must be called once the text part has
// changed, because the lines it searches are those of the new text.
void CEditNode::moveCursorToTextIndex(u32 index)
{
    s32 line = 0;
    s32 column = -1;
    m_textPart->placeOfTextIndex(index, line, column);
    m_cursorLine = line;
    m_cursorColumn = column;
}

// Removes the character or line break before the cursor and answers whether there was one. The
// cursor ends at the index where the removed part began.
bool CEditNode::deleteBackward()
{
    // The very start of the text: nothing before it, even where centring hides leading blanks.
    if (m_cursorLine == 0 && m_cursorColumn < 0)
    {
        return false;
    }
    const core::CStringW& shown = m_textPart->getText();
    const u32 index = cursorTextIndex();
    // Index 0 has nothing before it, and index - 1 must lie inside the text for the reads below.
    if (index == 0 || index > shown.length())
    {
        return false;
    }
    // A CR LF pair goes at once, as one break.
    const wchar* text = shown.cStr();
    // In "ab", CR, LF, "c" with the cursor before the "c", the index is 4 and this gives 3, the
    // LF. The CR at 2 precedes it, so the step back makes 2 the place to delete and the cursor
    // ends after the "b".
    u32 at = index - 1;
    if (at > 0 && text[at] == LINE_FEED && text[at - 1] == CARRIAGE_RETURN)
    {
        --at;
    }
    // The text changes here, so the shown and text variables are not read after this call.
    m_textPart->deleteCharAt(at);
    moveCursorToTextIndex(at);
    return true;
}

// Sorts keys into three groups: edits, which change the text part and set the edited flag; cursor
// moves, which only change line and column; and keys handed to the control's own handling. The
// first two share the steps after the switch. During the lockout, or without a text part, the key
// is swallowed with no effect.
bool CEditNode::OnEventInputKeyDown(CEventInputKeyDown* event)
{
    if (m_textPart == nullptr || isLockedOut())
    {
        return true;
    }
    bool edited = false;
    switch (event->keyCode)
    {
        case KEY_BACKSPACE:
            if (!deleteBackward())
            {
                // Nothing was deleted, so the key is used up without a value change being posted.
                return true;
            }
            edited = true;
            break;
        case KEY_ENTER:
        {
            // A maximum of -1 means no limit. With a maximum of 10, the tenth character is
            // accepted and the next is not; a line break counts like any other character. The mask
            // is asked too, so Enter needs an "R" in it unless the mask is empty.
            if ((m_maxTextLength != -1 && static_cast<s32>(m_text.length()) >= m_maxTextLength) ||
                !isCharacterAllowed(LINE_FEED))
            {
                return true;
            }
            // Taken before the insertion. The break then sits at this index, and index + 1 is the
            // place just after it.
            const u32 index = cursorTextIndex();
            m_textPart->insertCharAt(LINE_FEED, index);
            moveCursorToTextIndex(index + 1);
            edited = true;
            break;
        }
        case KEY_END:
            // On an empty line this gives -1, the same place as Home.
            m_cursorColumn = lineLength(m_cursorLine) - 1;
            break;
        case KEY_HOME:
            m_cursorColumn = -1;
            break;
        case KEY_LEFT:
            // -1, before the first character, is a place of its own; one more step goes to the
            // end of the line before.
            if (--m_cursorColumn < -1)
            {
                m_cursorColumn = -1;
                if (m_cursorLine > 0)
                {
                    --m_cursorLine;
                    m_cursorColumn = lineLength(m_cursorLine) - 1;
                }
            }
            break;
        case KEY_UP:
            // There is no line above, so the key is left to the control.
            if (m_cursorLine == 0)
            {
                return CControlNode::OnEventInputKeyDown(event);
            }
            --m_cursorLine;
            // Moving from column 9 to a line of 4 characters puts the cursor at column 3, its end.
            if (m_cursorColumn > lineLength(m_cursorLine) - 1)
            {
                m_cursorColumn = lineLength(m_cursorLine) - 1;
            }
            break;
        case KEY_RIGHT:
            // On a line of 3 characters, column 2 is the end: the step makes it 3, which is put
            // back to 2, and if another line follows the cursor goes before its first character.
            // On the last line it stays at the end.
            if (++m_cursorColumn >= lineLength(m_cursorLine))
            {
                m_cursorColumn = lineLength(m_cursorLine) - 1;
                if (m_cursorLine + 1 < lineCount())
                {
                    ++m_cursorLine;
                    m_cursorColumn = -1;
                }
            }
            break;
        case KEY_DOWN:
            if (m_cursorLine + 1 >= lineCount())
            {
                return CControlNode::OnEventInputKeyDown(event);
            }
            ++m_cursorLine;
            if (m_cursorColumn > lineLength(m_cursorLine) - 1)
            {
                m_cursorColumn = lineLength(m_cursorLine) - 1;
            }
            break;
        case KEY_DELETE:
        {
            // The cursor's index is also that of the character to its right, so a deletion does
            // not change it. The place is looked up again all the same, since removing a break
            // joins two lines.
            const u32 index = cursorTextIndex();
            m_textPart->deleteCharAt(index);
            moveCursorToTextIndex(index);
            edited = true;
            break;
        }
        default:
        {
            const wchar character = event->character;
            // Keys that carry no character, control characters and those the mask refuses are not
            // typing, so the control gets to handle them.
            if (character == 0 || isControlCharacter(character) || !isCharacterAllowed(character))
            {
                return CControlNode::OnEventInputKeyDown(event);
            }
            // A permitted character that no longer fits is swallowed here and does not reach the
            // control's handling.
            if (m_maxTextLength != -1 && static_cast<s32>(m_text.length()) >= m_maxTextLength)
            {
                return true;
            }
            const u32 index = cursorTextIndex();
            m_textPart->insertCharAt(character, index);
            moveCursorToTextIndex(index + 1);
            edited = true;
            break;
        }
    }
    if (edited)
    {
        // Assigned directly, because setText would throw the cursor to the end and lock out the
        // next key. It happens before the notification, so m_text is already up to date when the
        // change is posted.
        m_text = m_textPart->getText();
    }
    // Clamping comes first, since placeCursor converts the line to an unsigned index and needs it
    // in range.
    clampCursor();
    placeCursor();
    // Moving the cursor alone notifies nobody.
    if (edited)
    {
        CEventSceneNotifyValueChange* change = new CEventSceneNotifyValueChange(this);
        postNotify(change);
        // Gives up the reference from new once the event has been posted.
        change->release();
    }
    return true;
}

// ---- Properties ----

const PropertyAccessorTable& CEditNode::getPropertyAccessors() const
{
    // Built on the first call from the control's table plus these three entries, then shared by
    // all edit nodes.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CControlNode::getPropertyAccessors(),
        {
            {"Text",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { edit(o)->setText(getPropertyTextW(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(edit(o)->getText()); }},
            {"MaxTextLength",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { edit(o)->setMaxTextLength(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(edit(o)->getMaxTextLength()); }},
            {"InputMask",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { edit(o)->setInputMask(getPropertyText(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(edit(o)->getInputMask()); }},
        });
    return table;
}

void CEditNode::serialize(CPropertyCollection* collection)
{
    CControlNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (!m_text.empty())
    {
        collection->setStringW("Text", m_text);
    }
    // -1, the value for no limit, is left out, as are an empty text and an empty mask.
    if (m_maxTextLength != -1)
    {
        collection->setInt("MaxTextLength", m_maxTextLength);
    }
    if (!m_inputMask.isEmpty())
    {
        collection->setString("InputMask", m_inputMask);
    }
}

// Absent properties keep their present values. The text goes in as it is, even if it is longer
// than the maximum read after it or contains characters the mask refuses.
void CEditNode::deserialize(CPropertyCollection* collection)
{
    CControlNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = collection->get("Text"))
    {
        setText(getPropertyTextW(value));
    }
    if (CPropertyDataPtr value = collection->get("MaxTextLength"))
    {
        m_maxTextLength = getPropertyInt(value);
    }
    if (CPropertyDataPtr value = collection->get("InputMask"))
    {
        setInputMask(getPropertyText(value));
    }
}

} // namespace krv::scene
