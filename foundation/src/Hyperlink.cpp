/*
 * Classifies an address by the prefix it starts with and turns typed text into a link that can be
 * followed. The prefix table drives the classification, and a second mapping leads from the code
 * back to a prefix, which the two checks below use to recognise an address that is nothing but a
 * prefix. Matching ignores case.
 */
#include "Hyperlink.h"

#include <cwchar>

namespace {

struct ProtocolPrefix {
    const wchar_t* prefix;
    tagURLPROTOCOLS code;
};

// In the order they are tested.
const ProtocolPrefix kRecognised[] = {
    { L"http://", URL_PROTOCOL_HTTP },
    { L"https://", URL_PROTOCOL_HTTPS },
    { L"ftp://", URL_PROTOCOL_FTP },
    { L"file://", URL_PROTOCOL_FILE },
    { L"mailto:", URL_PROTOCOL_MAILTO },
    { L"gopher://", URL_PROTOCOL_GOPHER },
    { L"nntp://", URL_PROTOCOL_NNTP },
    { L"telnet://", URL_PROTOCOL_TELNET },
    { L"news:", URL_PROTOCOL_NEWS },
    { L"wais://", URL_PROTOCOL_WAIS },
    { L"prospero://", URL_PROTOCOL_PROSPERO },
};

} // namespace

tagURLPROTOCOLS GetUrlProtocol(CAtlString address)
{
    // The parameter is a copy, so the caller's text keeps its case.
    address.MakeLower();
    const wchar_t* text = address.GetString();
    for (const ProtocolPrefix& p : kRecognised) {
        // The prefix has to stand at the very start. The colon is part of it, so http does not
        // match an https address.
        if (std::wcsncmp(text, p.prefix, std::wcslen(p.prefix)) == 0)
            return p.code;
    }
    return URL_PROTOCOL_NONE;
}

CAtlString GetAppropriateProtocol(tagURLPROTOCOLS code)
{
    switch (code) {
    case URL_PROTOCOL_FILE:
        return CAtlString(L"file://");
    case URL_PROTOCOL_MAILTO:
        return CAtlString(L"mailto://");
    case URL_PROTOCOL_FTP:
        return CAtlString(L"ftp://");
    case URL_PROTOCOL_GOPHER:
        return CAtlString(L"gopher://");
    case URL_PROTOCOL_NNTP:
        return CAtlString(L"nntp://");
    case URL_PROTOCOL_TELNET:
        return CAtlString(L"telnet://");
    case URL_PROTOCOL_NEWS:
        return CAtlString(L"news:");
    case URL_PROTOCOL_WAIS:
        return CAtlString(L"wais://");
    case URL_PROTOCOL_HTTPS:
        return CAtlString(L"https://");
    case URL_PROTOCOL_PROSPERO:
        return CAtlString(L"prospero://");
    default:
        return CAtlString(L"http://");
    }
}

bool IsValidURL(const CAtlString& address)
{
    if (address.IsEmpty())
        return false;
    const tagURLPROTOCOLS code = GetUrlProtocol(address);
    return code != URL_PROTOCOL_NONE && address.CompareNoCase(GetAppropriateProtocol(code)) != 0;
}

bool MakeValidHyperlink(CAtlString& address)
{
    if (address.IsEmpty())
        return false;
    // The trimming and the turned slashes stay in the caller's text even when the result is false.
    address.Trim();
    address.Replace(L'\\', L'/');
    const tagURLPROTOCOLS code = GetUrlProtocol(address);
    if (address.CompareNoCase(GetAppropriateProtocol(code)) == 0)
        return false;
    if (code != URL_PROTOCOL_NONE)
        return true;
    if (address.Find(L"://") >= 0)
        return false;
    // Without a known protocol the text needs some sign of being an address: "a/b" gets the http
    // prefix, while the plain word "ab" is left alone.
    if (address.Find(L'/') < 0 && address.Find(L"www.") < 0 && address.Find(L"WWW.") < 0)
        return false;
    address.Insert(0, L"http://");
    return true;
}
