/*
 * Checks headers as name and value pairs, the collection that holds them, and the block of bytes
 * it writes. CollectionOf builds a collection from plain pairs and PairsOf reads it back, so
 * expected contents can be listed in order. Editing and writing run from tables, with a new
 * collection for each case, so no case depends on an earlier one. The remaining tests cover
 * look-up through a const collection, copies, and text that Write refuses.
 */
#include "Voxtal/Header.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using Voxtal::ByteBuffer;
using Voxtal::Header;
using Voxtal::StringBuffer;

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Headers go in through AddAnother, so a pair listed twice would be held once, while one name with
// two values is kept twice.
Header::Collection CollectionOf(const Pairs& pairs)
{
    Header::Collection headers;
    for (const auto& [name, value] : pairs)
        headers.AddAnother(Header(name.c_str(), value.c_str()));
    return headers;
}

Pairs PairsOf(const Header::Collection& headers)
{
    Pairs pairs;
    for (int i = 0; i < *headers.Count; ++i) {
        const Header& header = headers(i);
        pairs.emplace_back(
            static_cast<const char16_t*>(header.Name), static_cast<const char16_t*>(header.Value));
    }
    return pairs;
}

// The length comes from the buffer, not from a terminator, so zero bytes before or after the
// written text take part in the comparison.
std::string String(const ByteBuffer& bytes)
{
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(*bytes.Length));
}

} // namespace

TEST(HeaderTest, HeadersAreValuePairs)
{
    const Header empty;
    EXPECT_TRUE(empty.Name.isEmpty());
    EXPECT_TRUE(empty.Value.isEmpty());
    const Header named(u"Host");
    EXPECT_EQ(named.Name, u"Host");
    EXPECT_TRUE(named.Value.isEmpty());
    const Header nulls(nullptr, nullptr);
    EXPECT_EQ(nulls, empty);

    // Changing the original after the copy was made shows that the copy holds its own value.
    Header original(u"Host", u"h");
    const Header copy(original);
    original.Value = StringBuffer(u"changed");
    EXPECT_EQ(copy.Value, u"h");
    EXPECT_NE(copy, original);
    EXPECT_NE(Header(u"Host", u"h"), Header(u"host", u"h"));
}

