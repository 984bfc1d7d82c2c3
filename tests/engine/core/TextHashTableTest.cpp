#include "engine/core/TextHashTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using krv::s32;
using krv::u32;
using krv::core::CTextHashTable;

TEST(TextHashTable, FindsWhatWasInsertedAndKeepsTheFirstValueOfAKey)
{
    CTextHashTable<char, s32> table;
    EXPECT_EQ(table.find("none"), nullptr);
    EXPECT_FALSE(table.erase("none"));
    // Short keys live in their slots, long ones only through their views; both compare whole.
    const std::string longKey = "a name far longer than a slot holds in itself";
    EXPECT_TRUE(table.insert("Name", 1));
    EXPECT_TRUE(table.insert(longKey, 2));
    EXPECT_TRUE(table.insert("", 3));
    EXPECT_FALSE(table.insert("Name", 9));
    ASSERT_NE(table.find("Name"), nullptr);
    EXPECT_EQ(*table.find("Name"), 1);
    EXPECT_EQ(*table.find(longKey), 2);
    EXPECT_EQ(*table.find(""), 3);
    EXPECT_EQ(table.find("name"), nullptr);
    EXPECT_EQ(table.find("Nam"), nullptr);
    EXPECT_EQ(table.find(longKey.substr(0, longKey.size() - 1)), nullptr);
    EXPECT_EQ(table.size(), 3u);
}

TEST(TextHashTable, ErasingKeepsEveryOtherKeyFindableThroughGrowth)
{
    // Enough keys to grow the table several times and to make runs of neighbouring slots, with
    // every third key erased: the keys behind an erased one in its run must still be found.
    std::deque<std::u16string> keys;
    CTextHashTable<char16_t, u32> table;
    for (u32 i = 0; i < 3000; ++i)
    {
        keys.push_back(u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                       std::u16string(i / 26 + 1, u'x'));
        ASSERT_TRUE(table.insert(keys.back(), i));
    }
    for (u32 i = 0; i < keys.size(); i += 3)
    {
        ASSERT_TRUE(table.erase(keys[i]));
        ASSERT_FALSE(table.erase(keys[i]));
    }
    EXPECT_EQ(table.size(), 2000u);
    for (u32 i = 0; i < keys.size(); ++i)
    {
        const u32* found = table.find(keys[i]);
        if (i % 3 == 0)
        {
            EXPECT_EQ(found, nullptr) << i;
        }
        else
        {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, i);
        }
    }
    // An erased key may come back with a new value.
    EXPECT_TRUE(table.insert(keys[0], 7));
    EXPECT_EQ(*table.find(keys[0]), 7u);
}
