/*
 * Checks Voxtal's text helpers: Base64, hashing, ids, XML escaping, whitespace and tag
 * normalizing, splitting, regular expressions and the reading of text files. Most tests walk a
 * table of inputs and expected results, with a trace that tells which row failed, while a few pass
 * a helper's output on to a second reader such as Decode64 or a Xerces parser. Small converters at
 * the top turn the library's buffers and lists into standard types, so comparisons work on plain
 * values. The file tests write their input under the temporary directory first and then read it
 * back.
 */
#include "Voxtal/TextUtilities.h"

#include "TestEnvironment.h"
#include "Voxtal/Globals.h"
#include "Voxtal/StringList.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

using namespace Voxtal;

namespace {

// Copies by length rather than up to a terminator, so a stray null character inside or after the
// result makes a comparison fail instead of going unnoticed.
std::u16string Text(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text), static_cast<size_t>(text.length()));
}

// The size comes from the string and not from a terminator, so bytes such as 0xFF or zero pass
// through unchanged.
ByteBuffer Bytes(const std::string& bytes)
{
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

std::string String(const ByteBuffer& bytes)
{
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(*bytes.Length));
}

// Keeps the list's order and its empty entries, since the splitting tests depend on both.
std::vector<std::u16string> Items(const StringList& list)
{
    std::vector<std::u16string> items;
    for (int i = 0; i < *list.Count; ++i)
        items.emplace_back(list[i]);
    return items;
}

using Items16 = std::vector<std::u16string>;

} // namespace

// A length of -1 means up to the end of the data. A range that does not fit gives empty text
// rather than a clipped result: offset 2 with length 5 on three bytes yields nothing, although one
// byte is there.
TEST(TextUtilitiesTest, Encode64)
{
    struct Case {
        std::string data;
        int offset;
        int length;
        int lineLength;
        std::u16string expected;
    };
    // A positive line length puts a line break before the text as well as between lines, except
    // when there is no data. Zero and negative values give one unbroken run. The number is not a
    // plain count of characters: 4 leaves the eight characters for "abcdef" on one line, while 2
    // breaks them after four.
    const Case cases[] = {
        { "abc", 0, -1, 0, u"YWJj" },
        { "a", 0, -1, 0, u"YQ==" },
        { "ab", 0, -1, 0, u"YWI=" },
        { "abc", 0, -1, 998, u"\r\nYWJj" },
        { "", 0, -1, 0, u"" },
        { "", 0, -1, 998, u"" },
        { "abcdef", 3, -1, 0, u"ZGVm" },
        { "abcdef", 1, 2, 0, u"YmM=" },
        { "abcdef", 0, -1, 4, u"\r\nYWJjZGVm" },
        { "abcdef", 0, -1, 2, u"\r\nYWJj\r\nZGVm" },
        { "abcdef", 0, -1, -5, u"YWJjZGVm" },
        { "\xff\xfe", 0, -1, 0, u"//4=" },
        // Ranges outside the data.
        { "abc", -1, 2, 0, u"" },
        { "abc", 0, -2, 0, u"" },
        { "abc", 4, -1, 0, u"" },
        { "abc", 3, -1, 0, u"" },
        { "abc", 2, 5, 0, u"" },
        { "abc", 1, 3, 0, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data + " offset " + std::to_string(c.offset) + " length " + std::to_string(c.length)
            + " line " + std::to_string(c.lineLength));
        EXPECT_EQ(Text(Encode64(Bytes(c.data), c.offset, c.length, c.lineLength)), c.expected);
    }
}

