/*
 * Compares the searches of OrvanSaxScan.h with a plain scan that passes over comments and CDATA
 * sections one byte at a time. Fixed texts cover the edges of the markers, and random texts from a
 * fixed seed cover mixtures of them. Each text goes through the same helper, which expects both
 * scans to return the same index, or the text's size when nothing is found.
 */
#include "OrvanSaxScan.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace orvansax;

namespace {

// The scan as first written, one byte at a time with two trackers: what
// the searches built on memchr and memmem must answer.
template <class Wanted> size_t ScanByteByByte(const char* data, size_t end, size_t pos, Wanted wanted)
{
    bool inComment = false;
    bool inCdata = false;
    for (; pos < end; ++pos) {
        if (inComment) {
            if (HasAtWithMore(data, end, pos, "-->", 3)) {
                inComment = false;
                // Two here and one from the loop step pass the three bytes of "-->", so its '>' is
                // never tested as a wanted byte.
                pos += 2;
            }
            continue;
        }
        if (inCdata) {
            if (HasAtWithMore(data, end, pos, "]]>", 3)) {
                inCdata = false;
                pos += 2;
            }
            continue;
        }
        if (data[pos] == '<') {
            if (HasAtWithMore(data, end, pos, "<!--", 4)) {
                inComment = true;
                // Moves past the whole opener, so its dashes can't also close the comment: in
                // "<!-->x<y-->z<" the comment runs to the "-->" at 8, and a search for '<' from 0
                // returns 12.
                pos += 3;
                continue;
            }
            if (HasAtWithMore(data, end, pos, "<![CDATA[", 9)) {
                inCdata = true;
                pos += 8;
                continue;
            }
        }
        if (wanted(data[pos]))
            return pos;
    }
    return end;
}

// Every search from every start, against the byte-by-byte scan.
void ExpectScansAgree(const std::string& text)
{
    SCOPED_TRACE(text);
    const char* data = text.data();
    const size_t end = text.size();
    // Starts run to one past the end, where the answer must still be end.
    for (size_t pos = 0; pos <= end + 1; ++pos) {
        for (const char wanted : { '<', '>', '"', '?', '-', ']' }) {
            const auto is = [wanted](char c) { return c == wanted; };
            ASSERT_EQ(FindVisibleByte(data, end, pos, wanted), ScanByteByByte(data, end, pos, is))
                << "byte " << wanted << " from " << pos;
        }
        const auto endsName = [](char c) { return IsWhitespace(c) || c == '/' || c == '>'; };
        ASSERT_EQ(FindVisible(data, end, pos, endsName), ScanByteByByte(data, end, pos, endsName)) << pos;
        const auto visible = [](char c) { return !IsWhitespace(c); };
        ASSERT_EQ(SkipWhitespace(data, end, pos), ScanByteByByte(data, end, pos, visible)) << pos;
    }
}

} // namespace

TEST(OrvanSaxScan, FindsWhatTheByteByByteScanFinds)
{
    const std::vector<std::string> cases = {
        "",
        "<",
        "<a>",
        "text <b>",
        "<!---->x<",
        "<!--",
        "<!-- -->",
        "<!-- --><",
        "<!-->x<y-->z<",
        "<!-- - -- --->a<",
        "<!-- <a> -->\"<",
        "<![CDATA[",
        "<![CDATA[]]>",
        "<![CDATA[]]>x",
        "<![CDATA[<a>]]]]><b>",
        "<![CDATA[ <!-- ]]> --> <",
        "<!-- <![CDATA[ --> ]]> <",
        "<![CDATA[x]]",
        "<!--x--",
        "<!-",
        "<![CDATA",
        "a=\"1\" b='2'?> <c/>",
        "<?xml version=\"1.0\"?><r>",
        " \t\r\n<x",
        std::string("a\0<b", 4),
        std::string(1000, 'x') + "<" + std::string(1000, 'y'),
    };
    for (const std::string& text : cases)
        ExpectScansAgree(text);

    // Short texts of the bytes the rules turn on, in every order chance gives.
    std::mt19937 random(17);
    const std::string alphabet = "<!-[CDAT]>?\" x";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        ExpectScansAgree(text);
        // The ASSERT in the helper leaves only the helper, so the loop checks for itself and stops
        // at the first text that differs.
        if (HasFailure())
            return;
    }
}
