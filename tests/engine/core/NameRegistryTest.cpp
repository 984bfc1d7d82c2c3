/*
 * Pins how names turn into ids: equal text gives one id, a new table counts its ids up from 1, and
 * the empty text has id -1. Exact ids are checked only on tables local to a test, because the
 * registries behind instance() are shared by the tests and may already hold names; there the ids
 * are compared with each other. The later tests enter through name ids, split lists, content keys
 * and narrowed wide text, and each must arrive at the id the registry itself gives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"

using krv::s32;
using krv::core::CNameId;
using krv::core::CNameRegistry;
using krv::core::CNameRegistryW;
using krv::core::CNameTable;
using krv::core::CString;
using krv::core::CStringW;

TEST(NameRegistry, NewTableHandsOutIdsInOrderAndKnowsOnlyTheEmptyText)
{
    CNameTable<CString> table;
    EXPECT_EQ(table.intern(CString("")), -1);
    EXPECT_EQ(table.intern(CString("first")), 1);
    EXPECT_EQ(table.intern(CString("second")), 2);
    // Meeting a known text uses up no id, so the next new text gets 3.
    EXPECT_EQ(table.intern(CString("first")), 1);
    EXPECT_EQ(table.intern(CString("third")), 3);
    EXPECT_TRUE(table.getText(-1).isEmpty());
    EXPECT_EQ(table.getText(2), CString("second"));
    // Ids never handed out, however they compare, give the shared empty string.
    for (s32 id : {0, 4, -2, 0x7FFFFFFF})
    {
        // Addresses are compared, so an equal but separate empty string would fail. 0 lies between
        // the empty text's -1 and the first real id, and 4 is one past the last.
        EXPECT_EQ(&table.getText(id), &CString::getEmpty()) << id;
    }
}

TEST(NameRegistry, SameTextSameIdAndCaseMatters)
{
    CNameRegistry& registry = CNameRegistry::instance();
    const s32 scene = registry.intern(CString("Scene"));
    EXPECT_GT(scene, 0);
    EXPECT_EQ(registry.intern(CString("Scene")), scene);
    EXPECT_NE(registry.intern(CString("scene")), scene);
    EXPECT_EQ(registry.getText(scene), CString("Scene"));
    EXPECT_EQ(&CNameRegistry::instance(), &registry);
}

TEST(NameRegistry, TextReferencesStayValidWhileTheTableGrows)
{
    CNameTable<CString> table;
    const s32 id = table.intern(CString("kept"));
    const CString& kept = table.getText(id);
    for (int i = 0; i < 500; ++i)
    {
        table.intern(CString(i));
    }
    // The address matters, not just the text: if growth moved the entry, the reference taken
    // before the loop would dangle.
    EXPECT_EQ(&table.getText(id), &kept);
    EXPECT_EQ(kept, CString("kept"));
    EXPECT_EQ(table.getText(table.intern(CString(499))), CString("499"));
}

TEST(NameId, DefaultIsNoNameAndCopiesCompareById)
{
    CNameId none;
    EXPECT_EQ(none.getId(), -1);
    EXPECT_EQ(none, CNameId(CString("")));
    EXPECT_TRUE(none.str().isEmpty());

    CNameId button(CString("ButtonClick"));
    CNameId copy = button;
    EXPECT_EQ(copy, button);
    EXPECT_NE(copy, none);
    EXPECT_EQ(button.getId(), CNameRegistry::instance().intern(CString("ButtonClick")));
    EXPECT_EQ(button.str(), CString("ButtonClick"));
    none = button;
    EXPECT_EQ(none.getId(), button.getId());
}

namespace
{
std::vector<s32> ids(const krv::core::CArray<CNameId>& names)
{
    std::vector<s32> out;
    for (krv::u32 i = 0; i < names.size(); ++i)
    {
        out.push_back(names[i].getId());
    }
    return out;
}
// Interns the text in the same shared registry that CNameId uses, so the id is valid whether or
// not the text was met before.
s32 idOf(const char* text)
{
    return CNameId(CString(text)).getId();
}
} // namespace

TEST(SplitNameList, SplitsTrimsAndSkipsEmptyPartsOnRequest)
{
    struct SCase
    {
        const char* text;
        bool skipEmpty;
        std::vector<s32> expected;
    };
    // A separator always opens another part, even at the end: "a;" has two parts and ";" has two
    // empty ones, while "" is a single empty part. Kept empty parts become -1.
    const SCase cases[] = {
        {"a; b;;c", false, {idOf("a"), idOf("b"), -1, idOf("c")}},
        {"a; b;;c", true, {idOf("a"), idOf("b"), idOf("c")}},
        {" a ", false, {idOf("a")}},
        {"", false, {-1}},
        {"", true, {}},
        {"a;", false, {idOf("a"), -1}},
        {"a;", true, {idOf("a")}},
        {";", false, {-1, -1}},
        {"\tone\r\n;two ", true, {idOf("one"), idOf("two")}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(ids(krv::core::splitNameList(CString(c.text), c.skipEmpty)), c.expected)
            << '"' << c.text << "\" skipEmpty " << c.skipEmpty;
    }
}

TEST(NameRegistryW, WideTableIsSeparateAndContentKeysShareIds)
{
    CNameRegistryW& wide = CNameRegistryW::instance();
    EXPECT_EQ(wide.intern(CStringW(u"")), -1);
    EXPECT_TRUE(wide.getText(-1).empty());
    EXPECT_EQ(&wide.getText(123456789), &CStringW::getEmpty());

    // No object lives at this address. The keys may store and compare the pointer, but the test
    // would crash if they followed it.
    auto* manager = reinterpret_cast<krv::content::CContentManager*>(0x1000);
    krv::content::SContentKey first(manager, CStringW(u"scenes/LogosScene.kscn"));
    krv::content::SContentKey second(manager, CStringW(u"scenes/LogosScene.kscn"));
    krv::content::SContentKey other(manager, CStringW(u"Scenes/LogosScene.kscn"));
    EXPECT_EQ(first.nameId, second.nameId);
    EXPECT_NE(first.nameId, other.nameId);
    EXPECT_EQ(first.contentManager, manager);
    EXPECT_EQ(first.getName(), CStringW(u"scenes/LogosScene.kscn"));
    EXPECT_TRUE(krv::content::SContentKey().getName().empty());
}

// Names interned from wide text, many of them sharing the recent-name lines, short and long, with
// a unit past 8 bits and an inner zero, each met again in another order: every one gives the id of
// its narrowed text.
TEST(NameRegistry, NarrowedNamesGiveTheIdsOfTheirTextWhateverWasMetBefore)
{
    std::vector<CStringW> names;
    for (int i = 0; i < 300; ++i)
    {
        // The letter i % 26 and the last unit i / 26 together make each name unique, while i % 30
        // varies the length from 6 to 35 units. For i = 57 the name is "Propf", 27 times x, then
        // "2".
        names.push_back(
            CStringW((std::u16string(u"Prop") + char16_t(u'a' + i % 26) +
                      std::u16string(static_cast<std::size_t>(i % 30), u'x') + char16_t(u'0' + i / 26))
                         .c_str()));
    }
    names.push_back(CStringW(u"\u0141ame"));
    CStringW inner;
    // The explicit length keeps the zero and the c behind it; a zero-terminated read would end
    // after "ab".
    inner.assign(u"ab\0c", 4);
    names.push_back(inner);
    names.push_back(CStringW());
    for (int round = 0; round < 2; ++round)
    {
        for (std::size_t k = 0; k < names.size(); ++k)
        {
            // The second round runs backwards, so each name follows a different neighbour than
            // before.
            const CStringW& name = names[round == 0 ? k : names.size() - 1 - k];
            const CNameRegistry::SInterned interned = krv::core::internNarrowed(name);
            // The narrowed path runs first, so in round 0 it can't lean on an entry that CNameId
            // made just before.
            EXPECT_EQ(interned.id, CNameId(CString(name)).getId());
            EXPECT_EQ(*interned.text, CString(name));
            // Kept to be interned later, short or long, it is the same name.
            krv::core::CPendingName pending;
            pending.set(name);
            EXPECT_EQ(pending.intern().getId(), interned.id);
        }
    }
}
