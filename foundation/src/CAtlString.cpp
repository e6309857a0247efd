#include "CAtlString.h"

#include "StringLocale.h"
#include "UnicodeConversion.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

CAtlStringInitBlock _afxInitData = { { { -1 }, 0, 0 }, { 0 } };

static_assert(sizeof(CAtlStringData) == 12, "string header is three 32-bit integers");
static_assert(offsetof(CAtlStringInitBlock, nil) == sizeof(CAtlStringData),
    "the empty block's character follows its header");

namespace {

inline size_t blockSize(int n)
{
    return sizeof(CAtlStringData) + (static_cast<size_t>(n) + 1) * sizeof(wchar_t);
}

// Length of two parts together; beyond an int no block can hold them.
inline int summedLength(int n1, int n2)
{
    const long long sum = static_cast<long long>(n1) + n2;
    if (sum > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(sum);
}

const CAtlString afxEmptyString;

inline bool isEmptyBlock(const CAtlStringData* data)
{
    return data == &_afxInitData.header;
}

inline wchar_t widenChar(char ch)
{
    return static_cast<wchar_t>(static_cast<signed char>(ch));
}

inline int safeLength(const char* text)
{
    return text ? static_cast<int>(strlen(text)) : 0;
}

inline bool pointsInto(const wchar_t* text, const wchar_t* begin, int count)
{
    return text >= begin && text <= begin + count;
}

// Largest formatting buffer tried, in characters.
const int kMaxFormatBuffer = 1 << 28;

// Formats into a heap buffer of 256 characters, doubled while the output does
// not fit. Returns null when no buffer was big enough or the C library failed
// for another reason.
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

    ScopedStringLocale locale;
    for (int size = 256; size <= kMaxFormatBuffer; size *= 2) {
        wchar_t* buffer = static_cast<wchar_t*>(malloc(static_cast<size_t>(size) * sizeof(wchar_t)));
        if (!buffer)
            return nullptr;
        va_list copy;
        va_copy(copy, args);
        errno = 0;
        const int result = vswprintf(buffer, static_cast<size_t>(size), rewritten.c_str(), copy);
        va_end(copy);
        if (result >= 0 && result < size)
            return buffer;
        free(buffer);
        // -1 with errno set is a conversion error, which more room will not cure.
        if (result < 0 && errno != 0)
            return nullptr;
    }
    return nullptr;
}

} // namespace

// Construction and destruction.

CAtlString::CAtlString(const CAtlString& other)
{
    if (other.GetData()->refCount.load(std::memory_order_relaxed) >= 0) {
        m_pchData = other.m_pchData;
        GetData()->refCount.fetch_add(1, std::memory_order_relaxed);
    } else {
        Init();
        const int length = other.TextLength();
        if (length > 0) {
            AllocBuffer(length);
            wmemcpy(m_pchData, other.m_pchData, length);
        }
    }
}

CAtlString::CAtlString(const wchar_t* text)
{
    Init();
    const int length = SafeStrlen(text);
    if (length > 0) {
        AllocBuffer(length);
        wmemcpy(m_pchData, text, length);
    }
}

CAtlString::CAtlString(const wchar_t* text, int n)
{
    Init();
    if (n > 0 && text) {
        AllocBuffer(n);
        wmemcpy(m_pchData, text, n);
    }
}

CAtlString::CAtlString(wchar_t ch, int n)
{
    Init();
    if (n > 0) {
        AllocBuffer(n);
        wmemset(m_pchData, ch, n);
    }
}

CAtlString::CAtlString(char ch, int n)
    : CAtlString(widenChar(ch), n)
{
}

CAtlString::CAtlString(const char* text)
{
    Init();
    AssignCopy(safeLength(text), text);
}

CAtlString::CAtlString(const char* text, int n)
{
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
    if (n <= 0) {
        Init();
        return;
    }
    void* memory = malloc(blockSize(n));
    if (!memory)
        throw std::bad_alloc();
    CAtlStringData* data = static_cast<CAtlStringData*>(memory);
    new (&data->refCount) std::atomic<int>(1);
    data->dataLength = n;
    data->allocLength = n;
    data->data()[n] = 0;
    m_pchData = data->data();
}