TEST(TextUtilitiesTest, Encode64MailLinesBreakEvery996Characters)
{
    std::string data;
    // Since 7 and 256 share no factor, the low byte of i * 7 runs through all 256 values, so the
    // round trip below covers every byte.
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>(i * 7);
    const std::u16string text = Text(Encode64(Bytes(data), 0, -1, 998));
    ASSERT_EQ(text.substr(0, 2), u"\r\n");
    std::vector<size_t> lines;
    std::u16string joined;
    // Starts behind the leading line break and measures each line up to the next one. The
    // condition allows start to equal the size, so a line break at the very end would show up as
    // an extra line of length 0.
    for (size_t start = 2; start <= text.size();) {
        size_t end = text.find(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        lines.push_back(end - start);
        joined += text.substr(start, end - start);
        start = end + 2;
    }
    // 3000 bytes become 4000 characters, which is four lines of 996 (3984) and a last one of 16.
    EXPECT_EQ(lines, (std::vector<size_t> { 996, 996, 996, 996, 16 }));
    // The lines are joined without their breaks first, because Decode64 stops at a carriage return
    // and would return nothing for text that begins with one.
    EXPECT_EQ(String(Decode64(joined.c_str())), data);
}

TEST(TextUtilitiesTest, Decode64StopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct Case {
        const char16_t* text;
        std::string expected;
    };
    // What was decoded before the stopping character is kept. Padding is optional: "YQ" holds 12
    // bits and gives one byte, while a lone "Y" holds only 6 bits and gives none. A leading line
    // break therefore ends the decoding at once.
    const Case cases[] = {
        { u"YWJj", "abc" },
        { u"YQ==", "a" },
        { u"YWI=", "ab" },
        { u"YWJj\r\nYQ==", "abc" },
        { u"YWJj YQ==", "abc" },
        { u"\r\nYWJj", "" },
        { u"=", "" },
        { u"Y", "" },
        { u"YQ", "a" },
        { u"YWJjZA", "abcd" },
        { u"//4=", "\xff\xfe" },
        { u"", "" },
        { nullptr, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? std::string(c.expected) : "null");
        const ByteBuffer bytes = Decode64(c.text);
        EXPECT_EQ(String(bytes), c.expected);
    }
}

TEST(TextUtilitiesTest, MD5)
{
    // The extra "x" in front makes the offset matter: offset 1 with length 3 must give the digest
    // of "abc".
    const unsigned char* abc = reinterpret_cast<const unsigned char*>("xabc");
    struct Case {
        const unsigned char* data;
        int offset;
        int length;
        std::u16string expected;
    };
    // A length of zero gives the digest of no data, even for a null pointer. Bad arguments give
    // empty text instead, so a caller can tell a refused call from an empty input.
    const Case cases[] = {
        { abc, 0, 0, u"d41d8cd98f00b204e9800998ecf8427e" },
        { nullptr, 0, 0, u"d41d8cd98f00b204e9800998ecf8427e" },
        { abc, 1, 3, u"900150983cd24fb0d6963f7d28e17f72" },
        { abc, 1, 2, u"187ef4436122d1cc2f40dc2b92f0eba0" },
        { abc, -1, 3, u"" },
        { abc, 0, -1, u"" },
        { nullptr, 0, 3, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "/" + std::to_string(c.length));
        EXPECT_EQ(Text(MD5(c.data, c.offset, c.length)), c.expected);
    }
}

TEST(TextUtilitiesTest, DJB2HashesTheEscapedText)
{
    struct Case {
        const char16_t* text;
        uint32_t expected;
    };
    // The hash starts at 5381 and takes hash * 33 + character, modulo 2^32. For "a" that is 5381 *
    // 33 + 97 = 177670. For "<" the last step reaches 6382928006, which wraps to 2087960710. Null
    // counts as empty text and leaves the start value.
    const Case cases[] = {
        { nullptr, 5381u }, { u"", 5381u }, { u"a", 177670u }, { u"<", 2087960710u }, // over "&lt;"
        { u"\u00E9", 790254783u }, // over "&#x00E9;"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DJB2Hash(c.text), c.expected);
    }
}

TEST(TextUtilitiesTest, NewIdsAreDistinctAndCarryTheUuidBits)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::u16string id = Text(NewId(u"id"));
        // Two characters of prefix and 25 of id. At five bits each, the 25 characters carry 125
        // bits of the UUID.
        ASSERT_EQ(id.size(), 27u);
        ASSERT_EQ(id.substr(0, 2), u"id");
        std::string bits;
        for (char16_t c : id.substr(2)) {
            ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'V')) << static_cast<int>(c);
            // Digits stand for 0 to 9 and the letters A to V for 10 to 31, so "V" gives 21 + 10 =
            // 31. The loop below writes the five bits with the highest first, which keeps the
            // UUID's bit order.
            const int v = c <= u'9' ? c - u'0' : c - u'A' + 10;
            for (int b = 4; b >= 0; --b)
                bits += (v >> b) & 1 ? '1' : '0';
        }
        // A random UUID's version nibble and variant bits, read in order.
        ASSERT_EQ(bits.substr(48, 4), "0100");
        // Together with the version nibble at bit 48 this fixes the order of the bits: an encoding
        // that reversed or shifted them would fail here on nearly every run of 10000 ids.
        ASSERT_EQ(bits.substr(64, 2), "10");
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 10000u);
    // A null prefix is taken as no prefix, leaving just the 25 characters of the id.
    EXPECT_EQ(Text(NewId(nullptr)).size(), 25u);
}

