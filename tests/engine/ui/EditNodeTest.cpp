/*
 * Drives an edit control with key and mouse events sent through the device, and checks the text,
 * the cursor and the number of value changes announced to the scene. The fixture supplies a
 * template with a text part and a cursor; showForm loads a form with one edit, records its
 * notifications and gives it focus. Keys then go in through press, whose closing update delivers
 * the notifications, and state folds the outcome into one string and empties the log. Time matters
 * throughout: setting a text starts a short lockout in which keys are ignored, so tests move the
 * clock on between setText and the first key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/TextNode.h"
#include "tests/engine/ui/UiSceneTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::nodeElement;
using krv::test::property;

namespace
{

// A key as the platform layer delivers it: its character (0 for none) and its virtual-key code.
struct SKey
{
    wchar character;
    s32 code;
};

// Keys that produce a control character carry it beside their code; the navigation keys and Delete
// carry 0, so there is no character to type.
const SKey BACKSPACE{8, 8};
const SKey TAB{9, 9};
const SKey ENTER{13, 13};
const SKey ESCAPE{27, 27};
const SKey END{0, 35};
const SKey HOME{0, 36};
const SKey LEFT{0, 37};
const SKey UP{0, 38};
const SKey RIGHT{0, 39};
const SKey DOWN{0, 40};
const SKey DEL{0, 46};
// Control+A: the control character 1 on the A key.
const SKey CONTROL_A{1, 'A'};

// Typed text: letters and digits come on their keys, everything else as text input without one.
std::vector<SKey> typed(const std::u16string& text)
{
    std::vector<SKey> keys;
    for (char16_t unit : text)
    {
        // Units without a key of their own keep code 0, because their values can equal the code of
        // another key: '%' is 37, the code of LEFT, and '.' is 46, the code of DEL.
        s32 code = 0;
        if (unit >= u'a' && unit <= u'z')
        {
            // Letter keys have the code of the capital: 'b' gives 98 - 97 + 65 = 66, which is 'B'.
            code = unit - u'a' + 'A';
        }
        else if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') || unit == u' ')
        {
            code = unit;
        }
        keys.push_back({unit, code});
    }
    return keys;
}

// The left side is taken by value, so neither operand changes. A braced list cannot be an operand,
// which is why the cases spell out std::vector<SKey>.
std::vector<SKey> operator+(std::vector<SKey> keys, const std::vector<SKey>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

std::string narrow(const CStringW& text)
{
    // Line feeds and tabs become visible escapes. Any other unit is cut to its low byte, so U+00E9
    // comes out as "\xe9"; expected texts should stay below U+0100 to be told apart.
    std::string out;
    for (u32 i = 0; i < text.length(); ++i)
    {
        const char16_t unit = text.cStr()[i];
        out += unit == u'\n'   ? std::string("\\n")
               : unit == u'\t' ? std::string("\\t")
                               : std::string(1, static_cast<char>(unit));
    }
    return out;
}

// A form with one edit whose template holds a text part (one line of 20 high) with the cursor.
class EditNodeTest : public test::UiSceneFixture
{
protected:
    void SetUp() override
    {
        test::UiSceneFixture::SetUp();
        setTemplates(nodeElement("BaseNode", "EditBox",
                                 nodeElement("TextNode", "Text", nodeElement("BaseNode", "Cursor"),
                                             property("vector3d", "Bounds", "300;20;0"))));
        // The clock stands at 1000 while a form is loaded, and showForm moves it to 2000 before
        // any key is sent.
        setTime(1000);
    }

    // The extra property elements are appended to the edit's own, for instance a Text. Returns
    // null when the form or the edit cannot be had, so callers assert on the result.
    CEditNode* showForm(const std::string& properties = "")
    {
        fileSystem->add(
            u"form.kscn",
            nodeElement("SceneNode", "Form",
                        nodeElement("EditNode", "Name", "",
                                    property("string", "TemplateName", "EditBox") +
                                        property("vector3d", "Position", "100;100;0") + properties)));
        CSceneNode* form = show(u"form.kscn");
        if (form == nullptr)
        {
            return nullptr;
        }
        record(form, "form", {CEventSceneNotifyValueChange::staticTypeId()});
        // Clicks are matched against absolute positions, which have to be computed before one can
        // land.
        form->updateAbsoluteTransformation();
        auto* edit = nodeCast<CEditNode>(child(form, "Name"));
        EXPECT_NE(edit, nullptr);
        if (edit != nullptr)
        {
            edit->setFocus(true);
        }
        // Past the input lockout of the text the file set.
        setTime(2000);
        update(20);
        // The update lets notifications from loading and focusing arrive, and taking the log drops
        // them, so a test counts only what its own keys cause.
        takeLog();
        return edit;
    }

    void press(const std::vector<SKey>& keys)
    {
        // The keys go to the device rather than to the edit, so they reach it by its focus. One
        // update after the last key is enough, since state counts the announcements of the whole
        // sequence.
        for (const SKey& key : keys)
        {
            device->send(new CEventInputKeyDown(key.character, key.code, false, false, false));
            device->send(new CEventInputKeyUp(key.character, key.code, false, false, false));
        }
        update(20);
    }

    // The text and the cursor as "text|line,column"; the value changes announced as "+n".
    std::string state(CEditNode* edit)
    {
        // The log holds "form:" and the type id of the event, 68 for a value change. Clearing it
        // below makes each call count from zero.
        u32 changes = 0;
        for (const std::string& entry : log)
        {
            changes += entry == "form:68" ? 1 : 0;
        }
        log.clear();
        // The column is the index of the character the cursor stands after, and -1 means before
        // the first one of the line. Typing "abc" into an empty edit therefore gives "abc|0,2 +3".
        return narrow(edit->getText()) + "|" + std::to_string(edit->getCursorLine()) + "," +
               std::to_string(edit->getCursorColumn()) + " +" + std::to_string(changes);
    }
};

} // namespace

TEST_F(EditNodeTest, TypedSequencesEditAtTheCursorAndAnnounceEachChange)
{
    struct SCase
    {
        const char* what;
        std::u16string text;
        std::vector<SKey> keys;
        std::string expected;
    };
    // Setting a text leaves the cursor after its last character. For "abc" that is column 2: LEFT
    // moves to 1, BACKSPACE removes "b" and leaves "ac|0,0", with one change because moving
    // announces nothing. For "ab\ncd" it is 1,1: UP goes to 0,1, the end of "ab", and DEL takes
    // the line feed away.
    const SCase cases[] = {
        {"typing appends after the cursor", u"", typed(u"abc"), "abc|0,2 +3"},
        {"backspace deletes before the cursor", u"abc", std::vector<SKey>{LEFT, BACKSPACE}, "ac|0,0 +1"},
        {"delete removes after the cursor", u"abc", std::vector<SKey>{HOME, DEL}, "bc|0,-1 +1"},
        {"typing in the middle", u"ad", std::vector<SKey>{LEFT} + typed(u"bc"), "abcd|0,2 +2"},
        {"enter breaks the line", u"ab", std::vector<SKey>{LEFT, ENTER}, "a\\nb|1,-1 +1"},
        {"backspace at the start of a later line joins it to the one before", u"ab\ncd",
         std::vector<SKey>{HOME, BACKSPACE}, "abcd|0,1 +1"},
        {"backspace at the very start does nothing", u"ab", std::vector<SKey>{HOME, BACKSPACE}, "ab|0,-1 +0"},
        {"delete at the end of a line joins the next", u"ab\ncd", std::vector<SKey>{UP, DEL}, "abcd|0,1 +1"},
        {"left from a line's start goes to the end of the one before", u"ab\ncd",
         std::vector<SKey>{HOME, LEFT}, "ab\\ncd|0,1 +0"},
        {"right past a line's end goes to the start of the next", u"ab\ncd",
         std::vector<SKey>{UP, RIGHT, RIGHT}, "ab\\ncd|1,0 +0"},
        {"up and down keep the column within the line", u"abcd\nef", std::vector<SKey>{UP, END, DOWN},
         "abcd\\nef|1,1 +0"},
        {"right and end stop at the last line's end", u"ab", std::vector<SKey>{RIGHT, END}, "ab|0,1 +0"},
        {"escape and control combinations type nothing", u"ab", std::vector<SKey>{ESCAPE, CONTROL_A},
         "ab|0,1 +0"},
        {"tab types", u"", std::vector<SKey>{TAB}, "\\t|0,0 +1"},
        {"text input without a key", u"", std::vector<SKey>{{u'\u00e9', 0}}, "\xe9|0,0 +1"},
    };
    CEditNode* edit = showForm();
    ASSERT_NE(edit, nullptr);
    for (const SCase& c : cases)
    {
        // One edit serves all cases. The text is set with the clock at 1000 and the keys come at
        // 3000, past the lockout; the end of the loop puts the clock back for the next case.
        edit->setText(CStringW(c.text.c_str()));
        setTime(3000);
        log.clear();
        press(c.keys);
        // state empties the log, so it may be called only once per case; EXPECT_EQ evaluates its
        // arguments a single time.
        EXPECT_EQ(state(edit), c.expected) << c.what;
        setTime(1000);
    }
}

TEST_F(EditNodeTest, TheMaskAndTheLengthLimitDecideWhatIsTaken)
{
    struct SCase
    {
        const char* mask;
        s32 maxLength;
        std::vector<SKey> keys;
        std::string expected;
    };
    // A refused key changes nothing and announces nothing: of "a1b2 3", Tab and Enter, the mask
    // "0" takes 1, 2 and 3, hence +3. Letters are not limited to ASCII, as U+00DC passes "A". A
    // limit of -1 leaves the length open, and a line feed counts towards a limit: with 2, Enter
    // after "ab" is refused.
    const SCase cases[] = {
        {"0", -1, typed(u"a1b2 3") + std::vector<SKey>{TAB, ENTER}, "123|0,2 +3"},
        {"A", -1, typed(u"a1b2 \u00dc") + std::vector<SKey>{ENTER}, "ab\xdc|0,2 +3"},
        {"AS", -1, typed(u"ab 1c"), "ab c|0,3 +4"},
        // Blanks take a line feed as well, so Enter breaks the line.
        {"s", -1, std::vector<SKey>{ENTER}, "\\n|1,-1 +1"},
        {"", -1, typed(u"a1 ") + std::vector<SKey>{TAB, ENTER}, "a1 \\t\\n|1,-1 +5"},
        {"R", -1, typed(u"a") + std::vector<SKey>{ENTER}, "\\n|1,-1 +1"},
        {"t", -1, typed(u"a") + std::vector<SKey>{TAB}, "\\t|0,0 +1"},
        {"x", -1, typed(u"a1 ") + std::vector<SKey>{TAB, ENTER}, "|0,-1 +0"},
        {"", 3, typed(u"abcd"), "abc|0,2 +3"},
        {"", 2, typed(u"ab") + std::vector<SKey>{ENTER}, "ab|0,1 +2"},
    };
    CEditNode* edit = showForm();
    ASSERT_NE(edit, nullptr);
    for (const SCase& c : cases)
    {
        edit->setInputMask(CString(c.mask));
        edit->setMaxTextLength(c.maxLength);
        // Emptying the text also puts the cursor back to 0,-1 and starts the lockout anew, so the
        // clock has to move on before the keys.
        edit->setText(CStringW());
        setTime(5000);
        log.clear();
        press(c.keys);
        EXPECT_EQ(state(edit), c.expected) << "mask \"" << c.mask << "\", limit " << c.maxLength;
        setTime(1000);
    }
    // Case makes no difference, and a character without a meaning, here X, adds no flag. A mask
    // made only of such characters takes nothing, as "x" does above, while an empty mask takes
    // everything.
    edit->setInputMask(CString("0aX"));
    EXPECT_EQ(edit->getMaskFlags(), CEditNode::MASK_DIGITS | CEditNode::MASK_LETTERS);
    edit->setInputMask(CString());
    EXPECT_EQ(edit->getMaskFlags(), CEditNode::MASK_ALL);
}

TEST_F(EditNodeTest, KeysWithinTheLockoutAfterASetTextAreIgnored)
{
    CEditNode* edit = showForm();
    ASSERT_NE(edit, nullptr);
    setTime(10000);
    edit->setText(CStringW(u"ab"));
    // The lockout includes its last tick: 100 after the text was set keys are still dropped,
    // cursor moves among them, and at 101 they count.
    setTime(10100);
    press(typed(u"c") + std::vector<SKey>{BACKSPACE, LEFT});
    EXPECT_EQ(state(edit), "ab|0,1 +0");
    setTime(10101);
    press(typed(u"c"));
    EXPECT_EQ(state(edit), "abc|0,2 +1");
}

TEST_F(EditNodeTest, TheCursorFollowsTheTextShowsWithFocusAndMovesToAClick)
{
    test::SUiFixture fonts;
    fonts.addPage(u"fonts/page.png", test::SUiFixture::makeImage(256, 256, 0xFFFFFFFFu));
    content::CFont* font = fonts.loadFont(u"fonts/grid.kfnt", test::gridFontDescription());
    ASSERT_NE(font, nullptr);
    CEditNode* edit = showForm(property("stringw", "Text", "abc"));
    ASSERT_NE(edit, nullptr);
    CTextNode* text = edit->getTextPart();
    ASSERT_NE(text, nullptr);
    CBaseNode* cursor = edit->getCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(text->getText(), CStringW(u"abc"));
    text->setFont(font);
    // The text part holds its own reference to the font.
    font->release();

    // After a character the cursor stands at its glyph's right edge, before the first one at its
    // left edge, on the line's top; each glyph is 10 wide.
    edit->setText(CStringW(u"abc"));
    // The text was set again after the font, so these rectangles and the cursor's place come from
    // the font's glyphs.
    const f32 left = text->getGlyphRectAt(0, 0).x1;
    const f32 right = text->getGlyphRectAt(0, 0).x2;
    // The third glyph ends two glyph widths after the first: 2 * 10 = 20. The cursor stands there
    // too, after "c".
    EXPECT_EQ(text->getGlyphRectAt(0, 2).x2, right + 20.0f);
    EXPECT_EQ(cursor->getPosition().x, right + 20.0f);
    EXPECT_EQ(cursor->getPosition().y, text->getLineY(0));
    setTime(5000);
    press({HOME});
    // HOME gives column -1, the left edge of the first glyph; RIGHT then gives column 0, its right
    // edge.
    EXPECT_EQ(cursor->getPosition().x, left);
    press({RIGHT});
    EXPECT_EQ(cursor->getPosition().x, right);

    EXPECT_TRUE(cursor->isVisible());
    edit->setFocus(false);
    EXPECT_FALSE(cursor->isVisible());

    // A click between the second and the third character.
    manager->getActiveScene()->updateAbsoluteTransformation();
    // No line or column can be -5, so matching values below show that findGlyphAt filled both in.
    s32 line = -5;
    s32 column = -5;
    // The point is relative to the text part. The edit stands at 100;100, so the click at 122, 110
    // is the same spot, in the left part of the third glyph and hence after the second character,
    // column 1.
    text->findGlyphAt(core::CVector2d(22.0f, 10.0f), line, column);
    EXPECT_TRUE(click(122, 110));
    EXPECT_EQ(edit->getCursorLine(), line);
    EXPECT_EQ(edit->getCursorColumn(), column);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(cursor->getPosition().x, right + 10.0f);
    // The edit lost its focus above; the click gives it back, and the cursor shows again.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(cursor->isVisible());
}

// Edits go to the character shown at the cursor, though the layout drops the space at a wrap and
// the space after a break; the caret stands after a character whose glyph cannot be drawn.
TEST_F(EditNodeTest, EditsInWrappedTextLandOnTheShownCharacter)
{
    test::SUiFixture fonts;
    fonts.addPage(u"fonts/page.png", test::SUiFixture::makeImage(256, 256, 0xFFFFFFFFu));
    content::CFont* font = fonts.loadFont(u"fonts/grid.kfnt", test::gridFontDescription());
    ASSERT_NE(font, nullptr);
    CEditNode* edit = showForm();
    ASSERT_NE(edit, nullptr);
    CTextNode* text = edit->getTextPart();
    ASSERT_NE(text, nullptr);
    text->setFont(font);
    font->release();
    // Three characters a line: "ab cd" shows as "ab" / "cd".
    text->setBounds(core::CVector3d(35, 100, 0));
    // With glyphs 10 wide, the width of 35 has room for three (30) but not for four (40).
    text->setWordWrap(true);

    struct SCase
    {
        const char* what;
        std::u16string text;
        std::vector<SKey> keys;
        std::string expected;
    };
    // In "ab cd" HOME leads to 1,-1, before "c" on the second shown line. DEL must remove "c" and
    // not the space hidden at the wrap, while BACKSPACE removes that space. In the last case the
    // second line shows only "b", so the cursor after it is at column 0 although the text has a
    // space in front.
    const SCase cases[] = {
        {"delete at the start of a wrapped line", u"ab cd", std::vector<SKey>{HOME, DEL}, "ab d|1,-1 +1"},
        {"typing at the start of a wrapped line", u"ab cd", std::vector<SKey>{HOME} + typed(u"X"),
         "ab Xcd|1,0 +1"},
        {"backspace at the start of a wrapped line takes the hidden space", u"ab cd",
         std::vector<SKey>{HOME, BACKSPACE}, "abcd|0,1 +1"},
        {"a space typed after a break keeps its order", u"",
         typed(u"a") + std::vector<SKey>{ENTER} + typed(u" b"), "a\\n b|1,0 +4"},
    };
    for (const SCase& c : cases)
    {
        edit->setText(CStringW(c.text.c_str()));
        setTime(3000);
        log.clear();
        press(c.keys);
        EXPECT_EQ(state(edit), c.expected) << c.what;
        setTime(1000);
    }

    // "x" lies on a page that did not load: the caret after "axb" stands after "b".
    text->setWordWrap(false);
    edit->setText(CStringW(u"axb"));
    // The column counts "x" even though it is not drawn, while the caret's 20.5 leaves room for
    // only two glyphs of 10.
    EXPECT_EQ(edit->getCursorColumn(), 2);
    EXPECT_EQ(edit->getCursor()->getPosition().x, 20.5f);
}

// The edit shows what was typed: "%k%" is text, not a key reference of the dictionary.
TEST_F(EditNodeTest, TypedKeyReferencesAreShownAsTyped)
{
    CDictionary* dictionary = CEngineServices::instance().getDictionary();
    // Were the reference resolved, the text part's line would read "LONGWORDx" and its columns
    // would no longer match the typed text.
    dictionary->set("k", u"LONGWORD");
    CEditNode* edit = showForm();
    ASSERT_NE(edit, nullptr);
    setTime(3000);
    press(typed(u"%k%x"));
    EXPECT_EQ(state(edit), "%k%x|0,3 +4");
    EXPECT_EQ(edit->getTextPart()->getLine(0), CStringW(u"%k%x"));
    // BACKSPACE at the end removes "x", and DEL at the start removes the first "%", which leaves
    // "k%" with two changes.
    press({END, BACKSPACE, HOME, DEL});
    EXPECT_EQ(state(edit), "k%|0,-1 +2");
    dictionary->clear();
}

TEST_F(EditNodeTest, WithoutATextPartKeysAreTakenAndChangeNothing)
{
    // This template does have a child called Text, but it is a sprite, so the edit finds no text
    // part.
    setTemplates(nodeElement("BaseNode", "EditBox", nodeElement("SpriteNode", "Text")));
    CEditNode* edit = showForm(property("stringw", "Text", "ab"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getTextPart(), nullptr);
    // The key still counts as handled, so it does not pass on to others.
    EXPECT_TRUE(device->send(new CEventInputKeyDown(u'c', 'C', false, false, false)));
    update(20);
    // The text from the file is kept, but with no text part to lay it out the cursor stays before
    // the first character.
    EXPECT_EQ(state(edit), "ab|0,-1 +0");
}

TEST_F(EditNodeTest, PropertiesAreWrittenWhenNotDefault)
{
    CEditNode* node = new CEditNode(content::SContentKey(), nullptr, nullptr);
    CPropertyCollection* written = new CPropertyCollection();
    node->serialize(written);
    EXPECT_FALSE(written->has("Text"));
    EXPECT_FALSE(written->has("MaxTextLength"));
    EXPECT_FALSE(written->has("InputMask"));

    // A value that is not a number ends up as 0; the 12 read below replaces it.
    EXPECT_TRUE(test::setProperty(node, "MaxTextLength", makePropertyData(CString("many"))));
    EXPECT_EQ(node->getMaxTextLength(), 0);
    CPropertyCollection* read = new CPropertyCollection();
    read->setStringW("Text", CStringW(u"Zoe"));
    read->setInt("MaxTextLength", 12);
    read->setString("InputMask", "AS");
    node->deserialize(read);
    EXPECT_EQ(node->getText(), CStringW(u"Zoe"));
    EXPECT_EQ(node->getMaskFlags(), CEditNode::MASK_LETTERS | CEditNode::MASK_BLANKS);

    CBaseNode* copy = node->clone(nullptr, nullptr);
    auto* edit = nodeCast<CEditNode>(copy);
    ASSERT_NE(edit, nullptr);
    // The first serialize wrote none of the three properties into this collection, so the values
    // found now come from the copy, which shows that clone carries them over.
    edit->serialize(written);
    EXPECT_EQ(written->getStringW("Text"), CStringW(u"Zoe"));
    EXPECT_EQ(written->getInt("MaxTextLength"), 12);
    EXPECT_EQ(written->getText("InputMask"), CString("AS"));
    EXPECT_TRUE(edit->isKindOf(12));
    EXPECT_TRUE(edit->isKindOf(5));
    EXPECT_FALSE(edit->isKindOf(6));
    copy->release();
    read->release();
    written->release();
    node->release();
}