void CAtlString::Release()
{
    Release(GetData());
    Init();
}

void CAtlString::Release(CAtlStringData* data)
{
    if (isEmptyBlock(data))
        return;
    if (data->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        FreeData(data);
}

void CAtlString::FreeData(CAtlStringData* data)
{
    data->refCount.~atomic();
    free(data);
}

bool CAtlString::IsLocked() const
{
    const CAtlStringData* data = GetData();
    return !isEmptyBlock(data) && data->refCount.load(std::memory_order_relaxed) < 0;
}

int CAtlString::TextLength() const
{
    return static_cast<int>(wcslen(m_pchData));
}

int CAtlString::SafeStrlen(const wchar_t* text)
{
    return text ? static_cast<int>(wcslen(text)) : 0;
}

void CAtlString::CopyBeforeWrite()
{
    CAtlStringData* old = GetData();
    if (old->refCount.load(std::memory_order_acquire) > 1) {
        // Copy first: the other owners keep the old block alive meanwhile.
        AllocBuffer(old->dataLength);
        wmemcpy(m_pchData, old->data(), old->dataLength + 1);
        Release(old);
    }
}

void CAtlString::AllocBeforeWrite(int n)
{
    CAtlStringData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) > 1 || n > data->allocLength) {
        Release();
        AllocBuffer(n);
    }
}

void CAtlString::AssignCopy(int n, const wchar_t* text)
{
    if (n < 0)
        n = 0;
    CAtlStringData* data = GetData();
    if (n > 0 && pointsInto(text, m_pchData, data->dataLength)
        && (data->refCount.load(std::memory_order_relaxed) > 1 || n > data->allocLength)) {
        // Part of this string's own text: copy it before the block goes.
        const CAtlString copy(text, n);
        AssignCopy(n, copy.m_pchData);
        return;
    }
    AllocBeforeWrite(n);
    if (isEmptyBlock(GetData()))
        return;
    if (n > 0) // text may be null for n 0
        wmemmove(m_pchData, text, n);
    GetData()->dataLength = n;
    m_pchData[n] = 0;
}

void CAtlString::AssignCopy(int n, const char* text)
{
    if (n < 0)
        n = 0;
    AllocBeforeWrite(n);
    if (isEmptyBlock(GetData()))
        return;
    const int count = CAtoWCA32(text, m_pchData, n);
    GetData()->dataLength = count;
    m_pchData[count] = 0;
}

void CAtlString::AllocCopy(CAtlString& target, int count, int index, int extra) const
{
    const int length = count + extra;
    if (length <= 0) {
        target.Init();
        return;
    }
    target.AllocBuffer(length);
    wmemcpy(target.m_pchData, m_pchData + index, count);
}

void CAtlString::ConcatCopy(int n1, const wchar_t* text1, int n2, const wchar_t* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    wmemcpy(m_pchData, text1, n1);
    wmemcpy(m_pchData + n1, text2, n2);
}

void CAtlString::ConcatCopy(int n1, const wchar_t* text1, int n2, const char* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    wmemcpy(m_pchData, text1, n1);
    const int count = n1 + CAtoWCA32(text2, m_pchData + n1, n2);
    GetData()->dataLength = count;
    m_pchData[count] = 0;
}

void CAtlString::ConcatCopy(int n1, const char* text1, int n2, const wchar_t* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    const int count1 = CAtoWCA32(text1, m_pchData, n1);
    wmemcpy(m_pchData + count1, text2, n2);
    GetData()->dataLength = count1 + n2;
    m_pchData[count1 + n2] = 0;
}

void CAtlString::ConcatCopy(int n1, const char* text1, int n2, const char* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    int count = CAtoWCA32(text1, m_pchData, n1);
    count += CAtoWCA32(text2, m_pchData + count, n2);
    GetData()->dataLength = count;
    m_pchData[count] = 0;
}

