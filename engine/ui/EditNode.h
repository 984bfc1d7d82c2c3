#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace krv::scene
{

class CTextNode;

// A multi-line text input: shows its text through the "Text" part of its template (a text node),
// keeps a cursor node ("Cursor", below the text part) at the insertion point, takes typed
// characters that its input mask allows up to its length limit, moves the cursor with the arrow,
// Home and End keys and the mouse, and announces every edit with the value-change event (68).
//
// The cursor stands after the character of its column on its line; column -1 is before the
// line's first character. Keys come as the platform delivers them: Backspace 8, Enter 13, End 35,
// Home 36, the arrows 37 to 40 and Delete 46 by key code, everything else by its character.
// Control characters other than Tab are never text: Escape and the Control combinations go to
// the control's own key handling.
class CEditNode : public CControlNode
{
public:
    static s32 staticTypeId() { return 12; }

    // The classes an input mask names.
    enum EMaskFlag : s32
    {
        MASK_DIGITS = 1,
        MASK_LETTERS = 2,
        MASK_BLANKS = 4,
        MASK_ENTER = 8,
        MASK_TAB = 16,
        MASK_ALL = -1
    };

    CEditNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CEditNode() override;
    CEditNode(const CEditNode&) = delete;
    CEditNode& operator=(const CEditNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Only in a scene manager: the control's template, then the parts looked up again and given
    // the stored text.
    void applyTemplate() override;
    // The cursor shows exactly while the edit has focus.
    void setFocus(bool focus) override;
    bool OnEventInputMouseLeftDown(CEventInputMouseLeftDown* event) override;
    bool OnEventInputKeyDown(CEventInputKeyDown* event) override;

    // Stores the text and shows it; the cursor goes after its last character, and keys are
    // ignored for the input lockout from now on.
    void setText(const core::CStringW& text);
    const core::CStringW& getText() const { return m_text; }
    // -1 is no limit.
    void setMaxTextLength(s32 length) { m_maxTextLength = length; }
    s32 getMaxTextLength() const { return m_maxTextLength; }
    // '0' digits, 'A' letters, 'S' blanks, 'R' Enter, 'T' Tab (either case); empty allows all.
    void setInputMask(const core::CString& mask);
    const core::CString& getInputMask() const { return m_inputMask; }
    s32 getMaskFlags() const { return m_maskFlags; }
    // Whether the mask lets the character in.
    bool isCharacterAllowed(wchar character) const;

    s32 getCursorLine() const { return m_cursorLine; }
    s32 getCursorColumn() const { return m_cursorColumn; }
    CTextNode* getTextPart() const { return m_textPart; }
    CBaseNode* getCursor() const { return m_cursor; }
    // Milliseconds after a text set during which keys are ignored.
    u32 getInputLockout() const { return m_inputLockout; }

private:
    void releaseParts();
    // Moves the cursor node to the cursor's place in the text part.
    void placeCursor();
    // Keeps the cursor on an existing line and place after an edit changed the lines.
    void clampCursor();
    s32 lineCount() const;
    s32 lineLength(s32 line) const;
    // The index of the text part's raw text at the cursor (before the character after it).
    u32 cursorTextIndex() const;
    // The cursor goes before the character at the index of the text part's raw text.
    void moveCursorToTextIndex(u32 index);
    // Backspace: the character before the cursor in the text (at the start of a line, what ends
    // the line before: its break, or the space dropped at its wrap); false at the very start.
    bool deleteBackward();
    // Whether keys are still locked out after the last text set.
    bool isLockedOut() const;
    static u32 currentTime();

    // One reference each, or none.
    CTextNode* m_textPart = nullptr;
    CBaseNode* m_cursor = nullptr;
    s32 m_cursorLine = 0;
    s32 m_cursorColumn = -1;
    u32 m_textSetTime = 0;
    core::CStringW m_text;
    s32 m_maxTextLength = -1;
    core::CString m_inputMask;
    s32 m_maskFlags = MASK_ALL;
    u32 m_inputLockout = 100;
};

} // namespace krv::scene
