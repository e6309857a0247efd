/*
 * Checks that XPathVariables behaves as a map from names to values that keeps the order of
 * insertion, through its constructors, its lookups and its changes. Entries() flattens a table
 * into plain pairs, so one comparison covers names, values and order. The tests build their own
 * tables; what they share is XPathVariables::Empty, which the last one expects to be still empty.
 */
#include "Voxtal/XPathVariables.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using Voxtal::StringBuffer;
using Voxtal::XPathVariables;

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Reads by position, so the pairs come out in table order, and copies the text, so the result
// doesn't depend on the table afterwards.
Pairs Entries(const XPathVariables& table)
{
    Pairs entries;
    for (int i = 0; i < *table.Count; ++i)
        entries.emplace_back(
            static_cast<const char16_t*>(table(i).Key), static_cast<const char16_t*>(table(i).Value));
    return entries;
}

} // namespace

TEST(XPathVariablesTest, ConstructionAndOperators)
{
    const XPathVariables ab(u"a", u"1", u"b", u"2");
    const XPathVariables bc(u"b", u"3", u"c", u"4");
    struct Case {
        const char* name;
        XPathVariables table;
        Pairs expected;
    };
    // Arguments are read in pairs up to the first null, and a name whose value is null is dropped
    // with it. The first pair is the exception: two nulls still give one entry of empty strings. A
    // repeated name takes the new value at its old place, so a=1, b=2, a=9 gives a=9, b=2; the sum
    // treats b the same way.
    const Case cases[] = {
        { "empty", XPathVariables(), {} },
        { "two pairs then a null name", XPathVariables(u"a", u"1", u"b", u"2", nullptr),
            { { u"a", u"1" }, { u"b", u"2" } } },
        { "a name then a null value", XPathVariables(u"a", u"1", u"b", nullptr), { { u"a", u"1" } } },
        { "stops at the first null", XPathVariables(u"a", u"1", nullptr, u"x", u"c", u"3"),
            { { u"a", u"1" } } },
        { "first pair always added", XPathVariables(nullptr, nullptr), { { u"", u"" } } },
        { "a repeated name keeps its place", XPathVariables(u"a", u"1", u"b", u"2", u"a", u"9"),
            { { u"a", u"9" }, { u"b", u"2" } } },
        { "base then pairs", XPathVariables(ab, u"c", u"5", u"a", u"0", nullptr),
            { { u"a", u"0" }, { u"b", u"2" }, { u"c", u"5" } } },
        { "sum", ab + bc, { { u"a", u"1" }, { u"b", u"3" }, { u"c", u"4" } } },
        { "copy", XPathVariables(ab), { { u"a", u"1" }, { u"b", u"2" } } },
        { "pairs given as strings", XPathVariables(u"k", u"v", StringBuffer(u"s"), StringBuffer(u"t")),
            { { u"k", u"v" }, { u"s", u"t" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Entries(c.table), c.expected);
        EXPECT_EQ(*c.table.Count, static_cast<int>(c.expected.size()));
    }

    XPathVariables assigned(u"z", u"26");
    assigned = bc;
    EXPECT_EQ(Entries(assigned), Entries(bc));
    // Compares Count itself, not the numbers behind it, which are both 2: assignment copies the
    // pairs but each table keeps its own Count.
    EXPECT_NE(assigned.Count, bc.Count);
}

TEST(XPathVariablesTest, Lookups)
{
    XPathVariables table(u"a", u"1", u"b", u"", u"c", u"1");
    const XPathVariables& constTable = table;

    EXPECT_EQ(std::u16string(constTable[u"a"]), u"1");
    // Reading a missing name through a const table adds nothing, hence the count of 3 below; the
    // non-const operator does add it.
    EXPECT_EQ(std::u16string(constTable[u"missing"]), u"");
    EXPECT_EQ(*table.Count, 3);

    EXPECT_TRUE(table.Contains(u"b"));
    EXPECT_FALSE(table.Contains(u"B"));
    EXPECT_EQ(table.GetValue(u"c", u"d"), u"1");
    EXPECT_EQ(table.GetValue(u"x", u"d"), u"d");
    EXPECT_EQ(table.GetValue(u"x", nullptr), u"");

    // Both a and c hold "1", and the first in order wins.
    EXPECT_EQ(std::u16string(table.GetKey(u"1")), u"a");
    // An empty value can't be searched for: b holds one, yet the answer is empty, as for a value
    // that isn't there.
    EXPECT_EQ(std::u16string(table.GetKey(u"")), u"");
    EXPECT_EQ(std::u16string(table.GetKey(nullptr)), u"");
    EXPECT_EQ(std::u16string(table.GetKey(u"9")), u"");

    for (int index : { -1, 3, 100 }) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(table(index).Key.isEmpty());
        EXPECT_TRUE(table(index).Value.isEmpty());
    }
    // Compares addresses: an index out of range gives the shared entry of Empty, not a new one.
    EXPECT_EQ(&table(-1), &XPathVariables::Empty(0));
}

TEST(XPathVariablesTest, Changes)
{
    XPathVariables table(u"a", u"1", u"b", u"2");
    // The entry exists as soon as the operator returns, before a value is assigned to it.
    StringBuffer& value = table[u"new"];
    EXPECT_EQ(*table.Count, 3);
    value = StringBuffer(u"set");
    // References stay valid while the table grows.
    table.SetValue(u"later", u"x");
    EXPECT_EQ(value, u"set");
    table[u"a"] = StringBuffer(u"changed");
    // Here a null value empties the entry and keeps it, while in the constructor a null ends the
    // list.
    table.SetValue(u"b", nullptr);
    EXPECT_EQ(Entries(table),
        (Pairs { { u"a", u"changed" }, { u"b", u"" }, { u"new", u"set" }, { u"later", u"x" } }));

    table.Clear();
    EXPECT_EQ(*table.Count, 0);
    EXPECT_FALSE(table.Contains(u"a"));
    EXPECT_EQ(*XPathVariables::Empty.Count, 0);
}
