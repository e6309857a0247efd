#include "CAtlStringA.h"

#include "StringLocale.h"
#include "UnicodeConversion.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <strings.h>

CAtlStringAInitBlock _afxInitDataA = { { { -1 }, 0, 0 }, { 0 } };

static_assert(sizeof(CAtlStringAData) == 12, "string header is three 32-bit integers");
static_assert(offsetof(CAtlStringAInitBlock, nil) == sizeof(CAtlStringAData),
    "the empty block's character follows its header");

namespace {

inline size_t blockSize(int n)
{
    return sizeof(CAtlStringAData) + (static_cast<size_t>(n) + 1) * sizeof(char);
}

// Length of two parts together; beyond an int no block can hold them.
inline int summedLength(int n1, int n2)
{
    const long long sum = static_cast<long long>(n1) + n2;
    if (sum > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(sum);
}

const CAtlStringA afxEmptyStringA;

inline bool isEmptyBlock(const CAtlStringAData* data)
{
    return data == &_afxInitDataA.header;
}

inline char lowByte(wchar_t ch)
{
    return static_cast<char>(static_cast<unsigned int>(ch) & 0xFF);
}

inline int safeWideLength(const wchar_t* text)
{
    return text ? static_cast<int>(wcslen(text)) : 0;
}

inline bool pointsInto(const char* text, const char* begin, int count)
{
    return text >= begin && text <= begin + count;
}

// The UTF-8 form of wide text, for the comparisons with wide operands.
class Utf8Copy {
public:
    explicit Utf8Copy(const wchar_t* text)
        : m_text(makeCAfromWCA32(text))
    {
        if (!m_text)
            throw std::bad_alloc();
    }
    ~Utf8Copy() { free(m_text); }
    Utf8Copy(const Utf8Copy&) = delete;
    Utf8Copy& operator=(const Utf8Copy&) = delete;
    const char* get() const { return m_text; }

private:
    char* m_text;
};

const int kMaxFormatBuffer = 1 << 30;

// vsnprintf into a buffer of 256 bytes, doubled while the result does not
// fit. Returns null when formatting failed or no buffer could be had.
char* formatNarrow(const char* format, va_list args)
{
    ScopedStringLocale locale;
    // long long: doubling the last size, 1 << 30, must not overflow.
    for (long long size = 256; size <= kMaxFormatBuffer; size *= 2) {
        char* buffer = static_cast<char*>(malloc(static_cast<size_t>(size)));
        if (!buffer)
            return nullptr;
        va_list copy;
        va_copy(copy, args);
        const int result = vsnprintf(buffer, static_cast<size_t>(size), format, copy);
        va_end(copy);
        if (result < 0) {
            free(buffer);
            return nullptr;
        }
        if (result < size)
            return buffer;
        free(buffer);
    }
    return nullptr;
}

} // namespace

// Construction and destruction.

CAtlStringA::CAtlStringA(const CAtlStringA& other)
{
    if (other.GetData()->refCount.load(std::memory_order_relaxed) >= 0) {
        m_pchData = other.m_pchData;
        GetData()->refCount.fetch_add(1, std::memory_order_relaxed);
    } else {
        Init();
        const int length = SafeStrlen(other.m_pchData);
        if (length > 0) {
            AllocBuffer(length);
            memcpy(m_pchData, other.m_pchData, length);
        }
    }
}

CAtlStringA::CAtlStringA(const char* text)
{
    Init();
    const int length = SafeStrlen(text);
    if (length > 0) {
        AllocBuffer(length);
        memcpy(m_pchData, text, length);
    }
}

CAtlStringA::CAtlStringA(const char* text, int n)
{
    Init();
    if (text && n > 0) {
        AllocBuffer(n);
        memcpy(m_pchData, text, n);
    }
}

CAtlStringA::CAtlStringA(char ch, int n)
{
    Init();
    if (n > 0) {
        AllocBuffer(n);
        memset(m_pchData, ch, n);
    }
}

CAtlStringA::CAtlStringA(wchar_t ch, int n)
    : CAtlStringA(lowByte(ch), n)
{
}

CAtlStringA::CAtlStringA(const wchar_t* text)
{
    Init();
    // A surrogate code point makes the length -1: the result stays empty.
    const int bytes = MultiByteLength(text);
    if (bytes <= 0)
        return;
    AllocBuffer(bytes);
    const UTF32* source = reinterpret_cast<const UTF32*>(text);
    UTF8* target = reinterpret_cast<UTF8*>(m_pchData);
    ConvertUTF32toUTF8(&source, source + wcslen(text), &target, target + bytes, strictConversion);
}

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
    Init();
    *this = text;
}

