/*
 * Text helpers for Base64, hashes, identifiers, XML escaping, white space, tags, splitting,
 * regular expressions and reading a file. The functions that build long results ask a StringBuffer
 * for raw room sized in advance, write through a pointer, then release the buffer with the length
 * really written. Input that cannot be handled, such as a size beyond 32 bits or a pattern that
 * does not compile, comes back as an empty result or false. Tag splitting and joining both run
 * each piece through the same normalisation, so the two agree on spacing and separators.
 */
#include "Voxtal/TextUtilities.h"

#include "RegularFileBytes.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/StringList.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unicode/fmtable.h>
#include <unicode/regex.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unistd.h>
#include <uuid/uuid.h>

namespace Voxtal {

namespace {

// The position of a character is its six-bit value. Value64 is the inverse and has to change
// together with this table.
const char kAlphabet64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const char16_t* textOrEmpty(const char16_t* text)
{
    return text ? text : u"";
}

bool isWhite(char16_t c)
{
    // The no-break space counts as white here, so normalising turns it into an ordinary space.
    return c == u' ' || c == u'\u00A0' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Index into SAFE_EQUIVS, or -1.
int entityOf(char16_t c)
{
    // The numbers have to follow the order of SAFE_EQUIVS and SAFE_EQUIVS_LEN, which SafeForXml
    // indexes with them.
    switch (c) {
    case u'<':
        return 0;
    case u'>':
        return 1;
    case u'&':
        return 2;
    case u'\'':
        return 3;
    case u'"':
        return 4;
    default:
        return -1;
    }
}

bool needsEscape(char16_t c)
{
    // Tabs and line breaks fall below 0x20 and are escaped too; apart from the five entities, only
    // printable ASCII passes unchanged.
    return c < 0x20 || c > 0x7E || entityOf(c) >= 0;
}

// What XML 1.0 allows as a single unit: tab, LF, CR and the BMP outside the
// surrogates, U+FFFE and U+FFFF.
bool xmlCharacter(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return !U16_IS_SURROGATE(c) && c != 0xFFFE && c != 0xFFFF;
}

// "&#x", at least four uppercase hexadecimal digits, ";".
char16_t* writeReference(char16_t* out, uint32_t codePoint)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    // Roomy enough, as a code point has at most six hexadecimal digits.
    char16_t hex[8];
    int n = 0;
    // Digits come out lowest first and are written back in reverse. For 0xE9 the array holds 9, E,
    // then the padding 0, 0, which reads "&#x00E9;". Testing at the end of the loop gives zero a
    // digit as well.
    do {
        hex[n++] = digits[codePoint & 0xF];
        codePoint >>= 4;
    } while (codePoint != 0);
    while (n < 4)
        hex[n++] = u'0';
    *out++ = u'&';
    *out++ = u'#';
    *out++ = u'x';
    while (n > 0)
        *out++ = hex[--n];
    *out++ = u';';
    return out;
}

// One pass for one brace: a pair stays, a single brace gets its twin.
StringBuffer CheckAndDoubleChar(const StringBuffer& text, char16_t brace)
{
    const int32_t n = text.length();
    StringBuffer result;
    if (text.indexOf(brace) < 0)
        return text;
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text.charAt(i);
        if (c != brace) {
            result.append(c);
            continue;
        }
        result.append(brace).append(brace);
        // The second brace of a pair is already written, so it is skipped. Three braces in a row
        // count as a pair and a single one and become four; text that is already doubled does not
        // change.
        if (i + 1 < n && text.charAt(i + 1) == brace)
            ++i;
    }
    result.getTerminatedBuffer();
    return result;
}

StringBuffer joinTags(const StringList& items, const char16_t* separator)
{
    StringBuffer result;
    // An item that normalises to nothing still gets its separator, whereas splitTags drops such
    // items.
    for (int i = 0; i < *items.Count; ++i) {
        if (i > 0)
            result.append(separator, -1);
        result.append(Tags::NormalizeWhitespace(items[i]));
    }
    result.getTerminatedBuffer();
    return result;
}

int splitTags(const char16_t* text, StringList& out, const char16_t* separator)
{
    StringList tokens;
    Tokenize(text, tokens, separator);
    int appended = 0;
    for (int i = 0; i < *tokens.Count; ++i) {
        const StringBuffer tag = Tags::NormalizeWhitespace(tokens[i]);
        // Pieces made only of white space or separators are dropped and not counted. Entries
        // already in the list stay, so the result is the number added and not the size of the
        // list.
        if (!tag.isEmpty()) {
            out.Add(tag);
            ++appended;
        }
    }
    return appended;
}

void reportParseError(const icu::UnicodeString& pattern, const UParseError& error)
{
    icu::UnicodeString before(error.preContext);
    icu::UnicodeString after(error.postContext);
    // ICU's regular expressions give the position only: take the context
    // from the pattern, as much as a parse error would hold.
    if (before.isEmpty() && after.isEmpty() && error.offset >= 0) {
        int32_t at = 0;
        for (int32_t line = 1; line < error.line && at >= 0; ++line) {
            at = pattern.indexOf(char16_t(u'\n'), at);
            at = at >= 0 ? at + 1 : -1;
        }
        if (at >= 0 && at + error.offset <= pattern.length()) {
            at += error.offset;
            // One less than ICU's constant, which includes the terminating null of its context
            // arrays.
            const int32_t context = U_PARSE_CONTEXT_LEN - 1;
            const int32_t from = at > context ? at - context : 0;
            before = pattern.tempSubStringBetween(from, at);
            after = pattern.tempSubString(at, context);
        }
    }
    const icu::Formattable arguments[4] = {
        icu::Formattable(FormatInteger(error.line, FormattingStyles::Standard)),
        icu::Formattable(FormatInteger(error.offset, FormattingStyles::Standard)),
        icu::Formattable(before),
        icu::Formattable(after),
    };
    const StringBuffer line = MessageFormat(
        u"Regular expression parse error at line {0} position {1}: \"{2}\": {3}", arguments, 4);
    const ByteBuffer bytes = UTF16to8(line);
    // Handing printf a null pointer for %s is undefined, so a conversion that yields no bytes
    // prints as an empty string.
    std::fprintf(stderr, "%s\n", static_cast<const char*>(bytes) ? static_cast<const char*>(bytes) : "");
}

// The compiled pattern, or null after reporting why it did not compile.
std::unique_ptr<icu::RegexPattern> compile(const icu::UnicodeString& pattern)
{
    UParseError error {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, 0, error, status));
    if (U_FAILURE(status)) {
        reportParseError(pattern, error);
        return nullptr;
    }
    return compiled;
}

} // namespace

