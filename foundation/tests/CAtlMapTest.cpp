/*
 * Checks the hash map's hashing, bucket counts, iteration order and element lifetimes. Keys that
 * compare equal must hash alike, and the number of elements per bucket decides when the table is
 * rebuilt. Small integer keys hash to themselves, so a test can work out each bucket as key modulo
 * bucket count. The expected sizes and orders follow from that arithmetic, and changing the growth
 * rule or the place where nodes are linked in changes them.
 */
#include "CAtlMap.h"

#include "TrackedElement.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using IntMap = CAtlMap<unsigned int, int>;

std::vector<unsigned int> keysInOrder(const IntMap& map)
{
    std::vector<unsigned int> keys;
    for (POSITION pos = map.GetStartPosition(); pos;)
        keys.push_back(map.GetNextKey(pos));
    return keys;
}

TEST(CAtlMapTest, StringKeysHashAsTimes33PlusCharacter)
{
    // 'a' is 97 and 'b' is 98, so the hash is 97 * 33 + 98 = 3299.
    EXPECT_EQ(3299u, CElementTraits<CAtlString>::Hash(CAtlString(L"ab")));
    EXPECT_EQ(0u, CElementTraits<CAtlString>::Hash(CAtlString()));
    // Wraps in 32 bits.
    const CAtlString longText(L'z', 40);
    // The 32-bit type makes this reference wrap as the hash must; a wider one would keep the high
    // bits.
    uint32_t h = 0;
    for (int i = 0; i < 40; ++i)
        h = h * 33 + 'z';
    EXPECT_EQ(h, CElementTraits<CAtlString>::Hash(longText));
    EXPECT_EQ(7u, CElementTraits<unsigned int>::Hash(7));
}

// Equality stops at the first NUL, so the hash must too: otherwise equal
// keys sit in different buckets and lookups miss.
TEST(CAtlMapTest, KeysEqualUpToANulFindEachOther)
{
    // The explicit length of 5 carries the NUL and the 'x' into the string; without it the text
    // would end at "key" and the test would compare two identical keys.
    const wchar_t wide[] = { L'k', L'e', L'y', 0, L'x' };
    const CAtlString withTail(wide, 5);
    const CAtlString plain(L"key");
    ASSERT_TRUE(withTail == plain);
    EXPECT_EQ(CElementTraits<CAtlString>::Hash(withTail), CElementTraits<CAtlString>::Hash(plain));

    CAtlMap<CAtlString, int> wideMap;
    wideMap.SetAt(plain, 1);
    int value = 0;
    EXPECT_TRUE(wideMap.Lookup(withTail, value));
    EXPECT_EQ(value, 1);
    // The assignment has to find the entry stored under the plain key. A second entry would make
    // the count 2.
    wideMap[withTail] = 2;
    EXPECT_EQ(wideMap.GetCount(), 1u);
    EXPECT_TRUE(wideMap.RemoveKey(withTail));

    const CAtlStringA narrowTail("key\0x", 5);
    const CAtlStringA narrowPlain("key");
    ASSERT_TRUE(CElementTraits<CAtlStringA>::CompareElements(narrowTail, narrowPlain));
    CAtlMap<CAtlStringA, int> narrowMap;
    narrowMap.SetAt(narrowPlain, 3);
    EXPECT_TRUE(narrowMap.Lookup(narrowTail, value));
    EXPECT_EQ(value, 3);
}

