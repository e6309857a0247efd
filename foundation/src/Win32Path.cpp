/*
 * Edits and examines wide path texts with "/" as the separator, asks the file system about them,
 * and converts text between byte encodings and wide characters. Most path edits work in place on
 * the caller's buffer, so the caller must provide room for whatever is added. The file queries
 * first turn the path into its on-disk bytes with Utf8Path and then make one system call. Both
 * code-page conversions measure when the destination size is 0 and write otherwise, going through
 * a strict UTF-8 helper or one that uses the C library's current locale.
 */
#include "Win32Path.h"

#include "UnicodeConversion.h"
#include "Utf8Path.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives the index of the last dot in the last path component, or -1 for null or no dot. Each "/"
// forgets the dots before it: "/x/a.tar.gz" gives 8, while "a.b/c" gives -1. A leading dot counts
// too, so ".profile" gives 0.
template <typename Char> int extensionIndex(const Char* path)
{
    if (!path)
        return -1;
    int dot = -1;
    for (int i = 0; path[i]; ++i) {
        if (path[i] == Char('.'))
            dot = i;
        else if (path[i] == Char('/'))
            dot = -1;
    }
    return dot;
}

// CP_ACP counts as UTF-8 whatever the process locale is; other code pages go through that locale,
// whichever page was named.
bool usesUtf8(UINT codePage)
{
    return codePage == CP_UTF8 || codePage == CP_ACP;
}

bool win32PathIsSurrogate(wchar_t ch)
{
    const uint32_t value = static_cast<uint32_t>(ch);
    return value >= 0xD800 && value <= 0xDFFF;
}

// UTF-8 to UTF-32 strictly. With a null target only counts. Returns the
// number of characters, or -1 for an invalid or cut sequence; stops early
// (without error) when the target is full.
int decodeUtf8(const char* source, size_t bytes, wchar_t* target, size_t capacity)
{
    const UTF8* src = reinterpret_cast<const UTF8*>(source);
    const UTF8* const end = src + bytes;
    // Counting decodes into a small scratch buffer again and again, with src carried on from pass
    // to pass. A full scratch is no error: 150 ASCII bytes count as 64 + 64 + 22.
    if (!target) {
        int count = 0;
        UTF32 scratch[64];
        while (src < end) {
            UTF32* dst = scratch;
            const int result = ConvertUTF8toUTF32(&src, end, &dst, scratch + 64);
            count += static_cast<int>(dst - scratch);
            if (result == sourceExhausted || result == sourceIllegal)
                return -1;
        }
        return count;
    }
    // The cast relies on wchar_t being 32 bits wide, as it is on Linux.
    UTF32* dst = reinterpret_cast<UTF32*>(target);
    const int result = ConvertUTF8toUTF32(&src, end, &dst, dst + capacity);
    if (result == sourceExhausted || result == sourceIllegal)
        return -1;
    return static_cast<int>(dst - reinterpret_cast<UTF32*>(target));
}

// UTF-32 to UTF-8 strictly, whole characters only, the same bytes as the
// path conversion gives. Null target: counts.
int encodeUtf8(const wchar_t* source, size_t count, char* target, size_t capacity)
{
    // The converter's result is not looked at below, so a surrogate has to be refused here to be
    // reported as -1.
    for (size_t i = 0; i < count; ++i)
        if (win32PathIsSurrogate(source[i]))
            return -1;
    const UTF32* src = reinterpret_cast<const UTF32*>(source);
    const UTF32* const end = src + count;
    if (!target) {
        int bytes = 0;
        // Must hold at least one whole encoded character (up to four bytes), or a counting pass
        // could make no progress.
        UTF8 scratch[256];
        while (src < end) {
            UTF8* dst = scratch;
            ConvertUTF32toUTF8(&src, end, &dst, scratch + sizeof scratch, strictConversion);
            bytes += static_cast<int>(dst - scratch);
        }
        return bytes;
    }
    UTF8* dst = reinterpret_cast<UTF8*>(target);
    ConvertUTF32toUTF8(&src, end, &dst, dst + capacity, strictConversion);
    return static_cast<int>(dst - reinterpret_cast<UTF8*>(target));
}

