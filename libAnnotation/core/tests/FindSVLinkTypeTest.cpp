#include "LinkType.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct LinkCase {
    const wchar_t* link;
    HRESULT result;
    tagLINK_TYPE kind;
};

// GoogleTest finds this overload by argument lookup, so a failing row shows its link text instead
// of raw struct bytes.
void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << '"' << QString::fromWCharArray(c.link).toStdString() << '"';
}

// The kind starts at a value no case expects, so an untouched kind shows.
constexpr tagLINK_TYPE kUntouched = tagLINK_TYPE(99);

class FindSVLinkTypeTest : public testing::TestWithParam<LinkCase> { };

TEST_P(FindSVLinkTypeTest, ClassifiesTheLink)
{
    const LinkCase& c = GetParam();
    tagLINK_TYPE kind = kUntouched;
    EXPECT_EQ(c.result, FindSVLinkType(CAtlString(c.link), kind));
    EXPECT_EQ(c.kind, kind);
}

INSTANTIATE_TEST_SUITE_P(Links, FindSVLinkTypeTest,
    testing::Values(LinkCase { L"http://example.org/", S_OK, LINK_TYPE_WEB },
        LinkCase { L"HTTPS://EXAMPLE.ORG", S_OK, LINK_TYPE_WEB },
        LinkCase { L"MailTo:someone@example.org", S_OK, LINK_TYPE_WEB },
        LinkCase { L"ftp://host/file", S_OK, LINK_TYPE_WEB },
        LinkCase { L"gopher://host", S_OK, LINK_TYPE_WEB }, LinkCase { L"nntp://host", S_OK, LINK_TYPE_WEB },
        LinkCase { L"prospero://host", S_OK, LINK_TYPE_WEB },
        LinkCase { L"Telnet://host", S_OK, LINK_TYPE_WEB },
        LinkCase { L"NEWS:comp.lang", S_OK, LINK_TYPE_WEB }, LinkCase { L"wais://host", S_OK, LINK_TYPE_WEB },
        LinkCase { L"File://attachments/a.pdf", S_OK, LINK_TYPE_FILE },
        LinkCase { L"page://", S_OK, LINK_TYPE_PAGE }, LinkCase { L"page://page.ABC", S_OK, LINK_TYPE_PAGE },
        LinkCase { L"firstPage();", S_OK, LINK_TYPE_FIRSTPAGE },
        LinkCase { L"lastPage();", S_OK, LINK_TYPE_LASTPAGE },
        LinkCase { L"previousPage();", S_OK, LINK_TYPE_PREVIOUSPAGE },
        LinkCase { L"nextPage();", S_OK, LINK_TYPE_NEXTPAGE },
        LinkCase { L"nextPage(); and more", S_OK, LINK_TYPE_NEXTPAGE },
        LinkCase { L"PAGE://x", S_FALSE, kUntouched }, LinkCase { L"NextPage();", S_FALSE, kUntouched },
        LinkCase { L"firstpage();", S_FALSE, kUntouched }, LinkCase { L"nextPage()", S_FALSE, kUntouched },
        LinkCase { L"www.example.org", S_FALSE, kUntouched }, LinkCase { L" http://x", S_FALSE, kUntouched },
        LinkCase { L"", S_FALSE, kUntouched }));

} // namespace
