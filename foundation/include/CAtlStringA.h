/*
 * Declares a byte string whose object is a single pointer to the text, with the count, length and
 * capacity in a header directly in front of the first byte. Simple reads run in line by stepping
 * back from the text to that header; whatever changes, shares or frees a block is defined out of
 * line. A default-constructed string points at one static empty block, so the same header
 * arithmetic works on it. The relational operators all reduce to Compare. This header and
 * CAtlString.h include each other, this one at its very end, so either may be included first.
 */
#pragma once

// The 8-bit twin of CAtlString: a reference-counted, copy-on-write buffer of
// bytes (UTF-8 or ASCII). Wide text comes in by one of three rules, and which
// operation uses which is part of the contract: the constructor from wide
// text encodes UTF-8, assignment from wide text keeps the low byte.

#include <atomic>
#include <cstdarg>

// Forward declarations are enough here, because both classes appear below only as references and
// as return types of functions that are merely declared.
class CAtlString;
class QString;

// The text follows this header in the same block. No room word is declared in front of it, as the
// wide twin's empty block has, so the trick of CAtlString::SoleRoom, reading the int before the
// header, must not be carried over.
struct CAtlStringAData {
    // A test for sole ownership has to ask for exactly 1: asking for "at most 1" would also accept
    // the -1 of a locked block and of the shared empty one.
    std::atomic<int> refCount; // sharing strings, -1 when locked or the empty block
    int dataLength; // bytes, without the terminator
    int allocLength; // capacity, without the terminator

    // The inverse of CAtlStringA::GetData. With 4-byte ints the header takes 12 bytes, so the text
    // starts at offset 12.
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

// The shared empty block: constant-initialised so that strings may be built
// by static initialisers anywhere.
struct CAtlStringAInitBlock {
    CAtlStringAData header;
    // Must stay directly behind the header. A char needs no alignment padding, so this byte lies
    // exactly where header.data() points, and GetData on an empty string lands on the header
    // above.
    char nil[1];
};
extern CAtlStringAInitBlock _afxInitDataA;
// The address is a constant expression although the block is defined elsewhere; that is what
// allows the default constructor to be constexpr.
inline constexpr char* _afxPchANil = _afxInitDataA.nil;

class CAtlStringA {
public:
    constexpr CAtlStringA() noexcept
        : m_pchData(_afxPchANil)
    {
    }
    CAtlStringA(const CAtlStringA& other);
    CAtlStringA(const char* text);
    CAtlStringA(const char* text, int n);
    CAtlStringA(char ch, int n);
    CAtlStringA(wchar_t ch, int n);
    CAtlStringA(const wchar_t* text); // UTF-8
    // Adding a length changes the encoding, not just the extent: for U+20AC the overload without n
    // gives the three bytes E2 82 AC, this one the single byte AC.
    CAtlStringA(const wchar_t* text, int n); // low byte
    // Passing a CAtlString therefore differs from passing its GetString(), which picks the UTF-8
    // overload; the two agree only for ASCII text.
    CAtlStringA(const CAtlString& text); // low byte
    CAtlStringA(const QString& text); // UTF-8
    ~CAtlStringA();

    CAtlStringA& operator=(const CAtlStringA& other);
    CAtlStringA& operator=(const char* text);
    CAtlStringA& operator=(char ch);
    CAtlStringA& operator=(wchar_t ch); // low byte
    CAtlStringA& operator=(const wchar_t* text); // low byte
    CAtlStringA& operator=(const CAtlString& text); // low byte
    CAtlStringA& operator=(const QString& text); // UTF-8

    CAtlStringA& operator+=(const CAtlStringA& text);
    CAtlStringA& operator+=(const char* text);
    CAtlStringA& operator+=(char ch);
    CAtlStringA& operator+=(wchar_t ch); // low byte
    CAtlStringA& operator+=(const wchar_t* text); // low byte
    CAtlStringA& Append(const char* text);
    CAtlStringA& Append(const char* text, int n);
    CAtlStringA& Append(const CAtlStringA& text);

    // Counts bytes, not characters: one U+20AC held as UTF-8 counts 3. The value is read from the
    // header, not found by scanning for a NUL.
    int GetLength() const { return GetData()->dataLength; }
    int GetAllocLength() const { return GetData()->allocLength; }
    bool IsEmpty() const { return GetData()->dataLength == 0; }
    // The index is not checked. GetLength() itself is still readable and gives the terminator.
    char GetAt(int index) const { return m_pchData[index]; }
    char operator[](int index) const { return m_pchData[index]; }
    void SetAt(int index, char ch);
    const char* GetString() const { return m_pchData; }
    // The pointer leads into the string's own block. Don't keep it across a call that changes the
    // string, since a write may move the text to another block.
    operator const char*() const { return m_pchData; }
    void Empty();
    static int SafeStrlen(const char* text);

