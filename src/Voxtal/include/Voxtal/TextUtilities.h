#pragma once

// Text functions of the response-system library: Base64, MD5, identifiers,
// XML escaping, white space, splitting, tag lists, regular expressions and
// reading a text file. A null text argument is the empty text; nothing here
// throws for bad input: it gives the empty text, an empty buffer, false or 0.

#include "Voxtal/StringBuffer.h"

#include <cstdint>

namespace Voxtal {

class StringList;

// The entities SafeForXml writes for < > & ' and the double quote, in that
// order, and their lengths.
inline constexpr const char16_t* SAFE_EQUIVS[5] = { u"&lt;", u"&gt;", u"&amp;", u"&apos;", u"&quot;" };
inline constexpr int SAFE_EQUIVS_LEN[5] = { 4, 4, 5, 6, 6 };

// Base64 of length bytes from offset (-1: to the end). With lineLength above
// 0 a CR LF goes before each group of four that starts where the text so far
// (earlier breaks included) is a multiple of lineLength, so the text starts
// with CR LF. A range outside the data gives the empty text.
StringBuffer Encode64(const ByteBuffer& data, int offset, int length, int lineLength);
// The value of one character of the Base64 alphabet; -1 for any other.
int Value64(char16_t c);
// Decodes up to the first character outside the Base64 alphabet ("=", white
// space and line breaks included); leftover bits are dropped.
ByteBuffer Decode64(const char16_t* text);

// 32 lowercase hexadecimal digits; the empty text for a negative offset or
// length, or null data with a length.
StringBuffer MD5(const unsigned char* data, int offset, int length);
// djb2 over the UTF-8 of SafeForXml(text).
uint32_t DJB2Hash(const char16_t* text);
// The prefix and 25 base32hex capitals (0-9, A-V) from a new random UUID.
StringBuffer NewId(const char16_t* prefix);

// Escaped for XML text and attribute values: the five entities; tab, LF, CR
// and every unit outside printable ASCII as "&#x" four or more hexadecimal
// digits ";", a surrogate pair as one reference to its code point. What XML
// 1.0 cannot carry (other C0 controls, lone surrogates, U+FFFE, U+FFFF)
// becomes "&#xFFFD;".
StringBuffer SafeForXml(const char16_t* text);
// The text itself, or the empty text for null; no copy.
const char16_t* SafeStringLiteral(const char16_t* text);
// Runs of space, no-break space, tab, LF and CR become one space; leading
// and trailing ones go.
StringBuffer NormalizeWhitespace(const char16_t* text);
// Single braces doubled; pairs stay pairs ("{{{" becomes "{{{{").
StringBuffer DoubleBracesForXQuery(const char16_t* text);

// Appends the texts between the delimiter units to out, empty ones too,
// except after a final delimiter; returns how many it appended.
int Tokenize(const char16_t* text, StringList& out, const char16_t* delimiters);
// For "urn:middle:rest": true with both parts when a second ":" exists and
// something follows it; otherwise false and both unchanged.
bool SplitUrn(const char16_t* urn, StringBuffer& middle, StringBuffer& rest);

// Tag lists: tags separated by ";", each of parts separated by ":", written
// back as "; " and ": ".
namespace Tags {
// The normal form: white space collapsed, separators tidied, leading and
// trailing separators and spaces dropped.
StringBuffer NormalizeWhitespace(const char16_t* text);
// The non-empty normalised tags appended to out, then out sorted; returns
// how many were appended.
int SplitBetweenTags(const char16_t* text, StringList& out);
// The non-empty normalised parts appended to out, unsorted.
int SplitWithinTag(const char16_t* text, StringList& out);
StringBuffer JoinBetweenTags(const StringList& tags);
StringBuffer JoinWithinTag(const StringList& parts);
} // namespace Tags

// Whether the whole text matches the ICU pattern. A pattern that does not
// compile gives false and one message line on standard error; a null
// pattern gives false.
bool Regex(const StringBuffer& text, const StringBuffer& pattern);
// The same; on a match appends the whole match and then every capture group
// (empty for a group that took no part) to groups.
bool Regex(const char16_t* text, const char16_t* pattern, StringList& groups);

// The UTF-8 text of a regular file without its byte order mark; the empty
// text when the file is missing, not a regular file, empty, not readable,
// 2 GiB or more, read short (the system error is printed) or not UTF-8.
StringBuffer StringFromFile(const char16_t* path);

} // namespace Voxtal
