/*
 * Gives a narrow string its behaviour by passing its one character pointer, m_pchData, to the
 * shared block logic in StringBlock, which allocates, shares, copies and releases the blocks. An
 * edit may leave m_pchData pointing at another block, so code here reads the pointer after the
 * call that unshares it. Wide text enters in two ways: counted runs, single characters,
 * assignments and concatenations keep low bytes, while the constructor from a bare wide pointer,
 * the comparisons and the wide token delimiters go through UTF-8. QString is exchanged as UTF-8 in
 * both directions. The comparison methods all end in one Collate, and the formatting methods build
 * their text in a separate buffer before they touch the string.
 */
#include "CAtlStringA.h"

#include "StringBlock.h"
#include "StringLocale.h"
#include "UnicodeConversion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <strings.h>

// The character after the header is zero, so a pointer to it reads as an empty C string.
CAtlStringAInitBlock _afxInitDataA = { { { -1 }, 0, 0 }, { 0 } };

static_assert(sizeof(CAtlStringAData) == 12, "string header is three 32-bit integers");
// Padding here would put the empty block's text further from its header than the header's own
// size.
static_assert(offsetof(CAtlStringAInitBlock, nil) == sizeof(CAtlStringAData),
    "the empty block's character follows its header");

using namespace stringblock;

namespace {

// Only the lowest eight bits survive: U+0041 stays 0x41, but U+20AC becomes the single byte 0xAC.
inline char lowByte(wchar_t ch)
{
    return static_cast<char>(static_cast<unsigned int>(ch) & 0xFF);
}

// Wide text comes in by its low bytes wherever the block logic converts it.
struct KeepLowByte {
    // One byte for each wide character, so the result n is also the target's length; no terminator
    // is written.
    static int write(const wchar_t* source, char* target, int n)
    {
        for (int i = 0; i < n; ++i)
            target[i] = lowByte(source[i]);
        return n;
    }
};

using AnsiBlock = StringBlock<char, KeepLowByte>;

const CAtlStringA afxEmptyStringA;

// The UTF-8 form of wide text, for the comparisons with wide operands.
class Utf8Copy {
public:
    explicit Utf8Copy(const wchar_t* text)
        : m_text(makeCAfromWCA32(text))
    {
        // A null result is turned into an exception here, so get() never returns null.
        if (!m_text)
            throw std::bad_alloc();
    }
    // Releases with free, so the buffer must come from the malloc family.
    ~Utf8Copy() { free(m_text); }
    // A copy would hold the same pointer and free it a second time.
    Utf8Copy(const Utf8Copy&) = delete;
    Utf8Copy& operator=(const Utf8Copy&) = delete;
    const char* get() const { return m_text; }

private:
    char* m_text;
};

// 1 << 30 is 1,073,741,824, which still fits a 32-bit int, the type lengths have here.
const int kMaxAnsiFormatBuffer = 1 << 30;

char* formatNarrow(const char* format, va_list args)
{
    // vsnprintf uses up the va_list it is given, so the lambda takes a list for each call as a
    // parameter instead of capturing args.
    return formatGrowing<char>(kMaxAnsiFormatBuffer, args,
        [format](char* buffer, size_t size, va_list copy) { return vsnprintf(buffer, size, format, copy); });
}

} // namespace

// Construction and destruction.

CAtlStringA::CAtlStringA(const CAtlStringA& other)
    : m_pchData(AnsiBlock::share(other.m_pchData))
{
}

CAtlStringA::CAtlStringA(const char* text)
    : m_pchData(AnsiBlock::duplicate(text, SafeStrlen(text)))
{
}

CAtlStringA::CAtlStringA(const char* text, int n)
    : m_pchData(AnsiBlock::duplicate(text, n))
{
}

CAtlStringA::CAtlStringA(char ch, int n)
    : m_pchData(AnsiBlock::filled(ch, n))
{
}

CAtlStringA::CAtlStringA(wchar_t ch, int n)
    : CAtlStringA(lowByte(ch), n)
{
}

