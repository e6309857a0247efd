/*
 * Helpers that carry configuration values between TinyXML documents and CAtlString. Reading goes
 * through decodeUtf8, which refuses malformed text, and writing goes through Utf8. IsContainedPath
 * and IsSafeName judge only the text of a path or name and do not look at the disk. LoadDocument
 * and SaveDocument move whole documents from and to a file.
 */
#include "ConfigurationXml.h"

#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "UnicodeConversion.h"

#include <tinyxml.h>

#include <climits>
#include <cstring>
#include <cwctype>
#include <vector>

namespace ConfigurationXml {

namespace {

bool decodeUtf8(const char* text, CAtlString& value)
{
    const size_t length = std::strlen(text);
    // A UTF-8 sequence of one to four bytes gives one UTF-32 unit, so the byte count is always
    // room enough; the extra element keeps the buffer non-empty for empty text.
    std::vector<UTF32> wide(length + 1);
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    UTF32* target = wide.data();
    if (ConvertUTF8toUTF32(&source, source + length, &target, wide.data() + length) != conversionOK)
        return false;
    for (const UTF32* c = wide.data(); c != target; ++c) {
        if (*c == 0 || (*c >= 0xD800 && *c <= 0xDFFF) || *c > 0x10FFFF)
            return false;
    }
    // The cast relies on wchar_t being 32 bits wide, as it is on Linux. On failure this line is
    // not reached and value keeps what it had.
    value = CAtlString(reinterpret_cast<const wchar_t*>(wide.data()), static_cast<int>(target - wide.data()));
    return true;
}

} // namespace

// A null element counts as an absent attribute, which lets ReadChildAttribute pass on a missing
// child unchecked. For malformed text present is already true when false is returned, so a caller
// can tell bad from absent.
bool ReadAttribute(const TiXmlElement* element, const char* name, CAtlString& value, bool* present)
{
    value.Empty();
    const char* text = element ? element->Attribute(name) : nullptr;
    if (present)
        *present = text != nullptr;
    return !text || decodeUtf8(text, value);
}

bool ReadChildAttribute(const TiXmlElement* parent, const char* child, const char* name, CAtlString& value)
{
    return ReadAttribute(parent ? parent->FirstChildElement(child) : nullptr, name, value);
}

// Leaves value untouched on failure. A sign without digits, or a blank between digits, is refused.
bool ParseInt(const CAtlString& text, int& value)
{
    CAtlString trimmed = text;
    trimmed.Trim();
    int i = 0;
    const int length = trimmed.GetLength();
    bool negative = false;
    if (i < length && (trimmed[i] == L'-' || trimmed[i] == L'+'))
        negative = trimmed[i++] == L'-';
    if (i == length)
        return false;
    long long number = 0;
    for (; i < length; ++i) {
        if (trimmed[i] < L'0' || trimmed[i] > L'9')
            return false;
        number = number * 10 + (trimmed[i] - L'0');
        // Stops before the long long can overflow, yet lets 2147483648 through because
        // "-2147483648" is valid; without the minus sign that number fails the range check after
        // the loop.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Child nodes that are not text are skipped, so "a<b/>c" reads as "ac". When a later part is
// malformed, value still holds the parts before it.
bool ReadText(const TiXmlElement* element, CAtlString& value)
{
    value.Empty();
    for (const TiXmlNode* node = element ? element->FirstChild() : nullptr; node;
         node = node->NextSibling()) {
        const TiXmlText* text = node->ToText();
        if (!text || !text->Value())
            continue;
        CAtlString part;
        if (!decodeUtf8(text->Value(), part))
            return false;
        value += part;
    }
    return true;
}

CAtlStringA Utf8(const CAtlString& text)
{
    return MakeUTF8StringFromUnicodeString(text);
}

void SetAttribute(TiXmlElement* element, const char* name, const CAtlString& value)
{
    element->SetAttribute(name, Utf8(value).GetString());
}

bool IsContainedPath(const CAtlString& path)
{
    if (path.IsEmpty())
        return true;
    if (path[0] == L'/' || path[0] == L'\\')
        return false;
    int start = 0;
    const int length = path.GetLength();
    // Running up to i == length also tests the last component: in "a/.." it starts at 2 and ends
    // at 4, so it is refused, while "a/..b" has three characters there and passes.
    for (int i = 0; i <= length; ++i) {
        if (i == length || path[i] == L'/' || path[i] == L'\\') {
            if (i - start == 2 && path[start] == L'.' && path[start + 1] == L'.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

bool IsSafeName(const CAtlString& name)
{
    if (name.IsEmpty())
        return true;
    if (!IsPlainFileName(name))
        return false;
    // ".:." turns into ".." when made legal for a folder name.
    const CAtlString legal = COrvanFilePath::MakeNameLegal(name);
    return legal.IsEmpty() || IsPlainFileName(legal);
}

CAtlString FileName(const CAtlString& path)
{
    const int slash = path.ReverseFind(L'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// "/home/logo.png" is written as "logo.png", while "images/logo.png" stays whole.
CAtlString WrittenFileValue(const CAtlString& path)
{
    return !path.IsEmpty() && path[0] == L'/' ? FileName(path) : path;
}

bool LoadDocument(TiXmlDocument& document, const COrvanFilePath& file, CAtlString& errorText)
{
    CTiXmlParseGuard guard(false);
    // In the encoding the file declares: a Latin-1 file reads whole.
    if (guard.LoadFile(document, file, CTiXmlParseGuard::Encoding::FromDeclaration))
        return true;
    errorText = guard.ErrorText();
    return false;
}

bool SaveDocument(const TiXmlDocument& document, const COrvanFilePath& file)
{
    TiXmlPrinter printer;
    document.Accept(&printer);

    IORVANXMLWriter* writer = nullptr;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, file)) || !writer)
        return false;
    // Only complete output is committed; after a failure the writer is told to discard it. Release
    // follows in both cases.
    HRESULT hr = writer->OutputSVGBlockForExport(printer.CStr());
    if (SUCCEEDED(hr))
        hr = writer->Commit();
    else
        writer->Discard();
    writer->Release();
    return SUCCEEDED(hr);
}

} // namespace ConfigurationXml