    // Hands out the block as it is, without unsharing it, so use it for reading: bytes written
    // through it would show in every string that shares the block.
    char* GetBuffer() const { return m_pchData; }
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int newLength);
    void ReleaseBuffer(int newLength = -1);
    void FreeExtra();
    char* LockBuffer();
    void UnlockBuffer();

    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    CAtlStringA& MakeUpper();
    CAtlStringA& MakeLower();
    CAtlStringA& MakeReverse();
    CAtlStringA& TrimLeft();
    CAtlStringA& TrimRight();
    CAtlStringA& Trim();
    CAtlStringA& TrimLeft(char ch);
    CAtlStringA& TrimRight(char ch);
    CAtlStringA& TrimLeft(const char* set);
    CAtlStringA& TrimRight(const char* set);

    int Find(char ch) const;
    int Find(char ch, int start) const;
    int Find(const char* text) const;
    int Find(const char* text, int start) const;
    int Find(const CAtlStringA& text) const;
    int Find(const CAtlStringA& text, int start) const;
    int FindOneOf(const char* set) const;
    int FindOneOf(const CAtlStringA& set) const;
    int ReverseFind(char ch) const;

    CAtlStringA Mid(int first) const;
    CAtlStringA Mid(int first, int count) const;
    CAtlStringA Left(int count) const;
    CAtlStringA Right(int count) const;
    CAtlStringA SpanIncluding(const char* set) const;
    CAtlStringA SpanExcluding(const char* set) const;
    // The string keeps no cursor of its own. The position lives in the caller's start, so each
    // scan needs its own variable, kept from call to call.
    CAtlStringA Tokenize(const char* delimiters, int& start) const;
    CAtlStringA Tokenize(const wchar_t* delimiters, int& start) const;

    // The hidden this counts as argument 1, hence 2 for the format and 3 for the first value. Pass
    // GetString() for a "%s", not the string object.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Treat args as used up afterwards; a caller that needs the values again must va_copy them
    // first.
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* format, va_list args);

    int Compare(const char* text) const;
    int Compare(const CAtlStringA& text) const;
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CAtlStringA& text) const;
    int CompareNoCase(const wchar_t* text) const;
    int Collate(const char* text, bool caseSensitive = true) const;
    int Collate(const CAtlStringA& text, bool caseSensitive = true) const;
    int Collate(const wchar_t* text, bool caseSensitive = true) const;
    int CollateNoCase(const char* text) const;
    int CollateNoCase(const CAtlStringA& text) const;
    int CollateNoCase(const wchar_t* text) const;

    // Not const, so a const string is converted by CAtlString's constructor from const
    // CAtlStringA& instead. It does not undo the low-byte narrowing: E9 stored by an assignment is
    // not valid UTF-8 on its own.
    operator CAtlString(); // decodes UTF-8
    operator QString() const;

protected:
    // Overwrites the pointer without giving up the old block, so that block must already have been
    // released or never been set.
    void Init() { m_pchData = _afxPchANil; }
    void AllocBuffer(int n);
    // Valid only while m_pchData points at the first byte of a block's text; a pointer advanced
    // into the text would yield a false header.
    CAtlStringAData* GetData() const { return reinterpret_cast<CAtlStringAData*>(m_pchData) - 1; }
    void Release();
    // Takes the header rather than the string, so a block can be given up after m_pchData already
    // points at its replacement.
    static void Release(CAtlStringAData* data);
    static void FreeData(CAtlStringAData* data);
    // A new method that writes through m_pchData has to unshare the block first, or the change
    // appears in every copy.
    void CopyBeforeWrite();
    void AllocBeforeWrite(int n);
    void AssignCopy(int n, const char* text);
    void AssignCopy(int n, const wchar_t* text); // low byte
    void AllocCopy(CAtlStringA& target, int count, int index, int extra) const;
    void ConcatCopy(int n1, const char* text1, int n2, const char* text2);
    // Low-byte narrowing makes one byte of each wide character, so n1 + n2 is the exact result
    // length before anything is converted.
    void ConcatCopy(int n1, const char* text1, int n2, const wchar_t* text2);
    void ConcatCopy(int n1, const wchar_t* text1, int n2, const char* text2);
    void ConcatInPlace(int n, const char* text);
    void ConcatInPlace(int n, const wchar_t* text); // low byte
    bool GrowSoleOwner(int n, const char* text);
    bool IsLocked() const;
    int InsertCopy(int index, const char* text, int count);
    // Has no body here, so it can be instantiated only where its definition is visible.
    template <typename Predicate> CAtlStringA& TrimLeftWhile(Predicate inRun, bool unshareFirst);
    template <typename Predicate> CAtlStringA& TrimRightWhile(Predicate inRun, bool unshareFirst);

    friend CAtlStringA operator+(const CAtlStringA&, const CAtlStringA&);
    friend CAtlStringA operator+(const CAtlStringA&, const CAtlString&);
    friend CAtlStringA operator+(const CAtlString&, const CAtlStringA&);
    friend CAtlStringA operator+(const CAtlStringA&, const char*);
    friend CAtlStringA operator+(const char*, const CAtlStringA&);
    friend CAtlStringA operator+(const CAtlStringA&, const wchar_t*);
    friend CAtlStringA operator+(const wchar_t*, const CAtlStringA&);
    friend CAtlStringA operator+(const CAtlStringA&, char);
    friend CAtlStringA operator+(char, const CAtlStringA&);
    friend CAtlStringA operator+(const CAtlStringA&, wchar_t);
    friend CAtlStringA operator+(wchar_t, const CAtlStringA&);

    // The only data member. It must never be null, because even GetLength steps back from it to
    // the header.
    char* m_pchData;
};

