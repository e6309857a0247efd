#include "XmlEscape.h"
#include "XmlTextWalker.h"

#include "StringTestPrinters.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(XmlEscapeTest, EscapesTheFiveAndTheControlsAndKeepsTheRest)
{
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        { L"", L"" },
        { L"plain", L"plain" },
        { L"a & b < c > d \" e ' f", L"a &amp; b &lt; c &gt; d &quot; e &apos; f" },
        { L"&&", L"&amp;&amp;" },
        { L"&amp;", L"&amp;amp;" },
        { L"<x/>", L"&lt;x/&gt;" },
        { L"\u00E9t\u00E9 \u65E5\u672C <\U0001F600>", L"\u00E9t\u00E9 \u65E5\u672C &lt;\U0001F600&gt;" },
        // Controls as the XML writer writes them in attributes.
        { L"\t\r\n\x01\x1F", L"&#9;&#13;&#10;\xFFFD\xFFFD" },
        { std::wstring(L"a\0<b", 4), L"a\xFFFD&lt;b" },
        // Characters XML 1.0 cannot carry at all, one U+FFFD each.
        { { L'a', wchar_t(0xFFFE), wchar_t(0xFFFF), L'b' },
            L"a\xFFFD\xFFFD"
            L"b" },
        { { wchar_t(0xD800), L'x', wchar_t(0xDFFF) },
            L"\xFFFD"
            L"x\xFFFD" },
        { { wchar_t(0xDC00), wchar_t(0xD800) }, L"\xFFFD\xFFFD" },
        { { wchar_t(0x110000), wchar_t(-1) }, L"\xFFFD\xFFFD" },
        // A UTF-16 pair that reached wide text whole is its one character.
        { { wchar_t(0xD83D), wchar_t(0xDE00), L'<' }, L"\U0001F600&lt;" },
        { { L'\x85', L'\xFFFD', L'\U0010FFFD' }, { L'\x85', L'\xFFFD', L'\U0010FFFD' } },
    };
    int index = 0;
    for (const Case& c : cases) {
        const CAtlString escaped = XmlEscape(CAtlString(c.text.data(), int(c.text.size())));
        EXPECT_EQ(std::wstring(escaped.GetString(), size_t(escaped.GetLength())), c.expected)
            << "case " << index;
        // The two-step form writes the same into a buffer of its length,
        // and not a unit past it.
        const size_t length = XmlEscapedLength(c.text.data(), c.text.size());
        std::wstring placed(length + 1, L'#');
        const wchar_t* end = XmlEscapeInto(&placed[0], c.text.data(), c.text.size());
        EXPECT_EQ(size_t(end - placed.data()), length) << "case " << index;
        EXPECT_EQ(placed, c.expected + L'#') << "case " << index;
        ++index;
    }
}

// The UTF-8 form escapes as the writer writes attributes.
TEST(XmlEscapeTest, Utf8TextAsTheWriterWritesAttributes)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        { "", "" },
        { "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80" },
        { "a'b\"<&>", "a&apos;b&quot;&lt;&amp;&gt;" },
        { "\t\n\r\x01", "&#9;&#10;&#13;\xEF\xBF\xBD" },
        { "\xEF\xBF\xBE\xED\xA0\x80\xFFz", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(XmlEscapeUtf8(c.text.c_str()).GetString()), c.expected) << c.text;
    EXPECT_EQ(std::string(XmlEscapeUtf8(nullptr).GetString()), "");
}

} // namespace

// The walk both escapers take stops at the first piece its sink refuses,
// and says so, whichever piece that is.
TEST(XmlEscapeTest, TheWalkStopsAtTheFirstRefusedPiece)
{
    // "a", "&lt;", "b", "&amp;", "c"
    for (int refused = 0; refused < 5; ++refused) {
        int pieces = 0;
        const HRESULT hr = xmltext::write("a<b&c", xmltext::Place::Contents,
            [&](const char*, size_t) { return pieces++ == refused ? E_FAIL : S_OK; });
        EXPECT_EQ(E_FAIL, hr) << refused;
        EXPECT_EQ(refused + 1, pieces) << refused;
    }
}