bool CAtlString::GrowSoleOwner(int n, const wchar_t* text)
{
    // Only the sole, unlocked owner may move its block, and not while the
    // appended text lies inside it. The capacity stays exact.
    CAtlStringData* data = GetData();
    if (isEmptyBlock(data) || data->refCount.load(std::memory_order_acquire) != 1
        || (text && pointsInto(text, m_pchData, data->allocLength)))
        return false;
    const int newLength = summedLength(data->dataLength, n);
    void* grown = realloc(data, blockSize(newLength));
    if (!grown)
        throw std::bad_alloc();
    data = static_cast<CAtlStringData*>(grown);
    data->allocLength = newLength;
    m_pchData = data->data();
    return true;
}

void CAtlString::ConcatInPlace(int n, const wchar_t* text)
{
    if (n <= 0)
        return;
    CAtlStringData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) < 2 && data->dataLength + n <= data->allocLength) {
        wmemmove(m_pchData + data->dataLength, text, n);
        data->dataLength += n;
        m_pchData[data->dataLength] = 0;
    } else if (GrowSoleOwner(n, text)) {
        wmemcpy(m_pchData + GetData()->dataLength, text, n);
        GetData()->dataLength += n;
        m_pchData[GetData()->dataLength] = 0;
    } else {
        // The old block stays alive until both parts are copied, which also
        // covers appending a string to itself.
        CAtlString result;
        result.ConcatCopy(data->dataLength, m_pchData, n, text);
        Release(data);
        m_pchData = result.m_pchData;
        result.Init();
    }
}

void CAtlString::ConcatInPlace(int n, const char* text)
{
    if (n <= 0)
        return;
    CAtlStringData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) < 2 && data->dataLength + n <= data->allocLength) {
        data->dataLength += CAtoWCA32(text, m_pchData + data->dataLength, n);
        m_pchData[data->dataLength] = 0;
    } else if (GrowSoleOwner(n, nullptr)) {
        GetData()->dataLength += CAtoWCA32(text, m_pchData + GetData()->dataLength, n);
        m_pchData[GetData()->dataLength] = 0;
    } else {
        CAtlString result;
        result.ConcatCopy(data->dataLength, m_pchData, n, text);
        Release(data);
        m_pchData = result.m_pchData;
        result.Init();
    }
}

// Assignment.

CAtlString& CAtlString::operator=(const CAtlString& other)
{
    if (m_pchData == other.m_pchData)
        return *this;
    if (IsLocked() || other.GetData()->refCount.load(std::memory_order_relaxed) < 0) {
        AssignCopy(other.GetData()->dataLength, other.m_pchData);
    } else {
        other.GetData()->refCount.fetch_add(1, std::memory_order_relaxed);
        Release(GetData());
        m_pchData = other.m_pchData;
    }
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
    if (!text || !*text)
        Empty();
    else
        AssignCopy(safeLength(text), text);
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
    AllocBeforeWrite(units);
    if (isEmptyBlock(GetData()))
        return *this;
    int count = 0;
    for (int i = 0; i < units; ++i) {
        uint ch = source[i];
        if (QChar::isSurrogate(ch)) {
            if (QChar::isHighSurrogate(ch) && i + 1 < units && QChar::isLowSurrogate(source[i + 1]))
                ch = QChar::surrogateToUcs4(static_cast<ushort>(ch), source[++i]);
            else
                ch = QChar::ReplacementCharacter;
        }
        m_pchData[count++] = static_cast<wchar_t>(ch);
    }
    GetData()->dataLength = count;
    m_pchData[count] = 0;
    return *this;
}

// Concatenation.

CAtlString& CAtlString::operator+=(const CAtlString& text)
{
    ConcatInPlace(text.GetLength(), text.m_pchData);
    return *this;
}

CAtlString& CAtlString::operator+=(const wchar_t* text)
{
    ConcatInPlace(SafeStrlen(text), text);
    return *this;
}

