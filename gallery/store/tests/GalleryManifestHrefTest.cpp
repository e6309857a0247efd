/*
 * Runs a table of hrefs through the static containment check, and tries a null pointer in a test
 * of its own because the table's failure message builds a std::wstring from each href.
 */
#include "GalleryManifestHref.h"

#include <gtest/gtest.h>

namespace {

struct HrefCase {
    const wchar_t* href;
    bool contained;
};

TEST(GalleryManifestHrefTest, RefusesHrefsThatLeaveTheContentFolder)
{
    // "a/../b" is refused although it resolves to "b" inside the folder, while dots within a
    // longer name, as in "a/b..c", pass.
    const HrefCase cases[] = {
        { L"../x", false },
        { L"/etc/passwd", false },
        { L"a/../../b", false },
        { L"..\\x", false },
        { L"a\\..\\..\\b", false },
        { L"a/..", false },
        { L"..", false },
        { L"\\\\server\\share\\x", false },
        { L"C:\\x", false },
        { L"c:x", false },
        { L"a/b..c", true },
        { L"..a/b", true },
        { L"a/../b", false },
        { L"Images/Cat.png", true },
        { L"./Cat.png", true },
        { L"", true },
    };
    for (const HrefCase& c : cases)
        EXPECT_EQ(GalleryManifestHref::IsContained(c.href), c.contained)
            << "href: " << testing::PrintToString(std::wstring(c.href));
}

TEST(GalleryManifestHrefTest, NullIsRefused)
{
    EXPECT_FALSE(GalleryManifestHref::IsContained(nullptr));
}

} // namespace