TEST(TextUtilitiesTest, SafeForXml)
{
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // Anything beyond printable ASCII becomes a reference with at least four hex digits. Tabs and
    // line ends are escaped too, while characters XML 1.0 forbids turn into U+FFFD. Surrogates
    // pair only when adjacent and in order: in D800 D800 DC00 the first is alone and is replaced,
    // and the other two form U+10000.
    const Case cases[] = {
        { u"plain text", u"plain text" },
        { u"", u"" },
        { u"a<b & \"c\"", u"a&lt;b &amp; &quot;c&quot;" },
        { u"it's>", u"it&apos;s&gt;" },
        { u"\t", u"&#x0009;" },
        { u"\r\n", u"&#x000D;&#x000A;" },
        { u"\u00E9", u"&#x00E9;" },
        { u"\u007F\u0085", u"&#x007F;&#x0085;" },
        { u"\U0001F600", u"&#x1F600;" },
        { u"\U0010FFFF", u"&#x10FFFF;" },
        { u"\U00010000", u"&#x10000;" },
        { u"\u0001", u"&#xFFFD;" },
        { u"\u001F", u"&#xFFFD;" },
        { std::u16string(1, char16_t(0xD800)), u"&#xFFFD;" },
        { std::u16string { char16_t(0xDC00), u'x' }, u"&#xFFFD;x" },
        { std::u16string { char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00) }, u"&#xFFFD;&#x10000;" },
        { u"\uFFFE\uFFFF", u"&#xFFFD;&#xFFFD;" },
        { u"\uFFFD", u"&#xFFFD;" },
    };
    for (const Case& c : cases) {
        // Narrowing each character is harmless here because the expected texts are pure ASCII.
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(Text(SafeForXml(c.text.c_str())), c.expected);
    }
    EXPECT_EQ(Text(SafeForXml(nullptr)), u"");
}

// Every class of character, escaped into an attribute and into text, must
// come back from a real parser as it went in, with what XML cannot carry
// replaced by U+FFFD.
TEST(TextUtilitiesTest, SafeForXmlOutputParsesBackWithXerces)
{
    const char16_t lead = 0xD800;
    const char16_t trail = 0xDC00;
    std::u16string input
        = u"Az09 <>&'\" \t\n\r\u0001\u001F\u007F\u0085\u00A0\u00E9\uD7FF\uE000\uFFFD\uFFFE\uFFFF"
          u"\U0001F600\U0010FFFF";
    input += lead;
    input += u"x";
    input += trail;
    std::u16string expected
        = u"Az09 <>&'\" \t\n\r\uFFFD\uFFFD\u007F\u0085\u00A0\u00E9\uD7FF\uE000\uFFFD\uFFFD\uFFFD"
          u"\U0001F600\U0010FFFF\uFFFDx\uFFFD";

    // The same escaped text goes into the attribute and the element. A parser turns raw tabs and
    // line ends in an attribute into spaces, and a raw carriage return in content into a line
    // feed, so both comparisons hold only if these characters were written as references.
    const StringBuffer escaped = SafeForXml(input.c_str());
    StringBuffer document(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"");
    document.append(escaped).append(u"\">", -1).append(escaped).append(u"</r>", -1);
    const ByteBuffer utf8 = UTF16to8(document);
    ASSERT_TRUE(utf8);

    // Built before the parser and so destroyed after it. Xerces needs its platform initialised
    // before a parser is created.
    Globals globals;
    xercesc::XercesDOMParser parser;
    // The source reads the bytes in place, so utf8 has to stay alive until the parse is done.
    xercesc::MemBufInputSource source(
        static_cast<const XMLByte*>(static_cast<const unsigned char*>(utf8)), *utf8.Length, "test");
    parser.parse(source);
    ASSERT_EQ(parser.getErrorCount(), 0u);
    const xercesc::DOMElement* root = parser.getDocument()->getDocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::u16string(root->getAttribute(u"a")), expected);
    EXPECT_EQ(std::u16string(root->getTextContent()), expected);
}

TEST(TextUtilitiesTest, SafeStringLiteralNeverCopies)
{
    const char16_t* text = u"x";
    // Both checks compare pointers, not characters: the argument itself must come back, and for
    // null the shared EmptyString.
    EXPECT_EQ(SafeStringLiteral(text), text);
    EXPECT_EQ(SafeStringLiteral(nullptr), static_cast<const char16_t*>(EmptyString));
}

