/*
 * Checks the list of strings as a container and its sort orders. Items go in through Add and are
 * read back by index, with two helpers turning whole lists into plain vectors for comparison.
 * Indexes outside the list are tolerated everywhere: reads give empty text, removals do nothing,
 * and writes leave no trace. The last test repeats a numeric sort under German process locales.
 */
#include "Voxtal/StringList.h"

#include "GermanProcessLocale.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Voxtal::StringBuffer;
using Voxtal::StringList;

namespace {

StringList ListOf(const std::vector<const char16_t*>& items)
{
    StringList list;
    for (const char16_t* item : items)
        list.Add(item);
    return list;
}

// Reads through the const index operator and takes the bound from Count, so both are checked along
// with the contents.
std::vector<std::u16string> Items(const StringList& list)
{
    std::vector<std::u16string> items;
    for (int i = 0; i < *list.Count; ++i)
        items.emplace_back(list[i]);
    return items;
}

} // namespace

TEST(StringListTest, AddRemoveAndCount)
{
    StringList list;
    EXPECT_EQ(*list.Count, 0);
    EXPECT_EQ(list.Add(u"a"), 0);
    // Null still takes a place, as empty text; that is why "d" lands at index 3.
    list.Add(nullptr);
    list.Add(u"c");
    EXPECT_EQ(list.Add(u"d"), 3);
    EXPECT_EQ(*list.Count, 4);
    EXPECT_EQ(Items(list), (std::vector<std::u16string> { u"a", u"", u"c", u"d" }));

    list.RemoveAt(1);
    // After the first removal three items are left, so 3 lies just past the end. It changes
    // nothing, as -1 does.
    list.RemoveAt(-1);
    list.RemoveAt(3);
    EXPECT_EQ(Items(list), (std::vector<std::u16string> { u"a", u"c", u"d" }));

    const StringList copy(list);
    list.RemoveAll();
    EXPECT_EQ(*list.Count, 0);
    EXPECT_EQ(*copy.Count, 3);
    // Compares Count itself, not the number behind it. A copy that kept the Count of its source
    // would have dropped to 0 with RemoveAll.
    EXPECT_NE(copy.Count, list.Count);

    StringList assigned;
    assigned = copy;
    EXPECT_EQ(Items(assigned), Items(copy));
    EXPECT_NE(assigned.Count, copy.Count);
}

TEST(StringListTest, OutOfRangeIndexesGiveEmptyText)
{
    StringList list = ListOf({ u"x", u"y" });
    const StringList& constList = list;
    for (int index : { 5, -1, 2 }) {
        SCOPED_TRACE(index);
        EXPECT_EQ(std::u16string(constList[index]), u"");
        EXPECT_TRUE(list[index].isEmpty());
    }
    EXPECT_EQ(std::u16string(constList[1]), u"y");
}

TEST(StringListTest, WriteThroughOutOfRangeReferenceStaysInItsList)
{
    StringList first = ListOf({ u"a" });
    StringList second = ListOf({ u"b" });
    // An index outside the list still yields a reference that can be written to. What is written
    // there must not show up in another list, in the next look at the same list, or in the count.
    first[7] = StringBuffer(u"stray");
    EXPECT_TRUE(second[7].isEmpty());
    EXPECT_TRUE(first[7].isEmpty());
    EXPECT_EQ(*first.Count, 1);
}

TEST(StringListTest, SortOrders)
{
    struct Case {
        std::vector<const char16_t*> input;
        int flags;
        std::vector<std::u16string> expected;
    };
    const std::vector<const char16_t*> letters { u"b", u"A", u"a", u"C" };
    const std::vector<const char16_t*> mixed { u"10", u"9", u"x", u"", u"2.5", u"NaN" };
    // Bit 1 sorts downwards, bit 2 compares case exactly and bit 4 sorts by number. Ties keep
    // their input order in both directions, so flag 1 leaves A before a. With bit 4, numbers go
    // before other text and NaN counts as text; adding bit 1 turns that whole order round. Equal
    // values such as 2 and 2.0 are ordered as text.
    const Case cases[] = {
        { letters, 0, { u"A", u"a", u"b", u"C" } },
        { letters, 1, { u"C", u"b", u"A", u"a" } },
        { letters, 2, { u"A", u"C", u"a", u"b" } },
        { letters, 3, { u"b", u"a", u"C", u"A" } },
        { { u"a", u"A" }, 0, { u"a", u"A" } },
        { { u"a", u"A" }, 1, { u"a", u"A" } },
        { mixed, 4, { u"2.5", u"9", u"10", u"", u"NaN", u"x" } },
        { mixed, 5, { u"x", u"NaN", u"", u"10", u"9", u"2.5" } },
        { mixed, 6, { u"2.5", u"9", u"10", u"", u"NaN", u"x" } },
        { mixed, 7, { u"x", u"NaN", u"", u"10", u"9", u"2.5" } },
        { { u"2.0", u"2" }, 4, { u"2", u"2.0" } },
        { { u"Infinity", u"-Infinity", u"-1", u"1e3" }, 4, { u"-Infinity", u"-1", u"1e3", u"Infinity" } },
        { {}, 0, {} },
        { { u"only" }, 5, { u"only" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", " << c.input.size() << " items");
        StringList list = ListOf(c.input);
        list.Sort(c.flags);
        EXPECT_EQ(Items(list), c.expected);
        EXPECT_EQ(*list.Count, static_cast<int>(c.input.size()));
    }
}

TEST(StringListTest, NumericSortUnderAGermanProcessLocale)
{
    // A parser that followed the locale would expect a comma and stop at the point in 2.5. Text
    // that is not a number sorts behind the numbers, as x does here, so the fractions have to be
    // read the same way under each kind of setting.
    for (auto way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        SCOPED_TRACE(GermanProcessLocale::NameOf(way));
        GermanProcessLocale german(way);
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        StringList list = ListOf({ u"10", u"2.75", u"2.5", u"x", u"-0.5" });
        list.Sort(4);
        EXPECT_EQ(Items(list), (std::vector<std::u16string> { u"-0.5", u"2.5", u"2.75", u"10", u"x" }));
    }
}
