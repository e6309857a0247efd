/*
 * Implements a wide string whose copies can share one block of characters until one of them is
 * written to. m_pchData points at the characters, and a small header with the lengths lies just
 * before them. Most members pass that pointer to Block, which handles sharing, growth and release.
 * 8-bit texts are decoded as UTF-8 on the way in, while a single char is widened by value. Code
 * here that writes through m_pchData itself must first get a block of its own, and must keep
 * dataLength and the closing 0 in step with the text.
 */
#include "CAtlString.h"

#include "StringBlock.h"
#include "StringLocale.h"
#include "UnicodeConversion.h"
#include "UnicodeKernels.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

// The block that empty strings point to, laid out like an allocated one: the room word, the
// header, then a single 0 character. It is shared, so nothing may write to it.
CAtlStringInitBlock _afxInitData = { 0, { { -1 }, 0, 0 }, { 0 } };

// These checks pin the layout that lets the header and the room word be reached by stepping back
// from the character pointer. Padding or a wider field would make such steps land on the wrong
// bytes.
static_assert(sizeof(CAtlStringData) == 12, "string header is three 32-bit integers");
static_assert(
    offsetof(CAtlStringInitBlock, nil) - offsetof(CAtlStringInitBlock, header) == sizeof(CAtlStringData),
    "the empty block's character follows its header");
static_assert(
    offsetof(CAtlStringInitBlock, header) == sizeof(int), "the room word comes just before the header");

using namespace stringblock;