TEST(TextUtilitiesTest, NormalizeWhitespace)
{
    struct Case {
        const char16_t* text;
        std::u16string expected;
    };
    // Tabs, line ends and no-break spaces count as whitespace, while a vertical tab does not and
    // stays as it is. Runs shrink to one space, and both ends are trimmed.
    const Case cases[] = {
        { u"  x\t\ny", u"x y" },
        { u"a\u00A0\u00A0b ", u"a b" },
        { u"a \r\n b   ", u"a b" },
        { u"\r\n", u"" },
        { u"a\vb", u"a\vb" },
        { u"", u"" },
        { nullptr, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(Text(NormalizeWhitespace(c.text)), c.expected);
    }
}

TEST(TextUtilitiesTest, DoubleBracesForXQuery)
{
    struct Case {
        const char16_t* text;
        std::u16string expected;
    };
    // A pair of equal braces is taken as doubled already and kept, and one left over is doubled.
    // So "{{{" becomes four braces, "{{" stays, and running the function on its own output changes
    // nothing.
    const Case cases[] = {
        { u"{", u"{{" },
        { u"{{", u"{{" },
        { u"{{{", u"{{{{" },
        { u"}{", u"}}{{" },
        { u"}}}}", u"}}}}" },
        { u"a{b}c", u"a{{b}}c" },
        { u"none", u"none" },
        { nullptr, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(Text(DoubleBracesForXQuery(c.text)), c.expected);
    }
}

TEST(TextUtilitiesTest, Tokenize)
{
    struct Case {
        const char16_t* text;
        const char16_t* delimiters;
        Items16 expected;
    };
    // Empty tokens at the start and between delimiters are kept, but a delimiter at the end adds
    // none: ";" gives one empty token, not two. Without delimiters the whole text is one token.
    const Case cases[] = {
        { u"a;;b", u";", { u"a", u"", u"b" } },
        { u"a;", u";", { u"a" } },
        { u";a", u";", { u"", u"a" } },
        { u";", u";", { u"" } },
        { u"a,b;c", u",;", { u"a", u"b", u"c" } },
        { u"a;b", nullptr, { u"a;b" } },
        { u"", u";", {} },
        { nullptr, u";", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? std::u16string(c.text).size() : 99);
        StringList out;
        // An entry already in the list must survive, and the returned count covers only the tokens
        // added by the call.
        out.Add(u"before");
        EXPECT_EQ(Tokenize(c.text, out, c.delimiters), static_cast<int>(c.expected.size()));
        Items16 expected { u"before" };
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Items(out), expected);
    }
}

TEST(TextUtilitiesTest, SplitUrn)
{
    struct Case {
        const char16_t* urn;
        bool result;
        std::u16string middle;
        std::u16string rest;
    };
    // The split is at the first two colons, so later ones stay in the rest. The middle part may be
    // empty but the rest may not. On failure both outputs keep what they held, which the "keep"
    // values show.
    const Case cases[] = {
        { u"urn:com.orvanco.voxtal:ABC", true, u"com.orvanco.voxtal", u"ABC" },
        { u"a::c", true, u"", u"c" },
        { u"a:b:c:d", true, u"b", u"c:d" },
        { u"a:b", false, u"keep", u"keep" },
        { u"a:b:", false, u"keep", u"keep" },
        { u"", false, u"keep", u"keep" },
        { nullptr, false, u"keep", u"keep" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urn ? std::u16string(c.urn).size() : 99);
        StringBuffer middle(u"keep");
        StringBuffer rest(u"keep");
        EXPECT_EQ(SplitUrn(c.urn, middle, rest), c.result);
        EXPECT_EQ(Text(middle), c.middle);
        EXPECT_EQ(Text(rest), c.rest);
    }
}

TEST(TextUtilitiesTest, TagsNormalizeWhitespace)
{
    struct Case {
        const char16_t* text;
        std::u16string expected;
    };
    // A run of separators collapses into one followed by a space, and a semicolon anywhere in the
    // run wins over colons: "a;:b" and "a:;b" both give "a; b". Separators at either end are
    // dropped.
    const Case cases[] = {
        { u"tag1 ;  tag2", u"tag1; tag2" },
        { u"a:b", u"a: b" },
        { u"a:;b", u"a; b" },
        { u";a:", u"a" },
        { u"a ::b", u"a: b" },
        { u"a;;b", u"a; b" },
        { u"a;:b", u"a; b" },
        { u"  a \t b  ;", u"a b" },
        { u":;: ", u"" },
        // Separators apart by spaces meet as if written together.
        { u"e : : f", u"e: f" },
        { u"e : ; f", u"e; f" },
        { u"e ; : f", u"e; f" },
        { nullptr, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(Text(Tags::NormalizeWhitespace(c.text)), c.expected);
    }
}

TEST(TextUtilitiesTest, TagsSplitAndJoin)
{
    StringList tags;
    tags.Add(u"M");
    EXPECT_EQ(Tags::SplitBetweenTags(u"b; a ;; c", tags), 3);
    // The whole list is sorted after the split, the entry that was there before included. "M"
    // comes after "c", so case does not decide the order; by code units it would stand first.
    EXPECT_EQ(Items(tags), (Items16 { u"a", u"b", u"c", u"M" }));
    EXPECT_EQ(Tags::SplitBetweenTags(nullptr, tags), 0);

    StringList parts;
    EXPECT_EQ(Tags::SplitWithinTag(u"z : y::x", parts), 3);
    // Unlike the split between tags, the parts within a tag keep the order they were written in.
    EXPECT_EQ(Items(parts), (Items16 { u"z", u"y", u"x" }));

    StringList items;
    items.Add(u" a ");
    items.Add(u"");
    items.Add(u"b\t c");
    // Each item is normalized before joining. Empty items are not skipped, so two separators with
    // nothing between them remain.
    EXPECT_EQ(Text(Tags::JoinBetweenTags(items)), u"a; ; b c");
    EXPECT_EQ(Text(Tags::JoinWithinTag(items)), u"a: : b c");
    EXPECT_EQ(Text(Tags::JoinBetweenTags(StringList())), u"");
}

TEST(TextUtilitiesTest, RegexMatchesTheWholeText)
{
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        bool expected;
    };
    // The pattern has to cover all of the text, which is why "b" does not match "abc". Null text
    // is matched as empty text.
    const Case cases[] = {
        { u"abc", u"a.c", true },
        { u"abc", u"b", false },
        { u"", u"", true },
        { nullptr, u"x*", true },
        { u"\u00E9t\u00E9", u"\\p{L}+", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern, c.pattern + std::u16string(c.pattern).size()));
        EXPECT_EQ(Regex(StringBuffer(c.text), StringBuffer(c.pattern)), c.expected);
        StringList groups;
        EXPECT_EQ(Regex(c.text, c.pattern, groups), c.expected);
        // A pattern without groups still yields one entry, the whole match. A failed match adds
        // nothing.
        EXPECT_EQ(*groups.Count, c.expected ? 1 : 0);
    }
}

