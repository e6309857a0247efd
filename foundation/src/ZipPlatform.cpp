/*
 * Gives the archive code its file-system calls and text conversions on a POSIX system. Wide paths
 * pass through toUtf8 on their way to the C library, and paths coming back pass through fromUtf8.
 * Entry names take another route: SingleToWide tells ASCII, UTF-8 and code-page bytes apart, while
 * WideToSingle writes UTF-8. The code page comes from a replaceable lookup procedure held in two
 * globals for the whole process, whereas the ICU converters behind OEMCPToWide and WideToOEMCP are
 * kept per thread. Most conversions run twice, first to measure and then to fill.
 */
#include "ZipPlatform.h"

#include "CZipException.h"
#include "PathNameFunctions.h"
#include "ZipUtf8.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace ZipInternal {

// Each wide character is taken as a whole code point, so U+20AC becomes E2 82 AC. Null gives an
// empty string.
std::string toUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    // U+DC80..U+DCFF go back to the bytes of a name that is not UTF-8 (as
    // the path layer reads them); what no name can hold becomes U+FFFD.
    for (; *text; ++text) {
        auto c = static_cast<uint32_t>(*text);
        // This test has to come before the surrogate check below, whose range includes
        // U+DC80..U+DCFF. U+DCE9 goes out as the single byte E9; tested later it would turn into
        // U+FFFD and the path would no longer name the same file.
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += char(c - 0xDC00);
            continue;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

CZipString fromUtf8(const char* text)
{
    // File-system names arrive here too: decoded without loss, never cut.
    return MakePathFromFileSystemString(text);
}

} // namespace ZipInternal

using ZipInternal::fromUtf8;
using ZipInternal::toUtf8;