CAtlString& CAtlString::operator+=(wchar_t ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

CAtlString& CAtlString::operator+=(const char* text)
{
    ConcatInPlace(safeLength(text), text);
    return *this;
}

CAtlString& CAtlString::operator+=(char ch)
{
    return *this += widenChar(ch);
}

CAtlString& CAtlString::Append(const CAtlString& text)
{
    return *this += text;
}

CAtlString& CAtlString::Append(const wchar_t* text)
{
    return *this += text;
}

CAtlString& CAtlString::Append(const wchar_t* text, int n)
{
    if (text)
        ConcatInPlace(n, text);
    return *this;
}

CAtlString& CAtlString::Append(const char* text)
{
    return *this += text;
}

CAtlString& CAtlString::Append(const char* text, int n)
{
    if (text)
        ConcatInPlace(n, text);
    return *this;
}

CAtlString operator+(const CAtlString& a, const CAtlString& b)
{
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
    result.ConcatCopy(a.GetLength(), a.GetString(), safeLength(b), b);
    return result;
}

CAtlString operator+(const char* a, const CAtlString& b)
{
    CAtlString result;
    result.ConcatCopy(safeLength(a), a, b.GetLength(), b.GetString());
    return result;
}

CAtlString operator+(const CAtlString& a, char b)
{
    return a + widenChar(b);
}

CAtlString operator+(char a, const CAtlString& b)
{
    return widenChar(a) + b;
}

// Access and buffers.

void CAtlString::SetAt(int index, wchar_t ch)
{
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

void CAtlString::Empty()
{
    CAtlStringData* data = GetData();
    if (data->dataLength == 0)
        return;
    if (data->refCount.load(std::memory_order_relaxed) < 0) {
        data->dataLength = 0;
        m_pchData[0] = 0;
    } else {
        Release();
    }
}

wchar_t* CAtlString::GetBuffer(int minLength)
{
    CAtlStringData* old = GetData();
    if (old->refCount.load(std::memory_order_acquire) > 1 || minLength > old->allocLength) {
        const int length = old->dataLength;
        AllocBuffer(std::max(minLength, length));
        wmemcpy(m_pchData, old->data(), length + 1);
        GetData()->dataLength = length;
        Release(old);
    }
    return m_pchData;
}

wchar_t* CAtlString::GetBufferSetLength(int newLength)
{
    if (newLength < 0)
        newLength = 0;
    GetBuffer(newLength);
    if (!isEmptyBlock(GetData())) {
        GetData()->dataLength = newLength;
        m_pchData[newLength] = 0;
    }
    return m_pchData;
}

void CAtlString::ReleaseBuffer(int newLength)
{
    CopyBeforeWrite();
    CAtlStringData* data = GetData();
    if (isEmptyBlock(data))
        return;
    if (newLength == -1) {
        newLength = data->dataLength;
        if (newLength == 0)
            newLength = static_cast<int>(wcsnlen(m_pchData, static_cast<size_t>(data->allocLength)));
    }
    // Past the capacity the terminator would land outside the block.
    newLength = std::clamp(newLength, 0, data->allocLength);
    data->dataLength = newLength;
    m_pchData[newLength] = 0;
}

void CAtlString::FreeExtra()
{
    CAtlStringData* old = GetData();
    if (old->dataLength != old->allocLength) {
        AllocBuffer(old->dataLength);
        wmemcpy(m_pchData, old->data(), old->dataLength);
        Release(old);
    }
}

wchar_t* CAtlString::LockBuffer()
{
    wchar_t* buffer = GetBuffer(0);
    if (!isEmptyBlock(GetData()))
        GetData()->refCount.store(-1, std::memory_order_relaxed);
    return buffer;
}

void CAtlString::UnlockBuffer()
{
    if (!isEmptyBlock(GetData()))
        GetData()->refCount.store(1, std::memory_order_relaxed);
}

void CAtlString::Truncate(int newLength)
{
    // Only ever shortens: growing would expose characters never written.
    if (newLength < 0)
        newLength = 0;
    if (newLength >= GetLength())
        return;
    GetBuffer(newLength);
    ReleaseBuffer(newLength);
}

// Comparison.

int CAtlString::Compare(const wchar_t* text) const
{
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

int CAtlString::Collate(const wchar_t* text, bool caseSensitive) const
{
    if (caseSensitive)
        return Compare(text);
    return wcscasecmp_l(m_pchData, text ? text : L"", mosaiqStringLocale());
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
    return QString::fromUcs4(reinterpret_cast<const uint*>(m_pchData), TextLength());
}

// Editing.

int CAtlString::Insert(int index, wchar_t ch)
{
    return InsertCopy(index, &ch, 1);
}

int CAtlString::Insert(int index, const wchar_t* text)
{
    const int count = SafeStrlen(text);
    if (count == 0)
        return GetLength();
    if (pointsInto(text, m_pchData, GetLength())) {
        const CAtlString copy(text, count);
        return InsertCopy(index, copy.m_pchData, count);
    }
    return InsertCopy(index, text, count);
}

int CAtlString::InsertCopy(int index, const wchar_t* text, int count)
{
    CopyBeforeWrite();
    const int length = GetLength();
    index = std::clamp(index, 0, length);
    CAtlStringData* old = GetData();
    if (old->allocLength < length + count) {
        AllocBuffer(length + count);
        wmemcpy(m_pchData, old->data(), length + 1);
        GetData()->dataLength = length;
        Release(old);
    }
    wmemmove(m_pchData + index + count, m_pchData + index, length - index + 1);
    wmemcpy(m_pchData + index, text, count);
    GetData()->dataLength = length + count;
    return length + count;
}

int CAtlString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    const int length = GetLength();
    if (count > 0 && index < length) {
        CopyBeforeWrite();
        count = std::min(count, length - index);
        wmemmove(m_pchData + index, m_pchData + index + count, length - index - count + 1);
        GetData()->dataLength = length - count;
    }
    return length;
}

int CAtlString::Replace(wchar_t oldCh, wchar_t newCh)
{
    if (oldCh == newCh)
        return 0;
    CopyBeforeWrite();
    int count = 0;
    const int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (m_pchData[i] == oldCh) {
            m_pchData[i] = newCh;
            ++count;
        }
    }
    return count;
}

int CAtlString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    const int oldLength = SafeStrlen(oldText);
    if (oldLength == 0)
        return 0;
    if (!newText)
        newText = L"";
    if (wcscmp(oldText, newText) == 0)
        return 0;
    const int newLength = SafeStrlen(newText);

    int count = 0;
    for (const wchar_t* p = wcsstr(m_pchData, oldText); p; p = wcsstr(p + oldLength, oldText))
        ++count;
    if (count == 0)
        return 0;

    const int textLength = TextLength();
    const long long resultLength = textLength + static_cast<long long>(count) * (newLength - oldLength);
    if (resultLength > INT_MAX)
        throw std::bad_alloc();
    CAtlString result;
    result.AllocBuffer(static_cast<int>(resultLength));
    wchar_t* out = result.m_pchData;
    const wchar_t* in = m_pchData;
    for (const wchar_t* p = wcsstr(in, oldText); p; p = wcsstr(in, oldText)) {
        wmemcpy(out, in, p - in);
        out += p - in;
        wmemcpy(out, newText, newLength);
        out += newLength;
        in = p + oldLength;
    }
    wmemcpy(out, in, m_pchData + textLength - in);
    AssignCopy(result.GetLength(), result.m_pchData);
    return count;
}

