/*
 * Pins down the text class and the conversions between UTF-8, UTF-16 and wide text around it.
 * Three rules run through the tables: null counts as empty, ill-formed input gives empty text and
 * not a partial result, and reading a StringBuffer as a character pointer gives a terminated
 * string even after ICU's base class has changed it. Results are mostly compared by their stored
 * length, so a wrong length shows up as well as a wrong character.
 */
#include "Voxtal/StringBuffer.h"

#include "CAtlString.h"
#include "Voxtal/FilePath.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using Voxtal::ByteBuffer;
using Voxtal::StringBuffer;

namespace {

// Copies by length and does not stop at a zero unit, so a stray NUL or a length that is too long
// fails the comparison.
std::u16string Units(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text), static_cast<size_t>(text.length()));
}

// Reads by the stored length for the same reason; termination is checked separately with strlen.
std::string Bytes(const ByteBuffer& bytes)
{
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(*bytes.Length));
}

} // namespace

TEST(StringBufferTest, ConstructorsGiveTerminatedTextAndNullIsEmpty)
{
    const char16_t text[] = u"abcdef";
    struct Case {
        const char* name;
        StringBuffer value;
        std::u16string expected;
    };
    // Length -1 means up to the terminator, while anything below it gives empty text. Offsets
    // count from 0, so offset 2 with length 3 takes "cde" out of "abcdef"; a negative offset, or
    // one past the end, gives empty text. In the ill-formed row, C3 announces a two-byte sequence
    // and 28 cannot continue it. 0x110000 lies one above the last Unicode code point.
    const Case cases[] = {
        { "default", StringBuffer(), u"" },
        { "null", StringBuffer(static_cast<const char16_t*>(nullptr)), u"" },
        { "text", StringBuffer(text), u"abcdef" },
        { "length", StringBuffer(text, 3), u"abc" },
        { "length -1", StringBuffer(text, -1), u"abcdef" },
        { "null with length", StringBuffer(static_cast<const char16_t*>(nullptr), 4), u"" },
        { "length below -1", StringBuffer(text, -2), u"" },
        { "offset and length", StringBuffer(text, 2, 3), u"cde" },
        { "offset to the end", StringBuffer(text, 4, -1), u"ef" },
        { "offset at the end", StringBuffer(text, 6, -1), u"" },
        { "offset past the end", StringBuffer(text, 9, -1), u"" },
        { "negative offset", StringBuffer(text, -1, 3), u"" },
        { "null with offset", StringBuffer(static_cast<const char16_t*>(nullptr), 1, 2), u"" },
        { "UTF-8", StringBuffer("caf\xC3\xA9"), u"caf\u00E9" },
        { "null UTF-8", StringBuffer(static_cast<const char*>(nullptr)), u"" },
        { "ill-formed UTF-8", StringBuffer("\xC3\x28"), u"" },
        { "UTF-32", StringBuffer(CAtlString(L"x\U0001F600y")), u"x\U0001F600y" },
        { "UTF-32 beyond Unicode", StringBuffer(CAtlString(L"a\x110000")), u"" },
        { "narrow UTF-8", StringBuffer(CAtlStringA("caf\xC3\xA9")), u"caf\u00E9" },
        { "copy of UnicodeString", StringBuffer(icu::UnicodeString(u"uni")), u"uni" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Units(c.value), c.expected);
        const char16_t* buffer = c.value;
        ASSERT_NE(buffer, nullptr);
        // The unit just behind the text has to be the terminator, for empty text too.
        EXPECT_EQ(buffer[c.value.length()], 0);
    }
}

TEST(StringBufferTest, StaysTerminatedAfterChangesThroughTheBase)
{
    StringBuffer text(u"abcdef");
    // truncate belongs to ICU's base class, which does not keep a terminator. The conversion to a
    // pointer has to supply it, or the old "cdef" would still be read behind "ab".
    text.truncate(2);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"ab");
    text = StringBuffer(u"x");
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"x");
}

TEST(StringBufferTest, OperatorsCompareCodeUnits)
{
    const StringBuffer abc(u"abc");
    EXPECT_TRUE(abc == u"abc");
    EXPECT_FALSE(abc == u"ABC");
    EXPECT_TRUE(abc != u"ab");
    EXPECT_TRUE(StringBuffer() == nullptr);
    EXPECT_TRUE(abc == StringBuffer(u"abc"));
    // Code units decide, not a dictionary: B is 0x42 and a is 0x61, so the capital comes first.
    EXPECT_TRUE(StringBuffer(u"B") < StringBuffer(u"a"));
    EXPECT_FALSE(StringBuffer(u"a") < StringBuffer(u"B"));
    StringBuffer bogus;
    // ICU's bogus state marks a string without a value. It must not sort above real text, and it
    // still has to read as an empty C string.
    bogus.setToBogus();
    EXPECT_FALSE(abc < bogus);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(bogus)), u"");
    EXPECT_EQ(Units(abc + StringBuffer(u"def")), u"abcdef");
    EXPECT_TRUE(!StringBuffer());
    EXPECT_TRUE(static_cast<bool>(abc));
    EXPECT_FALSE(static_cast<bool>(StringBuffer(u"")));
}