// Encodes the text as UTF-8, so the stored length counts bytes: L"a€" has two characters but needs
// 1 + 3 = 4 bytes.
CAtlStringA::CAtlStringA(const wchar_t* text)
{
    // Comes first so that the early return below leaves a valid empty string.
    Init();
    // A lone surrogate takes the three-byte form that the decoder reads back,
    // so the text survives the way to UTF-8 and back whole.
    const int bytes = MultiByteLength(text, lenientConversion);
    if (bytes <= 0)
        return;
    // Measuring and converting must use the same lenient flag, or the block would not fit the
    // bytes written to it.
    AllocBuffer(bytes);
    // The cast relies on wchar_t being 32 bits wide, as UTF32 is.
    const UTF32* source = reinterpret_cast<const UTF32*>(text);
    // A separate pointer, because the conversion advances it while m_pchData must stay at the
    // start of the text.
    UTF8* target = reinterpret_cast<UTF8*>(m_pchData);
    ConvertUTF32toUTF8(&source, source + wcslen(text), &target, target + bytes, lenientConversion);
}

// Takes the low byte of each character, unlike the constructor without a count: L"€" with n = 1
// gives the byte AC, not E2 82 AC. Null text or a count of zero or less gives an empty string.
CAtlStringA::CAtlStringA(const wchar_t* text, int n)
{
    Init();
    if (text && n > 0)
        AssignCopy(n, text);
}

CAtlStringA::CAtlStringA(const CAtlString& text)
{
    Init();
    AssignCopy(text.GetLength(), text.GetString());
}

CAtlStringA::CAtlStringA(const QString& text)
{
    // The assignment replaces an existing block, so there has to be a valid one first.
    Init();
    *this = text;
}

CAtlStringA::~CAtlStringA()
{
    // No Init afterwards, unlike in Release(), since the object ends here.
    Release(GetData());
}

// Buffer management.

void CAtlStringA::AllocBuffer(int n)
{
    // Overwrites m_pchData without releasing what it pointed to, so the caller must have given up
    // the old block or come straight from Init.
    m_pchData = AnsiBlock::allocate(n);
}

void CAtlStringA::Release()
{
    Release(GetData());
    // Must follow the release: it makes the object usable again, and run earlier it would lose the
    // pointer to the block being released.
    Init();
}

void CAtlStringA::Release(CAtlStringAData* data)
{
    AnsiBlock::release(data);
}

void CAtlStringA::FreeData(CAtlStringAData* data)
{
    AnsiBlock::freeData(data);
}

bool CAtlStringA::IsLocked() const
{
    return AnsiBlock::isLocked(m_pchData);
}

int CAtlStringA::SafeStrlen(const char* text)
{
    return AnsiBlock::safeLength(text);
}

void CAtlStringA::CopyBeforeWrite()
{
    AnsiBlock::copyBeforeWrite(m_pchData);
}

void CAtlStringA::AllocBeforeWrite(int n)
{
    AnsiBlock::allocBeforeWrite(m_pchData, n);
}

void CAtlStringA::AssignCopy(int n, const char* text)
{
    AnsiBlock::assignCopy(m_pchData, n, text);
}

void CAtlStringA::AssignCopy(int n, const wchar_t* text)
{
    AnsiBlock::assignConverted(m_pchData, n, text);
}

// Checks no range itself: the caller must keep index and count inside this string.
void CAtlStringA::AllocCopy(CAtlStringA& target, int count, int index, int extra) const
{
    AnsiBlock::allocCopy(target.m_pchData, m_pchData + index, count, extra);
}

void CAtlStringA::ConcatCopy(int n1, const char* text1, int n2, const char* text2)
{
    AnsiBlock::concatCopy(m_pchData, n1, text1, n2, text2);
}

void CAtlStringA::ConcatCopy(int n1, const char* text1, int n2, const wchar_t* text2)
{
    AnsiBlock::concatCopy(m_pchData, n1, text1, n2, text2);
}

void CAtlStringA::ConcatCopy(int n1, const wchar_t* text1, int n2, const char* text2)
{
    AnsiBlock::concatCopy(m_pchData, n1, text1, n2, text2);
}

bool CAtlStringA::GrowSoleOwner(int n, const char* text)
{
    return AnsiBlock::growSoleOwner(m_pchData, n, text);
}

void CAtlStringA::ConcatInPlace(int n, const char* text)
{
    AnsiBlock::concatInPlace(m_pchData, n, text);
}

void CAtlStringA::ConcatInPlace(int n, const wchar_t* text)
{
    AnsiBlock::concatInPlace(m_pchData, n, text);
}

// Assignment.