namespace {

// 8-bit text comes in as UTF-8.
struct DecodeUtf8 {
    static int write(const char* source, wchar_t* target, int n) { return CAtoWCA32(source, target, n); }
};

using Block = StringBlock<wchar_t, DecodeUtf8>;

const CAtlString afxEmptyString;

// A new block for n bytes of UTF-8, as assigning them to an empty string
// gives it (sized by the bytes), without the steps an assignment takes
// first: file names and manifest texts are built this way by the thousand.
wchar_t* decodedBlock(const char* text, int n)
{
    if (!text || n <= 0)
        return Block::nil();
    // Room for n characters is enough, since UTF-8 never yields more characters than bytes. An
    // accented letter of two bytes gives a block with room for 2 and a dataLength of 1.
    wchar_t* chars = Block::allocate(n);
    const auto* source = reinterpret_cast<const UTF8*>(text);
    auto* target = reinterpret_cast<UTF32*>(chars);
    unicodekernels::convertUtf8ToUtf32Fast(&source, source + n, &target, target + n);
    // The converter moves target past the last character it wrote, so the distance from the start
    // is the decoded length.
    const int count = static_cast<int>(target - reinterpret_cast<UTF32*>(chars));
    Block::header(chars)->dataLength = count;
    chars[count] = 0;
    return chars;
}

// The C library's wcscasecmp_l with the string locale, result for result,
// with ASCII lowered from a table taken from that locale: most compared
// texts are paths and names, and the library looks up every character.
struct AsciiLower {
    wint_t lower[128];
    AsciiLower()
    {
        for (wint_t ch = 0; ch < 128; ++ch)
            lower[ch] = towlower_l(ch, mosaiqStringLocale());
    }
};

const AsciiLower& asciiLower()
{
    // Built on the first call. The language guarantees that it is built once, even if several
    // threads arrive together.
    static const AsciiLower ascii;
    return ascii;
}

int compareNoCase(const wchar_t* a, const wchar_t* b)
{
    const AsciiLower& ascii = asciiLower();
    const locale_t locale = mosaiqStringLocale();
    for (;; ++a, ++b) {
        wint_t ca = static_cast<wint_t>(*a);
        wint_t cb = static_cast<wint_t>(*b);
        // Equal characters need no lowering, which makes matching stretches cheap. Two zeros here
        // mean that both texts ended together.
        if (ca == cb) {
            if (ca == 0)
                return 0;
            continue;
        }
        // The combined bits stay below 128 only if both characters do. With 97 and 233 the result
        // is 233, so both go to the library, which agrees with the table for the ASCII one.
        if ((ca | cb) < 128) {
            ca = ascii.lower[ca];
            cb = ascii.lower[cb];
        } else {
            ca = towlower_l(ca, locale);
            cb = towlower_l(cb, locale);
        }
        // The test for 0 ends the loop where the first text is the shorter one; a shorter second
        // text already differs. The unsigned difference turns negative in the cast: "a" against
        // "B" gives 97 - 98 = -1.
        if (ca == 0 || ca != cb)
            return static_cast<int>(ca - cb);
    }
}

// A hash that CompareNoCase cannot tell apart: each character lowered as
// compareNoCase lowers it.
std::uint64_t hashNoCase(const wchar_t* text)
{
    const AsciiLower& ascii = asciiLower();
    const locale_t locale = mosaiqStringLocale();
    std::uint64_t hash = 14695981039346656037ull;
    for (; *text; ++text) {
        const wint_t ch = static_cast<wint_t>(*text);
        // Must lower in the same way as compareNoCase. If the two drift apart, texts that compare
        // equal get different hashes and a lookup by hash misses them.
        const wint_t lowered = ch < 128 ? ascii.lower[ch] : towlower_l(ch, locale);
        hash = (hash ^ std::uint64_t(lowered)) * 1099511628211ull;
    }
    return hash;
}

// Most appended texts are short: measured in line, the library for the rest.
inline int shortTextLength(const wchar_t* text)
{
    if (!text)
        return 0;
    for (int i = 0; i < 16; ++i) {
        if (!text[i])
            return i;
    }
    // Reading from text + 16 is within bounds because none of the first 16 characters was the
    // terminator. A text of 20 characters gives 16 + 4.
    return 16 + static_cast<int>(wcslen(text + 16));
}

inline wchar_t widenChar(char ch)
{
    // Going through signed char gives one result whether or not plain char is signed on the
    // platform. 0x41 stays 0x41, while 0xE9 is sign-extended and does not become the character
    // U+00E9.
    return static_cast<wchar_t>(static_cast<signed char>(ch));
}

// Largest formatting buffer tried, in characters.
const int kMaxFormatBuffer = 1 << 28;

wchar_t* formatWide(const wchar_t* format, va_list args)
{
    // A bare "%s" takes a wide string, as on the platform the code was written for.
    std::wstring rewritten;
    for (const wchar_t* p = format; *p; ++p) {
        if (p[0] == L'%' && p[1] == L's') {
            rewritten += L"%ls";
            ++p;
        } else {
            rewritten += *p;
        }
    }
    // Each attempt formats from its own copy of the arguments, as vswprintf uses up the list it is
    // given.
    return formatGrowing<wchar_t>(
        kMaxFormatBuffer, args, [&rewritten](wchar_t* buffer, size_t size, va_list copy) {
            // Cleared first because a successful call does not reset errno, and an old value would
            // make a full buffer look like a conversion error.
            errno = 0;
            const int result = vswprintf(buffer, size, rewritten.c_str(), copy);
            // -1 without errno means the output did not fit; with errno it is a
            // conversion error, which more room will not cure.
            return result < 0 && errno == 0 ? INT_MAX : result;
        });
}

} // namespace

// Construction and destruction.

CAtlString::CAtlString(const CAtlString& other)
    : m_pchData(Block::share(other.m_pchData))
{
}

CAtlString::CAtlString(const wchar_t* text)
    : m_pchData(Block::duplicate(text, SafeStrlen(text)))
{
}

CAtlString::CAtlString(const wchar_t* text, int n)
    : m_pchData(Block::duplicate(text, n))
{
}

CAtlString::CAtlString(wchar_t ch, int n)
    : m_pchData(Block::filled(ch, n))
{
}

CAtlString::CAtlString(char ch, int n)
    : CAtlString(widenChar(ch), n)
{
}

CAtlString::CAtlString(const char* text)
    : m_pchData(decodedBlock(text, CAtlStringA::SafeStrlen(text)))
{
}

CAtlString::CAtlString(const char* text, int n)
{
    // AssignCopy works on the block the string already has, so m_pchData must point to a valid one
    // before the call.
    Init();
    if (text && n > 0)
        AssignCopy(n, text);
}

CAtlString::CAtlString(const CAtlStringA& text)
{
    Init();
    AssignCopy(text.GetLength(), text.GetString());
}

CAtlString::CAtlString(const QString& text)
{
    // The assignment below also expects a valid current block.
    Init();
    *this = text;
}