TEST(StringBufferTest, FreeTextFunctions)
{
    EXPECT_TRUE(Voxtal::IsEmptyString(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(Voxtal::IsEmptyString(u""));
    // Only the first unit counts, so a literal that starts with NUL is empty although more
    // follows.
    EXPECT_TRUE(Voxtal::IsEmptyString(u"\0x"));
    EXPECT_FALSE(Voxtal::IsEmptyString(u"x"));
    EXPECT_TRUE(Voxtal::IsEmptyString(StringBuffer()));

    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool ignoreCase;
        bool equal;
    };
    // Ignoring case uses full case folding, in which the sharp s becomes "ss". That makes a text
    // of six letters equal to one of seven, so lengths cannot be compared as a shortcut. Null
    // equals both null and the empty string.
    const Case cases[] = {
        { u"ABC", u"abc", true, true },
        { u"ABC", u"abc", false, false },
        { nullptr, u"", false, true },
        { nullptr, nullptr, true, true },
        { u"Stra\u00DFe", u"STRASSE", true, true },
        { u"abc", u"abd", true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Voxtal::CompareStringLiterals(c.a, c.b, c.ignoreCase), c.equal);

    EXPECT_EQ(Voxtal::StringLength(nullptr), 0);
    // The count is in UTF-16 units: the emoji is a surrogate pair, 2 units, and the letter adds 1.
    EXPECT_EQ(Voxtal::StringLength(u"\U0001F600a"), 3);
}

TEST(StringBufferTest, Utf8To16)
{
    // Offset 2 skips "xx". The accented letter takes bytes 5 and 6, and the zero byte is at 7.
    const char data[] = "xxcaf\xC3\xA9\0tail";
    struct Case {
        const char* name;
        const char* bytes;
        int offset;
        int length;
        std::u16string expected;
    };
    // Length 3 ends before the accented letter and gives "caf"; length 4 splits its two bytes, so
    // the whole result is empty. Length 11 reaches past the zero byte, yet the text ends there. ED
    // A0 80 would encode the surrogate D800, and C0 AF is a two-byte form of a one-byte character;
    // UTF-8 allows neither.
    const Case cases[] = {
        { "to the zero byte", data, 2, -1, u"caf\u00E9" },
        { "explicit length", data, 2, 3, u"caf" },
        { "zero byte inside the range", data, 2, 11, u"caf\u00E9" },
        { "cut inside a sequence", data, 2, 4, u"" },
        { "zero length", data, 2, 0, u"" },
        { "length below -1", data, 2, -3, u"" },
        { "negative offset", data, -1, 3, u"" },
        { "null", nullptr, 0, -1, u"" },
        { "ill-formed", "\xC3\x28", 0, -1, u"" },
        { "encoded surrogate", "\xED\xA0\x80", 0, -1, u"" },
        { "overlong", "\xC0\xAF", 0, -1, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Units(Voxtal::UTF8to16(c.bytes, c.offset, c.length)), c.expected);
    }
    const unsigned char smiley[] = { 0xF0, 0x9F, 0x98, 0x80, 0 };
    EXPECT_EQ(Units(Voxtal::UTF8to16(smiley, 0, -1)), u"\U0001F600");
    ByteBuffer bytes(reinterpret_cast<const unsigned char*>("abc"), 0, 3);
    EXPECT_EQ(Units(Voxtal::UTF8to16(bytes)), u"abc");
}

TEST(StringBufferTest, Utf8To16AfterAsciiRunsOfEveryLength)
{
    // ASCII is widened in blocks of 16 bytes; whatever follows a run, at any
    // offset from a block's start, decodes as before.
    for (int run = 0; run <= 48; ++run) {
        SCOPED_TRACE(run);
        const std::string ascii(static_cast<size_t>(run), 'a');
        const std::u16string wide(static_cast<size_t>(run), u'a');
        // The 20 letters behind the accent are longer than one block, so widening has to start
        // again in the middle of the input, at an offset that shifts with the run.
        const std::string wellFormed = ascii + "\xC3\xA9" + std::string(20, 'b');
        EXPECT_EQ(
            Units(Voxtal::UTF8to16(wellFormed.c_str(), 0, -1)), wide + u"\u00E9" + std::u16string(20, u'b'));
        // The fault comes after the run was already widened, and that part must not survive in the
        // result.
        const std::string illFormed = ascii + "\xC3\x28" + std::string(20, 'b');
        EXPECT_EQ(Units(Voxtal::UTF8to16(illFormed.c_str(), 0, -1)), u"");
        // The zero byte is added as a string of length 1, because a literal would end at it. The
        // length passed covers the 20 letters behind it, but only the run may come out.
        const std::string zeroInside = ascii + std::string(1, '\0') + std::string(20, 'b');
        EXPECT_EQ(Units(Voxtal::UTF8to16(zeroInside.data(), 0, static_cast<int>(zeroInside.size()))), wide);
        EXPECT_EQ(Units(Voxtal::UTF8to16(ascii.c_str(), 0, -1)), wide);
    }
    // A large body, past the size whose pages are asked for whole.
    std::string large(20 << 20, 'x');
    // Two bytes near the end become one unit, so the text is one unit shorter than the input. The
    // accented letter is then second to last, with a single x behind it.
    large[large.size() - 3] = '\xC3';
    large[large.size() - 2] = '\xA9';
    const StringBuffer text = Voxtal::UTF8to16(large.data(), 0, static_cast<int>(large.size()));
    ASSERT_EQ(text.length(), static_cast<int>(large.size()) - 1);
    EXPECT_EQ(text.charAt(text.length() - 2), u'\u00E9');
    EXPECT_EQ(text.charAt(0), u'x');
    EXPECT_EQ(text.charAt(text.length() - 1), u'x');
}

TEST(StringBufferTest, Utf16To8IsAllOrNothing)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::string expected;
    };
    // D83D needs a low surrogate after it and finds "b". The well-formed "a" in front is given up
    // too.
    const char16_t loneHigh[] = { u'a', 0xD83D, u'b', 0 };
    const Case cases[] = {
        { "null", nullptr, "" },
        { "empty", u"", "" },
        { "accent", u"caf\u00E9", "caf\xC3\xA9" },
        { "astral", u"\U0001F600", "\xF0\x9F\x98\x80" },
        { "lone high surrogate", loneHigh, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteBuffer bytes = Voxtal::UTF16to8(c.text);
        EXPECT_EQ(Bytes(bytes), c.expected);
        // Usable as a C string.
        EXPECT_EQ(std::strlen(static_cast<const char*>(bytes)), c.expected.size());
        // Grown through ICU's own append, so not terminated: read by length.
        StringBuffer grown(u"");
        static_cast<icu::UnicodeString&>(grown) += icu::UnicodeString(c.text ? c.text : u"");
        EXPECT_EQ(Bytes(Voxtal::UTF16to8(grown)), c.expected);
    }
    // As for a C string, the text ends at its first NUL.
    const char16_t withNul[] = { u'a', u'b', 0, u'c' };
    EXPECT_EQ(Bytes(Voxtal::UTF16to8(StringBuffer(withNul, 4))), "ab");
}

TEST(StringBufferTest, WideConversionsRoundTripAndRefuseLoneSurrogates)
{
    const StringBuffer smiley(u"a\U0001F600b");
    // wchar_t holds a whole code point here, so the four UTF-16 units become three characters.
    const CAtlString wide = smiley;
    ASSERT_EQ(wide.GetLength(), 3);
    EXPECT_EQ(wide[1], static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(Units(StringBuffer(wide)), u"a\U0001F600b");

    const char16_t loneHigh[] = { u'a', 0xD83D, 0 };
    EXPECT_TRUE(StringBuffer(loneHigh).CreateCAtlString().IsEmpty());
    EXPECT_TRUE(StringBuffer().CreateCAtlString().IsEmpty());
}

TEST(StringBufferTest, SharedConstantsReadFromManyThreads)
{
    // The conversion of an already terminated string does not write to it.
    std::vector<std::thread> threads;
    // All threads read the same global strings. If the conversion stored a terminator each time,
    // these reads would be a data race.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                const char16_t* text = Voxtal::Whitespace;
                ASSERT_EQ(text[7], 0);
                ASSERT_TRUE(Voxtal::IsEmptyString(static_cast<const char16_t*>(Voxtal::EmptyString)));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

TEST(StringBufferTest, FilePathHoldsUtf8AndDecodesBack)
{
    // The path keeps its name as UTF-8 bytes, so building a StringBuffer from it has to decode
    // them, including the four-byte sequence.
    const Voxtal::FilePath path(u"/tmp/caf\u00E9/\U0001F600.xml");
    EXPECT_EQ(path.native(), "/tmp/caf\xC3\xA9/\xF0\x9F\x98\x80.xml");
    EXPECT_EQ(Units(StringBuffer(path)), u"/tmp/caf\u00E9/\U0001F600.xml");
    EXPECT_TRUE(Voxtal::FilePath(static_cast<const char16_t*>(nullptr)).empty());
}
