/*
 * Builds a help address, names a student for display, packs and unpacks gzip files, splits a
 * command line and tests for a file, keeping no state between calls. The gzip functions turn their
 * UTF-16 paths into UTF-8 first and give up on a null or empty one. They then open the source,
 * refuse a target that is the same file, write into a CAtomicFile and commit it once every block
 * has gone through. An early return therefore leaves no half-written target.
 */
#include "Voxtal/Helpers.h"

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/PreferenceStore.h"
#include "Voxtal/Preferences.h"
#include "Voxtal/XmlSchema.h"

#include <CAtomicFile.h>
#include <COrvanFilePath.h>
#include <ZlibFile.h>

#include <unicode/fmtable.h>
#include <xercesc/dom/DOM.hpp>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace Voxtal::Helpers {

namespace {

constexpr int kBlockSize = 16384;

// Null and empty input both become an empty string, which the gzip functions test for as "no path
// given".
std::string Utf8Path(const char16_t* path)
{
    if (!path || !*path)
        return {};
    ByteBuffer bytes = UTF16to8(path);
    return std::string(static_cast<const char*>(bytes), *bytes.Length);
}

// Writing a file onto itself would truncate the source before it is read.
bool IsSameFileAs(int sourceFd, const std::string& target)
{
    // Device and inode are compared, not names, because two different paths, a hard link or a
    // symbolic link can lead to one file.
    struct stat from;
    struct stat to;
    // If the source cannot be examined the answer is "same", so that the callers refuse rather
    // than risk it.
    if (::fstat(sourceFd, &from) != 0)
        return true;
    // A target that cannot be looked up, as when it does not exist yet, counts as a different
    // file.
    if (::stat(target.c_str(), &to) != 0)
        return false;
    return from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

} // namespace

// Both arguments are ignored and no process is started; callers get -1 whatever they pass.
int Launch(const char16_t*, int)
{
    return -1;
}

// EnsureSoftwareServiceIsRunning joins a name with a leading slash onto this result for its
// default program path, so a change here moves where that service is looked for when no preference
// names it.
StringBuffer GetApplicationDirectory()
{
    return StringBuffer();
}

StringBuffer HelpUrl(StringBuffer language)
{
    const StringBuffer host = Preferences::ReadStringValue(
        true, Preferences::File, Preferences::Path, HelpServerValue, DefaultHelpServer);
    std::string url = "http://";
    url += Utf8Path(host);
    url += "/redirect/?lang=";
    // The language comes from the caller: it must not add parameters.
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes, so "en US" becomes "en%20US" and an accented e becomes "%C3%A9". The
    // unsigned type matters: a negative char shifted right would index before the hex table.
    for (unsigned char c : Utf8Path(language)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    // The context parameter comes last and empty, so text appended to the result becomes its
    // value.
    url += "&project=scrivlet&version=10_8_0&system=linux&context=";
    return StringBuffer(url.c_str());
}

// Tries the plaintext attribute, then number, then falls back to "Anonymous". An attribute that is
// present but empty counts as missing, so plaintext="" with number="12" gives "Student #12".
StringBuffer GetDisplayTextForStudent(xercesc::DOMElement* student)
{
    if (!student)
        return StringBuffer(u"(none)");
    const XPathVariables& bindings = Namespaces::Defaults;
    if (XmlSchema::HasAttribute(student, u"plaintext", bindings)) {
        const char16_t* text = XmlSchema::GetAttribute(student, u"plaintext", bindings, u"");
        if (text && *text)
            return StringBuffer(text);
    }
    if (XmlSchema::HasAttribute(student, u"number", bindings)) {
        const char16_t* number = XmlSchema::GetAttribute(student, u"number", bindings, u"");
        if (number && *number) {
            // Passed as text rather than as a number, so that an id such as "1000" or "007" is not
            // reformatted.
            const icu::Formattable argument { icu::UnicodeString(number) };
            return MessageFormat(u"Student #{0}", &argument, 1);
        }
    }
    return StringBuffer(u"Anonymous");
}

bool GzipFile(const char16_t* source, const char16_t* target)
{
    const std::string from = Utf8Path(source);
    const std::string to = Utf8Path(target);
    if (from.empty() || to.empty())
        return false;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    if (IsSameFileAs(fileno(in), to)) {
        std::fclose(in);
        return false;
    }
    CAtomicFile out;
    z_stream stream {};
    // 15 + 16: a gzip header and trailer around the deflate data.
    if (!out.Open(to)
        || deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::fclose(in);
        return false;
    }
    std::vector<unsigned char> block(kBlockSize);
    std::vector<unsigned char> packed(kBlockSize);
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        // A short read means the end or an error, and ferror tells which. A file of exactly 16384
        // bytes fills the first block, so the loop runs again with 0 bytes just to finish the
        // stream.
        const size_t n = std::fread(block.data(), 1, block.size(), in);
        if (n < block.size()) {
            if (std::ferror(in)) {
                ok = false;
                break;
            }
            flush = Z_FINISH;
        }
        stream.next_in = block.data();
        stream.avail_in = static_cast<uInt>(n);
        // One input block can give more output than packed holds. A completely filled packed means
        // more may be pending, so deflate is called again until it leaves room.
        do {
            stream.next_out = packed.data();
            stream.avail_out = static_cast<uInt>(packed.size());
            // Z_BUF_ERROR is let through: it only says that no progress was possible, which
            // happens when the previous call ended exactly at the end of packed.
            if (deflate(&stream, flush) == Z_STREAM_ERROR
                || !out.Write(packed.data(), packed.size() - stream.avail_out)) {
                ok = false;
                break;
            }
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::fclose(in);
    // Only a complete stream replaces the target.
    return ok && out.Commit();
}

bool GunzipFile(const char16_t* source, const char16_t* target)
{
    return GunzipFile(source, target, kMaxInflatedFileSize);
}

// The limit counts inflated bytes and is checked before each block is written. With a limit of
// 20000, blocks of 16384 and 3616 bytes pass, and one byte more fails the call.
bool GunzipFile(const char16_t* source, const char16_t* target, std::uint64_t maxInflatedSize)
{
    const std::string from = Utf8Path(source);
    const std::string to = Utf8Path(target);
    if (from.empty() || to.empty())
        return false;
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (IsSameFileAs(fd, to)) {
        ::close(fd);
        return false;
    }
    // From here on the gzFile owns the descriptor and gzclose closes it; a separate close is right
    // only when gzdopen fails.
    gzFile in = gzdopen(fd, "rb");
    if (!in) {
        ::close(fd);
        return false;
    }
    CAtomicFile out;
    if (!out.Open(to)) {
        gzclose(in);
        return false;
    }
    std::vector<unsigned char> block(kBlockSize);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const int n = gzread(in, block.data(), kBlockSize);
        if (n == 0) {
            // A truncated stream also ends with 0, with the error kept aside.
            int code = Z_OK;
            gzerror(in, &code);
            ok = code == Z_OK;
            break;
        }
        // A negative result is a corrupt or truncated stream, not the end.
        if (n < 0) {
            ok = false;
            break;
        }
        total += static_cast<std::uint64_t>(n);
        if (total > maxInflatedSize || !out.Write(block.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    gzclose(in);
    // A failure leaves the old target as it was.
    return ok && out.Commit();
}

// Appends to arguments without clearing it. Blanks separate words outside quotes, and either quote
// mark groups text until the same mark returns: a "b c" 'd"e' gives a, b c and d"e. There is no
// escape character, and an empty pair of quotes still adds an empty argument.
void CommandLineToArgv(const char16_t* commandLine, std::vector<StringBuffer>& arguments)
{
    if (!commandLine)
        return;
    const char16_t* start = nullptr;
    char16_t quote = 0;
    const char16_t* p = commandLine;
    for (; *p; ++p) {
        const char16_t c = *p;
        if (c == u'\t' || c == u' ') {
            if (quote || !start)
                continue;
            arguments.emplace_back(start, static_cast<int>(p - start));
            start = nullptr;
        } else if (!quote && (c == u'"' || c == u'\'')) {
            // Unquoted characters just before the quote are dropped.
            quote = c;
            start = p + 1;
        } else if (quote && c == quote) {
            arguments.emplace_back(start, static_cast<int>(p - start));
            start = nullptr;
            quote = 0;
        } else if (!start) {
            start = p;
        }
    }
    // The last word has no blank after it to end it; an unclosed quote likewise runs to the end of
    // the text.
    if (start)
        arguments.emplace_back(start, static_cast<int>(p - start));
}

bool FileExists(const char16_t* path)
{
    if (!path || !*path)
        return false;
    return COrvanFilePath(StringBuffer(path).CreateCAtlString()).FileExists();
}

// A constant answer: nothing is probed or launched, unlike EnsureSoftwareServiceIsRunning, which
// tries its URL and starts the program.
bool EnsureHardwareServiceIsRunning()
{
    return true;
}

} // namespace Voxtal::Helpers