TEST(CAtlMapTest, GrowsAndShrinksAtTheStatedCounts)
{
    IntMap map;
    EXPECT_EQ(17u, map.GetHashTableSize());
    unsigned int key = 0;
    // The table grows when the count passes 2.25 elements per bucket: 17 * 2.25 = 38.25, so 38 fit
    // and 39 do not, and 53 * 2.25 = 119.25 sets the next limit at 119.
    const struct {
        size_t count; // insert up to this many
        unsigned int buckets;
    } growth[] = { { 38, 17 }, { 39, 53 }, { 119, 53 }, { 120, 163 } };
    for (const auto& step : growth) {
        SCOPED_TRACE(step.count);
        while (map.GetCount() < step.count)
            map[key++] = 1;
        EXPECT_EQ(step.buckets, map.GetHashTableSize());
    }

    // 163 buckets: the low rehash count is 40.
    while (map.GetCount() > 40)
        EXPECT_TRUE(map.RemoveKey(--key));
    // A quarter of 163 is 40.75, cut to 40. Exactly 40 elements keep the table, and the 39th count
    // below it triggers the shrink to 53.
    EXPECT_EQ(163u, map.GetHashTableSize());
    EXPECT_TRUE(map.RemoveKey(--key));
    EXPECT_EQ(53u, map.GetHashTableSize());
    // 53 buckets never shrink.
    while (map.GetCount() > 1)
        map.RemoveKey(--key);
    EXPECT_EQ(53u, map.GetHashTableSize());
    // Keys were removed from the newest down, so key 0 is the one left, with its value intact
    // after several rebuilds.
    EXPECT_EQ(1, map[0]);
}

TEST(CAtlMapTest, RemoveAllKeepsTheBucketCount)
{
    IntMap map;
    for (unsigned int i = 0; i < 120; ++i)
        map.SetAt(i, int(i));
    ASSERT_EQ(163u, map.GetHashTableSize());
    map.RemoveAll();
    EXPECT_EQ(0u, map.GetCount());
    EXPECT_EQ(nullptr, map.GetStartPosition());
    EXPECT_EQ(163u, map.GetHashTableSize());
    // One element among 163 buckets is far below the low limit, yet an insertion does not shrink
    // the table.
    map.SetAt(200, 1);
    EXPECT_EQ(163u, map.GetHashTableSize());
    EXPECT_EQ((std::vector<unsigned int> { 200 }), keysInOrder(map));
}

TEST(CAtlMapTest, IteratesInBucketOrderNewestFirst)
{
    IntMap map;
    // 18 = 17 + 1, 35 = 2 * 17 + 1 and 391 = 23 * 17, which gives the shared buckets. A new key
    // goes to the front of its chain, so 35 comes before 18 and 18 before 1.
    for (unsigned int key : { 1u, 18u, 2u, 35u, 0u, 391u })
        map[key] = int(key);
    // 17 buckets: 0 and 391 share bucket 0, 1, 18 and 35 bucket 1.
    EXPECT_EQ((std::vector<unsigned int> { 391, 0, 35, 18, 1, 2 }), keysInOrder(map));

    // A rehash walks the old chains from the front, putting each node at the
    // front of its new chain: 391 and 0 (both in bucket 0 of 23) swap.
    map.Rehash(23);
    EXPECT_EQ(23u, map.GetHashTableSize());
    // Modulo 23, the keys 35 and 18 now fall into buckets 12 and 18, behind 1 and 2, while 391 =
    // 17 * 23 stays in bucket 0.
    EXPECT_EQ((std::vector<unsigned int> { 0, 391, 1, 2, 35, 18 }), keysInOrder(map));

    // A multiset keeps duplicates, so an element visited twice would make the comparison fail.
    std::multiset<unsigned int> seen;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        unsigned int key;
        int value;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(int(key), value);
        seen.insert(key);
    }
    EXPECT_EQ((std::multiset<unsigned int> { 0, 1, 2, 18, 35, 391 }), seen);
}