// Each step acts on the collection a, b, c (names A, B, C) and leaves the
// headers listed.
TEST(HeaderTest, CollectionEdits)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing and work on the
        // collection passed in.
        void (*edit)(Header::Collection&);
        Pairs expected;
    };
    const Case cases[] = {
        { "adding look-up of a missing name appends it",
            [](Header::Collection& h) { EXPECT_TRUE(h[u"D"].isEmpty()); },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" }, { u"D", u"" } } },
        { "adding look-up writes the first header of the name",
            [](Header::Collection& h) { h[u"B"] = StringBuffer(u"x"); },
            { { u"A", u"a" }, { u"B", u"x" }, { u"C", u"c" } } },
        { "names are exact", [](Header::Collection& h) { h[u"b"] = StringBuffer(u"x"); },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" }, { u"b", u"x" } } },
        { "another value of a name is kept", [](Header::Collection& h) { h.AddAnother(Header(u"B", u"b2")); },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" }, { u"B", u"b2" } } },
        { "an equal header is not added twice",
            [](Header::Collection& h) { h.AddAnother(Header(u"B", u"b")); },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" } } },
        { "remove takes every header of the name",
            [](Header::Collection& h) {
                // B now stands at indexes 1, 3 and 4, so Remove has to carry on past the first
                // match and past C in between.
                h.AddAnother(Header(u"B", u"b2"));
                h.AddAnother(Header(u"B", u"b3"));
                h.Remove(u"B");
            },
            { { u"A", u"a" }, { u"C", u"c" } } },
        { "remove of a missing name", [](Header::Collection& h) { h.Remove(u"c"); },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" } } },
        { "remove at moves later headers down", [](Header::Collection& h) { h.RemoveAt(0); },
            { { u"B", u"b" }, { u"C", u"c" } } },
        { "remove at outside the collection",
            [](Header::Collection& h) {
                // The valid indexes are 0 to 2: -1 lies just below them and 3 just above, and
                // neither call may change the collection.
                h.RemoveAt(-1);
                h.RemoveAt(3);
            },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" } } },
        { "copy appends after the headers present",
            [](Header::Collection& h) {
                // Copy does not drop equal headers as AddAnother does: A with value a is present
                // already, yet comes in again, giving five headers.
                h.Copy(CollectionOf({ { u"A", u"a" }, { u"D", u"d" } }));
            },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" }, { u"A", u"a" }, { u"D", u"d" } } },
        { "copy of itself doubles it once", [](Header::Collection& h) { h.Copy(h); },
            { { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" }, { u"A", u"a" }, { u"B", u"b" },
                { u"C", u"c" } } },
        { "clear", [](Header::Collection& h) { h.Clear(); }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Header::Collection headers = CollectionOf({ { u"A", u"a" }, { u"B", u"b" }, { u"C", u"c" } });
        c.edit(headers);
        EXPECT_EQ(PairsOf(headers), c.expected);
        EXPECT_EQ(*headers.Count, static_cast<int>(c.expected.size()));
    }
}

TEST(HeaderTest, ReadingLooksUpWithoutChanging)
{
    Header::Collection headers = CollectionOf({ { u"Content-Type", u"text/xml" }, { u"Set-Cookie", u"a" } });
    headers.AddAnother(Header(u"Set-Cookie", u"b"));
    // The const reference selects the reading look-up. On the plain collection, looking up a
    // missing name would append it, and the count checked below would no longer be 3.
    const Header::Collection& readOnly = headers;

    EXPECT_EQ(readOnly[u"Content-Type"], u"text/xml");
    EXPECT_EQ(readOnly[u"Set-Cookie"], u"a");
    EXPECT_TRUE(readOnly[u"content-type"].isEmpty());
    EXPECT_TRUE(readOnly[nullptr].isEmpty());
    EXPECT_TRUE(readOnly.Contains(u"Content-Type"));
    EXPECT_FALSE(readOnly.Contains(u"content-type"));
    EXPECT_EQ(*readOnly.Count, 3);

    for (int index : { -1, 3, 1000 }) {
        SCOPED_TRACE(index);
        const Header& invalid = readOnly(index);
        EXPECT_EQ(invalid.Name, Header::InvalidHeader);
        EXPECT_EQ(invalid.Name, u"##invalid header##");
        EXPECT_TRUE(invalid.Value.isEmpty());
    }
    // Addresses are compared: an index outside the range gives one shared invalid header, the same
    // for different collections and for an empty temporary one.
    EXPECT_EQ(&readOnly(-1), &Header::Collection()(0));
    EXPECT_EQ(readOnly(2).Value, u"b");
}

TEST(HeaderTest, CopiesAreIndependentAndCountTheirOwn)
{
    Header::Collection headers = CollectionOf({ { u"A", u"a" } });
    Header::Collection copy(headers);
    headers[u"A"] = StringBuffer(u"changed");
    EXPECT_EQ(PairsOf(copy), (Pairs { { u"A", u"a" } }));
    // Both collections hold one header, so the numbers are equal; comparing Count without
    // dereferencing it shows that each collection has its own counter.
    EXPECT_NE(copy.Count, headers.Count);

    Header::Collection assigned = CollectionOf({ { u"Z", u"z" } });
    assigned = headers;
    EXPECT_EQ(PairsOf(assigned), (Pairs { { u"A", u"changed" } }));
    EXPECT_NE(assigned.Count, headers.Count);
    // Assignment from itself, through a second name, must keep the one header; clearing the target
    // before reading the source would lose it.
    const Header::Collection& same = assigned;
    assigned = same;
    EXPECT_EQ(*assigned.Count, 1);
}

TEST(HeaderTest, WriteFormsTheBlock)
{
    // The target starts as size zero bytes and writing begins at position. The number written
    // leaves out the bytes before position: with size 2 and position 2, nine bytes are written and
    // the buffer ends up 11 long.
    struct Case {
        Pairs headers;
        int size;
        int position;
        bool grow;
        std::string expected; // the whole buffer afterwards
        int written;
    };
    // Each header takes its name, a colon, a blank, its value and a line break, and an empty line
    // ends the block: 9 + 19 + 2 = 30 bytes for the first case. The block for A and b has 8 bytes;
    // from position 3 in a buffer of 10 only 7 fit, so the last line feed is cut. A negative
    // position writes nothing, even with growth allowed.
    const Case cases[] = {
        { { { u"Host", u"h" }, { u"Content-Length", u"5" } }, 0, 0, true,
            "Host: h\r\nContent-Length: 5\r\n\r\n", 30 },
        { {}, 0, 0, true, "\r\n", 2 },
        { { { u"X", u"\u00E9" } }, 2, 2, true, std::string("\0\0X: \xC3\xA9\r\n\r\n", 11), 9 },
        // Values go out as they are: no trimming or folding.
        { { { u"X", u" a\tb " } }, 0, 0, true, "X:  a\tb \r\n\r\n", 12 },
        // Without growth only what fits.
        { { { u"Host", u"h" }, { u"Content-Length", u"5" } }, 5, 0, false, "Host:", 5 },
        { { { u"A", u"b" } }, 10, 3, false, std::string("\0\0\0A: b\r\n\r\n", 11).substr(0, 10), 7 },
        { { { u"A", u"b" } }, 3, 5, false, std::string(3, '\0'), 0 },
        { { { u"A", u"b" } }, 3, -1, true, std::string(3, '\0'), 0 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        const Header::Collection headers = CollectionOf(c.headers);
        ByteBuffer target(c.size);
        EXPECT_EQ(headers.Write(target, c.position, c.grow), c.written);
        EXPECT_EQ(String(target), c.expected);
    }
}

// A line break inside a name or value would add header lines or end the
// block where the peer reads the body.
TEST(HeaderTest, WriteRefusesLineBreaksAndTextWithoutUtf8)
{
    // Half of a surrogate pair has no UTF-8 form. It is built from a number because a string
    // literal cannot name it.
    const std::u16string lone(1, char16_t(0xD800));
    // The first entry puts a good header ahead of the bad one: the whole block is refused, not
    // just the part from the bad header on.
    const Pairs refused[] = {
        { { u"Host", u"h" }, { u"X-Note", u"a\r\nX-Injected: 1" } },
        { { u"X-Note", u"a\nb" } },
        { { u"X-Note", u"a\rb" } },
        { { u"X-Note\r\n", u"a" } },
        { { u"X-Note", lone } },
    };
    for (const Pairs& pairs : refused) {
        SCOPED_TRACE(*CollectionOf(pairs).Count);
        const Header::Collection headers = CollectionOf(pairs);
        for (bool grow : { true, false }) {
            ByteBuffer target(4);
            EXPECT_EQ(headers.Write(target, 0, grow), 0);
            EXPECT_EQ(String(target), std::string(4, '\0'));
        }
    }
}