CAtlStringA::~CAtlStringA()
{
    Release(GetData());
}

// Buffer management.

void CAtlStringA::AllocBuffer(int n)
{
    if (n <= 0) {
        Init();
        return;
    }
    void* memory = malloc(blockSize(n));
    if (!memory)
        throw std::bad_alloc();
    CAtlStringAData* data = static_cast<CAtlStringAData*>(memory);
    new (&data->refCount) std::atomic<int>(1);
    data->dataLength = n;
    data->allocLength = n;
    data->data()[n] = '\0';
    m_pchData = data->data();
}

void CAtlStringA::Release()
{
    Release(GetData());
    Init();
}

void CAtlStringA::Release(CAtlStringAData* data)
{
    if (isEmptyBlock(data))
        return;
    if (data->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        FreeData(data);
}

void CAtlStringA::FreeData(CAtlStringAData* data)
{
    data->refCount.~atomic();
    free(data);
}

bool CAtlStringA::IsLocked() const
{
    const CAtlStringAData* data = GetData();
    return !isEmptyBlock(data) && data->refCount.load(std::memory_order_relaxed) < 0;
}

int CAtlStringA::SafeStrlen(const char* text)
{
    return text ? static_cast<int>(strlen(text)) : 0;
}

void CAtlStringA::CopyBeforeWrite()
{
    CAtlStringAData* old = GetData();
    if (old->refCount.load(std::memory_order_acquire) > 1) {
        AllocBuffer(old->dataLength);
        memcpy(m_pchData, old->data(), old->dataLength + 1);
        Release(old);
    }
}

void CAtlStringA::AllocBeforeWrite(int n)
{
    CAtlStringAData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) > 1 || n > data->allocLength) {
        Release();
        AllocBuffer(n);
    }
}

void CAtlStringA::AssignCopy(int n, const char* text)
{
    if (n < 0)
        n = 0;
    CAtlStringAData* data = GetData();
    if (n > 0 && pointsInto(text, m_pchData, data->dataLength)
        && (data->refCount.load(std::memory_order_relaxed) > 1 || n > data->allocLength)) {
        const CAtlStringA copy(text, n);
        AssignCopy(n, copy.m_pchData);
        return;
    }
    AllocBeforeWrite(n);
    if (isEmptyBlock(GetData()))
        return;
    if (n > 0) // text may be null for n 0
        memmove(m_pchData, text, n);
    GetData()->dataLength = n;
    m_pchData[n] = '\0';
}

void CAtlStringA::AssignCopy(int n, const wchar_t* text)
{
    if (n < 0)
        n = 0;
    AllocBeforeWrite(n);
    if (isEmptyBlock(GetData()))
        return;
    for (int i = 0; i < n; ++i)
        m_pchData[i] = lowByte(text[i]);
    GetData()->dataLength = n;
    m_pchData[n] = '\0';
}

void CAtlStringA::AllocCopy(CAtlStringA& target, int count, int index, int extra) const
{
    const int length = count + extra;
    if (length <= 0) {
        target.Init();
        return;
    }
    target.AllocBuffer(length);
    memcpy(target.m_pchData, m_pchData + index, count);
}

void CAtlStringA::ConcatCopy(int n1, const char* text1, int n2, const char* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    memcpy(m_pchData, text1, n1);
    memcpy(m_pchData + n1, text2, n2);
}

void CAtlStringA::ConcatCopy(int n1, const char* text1, int n2, const wchar_t* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    memcpy(m_pchData, text1, n1);
    for (int i = 0; i < n2; ++i)
        m_pchData[n1 + i] = lowByte(text2[i]);
}