TEST(CAtlMapTest, LookupSetAtAndRemoveKey)
{
    CAtlMap<CAtlString, CAtlString> map;
    CAtlString value;
    EXPECT_FALSE(map.Lookup(L"absent", value));
    EXPECT_FALSE(map.RemoveKey(L"absent"));

    const POSITION pos = map.SetAt(L"key", L"one");
    // Setting a present key replaces the value in the same node: the position is unchanged and the
    // count stays 1.
    EXPECT_EQ(pos, map.SetAt(L"key", L"two"));
    EXPECT_EQ(1u, map.GetCount());
    ASSERT_TRUE(map.Lookup(L"key", value));
    EXPECT_TRUE(value == L"two");
    EXPECT_TRUE(map.GetValueAt(pos) == L"two");

    // Reading a missing key with the index operator inserts it with an empty value, unlike Lookup,
    // which leaves the map alone.
    EXPECT_TRUE(map[L"new"].IsEmpty());
    EXPECT_EQ(2u, map.GetCount());
    map[L"new"] = L"filled";
    ASSERT_TRUE(map.Lookup(L"new", value));
    EXPECT_TRUE(value == L"filled");

    EXPECT_TRUE(map.RemoveKey(L"key"));
    EXPECT_FALSE(map.RemoveKey(L"key"));
    EXPECT_FALSE(map.Lookup(L"key", value));
    EXPECT_EQ(1u, map.GetCount());
}

TEST(CAtlMapTest, InitHashTableSetsTheBucketCount)
{
    CAtlMap<void*, unsigned long> map;
    EXPECT_TRUE(map.InitHashTable(257, true));
    EXPECT_EQ(257u, map.GetHashTableSize());
    int anchors[3];
    for (int& anchor : anchors)
        map[&anchor] = 1;
    // Zero buckets are refused, since a key could not be assigned to any.
    EXPECT_FALSE(map.InitHashTable(0, true));

    // A map that holds elements keeps them.
    IntMap filled;
    for (unsigned int i = 0; i < 10; ++i)
        filled[i] = int(i) * 2;
    // The ten elements move from 17 buckets to 101, and both the lookup and the full walk must
    // still reach them.
    EXPECT_TRUE(filled.InitHashTable(101, false));
    EXPECT_EQ(101u, filled.GetHashTableSize());
    int value = 0;
    EXPECT_TRUE(filled.Lookup(9, value));
    EXPECT_EQ(18, value);
    EXPECT_EQ(10u, keysInOrder(filled).size());
}

TEST(CAtlMapTest, DisabledAutoRehashKeepsTheBuckets)
{
    IntMap map;
    map.DisableAutoRehash();
    for (unsigned int i = 0; i < 100; ++i)
        map[i] = 0;
    EXPECT_EQ(17u, map.GetHashTableSize());
    map.EnableAutoRehash();
    map[100] = 0;
    // The new size is worked out from the current count, so the map goes from 17 buckets straight
    // to 163 without passing through 53.
    EXPECT_EQ(163u, map.GetHashTableSize()); // 101 / 0.75 = 134
}

TEST(CAtlMapTest, ConstructionsAndDestructionsBalance)
{
    Tracked::reset();
    {
        CAtlMap<int, Tracked> map;
        for (int i = 0; i < 45; ++i)
            map.SetAt(i, Tracked(i));
        EXPECT_EQ(45, Tracked::live());
        // Removes 0, 3, up to 42, which is 15 of the 45 elements.
        for (int i = 0; i < 45; i += 3)
            map.RemoveKey(i);
        EXPECT_EQ(30, Tracked::live());
        Tracked found;
        ASSERT_TRUE(map.Lookup(44, found));
        EXPECT_EQ(44, found.value);
        map.RemoveAll();
        // The remaining live object is the local found, not an element of the map.
        EXPECT_EQ(1, Tracked::live());
        // The index operator creates a default element first, which is then changed in place. It
        // is left for the map's destructor, so the final count covers that path too.
        map[3].value = 3;
        POSITION pos = map.GetStartPosition();
        EXPECT_EQ(3, map.GetNextValue(pos).value);
        EXPECT_EQ(nullptr, pos);
    }
    EXPECT_EQ(0, Tracked::live());
}

} // namespace