CAtlString::~CAtlString()
{
    Release(GetData());
}

// Buffer management.

void CAtlString::AllocBuffer(int n)
{
    m_pchData = Block::allocate(n);
}

void CAtlString::Release()
{
    // Unlike the destructor, this puts the empty block in place afterwards, so the string stays
    // usable.
    Release(GetData());
    Init();
}

void CAtlString::Release(CAtlStringData* data)
{
    Block::release(data);
}

void CAtlString::FreeData(CAtlStringData* data)
{
    Block::freeData(data);
}

bool CAtlString::IsLocked() const
{
    return Block::isLocked(m_pchData);
}

int CAtlString::TextLength() const
{
    // Counts up to the first 0 character and does not read dataLength, so the two differ when a 0
    // lies inside the text.
    return static_cast<int>(wcslen(m_pchData));
}

int CAtlString::SafeStrlen(const wchar_t* text)
{
    return Block::safeLength(text);
}

void CAtlString::CopyBeforeWrite()
{
    Block::copyBeforeWrite(m_pchData);
}

void CAtlString::AllocBeforeWrite(int n)
{
    Block::allocBeforeWrite(m_pchData, n);
}

void CAtlString::AssignCopy(int n, const wchar_t* text)
{
    Block::assignCopy(m_pchData, n, text);
}

void CAtlString::AssignCopy(int n, const char* text)
{
    Block::assignConverted(m_pchData, n, text);
}

void CAtlString::AllocCopy(CAtlString& target, int count, int index, int extra) const
{
    Block::allocCopy(target.m_pchData, m_pchData + index, count, extra);
}

void CAtlString::ConcatCopy(int n1, const wchar_t* text1, int n2, const wchar_t* text2)
{
    Block::concatCopy(m_pchData, n1, text1, n2, text2);
}

void CAtlString::ConcatCopy(int n1, const wchar_t* text1, int n2, const char* text2)
{
    // For an 8-bit piece the length is a count of bytes, not of characters; Block decodes the
    // piece through DecodeUtf8. The other mixed forms follow the same rule.
    Block::concatCopy(m_pchData, n1, text1, n2, text2);
}

void CAtlString::ConcatCopy(int n1, const char* text1, int n2, const wchar_t* text2)
{
    Block::concatCopy(m_pchData, n1, text1, n2, text2);
}

void CAtlString::ConcatCopy(int n1, const char* text1, int n2, const char* text2)
{
    Block::concatCopy(m_pchData, n1, text1, n2, text2);
}

bool CAtlString::GrowSoleOwner(int n, const wchar_t* text)
{
    return Block::growSoleOwner(m_pchData, n, text);
}

void CAtlString::ConcatInPlace(int n, const wchar_t* text)
{
    Block::concatInPlace(m_pchData, n, text);
}

void CAtlString::ConcatInPlace(int n, const char* text)
{
    Block::concatInPlace(m_pchData, n, text);
}

// Assignment.

CAtlString& CAtlString::operator=(const CAtlString& other)
{
    Block::assign(m_pchData, other.m_pchData);
    return *this;
}

CAtlString& CAtlString::operator=(const wchar_t* text)
{
    AssignCopy(SafeStrlen(text), text);
    return *this;
}

CAtlString& CAtlString::operator=(wchar_t ch)
{
    AssignCopy(1, &ch);
    return *this;
}

CAtlString& CAtlString::operator=(char ch)
{
    return *this = widenChar(ch);
}

CAtlString& CAtlString::operator=(const char* text)
{
    // Null and "" both just empty the string, with nothing to decode.
    if (!text || !*text)
        Empty();
    else
        AssignCopy(CAtlStringA::SafeStrlen(text), text);
    return *this;
}

CAtlString& CAtlString::operator=(const CAtlStringA& text)
{
    AssignCopy(text.GetLength(), text.GetString());
    return *this;
}

