/*
 * Drives CMap, a red-black tree map, through inserting, finding, erasing, walking and clearing,
 * for several key types and for two kinds of node storage. Two helpers carry the checking:
 * isValidTree walks the raw nodes and compares colours, parent links and node count with what the
 * map reports, while keysOf turns a walk by iterator into a vector that can be compared whole. Two
 * further templates hold scenarios that run once with the default nodes and once with
 * SSmallBlockObject, so both variants meet the same expectations. The instance counter of
 * SCountedValue is shared by those runs, and each run has to bring it back to zero for the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Map.h"
#include "engine/core/SmallBlocks.h"
#include "engine/core/String.h"

using krv::s32;
using krv::u32;
using krv::core::CMap;
using krv::core::CString;
using krv::core::CStringW;
using krv::core::SPair;
using krv::core::SSmallBlockObject;

namespace
{

struct SCountedValue
{
    // Static, so it counts instances over all maps at once; the checks compare it with absolute
    // numbers and rely on it being zero when a scenario begins.
    static int live;
    SCountedValue() { ++live; }
    // Copies count as well, so a temporary that is copied into a node and then destroyed still
    // leaves a net count of one.
    SCountedValue(const SCountedValue&) { ++live; }
    ~SCountedValue() { --live; }
};
int SCountedValue::live = 0;

// Checks every rule of the red-black tree and the links; returns the black height of the subtree.
template <typename M>
int checkSubtree(const typename M::SNode* node, const typename M::SNode* parent, u32& nodes, bool& ok)
{
    // An empty subtree counts as one black level. A red leaf therefore returns 1 and a black leaf
    // 2, and a black node with two red leaves also returns 2.
    if (node == nullptr)
    {
        return 1;
    }
    // The counter is passed by reference through the whole recursion, so at the end it holds the
    // number of nodes that can be reached from the root.
    ++nodes;
    if (node->parent != parent)
    {
        ADD_FAILURE() << "broken parent link";
        ok = false;
    }
    if (node->isRed && ((node->left && node->left->isRed) || (node->right && node->right->isRed)))
    {
        ADD_FAILURE() << "red node with a red child";
        ok = false;
    }
    const int left = checkSubtree<M>(node->left, node, nodes, ok);
    const int right = checkSubtree<M>(node->right, node, nodes, ok);
    if (left != right)
    {
        ADD_FAILURE() << "black heights differ: " << left << " and " << right;
        ok = false;
    }
    // Both sides agree in a valid tree, so either could be used. After a mismatch the left height
    // is carried on and ok stays false, which lets the walk report further faults higher up.
    return left + (node->isRed ? 0 : 1);
}

// ADD_FAILURE does not stop the test, so one call reports every fault it finds; the result lets a
// caller stop with ASSERT_TRUE when later steps would make no sense on a broken tree.
template <typename M>
bool isValidTree(const M& map)
{
    bool ok = true;
    u32 nodes = 0;
    if (map.getRoot() != nullptr && map.getRoot()->isRed)
    {
        ADD_FAILURE() << "red root";
        ok = false;
    }
    // The root is checked against a null parent, which catches a rotation or an erase that moves a
    // node to the top but leaves its old parent link.
    checkSubtree<M>(map.getRoot(), nullptr, nodes, ok);
    if (nodes != map.size())
    {
        ADD_FAILURE() << "size " << map.size() << " but " << nodes << " nodes";
        ok = false;
    }
    return ok;
}

// The order of the result is the order of the walk, so comparing it with a literal list checks
// sorting, missing keys and repeated keys in one step.
template <typename K, typename V, typename B>
std::vector<K> keysOf(const CMap<K, V, B>& map)
{
    std::vector<K> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        keys.push_back(it.getNode()->key);
    }
    return keys;
}

} // namespace

TEST(Map, DuplicateInsertKeepsTheOldValue)
{
    CMap<s32, std::string> map;
    auto first = map.insert(7, "old");
    EXPECT_TRUE(first.inserted);
    EXPECT_EQ(first.iterator.getNode()->value, "old");

    auto again = map.insert(7, "new");
    EXPECT_FALSE(again.inserted);
    // A refused insert still returns an iterator, and it points to the node that already holds the
    // key.
    EXPECT_EQ(again.iterator.getNode(), first.iterator.getNode());
    EXPECT_EQ(map.findNode(7)->value, "old");
    EXPECT_EQ(map.size(), 1u);

    auto pair = map.insert(SPair<s32, std::string>(8, "pair"));
    EXPECT_TRUE(pair.inserted);
    EXPECT_FALSE(map.insert(SPair<s32, std::string>(8, "other")).inserted);
    EXPECT_EQ(map.findNode(8)->value, "pair");

    EXPECT_EQ(map[7], "old");
    // Reading a missing key with operator[] adds it with a default value, so the size goes from 2
    // to 3, whereas map[7] above found its key and added nothing.
    EXPECT_EQ(map[9], "");
    EXPECT_EQ(map.size(), 3u);
    map[9] = "set";
    EXPECT_EQ(map.findNode(9)->value, "set");
}

TEST(Map, FindGivesTheNodeOrTheEnd)
{
    CMap<s32, int> map;
    EXPECT_FALSE(map.find(1) != map.end());
    EXPECT_EQ(map.findNode(1), nullptr);
    EXPECT_FALSE(map.begin() != map.end());
    for (int k : {5, 1, 9, 3})
    {
        map.insert(k, k * 10);
    }
    EXPECT_EQ(map.find(9).getNode()->value, 90);
    EXPECT_FALSE(map.find(4) != map.end());
    const CMap<s32, int>& constMap = map;
    EXPECT_EQ(constMap.findNode(3)->value, 30);
    // The non-const find result must convert to the const iterator type for this line to compile.
    CMap<s32, int>::CConstIterator it = map.find(1);
    EXPECT_EQ(it.getNode()->key, 1);
}

// Negative keys sort after all positive ones, because their bit patterns are compared as unsigned:
// INT_MIN is 0x80000000 and comes right after INT_MAX, and -1 is 0xFFFFFFFF and comes last.
TEST(Map, IntegerAndPointerKeysOrderAsUnsigned)
{
    CMap<s32, int> ints;
    for (int k : {5, 1, 9, 3})
    {
        ints.insert(k, 0);
    }
    EXPECT_EQ(keysOf(ints), (std::vector<s32>{1, 3, 5, 9}));
    for (int k : {-1, INT_MIN, INT_MAX, 0, -5})
    {
        ints.insert(k, 0);
    }
    EXPECT_EQ(keysOf(ints), (std::vector<s32>{0, 1, 3, 5, 9, INT_MAX, INT_MIN, -5, -1}));

    CMap<krv::s8, int> bytes;
    for (int k : {-1, 127, -128, 0})
    {
        bytes.insert(static_cast<krv::s8>(k), 0);
    }
    EXPECT_EQ(keysOf(bytes), (std::vector<krv::s8>{0, 127, -128, -1}));

    enum class EKind : s32
    {
        None = -1,
        First = 0,
        Second = 1,
    };
    CMap<EKind, int> kinds;
    for (EKind k : {EKind::Second, EKind::None, EKind::First})
    {
        kinds.insert(k, 0);
    }
    EXPECT_EQ(keysOf(kinds), (std::vector<EKind>{EKind::First, EKind::Second, EKind::None}));

    // The cells belong to one array, so their addresses rise with the index. The index is stored
    // as the value, which makes the pointer order readable, and -1 marks the null key that sorts
    // first.
    int cells[4] = {};
    CMap<int*, int> pointers;
    for (int i : {2, 0, 3, 1})
    {
        pointers.insert(&cells[i], i);
    }
    pointers.insert(nullptr, -1);
    std::vector<int> order;
    for (auto it = pointers.begin(); it != pointers.end(); ++it)
    {
        order.push_back(it.getNode()->value);
    }
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 1, 2, 3}));
}

// Both parts compare as unsigned, and the second matters only when the first parts are equal: {1,
// -1} follows {1, 5}, and {-1, 0} comes after every key that starts with 1 or 2.
TEST(Map, TwoPartKeysOrderByFirstThenSecondUnsigned)
{
    using SGlyphPair = SPair<s32, s32>;
    CMap<SGlyphPair, int> kerning;
    const SGlyphPair keys[] = {{2, 1}, {1, -1}, {1, 5}, {-1, 0}, {1, 0}, {2, 0}};
    for (const SGlyphPair& k : keys)
    {
        kerning.insert(k, 0);
    }
    EXPECT_FALSE(kerning.insert(SGlyphPair(1, 5), 1).inserted);
    std::vector<std::pair<s32, s32>> order;
    for (auto it = kerning.begin(); it != kerning.end(); ++it)
    {
        order.emplace_back(it.getNode()->key.first, it.getNode()->key.second);
    }
    const std::vector<std::pair<s32, s32>> expected = {{1, 0}, {1, 5}, {1, -1}, {2, 0}, {2, 1}, {-1, 0}};
    EXPECT_EQ(order, expected);
}

// Rising keys are the hardest input for a tree without rebalancing, as they would form a chain
// 1000 nodes deep. Erasing the even keys then leaves 500 odd ones to validate.
TEST(Map, StaysBalancedAfterOrderedInsertsAndErases)
{
    CMap<s32, s32> map;
    for (int k = 1; k <= 1000; ++k)
    {
        map.insert(k, -k);
    }
    EXPECT_TRUE(isValidTree(map));
    EXPECT_EQ(map.size(), 1000u);

    for (int k = 2; k <= 1000; k += 2)
    {
        auto* node = map.findNode(k);
        ASSERT_NE(node, nullptr);
        map.erase(node);
    }
    EXPECT_TRUE(isValidTree(map));
    EXPECT_EQ(map.size(), 500u);
    std::vector<s32> odd;
    for (int k = 1; k <= 1000; k += 2)
    {
        odd.push_back(k);
    }
    EXPECT_EQ(keysOf(map), odd);
    EXPECT_EQ(map.findNode(999)->value, -999);
}

// Inserts and erases keys at random beside std::map, checking the tree as it goes, then empties
// it through the root.
template <typename M>
void matchAReferenceMap()
{
    M map;
    std::map<u32, s32> reference; // unsigned keys give the same order
    // A fixed start value makes every run repeat the same sequence, so a failing step can be
    // reproduced. It must not be zero, since xorshift would then yield zero for ever.
    u32 x = 2463534242u;
    auto next = [&x]()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int step = 0; step < 20000; ++step)
    {
        // The remainder is cast before the subtraction, giving signed keys from -300 to 299. With
        // only 600 possible keys, repeated inserts and successful erases are frequent.
        const s32 key = static_cast<s32>(next() % 600) - 300;
        if (next() % 3 != 0)
        {
            // The step number serves as the value, so a repeated insert that overwrote the old
            // value would show up in the comparison with the reference after the loop.
            const bool inserted = map.insert(key, step).inserted;
            EXPECT_EQ(inserted, reference.emplace(static_cast<u32>(key), step).second);
        }
        else
        {
            auto it = map.find(key);
            const bool present = it != map.end();
            // A failed ASSERT returns from this helper only, which is why it returns void; a
            // calling test would go on with its next statement.
            ASSERT_EQ(present, reference.count(static_cast<u32>(key)) == 1);
            if (present)
            {
                // Both maps return the successor of the erased key, so the two results must agree.
                // Key -1 becomes 4294967295, the largest possible, and erasing it must give the
                // end.
                auto after = map.erase(it);
                auto refAfter = reference.erase(reference.find(static_cast<u32>(key)));
                if (refAfter == reference.end())
                {
                    EXPECT_FALSE(after != map.end());
                }
                else
                {
                    ASSERT_TRUE(after != map.end());
                    EXPECT_EQ(static_cast<u32>(after.getNode()->key), refAfter->first);
                }
            }
        }
        // Validation visits every node, so it runs once in 1000 steps, beginning with step 0, to
        // keep the loop fast.
        if (step % 1000 == 0)
        {
            ASSERT_TRUE(isValidTree(map)) << "after step " << step;
        }
    }
    EXPECT_TRUE(isValidTree(map));
    std::vector<s32> expected;
    for (const auto& [key, value] : reference)
    {
        expected.push_back(static_cast<s32>(key));
        EXPECT_EQ(map.findNode(static_cast<s32>(key))->value, value);
    }
    EXPECT_EQ(keysOf(map), expected);

    // Empty it again, always through the root, which exercises every repair case.
    while (map.getRoot() != nullptr)
    {
        map.erase(map.getRoot());
        ASSERT_TRUE(isValidTree(map));
    }
    EXPECT_EQ(map.size(), 0u);
}

TEST(Map, RandomInsertsAndErasesMatchAReferenceMap)
{
    matchAReferenceMap<CMap<s32, s32>>();
}

TEST(Map, EraseEdgeCases)
{
    CMap<s32, int> single;
    single.insert(4, 0);
    single.erase(single.getRoot());
    EXPECT_EQ(single.getRoot(), nullptr);
    EXPECT_EQ(single.size(), 0u);
    EXPECT_FALSE(single.begin() != single.end());

    CMap<s32, int> map;
    for (int k : {10, 20, 30, 40})
    {
        map.insert(k, k);
    }
    // 40 is the largest key and has no successor, so erasing it gives the end; erasing 10 next
    // gives the node of 20.
    auto last = map.erase(map.find(40));
    EXPECT_FALSE(last != map.end());
    auto next = map.erase(map.find(10));
    ASSERT_TRUE(next != map.end());
    EXPECT_EQ(next.getNode()->key, 20);
    EXPECT_EQ(keysOf(map), (std::vector<s32>{20, 30}));

    // A walk that erases as it goes (the successor is taken before the node goes).
    CMap<s32, int> walk;
    // The values repeat 0, 1, 2, so the 17 keys 0, 3, ..., 48 hold zero and are erased by the
    // walk, leaving 33 of 50.
    for (int k = 0; k < 50; ++k)
    {
        walk.insert(k, k % 3);
    }
    for (auto it = walk.begin(); it != walk.end();)
    {
        if (it.getNode()->value == 0)
        {
            auto* node = it.getNode();
            ++it;
            walk.erase(node);
        }
        else
        {
            ++it;
        }
    }
    EXPECT_EQ(walk.size(), 33u);
    EXPECT_TRUE(isValidTree(walk));

    // The iterator of such a walk holds the root of before; it must still reach the end when the
    // root has moved or the map has become empty.
    int visited = 0;
    for (auto it = walk.begin(); it != walk.end(); ++visited)
    {
        auto* node = it.getNode();
        ++it;
        walk.erase(node);
    }
    EXPECT_EQ(visited, 33);
    EXPECT_EQ(walk.size(), 0u);
    EXPECT_EQ(walk.getRoot(), nullptr);
}

TEST(Map, ErasingNeverMovesOtherNodesKeysOrValues)
{
    CMap<std::string, std::string> map;
    // Remembers the address each node had when it was inserted, so that an erase which moved a key
    // or value into another node would be noticed.
    std::map<std::string, const CMap<std::string, std::string>::SNode*> nodes;
    for (int k = 0; k < 64; ++k)
    {
        const std::string key = "key number " + std::to_string(k);
        nodes[key] = map.insert(key, "value of " + key).iterator.getNode();
    }
    std::set<std::string> erased;
    while (map.size() > 1)
    {
        // Always a node with two children while there is one: the root usually is.
        auto* victim = map.getRoot();
        ASSERT_NE(victim, nullptr);
        // The key is copied into the set before the erase, because the victim must not be read
        // afterwards.
        erased.insert(victim->key);
        map.erase(victim);
        for (const auto& [key, node] : nodes)
        {
            // Erased keys are skipped because their remembered pointers no longer refer to a node.
            if (erased.count(key) == 0)
            {
                ASSERT_EQ(map.findNode(key), node);
                ASSERT_EQ(node->key, key);
                ASSERT_EQ(node->value, "value of " + key);
            }
        }
    }
}

TEST(Map, PostOrderVisitsChildrenBeforeTheirParent)
{
    CMap<s32, int> map;
    for (int k = 0; k < 100; ++k)
    {
        // 37 and 100 share no factor, so the keys 0, 37, 74, 11, ... are 100 different ones in
        // scattered order.
        map.insert((k * 37) % 100, k);
    }
    std::set<const CMap<s32, int>::SNode*> seen;
    CMap<s32, int>::CPostOrderIterator it(map.getRoot());
    for (; it.getNode() != nullptr; ++it)
    {
        const auto* node = it.getNode();
        EXPECT_TRUE(node->left == nullptr || seen.count(node->left) == 1);
        EXPECT_TRUE(node->right == nullptr || seen.count(node->right) == 1);
        // The insert fails for a node seen before, so this catches repeated visits, and the size
        // check after the loop catches skipped ones.
        EXPECT_TRUE(seen.insert(node).second);
    }
    EXPECT_EQ(seen.size(), 100u);

    using CPostOrder = CMap<s32, int>::CPostOrderIterator;
    CMap<s32, int> empty;
    EXPECT_EQ(CPostOrder(empty.getRoot()).getNode(), nullptr);
}

template <typename M>
void clearDestroysEveryKeyAndValue()
{
    {
        // The inner scope ends the map's life before the last check of the counter, so that check
        // covers the destructor.
        M map;
        for (int k = 0; k < 200; ++k)
        {
            // operator[] alone creates the entry, with a default-constructed value; nothing needs
            // to be assigned.
            map["a string key long enough to live on the heap " + std::to_string(k)];
        }
        EXPECT_EQ(SCountedValue::live, 200);
        map.clear();
        EXPECT_EQ(SCountedValue::live, 0);
        EXPECT_EQ(map.size(), 0u);
        EXPECT_EQ(map.getRoot(), nullptr);
        EXPECT_FALSE(map.begin() != map.end());

        // A cleared map must accept new entries, so one is added and erased again before a last
        // one is left behind.
        map["again"];
        EXPECT_EQ(map.size(), 1u);
        map.erase(map.find("again"));
        EXPECT_EQ(SCountedValue::live, 0);
        map["left for the destructor"];
    }
    EXPECT_EQ(SCountedValue::live, 0);
}

TEST(Map, ClearDestroysEveryKeyAndValue)
{
    clearDestroysEveryKeyAndValue<CMap<std::string, SCountedValue>>();
}

// Nodes on the small blocks: the same tree, the same values made and destroyed, and blocks of
// erased nodes taken again by later inserts.
TEST(Map, SmallBlockNodesBehaveAsHeapNodes)
{
    matchAReferenceMap<CMap<s32, s32, SSmallBlockObject>>();
    clearDestroysEveryKeyAndValue<CMap<std::string, SCountedValue, SSmallBlockObject>>();
}

TEST(Map, EngineStringKeysFollowTheStringOrder)
{
    // 8-bit units compare signed, so a byte of 0x80 and above sorts before 'A'; a prefix sorts
    // before the longer text.
    CMap<CString, int> narrow;
    // As a signed byte 0xE9 is -23, which puts that text after the empty one but before "B". The
    // escape ends at the t, which is not a hexadecimal digit.
    for (const char* text : {"b", "ab", "a", "\xE9t\xE9", "", "B", "abc"})
    {
        EXPECT_TRUE(narrow.insert(CString(text), 1).inserted);
    }
    // A separate string object with equal text is refused, so keys match by content, and the value
    // 1 from the first insert is kept.
    EXPECT_FALSE(narrow.insert(CString("ab"), 2).inserted);
    std::vector<std::string> order;
    for (auto it = narrow.begin(); it != narrow.end(); ++it)
    {
        order.push_back(it.getNode()->key.cStr());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"", "\xE9t\xE9", "B", "a", "ab", "abc", "b"}));
    EXPECT_EQ(narrow.findNode(CString("ab"))->value, 1);
    EXPECT_EQ(narrow.findNode(CString("abcd")), nullptr);

    // Wide units compare unsigned.
    CMap<CStringW, int> wide;
    // As an unsigned unit 0x00E9 is 233, above 'z' at 122, so the accented letter comes last here,
    // unlike in the narrow map.
    for (const krv::wchar* text : {u"\u00e9", u"z", u"Z", u"zz"})
    {
        wide.insert(CStringW(text), 0);
    }
    std::vector<std::u16string> wideOrder;
    for (auto it = wide.begin(); it != wide.end(); ++it)
    {
        wideOrder.push_back(it.getNode()->key.cStr());
    }
    EXPECT_EQ(wideOrder, (std::vector<std::u16string>{u"Z", u"z", u"zz", u"\u00e9"}));

    // Clearing frees every key and value (the sanitizer build checks for leaks).
    CMap<CString, CStringW> texts;
    for (int k = 0; k < 100; ++k)
    {
        // The default value made by operator[] is replaced by assignment, so the wide string's
        // assignment is exercised inside a node too. The size check below holds only if all 100
        // keys differ.
        texts[CString("key ") + CString(k)] = CStringW(u"a wide text value");
    }
    EXPECT_EQ(texts.size(), 100u);
    texts.clear();
    EXPECT_EQ(texts.size(), 0u);
    EXPECT_EQ(texts.getRoot(), nullptr);
}