int CAtlString::Remove(wchar_t ch)
{
    CopyBeforeWrite();
    const int length = GetLength();
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        if (m_pchData[i] != ch)
            m_pchData[kept++] = m_pchData[i];
    }
    if (!isEmptyBlock(GetData())) {
        m_pchData[kept] = 0;
        GetData()->dataLength = kept;
    }
    return length - kept;
}

CAtlString& CAtlString::MakeUpper()
{
    CopyBeforeWrite();
    const locale_t locale = mosaiqStringLocale();
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        m_pchData[i] = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(m_pchData[i]), locale));
    return *this;
}

CAtlString& CAtlString::MakeLower()
{
    CopyBeforeWrite();
    const locale_t locale = mosaiqStringLocale();
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        m_pchData[i] = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(m_pchData[i]), locale));
    return *this;
}

CAtlString& CAtlString::MakeReverse()
{
    CopyBeforeWrite();
    std::reverse(m_pchData, m_pchData + GetLength());
    return *this;
}

// Trimming.

template <typename Predicate> CAtlString& CAtlString::TrimLeftWhile(Predicate inRun, bool unshareFirst)
{
    if (unshareFirst)
        CopyBeforeWrite();
    int run = 0;
    while (m_pchData[run] && inRun(m_pchData[run]))
        ++run;
    if (run > 0) {
        CopyBeforeWrite();
        const int length = GetLength();
        wmemmove(m_pchData, m_pchData + run, length - run + 1);
        GetData()->dataLength = length - run;
    }
    return *this;
}