void CAtlStringA::ConcatCopy(int n1, const wchar_t* text1, int n2, const char* text2)
{
    const int length = summedLength(n1, n2);
    if (length <= 0)
        return;
    AllocBuffer(length);
    for (int i = 0; i < n1; ++i)
        m_pchData[i] = lowByte(text1[i]);
    memcpy(m_pchData + n1, text2, n2);
}

bool CAtlStringA::GrowSoleOwner(int n, const char* text)
{
    // Only the sole, unlocked owner may move its block, and not while the
    // appended text lies inside it. The capacity stays exact.
    CAtlStringAData* data = GetData();
    if (isEmptyBlock(data) || data->refCount.load(std::memory_order_acquire) != 1
        || (text && pointsInto(text, m_pchData, data->allocLength)))
        return false;
    const int newLength = summedLength(data->dataLength, n);
    void* grown = realloc(data, blockSize(newLength));
    if (!grown)
        throw std::bad_alloc();
    data = static_cast<CAtlStringAData*>(grown);
    data->allocLength = newLength;
    m_pchData = data->data();
    return true;
}

void CAtlStringA::ConcatInPlace(int n, const char* text)
{
    if (n <= 0)
        return;
    CAtlStringAData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) < 2 && data->dataLength + n <= data->allocLength) {
        memmove(m_pchData + data->dataLength, text, n);
        data->dataLength += n;
        m_pchData[data->dataLength] = '\0';
    } else if (GrowSoleOwner(n, text)) {
        memcpy(m_pchData + GetData()->dataLength, text, n);
        GetData()->dataLength += n;
        m_pchData[GetData()->dataLength] = '\0';
    } else {
        CAtlStringA result;
        result.ConcatCopy(data->dataLength, m_pchData, n, text);
        Release(data);
        m_pchData = result.m_pchData;
        result.Init();
    }
}

void CAtlStringA::ConcatInPlace(int n, const wchar_t* text)
{
    if (n <= 0)
        return;
    CAtlStringAData* data = GetData();
    if (data->refCount.load(std::memory_order_acquire) < 2 && data->dataLength + n <= data->allocLength) {
        for (int i = 0; i < n; ++i)
            m_pchData[data->dataLength + i] = lowByte(text[i]);
        data->dataLength += n;
        m_pchData[data->dataLength] = '\0';
    } else if (GrowSoleOwner(n, nullptr)) {
        for (int i = 0; i < n; ++i)
            m_pchData[GetData()->dataLength + i] = lowByte(text[i]);
        GetData()->dataLength += n;
        m_pchData[GetData()->dataLength] = '\0';
    } else {
        CAtlStringA result;
        result.ConcatCopy(data->dataLength, m_pchData, n, text);
        Release(data);
        m_pchData = result.m_pchData;
        result.Init();
    }
}

// Assignment.

CAtlStringA& CAtlStringA::operator=(const CAtlStringA& other)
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

