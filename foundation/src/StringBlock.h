#pragma once

// The logic CAtlString and CAtlStringA share. A string is a pointer to the
// characters of a block: the header {refCount, dataLength, allocLength}, the
// characters and a terminator. The functions here work on that pointer, so
// both classes keep their layout and their inline members.

#include "CAtlString.h"
#include "StringLocale.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace stringblock {

// The C library function for each character type, side by side.
namespace cstr {

inline size_t length(const char* text)
{
    return strlen(text);
}
inline size_t length(const wchar_t* text)
{
    return wcslen(text);
}
inline size_t boundedLength(const char* text, size_t most)
{
    return strnlen(text, most);
}
inline size_t boundedLength(const wchar_t* text, size_t most)
{
    return wcsnlen(text, most);
}
inline void copy(char* target, const char* source, size_t n)
{
    memcpy(target, source, n);
}
inline void copy(wchar_t* target, const wchar_t* source, size_t n)
{
    wmemcpy(target, source, n);
}
inline void move(char* target, const char* source, size_t n)
{
    memmove(target, source, n);
}
inline void move(wchar_t* target, const wchar_t* source, size_t n)
{
    wmemmove(target, source, n);
}
inline void fill(char* target, char ch, size_t n)
{
    memset(target, ch, n);
}
inline void fill(wchar_t* target, wchar_t ch, size_t n)
{
    wmemset(target, ch, n);
}
inline int compare(const char* a, const char* b)
{
    return strcmp(a, b);
}
inline int compare(const wchar_t* a, const wchar_t* b)
{
    return wcscmp(a, b);
}
inline const char* find(const char* text, const char* part)
{
    return strstr(text, part);
}
inline const wchar_t* find(const wchar_t* text, const wchar_t* part)
{
    return wcsstr(text, part);
}
inline const char* findChar(const char* text, char ch)
{
    return strchr(text, ch);
}
inline const wchar_t* findChar(const wchar_t* text, wchar_t ch)
{
    return wcschr(text, ch);
}
inline const char* findOneOf(const char* text, const char* set)
{
    return strpbrk(text, set);
}
inline const wchar_t* findOneOf(const wchar_t* text, const wchar_t* set)
{
    return wcspbrk(text, set);
}
inline size_t span(const char* text, const char* set)
{
    return strspn(text, set);
}
inline size_t span(const wchar_t* text, const wchar_t* set)
{
    return wcsspn(text, set);
}
inline size_t spanNot(const char* text, const char* set)
{
    return strcspn(text, set);
}
inline size_t spanNot(const wchar_t* text, const wchar_t* set)
{
    return wcscspn(text, set);
}

} // namespace cstr

// The header type and the shared empty block of each string class.
template <typename Char> struct BlockOf;
template <> struct BlockOf<char> {
    using Data = CAtlStringAData;
    static Data* emptyBlock() { return &_afxInitDataA.header; }
    static char* nil() { return _afxPchANil; }
    static constexpr const char* noText = "";
};
template <> struct BlockOf<wchar_t> {
    using Data = CAtlStringData;
    static Data* emptyBlock() { return &_afxInitData.header; }
    static wchar_t* nil() { return _afxPchNil; }
    static constexpr const wchar_t* noText = L"";
};