CAtlString& CAtlString::operator=(const QString& text)
{
    // Pairs become one code point; a lone surrogate becomes U+FFFD, as in
    // Qt's own UCS-4 conversion.
    const int units = text.size();
    const ushort* source = text.utf16();
    // One character per UTF-16 unit is the most that can come out, so this room is enough for any
    // text.
    AllocBeforeWrite(units);
    // An empty text can leave the string on the shared empty block. The writes further down would
    // then change the block that other empty strings use.
    if (Block::isEmptyBlock(GetData()))
        return *this;
    int count = 0;
    for (int i = 0; i < units; ++i) {
        uint ch = source[i];
        if (QChar::isSurrogate(ch)) {
            // The bound on i + 1 keeps a high surrogate at the very end from reading past the
            // text. The units D83D DE00 become the single character 1F600, and ++i steps over the
            // second one.
            if (QChar::isHighSurrogate(ch) && i + 1 < units && QChar::isLowSurrogate(source[i + 1]))
                ch = QChar::surrogateToUcs4(static_cast<ushort>(ch), source[++i]);
            else
                ch = QChar::ReplacementCharacter;
        }
        m_pchData[count++] = static_cast<wchar_t>(ch);
    }
    // The length is set from the characters written, which is less than units when pairs were
    // joined.
    GetData()->dataLength = count;
    m_pchData[count] = 0;
    return *this;
}

// Concatenation.

// The short appends to a sole owner with room are in line in the header.
CAtlString& CAtlString::AppendMeasured(const wchar_t* text)
{
    Block::concatInPlace(m_pchData, shortTextLength(text), text);
    return *this;
}

CAtlString& CAtlString::operator+=(const char* text)
{
    ConcatInPlace(CAtlStringA::SafeStrlen(text), text);
    return *this;
}

CAtlString& CAtlString::operator+=(char ch)
{
    return *this += widenChar(ch);
}

CAtlString& CAtlString::Append(const char* text)
{
    return *this += text;
}

CAtlString& CAtlString::Append(const char* text, int n)
{
    // n counts bytes of UTF-8, so the string may grow by fewer than n characters.
    if (text)
        ConcatInPlace(n, text);
    return *this;
}

CAtlString operator+(const CAtlString& a, const CAtlString& b)
{
    // ConcatCopy gets both pieces with their lengths, so the result is put together in one step
    // and neither operand changes.
    CAtlString result;
    result.ConcatCopy(a.GetLength(), a.GetString(), b.GetLength(), b.GetString());
    return result;
}

CAtlString operator+(const CAtlString& a, const wchar_t* b)
{
    CAtlString result;
    result.ConcatCopy(a.GetLength(), a.GetString(), CAtlString::SafeStrlen(b), b);
    return result;
}

CAtlString operator+(const wchar_t* a, const CAtlString& b)
{
    CAtlString result;
    result.ConcatCopy(CAtlString::SafeStrlen(a), a, b.GetLength(), b.GetString());
    return result;
}

CAtlString operator+(const CAtlString& a, wchar_t b)
{
    CAtlString result;
    result.ConcatCopy(a.GetLength(), a.GetString(), 1, &b);
    return result;
}

CAtlString operator+(wchar_t a, const CAtlString& b)
{
    CAtlString result;
    result.ConcatCopy(1, &a, b.GetLength(), b.GetString());
    return result;
}

CAtlString operator+(const CAtlString& a, const char* b)
{
    CAtlString result;
    result.ConcatCopy(a.GetLength(), a.GetString(), CAtlStringA::SafeStrlen(b), b);
    return result;
}

CAtlString operator+(const char* a, const CAtlString& b)
{
    CAtlString result;
    result.ConcatCopy(CAtlStringA::SafeStrlen(a), a, b.GetLength(), b.GetString());
    return result;
}

CAtlString operator+(const CAtlString& a, char b)
{
    // The char is widened by value, whereas the overload for const char* decodes its text as
    // UTF-8. The two agree for ASCII.
    return a + widenChar(b);
}

CAtlString operator+(char a, const CAtlString& b)
{
    return widenChar(a) + b;
}

// Access and buffers.