// The same through the C library's locale, for the other code pages.
int decodeLocale(const char* source, size_t bytes, wchar_t* target, size_t capacity)
{
    std::mbstate_t state {};
    int count = 0;
    while (bytes > 0) {
        if (target && static_cast<size_t>(count) >= capacity)
            break;
        wchar_t ch;
        const size_t used = std::mbrtowc(&ch, source, bytes, &state);
        // mbrtowc reports an invalid sequence as -1 and one cut off by the end of the input as -2,
        // both as size_t. They must be caught before the value is used as a step.
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2))
            return -1;
        // A decoded NUL is reported as length 0; stepping one byte keeps the loop moving.
        const size_t step = used == 0 ? 1 : used;
        if (target)
            target[count] = ch;
        ++count;
        source += step;
        bytes -= step;
    }
    return count;
}

int encodeLocale(const wchar_t* source, size_t count, char* target, size_t capacity)
{
    std::mbstate_t state {};
    size_t written = 0;
    char scratch[MB_LEN_MAX];
    for (size_t i = 0; i < count; ++i) {
        // Each character is encoded into scratch first, so one that does not fit is left out
        // whole. With room for 4 bytes and two 3-byte characters, only the first is written and 3
        // is returned.
        const size_t bytes = std::wcrtomb(scratch, source[i], &state);
        if (bytes == static_cast<size_t>(-1))
            return -1;
        if (target) {
            if (written + bytes > capacity)
                break;
            std::memcpy(target + written, scratch, bytes);
        }
        written += bytes;
    }
    return static_cast<int>(written);
}

} // namespace

// ---- Extensions

int GetExtensionIndex(const wchar_t* path)
{
    return extensionIndex(path);
}

int GetExtensionIndexA(const char* path)
{
    return extensionIndex(path);
}

// Points at the dot itself, inside the caller's text, and is null when there is no extension, so
// callers must check before reading it.
wchar_t* PathFindExtension(const wchar_t* path)
{
    const int index = GetExtensionIndex(path);
    return index < 0 ? nullptr : const_cast<wchar_t*>(path + index);
}

// Replaces what follows the dot, so the extension is passed without one: "a.txt" with "md" becomes
// "a.md". A path that has no extension is left alone and gives FALSE.
BOOL PathRenameExtension(wchar_t* path, const wchar_t* extension)
{
    const int index = GetExtensionIndex(path);
    if (index < 0 || !extension)
        return FALSE;
    const size_t length = std::wcslen(extension);
    // Counts the text up to the dot, the dot, the new extension and the terminator. The buffer is
    // taken to hold MAX_PATH characters.
    if (static_cast<size_t>(index) + 1 + length + 1 > MAX_PATH)
        return FALSE;
    std::wmemcpy(path + index + 1, extension, length + 1);
    return TRUE;
}

// Cuts at the dot, which goes too: "a.txt" becomes "a".
void PathRemoveExtension(wchar_t* path)
{
    const int index = GetExtensionIndex(path);
    if (index >= 0)
        path[index] = L'\0';
}

void PathRemoveExtensionA(char* path)
{
    const int index = GetExtensionIndexA(path);
    if (index >= 0)
        path[index] = '\0';
}

// ---- File-system queries

BOOL PathFileExists(const wchar_t* path)
{
    Utf8Path name(path);
    // access follows links, so a link whose target is gone counts as absent.
    return name.get() && ::access(name.get(), F_OK) == 0;
}

BOOL PathIsDirectory(const wchar_t* path)
{
    Utf8Path name(path);
    struct stat status;
    return name.get() && ::stat(name.get(), &status) == 0 && S_ISDIR(status.st_mode);
}

BOOL PathIsExe(const wchar_t* path)
{
    Utf8Path name(path);
    struct stat status;
    // Tests the owner's execute bit, not whether this process may run the file.
    return name.get() && ::stat(name.get(), &status) == 0 && (status.st_mode & S_IXUSR);
}

// ---- Separators and names

wchar_t* PathAddBackslash(wchar_t* path)
{
    if (!path)
        return nullptr;
    const size_t length = std::wcslen(path);
    // An empty text stays empty: a "/" would turn it into the root.
    if (length > 0 && path[length - 1] != L'/') {
        // Needs room for one more character in the caller's buffer.
        path[length] = L'/';
        path[length + 1] = L'\0';
    }
    return path;
}

// Strips all trailing slashes but keeps a lone "/", so the root stays the root. The result points
// at the terminator, not at the start of the text.
wchar_t* PathRemoveBackslash(wchar_t* path)
{
    if (!path)
        return nullptr;
    size_t length = std::wcslen(path);
    while (length > 1 && path[length - 1] == L'/')
        path[--length] = L'\0';
    return path + length;
}

