// The response system's text utilities on text from outside: UTF-8 decoding
// (against ICU alone), Base64 decoding (and back), URN splitting, tokenising, tag lists, white space, XML
// escaping, brace doubling for XQuery and the HTTP header block. The input is up to four texts cut at NUL:
// the text, the delimiters, a header name and value. Regex stays out: ICU's matcher is not bounded in time
// here.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Header.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"

#include <cstring>
#include <unicode/ustring.h>

using namespace Voxtal;

namespace {

StringBuffer Utf16(const std::string& bytes)
{
    return UTF8to16(bytes.data(), 0, static_cast<int>(bytes.size()));
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0;
}

StringBuffer WithoutChar(const StringBuffer& text, char16_t c)
{
    StringBuffer out;
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.charAt(i) != c)
            out.append(text.charAt(i));
    return out;
}

// Every run of the character is of even length.
bool RunsAreEven(const StringBuffer& text, char16_t c)
{
    int32_t run = 0;
    for (int32_t i = 0; i <= text.length(); ++i) {
        if (i < text.length() && text.charAt(i) == c) {
            ++run;
            continue;
        }
        if (run % 2 != 0)
            return false;
        run = 0;
    }
    return true;
}

void CheckEscaped(const StringBuffer& escaped)
{
    // Only printable ASCII, markup only as references.
    for (int32_t i = 0; i < escaped.length(); ++i) {
        const char16_t c = escaped.charAt(i);
        FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
        FUZZ_CHECK(c != u'<' && c != u'>' && c != u'"' && c != u'\'');
        if (c == u'&')
            FUZZ_CHECK(escaped.indexOf(char16_t(u';'), i) > i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 4);
    StringBuffer text = Utf16(parts[0]);
    const char16_t* t = text.getTerminatedBuffer();

    // ASCII widened in blocks changes nothing: ICU alone gives the same text,
    // or fails where the decoder gives the empty text.
    {
        std::u16string alone(parts[0].size() + 1, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        int32_t written = 0;
        u_strFromUTF8(&alone[0], static_cast<int32_t>(alone.size()), &written, parts[0].data(),
            static_cast<int32_t>(parts[0].size()), &status);
        if (U_FAILURE(status))
            FUZZ_CHECK(text.isEmpty());
        else
            FUZZ_CHECK(text == icu::UnicodeString(alone.data(), written));
    }

    // Base64: what decodes encodes canonically and decodes to the same bytes;
    // the raw input survives a round trip.
    const ByteBuffer decoded = Decode64(t);
    StringBuffer again = Encode64(decoded, 0, -1, 0);
    const ByteBuffer redecoded = Decode64(again.getTerminatedBuffer());
    FUZZ_CHECK(*redecoded.Length == *decoded.Length);
    FUZZ_CHECK(*decoded.Length == 0
        || std::memcmp(static_cast<const unsigned char*>(decoded),
               static_cast<const unsigned char*>(redecoded), static_cast<size_t>(*decoded.Length))
            == 0);
    if (size > 0 && size < 1 << 20) {
        const ByteBuffer raw(data, 0, static_cast<int>(size));
        StringBuffer encoded = Encode64(raw, 0, -1, 0);
        const ByteBuffer back = Decode64(encoded.getTerminatedBuffer());
        FUZZ_CHECK(*back.Length == static_cast<int>(size));
        FUZZ_CHECK(std::memcmp(static_cast<const unsigned char*>(back), data, size) == 0);
        StringBuffer broken = Encode64(raw, 0, -1, 76);
        (void)broken;
    }

    // URN: the parts are what lies between the first two colons and after.
    StringBuffer middle(u"unchanged"), rest(u"unchanged");
    if (SplitUrn(t, middle, rest)) {
        const int32_t first = text.indexOf(char16_t(u':'));
        StringBuffer joined(text.tempSubString(0, first + 1));
        joined.append(middle).append(char16_t(u':')).append(rest);
        FUZZ_CHECK(joined == text);
        FUZZ_CHECK(rest.length() > 0 && middle.indexOf(char16_t(u':')) < 0);
    } else {
        FUZZ_CHECK(middle == StringBuffer(u"unchanged") && rest == StringBuffer(u"unchanged"));
    }

    // Tokens with one delimiter join back to the text (less a final one).
    StringBuffer delimiters = Utf16(parts[1]);
    StringList tokens;
    const int count = Tokenize(t, tokens, delimiters.getTerminatedBuffer());
    FUZZ_CHECK(count == *tokens.Count);
    if (delimiters.length() == 1 && text.length() > 0) {
        StringBuffer joined;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                joined.append(delimiters.charAt(0));
            joined.append(tokens[i]);
        }
        if (text.charAt(text.length() - 1) == delimiters.charAt(0))
            joined.append(delimiters.charAt(0));
        FUZZ_CHECK(joined == text);
    }

    // White space: no run, no end, no other space character; a fixed point.
    StringBuffer normal = NormalizeWhitespace(t);
    for (int32_t i = 0; i < normal.length(); ++i) {
        const char16_t c = normal.charAt(i);
        FUZZ_CHECK(c == u' ' || !IsSpace(c));
        if (c == u' ')
            FUZZ_CHECK(i > 0 && i + 1 < normal.length() && normal.charAt(i + 1) != u' ');
    }
    FUZZ_CHECK(NormalizeWhitespace(normal.getTerminatedBuffer()) == normal);

    // Tag lists: the normal form is a fixed point; split and join agree.
    StringBuffer tags = Tags::NormalizeWhitespace(t);
    FUZZ_CHECK(Tags::NormalizeWhitespace(tags.getTerminatedBuffer()) == tags);
    StringList split;
    const int tagCount = Tags::SplitBetweenTags(t, split);
    FUZZ_CHECK(tagCount == *split.Count);
    for (int i = 0; i < tagCount; ++i) {
        FUZZ_CHECK(split[i].length() > 0);
        StringList within;
        Tags::SplitWithinTag(split[i].getTerminatedBuffer(), within);
        Tags::JoinWithinTag(within);
    }
    StringBuffer joinedTags = Tags::JoinBetweenTags(split);
    StringList resplit;
    FUZZ_CHECK(Tags::SplitBetweenTags(joinedTags.getTerminatedBuffer(), resplit) == tagCount);

    // XML escaping: nothing XML cannot carry, no markup.
    CheckEscaped(SafeForXml(t));
    DJB2Hash(t);

    // Braces doubled: the rest unchanged, every run even.
    const StringBuffer braces = DoubleBracesForXQuery(t);
    FUZZ_CHECK(RunsAreEven(braces, u'{') && RunsAreEven(braces, u'}'));
    FUZZ_CHECK(WithoutChar(WithoutChar(braces, u'{'), u'}') == WithoutChar(WithoutChar(text, u'{'), u'}'));

    // The header block: CR LF only where lines end, or nothing at all.
    StringBuffer name = Utf16(parts[2]);
    StringBuffer value = Utf16(parts[3]);
    Header::Collection headers;
    headers.AddAnother(Header(name.getTerminatedBuffer(), value.getTerminatedBuffer()));
    headers.AddAnother(Header(u"Host", u"127.0.0.1"));
    ByteBuffer wire;
    const int written = headers.Write(wire, 0, true);
    FUZZ_CHECK(written >= 0);
    if (written > 0) {
        const unsigned char* bytes = wire;
        FUZZ_CHECK(written >= 4 && std::memcmp(bytes + written - 4, "\r\n\r\n", 4) == 0);
        int lineEnds = 0;
        for (int i = 0; i < written - 2; ++i) {
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                FUZZ_CHECK(bytes[i] == '\r' && bytes[i + 1] == '\n');
                ++lineEnds;
                ++i;
            }
        }
        FUZZ_CHECK(lineEnds == 2);
    }
    return 0;
}