const CAtlStringA& AfxGetEmptyStringA();

// Element functions for the containers.
void ConstructElements(CAtlStringA* elements, int n);
void DestructElements(CAtlStringA* elements, int n);
void CopyElements(CAtlStringA* dst, const CAtlStringA* src, int n);

// Wide operands are narrowed by the low byte.
CAtlStringA operator+(const CAtlStringA& a, const CAtlStringA& b);
// Mixing the two string classes gives an 8-bit result in either order, so wide characters above
// U+00FF lose their upper bits.
CAtlStringA operator+(const CAtlStringA& a, const CAtlString& b);
CAtlStringA operator+(const CAtlString& a, const CAtlStringA& b);
CAtlStringA operator+(const CAtlStringA& a, const char* b);
CAtlStringA operator+(const char* a, const CAtlStringA& b);
CAtlStringA operator+(const CAtlStringA& a, const wchar_t* b);
CAtlStringA operator+(const wchar_t* a, const CAtlStringA& b);
CAtlStringA operator+(const CAtlStringA& a, char b);
CAtlStringA operator+(char a, const CAtlStringA& b);
CAtlStringA operator+(const CAtlStringA& a, wchar_t b);
CAtlStringA operator+(wchar_t a, const CAtlStringA& b);

// Bytewise; wide text is encoded as UTF-8 first.
inline bool operator==(const CAtlStringA& a, const CAtlStringA& b)
{
    return a.Compare(b) == 0;
}
// Hands the text straight to Compare, without building a temporary string.
inline bool operator==(const CAtlStringA& a, const char* b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const char* a, const CAtlStringA& b)
{
    return b.Compare(a) == 0;
}
inline bool operator==(const CAtlStringA& a, const wchar_t* b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const wchar_t* a, const CAtlStringA& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CAtlStringA& a, const CAtlStringA& b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const CAtlStringA& a, const char* b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const char* a, const CAtlStringA& b)
{
    return b.Compare(a) != 0;
}
inline bool operator!=(const CAtlStringA& a, const wchar_t* b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const wchar_t* a, const CAtlStringA& b)
{
    return b.Compare(a) != 0;
}
inline bool operator<(const CAtlStringA& a, const CAtlStringA& b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(const CAtlStringA& a, const char* b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(const char* a, const CAtlStringA& b)
{
    // With the text on the left the question is turned round: "a" < b, where b holds "b", asks
    // whether b.Compare("a") is positive, which it is.
    return b.Compare(a) > 0;
}
inline bool operator<(const CAtlStringA& a, const wchar_t* b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(const wchar_t* a, const CAtlStringA& b)
{
    return b.Compare(a) > 0;
}
inline bool operator<=(const CAtlStringA& a, const CAtlStringA& b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(const CAtlStringA& a, const char* b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(const char* a, const CAtlStringA& b)
{
    // Only the direction flips, not the equality: equal operands give 0, which satisfies both <=
    // and its mirror >=.
    return b.Compare(a) >= 0;
}
inline bool operator<=(const CAtlStringA& a, const wchar_t* b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(const wchar_t* a, const CAtlStringA& b)
{
    return b.Compare(a) >= 0;
}
inline bool operator>=(const CAtlStringA& a, const CAtlStringA& b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(const CAtlStringA& a, const char* b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(const char* a, const CAtlStringA& b)
{
    return b.Compare(a) <= 0;
}
inline bool operator>=(const CAtlStringA& a, const wchar_t* b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(const wchar_t* a, const CAtlStringA& b)
{
    return b.Compare(a) <= 0;
}
inline bool operator>(const CAtlStringA& a, const CAtlStringA& b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(const CAtlStringA& a, const wchar_t* b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(const wchar_t* a, const CAtlStringA& b)
{
    return b.Compare(a) < 0;
}
// Without these, a > "text" would silently compare the two pointers.
inline bool operator>(const CAtlStringA& a, const char* b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(const char* a, const CAtlStringA& b)
{
    return b.Compare(a) < 0;
}

#include "CAtlString.h"
