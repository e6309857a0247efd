#pragma once

// The system's string: 32-bit wchar_t code points in a reference-counted
// buffer, shared between copies and copied before the first write. The
// capacity a string reports is exact (appends keep spare room behind it);
// 8-bit text is decoded as UTF-8. Including this header also
// brings in the 8-bit twin CAtlStringA.

#include "CAtlStringA.h"

#include <QString>
#include <atomic>
#include <cstdarg>
#include <cstdint>

// A heap block keeps, in the int just before this header, the number of
// characters it has room for: at least allocLength, more after appends,
// which grow blocks by half again.
struct CAtlStringData {
    std::atomic<int> refCount; // sharing strings, -1 when locked or the empty block
    int dataLength; // characters, without the terminator
    int allocLength; // capacity, without the terminator

    wchar_t* data() { return reinterpret_cast<wchar_t*>(this + 1); }
};

// The shared empty block: constant-initialised so that strings may be built
// by static initialisers anywhere.
struct CAtlStringInitBlock {
    int room; // the word every block keeps before its header
    CAtlStringData header;
    wchar_t nil[1];
};
extern CAtlStringInitBlock _afxInitData;
inline constexpr wchar_t* _afxPchNil = _afxInitData.nil;

class CAtlString {
public:
    constexpr CAtlString() noexcept
        : m_pchData(_afxPchNil)
    {
    }
    CAtlString(const CAtlString& other);
    CAtlString(const wchar_t* text);
    CAtlString(const wchar_t* text, int n);
    CAtlString(wchar_t ch, int n);
    CAtlString(char ch, int n);
    CAtlString(const char* text);
    CAtlString(const char* text, int n);
    CAtlString(const CAtlStringA& text);
    CAtlString(const QString& text);
    ~CAtlString();

    CAtlString& operator=(const CAtlString& other);
    CAtlString& operator=(const wchar_t* text);
    CAtlString& operator=(wchar_t ch);
    CAtlString& operator=(char ch);
    CAtlString& operator=(const char* text);
    CAtlString& operator=(const CAtlStringA& text);
    CAtlString& operator=(const QString& text);

    CAtlString& operator+=(const CAtlString& text);
    CAtlString& operator+=(const wchar_t* text);
    CAtlString& operator+=(wchar_t ch);
    CAtlString& operator+=(const char* text);
    CAtlString& operator+=(char ch);
    CAtlString& Append(const CAtlString& text);
    CAtlString& Append(const wchar_t* text);
    CAtlString& Append(const wchar_t* text, int n);
    CAtlString& Append(const char* text);
    CAtlString& Append(const char* text, int n);

    int GetLength() const { return GetData()->dataLength; }
    int GetAllocLength() const { return GetData()->allocLength; }
    bool IsEmpty() const { return GetData()->dataLength == 0; }
    wchar_t GetAt(int index) const { return m_pchData[index]; }
    wchar_t operator[](int index) const { return m_pchData[index]; }
    void SetAt(int index, wchar_t ch);
    const wchar_t* GetString() const { return m_pchData; }
    operator const wchar_t*() const { return m_pchData; }
    void Empty();

    wchar_t* GetBuffer() const { return m_pchData; }
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBufferSetLength(int newLength);
    void ReleaseBuffer(int newLength = -1);
    void FreeExtra();
    wchar_t* LockBuffer();
    void UnlockBuffer();
    void Truncate(int newLength);
    static int SafeStrlen(const wchar_t* text);

    int Compare(const wchar_t* text) const;
    int Compare(const CAtlString& text) const;
    int CompareNoCase(const wchar_t* text) const;
    int CompareNoCase(const CAtlString& text) const;
    // Equal for any two texts CompareNoCase finds equal.
    std::uint64_t HashNoCase() const;
    int Collate(const wchar_t* text, bool caseSensitive = true) const;
    int Collate(const CAtlString& text, bool caseSensitive = true) const;
    int CollateNoCase(const wchar_t* text) const;
    int CollateNoCase(const CAtlString& text) const;

    operator QString() const;