template <typename Predicate> CAtlString& CAtlString::TrimRightWhile(Predicate inRun, bool unshareFirst)
{
    if (unshareFirst)
        CopyBeforeWrite();
    int runStart = -1;
    for (int i = 0; m_pchData[i]; ++i) {
        if (inRun(m_pchData[i])) {
            if (runStart < 0)
                runStart = i;
        } else {
            runStart = -1;
        }
    }
    if (runStart >= 0) {
        CopyBeforeWrite();
        m_pchData[runStart] = 0;
        GetData()->dataLength = runStart;
    }
    return *this;
}

namespace {

struct IsSpace {
    locale_t locale;
    bool operator()(wchar_t ch) const { return iswspace_l(static_cast<wint_t>(ch), locale); }
};

struct IsChar {
    wchar_t target;
    bool operator()(wchar_t ch) const { return ch == target; }
};

struct InSet {
    const wchar_t* set;
    bool operator()(wchar_t ch) const { return wcschr(set, ch) != nullptr; }
};

// The byte as a one-byte UTF-8 sequence: only ASCII decodes.
bool decodeSingleByte(char byte, wchar_t& ch)
{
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
    TrimLeft();
    return TrimRight();
}

CAtlString& CAtlString::TrimLeft(wchar_t ch)
{
    return TrimLeftWhile(IsChar { ch }, true);
}

CAtlString& CAtlString::TrimRight(wchar_t ch)
{
    return TrimRightWhile(IsChar { ch }, true);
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
    if (!set || !*set)
        return *this;
    return TrimLeftWhile(InSet { set }, false);
}

CAtlString& CAtlString::TrimRight(const wchar_t* set)
{
    if (!set || !*set)
        return *this;
    return TrimRightWhile(InSet { set }, false);
}

CAtlString& CAtlString::TrimLeft(const char* set)
{
    const CAtlString wideSet(set);
    return TrimLeft(wideSet.m_pchData);
}

CAtlString& CAtlString::TrimRight(const char* set)
{
    const CAtlString wideSet(set);
    return TrimRight(wideSet.m_pchData);
}

// Searching.

int CAtlString::Find(wchar_t ch) const
{
    return Find(ch, 0);
}

int CAtlString::Find(wchar_t ch, int start) const
{
    const int length = TextLength();
    if (start < 0 || start > length || ch == 0)
        return -1;
    const wchar_t* found = wcschr(m_pchData + start, ch);
    return found ? static_cast<int>(found - m_pchData) : -1;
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
    if (start < 0 || !text || !*text || start > TextLength())
        return -1;
    const wchar_t* found = wcsstr(m_pchData + start, text);
    return found ? static_cast<int>(found - m_pchData) : -1;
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
    return Find(CAtlString(text).m_pchData, 0);
}

int CAtlString::Find(const char* text, int start) const
{
    return Find(CAtlString(text).m_pchData, start);
}

int CAtlString::ReverseFind(wchar_t ch) const
{
    if (ch == 0)
        return -1;
    const wchar_t* found = wcsrchr(m_pchData, ch);
    return found ? static_cast<int>(found - m_pchData) : -1;
}

int CAtlString::ReverseFind(char ch) const
{
    return ReverseFind(widenChar(ch));
}

int CAtlString::FindOneOf(const wchar_t* set) const
{
    if (!set)
        return -1;
    const wchar_t* found = wcspbrk(m_pchData, set);
    return found ? static_cast<int>(found - m_pchData) : -1;
}

int CAtlString::FindOneOf(const char* set) const
{
    return FindOneOf(CAtlString(set).m_pchData);
}

int CAtlString::FindOneOf(const CAtlString& set) const
{
    return FindOneOf(set.m_pchData);
}

// Parts.

CAtlString CAtlString::Mid(int first) const
{
    // A negative first counts as 0, and length - first must not overflow.
    if (first < 0)
        first = 0;
    return Mid(first, GetLength() - first);
}

CAtlString CAtlString::Mid(int first, int count) const
{
    const int givenFirst = first;
    const int length = GetLength();
    if (count < 0)
        count = 0;
    if (first < 0)
        first = 0;
    if (static_cast<long long>(first) + count > length)
        count = length - first;
    if (first > length)
        count = 0;
    if (givenFirst <= 0 && count == length)
        return *this;
    CAtlString result;
    AllocCopy(result, count, first, 0);
    return result;
}

CAtlString CAtlString::Left(int count) const
{
    if (count < 0)
        count = 0;
    if (count >= GetLength())
        return *this;
    CAtlString result;
    AllocCopy(result, count, 0, 0);
    return result;
}

CAtlString CAtlString::Right(int count) const
{
    if (count < 0)
        count = 0;
    const int length = GetLength();
    if (count >= length)
        return *this;
    CAtlString result;
    AllocCopy(result, count, length - count, 0);
    return result;
}

CAtlString CAtlString::Tokenize(const wchar_t* delimiters, int& start) const
{
    if (!delimiters)
        delimiters = L"";
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CAtlString();
    }
    const wchar_t* rest = m_pchData + start;
    rest += wcsspn(rest, delimiters);
    const int tokenLength = static_cast<int>(wcscspn(rest, delimiters));
    if (rest[tokenLength] == 0) {
        start = -1;
        return CAtlString(rest, tokenLength);
    }
    const wchar_t* next = rest + tokenLength;
    next += wcsspn(next, delimiters);
    start = *next ? static_cast<int>(next - m_pchData) : -1;
    return CAtlString(rest, tokenLength);
}

