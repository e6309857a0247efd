/*
 * Checks the converters between UTF-8, UTF-16 and 32-bit units, along with helpers for buffers,
 * malloc copies, file names, numbers and paths. The table tests go through convert(), which runs
 * one converter and returns its code, how far it read and what it wrote, so that a row can pin all
 * three. The tests at the end take the scalar UTF-8 decoder as the reference and hold the other
 * decoder forms to it through expectSameDecoding(), first with bad sequences placed at each
 * position, then with random text.
 */
#include "UnicodeConversion.h"

#include "CAtlString.h"
#include "CommaLocale.h"
#include "UnicodeKernels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<UTF8>;
using Units16 = std::vector<UTF16>;
using Units32 = std::vector<UTF32>;

// Runs a converter over the whole source into a target of targetSize units
// and reports the code, how far the source got and what was written.
template <typename To> struct Run {
    int code;
    // Counted in source units, not characters: U+1F600 adds 4 when read from UTF-8 but 2 when read
    // from UTF-16.
    long consumed;
    std::vector<To> written;
};

// Callers wrap the converter in a lambda, so that those with a flags argument and the one without
// can share this code.
template <typename From, typename To, typename Convert>
Run<To> convert(const std::vector<From>& source, size_t targetSize, Convert fn)
{
    // The extra unit lies past the end that fn is given; it keeps the vector from being empty when
    // targetSize is 0.
    std::vector<To> target(targetSize + 1, To(0xAB));
    const From* src = source.data();
    To* dst = target.data();
    // The converter moves src and dst itself, and their distance from the buffer starts gives
    // consumed and written. A converter that failed to move them would look as if it had done
    // nothing.
    const int code = fn(&src, source.data() + source.size(), &dst, target.data() + targetSize);
    return { code, static_cast<long>(src - source.data()), std::vector<To>(target.data(), dst) };
}

struct Utf8To32Case {
    const char* name;
    Bytes source;
    size_t targetSize;
    // In the rows 0 means that all was converted, 1 that the source ends inside a sequence, 2 that
    // the target has no room left and 3 that a sequence is illegal.
    int code;
    long consumed;
    Units32 written;
};