    // Editing.
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    CAtlString& MakeUpper();
    CAtlString& MakeLower();
    CAtlString& MakeReverse();
    CAtlString& TrimLeft();
    CAtlString& TrimRight();
    CAtlString& Trim();
    CAtlString& TrimLeft(wchar_t ch);
    CAtlString& TrimRight(wchar_t ch);
    CAtlString& TrimLeft(char ch);
    CAtlString& TrimRight(char ch);
    CAtlString& TrimLeft(const wchar_t* set);
    CAtlString& TrimRight(const wchar_t* set);
    CAtlString& TrimLeft(const char* set);
    CAtlString& TrimRight(const char* set);

    // Searching.
    int Find(wchar_t ch) const;
    int Find(wchar_t ch, int start) const;
    int Find(char ch) const;
    int Find(char ch, int start) const;
    int Find(const wchar_t* text) const;
    int Find(const wchar_t* text, int start) const;
    int Find(const CAtlString& text) const;
    int Find(const CAtlString& text, int start) const;
    int Find(const char* text) const;
    int Find(const char* text, int start) const;
    int ReverseFind(wchar_t ch) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const wchar_t* set) const;
    int FindOneOf(const char* set) const;
    int FindOneOf(const CAtlString& set) const;

    // Parts.
    CAtlString Mid(int first) const;
    CAtlString Mid(int first, int count) const;
    CAtlString Left(int count) const;
    CAtlString Right(int count) const;
    CAtlString Tokenize(const wchar_t* delimiters, int& start) const;

    // printf-style formatting; a bare "%s" takes a wide string.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);
    void AppendFormatV(const wchar_t* format, va_list args);

protected:
    void Init() { m_pchData = _afxPchNil; }
    void AllocBuffer(int n);
    CAtlStringData* GetData() const { return reinterpret_cast<CAtlStringData*>(m_pchData) - 1; }
    void Release();
    static void Release(CAtlStringData* data);
    static void FreeData(CAtlStringData* data);
    void CopyBeforeWrite();
    void AllocBeforeWrite(int n);
    void AssignCopy(int n, const wchar_t* text);
    void AssignCopy(int n, const char* text); // UTF-8
    void AllocCopy(CAtlString& target, int count, int index, int extra) const;
    void ConcatCopy(int n1, const wchar_t* text1, int n2, const wchar_t* text2);
    void ConcatCopy(int n1, const wchar_t* text1, int n2, const char* text2);
    void ConcatCopy(int n1, const char* text1, int n2, const wchar_t* text2);
    void ConcatCopy(int n1, const char* text1, int n2, const char* text2);
    void ConcatInPlace(int n, const wchar_t* text);
    void ConcatInPlace(int n, const char* text); // UTF-8
    int SoleRoom() const;
    void Lengthen(int n);
    CAtlString& AppendMeasured(const wchar_t* text);
    bool GrowSoleOwner(int n, const wchar_t* text);
    bool IsLocked() const;
    int TextLength() const; // characters before the first NUL
    int InsertCopy(int index, const wchar_t* text, int count);
    template <typename Predicate> CAtlString& TrimLeftWhile(Predicate inRun, bool unshareFirst);
    template <typename Predicate> CAtlString& TrimRightWhile(Predicate inRun, bool unshareFirst);

    friend CAtlString operator+(const CAtlString&, const CAtlString&);
    friend CAtlString operator+(const CAtlString&, const wchar_t*);
    friend CAtlString operator+(const wchar_t*, const CAtlString&);
    friend CAtlString operator+(const CAtlString&, wchar_t);
    friend CAtlString operator+(wchar_t, const CAtlString&);
    friend CAtlString operator+(const CAtlString&, const char*);
    friend CAtlString operator+(const char*, const CAtlString&);
    friend CAtlString operator+(const CAtlString&, char);
    friend CAtlString operator+(char, const CAtlString&);

    wchar_t* m_pchData;
};

// Room behind the text of a block this string alone owns; -1 for a shared,
// locked or the empty block, whose appends go out of line.
inline int CAtlString::SoleRoom() const
{
    const CAtlStringData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) != 1)
        return -1;
    return reinterpret_cast<const int*>(data)[-1] - data->dataLength;
}

// Takes the n characters written behind the text into it.
inline void CAtlString::Lengthen(int n)
{
    CAtlStringData* data = GetData();
    const int length = data->dataLength + n;
    m_pchData[length] = 0;
    data->dataLength = length;
    if (data->allocLength < length)
        data->allocLength = length;
}