CAtlStringA& CAtlStringA::operator=(const CAtlStringA& other)
{
    AnsiBlock::assign(m_pchData, other.m_pchData);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(const char* text)
{
    AssignCopy(SafeStrlen(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(char ch)
{
    // The count is given because no terminator follows a single character in memory.
    AssignCopy(1, &ch);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(wchar_t ch)
{
    return *this = lowByte(ch);
}

// Keeps low bytes, while the constructor from the same pointer type encodes UTF-8: assigning L"€"
// stores one byte, constructing from it stores three.
CAtlStringA& CAtlStringA::operator=(const wchar_t* text)
{
    AssignCopy(CAtlString::SafeStrlen(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(const CAtlString& text)
{
    AssignCopy(CAtlString::SafeStrlen(text.GetString()), text.GetString());
    return *this;
}

CAtlStringA& CAtlStringA::operator=(const QString& text)
{
    if (text.isEmpty()) {
        // The cast picks the narrow overload; a bare nullptr would fit the wide one equally well
        // and not compile.
        AssignCopy(0, static_cast<const char*>(nullptr));
        return *this;
    }
    // Held in a local so that constData() stays valid during the copy. Its size counts bytes: "é"
    // is one QChar but two bytes.
    const QByteArray utf8 = text.toUtf8();
    AssignCopy(utf8.size(), utf8.constData());
    return *this;
}

// Concatenation.

CAtlStringA& CAtlStringA::operator+=(const CAtlStringA& text)
{
    ConcatInPlace(text.GetLength(), text.m_pchData);
    return *this;
}

CAtlStringA& CAtlStringA::operator+=(const char* text)
{
    ConcatInPlace(SafeStrlen(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::operator+=(char ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

CAtlStringA& CAtlStringA::operator+=(wchar_t ch)
{
    return *this += lowByte(ch);
}

CAtlStringA& CAtlStringA::operator+=(const wchar_t* text)
{
    ConcatInPlace(CAtlString::SafeStrlen(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::Append(const char* text)
{
    return *this += text;
}

CAtlStringA& CAtlStringA::Append(const char* text, int n)
{
    // Null text adds nothing, whatever n is. Otherwise n is passed on as given, so text must have
    // that many readable characters.
    if (text)
        ConcatInPlace(n, text);
    return *this;
}

CAtlStringA& CAtlStringA::Append(const CAtlStringA& text)
{
    return *this += text;
}

CAtlStringA operator+(const CAtlStringA& a, const CAtlStringA& b)
{
    // Each operator+ starts from an empty result and lets ConcatCopy build the joined text in it,
    // so neither operand changes.
    CAtlStringA result;
    result.ConcatCopy(a.GetLength(), a.GetString(), b.GetLength(), b.GetString());
    return result;
}

CAtlStringA operator+(const CAtlStringA& a, const CAtlString& b)
{
    CAtlStringA result;
    result.ConcatCopy(a.GetLength(), a.GetString(), b.GetLength(), b.GetString());
    return result;
}

CAtlStringA operator+(const CAtlString& a, const CAtlStringA& b)
{
    CAtlStringA result;
    result.ConcatCopy(a.GetLength(), a.GetString(), b.GetLength(), b.GetString());
    return result;
}

CAtlStringA operator+(const CAtlStringA& a, const char* b)
{
    CAtlStringA result;
    result.ConcatCopy(a.GetLength(), a.GetString(), CAtlStringA::SafeStrlen(b), b);
    return result;
}

CAtlStringA operator+(const char* a, const CAtlStringA& b)
{
    CAtlStringA result;
    result.ConcatCopy(CAtlStringA::SafeStrlen(a), a, b.GetLength(), b.GetString());
    return result;
}

CAtlStringA operator+(const CAtlStringA& a, const wchar_t* b)
{
    CAtlStringA result;
    result.ConcatCopy(a.GetLength(), a.GetString(), CAtlString::SafeStrlen(b), b);
    return result;
}

CAtlStringA operator+(const wchar_t* a, const CAtlStringA& b)
{
    CAtlStringA result;
    result.ConcatCopy(CAtlString::SafeStrlen(a), a, b.GetLength(), b.GetString());
    return result;
}

CAtlStringA operator+(const CAtlStringA& a, char b)
{
    CAtlStringA result;
    result.ConcatCopy(a.GetLength(), a.GetString(), 1, &b);
    return result;
}

CAtlStringA operator+(char a, const CAtlStringA& b)
{
    CAtlStringA result;
    result.ConcatCopy(1, &a, b.GetLength(), b.GetString());
    return result;
}

CAtlStringA operator+(const CAtlStringA& a, wchar_t b)
{
    return a + lowByte(b);
}

CAtlStringA operator+(wchar_t a, const CAtlStringA& b)
{
    return lowByte(a) + b;
}

// Access and buffers.

void CAtlStringA::SetAt(int index, char ch)
{
    // The block may be shared with copies of this string, which would change too if it were
    // written to directly. The call can replace m_pchData, so the index is applied afterwards.
    CopyBeforeWrite();
    // The index is not checked; it must lie inside the text.
    m_pchData[index] = ch;
}

void CAtlStringA::Empty()
{
    AnsiBlock::empty(m_pchData);
}

// Writing through the returned pointer does not update the stored length that Find and the
// concatenations go by, so the caller passes the new length to ReleaseBuffer.
char* CAtlStringA::GetBuffer(int minLength)
{
    return AnsiBlock::getBuffer(m_pchData, minLength);
}

char* CAtlStringA::GetBufferSetLength(int newLength)
{
    return AnsiBlock::getBufferSetLength(m_pchData, newLength);
}

void CAtlStringA::ReleaseBuffer(int newLength)
{
    // Unlike the wide string, -1 never measures the text.
    AnsiBlock::releaseBuffer(m_pchData, newLength, false);
}

void CAtlStringA::FreeExtra()
{
    AnsiBlock::freeExtra(m_pchData);
}

char* CAtlStringA::LockBuffer()
{
    return AnsiBlock::lockBuffer(m_pchData);
}

void CAtlStringA::UnlockBuffer()
{
    AnsiBlock::unlockBuffer(m_pchData);
}

// Editing.

int CAtlStringA::Insert(int index, char ch)
{
    // A lone character has no terminator to measure by, so this goes to InsertCopy with a count of
    // 1.
    return InsertCopy(index, &ch, 1);
}

int CAtlStringA::Insert(int index, const char* text)
{
    return AnsiBlock::insert(m_pchData, index, text, SafeStrlen(text));
}

int CAtlStringA::InsertCopy(int index, const char* text, int count)
{
    return AnsiBlock::insertCopy(m_pchData, index, text, count);
}

int CAtlStringA::Delete(int index, int count)
{
    return AnsiBlock::erase(m_pchData, index, count);
}

int CAtlStringA::Replace(char oldCh, char newCh)
{
    return AnsiBlock::replace(m_pchData, oldCh, newCh);
}

int CAtlStringA::Replace(const char* oldText, const char* newText)
{
    return AnsiBlock::replace(m_pchData, oldText, newText);
}

int CAtlStringA::Remove(char ch)
{
    return AnsiBlock::remove(m_pchData, ch);
}

// ASCII only, whatever the user's locale: UTF-8 sequences stay intact.

CAtlStringA& CAtlStringA::MakeUpper()
{
    // The locale is fetched once for the whole string. The cast to unsigned char matters because
    // toupper_l takes only unsigned char values or EOF: with signed char, byte 0xC3 would arrive
    // as -61.
    AnsiBlock::mapEach(m_pchData, [locale = mosaiqStringLocale()](char ch) {
        return static_cast<char>(toupper_l(static_cast<unsigned char>(ch), locale));
    });
    return *this;
}

CAtlStringA& CAtlStringA::MakeLower()
{
    AnsiBlock::mapEach(m_pchData, [locale = mosaiqStringLocale()](char ch) {
        return static_cast<char>(tolower_l(static_cast<unsigned char>(ch), locale));
    });
    return *this;
}

CAtlStringA& CAtlStringA::MakeReverse()
{
    // The reversal writes in place, so the block is unshared first and both pointers are read
    // after that.
    CopyBeforeWrite();
    // Works on bytes: "abc" becomes "cba", and the pair C3 A9 becomes A9 C3.
    std::reverse(m_pchData, m_pchData + SafeStrlen(m_pchData));
    return *this;
}

// The trims by white space or by one character pass true for unshareFirst, those by a set pass
// false. As the template is defined here, other source files cannot instantiate it with a
// predicate of their own.
template <typename Predicate> CAtlStringA& CAtlStringA::TrimLeftWhile(Predicate inRun, bool unshareFirst)
{
    AnsiBlock::trimLeftWhile(m_pchData, inRun, unshareFirst);
    return *this;
}

template <typename Predicate> CAtlStringA& CAtlStringA::TrimRightWhile(Predicate inRun, bool unshareFirst)
{
    AnsiBlock::trimRightWhile(m_pchData, inRun, unshareFirst);
    return *this;
}

namespace {

struct IsSpaceA {
    locale_t locale;
    // isspace_l has the same limit on its argument as toupper_l, hence the cast.
    bool operator()(char ch) const { return isspace_l(static_cast<unsigned char>(ch), locale); }
};

} // namespace

CAtlStringA& CAtlStringA::TrimLeft()
{
    return TrimLeftWhile(IsSpaceA { mosaiqStringLocale() }, true);
}

CAtlStringA& CAtlStringA::TrimRight()
{
    return TrimRightWhile(IsSpaceA { mosaiqStringLocale() }, true);
}

CAtlStringA& CAtlStringA::Trim()
{
    TrimLeft();
    return TrimRight();
}

CAtlStringA& CAtlStringA::TrimLeft(char ch)
{
    return TrimLeftWhile(IsChar<char> { ch }, true);
}

CAtlStringA& CAtlStringA::TrimRight(char ch)
{
    return TrimRightWhile(IsChar<char> { ch }, true);
}

CAtlStringA& CAtlStringA::TrimLeft(const char* set)
{
    // A null or empty set trims nothing and leaves the block untouched; null is tested before the
    // first character is read.
    if (!set || !*set)
        return *this;
    return TrimLeftWhile(InSet<char> { set }, false);
}

CAtlStringA& CAtlStringA::TrimRight(const char* set)
{
    if (!set || !*set)
        return *this;
    return TrimRightWhile(InSet<char> { set }, false);
}

// Searching. Unlike the wide string's, these go by the stored length.

int CAtlStringA::Find(char ch) const
{
    return Find(ch, 0);
}

int CAtlStringA::Find(char ch, int start) const
{
    const int length = GetLength();
    // A start equal to the length is refused too, so the count passed to memchr is at least 1.
    if (start < 0 || start >= length)
        return -1;
    // Searches by count, so a zero byte inside the text does not stop it. In "banana", 'n' from
    // start 3 looks at the last three bytes and gives 4, an index from the beginning of the
    // string, not from start.
    const void* found = memchr(m_pchData + start, ch, static_cast<size_t>(length - start));
    return indexIn<char>(m_pchData, static_cast<const char*>(found));
}

int CAtlStringA::Find(const char* text) const
{
    return Find(text, 0);
}

int CAtlStringA::Find(const char* text, int start) const
{
    // An empty string gives -1 even when the text sought is empty, since start 0 is not below
    // length 0.
    if (start < 0 || start >= GetLength())
        return -1;
    // Null counts as empty text, which strstr finds at once: in "abcd" with start 2 the result is
    // 2. strstr stops at the first zero byte, unlike the search for a character.
    return indexIn<char>(m_pchData, strstr(m_pchData + start, text ? text : ""));
}

int CAtlStringA::Find(const CAtlStringA& text) const
{
    return Find(text.m_pchData, 0);
}

int CAtlStringA::Find(const CAtlStringA& text, int start) const
{
    return Find(text.m_pchData, start);
}

int CAtlStringA::FindOneOf(const char* set) const
{
    // An empty string returns -1 without looking at the set.
    return IsEmpty() ? -1 : findOneOf<char>(m_pchData, set);
}

int CAtlStringA::FindOneOf(const CAtlStringA& set) const
{
    return FindOneOf(set.m_pchData);
}

int CAtlStringA::ReverseFind(char ch) const
{
    // With length 0 the loop starts at -1 and never runs. For 'n' in "banana" it starts at 5 and
    // returns 4.
    for (int i = GetLength() - 1; i >= 0; --i) {
        if (m_pchData[i] == ch)
            return i;
    }
    return -1;
}

// Parts.

CAtlStringA CAtlStringA::Mid(int first) const
{
    return midFrom(*this, first);
}

CAtlStringA CAtlStringA::Mid(int first, int count) const
{
    return midOf(*this, first, count);
}

CAtlStringA CAtlStringA::Left(int count) const
{
    return leftOf(*this, count);
}

CAtlStringA CAtlStringA::Right(int count) const
{
    return rightOf(*this, count);
}

CAtlStringA CAtlStringA::SpanIncluding(const char* set) const
{
    // strspn counts the leading bytes that are in the set: "2024-05" with the ten digits gives 4,
    // so the result is "2024". A null set counts as empty and gives an empty string.
    return Left(static_cast<int>(strspn(m_pchData, set ? set : "")));
}

CAtlStringA CAtlStringA::SpanExcluding(const char* set) const
{
    // Counts up to the first byte that is in the set: "key=value" with "=" gives 3, hence "key".
    // With a null or empty set nothing stops the count before the terminator.
    return Left(static_cast<int>(strcspn(m_pchData, set ? set : "")));
}

CAtlStringA CAtlStringA::Tokenize(const char* delimiters, int& start) const
{
    return tokenOf(*this, delimiters, start);
}

CAtlStringA CAtlStringA::Tokenize(const wchar_t* delimiters, int& start) const
{
    // The delimiters become UTF-8 here, not low bytes. The copy owns the buffer get() points to,
    // so it must live until the call below returns.
    const Utf8Copy narrow(delimiters);
    return Tokenize(narrow.get(), start);
}

// Formatting.

void CAtlStringA::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CAtlStringA::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CAtlStringA::FormatV(const char* format, va_list args)
{
    // The new text is complete before the string is touched, so an argument may point into this
    // same string, as in s.Format("%s!", s.GetString()). The last argument, false here and true in
    // AppendFormatV, chooses between replacing and appending.
    storeFormatted(*this, formatNarrow(format ? format : "", args), false);
}

void CAtlStringA::AppendFormatV(const char* format, va_list args)
{
    storeFormatted(*this, formatNarrow(format ? format : "", args), true);
}

// Comparison.

int CAtlStringA::Collate(const char* text, bool caseSensitive) const
{
    // Null compares as empty text, so it equals an empty string.
    if (!text)
        text = "";
    // Plain byte order without locale rules: "Zebra" sorts before "apple" because 0x5A is below
    // 0x61. Only the sign of the result has a meaning.
    if (caseSensitive)
        return strcmp(m_pchData, text);
    return strcasecmp_l(m_pchData, text, mosaiqStringLocale());
}

int CAtlStringA::Collate(const CAtlStringA& text, bool caseSensitive) const
{
    return Collate(text.m_pchData, caseSensitive);
}

int CAtlStringA::Collate(const wchar_t* text, bool caseSensitive) const
{
    // The wide operand is encoded as UTF-8, so L"€" equals a string holding the bytes E2 82 AC.
    const Utf8Copy narrow(text);
    return Collate(narrow.get(), caseSensitive);
}

int CAtlStringA::Compare(const char* text) const
{
    return Collate(text, true);
}

int CAtlStringA::Compare(const CAtlStringA& text) const
{
    return Collate(text.m_pchData, true);
}

int CAtlStringA::Compare(const wchar_t* text) const
{
    return Collate(text, true);
}

int CAtlStringA::CompareNoCase(const char* text) const
{
    return Collate(text, false);
}

int CAtlStringA::CompareNoCase(const CAtlStringA& text) const
{
    return Collate(text.m_pchData, false);
}

int CAtlStringA::CompareNoCase(const wchar_t* text) const
{
    return Collate(text, false);
}

int CAtlStringA::CollateNoCase(const char* text) const
{
    return Collate(text, false);
}

int CAtlStringA::CollateNoCase(const CAtlStringA& text) const
{
    return Collate(text.m_pchData, false);
}

int CAtlStringA::CollateNoCase(const wchar_t* text) const
{
    return Collate(text, false);
}

// Conversion.

CAtlStringA::operator CAtlString()
{
    // The cast to const keeps this operator, which is not const, out of the conversions
    // considered, so it cannot end up calling itself.
    return CAtlString(static_cast<const CAtlStringA&>(*this));
}

CAtlStringA::operator QString() const
{
    // Without a length, fromUtf8 reads up to the first zero byte; invalid sequences become
    // replacement characters.
    return QString::fromUtf8(m_pchData);
}

// Free functions.

const CAtlStringA& AfxGetEmptyStringA()
{
    // A reference to one constant object, so callers share it and construct no string.
    return afxEmptyStringA;
}

void ConstructElements(CAtlStringA* elements, int n)
{
    constructEach(elements, n);
}

void DestructElements(CAtlStringA* elements, int n)
{
    destructEach(elements, n);
}

void CopyElements(CAtlStringA* dst, const CAtlStringA* src, int n)
{
    copyEach(dst, src, n);
}
