// Which names a new page's file may take, and the free name it gets instead.

#include "CPageFileNames.h"

#include "GermanProcessLocale.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Takes the length from the string itself, so a null character inside would not cut it short, and
// gives the checks a type they can compare and print.
std::wstring PageFileNamesText(const CAtlString& text)
{
    return std::wstring(text.GetString(), size_t(text.GetLength()));
}

TEST(PageFileNamesTest, OnlyPlainSvgNamesThatAreNoLessonFile)
{
    // 251 letters and the four of ".svg" make 255, the longest name accepted. One letter more is
    // refused. The limit counts UTF-8 bytes, not letters.
    const std::wstring longest = std::wstring(251, L'a') + L".svg";
    const std::wstring tooLong = std::wstring(252, L'a') + L".svg";
    // Two bytes a letter: 126 of them and ".svg" are 256 bytes.
    const std::wstring wideTooLong = std::wstring(126, L'\u00e9') + L".svg";
    struct Case {
        std::wstring name;
        bool page;
    };
    // The extension may be in any case, but something must stand before it. A slash or backslash
    // is refused, so a page cannot be placed in or reached through another folder.
    const Case cases[] = {
        { L"page0.svg", true },
        { L"Intro.SVG", true },
        { longest, true },
        { tooLong, false },
        { wideTooLong, false },
        { L".svg", false },
        { L"svg", false },
        { L"page0.svgz", false },
        { L"a/b.svg", false },
        { L"a\\b.svg", false },
        { L"..", false },
        { L"", false },
        { L"imsmanifest.xml", false },
        { L"settings.xml", false },
        { L"preview.png", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPageFileNames::IsPageFileName(CAtlString(c.name.c_str())), c.page) << c.name;

    // These are compared without regard to case.
    for (const wchar_t* own : { L"imsmanifest.xml", L"metadata.xml", L"metadata.rdf", L"assessment.xml",
             L"submission.xml", L"settings.xml", L"preview.png", L"Settings.XML" })
        EXPECT_TRUE(CPageFileNames::IsLessonOwnFile(CAtlString(own))) << own;
    // The whole path is compared: the same name inside a folder is not the lesson's own file.
    EXPECT_FALSE(CPageFileNames::IsLessonOwnFile(CAtlString(L"images/settings.xml")));
}

TEST(PageFileNamesTest, TakenNamesIgnoreCaseAndFreeNamesAreTakenOnce)
{
    CPageFileNames names;
    names.Take(CAtlString(L"Page0.SVG"));
    names.Take(CAtlString(L"page2.svg"));
    EXPECT_TRUE(names.IsTaken(CAtlString(L"page0.svg")));
    EXPECT_FALSE(names.IsFree(CAtlString(L"PAGE2.svg")));
    EXPECT_TRUE(names.IsFree(CAtlString(L"intro.svg")));

    // A wish that is free is granted and taken in the same step, which is why the next line no
    // longer gets it.
    EXPECT_EQ(PageFileNamesText(names.TakeFree(CAtlString(L"intro.svg"))), L"intro.svg");
    // Differs from the taken name only in case, so the search for a numbered name starts. page0 is
    // taken, hence page1.
    EXPECT_EQ(PageFileNamesText(names.TakeFree(CAtlString(L"Intro.svg"))), L"page1.svg");
    // A wish that is no page name also gets a number. page2 was taken at the start, so the search
    // moves on to page3.
    EXPECT_EQ(PageFileNamesText(names.TakeFree(CAtlString(L"settings.xml"))), L"page3.svg");
    EXPECT_EQ(PageFileNamesText(names.TakeFree(CAtlString(L"../x.svg"))), L"page4.svg");
    // A name taken after the search passed it is still seen.
    names.Take(CAtlString(L"page5.svg"));
    // page5 was taken by hand and must be passed over, even though the search had only reached
    // page4.
    EXPECT_EQ(PageFileNamesText(names.TakeNext()), L"page6.svg");
}

// The number in a page's name is written the same under a decimal-comma
// locale: "page1000.svg", never "page1.000.svg".
TEST(PageFileNamesTest, NumbersIgnoreTheProcessLocale)
{
    // Set before any name is made, as a stream takes over the global C++ locale when it is
    // constructed.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    CPageFileNames names;
    // Uses up page0 to page999. The next number is the first with four digits and so the first
    // that a locale could group.
    for (int i = 0; i < 1000; ++i)
        names.TakeNext();
    EXPECT_EQ(PageFileNamesText(names.TakeNext()), L"page1000.svg");
    EXPECT_TRUE(names.IsTaken(CAtlString(L"PAGE999.SVG")));
}

} // namespace