int Value64(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    // Covers '=', white space and the terminating null alike, which is how Decode64 finds the end
    // of its input.
    return -1;
}

StringBuffer Encode64(const ByteBuffer& data, int offset, int length, int lineLength)
{
    StringBuffer result;
    const int available = *data.Length;
    if (offset < 0 || offset > available || length < -1)
        return result;
    // A length of -1 asks for everything from the offset to the end.
    if (length == -1)
        length = available - offset;
    // Compared by subtraction, since offset plus length could overflow an int.
    if (length == 0 || length > available - offset)
        return result;
    const unsigned char* bytes = static_cast<const unsigned char*>(data) + offset;
    // Rounds up to whole groups of three bytes: 4 bytes make 2 groups and so 8 characters. The sum
    // is done in 64 bits because the result may not fit in 32.
    const int64_t groups = (static_cast<int64_t>(length) + 2) / 3;
    // At most one break per group.
    const int64_t capacity = groups * 4 + (lineLength > 0 ? groups * 2 : 0);
    if (capacity >= INT32_MAX - 1)
        return result;
    char16_t* out = result.getBuffer(static_cast<int32_t>(capacity) + 1);
    if (!out)
        return StringBuffer();
    int32_t written = 0;
    for (int i = 0; i < length; i += 3) {
        if (lineLength > 0 && written % lineLength == 0) {
            out[written++] = u'\r';
            out[written++] = u'\n';
        }
        const int left = length - i;
        // Up to three bytes are packed into 24 bits and cut into four six-bit values, with zeros
        // for missing bytes. The single byte 0x4D gives 19 and 16, then two padding signs: "TQ==".
        const uint32_t group = (static_cast<uint32_t>(bytes[i]) << 16)
            | (left > 1 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out[written++] = kAlphabet64[(group >> 18) & 63];
        out[written++] = kAlphabet64[(group >> 12) & 63];
        out[written++] = left > 1 ? kAlphabet64[(group >> 6) & 63] : u'=';
        out[written++] = left > 2 ? kAlphabet64[group & 63] : u'=';
    }
    result.releaseBuffer(written);
    result.getTerminatedBuffer();
    return result;
}

ByteBuffer Decode64(const char16_t* text)
{
    if (!text)
        return ByteBuffer();
    int64_t n = 0;
    // Only the leading run of alphabet characters is decoded; whatever follows the first other
    // character is ignored.
    while (Value64(text[n]) >= 0)
        ++n;
    // Whole bytes only: 4 characters give 3 bytes, 3 give 2, 2 give 1, and a lone character gives
    // none.
    const int64_t size = n * 6 / 8;
    if (size <= 0 || size >= INT32_MAX - 1)
        return ByteBuffer();
    ByteBuffer result(static_cast<int>(size));
    unsigned char* out = result;
    uint32_t bits = 0;
    int count = 0;
    int64_t written = 0;
    for (int64_t i = 0; i < n; ++i) {
        bits = (bits << 6) | static_cast<uint32_t>(Value64(text[i]));
        count += 6;
        // At least eight bits are waiting, so the top eight go out and the rest are kept for the
        // next round. For "TQ" the bits are 19 * 64 + 16 = 1232 with 12 waiting; shifted by 4 that
        // is 77, or 0x4D, and the last four bits are dropped.
        if (count >= 8) {
            count -= 8;
            out[written++] = static_cast<unsigned char>(bits >> count);
            bits &= (1u << count) - 1;
        }
    }
    return result;
}

StringBuffer MD5(const unsigned char* data, int offset, int length)
{
    // The end of the data is not known here: the caller must make sure that length bytes can be
    // read from the offset on.
    if (offset < 0 || length < 0 || (!data && length > 0))
        return StringBuffer();
    static const unsigned char nothing = 0;
    // Gives the digest a valid address when there is no data, so that null with length 0 yields
    // the hash of no bytes.
    const unsigned char* from = data ? data + offset : &nothing;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(from, static_cast<size_t>(length), digest, &size, EVP_md5(), nullptr) != 1 || size != 16)
        return StringBuffer();
    static const char16_t digits[] = u"0123456789abcdef";
    char16_t hex[33];
    for (unsigned int i = 0; i < size; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 0xF];
    }
    hex[32] = 0;
    return StringBuffer(hex);
}