// Trailing slashes are skipped in the search but stay in the result, which points into the given
// text: "/a/b/" gives "b/".
wchar_t* PathFindFileName(const wchar_t* path)
{
    if (!path)
        return nullptr;
    const size_t length = std::wcslen(path);
    // Without this exit, length - 1 would wrap around for an empty text.
    if (length == 0)
        return const_cast<wchar_t*>(path);
    size_t last = length - 1;
    while (last > 0 && path[last] == L'/')
        --last;
    if (path[last] == L'/') // nothing but "/"
        return const_cast<wchar_t*>(path + 1);
    while (last > 0 && path[last - 1] != L'/')
        --last;
    return const_cast<wchar_t*>(path + last);
}

char* PathFindFileNameA(const char*)
{
    return nullptr;
}

// Adds a slash only when neither side has one: "a" and "b" give "a/b", but "a/" and "/b" keep both
// slashes.
BOOL PathAppend(wchar_t* path, const wchar_t* more)
{
    if (!path)
        return FALSE;
    size_t length = std::wcslen(path);
    if (length > MAX_PATH - 1)
        return FALSE;
    if (!more)
        more = L"";
    // An empty text stays relative: no "/" in front of the more text.
    if (length > 0 && path[length - 1] != L'/' && more[0] != L'/')
        path[length++] = L'/';
    while (*more && length < MAX_PATH)
        path[length++] = *more++;
    path[length] = L'\0';
    return TRUE;
}

// Trailing slashes alone count as the part to remove: "a/b/" becomes "a/b", and only the next call
// gives "a". A bare name becomes empty and still returns TRUE.
BOOL PathRemoveFileSpec(wchar_t* path)
{
    if (!path || !*path)
        return FALSE;
    size_t length = std::wcslen(path);
    if (path[length - 1] == L'/') {
        while (length > 0 && path[length - 1] == L'/')
            --length;
        path[length] = L'\0';
        return TRUE;
    }
    const wchar_t* slash = std::wcsrchr(path, L'/');
    if (!slash || slash == path)
        path[0] = L'\0';
    else
        path[slash - path] = L'\0';
    return TRUE;
}

// Resolves "." and ".." by text alone, without asking the file system, so links are not
// considered. Empty pieces count as names, which is why "a//b" keeps both slashes.
BOOL PathCanonicalize(wchar_t* destination, const wchar_t* source)
{
    if (!destination || !source || !*source)
        return FALSE;
    // Fields: [begin, end) of each piece between "/".
    struct Field {
        const wchar_t* begin;
        size_t length;
        bool keep;
    };
    std::vector<Field> fields;
    const wchar_t* start = source;
    for (const wchar_t* p = source;; ++p) {
        if (*p == L'/' || *p == L'\0') {
            fields.push_back({ start, static_cast<size_t>(p - start), true });
            if (*p == L'\0')
                break;
            start = p + 1;
        }
    }
    auto is = [](const Field& field, const wchar_t* text) {
        // Pieces are not terminated, so the length is compared first and bounds the text
        // comparison.
        return field.length == std::wcslen(text) && std::wcsncmp(field.begin, text, field.length) == 0;
    };
    size_t pending = 0;
    // Going backwards lets each ".." cancel the nearest name before it that is still free. In
    // "/a/b/../c", ".." raises pending to 1 and "b" uses it up, leaving "/a/c". The first piece is
    // left to the line after the loop.
    for (size_t i = fields.size(); i-- > 1;) {
        Field& field = fields[i];
        if (is(field, L".")) {
            field.keep = false;
        } else if (is(field, L"..")) {
            ++pending;
            field.keep = false;
        } else if (pending > 0) {
            --pending;
            field.keep = false;
        }
    }
    fields[0].keep = pending == 0;

    // Build in a copy first: the destination may be the source.
    std::vector<wchar_t> result;
    result.reserve(std::wcslen(source) + 1);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].keep)
            continue;
        // For an absolute path the first piece is empty, so the slash put before the second one
        // restores the root.
        if (i > 0)
            result.push_back(L'/');
        result.insert(result.end(), fields[i].begin, fields[i].begin + fields[i].length);
    }
    result.push_back(L'\0');
    std::wmemcpy(destination, result.data(), result.size());
    return TRUE;
}

// ---- Strings

wchar_t* lstrcpy(wchar_t* destination, const wchar_t* source)
{
    if (!destination || !source)
        return destination;
    return std::wcscpy(destination, source);
}