namespace {

struct OemCodePage {
    int codePage;
    const char* converter;
    // The row of 850 has 25 codes, which leaves one place for the null that ends the walk in
    // ISO639ToOEMCP. A longer row needs a larger array.
    const char* languages[26];
};

// Every OEM code page the names of an archive may have been written in, with
// the languages whose Windows systems use it. Table order is the order in
// which SuggestOEMCP tries them.
const OemCodePage oemcp_iso639_map[] = {
    { 850, "ibm-850_P100-1995",
        { "en", "da", "de", "es", "fi", "fr", "it", "nb", "no", "nl", "pt", "sv", "ca", "cy", "eu", "ga",
            "gd", "gl", "hi", "is", "mi", "ms", "ro", "sw", "va" } },
    { 932, "ibm-943_P15A-2003", { "ja" } },
    { 936, "windows-936-2000", { "zh_cn", "zh-cn" } },
    { 950, "ibm-950_P110-1999", { "zh_tw", "zh-tw" } },
    { 720, "ibm-720_P100-1997", { "ar", "fa" } },
    { 737, "ibm-737_P100-1997", { "el" } },
    { 852, "ibm-852_P100-1995", { "hu", "cs", "pl", "sl", "sq" } },
    { 866, "ibm-866_P100-1995", { "ru", "kk", "mk", "uk" } },
    { 949, "windows-949-2000", { "ko" } },
    { 857, "ibm-857_P100-1995", { "tr" } },
    { 775, "ibm-775_P100-1996", { "et", "lt", "lv" } },
    { 862, "ibm-862_P100-1995", { "he" } },
    { 874, "windows-874-2000", { "th" } },
    { 0, nullptr, { nullptr } },
};

constexpr size_t kOemCodePages = sizeof(oemcp_iso639_map) / sizeof(oemcp_iso639_map[0]) - 1;

// The table entry of a code page; one not in the table is taken as 850.
size_t entryFor(int codePage)
{
    for (size_t i = 0; i < kOemCodePages; ++i) {
        if (oemcp_iso639_map[i].codePage == codePage)
            return i;
    }
    // Index 0 is the row of 850, so that row must stay first in the table.
    return 0;
}

ZipPlatform::OEMCPLookupProc _oemcplookupproc = ZipPlatform::DefaultOEMCPLookupProc;
void* _oemcplookupcontext = nullptr;

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Opening an ICU converter costs far more than a name's conversion, and
// guessing the code page of one name tries up to all of them: each thread
// keeps the converters it opened, one per code page, until it ends. A
// converter is reset before each use, so no state passes from one name to
// the next.
UConverter* converterFor(int codePage)
{
    thread_local ConverterPtr opened[kOemCodePages];
    ConverterPtr& converter = opened[entryFor(codePage)];
    if (!converter) {
        UErrorCode status = U_ZERO_ERROR;
        converter.reset(ucnv_open(oemcp_iso639_map[entryFor(codePage)].converter, &status));
        if (U_FAILURE(status))
            converter.reset();
    }
    if (converter)
        ucnv_reset(converter.get());
    // The thread's slot keeps ownership, so callers must not close the converter. A second call
    // for the same code page resets the one already handed out.
    return converter.get();
}

// Brings UTF-16 text to normalisation form C and stores it as wide text.
bool normalizeInto(const UChar* text, int32_t length, CZipString& out)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return false;
    int32_t needed = unorm2_normalize(nfc, text, length, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    // The extra unit holds the closing zero, which UCharStringToWCharString needs because it is
    // given no length.
    std::vector<UChar> normalized(size_t(needed) + 1);
    status = U_ZERO_ERROR;
    unorm2_normalize(nfc, text, length, normalized.data(), needed + 1, &status);
    if (U_FAILURE(status))
        return false;
    std::unique_ptr<wchar_t[]> wide(ZipPlatform::UCharStringToWCharString(normalized.data()));
    out = wide ? CZipString(wide.get()) : CZipString();
    return true;
}

// Wide text to UTF-16 with an ICU conversion.
std::vector<UChar> toUtf16(const wchar_t* text, int32_t length)
{
    std::vector<UChar> out;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    // The cast relies on wchar_t being 32 bits wide. A length of -1 makes ICU read up to the
    // closing zero.
    u_strFromUTF32(nullptr, 0, &needed, reinterpret_cast<const UChar32*>(text), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return out;
    out.resize(size_t(needed) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF32(out.data(), needed + 1, &needed, reinterpret_cast<const UChar32*>(text), length, &status);
    if (U_FAILURE(status))
        out.clear();
    else
        out.resize(size_t(needed));
    // The closing zero has been cut off again, so callers go by size(). An empty result means
    // empty input or a failed conversion.
    return out;
}

// Separators take no part, and one text being the start of the other counts
// as a match: the expected names come from a manifest that may spell paths
// either way.
bool namesMatch(const wchar_t* a, const wchar_t* b)
{
    for (;;) {
        // Separators are skipped wherever they stand, so dir\file matches dir/file and also
        // dirfile.
        while (*a == L'/' || *a == L'\\')
            ++a;
        while (*b == L'/' || *b == L'\\')
            ++b;
        // Whichever text ends first settles it as a match: readme matches readme.txt, and an empty
        // name matches everything.
        if (!*a || !*b)
            return true;
        if (*a != *b)
            return false;
        ++a;
        ++b;
    }
}

bool FindOEMCPStringInArray(
    int codePage, const char* bytes, int count, const wchar_t* const* expected, int expectedCount)
{
    // Zero or less means no code page to try. Without this check entryFor would take it as 850.
    if (codePage <= 0)
        return false;
    int measured = ZipPlatform::OEMCPToWide(bytes, count, codePage, nullptr, 0);
    if (measured < 1)
        return false;
    // OEMCPToWide writes a zero at index measured, so the buffer needs one element more than the
    // capacity passed.
    std::vector<wchar_t> decoded(size_t(measured) + 1, 0);
    ZipPlatform::OEMCPToWide(bytes, count, codePage, decoded.data(), measured);
    for (int i = 0; i < expectedCount; ++i) {
        if (expected[i] && namesMatch(decoded.data(), expected[i]))
            return true;
    }
    return false;
}

} // namespace

namespace ZipPlatform {

// Gives 0 for a path that stat cannot reach, -1 for a directory and 1 for anything else, so a test
// for non-zero accepts directories too. Links are followed: one whose target is gone counts as
// missing.
int FileExists(const wchar_t* path)
{
    struct stat st;
    if (stat(toUtf8(path).c_str(), &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) ? -1 : 1;
}

// stat, not a trial chdir: the current directory is shared by all threads.
bool DirectoryExists(const wchar_t* path)
{
    struct stat st;
    return stat(toUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetCurrentDirectory(CZipString& path)
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (!getcwd(buffer.data(), buffer.size()))
        return false;
    path = fromUtf8(buffer.data());
    return true;
}

bool ChangeDirectory(const wchar_t* path)
{
    return chdir(toUtf8(path).c_str()) == 0;
}

// Creates missing parents first, by recursion. For a/b/c it settles a/b, which settles a, and each
// level then makes its own directory on the way back. An existing directory ends the descent, as
// does a path used up to nothing.
bool ForceDirectory(const wchar_t* path)
{
    CZipString directory(path);
    directory.TrimRight(L'/');
    int slash = directory.ReverseFind(L'/');
    CZipString parent = slash < 0 ? CZipString() : directory.Left(slash);
    if (parent == directory || FileExists(directory) == -1)
        return true;
    if (!ForceDirectory(parent))
        return false;
    return CreateDirectory(directory);
}

bool CreateDirectory(const wchar_t* path)
{
    return mkdir(toUtf8(path).c_str(), 0755) == 0;
}

bool RemoveFile(const wchar_t* path, bool throwOnFailure)
{
    if (unlink(toUtf8(path).c_str()) == 0)
        return true;
    if (throwOnFailure)
        CZipException::Throw(CZipException::notRemoved, path);
    return false;
}

bool RenameFile(const wchar_t* from, const wchar_t* to, bool throwOnFailure)
{
    if (rename(toUtf8(from).c_str(), toUtf8(to).c_str()) == 0)
        return true;
    if (throwOnFailure)
        CZipException::Throw(CZipException::notRenamed, from);
    return false;
}

// The mode goes into the upper 16 bits, where SetFileAttr looks for it: a regular file with
// permissions 0644 has mode 0x81A4 and gives 0x81A40000.
bool GetFileAttr(const wchar_t* path, unsigned int& attributes)
{
    struct stat st;
    if (stat(toUtf8(path).c_str(), &st) != 0)
        return false;
    // File type and permissions only; set-id and sticky bits are never carried.
    attributes = (unsigned(st.st_mode) << 16) & 0xF1FF0000u;
    return true;
}

bool SetFileAttr(const wchar_t* path, unsigned int attributes)
{
    return chmod(toUtf8(path).c_str(), mode_t(attributes >> 16)) == 0;
}

bool SetExeAttr(const wchar_t* path)
{
    unsigned int attributes = 0;
    if (!GetFileAttr(path, attributes))
        return false;
    // 0x400000 is the owner's execute bit, octal 0100, moved up by 16. Permissions 0644 become
    // 0744; group and others gain nothing.
    return SetFileAttr(path, attributes | 0x400000u);
}

bool IsDirectory(unsigned int attributes)
{
    return (attributes & 0xF000u) == 0x4000u;
}

bool GetFileModTime(const wchar_t* path, long& time)
{
    struct stat st;
    if (stat(toUtf8(path).c_str(), &st) != 0)
        return false;
    time = long(st.st_mtime);
    // SetFileModTime reads -1 as a request for the current time, so a file that really carries -1
    // is reported as a failure, with the current time filled in.
    if (time == -1) {
        time = long(::time(nullptr));
        return false;
    }
    return true;
}

bool SetFileModTime(const wchar_t* path, long time)
{
    struct utimbuf times;
    times.actime = ::time(nullptr);
    times.modtime = time == -1 ? times.actime : time_t(time);
    return utime(toUtf8(path).c_str(), &times) == 0;
}

bool GetFileSize(const wchar_t* path, unsigned int& size)
{
    int fd = open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // A file of 4 GiB or more is refused, since its size would wrap round in 32 bits. On failure
    // size is left untouched.
    bool ok = fstat(fd, &st) == 0 && uint64_t(st.st_size) <= 0xFFFFFFFFu;
    if (ok)
        size = unsigned(st.st_size);
    close(fd);
    return ok;
}

uint64_t GetDeviceFreeSpace(const wchar_t* path)
{
    struct statfs fs;
    if (statfs(toUtf8(path).c_str(), &fs) != 0)
        return 0;
    return uint64_t(fs.f_bsize) * uint64_t(fs.f_bavail);
}

// The file already exists, empty, when its name is returned, and it stays until someone removes
// it. An empty result means too little free space or a file that could not be created. A folder
// whose free space cannot be read counts as having none.
CZipString GetTmpFileName(const wchar_t* directory, unsigned int spaceNeeded)
{
    CZipString folder = directory && *directory ? CZipString(directory) : CZipString(L"/tmp");
    if (GetDeviceFreeSpace(folder) < spaceNeeded)
        return CZipString();
    folder.TrimRight(L"\\/");
    std::string name = toUtf8(folder) + "/zarXXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0)
        return CZipString();
    close(fd);
    return fromUtf8(name.c_str());
}

int OpenFile(const wchar_t* path, unsigned int flags, int shareMode)
{
    return open(toUtf8(path).c_str(), int(flags), 0644);
}

bool TruncateFile(int fd, unsigned long length)
{
    return ftruncate(fd, off_t(length)) == 0;
}

bool FlushFile(int fd)
{
    return fsync(fd) == 0;
}

int GetFileSystemHandle(int fd)
{
    return fd;
}

bool IsDriveRemovable(const wchar_t* path)
{
    return true;
}

bool SetVolLabel(const wchar_t* volume, const wchar_t* label)
{
    return true;
}

void AnsiOem(CZipAutoBuffer& buffer, bool ansiToOem) { }

int GetSystemID()
{
    return 3;
}

bool GetSystemCaseSensitivity()
{
    return true;
}

unsigned int GetDefaultAttributes()
{
    return 0x81A40000u;
}

// The upper half, 0x41ED, is a directory with permissions 0755 in the form GetFileAttr gives. The
// 0x10 in the lower half is dropped by the shift in SetFileAttr.
unsigned int GetDefaultDirAttributes()
{
    return 0x41ED0010u;
}

// Returns the length of the text after normalisation, not the byte count: 65 CC 81, an e with a
// combining accent, gives 1. Empty input gives 0, and -1 means that decoding failed. The codePage
// argument is not read; the lookup procedure names the page when one is needed.
int SingleToWide(const CZipAutoBuffer& bytes, CZipString& text, unsigned int codePage)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.GetBuffer());
    const int count = int(bytes.GetSize());
    if (!data || count == 0) {
        text.Empty();
        return 0;
    }

    bool multiByte = false;
    bool utf8 = true;
    // A control byte below 0x20 counts as not UTF-8 and sends the name to the code-page route
    // below. A zero byte ends the scan.
    for (int i = 0; i < count;) {
        unsigned char c = data[i];
        if (c == 0)
            break;
        if (c >= 0x20 && c <= 0x7F) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, and F5 upwards would lie beyond U+10FFFF, so
        // none of them is a lead byte.
        int follow = c >= 0xC2 && c <= 0xDF ? 1
            : c >= 0xE0 && c <= 0xEF        ? 2
            : c >= 0xF0 && c <= 0xF4        ? 3
                                            : -1;
        // The whole sequence must lie inside the buffer: with count 3, an E2 at index 1 would need
        // index 3 and fails.
        bool complete = follow > 0 && i + follow < count;
        for (int k = 1; complete && k <= follow; ++k)
            complete = data[i + k] >= 0x80 && data[i + k] <= 0xBF;
        if (!complete) {
            utf8 = false;
            break;
        }
        multiByte = true;
        i += follow + 1;
    }

    if (utf8 && !multiByte) {
        wchar_t* out = text.GetBufferSetLength(count);
        for (int i = 0; i < count; ++i)
            out[i] = wchar_t(data[i]);
        text.ReleaseBuffer(count);
        return count;
    }

    if (utf8) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t needed = 0;
        u_strFromUTF8(nullptr, 0, &needed, reinterpret_cast<const char*>(data), count, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            return -1;
        std::vector<UChar> utf16(size_t(needed) + 1);
        status = U_ZERO_ERROR;
        u_strFromUTF8(utf16.data(), needed + 1, &needed, reinterpret_cast<const char*>(data), count, &status);
        if (U_FAILURE(status) || !normalizeInto(utf16.data(), needed, text))
            return -1;
        return text.GetLength();
    }

    // Starting from 0 covers a lookup that sets nothing, because entryFor takes an unlisted page
    // as 850.
    int oemCodePage = 0;
    _oemcplookupproc(_oemcplookupcontext, reinterpret_cast<const char*>(data), count, &oemCodePage);
    int measured = OEMCPToWide(reinterpret_cast<const char*>(data), count, oemCodePage, nullptr, 0);
    if (measured < 1) {
        text.Empty();
        return -1;
    }
    std::vector<wchar_t> decoded(size_t(measured) + 1, 0);
    if (OEMCPToWide(reinterpret_cast<const char*>(data), count, oemCodePage, decoded.data(), measured)
        != measured)
        return -1;
    std::vector<UChar> utf16 = toUtf16(decoded.data(), -1);
    if (!normalizeInto(utf16.data(), int32_t(utf16.size()), text))
        return -1;
    return text.GetLength();
}

// Writes UTF-8 in normalisation form C whatever codePage says, without a closing zero: U+00E9 is
// stored as C3 A9 and gives 2. Empty text gives 0 and a failure -1, and both release the buffer.
int WideToSingle(const wchar_t* text, CZipAutoBuffer& bytes, unsigned int codePage)
{
    if (!text || !*text) {
        bytes.Release();
        return 0;
    }
    std::unique_ptr<char16_t[]> utf16(WCharStringToUCharString(text));
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    std::vector<UChar> normalized;
    int32_t length = 0;
    if (utf16 && U_SUCCESS(status)) {
        length = unorm2_normalize(nfc, utf16.get(), -1, nullptr, 0, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // ICU functions return at once while status holds an error, so the overflow reported
            // by measuring must be cleared before the next call.
            status = U_ZERO_ERROR;
            normalized.resize(size_t(length) + 1);
            unorm2_normalize(nfc, utf16.get(), -1, normalized.data(), length + 1, &status);
        }
    }
    int32_t needed = 0;
    if (utf16 && U_SUCCESS(status)) {
        u_strToUTF8(nullptr, 0, &needed, normalized.data(), length, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            status = U_ZERO_ERROR;
    }
    if (!utf16 || U_FAILURE(status)) {
        bytes.Release();
        return -1;
    }
    bytes.Allocate(size_t(needed));
    u_strToUTF8(bytes.GetBuffer(), needed, &needed, normalized.data(), length, &status);
    if (status == U_STRING_NOT_TERMINATED_WARNING)
        status = U_ZERO_ERROR;
    if (U_FAILURE(status)) {
        bytes.Release();
        return -1;
    }
    return needed;
}

int GetPlatformOEMCP()
{
    return 850;
}

void DefaultOEMCPLookupProc(void* context, const char* bytes, int count, int* codePage)
{
    if (codePage)
        *codePage = GetPlatformOEMCP();
}

// Works as a swap: proc and context come back holding the previous pair, so a second call with the
// same variables restores it. A null proc installs the default.
void SetOEMCPLookupProc(OEMCPLookupProc& proc, void*& context)
{
    OEMCPLookupProc previousProc = _oemcplookupproc;
    void* previousContext = _oemcplookupcontext;
    _oemcplookupproc = proc ? proc : DefaultOEMCPLookupProc;
    _oemcplookupcontext = context;
    proc = previousProc;
    context = previousContext;
}

// Returns the first code page under which the name matches an expected one. Several pages may give
// a match for the same bytes, so the order decides: the caller's two pages come first, then the
// table.
int SuggestOEMCP(const char* bytes, int count, const wchar_t* const* expected, int expectedCount,
    int preferredCodePage, int fallbackCodePage)
{
    if (FindOEMCPStringInArray(preferredCodePage, bytes, count, expected, expectedCount))
        return preferredCodePage;
    if (fallbackCodePage != preferredCodePage
        && FindOEMCPStringInArray(fallbackCodePage, bytes, count, expected, expectedCount))
        return fallbackCodePage;
    for (const OemCodePage* entry = oemcp_iso639_map; entry->codePage; ++entry) {
        if (entry->codePage == preferredCodePage || entry->codePage == fallbackCodePage)
            continue;
        if (FindOEMCPStringInArray(entry->codePage, bytes, count, expected, expectedCount))
            return entry->codePage;
    }
    return 850;
}

// Each table code is compared as a prefix, without regard to case: de-AT finds de and gives 850,
// zh-TW gives 950. Plain zh matches neither Chinese row and ends at 850, as null does.
int ISO639ToOEMCP(const char* language)
{
    if (language) {
        for (const OemCodePage* entry = oemcp_iso639_map; entry->codePage; ++entry) {
            for (const char* const* code = entry->languages; *code; ++code) {
                if (strncasecmp(language, *code, strlen(*code)) == 0)
                    return entry->codePage;
            }
        }
    }
    return 850;
}

// Without an output array this only measures. Otherwise the array needs capacity + 1 elements,
// because a zero is written at output[capacity]. The result counts the UTF-16 units of the whole
// name even when the output was cut: eight simple letters with capacity 4 store four and return 8.
// A negative count means zero-terminated bytes.
int OEMCPToWide(const char* bytes, int count, int codePage, wchar_t* output, int capacity)
{
    if (!bytes)
        return 0;
    if (count < 0)
        count = int(strlen(bytes));
    if (count == 0)
        return 0;
    UConverter* converter = converterFor(codePage);
    if (!converter)
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    if (!output || capacity <= 0) {
        int32_t needed = ucnv_toUChars(converter, nullptr, 0, bytes, count, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING)
            status = U_ZERO_ERROR;
        return U_FAILURE(status) ? -1 : needed;
    }
    std::vector<UChar> utf16(size_t(capacity) + 1, 0);
    int32_t length = ucnv_toUChars(converter, utf16.data(), capacity + 1, bytes, count, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING)
        status = U_ZERO_ERROR;
    if (U_FAILURE(status))
        return -1;
    // After an overflow the buffer is full and has no closing zero, which the conversion below
    // relies on.
    utf16[size_t(capacity)] = 0;
    std::unique_ptr<wchar_t[]> wide(UCharStringToWCharString(utf16.data()));
    int copied = 0;
    if (wide) {
        for (; copied < capacity && wide[size_t(copied)]; ++copied)
            output[copied] = wide[size_t(copied)];
    }
    output[copied] = 0;
    output[capacity] = 0;
    return length;
}

// Unlike in OEMCPToWide, an output that is too small gives -1. When the bytes fill it exactly, no
// closing zero is written, so callers must go by the returned count.
int WideToOEMCP(const wchar_t* text, int length, int codePage, char* output, int capacity)
{
    UConverter* converter = converterFor(codePage);
    if (!converter)
        return -1;
    std::vector<UChar> utf16 = toUtf16(text ? text : L"", text ? length : 0);
    UErrorCode status = U_ZERO_ERROR;
    if (!output || capacity <= 0) {
        int32_t needed = ucnv_fromUChars(converter, nullptr, 0, utf16.data(), int32_t(utf16.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING)
            status = U_ZERO_ERROR;
        return U_FAILURE(status) ? -1 : needed;
    }
    int32_t written
        = ucnv_fromUChars(converter, output, capacity, utf16.data(), int32_t(utf16.size()), &status);
    if (status == U_STRING_NOT_TERMINATED_WARNING)
        status = U_ZERO_ERROR;
    return U_FAILURE(status) ? -1 : written;
}

// The caller frees the result with delete[]. Null stands for null or empty text as well as for a
// failed conversion.
char16_t* WCharStringToUCharString(const wchar_t* text)
{
    if (!text || !*text)
        return nullptr;
    std::vector<UChar> utf16 = toUtf16(text, -1);
    if (utf16.empty())
        return nullptr;
    auto* out = new char16_t[utf16.size() + 1];
    std::copy(utf16.begin(), utf16.end(), out);
    out[utf16.size()] = 0;
    return out;
}

// The caller frees this with delete[] too, and null has the same meanings. A surrogate pair
// becomes one element.
wchar_t* UCharStringToWCharString(const char16_t* text)
{
    if (!text || !*text)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF32(nullptr, 0, &needed, text, -1, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return nullptr;
    auto* out = new wchar_t[size_t(needed) + 1];
    status = U_ZERO_ERROR;
    u_strToUTF32(reinterpret_cast<UChar32*>(out), needed + 1, &needed, text, -1, &status);
    if (U_FAILURE(status)) {
        delete[] out;
        return nullptr;
    }
    out[needed] = 0;
    return out;
}

} // namespace ZipPlatform