void CAtlString::SetAt(int index, wchar_t ch)
{
    // Without this, the change would show up in each string that shares the block. The index is
    // not checked, so the caller must keep it inside the text.
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

void CAtlString::Empty()
{
    Block::empty(m_pchData);
}

wchar_t* CAtlString::GetBuffer(int minLength)
{
    // After writing through the pointer the caller has to call ReleaseBuffer, which brings the
    // stored length back in line with the text.
    return Block::getBuffer(m_pchData, minLength);
}

wchar_t* CAtlString::GetBufferSetLength(int newLength)
{
    return Block::getBufferSetLength(m_pchData, newLength);
}

void CAtlString::ReleaseBuffer(int newLength)
{
    // -1 measures text written into a buffer whose length was never set.
    Block::releaseBuffer(m_pchData, newLength, true);
}

void CAtlString::FreeExtra()
{
    Block::freeExtra(m_pchData);
}

wchar_t* CAtlString::LockBuffer()
{
    return Block::lockBuffer(m_pchData);
}

void CAtlString::UnlockBuffer()
{
    Block::unlockBuffer(m_pchData);
}

void CAtlString::Truncate(int newLength)
{
    // Only ever shortens: growing would expose characters never written.
    if (newLength < 0)
        newLength = 0;
    // A string that is already short enough is left alone and keeps sharing its block.
    if (newLength >= GetLength())
        return;
    // GetBuffer comes first so that the new length and terminator go into a block of this string's
    // own. "abcdef" cut to 4 becomes "abcd", and copies made earlier keep all six characters.
    GetBuffer(newLength);
    ReleaseBuffer(newLength);
}

// Comparison.

int CAtlString::Compare(const wchar_t* text) const
{
    // Null compares like an empty text. The order is by character value and ends at the first 0
    // character.
    return wcscmp(m_pchData, text ? text : L"");
}

int CAtlString::Compare(const CAtlString& text) const
{
    return wcscmp(m_pchData, text.m_pchData);
}

int CAtlString::CompareNoCase(const wchar_t* text) const
{
    return Collate(text, false);
}

int CAtlString::CompareNoCase(const CAtlString& text) const
{
    return Collate(text.m_pchData, false);
}

std::uint64_t CAtlString::HashNoCase() const
{
    // Lowers characters as CompareNoCase does, so the two can serve together as hash and equality
    // of a table that ignores case.
    return hashNoCase(m_pchData);
}

int CAtlString::Collate(const wchar_t* text, bool caseSensitive) const
{
    // Neither way uses the locale's sorting order: both go by character value, and the locale only
    // supplies the lower case.
    if (caseSensitive)
        return Compare(text);
    return compareNoCase(m_pchData, text ? text : L"");
}

int CAtlString::Collate(const CAtlString& text, bool caseSensitive) const
{
    return Collate(text.m_pchData, caseSensitive);
}

int CAtlString::CollateNoCase(const wchar_t* text) const
{
    return Collate(text, false);
}

int CAtlString::CollateNoCase(const CAtlString& text) const
{
    return Collate(text.m_pchData, false);
}

CAtlString::operator QString() const
{
    // Reads the characters as UCS-4, which needs a 4-byte wchar_t. Text behind an embedded 0 is
    // not carried over, as TextLength stops there.
    return QString::fromUcs4(reinterpret_cast<const uint*>(m_pchData), TextLength());
}

// Editing.

int CAtlString::Insert(int index, wchar_t ch)
{
    // Goes to InsertCopy with a count of 1, because a single character has no terminator for
    // SafeStrlen to find.
    return InsertCopy(index, &ch, 1);
}

int CAtlString::Insert(int index, const wchar_t* text)
{
    return Block::insert(m_pchData, index, text, SafeStrlen(text));
}

int CAtlString::InsertCopy(int index, const wchar_t* text, int count)
{
    return Block::insertCopy(m_pchData, index, text, count);
}

int CAtlString::Delete(int index, int count)
{
    return Block::erase(m_pchData, index, count);
}

int CAtlString::Replace(wchar_t oldCh, wchar_t newCh)
{
    return Block::replace(m_pchData, oldCh, newCh);
}

int CAtlString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    return Block::replace(m_pchData, oldText, newText);
}

int CAtlString::Remove(wchar_t ch)
{
    return Block::remove(m_pchData, ch);
}

CAtlString& CAtlString::MakeUpper()
{
    // The locale is fetched once and captured, not looked up for each character. One character
    // always maps to one, so the length does not change.
    Block::mapEach(m_pchData, [locale = mosaiqStringLocale()](wchar_t ch) {
        return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(ch), locale));
    });
    return *this;
}

CAtlString& CAtlString::MakeLower()
{
    Block::mapEach(m_pchData, [locale = mosaiqStringLocale()](wchar_t ch) {
        return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(ch), locale));
    });
    return *this;
}