TEST(TextUtilitiesTest, RegexGroups)
{
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        Items16 expected;
    };
    // The whole match comes first, then one entry for each capturing group. A group that took no
    // part gives an empty entry, so the positions still agree with the group numbers.
    const Case cases[] = {
        { u"2021-05", u"(\\d+)-(\\d+)", { u"2021-05", u"2021", u"05" } },
        // The first group took no part in the match.
        { u"b", u"(a)|(b)", { u"b", u"", u"b" } },
        { u"ab", u"a(?:b)", { u"ab" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.front().size());
        StringList groups;
        groups.Add(u"before");
        EXPECT_TRUE(Regex(c.text, c.pattern, groups));
        Items16 expected { u"before" };
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Items(groups), expected);
    }
    StringList untouched;
    EXPECT_FALSE(Regex(u"2021-05x", u"(\\d+)-(\\d+)", untouched));
    EXPECT_FALSE(Regex(u"a", nullptr, untouched));
    EXPECT_EQ(*untouched.Count, 0);
}

TEST(TextUtilitiesTest, BadPatternGivesFalseAndOneMessageLine)
{
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        StringList groups;
        testing::internal::CaptureStderr();
        // Both overloads, with and without the list of groups, must handle a broken pattern in the
        // same way.
        const bool matched
            = form == 0 ? Regex(StringBuffer(u"abc"), StringBuffer(u"xa(b")) : Regex(u"abc", u"xa(b", groups);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(matched);
        EXPECT_EQ(*groups.Count, 0);
        // Searching with rfind from position 0 can only match at the start, so this checks the
        // beginning of the message.
        EXPECT_EQ(message.rfind("Regular expression parse error at line ", 0), 0u) << message;
        EXPECT_NE(message.find("position 4: \"xa(b\": \n"), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.back(), '\n');
    }
    StringBuffer null;
    null.setToBogus();
    EXPECT_FALSE(Regex(StringBuffer(u"abc"), null));
}