uint32_t DJB2Hash(const char16_t* text)
{
    // The hash runs over the escaped text in UTF-8, so a change to the output of SafeForXml
    // changes the hashes too.
    const ByteBuffer bytes = UTF16to8(SafeForXml(text));
    const unsigned char* data = bytes;
    uint32_t hash = 5381;
    // Unsigned arithmetic wraps at 32 bits by definition. A first byte of 97 takes 5381 to 5381 *
    // 33 + 97 = 177670.
    for (int i = 0; i < *bytes.Length; ++i)
        hash = hash * 33 + data[i];
    return hash;
}

namespace {

// A random (version 4) UUID from the kernel's generator: libuuid's
// uuid_generate makes the same kind of UUID but reseeds and cranks its own
// generator on every call, which cost a server a tenth of a request. Its
// answer stands in only when the kernel gives no bytes.
void RandomUuid(uuid_t uuid)
{
    // The flag makes the call fail instead of waiting while the kernel's pool is not ready. The
    // size is taken from the type, because the array parameter itself is only a pointer.
    if (::getrandom(uuid, sizeof(uuid_t), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(uuid_t))) {
        uuid_generate(uuid);
        return;
    }
    // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 hold the
    // variant, binary 10. The other bits stay random.
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40);
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);
}

} // namespace

StringBuffer NewId(const char16_t* prefix)
{
    uuid_t uuid;
    RandomUuid(uuid);
    char16_t id[26];
    // 25 characters of five bits use 125 of the 128 bits; the last three bits of the UUID are left
    // out.
    for (int i = 0; i < 25; ++i) {
        // Five bits from bit 5i on, the most significant bit of byte 0 first.
        const int bit = 5 * i;
        const int byte = bit / 8;
        // Five bits can straddle two bytes, so two are read as one 16-bit value. For i = 1 the
        // bits start at 5 and the shift is 6. For i = 24 the byte is 15, which has no successor,
        // hence the zero.
        const unsigned pair = (static_cast<unsigned>(uuid[byte]) << 8) | (byte + 1 < 16 ? uuid[byte + 1] : 0);
        const unsigned v = (pair >> (11 - bit % 8)) & 31;
        // Values 0 to 9 become digits and 10 to 31 become A to V.
        id[i] = static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + (v - 10));
    }
    id[25] = 0;
    StringBuffer result(prefix);
    result.append(id, 25);
    result.getTerminatedBuffer();
    return result;
}