CAtlString& CAtlString::MakeReverse()
{
    // The characters are swapped in place, so a shared block has to be copied first.
    CopyBeforeWrite();
    std::reverse(m_pchData, m_pchData + GetLength());
    return *this;
}

// Trimming.

template <typename Predicate> CAtlString& CAtlString::TrimLeftWhile(Predicate inRun, bool unshareFirst)
{
    // The flag is true for the space and single-character trims below and false for those that
    // take a set.
    Block::trimLeftWhile(m_pchData, inRun, unshareFirst);
    return *this;
}

template <typename Predicate> CAtlString& CAtlString::TrimRightWhile(Predicate inRun, bool unshareFirst)
{
    Block::trimRightWhile(m_pchData, inRun, unshareFirst);
    return *this;
}

namespace {

struct IsSpace {
    // Carried along so that a trim fetches the string locale once and not for each character
    // tested.
    locale_t locale;
    bool operator()(wchar_t ch) const { return iswspace_l(static_cast<wint_t>(ch), locale); }
};

// The byte as a one-byte UTF-8 sequence: only ASCII decodes.
bool decodeSingleByte(char byte, wchar_t& ch)
{
    // A byte from 0x80 up is only part of a longer sequence and stands for no character of its
    // own. The trims for char then leave the string as it is.
    if (static_cast<unsigned char>(byte) >= 0x80)
        return false;
    ch = static_cast<wchar_t>(byte);
    return true;
}

} // namespace

CAtlString& CAtlString::TrimLeft()
{
    return TrimLeftWhile(IsSpace { mosaiqStringLocale() }, true);
}

CAtlString& CAtlString::TrimRight()
{
    return TrimRightWhile(IsSpace { mosaiqStringLocale() }, true);
}

CAtlString& CAtlString::Trim()
{
    // Each side unshares and trims on its own; the order does not affect the result.
    TrimLeft();
    return TrimRight();
}

CAtlString& CAtlString::TrimLeft(wchar_t ch)
{
    return TrimLeftWhile(IsChar<wchar_t> { ch }, true);
}

CAtlString& CAtlString::TrimRight(wchar_t ch)
{
    return TrimRightWhile(IsChar<wchar_t> { ch }, true);
}

CAtlString& CAtlString::TrimLeft(char ch)
{
    wchar_t wide;
    if (!decodeSingleByte(ch, wide))
        return *this;
    return TrimLeft(wide);
}

CAtlString& CAtlString::TrimRight(char ch)
{
    wchar_t wide;
    if (!decodeSingleByte(ch, wide))
        return *this;
    return TrimRight(wide);
}

CAtlString& CAtlString::TrimLeft(const wchar_t* set)
{
    // With no characters to trim, the string returns before its block is touched.
    if (!set || !*set)
        return *this;
    return TrimLeftWhile(InSet<wchar_t> { set }, false);
}

CAtlString& CAtlString::TrimRight(const wchar_t* set)
{
    if (!set || !*set)
        return *this;
    return TrimRightWhile(InSet<wchar_t> { set }, false);
}

CAtlString& CAtlString::TrimLeft(const char* set)
{
    // Decoding the set first makes a letter of several bytes one member of it, not several
    // separate bytes. A null set becomes an empty string, which trims nothing.
    const CAtlString wideSet(set);
    return TrimLeft(wideSet.m_pchData);
}

CAtlString& CAtlString::TrimRight(const char* set)
{
    const CAtlString wideSet(set);
    return TrimRight(wideSet.m_pchData);
}

// Searching. Unlike the narrow string's, these stop at the first NUL.

int CAtlString::Find(wchar_t ch) const
{
    return Find(ch, 0);
}

int CAtlString::Find(wchar_t ch, int start) const
{
    const int length = TextLength();
    // A start equal to the length is allowed and finds nothing. The 0 character is refused because
    // wcschr would match the terminator and report the length as a hit.
    if (start < 0 || start > length || ch == 0)
        return -1;
    // The index counts from the beginning of the string, not from start: looking for 'a' in
    // "abcabc" from 1 gives 3.
    return indexIn<wchar_t>(m_pchData, wcschr(m_pchData + start, ch));
}