// Gives the file tests a way to place files under the temporary directory and to get their paths
// in the UTF-16 form that StringFromFile takes.
class StringFromFileTest : public testing::Test {
protected:
    std::u16string Path(const QString& name) const
    {
        return (mosaiq::test::tempDir() + QLatin1Char('/') + name).toStdU16String();
    }

    std::u16string Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(mosaiq::test::tempDir() + QLatin1Char('/') + name);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. Truncating lets a test reuse a name, and the file is flushed
        // and closed when Write returns.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return Path(name);
    }
};

TEST_F(StringFromFileTest, ReadsUtf8WithoutTheByteOrderMark)
{
    struct Case {
        QByteArray bytes;
        std::u16string expected;
    };
    // One invalid or incomplete UTF-8 sequence empties the whole result; "ok" is not returned for
    // the part before it. The UTF-16 case passes its length, as its null bytes would end the
    // literal early.
    const Case cases[] = {
        { QByteArray("\xEF\xBB\xBFhi"), u"hi" },
        { QByteArray("h\xC3\xA9llo\n\xF0\x9F\x98\x80"), u"h\u00E9llo\n\U0001F600" },
        // Only the first mark is the file's; a second one is text.
        { QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx"), u"\uFEFFx" },
        { QByteArray("\xEF\xBB\xBF"), u"" },
        { QByteArray("ok\xFF"), u"" },
        { QByteArray("\xC3"), u"" },
        { QByteArray("\xFF\xFEh\0i\0", 6), u"" },
        { QByteArray(), u"" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::u16string path = Write(QStringLiteral("case%1.txt").arg(n++), c.bytes);
        EXPECT_EQ(Text(StringFromFile(path.c_str())), c.expected);
    }
}

TEST_F(StringFromFileTest, FilesThatAreNoTextGiveTheEmptyText)
{
    const QString dir = mosaiq::test::tempDir();
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("folder")));
    const QByteArray fifo = (dir + QStringLiteral("/fifo")).toUtf8();
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so
    // the test would hang if the function simply opened it.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // 2 GiB without the disk space: the size alone refuses it.
    const QByteArray big = (dir + QStringLiteral("/big")).toUtf8();
    {
        QFile file(QString::fromUtf8(big));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 1 << 31 is 2147483648, one more than the largest 32-bit int.
        ASSERT_TRUE(file.resize(qint64(1) << 31));
    }
    for (const std::u16string& path : { Path(QStringLiteral("folder")), Path(QStringLiteral("missing")),
             Path(QStringLiteral("fifo")), Path(QStringLiteral("big")), std::u16string() }) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(Text(StringFromFile(path.c_str())), u"");
    }
    EXPECT_EQ(Text(StringFromFile(nullptr)), u"");

    const std::u16string target = Write(QStringLiteral("target"), "linked");
    ASSERT_TRUE(QFile::link(QString::fromStdU16String(target), dir + QStringLiteral("/link")));
    // A link is followed to its target, so only the kind of the final file counts.
    EXPECT_EQ(Text(StringFromFile(Path(QStringLiteral("link")).c_str())), u"linked");
}

// Files of the kernel's sysfs claim a full page and hold a few bytes: the
// read comes up short, and part of a text must not pass for the whole.
TEST_F(StringFromFileTest, ShortReadGivesTheEmptyText)
{
    const char* path = "/sys/devices/system/cpu/online";
    struct stat status;
    // The test needs a file whose claimed size is larger than its content. Where the path is
    // absent or reports a small size, nothing would read short.
    if (::stat(path, &status) != 0 || status.st_size <= 16)
        GTEST_SKIP() << "no sysfs file that reads short";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Text(StringFromFile(u"/sys/devices/system/cpu/online")), u"");
    // The failure must also be reported on stderr with the path of the file.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
}

TEST_F(StringFromFileTest, UnreadableFileGivesTheEmptyText)
{
    // Permission bits do not stop root from reading, so the file below would be readable after
    // all.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::u16string path = Write(QStringLiteral("secret.txt"), "hidden");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdU16String(path), QFileDevice::WriteOwner));
    EXPECT_EQ(Text(StringFromFile(path.c_str())), u"");
}