StringBuffer SafeForXml(const char16_t* text)
{
    if (IsEmptyString(text))
        return StringBuffer();
    // Sizing pass: 8 units bound every escape (a pair's reference takes at
    // most 10 for its two units).
    int64_t length = 0;
    int64_t needed = 0;
    for (const char16_t* p = text; *p; ++p) {
        ++length;
        needed += needsEscape(*p) ? 8 : 1;
    }
    if (needed >= INT32_MAX - 1)
        return StringBuffer();
    // Equal counts mean that no character needs an escape, so the text is copied as it is.
    if (needed == length)
        return StringBuffer(text, static_cast<int>(length));
    StringBuffer result;
    char16_t* const start = result.getBuffer(static_cast<int32_t>(needed) + 1);
    if (!start)
        return StringBuffer();
    char16_t* out = start;
    for (int64_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const int entity = entityOf(c);
        // Has to come before the printable range, which contains all five of these characters and
        // would copy them unescaped.
        if (entity >= 0) {
            for (int k = 0; k < SAFE_EQUIVS_LEN[entity]; ++k)
                *out++ = SAFE_EQUIVS[entity][k];
        } else if (c >= 0x20 && c <= 0x7E) {
            *out++ = c;
        } else if (U16_IS_LEAD(c) && U16_IS_TRAIL(text[i + 1])) {
            out = writeReference(out, U16_GET_SUPPLEMENTARY(c, text[i + 1]));
            // Steps over the trail unit, which the reference already covers. Looking one unit
            // ahead is fine at the end of the text, where the terminating null is read and is no
            // trail.
            ++i;
        } else {
            // Tabs and line breaks keep their value as references, while lone surrogates and other
            // control characters turn into U+FFFD, since XML 1.0 cannot hold them even as
            // references.
            out = writeReference(out, xmlCharacter(c) ? c : 0xFFFD);
        }
    }
    result.releaseBuffer(static_cast<int32_t>(out - start));
    result.getTerminatedBuffer();
    return result;
}

const char16_t* SafeStringLiteral(const char16_t* text)
{
    // Hands back the caller's own pointer, not a copy, so the result lives no longer than the text
    // passed in.
    return text ? text : static_cast<const char16_t*>(EmptyString);
}

StringBuffer NormalizeWhitespace(const char16_t* text)
{
    StringBuffer result;
    const int32_t n = StringLength(text);
    if (n == 0)
        return result;
    // The result is never longer than the input, because each unit writes at most one.
    char16_t* const start = result.getBuffer(n + 1);
    if (!start)
        return StringBuffer();
    char16_t* out = start;
    bool afterWhite = true; // drops white space at the start
    for (int32_t i = 0; i < n; ++i) {
        if (isWhite(text[i])) {
            if (!afterWhite)
                *out++ = u' ';
            afterWhite = true;
        } else {
            *out++ = text[i];
            afterWhite = false;
        }
    }
    while (out > start && out[-1] == u' ')
        --out;
    result.releaseBuffer(static_cast<int32_t>(out - start));
    result.getTerminatedBuffer();
    return result;
}

StringBuffer DoubleBracesForXQuery(const char16_t* text)
{
    return CheckAndDoubleChar(CheckAndDoubleChar(StringBuffer(text), u'{'), u'}');
}

int Tokenize(const char16_t* text, StringList& out, const char16_t* delimiters)
{
    const int32_t n = StringLength(text);
    const char16_t* delims = textOrEmpty(delimiters);
    int tokens = 0;
    int32_t begin = 0;
    while (begin < n) {
        int32_t end = begin;
        // Each delimiter ends a token, so "a;;b;" split at ";" gives "a", an empty token and "b".
        // A delimiter at the very end adds no empty token, and null delimiters leave the text in
        // one piece.
        while (end < n && !u_strchr(delims, text[end]))
            ++end;
        out.Add(StringBuffer(text + begin, end - begin));
        ++tokens;
        begin = end + 1;
    }
    return tokens;
}

bool SplitUrn(const char16_t* urn, StringBuffer& middle, StringBuffer& rest)
{
    const StringBuffer text(urn);
    const int32_t first = text.indexOf(char16_t(u':'));
    if (first < 0)
        return false;
    const int32_t second = text.indexOf(char16_t(u':'), first + 1);
    // Something must follow the second colon, though the middle may be empty. "urn:a:b:c" gives
    // "a" and "b:c"; on failure neither output is touched.
    if (second < 0 || second + 1 >= text.length())
        return false;
    middle = StringBuffer(text.tempSubStringBetween(first + 1, second));
    rest = StringBuffer(text.tempSubString(second + 1));
    return true;
}

