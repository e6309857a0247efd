/*
 * Checks how web addresses are recognised, prefixed, validated and repaired, mostly through tables
 * of input and expected result. MakeValidHyperlink changes its argument, so its test checks both
 * the verdict and the text left behind.
 */
#include "Hyperlink.h"

#include <gtest/gtest.h>

TEST(HyperlinkTest, ProtocolIsRecognisedIgnoringCase)
{
    struct Case {
        const wchar_t* address;
        tagURLPROTOCOLS code;
    };
    // The protocol must stand at the very start: a leading space gives NONE, and so does a bare
    // www address.
    const Case cases[] = {
        { L"http://a", URL_PROTOCOL_HTTP },
        { L"HTTPS://A", URL_PROTOCOL_HTTPS },
        { L"ftp://a", URL_PROTOCOL_FTP },
        { L"File://a", URL_PROTOCOL_FILE },
        { L"mailto:x@y", URL_PROTOCOL_MAILTO },
        { L"gopher://a", URL_PROTOCOL_GOPHER },
        { L"nntp://a", URL_PROTOCOL_NNTP },
        { L"telnet://a", URL_PROTOCOL_TELNET },
        { L"news:a", URL_PROTOCOL_NEWS },
        { L"wais://a", URL_PROTOCOL_WAIS },
        { L"prospero://a", URL_PROTOCOL_PROSPERO },
        { L"www.example.com", URL_PROTOCOL_NONE },
        { L" http://a", URL_PROTOCOL_NONE },
        { L"", URL_PROTOCOL_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
        EXPECT_EQ(GetUrlProtocol(CAtlString(c.address)), c.code);
    }
}

TEST(HyperlinkTest, WrittenPrefixes)
{
    EXPECT_STREQ(GetAppropriateProtocol(URL_PROTOCOL_MAILTO).GetString(), L"mailto://");
    EXPECT_STREQ(GetAppropriateProtocol(URL_PROTOCOL_NEWS).GetString(), L"news:");
    EXPECT_STREQ(GetAppropriateProtocol(URL_PROTOCOL_NONE).GetString(), L"http://");
    // An unknown code the enumeration can hold (its values fit in four bits;
    // anything wider is undefined).
    EXPECT_STREQ(GetAppropriateProtocol(static_cast<tagURLPROTOCOLS>(15)).GetString(), L"http://");
}

TEST(HyperlinkTest, ValidUrls)
{
    struct Case {
        const wchar_t* address;
        bool valid;
    };
    const Case cases[] = {
        { L"http://example.com", true },
        { L"HTTP://", false },
        { L"mailto:", true },
        { L"mailto://", false },
        { L"example.com", false },
        { L"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
        EXPECT_EQ(IsValidURL(CAtlString(c.address)), c.valid);
    }
}

TEST(HyperlinkTest, MakeValidHyperlinkNormalisesInPlace)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
        bool usable;
    };
    const Case cases[] = {
        { L"www.example.com", L"http://www.example.com", true },
        { L"WWW.EXAMPLE.COM", L"http://WWW.EXAMPLE.COM", true },
        { L"example.com/page", L"http://example.com/page", true },
        { L"example", L"example", false },
        { L"  ftp://host\\dir  ", L"ftp://host/dir", true },
        { L"http://", L"http://", false },
        { L"foo://www.x", L"foo://www.x", false },
        { L"", L"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.in)));
        CAtlString address(c.in);
        EXPECT_EQ(MakeValidHyperlink(address), c.usable);
        EXPECT_STREQ(address.GetString(), c.out);
    }
}
