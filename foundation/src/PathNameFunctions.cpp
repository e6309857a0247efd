/*
 * Cleans and checks path names, and converts text between wide characters, UTF-8, file system
 * bytes and file links. Paths have two encodings here: the UTF-8 functions are for text, while the
 * file system functions are for names passed to or received from the system, and the link
 * functions build on the latter. Conversions return an empty text on failure, so a caller that
 * must tell failure from empty input has to look at the input.
 */
#include "PathNameFunctions.h"

#include "UnicodeConversion.h"
#include "Win32Path.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The colon is not listed because a drive specification may contain one; the functions below treat
// it separately.
const wchar_t kForbiddenNameCharacters[] = L"|><?*\"";

void removeForbiddenCharacters(CAtlString& text)
{
    for (const wchar_t* c = kForbiddenNameCharacters; *c; ++c)
        text.Remove(*c);
}

// Index of the first ":\" sequence, -1 when none.
int findDriveSpecification(const CAtlString& text)
{
    return text.Find(L":\\");
}

} // namespace

CAtlString FixFolderPathForPlatform(const CAtlString& path)
{
    CAtlString fixed(path);
    // Backslashes are turned first, so a trailing one is dropped too: "a\b\" becomes "a/b". One
    // final slash is removed, not a run of them.
    fixed.Replace(L'\\', L'/');
    const int length = fixed.GetLength();
    if (length > 0 && fixed[length - 1] == L'/')
        fixed.Truncate(length - 1);
    return fixed;
}

CAtlString FixFilePathForPlatform(const CAtlString& path)
{
    return FixFolderPathForPlatform(path);
}

void CleanupPathNameBecauseWindowsHasBugs(CAtlString& path)
{
    const int colon = path.ReverseFind(L':');
    // When a full path was appended to another, the last drive wins: in "C:\x\D:\y" the last colon
    // is at 6 and the text from 5 on, "D:\y", is kept. A drive at the start has its colon at 1 and
    // is left alone.
    if (colon > 3 && colon + 1 < path.GetLength() && path[colon + 1] == L'\\')
        path = path.Mid(colon - 1);
}

bool FilePathIsValidForAllPlatforms(const CAtlString& path)
{
    if (path.FindOneOf(kForbiddenNameCharacters) >= 0)
        return false;
    if (path.Find(L':') < 0)
        return true;
    // The one colon allowed follows a single character and precedes a backslash: "C:\a" passes,
    // "C:a" and "C:\a:b" do not.
    return findDriveSpecification(path) == 1 && path.Find(L':', 2) < 0;
}

bool FileNameIsValidForAllPlatforms(const CAtlString& name)
{
    return name.FindOneOf(kForbiddenNameCharacters) < 0 && name.Find(L':') < 0;
}

void FixFilePathInvalidCharacters(CAtlString& path)
{
    // This has to come before the search for the drive: in a quoted path the opening quotation
    // mark would push the colon from index 1 to 2, and it would be removed below.
    removeForbiddenCharacters(path);
    if (findDriveSpecification(path) == 1) {
        // Keep the drive colon, drop every later one.
        CAtlString tail = path.Mid(2);
        tail.Remove(L':');
        path = path.Left(2) + tail;
    } else {
        path.Remove(L':');
    }
}

void FixFileNameInvalidCharacters(CAtlString& name)
{
    removeForbiddenCharacters(name);
    name.Remove(L':');
}

CAtlStringA MakeUTF8StringFromUnicodeString(const CAtlString& text)
{
    CAtlStringA result;
    // The text is measured first and then encoded into a buffer of that size. Zero or less from
    // either step gives an empty result.
    const int bytes = MultiByteLength(text.GetString());
    if (bytes <= 0)
        return result;
    char* buffer = result.GetBufferSetLength(bytes);
    const int written = WCA32toCA(text.GetString(), buffer, bytes);
    result.ReleaseBuffer(written > 0 ? written : 0);
    return result;
}