namespace Tags {

StringBuffer NormalizeWhitespace(const char16_t* text)
{
    StringBuffer result;
    const int32_t n = StringLength(text);
    if (n == 0)
        return result;
    // A space may go before each character: twice the length at most.
    if (n >= INT32_MAX / 2)
        return result;
    char16_t* const start = result.getBuffer(2 * n + 1);
    if (!start)
        return StringBuffer();
    char16_t* out = start;
    // An empty output counts as ending in a space, which drops leading white space and keeps a
    // space from being put before the first character.
    auto last = [&] { return out > start ? out[-1] : u' '; };
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (isWhite(c)) {
            if (!isWhite(last()))
                *out++ = u' ';
        } else if (c == u':' || c == u';') {
            // The space before a separator goes first, so that the separator
            // meets one written before it ("a : : b" is "a: b").
            if (out > start && out[-1] == u' ')
                --out;
            // A separator with nothing before it is dropped.
            if (out == start)
                continue;
            const char16_t before = last();
            // Of several separators in a row one remains, and a semicolon beats a colon in either
            // order: "a:;b" and "a;:b" both become "a; b".
            if (before == u':') {
                if (c == u';')
                    out[-1] = c;
            } else if (before == u';') {
                // dropped
            } else {
                *out++ = c;
            }
        } else {
            // Supplies the space after a separator when the text had none. If it had one, the
            // output already ends in a space. So "; a :b;c ; " comes out as "a: b; c".
            if (last() == u':' || last() == u';')
                *out++ = u' ';
            *out++ = c;
        }
    }
    // A loop, because a separator and the space after it can both be left at the end.
    while (out > start && (out[-1] == u' ' || out[-1] == u':' || out[-1] == u';'))
        --out;
    result.releaseBuffer(static_cast<int32_t>(out - start));
    result.getTerminatedBuffer();
    return result;
}

int SplitBetweenTags(const char16_t* text, StringList& out)
{
    const int appended = splitTags(text, out, u";");
    // Tags come back sorted, whereas SplitWithinTag leaves the parts in the order they were
    // written.
    out.Sort(0);
    return appended;
}

int SplitWithinTag(const char16_t* text, StringList& out)
{
    return splitTags(text, out, u":");
}

StringBuffer JoinBetweenTags(const StringList& tags)
{
    return joinTags(tags, u"; ");
}

StringBuffer JoinWithinTag(const StringList& parts)
{
    return joinTags(parts, u": ");
}

} // namespace Tags

bool Regex(const StringBuffer& text, const StringBuffer& pattern)
{
    if (pattern.isBogus() || text.isBogus())
        return false;
    // Declared before the matcher so that it is destroyed after it, as the matcher refers to the
    // pattern.
    const std::unique_ptr<icu::RegexPattern> compiled = compile(pattern);
    if (!compiled)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    // The whole text has to match, not just a part: the pattern "b" does not match "abc".
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

bool Regex(const char16_t* text, const char16_t* pattern, StringList& groups)
{
    if (!pattern)
        return false;
    const std::unique_ptr<icu::RegexPattern> compiled = compile(icu::UnicodeString(pattern));
    if (!compiled)
        return false;
    // The matcher reads the subject in place: it must outlive the matcher.
    const icu::UnicodeString subject(textOrEmpty(text));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool matched = matcher->matches(status);
    if (U_FAILURE(status) || !matched)
        return false;
    const int32_t count = matcher->groupCount();
    // Group 0 is the whole match. A group that took no part gives an empty string without an
    // error, so the later groups keep their places. Matches are appended, and a failed match
    // leaves the list alone.
    for (int32_t i = 0; i <= count; ++i) {
        UErrorCode groupStatus = U_ZERO_ERROR;
        const icu::UnicodeString group = matcher->group(i, groupStatus);
        if (U_SUCCESS(groupStatus))
            groups.Add(StringBuffer(group));
    }
    return true;
}

StringBuffer StringFromFile(const char16_t* path)
{
    StringBuffer result;
    const ByteBuffer name = UTF16to8(path);
    ByteBuffer bytes;
    // Part of a text is no text: the caller would take it for the whole.
    if (!name || !ReadRegularFileBytes(static_cast<const char*>(name), bytes))
        return result;
    result = UTF8to16(bytes);
    // A byte order mark at the start is not part of the text and would otherwise show up as its
    // first character.
    if (result.length() > 0 && result.charAt(0) == 0xFEFF)
        result.remove(0, 1);
    result.getTerminatedBuffer();
    return result;
}

} // namespace Voxtal