// Convert::write(source, target, n) writes n characters of the other type into
// the block and returns how many it wrote: the wide string decodes UTF-8, the
// narrow one keeps the low byte.
template <typename Char, typename Convert> class StringBlock {
public:
    using Data = typename BlockOf<Char>::Data;

    static Data* header(Char* text) { return reinterpret_cast<Data*>(text) - 1; }
    static Char* nil() { return BlockOf<Char>::nil(); }
    static bool isEmptyBlock(const Data* data) { return data == BlockOf<Char>::emptyBlock(); }
    static int safeLength(const Char* text) { return text ? static_cast<int>(cstr::length(text)) : 0; }

    static bool pointsInto(const Char* text, const Char* begin, int count)
    {
        return text >= begin && text <= begin + count;
    }

    // Length of two parts together; beyond an int no block can hold them.
    static int summedLength(int n1, int n2)
    {
        const long long sum = static_cast<long long>(n1) + n2;
        if (sum > INT_MAX)
            throw std::bad_alloc();
        return static_cast<int>(sum);
    }

    // Every heap block starts with a word of our own ahead of the header:
    // the number of characters the block has room for. It may exceed
    // allocLength after appends, which grow blocks by half again so that
    // repeated appends cost linear time, while allocLength keeps the exact
    // lengths the string's rules give.
    static constexpr size_t kRoomOffset = sizeof(int);
    static_assert(alignof(Data) <= kRoomOffset, "the header follows the room word");

    static size_t blockSize(int room)
    {
        return kRoomOffset + sizeof(Data) + (static_cast<size_t>(room) + 1) * sizeof(Char);
    }
    static int& room(Data* data)
    {
        return *reinterpret_cast<int*>(reinterpret_cast<char*>(data) - kRoomOffset);
    }
    static void* base(Data* data) { return reinterpret_cast<char*>(data) - kRoomOffset; }
    static Data* headerAt(void* memory)
    {
        return reinterpret_cast<Data*>(static_cast<char*>(memory) + kRoomOffset);
    }

    // A terminated block of exactly n characters with one owner; the empty
    // block for n <= 0.
    static Char* allocate(int n)
    {
        if (n <= 0)
            return nil();
        void* memory = malloc(blockSize(n));
        if (!memory)
            throw std::bad_alloc();
        *static_cast<int*>(memory) = n;
        Data* data = headerAt(memory);
        new (&data->refCount) std::atomic<int>(1);
        data->dataLength = n;
        data->allocLength = n;
        data->data()[n] = 0;
        return data->data();
    }

    static void freeData(Data* data)
    {
        data->refCount.~atomic();
        free(base(data));
    }

    static void release(Data* data)
    {
        if (isEmptyBlock(data))
            return;
        // A sole owner (or the owner of a locked block) frees without the
        // atomic decrement: no other string can take a share meanwhile, and
        // the acquire load sees every earlier owner's release.
        if (data->refCount.load(std::memory_order_acquire) <= 1
            || data->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
            freeData(data);
    }

    // Holds a block for a scope, such as a copy of text that a write to the
    // string itself would otherwise free.
    class Owned {
    public:
        explicit Owned(Char* chars)
            : chars(chars)
        {
        }
        ~Owned() { release(header(chars)); }
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;
        Char* const chars;
    };

    static Char* duplicate(const Char* source, int n)
    {
        if (n <= 0 || !source)
            return nil();
        Char* text = allocate(n);
        cstr::copy(text, source, n);
        return text;
    }

    static Char* filled(Char ch, int n)
    {
        if (n <= 0)
            return nil();
        Char* text = allocate(n);
        cstr::fill(text, ch, n);
        return text;
    }

    // A copy shares the block unless it is locked (or the empty block).
    static Char* share(Char* other)
    {
        Data* data = header(other);
        if (data->refCount.load(std::memory_order_relaxed) >= 0) {
            data->refCount.fetch_add(1, std::memory_order_relaxed);
            return other;
        }
        return duplicate(other, static_cast<int>(cstr::length(other)));
    }

    static void assign(Char*& text, Char* other)
    {
        if (text == other)
            return;
        if (isLocked(text) || header(other)->refCount.load(std::memory_order_relaxed) < 0) {
            assignCopy(text, header(other)->dataLength, other);
        } else {
            header(other)->refCount.fetch_add(1, std::memory_order_relaxed);
            release(header(text));
            text = other;
        }
    }

    static bool isLocked(Char* text)
    {
        const Data* data = header(text);
        return !isEmptyBlock(data) && data->refCount.load(std::memory_order_relaxed) < 0;
    }

    static void copyBeforeWrite(Char*& text)
    {
        Data* old = header(text);
        if (old->refCount.load(std::memory_order_acquire) > 1) {
            // Copy first: the other owners keep the old block alive meanwhile.
            text = allocate(old->dataLength);
            cstr::copy(text, old->data(), old->dataLength + 1);
            release(old);
        }
    }

    static void allocBeforeWrite(Char*& text, int n)
    {
        Data* data = header(text);
        if (data->refCount.load(std::memory_order_acquire) > 1 || n > data->allocLength) {
            release(data);
            text = nil();
            text = allocate(n);
        }
    }

    static void assignCopy(Char*& text, int n, const Char* source)
    {
        if (n < 0)
            n = 0;
        Data* data = header(text);
        if (n > 0 && pointsInto(source, text, data->dataLength)
            && (data->refCount.load(std::memory_order_relaxed) > 1 || n > data->allocLength)) {
            // Part of this string's own text: copy it before the block goes.
            const Owned copy(duplicate(source, n));
            assignCopy(text, n, copy.chars);
            return;
        }
        allocBeforeWrite(text, n);
        if (isEmptyBlock(header(text)))
            return;
        if (n > 0) // source may be null for n 0
            cstr::move(text, source, n);
        header(text)->dataLength = n;
        text[n] = 0;
    }

    template <typename Other> static void assignConverted(Char*& text, int n, const Other* source)
    {
        if (n < 0)
            n = 0;
        allocBeforeWrite(text, n);
        if (isEmptyBlock(header(text)))
            return;
        const int count = Convert::write(source, text, n);
        header(text)->dataLength = count;
        text[count] = 0;
    }

    static void allocCopy(Char*& target, const Char* source, int count, int extra)
    {
        const int length = count + extra;
        if (length <= 0) {
            target = nil();
            return;
        }
        target = allocate(length);
        cstr::copy(target, source, count);
    }

    // Writes n characters at target and returns how many were written: the
    // class's own characters are copied, the other type's converted.
    static int write(Char* target, const Char* source, int n)
    {
        cstr::copy(target, source, n);
        return n;
    }
    template <typename Other> static int write(Char* target, const Other* source, int n)
    {
        return Convert::write(source, target, n);
    }
    // The same where source may overlap target.
    static int writeOverlapping(Char* target, const Char* source, int n)
    {
        if (n <= 8 && (source + n <= target || target + n <= source)) {
            // Short pieces apart from the target, the common append: two
            // overlapping moves of four characters, or three single ones.
            if (n >= 4) {
                Char first[4];
                Char last[4];
                memcpy(first, source, sizeof first);
                memcpy(last, source + n - 4, sizeof last);
                memcpy(target, first, sizeof first);
                memcpy(target + n - 4, last, sizeof last);
            } else if (n > 0) {
                const Char a = source[0], b = source[n >> 1], c = source[n - 1];
                target[0] = a;
                target[n >> 1] = b;
                target[n - 1] = c;
            }
        } else {
            cstr::move(target, source, n);
        }
        return n;
    }
    template <typename Other> static int writeOverlapping(Char* target, const Other* source, int n)
    {
        return Convert::write(source, target, n);
    }
    // Only text of the class's own type can lie inside its block.
    static const Char* ownText(const Char* text) { return text; }
    template <typename Other> static const Char* ownText(const Other*) { return nullptr; }

    // Fills a string that is still the empty block with the two parts.
    template <typename First, typename Second>
    static void concatCopy(Char*& text, int n1, const First* text1, int n2, const Second* text2)
    {
        const int length = summedLength(n1, n2);
        if (length <= 0)
            return;
        text = allocate(length);
        const int count1 = write(text, text1, n1);
        const int count = count1 + write(text + count1, text2, n2);
        header(text)->dataLength = count;
        text[count] = 0;
    }

    static bool growSoleOwner(Char*& text, int n, const Char* appended)
    {
        // Only the sole, unlocked owner may use or move its block, and it may
        // not move while the appended text lies inside it.
        Data* data = header(text);
        if (isEmptyBlock(data) || data->refCount.load(std::memory_order_acquire) != 1)
            return false;
        const int newLength = summedLength(data->dataLength, n);
        if (newLength <= room(data)) {
            data->allocLength = newLength;
            return true;
        }
        if (appended && pointsInto(appended, text, data->allocLength))
            return false;
        const long long grown = std::max<long long>(newLength, room(data) + room(data) / 2LL);
        const int newRoom = static_cast<int>(std::min<long long>(grown, INT_MAX - 1));
        void* memory = realloc(base(data), blockSize(newRoom));
        if (!memory)
            throw std::bad_alloc();
        *static_cast<int*>(memory) = newRoom;
        data = headerAt(memory);
        data->allocLength = newLength;
        text = data->data();
        return true;
    }

    template <typename Appended>
    static inline void concatInPlace(Char*& text, int n, const Appended* appended)
    {
        // The common append: the sole owner with room enough, in line.
        if (n > 0) {
            Data* data = header(text);
            const long long needed = static_cast<long long>(data->dataLength) + n;
            if (data->refCount.load(std::memory_order_acquire) == 1 && needed <= room(data)) {
                if (needed > data->allocLength)
                    data->allocLength = static_cast<int>(needed);
                data->dataLength += writeOverlapping(text + data->dataLength, appended, n);
                text[data->dataLength] = 0;
                return;
            }
        }
        concatElsewhere(text, n, appended);
    }

    template <typename Appended>
    __attribute__((noinline)) static void concatElsewhere(Char*& text, int n, const Appended* appended)
    {
        if (n <= 0)
            return;
        Data* data = header(text);
        const int refs = data->refCount.load(std::memory_order_acquire);
        const long long needed = static_cast<long long>(data->dataLength) + n;
        if (refs < 2 && needed <= data->allocLength) {
            data->dataLength += writeOverlapping(text + data->dataLength, appended, n);
            text[data->dataLength] = 0;
        } else if (growSoleOwner(text, n, ownText(appended))) {
            // The appended text may lie inside the block when it did not move.
            Data* grown = header(text);
            grown->dataLength += writeOverlapping(text + grown->dataLength, appended, n);
            text[grown->dataLength] = 0;
        } else {
            // The old block stays alive until both parts are copied, which
            // also covers appending a string to itself.
            Char* result = nil();
            concatCopy(result, data->dataLength, text, n, appended);
            release(data);
            text = result;
        }
    }

    // Buffers.

    static void empty(Char*& text)
    {
        Data* data = header(text);
        if (data->dataLength == 0)
            return;
        if (data->refCount.load(std::memory_order_relaxed) < 0) {
            data->dataLength = 0;
            text[0] = 0;
        } else {
            release(data);
            text = nil();
        }
    }

    static Char* getBuffer(Char*& text, int minLength)
    {
        Data* old = header(text);
        if (old->refCount.load(std::memory_order_acquire) > 1 || minLength > old->allocLength) {
            const int length = old->dataLength;
            text = allocate(std::max(minLength, length));
            cstr::copy(text, old->data(), length + 1);
            header(text)->dataLength = length;
            release(old);
        }
        return text;
    }

    static Char* getBufferSetLength(Char*& text, int newLength)
    {
        if (newLength < 0)
            newLength = 0;
        getBuffer(text, newLength);
        if (!isEmptyBlock(header(text))) {
            header(text)->dataLength = newLength;
            text[newLength] = 0;
        }
        return text;
    }

    // measureUnset: whether -1 with no length set measures the text written
    // into the buffer (the wide string does, the narrow one never).
    static void releaseBuffer(Char*& text, int newLength, bool measureUnset)
    {
        copyBeforeWrite(text);
        Data* data = header(text);
        if (isEmptyBlock(data))
            return;
        if (newLength == -1) {
            newLength = data->dataLength;
            if (newLength == 0 && measureUnset)
                newLength
                    = static_cast<int>(cstr::boundedLength(text, static_cast<size_t>(data->allocLength)));
        }
        // Past the capacity the terminator would land outside the block.
        newLength = std::clamp(newLength, 0, data->allocLength);
        data->dataLength = newLength;
        text[newLength] = 0;
    }

    static void freeExtra(Char*& text)
    {
        Data* old = header(text);
        if (old->dataLength != old->allocLength) {
            text = allocate(old->dataLength);
            cstr::copy(text, old->data(), old->dataLength);
            release(old);
        } else if (!isEmptyBlock(old) && old->refCount.load(std::memory_order_acquire) == 1
            && room(old) > old->allocLength) {
            // Only the room left by appends: give it back, the sole owner moving
            // its block if it must.
            const int length = old->allocLength;
            void* memory = realloc(base(old), blockSize(length));
            if (memory) {
                *static_cast<int*>(memory) = length;
                text = headerAt(memory)->data();
            }
        }
    }

    static Char* lockBuffer(Char*& text)
    {
        Char* buffer = getBuffer(text, 0);
        if (!isEmptyBlock(header(text)))
            header(text)->refCount.store(-1, std::memory_order_relaxed);
        return buffer;
    }

    static void unlockBuffer(Char* text)
    {
        if (!isEmptyBlock(header(text)))
            header(text)->refCount.store(1, std::memory_order_relaxed);
    }

    // Editing.

    static int insert(Char*& text, int index, const Char* part, int count)
    {
        if (count == 0)
            return header(text)->dataLength;
        if (pointsInto(part, text, header(text)->dataLength)) {
            const Owned copy(duplicate(part, count));
            return insertCopy(text, index, copy.chars, count);
        }
        return insertCopy(text, index, part, count);
    }

    static int insertCopy(Char*& text, int index, const Char* part, int count)
    {
        copyBeforeWrite(text);
        const int length = header(text)->dataLength;
        index = std::clamp(index, 0, length);
        Data* old = header(text);
        if (old->allocLength < length + count) {
            text = allocate(length + count);
            cstr::copy(text, old->data(), length + 1);
            header(text)->dataLength = length;
            release(old);
        }
        cstr::move(text + index + count, text + index, length - index + 1);
        cstr::copy(text + index, part, count);
        header(text)->dataLength = length + count;
        return length + count;
    }

    static int erase(Char*& text, int index, int count)
    {
        if (index < 0)
            index = 0;
        const int length = header(text)->dataLength;
        if (count > 0 && index < length) {
            copyBeforeWrite(text);
            count = std::min(count, length - index);
            cstr::move(text + index, text + index + count, length - index - count + 1);
            header(text)->dataLength = length - count;
        }
        return length;
    }

    static int replace(Char*& text, Char oldCh, Char newCh)
    {
        if (oldCh == newCh)
            return 0;
        copyBeforeWrite(text);
        int count = 0;
        const int length = header(text)->dataLength;
        for (int i = 0; i < length; ++i) {
            if (text[i] == oldCh) {
                text[i] = newCh;
                ++count;
            }
        }
        return count;
    }

    static int replace(Char*& text, const Char* oldText, const Char* newText)
    {
        const int oldLength = safeLength(oldText);
        if (oldLength == 0)
            return 0;
        if (!newText)
            newText = BlockOf<Char>::noText;
        if (cstr::compare(oldText, newText) == 0)
            return 0;
        const int newLength = safeLength(newText);

        int count = 0;
        for (const Char* p = cstr::find(text, oldText); p; p = cstr::find(p + oldLength, oldText))
            ++count;
        if (count == 0)
            return 0;

        const int textLength = static_cast<int>(cstr::length(text));
        const long long resultLength = textLength + static_cast<long long>(count) * (newLength - oldLength);
        if (resultLength > INT_MAX)
            throw std::bad_alloc();
        const Owned result(allocate(static_cast<int>(resultLength)));
        Char* out = result.chars;
        const Char* in = text;
        for (const Char* p = cstr::find(in, oldText); p; p = cstr::find(in, oldText)) {
            cstr::copy(out, in, p - in);
            out += p - in;
            cstr::copy(out, newText, newLength);
            out += newLength;
            in = p + oldLength;
        }
        cstr::copy(out, in, text + textLength - in);
        assignCopy(text, header(result.chars)->dataLength, result.chars);
        return count;
    }

    static int remove(Char*& text, Char ch)
    {
        copyBeforeWrite(text);
        const int length = header(text)->dataLength;
        int kept = 0;
        for (int i = 0; i < length; ++i) {
            if (text[i] != ch)
                text[kept++] = text[i];
        }
        if (!isEmptyBlock(header(text))) {
            text[kept] = 0;
            header(text)->dataLength = kept;
        }
        return length - kept;
    }

    // Replaces each of the stored characters by map(character).
    template <typename Map> static void mapEach(Char*& text, Map map)
    {
        copyBeforeWrite(text);
        const int length = header(text)->dataLength;
        for (int i = 0; i < length; ++i)
            text[i] = map(text[i]);
    }

    template <typename Predicate> static void trimLeftWhile(Char*& text, Predicate inRun, bool unshareFirst)
    {
        if (unshareFirst)
            copyBeforeWrite(text);
        int run = 0;
        while (text[run] && inRun(text[run]))
            ++run;
        if (run > 0) {
            copyBeforeWrite(text);
            const int length = header(text)->dataLength;
            cstr::move(text, text + run, length - run + 1);
            header(text)->dataLength = length - run;
        }
    }

    template <typename Predicate> static void trimRightWhile(Char*& text, Predicate inRun, bool unshareFirst)
    {
        if (unshareFirst)
            copyBeforeWrite(text);
        int runStart = -1;
        for (int i = 0; text[i]; ++i) {
            if (inRun(text[i])) {
                if (runStart < 0)
                    runStart = i;
            } else {
                runStart = -1;
            }
        }
        if (runStart >= 0) {
            copyBeforeWrite(text);
            text[runStart] = 0;
            header(text)->dataLength = runStart;
        }
    }
};

// Searching.

template <typename Char> int indexIn(const Char* text, const Char* found)
{
    return found ? static_cast<int>(found - text) : -1;
}

template <typename Char> int findOneOf(const Char* text, const Char* set)
{
    return set ? indexIn(text, cstr::findOneOf(text, set)) : -1;
}

// Trimming predicates.

template <typename Char> struct IsChar {
    Char target;
    bool operator()(Char ch) const { return ch == target; }
};

template <typename Char> struct InSet {
    const Char* set;
    bool operator()(Char ch) const { return cstr::findChar(set, ch) != nullptr; }
};

// Parts, through the classes' public members: the whole string shares its
// block, any other part is a copy of exact size.

template <typename String> String midOf(const String& s, int first, int count)
{
    const int givenFirst = first;
    const int length = s.GetLength();
    if (count < 0)
        count = 0;
    if (first < 0)
        first = 0;
    if (static_cast<long long>(first) + count > length)
        count = length - first;
    if (first > length)
        count = 0;
    if (givenFirst <= 0 && count == length)
        return s;
    if (count <= 0)
        return String();
    return String(s.GetString() + first, count);
}

template <typename String> String midFrom(const String& s, int first)
{
    // A negative first counts as 0, and length - first must not overflow.
    if (first < 0)
        first = 0;
    return midOf(s, first, s.GetLength() - first);
}

template <typename String> String leftOf(const String& s, int count)
{
    if (count < 0)
        count = 0;
    if (count >= s.GetLength())
        return s;
    return String(s.GetString(), count);
}

template <typename String> String rightOf(const String& s, int count)
{
    if (count < 0)
        count = 0;
    const int length = s.GetLength();
    if (count >= length)
        return s;
    return String(s.GetString() + (length - count), count);
}

template <typename String, typename Char> String tokenOf(const String& s, const Char* delimiters, int& start)
{
    if (!delimiters)
        delimiters = BlockOf<Char>::noText;
    if (start < 0 || start >= s.GetLength()) {
        start = -1;
        return String();
    }
    const Char* text = s.GetString();
    const Char* rest = text + start;
    rest += cstr::span(rest, delimiters);
    const int tokenLength = static_cast<int>(cstr::spanNot(rest, delimiters));
    // Past the token's delimiters: the next token, or the end.
    const Char* next = rest + tokenLength;
    next += cstr::span(next, delimiters);
    start = *next ? static_cast<int>(next - text) : -1;
    return String(rest, tokenLength);
}

// Formatting.

// Formats into a heap buffer of 256 characters, doubled up to maxSize while the
// output does not fit, with the fixed locale. print(buffer, size, args) returns
// the printf result, negative where more room would not help. Returns null when
// no buffer was big enough or formatting failed; the caller frees the buffer.
template <typename Char, typename Print> Char* formatGrowing(long long maxSize, va_list args, Print print)
{
    ScopedStringLocale locale;
    // long long: doubling a last size of 1 << 30 must not overflow.
    for (long long size = 256; size <= maxSize; size *= 2) {
        Char* buffer = static_cast<Char*>(malloc(static_cast<size_t>(size) * sizeof(Char)));
        if (!buffer)
            return nullptr;
        va_list copy;
        va_copy(copy, args);
        const int result = print(buffer, static_cast<size_t>(size), copy);
        va_end(copy);
        if (result >= 0 && result < size)
            return buffer;
        free(buffer);
        if (result < 0)
            return nullptr;
    }
    return nullptr;
}

// Assigns or appends a formatted buffer and frees it; no buffer leaves the
// string as it was.
template <typename String, typename Char> void storeFormatted(String& s, Char* buffer, bool append)
{
    if (!buffer)
        return;
    if (append)
        s += buffer;
    else
        s = buffer;
    free(buffer);
}

// Element functions for the containers.

template <typename String> void constructEach(String* elements, int n)
{
    for (int i = 0; i < n; ++i)
        new (&elements[i]) String();
}

template <typename String> void destructEach(String* elements, int n)
{
    for (int i = 0; i < n; ++i)
        elements[i].~String();
}

template <typename String> void copyEach(String* dst, const String* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}

} // namespace stringblock