// Formatting.

void CAtlString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CAtlString::FormatV(const wchar_t* format, va_list args)
{
    if (!format)
        format = L"";
    wchar_t* buffer = formatWide(format, args);
    if (!buffer)
        return;
    AssignCopy(SafeStrlen(buffer), buffer);
    free(buffer);
}

void CAtlString::AppendFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CAtlString::AppendFormatV(const wchar_t* format, va_list args)
{
    if (!format)
        format = L"";
    wchar_t* buffer = formatWide(format, args);
    if (!buffer)
        return;
    ConcatInPlace(SafeStrlen(buffer), buffer);
    free(buffer);
}

// Free functions.

const CAtlString& AfxGetEmptyString()
{
    return afxEmptyString;
}

const char* CAtlStringToAscii(const wchar_t* text)
{
    static CAtlStringA narrow;
    narrow = text;
    return narrow.GetString();
}

const char* CAtlStringToAscii(const CAtlString& text)
{
    static CAtlStringA narrow;
    narrow = text;
    return narrow.GetString();
}

void ConstructElements(CAtlString* elements, int n)
{
    for (int i = 0; i < n; ++i)
        new (&elements[i]) CAtlString();
}

void DestructElements(CAtlString* elements, int n)
{
    for (int i = 0; i < n; ++i)
        elements[i].~CAtlString();
}

void CopyElements(CAtlString* dst, const CAtlString* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}
