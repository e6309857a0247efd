#include "Voxtal/Helpers.h"

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/PreferenceStore.h"
#include "Voxtal/Preferences.h"
#include "Voxtal/XmlSchema.h"

#include <COrvanFilePath.h>
#include <ZlibFile.h>

#include <unicode/fmtable.h>
#include <xercesc/dom/DOM.hpp>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace Voxtal::Helpers {

namespace {

constexpr int kBlockSize = 16384;

std::string Utf8Path(const char16_t* path)
{
    if (!path || !*path)
        return {};
    ByteBuffer bytes = UTF16to8(path);
    return std::string(static_cast<const char*>(bytes), *bytes.Length);
}

} // namespace

int Launch(const char16_t*, int)
{
    return -1;
}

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
    for (unsigned char c : Utf8Path(language)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    url += "&project=scrivlet&version=10_8_0&system=linux&context=";
    return StringBuffer(url.c_str());
}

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
            const icu::Formattable argument{icu::UnicodeString(number)};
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
    gzFile out = gzopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<unsigned char> block(kBlockSize);
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block.data(), 1, block.size(), in);
        if (n == 0) {
            ok = !std::ferror(in);
            break;
        }
        if (gzwrite(out, block.data(), static_cast<unsigned>(n)) != static_cast<int>(n)) {
            ok = false;
            break;
        }
    }
    std::fclose(in);
    // gzclose flushes the last deflate block: its failure loses data too.
    if (gzclose(out) != Z_OK)
        ok = false;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

bool GunzipFile(const char16_t* source, const char16_t* target)
{
    return GunzipFile(source, target, kMaxInflatedFileSize);
}

bool GunzipFile(const char16_t* source, const char16_t* target, std::uint64_t maxInflatedSize)
{
    const std::string from = Utf8Path(source);
    const std::string to = Utf8Path(target);
    if (from.empty() || to.empty())
        return false;
    gzFile in = gzopen(from.c_str(), "rb");
    if (!in)
        return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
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
        if (total > maxInflatedSize
            || std::fwrite(block.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
    }
    gzclose(in);
    if (std::fclose(out) != 0)
        ok = false;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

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
    if (start)
        arguments.emplace_back(start, static_cast<int>(p - start));
}

bool FileExists(const char16_t* path)
{
    if (!path || !*path)
        return false;
    return COrvanFilePath(StringBuffer(path).CreateCAtlString()).FileExists();
}

bool EnsureHardwareServiceIsRunning()
{
    return true;
}

} // namespace Voxtal::Helpers