// n is the size of the buffer, terminator included: "abcdef" with n = 4 gives "abc". wcsncpy pads
// short texts with NULs, so all n characters get written.
wchar_t* lstrcpyn(wchar_t* destination, const wchar_t* source, int n)
{
    if (!destination || n <= 0)
        return destination;
    if (!source)
        source = L"";
    std::wcsncpy(destination, source, static_cast<size_t>(n - 1));
    destination[n - 1] = L'\0';
    return destination;
}

int lstrlen(const wchar_t* text)
{
    return text ? static_cast<int>(std::wcslen(text)) : 0;
}

wchar_t* lstrcat(wchar_t* destination, const wchar_t* source)
{
    if (!destination || !source)
        return destination;
    return std::wcscat(destination, source);
}

// Compares character by character after lowering both with the C++ global locale in force at the
// call, so results can change with that locale. A text that is a prefix of the other sorts first,
// as its NUL is the smaller value.
int lstrcmpi(const wchar_t* a, const wchar_t* b)
{
    if (!a)
        return b ? 1 : 0;
    if (!b)
        return -1;
    const std::locale global;
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(global);
    for (;; ++a, ++b) {
        const wchar_t x = ctype.tolower(*a);
        const wchar_t y = ctype.tolower(*b);
        if (x != y || *a == L'\0')
            return static_cast<int>(x) - static_cast<int>(y);
    }
}

void ZeroMemory(void* pointer, size_t count)
{
    if (pointer)
        std::memset(pointer, 0, count);
}

// ---- Code pages

int MultiByteToWideChar(
    UINT codePage, DWORD, const char* source, int sourceLength, wchar_t* destination, int destinationSize)
{
    if (!source || sourceLength == 0 || sourceLength < -1 || destinationSize < 0)
        return 0;
    // Never read past the length given; a NUL inside it ends the text.
    const size_t bytes = sourceLength == -1 ? std::strlen(source) : strnlen(source, sourceLength);
    // True when the text's end was seen, not just the given length used up. Only then is a
    // terminator written: "ab" plus NUL with length 3 gets one, "abc" with length 3 does not.
    const bool reachesEnd = sourceLength == -1 || bytes < static_cast<size_t>(sourceLength);
    if (sourceLength == -1 && bytes == 0)
        return 0;
    const bool utf8 = usesUtf8(codePage);

    if (destinationSize == 0) {
        const int count
            = utf8 ? decodeUtf8(source, bytes, nullptr, 0) : decodeLocale(source, bytes, nullptr, 0);
        // The size asked for includes a terminator, while the count returned after a real
        // conversion does not. Bad input gives 0 here but -1 when writing.
        return count < 0 ? 0 : count + 1;
    }
    if (!destination)
        return 0;
    const size_t capacity = static_cast<size_t>(destinationSize);
    const int count = utf8 ? decodeUtf8(source, bytes, destination, capacity)
                           : decodeLocale(source, bytes, destination, capacity);
    if (count < 0)
        return -1;
    // A text that fills the destination exactly, or was cut to fit, is left without a terminator.
    if (reachesEnd && static_cast<size_t>(count) < capacity)
        destination[count] = L'\0';
    return count;
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* source, int sourceLength, char* destination,
    int destinationSize, const char* defaultChar, bool* usedDefaultChar)
{
    // defaultChar is only tested for null; its text is never put into the output.
    if (defaultChar && usedDefaultChar)
        *usedDefaultChar = false;
    if (!source || sourceLength == 0 || sourceLength < -1 || destinationSize < 0)
        return 0;
    const size_t count = sourceLength == -1 ? std::wcslen(source) : wcsnlen(source, sourceLength);
    const bool reachesEnd = sourceLength == -1 || count < static_cast<size_t>(sourceLength);
    if (sourceLength == -1 && count == 0)
        return 0;
    const bool utf8 = usesUtf8(codePage);

    if (destinationSize == 0) {
        const int bytes
            = utf8 ? encodeUtf8(source, count, nullptr, 0) : encodeLocale(source, count, nullptr, 0);
        // One byte more than the encoded text, for the terminator: "abc" measures 4 and converts
        // to 3.
        return bytes < 0 ? 0 : bytes + 1;
    }
    if (!destination)
        return 0;
    const size_t capacity = static_cast<size_t>(destinationSize);
    const int bytes = utf8 ? encodeUtf8(source, count, destination, capacity)
                           : encodeLocale(source, count, destination, capacity);
    if (bytes < 0)
        return -1;
    if (reachesEnd && static_cast<size_t>(bytes) < capacity)
        destination[bytes] = '\0';
    return bytes;
}