TEST(UnicodeConversionTest, Utf8ToUtf32)
{
    // Whatever stops the decoder, the source pointer stays on the first byte of the sequence it
    // could not convert. For 'a', E2, 82 that means code 1 with consumed 1, not 3. The rows with
    // nine or more ASCII bytes check that the counts also hold when the stop comes after a long
    // plain run.
    const Utf8To32Case cases[] = {
        { "ascii and multibyte", { 'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80 }, 10, 0, 10,
            { 'a', 0xE9, 0x20AC, 0x1F600 } },
        { "surrogate form is legal", { 0xED, 0xA0, 0x80 }, 4, 0, 3, { 0xD800 } },
        { "overlong C0 80", { 0xC0, 0x80 }, 4, 3, 0, {} },
        { "overlong E0 80 80", { 'x', 0xE0, 0x80, 0x80 }, 4, 3, 1, { 'x' } },
        { "F4 90 is beyond U+10FFFF", { 0xF4, 0x90, 0x80, 0x80 }, 4, 3, 0, {} },
        { "F4 before an ascii byte swallows nothing", { 'a', 0xF4, '/', 0x80, 0x80, 'z' }, 8, 3, 1, { 'a' } },
        { "lead above F4", { 0xF5, 0x80, 0x80, 0x80 }, 4, 3, 0, {} },
        { "five-byte form", { 0xF8, 0x88, 0x80, 0x80, 0x80 }, 4, 3, 0, {} },
        { "lone continuation byte", { 'a', 0x80, 'b' }, 4, 3, 1, { 'a' } },
        { "bad continuation", { 0xE2, 0x28, 0xA1 }, 4, 3, 0, {} },
        { "truncated E2 82", { 'a', 0xE2, 0x82 }, 4, 1, 1, { 'a' } },
        { "truncated four-byte", { 0xF0, 0x9F, 0x98 }, 4, 1, 0, {} },
        { "target full", { 'a', 'b', 0xC3, 0xA9 }, 2, 2, 2, { 'a', 'b' } },
        { "target full before multibyte", { 0xC3, 0xA9, 0xC3, 0xA9 }, 1, 2, 2, { 0xE9 } },
        { "long ascii run then multibyte", { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0xC3, 0xA9 },
            16, 0, 12, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0xE9 } },
        { "target full inside a long ascii run",
            { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l' }, 9, 2, 9,
            { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i' } },
        { "bad byte after a long ascii run", { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0x80, 'k' }, 16,
            3, 9, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i' } },
    };
    for (const auto& c : cases) {
        // A failed EXPECT does not end the loop, so the trace is what ties a failure to its row.
        SCOPED_TRACE(c.name);
        const auto run = convert<UTF8, UTF32>(
            c.source, c.targetSize, [](const UTF8** s, const UTF8* se, UTF32** t, UTF32* te) {
                return ConvertUTF8toUTF32(s, se, t, te);
            });
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.consumed, c.consumed);
        EXPECT_EQ(run.written, c.written);
    }
}

struct Utf32To8Case {
    const char* name;
    Units32 source;
    int flags;
    // Counted in bytes here. With room for 3, 'a' leaves two free and the euro sign needs three,
    // so none of it is written and consumed stays at 1.
    size_t targetSize;
    int code;
    long consumed;
    Bytes written;
};

TEST(UnicodeConversionTest, Utf32ToUtf8)
{
    // Four UTF-8 bytes carry 21 bits. 0x110000 still fits and is encoded as it stands, while
    // 0x200000 is 2^21 and is replaced by U+FFFD, bytes EF BF BD. Neither counts as an error, even
    // in strict mode; a surrogate does.
    const Utf32To8Case cases[] = {
        { "all lengths", { 'a', 0xE9, 0x20AC, 0x1F600 }, strictConversion, 16, 0, 4,
            { 'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80 } },
        { "0x110000 takes the four-byte form", { 0x110000 }, strictConversion, 8, 0, 1,
            { 0xF4, 0x90, 0x80, 0x80 } },
        { "0x200000 becomes U+FFFD", { 0x200000 }, strictConversion, 8, 0, 1, { 0xEF, 0xBF, 0xBD } },
        { "negative value becomes U+FFFD", { 0xFFFFFFFF }, strictConversion, 8, 0, 1, { 0xEF, 0xBF, 0xBD } },
        { "strict surrogate", { 'a', 0xDC00, 'b' }, strictConversion, 8, 3, 1, { 'a' } },
        { "lenient surrogate", { 0xDC00 }, lenientConversion, 8, 0, 1, { 0xED, 0xB0, 0x80 } },
        { "target full mid character", { 'a', 0x20AC }, strictConversion, 3, 2, 1, { 'a' } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int flags = c.flags;
        const auto run = convert<UTF32, UTF8>(
            c.source, c.targetSize, [flags](const UTF32** s, const UTF32* se, UTF8** t, UTF8* te) {
                return ConvertUTF32toUTF8(s, se, t, te, flags);
            });
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.consumed, c.consumed);
        EXPECT_EQ(run.written, c.written);
    }
}

struct Utf8To16Case {
    const char* name;
    Bytes source;
    int flags;
    size_t targetSize;
    int code;
    long consumed;
    Units16 written;
};

TEST(UnicodeConversionTest, Utf8ToUtf16)
{
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00. A pair is written whole or not at all: with two units of room, 'a' leaves
    // one, so the result is code 2 with consumed 1. Lenient mode lets surrogate forms through but
    // still refuses the overlong C1 BF.
    const Utf8To16Case cases[] = {
        { "pair for U+1F600", { 'a', 0xF0, 0x9F, 0x98, 0x80 }, strictConversion, 8, 0, 5,
            { 'a', 0xD83D, 0xDE00 } },
        { "strict surrogate form", { 'a', 0xED, 0xA0, 0x80 }, strictConversion, 8, 3, 1, { 'a' } },
        { "lenient surrogate form", { 0xED, 0xA0, 0x80 }, lenientConversion, 8, 0, 3, { 0xD800 } },
        { "illegal", { 0xC1, 0xBF }, lenientConversion, 8, 3, 0, {} },
        { "truncated", { 0xC3 }, strictConversion, 8, 1, 0, {} },
        { "pair needs two units", { 'a', 0xF0, 0x9F, 0x98, 0x80 }, strictConversion, 2, 2, 1, { 'a' } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int flags = c.flags;
        const auto run = convert<UTF8, UTF16>(
            c.source, c.targetSize, [flags](const UTF8** s, const UTF8* se, UTF16** t, UTF16* te) {
                return ConvertUTF8toUTF16(s, se, t, te, flags);
            });
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.consumed, c.consumed);
        EXPECT_EQ(run.written, c.written);
    }
}

struct Utf16Case {
    const char* name;
    Units16 source;
    int flags;
    size_t targetSize;
    int code;
    long consumed;
    Units32 written32; // what ConvertUTF16toUTF32 writes
};

// The UTF-16 decoders share the pairing rules; both are checked against one
// table, the UTF-8 side through the encoder.
TEST(UnicodeConversionTest, Utf16Decoders)
{
    // A high surrogate as the very last unit is passed on with code 0 even in strict mode. When
    // some other unit follows it, strict mode stops on the high surrogate, while lenient mode
    // copies it and goes on.
    const Utf16Case cases[] = {
        { "pair", { 0xD83D, 0xDE00 }, strictConversion, 8, 0, 2, { 0x1F600 } },
        { "final lone high surrogate", { 'a', 0xD83D }, strictConversion, 8, 0, 2, { 'a', 0xD83D } },
        { "strict high then other", { 'a', 0xD83D, 'b' }, strictConversion, 8, 3, 1, { 'a' } },
        { "lenient high then other", { 0xD83D, 'b' }, lenientConversion, 8, 0, 2, { 0xD83D, 'b' } },
        { "strict lone low", { 0xDE00, 'b' }, strictConversion, 8, 3, 0, {} },
        { "lenient lone low", { 0xDE00 }, lenientConversion, 8, 0, 1, { 0xDE00 } },
        { "target full", { 'a', 'b', 'c' }, strictConversion, 2, 2, 2, { 'a', 'b' } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int flags = c.flags;
        const auto run32 = convert<UTF16, UTF32>(
            c.source, c.targetSize, [flags](const UTF16** s, const UTF16* se, UTF32** t, UTF32* te) {
                return ConvertUTF16toUTF32(s, se, t, te, flags);
            });
        EXPECT_EQ(run32.code, c.code);
        EXPECT_EQ(run32.consumed, c.consumed);
        EXPECT_EQ(run32.written, c.written32);

        // UTF-8 side: same code and position; bytes as the encoder writes them.
        Bytes expected8(c.written32.size() * 4 + 1);
        // The rows list just the UTF-32 result, so the expected bytes come from encoding that.
        // Lenient mode is needed because some rows, such as the final lone D83D, leave a surrogate
        // in written32 that strict encoding would refuse. Four bytes per unit is the longest form,
        // and the one added keeps the buffer from being empty.
        const UTF32* s32 = c.written32.data();
        UTF8* t8 = expected8.data();
        ConvertUTF32toUTF8(&s32, s32 + c.written32.size(), &t8, t8 + expected8.size(), lenientConversion);
        expected8.resize(static_cast<size_t>(t8 - expected8.data()));
        // The row that must run out of room gets a target of exactly the expected size: 'a' and
        // 'b' fill 2 bytes and 'c' finds no space. The unit count from the table would not do,
        // since a character may take several bytes.
        const size_t target8 = c.code == targetExhausted ? expected8.size() : 64;
        const auto run8 = convert<UTF16, UTF8>(
            c.source, target8, [flags](const UTF16** s, const UTF16* se, UTF8** t, UTF8* te) {
                return ConvertUTF16toUTF8(s, se, t, te, flags);
            });
        EXPECT_EQ(run8.code, c.code);
        EXPECT_EQ(run8.consumed, c.consumed);
        EXPECT_EQ(run8.written, expected8);
    }
}

struct Utf32To16Case {
    const char* name;
    Units32 source;
    int flags;
    size_t targetSize;
    int code;
    long consumed;
    Units16 written;
};

TEST(UnicodeConversionTest, Utf32ToUtf16)
{
    // Code 3 does not tell by itself where the conversion ended. A surrogate in strict mode stops
    // it at once, with consumed 1 in the second row. A value too large for a pair is dropped and
    // the rest still converted, so consumed is 3 and 'b' is in the output.
    const Utf32To16Case cases[] = {
        { "pair", { 'a', 0x1F600 }, strictConversion, 8, 0, 2, { 'a', 0xD83D, 0xDE00 } },
        { "strict surrogate stops", { 'a', 0xD800, 'b' }, strictConversion, 8, 3, 1, { 'a' } },
        { "lenient surrogate copied", { 0xD800 }, lenientConversion, 8, 0, 1, { 0xD800 } },
        { "strict too large is skipped, reported at the end", { 'a', 0x110000, 'b' }, strictConversion, 8, 3,
            3, { 'a', 'b' } },
        { "lenient too large becomes U+FFFD", { 0x110000, 'b' }, lenientConversion, 8, 0, 2,
            { 0xFFFD, 'b' } },
        { "pair needs two units", { 'a', 0x1F600 }, strictConversion, 2, 2, 1, { 'a' } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int flags = c.flags;
        const auto run = convert<UTF32, UTF16>(
            c.source, c.targetSize, [flags](const UTF32** s, const UTF32* se, UTF16** t, UTF16* te) {
                return ConvertUTF32toUTF16(s, se, t, te, flags);
            });
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.consumed, c.consumed);
        EXPECT_EQ(run.written, c.written);
    }
}

// Every lead byte against the second bytes at the edges of the legal ranges.
// Surrogates (ED A0 to ED BF) are legal here: the wide strings carry them.
TEST(UnicodeConversionTest, LeadBytesAgainstBoundarySecondBytes)
{
    struct LeadRange {
        UTF8 first, last;
        int length; // bytes of the sequence the lead byte starts
        UTF8 secondLow, secondHigh; // legal second bytes; low > high: none
    };
    // The narrowed second bytes shut out overlong forms and values that are too large: E0 needs at
    // least A0 to reach U+0800, F0 at least 90 to reach U+10000, and F4 at most 8F to stay within
    // U+10FFFF. C0 and C1 could encode nothing but ASCII, so no second byte makes them legal.
    const LeadRange ranges[] = {
        { 0x00, 0x7F, 1, 0x00, 0xFF }, // the second byte is not looked at
        { 0x80, 0xBF, 1, 1, 0 },
        { 0xC0, 0xC1, 2, 1, 0 },
        { 0xC2, 0xDF, 2, 0x80, 0xBF },
        { 0xE0, 0xE0, 3, 0xA0, 0xBF },
        { 0xE1, 0xEF, 3, 0x80, 0xBF },
        { 0xF0, 0xF0, 4, 0x90, 0xBF },
        { 0xF1, 0xF3, 4, 0x80, 0xBF },
        { 0xF4, 0xF4, 4, 0x80, 0x8F },
        { 0xF5, 0xF7, 4, 1, 0 },
        { 0xF8, 0xFB, 5, 1, 0 },
        { 0xFC, 0xFF, 6, 1, 0 },
    };
    // Holds both sides of each limit in the table, 7F and 80, 8F and 90, 9F and A0, BF and C0. A
    // limit added to the table needs its neighbours here too.
    const UTF8 seconds[] = { 0x00, 0x2F, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF };
    int leadsSeen = 0;
    for (const LeadRange& range : ranges) {
        // The counter is an int because a byte would wrap from 0xFF to 0 and the last range would
        // never end.
        for (int lead = range.first; lead <= range.last; ++lead, ++leadsSeen) {
            for (const UTF8 second : seconds) {
                SCOPED_TRACE(testing::Message() << std::hex << "lead " << lead << " second " << int(second));
                // For a one-byte lead the second byte plays no part, so the pair of limits works
                // as a flag: 00 to FF marks ASCII as legal, 1 to 0 marks a lone continuation byte
                // as illegal.
                const bool legal = range.length == 1
                    ? range.secondLow <= range.secondHigh
                    : second >= range.secondLow && second <= range.secondHigh;
                // The sequence gets its full length, so that a refusal means illegal and not cut
                // short. The remaining bytes are 0x80, a valid continuation, which leaves the lead
                // and the second byte to decide the outcome.
                Bytes sequence(static_cast<size_t>(range.length), 0x80);
                sequence[0] = static_cast<UTF8>(lead);
                if (range.length > 1)
                    sequence[1] = second;
                EXPECT_EQ(isLegalUTF8Sequence(sequence.data(), sequence.data() + sequence.size()), legal);

                const auto run = convert<UTF8, UTF32>(
                    sequence, 4, [](const UTF8** s, const UTF8* se, UTF32** t, UTF32* te) {
                        return ConvertUTF8toUTF32(s, se, t, te);
                    });
                EXPECT_EQ(run.code, legal ? conversionOK : sourceIllegal);
                EXPECT_EQ(run.consumed, legal ? range.length : 0);
                EXPECT_EQ(run.written.size(), legal ? 1u : 0u);

                // Lenient mode is needed because ED A0 counts as legal here and strict mode would
                // refuse it. The number of units written is not compared, since a four-byte
                // sequence gives two.
                const auto run16 = convert<UTF8, UTF16>(
                    sequence, 4, [](const UTF8** s, const UTF8* se, UTF16** t, UTF16* te) {
                        return ConvertUTF8toUTF16(s, se, t, te, lenientConversion);
                    });
                EXPECT_EQ(run16.code, legal ? conversionOK : sourceIllegal);
                EXPECT_EQ(run16.consumed, legal ? range.length : 0);
            }
        }
    }
    // A gap in the ranges would lower this count and leave lead bytes untested.
    EXPECT_EQ(leadsSeen, 256);
}

TEST(UnicodeConversionTest, LegalSequenceNeedsAllItsBytes)
{
    const unsigned char euro[] = { 0xE2, 0x82, 0xAC };
    EXPECT_TRUE(isLegalUTF8Sequence(euro, euro + 3));
    // E2 announces three bytes but the end pointer allows two, so the sequence is refused although
    // both bytes are valid.
    EXPECT_FALSE(isLegalUTF8Sequence(euro, euro + 2));
    const unsigned char overlong[] = { 0xC0, 0x80 };
    EXPECT_FALSE(isLegalUTF8Sequence(overlong, overlong + 2));
    const unsigned char surrogate[] = { 0xED, 0xA0, 0x80 };
    EXPECT_TRUE(isLegalUTF8Sequence(surrogate, surrogate + 3));
    EXPECT_FALSE(isLegalUTF8Sequence(euro + 3, euro + 3)); // nothing left to read
}

TEST(UnicodeConversionTest, MultiByteLength)
{
    // The sum is 1 + 2 + 3 + 4; the terminator is not counted.
    EXPECT_EQ(MultiByteLength(L"a\u00e9\u20ac\U0001F600"), 10);
    const wchar_t surrogate[] = { L'a', 0xD800, 0 };
    // Without flags the strict rules apply, and -1 reports text that cannot be encoded. Lenient
    // mode counts the surrogate as three bytes, which with the 'a' makes 4.
    EXPECT_EQ(MultiByteLength(surrogate), -1);
    EXPECT_EQ(MultiByteLength(surrogate, lenientConversion), 4);
    EXPECT_EQ(MultiByteLength(nullptr), 0);
    const wchar_t large[] = { 0x200000, static_cast<wchar_t>(-1), 0 };
    // Each of the two values counts as U+FFFD, three bytes, which agrees with what
    // ConvertUTF32toUTF8 writes for them.
    EXPECT_EQ(MultiByteLength(large), 6);
}

TEST(UnicodeConversionTest, BufferHelpersRespectTheirLimits)
{
    wchar_t wide[8];
    // The fill character shows which elements a call has left alone.
    wmemset(wide, L'#', 8);
    // Two bytes end inside the e-acute: only the "a" is decoded.
    EXPECT_EQ(CAtoWCA32("a\xc3\xa9\xe2\x82\xac", wide, 2), 1);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(wide[1], L'#'); // no terminator
    // The limit counts source bytes: 1 + 2 + 3 make 6, and the return value is the number of
    // characters they decode to.
    EXPECT_EQ(CAtoWCA32("a\xc3\xa9\xe2\x82\xac", wide, 6), 3);
    EXPECT_EQ(std::wstring(wide, 3), L"a\u00e9\u20ac");
    EXPECT_EQ(CAtoWCA32("abc", wide, 0), 0);

    char narrow[8];
    memset(narrow, '#', sizeof narrow);
    // Here the limit counts target bytes instead. 'a' and the e-acute take 3 of the 4, and the
    // euro sign would need three more.
    EXPECT_EQ(WCA32toCA(L"a\u00e9\u20ac", narrow, 4), 3); // the euro sign does not fit
    // The fourth byte still holds the fill, so neither part of the euro sign nor a terminator was
    // written.
    EXPECT_EQ(std::string(narrow, 4), "a\xc3\xa9#");

    wchar_t helped[8];
    EXPECT_EQ(AtlA2WHelper(helped, "h\xc3\xa9", 4), helped);
    EXPECT_STREQ(helped, L"h\u00e9");
    // The count covers the terminator too; the source array is as long as it.
    const wchar_t wideSource[4] = L"h\u00e9";
    char helpedA[8];
    EXPECT_EQ(AtlW2AHelper(helpedA, wideSource, 4), helpedA);
    EXPECT_STREQ(helpedA, "h\xc3\xa9");
}

TEST(UnicodeConversionTest, MallocCopies)
{
    // The caller owns each returned string and releases it with free().
    char* utf8 = makeCAfromWCA32(L"a\u00e9\U0001F600");
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "a\xc3\xa9\xf0\x9f\x98\x80");
    free(utf8);
    const wchar_t surrogate[] = { L'a', 0xDFFF, 0 };
    utf8 = makeCAfromWCA32(surrogate);
    ASSERT_NE(utf8, nullptr);
    // Text that cannot be encoded gives an allocated empty string here, not null, so it must still
    // be freed. makeUTF16fromUTF32 answers the same input with null.
    EXPECT_STREQ(utf8, "");
    free(utf8);

    // Decoding stops at the first bad sequence and keeps what came before.
    wchar_t* wide = makeWCA32fromCA("ab\xc3\xa9\xff"
                                    "cd");
    // The literal above is in two pieces because the hex escape would otherwise take in the c and
    // d that follow it.
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"ab\u00e9");
    free(wide);

    unsigned short* utf16 = makeUTF16fromUTF32(L"a\U0001F600");
    ASSERT_NE(utf16, nullptr);
    // The terminator is compared as well, so the result must be exactly 'a', the pair and a zero.
    const unsigned short expected16[] = { 'a', 0xD83D, 0xDE00, 0 };
    EXPECT_EQ(memcmp(utf16, expected16, sizeof expected16), 0);
    free(utf16);
    utf16 = makeUTF16fromUTF32(L"");
    ASSERT_NE(utf16, nullptr);
    // Empty text gives an allocated string that holds just the terminator, unlike
    // makeWCA32fromUTF16, which returns null for it at the end of this test.
    EXPECT_EQ(utf16[0], 0);
    free(utf16);
    const wchar_t tooLarge[] = { 0x110000, 0 };
    EXPECT_EQ(makeUTF16fromUTF32(tooLarge), nullptr);
    EXPECT_EQ(makeUTF16fromUTF32(surrogate), nullptr);

    const unsigned short source16[] = { 0x61, 0xD83D, 0xDE00, 0 };
    wide = makeWCA32fromUTF16(source16);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(wide[1], 0x1F600);
    EXPECT_EQ(wide[2], 0);
    free(wide);
    // The lone low surrogate ends the decoding: the 'a' before it is kept and the 'b' after it is
    // lost. A null result therefore cannot be used to detect broken input.
    const unsigned short broken16[] = { 0x61, 0xDE00, 0x62, 0 };
    wide = makeWCA32fromUTF16(broken16);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"a");
    free(wide);
    const unsigned short empty16[] = { 0 };
    EXPECT_EQ(makeWCA32fromUTF16(empty16), nullptr);
}

// File names may hold bytes that are not UTF-8, and they have to come back unchanged or the file
// could not be found again. Each such byte is decoded to 0xDC00 plus its value, so E9 becomes
// U+DCE9, and encoding turns that back into the single byte E9.
TEST(UnicodeConversionTest, FileSystemNamesRoundTripByteForByte)
{
    struct Case {
        const char* name;
        std::string bytes;
        // The encoded surrogate row shows why surrogate forms are not decoded as text here. ED B2
        // 80 would give U+DC80, which already stands for the byte 80, so encoding would return one
        // byte instead of three. Its bytes are therefore mapped one by one.
        std::wstring text;
    } cases[] = {
        { "UTF-8", "caf\xC3\xA9/\xF0\x9F\x98\x80", L"caf\u00e9/\U0001F600" },
        { "Latin-1", "caf\xE9.tmp", std::wstring(L"caf") + wchar_t(0xDCE9) + L".tmp" },
        { "lone byte", "\xFF", std::wstring(1, wchar_t(0xDCFF)) },
        { "cut sequence", "a\xE2\x82", std::wstring(L"a") + wchar_t(0xDCE2) + wchar_t(0xDC82) },
        { "overlong", "\xC0\xAF", std::wstring { wchar_t(0xDCC0), wchar_t(0xDCAF) } },
        { "encoded surrogate", "\xED\xB2\x80",
            std::wstring { wchar_t(0xDCED), wchar_t(0xDCB2), wchar_t(0xDC80) } },
        { "above U+10FFFF", "\xF4\x90\x80\x80",
            std::wstring { wchar_t(0xDCF4), wchar_t(0xDC90), wchar_t(0xDC80), wchar_t(0xDC80) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name never decodes to more characters than it has bytes, so its byte count is enough
        // room. The call returns the number of characters written, and the string is cut to that.
        std::wstring decoded(c.bytes.size(), L'\0');
        decoded.resize(size_t(DecodeFileSystemName(c.bytes.data(), c.bytes.size(), &decoded[0])));
        EXPECT_EQ(decoded, c.text);
        char* encoded = makeFileSystemNameFromWCA32(decoded.c_str());
        ASSERT_NE(encoded, nullptr);
        EXPECT_EQ(std::string(encoded), c.bytes);
        free(encoded);
    }

    // Nothing but U+DC80..U+DCFF stands for a byte.
    for (const wchar_t bad : { wchar_t(0xDC7F), wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000) }) {
        const wchar_t text[] = { L'a', bad, 0 };
        // One bad character spoils the whole name, even though the 'a' before it could be encoded:
        // the length is -1 and no string is made.
        EXPECT_EQ(FileSystemNameLength(text), -1);
        EXPECT_EQ(makeFileSystemNameFromWCA32(text), nullptr);
    }
}

TEST(UnicodeConversionTest, WideNumbers)
{
    // The prefix picks the base, so 010 is octal 8 and 0x1A is 26. Leading blanks are skipped,
    // reading stops at the first character that is no digit, and text without digits gives 0.
    struct {
        const wchar_t* text;
        int value;
    } const toInt[] = { { L"42", 42 }, { L"010", 8 }, { L"0x1A", 26 }, { L"  -7z", -7 }, { L"abc", 0 } };
    for (const auto& c : toInt) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(_wtoi(c.text), c.value);
    }

    // A minus sign appears in base 10 alone. The other bases print the 32-bit pattern as unsigned,
    // so -1 is ffffffff in base 16.
    struct {
        int value;
        int radix;
        const wchar_t* text;
    } const toText[] = { { -5, 10, L"-5" }, { 255, 16, L"ff" }, { 8, 8, L"10" }, { -1, 16, L"ffffffff" },
        { -2147483647 - 1, 10, L"-2147483648" }, { -1, 8, L"37777777777" } };
    for (const auto& c : toText) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The longest texts in the table, -2147483648 and 37777777777, have 11 characters each and
        // need a twelfth element for the terminator.
        wchar_t buffer[12];
        EXPECT_EQ(_itow(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text);
    }
    wchar_t buffer[12];
    // An unsupported radix and a missing buffer are both reported by a null result.
    EXPECT_EQ(_itow(5, buffer, 2), nullptr);
    EXPECT_EQ(_itow(5, nullptr, 10), nullptr);

    EXPECT_EQ(_wcstof(L"x"), 0.0f);
}

TEST(UnicodeConversionTest, WideFloatsReadTheDotUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    // strtod follows the locale and stops at the dot. If it returned 1.5, the checks below would
    // pass without proving anything about the comma.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0); // the locale really is active
    EXPECT_FLOAT_EQ(_wcstof(L" 1.5x"), 1.5f);
    // The comma ends the number, although the active locale would read it as the decimal sign.
    EXPECT_FLOAT_EQ(_wcstof(L"1,5"), 1.0f);
}

TEST(UnicodeConversionTest, WaccessReachesTheFileByItsUtf8Name)
{
    const CAtlString dir(qgetenv("TMPDIR").constData());
    const CAtlString path = dir + L"/acc\u00e8s.txt";
    // Mode 0 asks just whether the file exists. It must be missing at first, or the second check
    // would prove nothing.
    EXPECT_NE(_waccess(path, 0), 0);
    const CAtlStringA utf8(path.GetString());
    // The file is created under its UTF-8 bytes and looked up by its wide name, so the lookup
    // succeeds only if both encode the e-grave alike.
    FILE* f = fopen(utf8.GetString(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(_waccess(path, 0), 0);
    remove(utf8.GetString());
}

TEST(UnicodeConversionTest, AtlConversionsAreIdentities)
{
    const wchar_t* text = L"same";
    // Pointers are compared here, not text: no copy is made, so the result is valid just as long
    // as the argument.
    EXPECT_EQ(T2COLE(text), text);
    EXPECT_EQ(OLE2CW(text), text);
    wchar_t buffer[] = L"x";
    EXPECT_EQ(W2OLE(buffer), buffer);
    EXPECT_EQ(ocslen(L"abc"), 3u);
}

} // namespace

// The fast decoder against the reference: the same code, the same stopping
// points and the same characters, and nothing written past what it reports.
// Buffers are sized exactly, so a read past either end shows under
// AddressSanitizer.
namespace {

struct DecodeOutcome {
    int code;
    long consumed;
    // Holds the whole buffer, including the part the decoder did not report as written.
    std::vector<UTF32> target;
    long written;
};

template <typename Decode> DecodeOutcome decodeWith(Decode decode, const Bytes& source, size_t targetSize)
{
    auto heapSource = std::make_unique<UTF8[]>(source.size());
    std::copy(source.begin(), source.end(), heapSource.get());
    // No sequence decodes to 0xDEADBEEF, so untouched elements stay recognisable. As both runs
    // start from the same fill, comparing whole buffers also catches a write past the reported
    // end.
    std::vector<UTF32> target(targetSize, 0xDEADBEEFu);
    const UTF8* src = heapSource.get();
    UTF32* dst = target.data();
    const int code = decode(&src, heapSource.get() + source.size(), &dst, target.data() + targetSize);
    return { code, static_cast<long>(src - heapSource.get()), target,
        static_cast<long>(dst - target.data()) };
}

void expectSameDecoding(const Bytes& source, size_t targetSize)
{
    // The scalar result sets the expectation, and each other form then runs on fresh buffers with
    // the same bytes and the same room.
    const DecodeOutcome reference = decodeWith(unicodekernels::convertUtf8ToUtf32Scalar, source, targetSize);
    std::string hex;
    for (UTF8 byte : source) {
        // Two hex digits, a blank and the terminator fill the four elements.
        char piece[4];
        snprintf(piece, sizeof piece, "%02X ", byte);
        hex += piece;
    }
    SCOPED_TRACE("source " + hex + " target " + std::to_string(targetSize));
    using Decode = int (*)(const UTF8**, const UTF8*, UTF32**, UTF32*);
    std::vector<std::pair<const char*, Decode>> forms
        = { { "exported", ConvertUTF8toUTF32 }, { "fast", unicodekernels::convertUtf8ToUtf32Fast },
              { "sse2", unicodekernels::convertUtf8ToUtf32Sse2 } };
    // The AVX2 and AVX-512 forms join the list just where they are reported available, because
    // running instructions the processor lacks would end the test program.
    if (unicodekernels::avx2FormAvailable())
        forms.emplace_back("avx2", unicodekernels::convertUtf8ToUtf32Avx2);
    if (unicodekernels::avx512FormAvailable())
        forms.emplace_back("avx512", unicodekernels::convertUtf8ToUtf32Avx512);
    for (const auto& [name, decode] : forms) {
        SCOPED_TRACE(name);
        const DecodeOutcome fast = decodeWith(decode, source, targetSize);
        // A failed ASSERT returns from this function but not from its caller, which is why the
        // callers look at HasFatalFailure().
        ASSERT_EQ(fast.code, reference.code);
        ASSERT_EQ(fast.consumed, reference.consumed);
        ASSERT_EQ(fast.written, reference.written);
        ASSERT_EQ(fast.target, reference.target);
    }
}

// Pieces that random text is made of: ASCII, every legal length, and the
// sequences the rules refuse or that are cut short.
const std::vector<Bytes>& decoderPieces()
{
    // The order matters: the random test draws mostly from the front of the list and repeats the
    // first three entries to make ASCII runs. Sequences that are to stay rare belong at the end.
    static const std::vector<Bytes> pieces = {
        { 'a' },
        { 'Z' },
        { ' ' },
        { 0x00 },
        { 0x7F },
        { 0xC3, 0xA9 },
        { 0xC2, 0x80 },
        { 0xDF, 0xBF },
        { 0xE4, 0xB8, 0xAD },
        { 0xE0, 0xA0, 0x80 },
        { 0xEF, 0xBF, 0xBF },
        { 0xED, 0xA0, 0x80 },
        { 0xF0, 0x9F, 0x98, 0x80 },
        { 0xF4, 0x8F, 0xBF, 0xBF },
        { 0x80 },
        { 0xBF },
        { 0xC0, 0x80 },
        { 0xC1, 0xBF },
        { 0xE0, 0x80, 0x80 },
        { 0xE2, 0x82 },
        { 0xC3 },
        { 0xF0, 0x8F, 0xBF, 0xBF },
        { 0xF4, 0x90, 0x80, 0x80 },
        { 0xF5, 0x80, 0x80, 0x80 },
        { 0xF8, 0x88, 0x80, 0x80, 0x80 },
        { 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80 },
        { 0xFE },
        { 0xFF },
        { 0xC3, 0x41 },
        { 0xE4, 0xB8, 0x41 },
    };
    return pieces;
}

} // namespace

TEST(UnicodeConversionTest, FastDecoderMatchesReferenceAtEveryLengthAndPosition)
{
    // ASCII and mixed bases of every length around the 16-, 32- and 64-byte
    // blocks, each with each hostile piece at each position; in the mixed
    // bases the two- and three-byte sequences cross every block boundary,
    // and a piece put inside one of them cuts it.
    const Bytes hostile[] = { { 0x80 }, { 0xC0, 0x80 }, { 0xE2, 0x82 }, { 0xFF }, { 0xED, 0xA0, 0x80 },
        { 0xF0, 0x9F, 0x98, 0x80 }, { 0xC3, 0xA9 }, { 0x00 }, { 0xE0, 0x80, 0x80 }, { 0xE0, 0xA0, 0x80 },
        { 0xC3 }, { 0xC1, 0xBF }, { 0xE0, 0x9F, 0xBF }, { 0xF0, 0x8F, 0xBF, 0xBF },
        { 0xF4, 0x90, 0x80, 0x80 }, { 0xF5, 0x80, 0x80, 0x80 }, { 0xE4, 0xB8, 0x41 }, { 0xBF, 0xBF } };
    // The pattern is 13 bytes long and shares no factor with 16, 32 or 64, so each repeat meets
    // the block boundaries at another point.
    const Bytes mixedPattern = { 'a', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 'b', 'c', 0xDF, 0xBF, 0xEF, 0xBF, 0xBF };
    for (size_t phase = 0; phase < 4; ++phase) {
        for (size_t length = 0; length <= 70; ++length) {
            // Mixed bases start with phase - 1 ASCII bytes, so that the
            // sequences fall differently.
            Bytes base(length);
            for (size_t i = 0; i < length; ++i) {
                // Phase 0 is pure ASCII. In phase 3, i = 0 and 1 give letters and i = 2 starts the
                // pattern at index 0. Testing i + 1 < phase first also keeps the unsigned i + 1 -
                // phase from wrapping below zero.
                base[i] = phase == 0 || i + 1 < phase ? static_cast<UTF8>('a' + i % 26)
                                                      : mixedPattern[(i + 1 - phase) % mixedPattern.size()];
            }
            expectSameDecoding(base, length);
            // Half the room lets a run end for lack of target space as well.
            expectSameDecoding(base, length / 2);
            for (const Bytes& bad : hostile) {
                for (size_t at = 0; at <= length; ++at) {
                    Bytes text = base;
                    text.insert(text.begin() + static_cast<long>(at), bad.begin(), bad.end());
                    expectSameDecoding(text, text.size());
                    // In the ASCII base, at characters come before the piece, so the target is
                    // full just as the decoder reaches it. Each form must then choose between a
                    // full target and a bad sequence as the reference does.
                    expectSameDecoding(text, at);
                    // Without this check one defect would be reported again for thousands of
                    // combinations.
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

TEST(UnicodeConversionTest, FastDecoderMatchesReferenceOnRandomText)
{
    const std::vector<Bytes>& pieces = decoderPieces();
    // The fixed seed repeats the same texts on each run with the same C library, so a failure can
    // be reproduced.
    std::srand(17);
    for (int round = 0; round < 20000; ++round) {
        Bytes text;
        // One round in ten aims at up to 299 bytes, the others at up to 69. Whole pieces are
        // appended, so the text may end up a little longer than wanted.
        const size_t wanted = static_cast<size_t>(std::rand() % (round % 10 == 0 ? 300 : 70));
        // Mostly valid text, so that decoding gets far before it stops.
        const int validPieces = 15;
        while (text.size() < wanted) {
            const bool anyPiece = std::rand() % 40 == 0;
            const size_t index
                = static_cast<size_t>(std::rand() % (anyPiece ? int(pieces.size()) : validPieces));
            // Repeating the first three pieces up to 20 times gives ASCII runs that can fill a
            // 16-byte block.
            const int repeat = index < 3 ? 1 + std::rand() % 20 : 1;
            for (int r = 0; r < repeat; ++r)
                text.insert(text.end(), pieces[index].begin(), pieces[index].end());
        }
        // About a quarter of the rounds get a random room between 0 and the text size; the added 1
        // also avoids a division by zero for empty text. The rest get one unit per byte, which is
        // enough for whatever the text decodes to.
        const size_t targetSize
            = std::rand() % 4 == 0 ? static_cast<size_t>(std::rand()) % (text.size() + 1) : text.size();
        expectSameDecoding(text, targetSize);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