CAtlStringA& CAtlStringA::operator=(const char* text)
{
    AssignCopy(SafeStrlen(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(char ch)
{
    AssignCopy(1, &ch);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(wchar_t ch)
{
    return *this = lowByte(ch);
}

CAtlStringA& CAtlStringA::operator=(const wchar_t* text)
{
    AssignCopy(safeWideLength(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::operator=(const CAtlString& text)
{
    AssignCopy(safeWideLength(text.GetString()), text.GetString());
    return *this;
}

CAtlStringA& CAtlStringA::operator=(const QString& text)
{
    if (text.isEmpty()) {
        AssignCopy(0, static_cast<const char*>(nullptr));
        return *this;
    }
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
    ConcatInPlace(safeWideLength(text), text);
    return *this;
}

CAtlStringA& CAtlStringA::Append(const char* text)
{
    return *this += text;
}

CAtlStringA& CAtlStringA::Append(const char* text, int n)
{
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
    result.ConcatCopy(a.GetLength(), a.GetString(), safeWideLength(b), b);
    return result;
}

CAtlStringA operator+(const wchar_t* a, const CAtlStringA& b)
{
    CAtlStringA result;
    result.ConcatCopy(safeWideLength(a), a, b.GetLength(), b.GetString());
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
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

void CAtlStringA::Empty()
{
    CAtlStringAData* data = GetData();
    if (data->dataLength == 0)
        return;
    if (data->refCount.load(std::memory_order_relaxed) < 0) {
        data->dataLength = 0;
        m_pchData[0] = '\0';
    } else {
        Release();
    }
}

char* CAtlStringA::GetBuffer(int minLength)
{
    CAtlStringAData* old = GetData();
    if (old->refCount.load(std::memory_order_acquire) > 1 || minLength > old->allocLength) {
        const int length = old->dataLength;
        AllocBuffer(std::max(minLength, length));
        memcpy(m_pchData, old->data(), length + 1);
        GetData()->dataLength = length;
        Release(old);
    }
    return m_pchData;
}

char* CAtlStringA::GetBufferSetLength(int newLength)
{
    if (newLength < 0)
        newLength = 0;
    GetBuffer(newLength);
    if (!isEmptyBlock(GetData())) {
        GetData()->dataLength = newLength;
        m_pchData[newLength] = '\0';
    }
    return m_pchData;
}

void CAtlStringA::ReleaseBuffer(int newLength)
{
    CopyBeforeWrite();
    CAtlStringAData* data = GetData();
    if (isEmptyBlock(data))
        return;
    // Unlike the wide string, -1 never measures the text.
    if (newLength == -1)
        newLength = data->dataLength;
    newLength = std::clamp(newLength, 0, data->allocLength);
    data->dataLength = newLength;
    m_pchData[newLength] = '\0';
}

void CAtlStringA::FreeExtra()
{
    CAtlStringAData* old = GetData();
    if (old->dataLength != old->allocLength) {
        AllocBuffer(old->dataLength);
        memcpy(m_pchData, old->data(), old->dataLength);
        Release(old);
    }
}

char* CAtlStringA::LockBuffer()
{
    char* buffer = GetBuffer(0);
    if (!isEmptyBlock(GetData()))
        GetData()->refCount.store(-1, std::memory_order_relaxed);
    return buffer;
}

void CAtlStringA::UnlockBuffer()
{
    if (!isEmptyBlock(GetData()))
        GetData()->refCount.store(1, std::memory_order_relaxed);
}

// Editing.

int CAtlStringA::Insert(int index, char ch)
{
    return InsertCopy(index, &ch, 1);
}

int CAtlStringA::Insert(int index, const char* text)
{
    const int count = SafeStrlen(text);
    if (count == 0)
        return GetLength();
    if (pointsInto(text, m_pchData, GetLength())) {
        const CAtlStringA copy(text, count);
        return InsertCopy(index, copy.m_pchData, count);
    }
    return InsertCopy(index, text, count);
}

int CAtlStringA::InsertCopy(int index, const char* text, int count)
{
    CopyBeforeWrite();
    const int length = GetLength();
    index = std::clamp(index, 0, length);
    CAtlStringAData* old = GetData();
    if (old->allocLength < length + count) {
        AllocBuffer(length + count);
        memcpy(m_pchData, old->data(), length + 1);
        GetData()->dataLength = length;
        Release(old);
    }
    memmove(m_pchData + index + count, m_pchData + index, length - index + 1);
    memcpy(m_pchData + index, text, count);
    GetData()->dataLength = length + count;
    return length + count;
}

int CAtlStringA::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    const int length = GetLength();
    if (count > 0 && index < length) {
        CopyBeforeWrite();
        count = std::min(count, length - index);
        memmove(m_pchData + index, m_pchData + index + count, length - index - count + 1);
        GetData()->dataLength = length - count;
    }
    return length;
}

int CAtlStringA::Replace(char oldCh, char newCh)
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

int CAtlStringA::Replace(const char* oldText, const char* newText)
{
    const int oldLength = SafeStrlen(oldText);
    if (oldLength == 0)
        return 0;
    if (!newText)
        newText = "";
    if (strcmp(oldText, newText) == 0)
        return 0;
    const int newLength = SafeStrlen(newText);

    int count = 0;
    for (const char* p = strstr(m_pchData, oldText); p; p = strstr(p + oldLength, oldText))
        ++count;
    if (count == 0)
        return 0;

    const int textLength = SafeStrlen(m_pchData);
    const long long resultLength = textLength + static_cast<long long>(count) * (newLength - oldLength);
    if (resultLength > INT_MAX)
        throw std::bad_alloc();
    CAtlStringA result;
    result.AllocBuffer(static_cast<int>(resultLength));
    char* out = result.m_pchData;
    const char* in = m_pchData;
    for (const char* p = strstr(in, oldText); p; p = strstr(in, oldText)) {
        memcpy(out, in, p - in);
        out += p - in;
        memcpy(out, newText, newLength);
        out += newLength;
        in = p + oldLength;
    }
    memcpy(out, in, m_pchData + textLength - in);
    AssignCopy(result.GetLength(), result.m_pchData);
    return count;
}

int CAtlStringA::Remove(char ch)
{
    CopyBeforeWrite();
    const int length = GetLength();
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        if (m_pchData[i] != ch)
            m_pchData[kept++] = m_pchData[i];
    }
    if (!isEmptyBlock(GetData())) {
        m_pchData[kept] = '\0';
        GetData()->dataLength = kept;
    }
    return length - kept;
}

CAtlStringA& CAtlStringA::MakeUpper()
{
    CopyBeforeWrite();
    // ASCII only, whatever the user's locale: UTF-8 sequences stay intact.
    const locale_t locale = mosaiqStringLocale();
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        m_pchData[i] = static_cast<char>(toupper_l(static_cast<unsigned char>(m_pchData[i]), locale));
    return *this;
}

CAtlStringA& CAtlStringA::MakeLower()
{
    CopyBeforeWrite();
    const locale_t locale = mosaiqStringLocale();
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        m_pchData[i] = static_cast<char>(tolower_l(static_cast<unsigned char>(m_pchData[i]), locale));
    return *this;
}

CAtlStringA& CAtlStringA::MakeReverse()
{
    CopyBeforeWrite();
    std::reverse(m_pchData, m_pchData + SafeStrlen(m_pchData));
    return *this;
}

template <typename Predicate> CAtlStringA& CAtlStringA::TrimLeftWhile(Predicate inRun, bool unshareFirst)
{
    if (unshareFirst)
        CopyBeforeWrite();
    int run = 0;
    while (m_pchData[run] && inRun(m_pchData[run]))
        ++run;
    if (run > 0) {
        CopyBeforeWrite();
        const int length = GetLength();
        memmove(m_pchData, m_pchData + run, length - run + 1);
        GetData()->dataLength = length - run;
    }
    return *this;
}

template <typename Predicate> CAtlStringA& CAtlStringA::TrimRightWhile(Predicate inRun, bool unshareFirst)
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
        m_pchData[runStart] = '\0';
        GetData()->dataLength = runStart;
    }
    return *this;
}

namespace {

struct IsSpaceA {
    locale_t locale;
    bool operator()(char ch) const { return isspace_l(static_cast<unsigned char>(ch), locale); }
};

struct IsCharA {
    char target;
    bool operator()(char ch) const { return ch == target; }
};

struct InSetA {
    const char* set;
    bool operator()(char ch) const { return strchr(set, ch) != nullptr; }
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
    return TrimLeftWhile(IsCharA { ch }, true);
}

CAtlStringA& CAtlStringA::TrimRight(char ch)
{
    return TrimRightWhile(IsCharA { ch }, true);
}

CAtlStringA& CAtlStringA::TrimLeft(const char* set)
{
    if (!set || !*set)
        return *this;
    return TrimLeftWhile(InSetA { set }, false);
}

CAtlStringA& CAtlStringA::TrimRight(const char* set)
{
    if (!set || !*set)
        return *this;
    return TrimRightWhile(InSetA { set }, false);
}

// Searching.

int CAtlStringA::Find(char ch) const
{
    return Find(ch, 0);
}

int CAtlStringA::Find(char ch, int start) const
{
    const int length = GetLength();
    if (start < 0 || start >= length)
        return -1;
    const void* found = memchr(m_pchData + start, ch, static_cast<size_t>(length - start));
    return found ? static_cast<int>(static_cast<const char*>(found) - m_pchData) : -1;
}

int CAtlStringA::Find(const char* text) const
{
    return Find(text, 0);
}

int CAtlStringA::Find(const char* text, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const char* found = strstr(m_pchData + start, text ? text : "");
    return found ? static_cast<int>(found - m_pchData) : -1;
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
    if (IsEmpty() || !set)
        return -1;
    const char* found = strpbrk(m_pchData, set);
    return found ? static_cast<int>(found - m_pchData) : -1;
}

int CAtlStringA::FindOneOf(const CAtlStringA& set) const
{
    return FindOneOf(set.m_pchData);
}

int CAtlStringA::ReverseFind(char ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i) {
        if (m_pchData[i] == ch)
            return i;
    }
    return -1;
}

// Parts.

CAtlStringA CAtlStringA::Mid(int first) const
{
    // A negative first counts as 0, and length - first must not overflow.
    if (first < 0)
        first = 0;
    return Mid(first, GetLength() - first);
}

CAtlStringA CAtlStringA::Mid(int first, int count) const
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
    CAtlStringA result;
    AllocCopy(result, count, first, 0);
    return result;
}

CAtlStringA CAtlStringA::Left(int count) const
{
    if (count < 0)
        count = 0;
    if (count >= GetLength())
        return *this;
    CAtlStringA result;
    AllocCopy(result, count, 0, 0);
    return result;
}

CAtlStringA CAtlStringA::Right(int count) const
{
    if (count < 0)
        count = 0;
    const int length = GetLength();
    if (count >= length)
        return *this;
    CAtlStringA result;
    AllocCopy(result, count, length - count, 0);
    return result;
}

CAtlStringA CAtlStringA::SpanIncluding(const char* set) const
{
    return Left(static_cast<int>(strspn(m_pchData, set ? set : "")));
}

CAtlStringA CAtlStringA::SpanExcluding(const char* set) const
{
    return Left(static_cast<int>(strcspn(m_pchData, set ? set : "")));
}

CAtlStringA CAtlStringA::Tokenize(const char* delimiters, int& start) const
{
    if (!delimiters)
        delimiters = "";
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CAtlStringA();
    }
    const char* rest = m_pchData + start;
    rest += strspn(rest, delimiters);
    const int tokenLength = static_cast<int>(strcspn(rest, delimiters));
    if (rest[tokenLength] == '\0') {
        start = -1;
        return CAtlStringA(rest, tokenLength);
    }
    const char* next = rest + tokenLength;
    next += strspn(next, delimiters);
    start = *next ? static_cast<int>(next - m_pchData) : -1;
    return CAtlStringA(rest, tokenLength);
}

CAtlStringA CAtlStringA::Tokenize(const wchar_t* delimiters, int& start) const
{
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

void CAtlStringA::FormatV(const char* format, va_list args)
{
    char* buffer = formatNarrow(format ? format : "", args);
    if (!buffer)
        return;
    AssignCopy(SafeStrlen(buffer), buffer);
    free(buffer);
}

void CAtlStringA::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CAtlStringA::AppendFormatV(const char* format, va_list args)
{
    char* buffer = formatNarrow(format ? format : "", args);
    if (!buffer)
        return;
    ConcatInPlace(SafeStrlen(buffer), buffer);
    free(buffer);
}

// Comparison.

int CAtlStringA::Collate(const char* text, bool caseSensitive) const
{
    if (!text)
        text = "";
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
    return CAtlString(static_cast<const CAtlStringA&>(*this));
}

CAtlStringA::operator QString() const
{
    return QString::fromUtf8(m_pchData);
}

// Free functions.

const CAtlStringA& AfxGetEmptyStringA()
{
    return afxEmptyStringA;
}

void ConstructElements(CAtlStringA* elements, int n)
{
    for (int i = 0; i < n; ++i)
        new (&elements[i]) CAtlStringA();
}

void DestructElements(CAtlStringA* elements, int n)
{
    for (int i = 0; i < n; ++i)
        elements[i].~CAtlStringA();
}

void CopyElements(CAtlStringA* dst, const CAtlStringA* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}