CAtlStringA MakeUTF8StringWithReplacement(const CAtlString& text)
{
    const wchar_t* chars = text.GetString();
    const size_t length = size_t(text.GetLength());
    // Builds a text that holds only encodable characters and then leaves the encoding to the
    // strict function above, which alone could give up on the whole text.
    std::wstring clean;
    clean.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const uint32_t code = uint32_t(chars[i]);
        // A UTF-16 pair that reached a wide text whole is the one character.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length) {
            const uint32_t low = uint32_t(chars[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra
                // step of the index skips the second half.
                clean += wchar_t(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // What remains here is half a pair on its own or a value beyond Unicode, and U+FFFD takes
        // its place one for one.
        clean += (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ? wchar_t(0xFFFD) : chars[i];
    }
    return MakeUTF8StringFromUnicodeString(CAtlString(clean.c_str()));
}

CAtlString MakeWideStringFromUTF8String(const CAtlStringA& text)
{
    CAtlString result;
    const int bytes = text.GetLength();
    if (bytes == 0)
        return result;
    // Each wide character comes from at least one byte, so the byte count is enough room.
    wchar_t* buffer = result.GetBufferSetLength(bytes + 10);
    // An invalid sequence gives an empty text, never the part before it.
    const int converted = MultiByteToWideChar(CP_UTF8, 0, text.GetString(), bytes, buffer, bytes + 10);
    result.ReleaseBuffer(converted > 0 ? converted : 0);
    return result;
}

CAtlString MakeWideStringFromASCIIString(const CAtlStringA& text)
{
    CAtlString result;
    const int bytes = text.GetLength();
    if (bytes == 0)
        return result;
    wchar_t* buffer = result.GetBufferSetLength(bytes + 10);
    // The default code page is UTF-8 whatever the process locale.
    const int converted = MultiByteToWideChar(CP_ACP, 0, text.GetString(), bytes, buffer, bytes + 10);
    result.ReleaseBuffer(converted > 0 ? converted : 0);
    return result;
}

CAtlStringA MakeFileSystemStringFromPath(const CAtlString& path)
{
    CAtlStringA result;
    const int bytes = FileSystemNameLength(path.GetString());
    if (bytes <= 0)
        return result;
    char* buffer = result.GetBufferSetLength(bytes);
    const int written = EncodeFileSystemName(path.GetString(), buffer);
    result.ReleaseBuffer(written > 0 ? written : 0);
    return result;
}

CAtlString MakePathFromFileSystemString(const char* bytes)
{
    CAtlString result;
    const size_t length = bytes ? std::strlen(bytes) : 0;
    if (length == 0)
        return result;
    // Sized at one wide character for each byte, which is the most that decoding may produce.
    wchar_t* buffer = result.GetBufferSetLength(static_cast<int>(length));
    result.ReleaseBuffer(DecodeFileSystemName(bytes, length, buffer));
    return result;
}

CAtlString MakeFileLinkFromPath(const CAtlString& path)
{
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring link = L"file://";
    const wchar_t* text = path.GetString();
    for (int i = 0; i < path.GetLength(); ++i) {
        const uint32_t code = uint32_t(text[i]);
        // A code from U+DC80 to U+DCFF stands for one raw byte from 0x80 to 0xFF, so U+DCE9 is
        // written as %E9. The percent sign becomes %25, or the way back would take it for the
        // start of an escape. Everything else, spaces included, is kept.
        if (code == '%' || (code >= 0xDC80 && code <= 0xDCFF)) {
            const unsigned byte = code == '%' ? 0x25u : code - 0xDC00u;
            link += L'%';
            link += hex[byte >> 4];
            link += hex[byte & 15];
        } else {
            link += text[i];
        }
    }
    return CAtlString(link.c_str());
}

CAtlString MakePathFromFileLink(const CAtlString& link)
{
    // The scheme is seven characters long and matches in either case. Text without it is no file
    // link and gives an empty path.
    if (link.Left(7).CompareNoCase(L"file://") != 0)
        return CAtlString();
    // Escapes stand for bytes, not characters: %C3%A9 is a single letter in UTF-8. They are
    // therefore decoded in the byte form, and the whole is turned into wide text afterwards.
    const CAtlStringA bytes = MakeFileSystemStringFromPath(link.Mid(7));
    const auto hexValue = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                    : -1;
    };
    std::string decoded;
    const char* text = bytes.GetString();
    const int length = bytes.GetLength();
    for (int i = 0; i < length; ++i) {
        // An escape needs two hexadecimal digits after the sign. An incomplete or malformed one,
        // such as "%4" at the end or "%zz", is kept as written, and so is "%00".
        if (text[i] == '%' && i + 2 < length && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            const char byte = char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // A NUL would end the name early.
            if (byte != 0) {
                decoded += byte;
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return MakePathFromFileSystemString(decoded.c_str());
}

bool IsPlainFileName(const CAtlString& name)
{
    const int length = name.GetLength();
    if (length == 0 || name == L"." || name == L"..")
        return false;
    const wchar_t* text = name.GetString();
    for (int i = 0; i < length; ++i) {
        // Both separators are refused, so an accepted name is a single path component whichever
        // slash is in use. The loop goes by the stored length and so also finds a zero character
        // inside the name.
        if (text[i] == L'/' || text[i] == L'\\' || text[i] == L'\0')
            return false;
    }
    return true;
}