int CAtlString::Find(char ch) const
{
    return Find(widenChar(ch), 0);
}

int CAtlString::Find(char ch, int start) const
{
    return Find(widenChar(ch), start);
}

int CAtlString::Find(const wchar_t* text) const
{
    return Find(text, 0);
}

int CAtlString::Find(const wchar_t* text, int start) const
{
    // An empty text gives -1, although wcsstr on its own would report a match at start. The length
    // is measured last, once the cheap tests have passed.
    if (start < 0 || !text || !*text || start > TextLength())
        return -1;
    return indexIn<wchar_t>(m_pchData, wcsstr(m_pchData + start, text));
}

int CAtlString::Find(const CAtlString& text) const
{
    return Find(text.m_pchData, 0);
}

int CAtlString::Find(const CAtlString& text, int start) const
{
    return Find(text.m_pchData, start);
}

int CAtlString::Find(const char* text) const
{
    // The temporary string lives until the whole expression is done, so its pointer stays valid
    // during the search. Null decodes to an empty text and gives -1.
    return Find(CAtlString(text).m_pchData, 0);
}

int CAtlString::Find(const char* text, int start) const
{
    return Find(CAtlString(text).m_pchData, start);
}

int CAtlString::ReverseFind(wchar_t ch) const
{
    // As in Find, wcsrchr would otherwise match the terminator.
    if (ch == 0)
        return -1;
    return indexIn<wchar_t>(m_pchData, wcsrchr(m_pchData, ch));
}

int CAtlString::ReverseFind(char ch) const
{
    return ReverseFind(widenChar(ch));
}

int CAtlString::FindOneOf(const wchar_t* set) const
{
    return findOneOf<wchar_t>(m_pchData, set);
}

int CAtlString::FindOneOf(const char* set) const
{
    // Decoded first, so that the search compares whole characters and not the bytes of the set.
    return FindOneOf(CAtlString(set).m_pchData);
}

int CAtlString::FindOneOf(const CAtlString& set) const
{
    return FindOneOf(set.m_pchData);
}

// Parts.

CAtlString CAtlString::Mid(int first) const
{
    return midFrom(*this, first);
}

CAtlString CAtlString::Mid(int first, int count) const
{
    return midOf(*this, first, count);
}

CAtlString CAtlString::Left(int count) const
{
    return leftOf(*this, count);
}

CAtlString CAtlString::Right(int count) const
{
    return rightOf(*this, count);
}

CAtlString CAtlString::Tokenize(const wchar_t* delimiters, int& start) const
{
    // start carries the position from one call to the next, so a loop passes the same variable
    // back each time.
    return tokenOf(*this, delimiters, start);
}

// Formatting.

void CAtlString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CAtlString::AppendFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CAtlString::FormatV(const wchar_t* format, va_list args)
{
    // The new text is complete before the string is changed, so an argument may point into this
    // very string, as when a string is formatted into a longer form of itself. A null format
    // counts as empty.
    storeFormatted(*this, formatWide(format ? format : L"", args), false);
}

void CAtlString::AppendFormatV(const wchar_t* format, va_list args)
{
    // Same path as FormatV; the last argument makes the text go behind what is already there.
    storeFormatted(*this, formatWide(format ? format : L"", args), true);
}

// Free functions.

const CAtlString& AfxGetEmptyString()
{
    return afxEmptyString;
}

const char* CAtlStringToAscii(const wchar_t* text)
{
    // The returned pointer belongs to this static string and holds until the next call of this
    // overload. Callers must copy the text if they need it longer, and calls from several threads
    // must not overlap.
    static CAtlStringA narrow;
    narrow = text;
    return narrow.GetString();
}

const char* CAtlStringToAscii(const CAtlString& text)
{
    // A static string separate from the other overload's, so a call of one does not disturb the
    // result of the other.
    static CAtlStringA narrow;
    narrow = text;
    return narrow.GetString();
}

void ConstructElements(CAtlString* elements, int n)
{
    // Pairs with DestructElements: strings made here have to be ended there so that their blocks
    // are released.
    constructEach(elements, n);
}

void DestructElements(CAtlString* elements, int n)
{
    destructEach(elements, n);
}

void CopyElements(CAtlString* dst, const CAtlString* src, int n)
{
    copyEach(dst, src, n);
}