// The common appends are in line: a short text into the room of a block
// this string alone owns. Everything else goes out of line.

inline CAtlString& CAtlString::operator+=(const CAtlString& text)
{
    return Append(text.m_pchData, text.GetLength());
}

inline CAtlString& CAtlString::operator+=(const wchar_t* text)
{
    wchar_t* end = m_pchData + GetLength();
    const int room = SoleRoom();
    // Copied while measured, unless the text is the string's own: that ends
    // at the terminator the copy overwrites first.
    const uintptr_t back = reinterpret_cast<uintptr_t>(end) - reinterpret_cast<uintptr_t>(text);
    if (text && room >= 0
        && back > reinterpret_cast<uintptr_t>(end) - reinterpret_cast<uintptr_t>(m_pchData)) {
        int n = 0;
        for (; n < room && n < 16 && text[n]; ++n)
            end[n] = text[n];
        if (!text[n]) {
            Lengthen(n);
            return *this;
        }
    }
    return AppendMeasured(text);
}

inline CAtlString& CAtlString::operator+=(wchar_t ch)
{
    if (SoleRoom() >= 1) {
        m_pchData[GetLength()] = ch;
        Lengthen(1);
    } else {
        ConcatInPlace(1, &ch);
    }
    return *this;
}

inline CAtlString& CAtlString::Append(const CAtlString& text)
{
    return *this += text;
}

inline CAtlString& CAtlString::Append(const wchar_t* text)
{
    return *this += text;
}

inline CAtlString& CAtlString::Append(const wchar_t* text, int n)
{
    if (!text)
        return *this;
    if (n > 0 && n <= 16 && SoleRoom() >= n) {
        // Read before written: the text may overlap the room.
        wchar_t copy[16];
        for (int i = 0; i < n; ++i)
            copy[i] = text[i];
        wchar_t* end = m_pchData + GetLength();
        for (int i = 0; i < n; ++i)
            end[i] = copy[i];
        Lengthen(n);
        return *this;
    }
    ConcatInPlace(n, text);
    return *this;
}

// A constant empty string pointing at the shared empty block.
const CAtlString& AfxGetEmptyString();

// Low-byte narrowing into a function-local static per overload: the pointer
// stays valid until the next call of the same overload. Not thread-safe.
const char* CAtlStringToAscii(const wchar_t* text);
const char* CAtlStringToAscii(const CAtlString& text);

// Element functions for the containers.
void ConstructElements(CAtlString* elements, int n);
void DestructElements(CAtlString* elements, int n);
void CopyElements(CAtlString* dst, const CAtlString* src, int n);

CAtlString operator+(const CAtlString& a, const CAtlString& b);
CAtlString operator+(const CAtlString& a, const wchar_t* b);
CAtlString operator+(const wchar_t* a, const CAtlString& b);
CAtlString operator+(const CAtlString& a, wchar_t b);
CAtlString operator+(wchar_t a, const CAtlString& b);
CAtlString operator+(const CAtlString& a, const char* b);
CAtlString operator+(const char* a, const CAtlString& b);
CAtlString operator+(const CAtlString& a, char b);
CAtlString operator+(char a, const CAtlString& b);

// Ordinal comparison by code point value.
inline bool operator==(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const CAtlString& a, const wchar_t* b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const wchar_t* a, const CAtlString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const CAtlString& a, const wchar_t* b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const wchar_t* a, const CAtlString& b)
{
    return b.Compare(a) != 0;
}
inline bool operator<(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(const CAtlString& a, const wchar_t* b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(const wchar_t* a, const CAtlString& b)
{
    return b.Compare(a) > 0;
}
inline bool operator>(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(const CAtlString& a, const wchar_t* b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(const wchar_t* a, const CAtlString& b)
{
    return b.Compare(a) < 0;
}
inline bool operator<=(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(const CAtlString& a, const wchar_t* b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(const wchar_t* a, const CAtlString& b)
{
    return b.Compare(a) >= 0;
}
inline bool operator>=(const CAtlString& a, const CAtlString& b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(const CAtlString& a, const wchar_t* b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(const wchar_t* a, const CAtlString& b)
{
    return b.Compare(a) <= 0;
}
