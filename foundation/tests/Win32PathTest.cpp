/*
 * Pins the results of Win32-style path, string and text conversion calls that use "/" as the
 * separator, mostly through tables of input and expected output. The path functions edit the
 * caller's buffer in place, so the tests watch for the terminator, for writes past the end and for
 * buffers that must stay untouched on failure. The conversion tests run once per locale listed at
 * the end of the file and expect the same results in each. Several results differ from those on
 * Windows, so the tables decide what callers may rely on.
 */
#include "Win32Path.h"

#include "UnicodeConversion.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <gtest/gtest.h>
#include <string>

namespace {

// The extension starts at the last dot after the last slash: 7 in "a/b.tar.gz", none in
// "dir.d/file". A leading dot counts, so the whole of ".profile" is an extension, and so does a
// closing dot with nothing after it.
TEST(Win32PathTest, ExtensionIndexAndFind)
{
    struct Case {
        const wchar_t* path;
        int index;
    } cases[] = {
        { L"dir.d/file", -1 },
        { L"a/b.tar.gz", 7 },
        { L"a/.profile", 2 },
        { L"name.", 4 },
        { L"name", -1 },
        { L"", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << c.path);
        EXPECT_EQ(GetExtensionIndex(c.path), c.index);
        // Copies character by character, which is enough because the table is ASCII.
        const std::string narrow(c.path, c.path + std::wcslen(c.path));
        EXPECT_EQ(GetExtensionIndexA(narrow.c_str()), c.index);
        // Gives null when there is no extension, not a pointer to the terminator as on Windows, so
        // callers must check before reading through it.
        wchar_t* dot = PathFindExtension(c.path);
        if (c.index < 0)
            EXPECT_EQ(dot, nullptr);
        else
            EXPECT_EQ(dot, c.path + c.index);
    }
}

TEST(Win32PathTest, RenameAndRemoveExtension)
{
    wchar_t path[MAX_PATH + 1] = L"a/b.txt";
    // The existing dot stays and the text after it is replaced, so the new extension is passed
    // without a dot. With one, the dot doubles, as the next call shows.
    EXPECT_TRUE(PathRenameExtension(path, L"log"));
    EXPECT_STREQ(path, L"a/b.log");
    EXPECT_TRUE(PathRenameExtension(path, L".log"));
    EXPECT_STREQ(path, L"a/b..log");

    // With no extension to replace, none is added and the call fails.
    wchar_t none[MAX_PATH + 1] = L"dir.d/file";
    EXPECT_FALSE(PathRenameExtension(none, L"log"));
    EXPECT_STREQ(none, L"dir.d/file");

    // The result must fit MAX_PATH with its terminator.
    wchar_t longPath[MAX_PATH + 1];
    std::wmemset(longPath, L'x', 250);
    std::wcscpy(longPath + 250, L".t");
    // 250 + "." + 9 = 260 characters leave no room for the terminator, while 8 make 259 and fit.
    // The refused call must leave ".t" in place for the second one to work on.
    EXPECT_FALSE(PathRenameExtension(longPath, L"123456789"));
    EXPECT_TRUE(PathRenameExtension(longPath, L"12345678"));
    EXPECT_EQ(std::wcslen(longPath), size_t(MAX_PATH - 1));

    // Takes off one extension per call. The dot in a folder name, as in "a.b/c" below, is not an
    // extension.
    wchar_t removed[] = L"a.b/c.tar.gz";
    PathRemoveExtension(removed);
    EXPECT_STREQ(removed, L"a.b/c.tar");
    char removedA[] = "a.b/c";
    PathRemoveExtensionA(removedA);
    EXPECT_STREQ(removedA, "a.b/c");
}

// Slashes at the end belong to the last name, so "a/dir/" gives "dir/". For "/" the result points
// at the terminator and for "///" at the second slash.
TEST(Win32PathTest, FindFileName)
{
    struct Case {
        const wchar_t* path;
        size_t offset;
    } cases[] = {
        { L"a/b/c", 4 },
        { L"name", 0 },
        { L"/", 1 },
        { L"///", 1 },
        { L"a/dir/", 2 },
        { L"a/dir//", 2 },
        { L"/name", 1 },
        { L"", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << c.path);
        EXPECT_EQ(PathFindFileName(c.path), c.path + c.offset);
    }
    // The narrow variant returns null even for a path that has a file name.
    EXPECT_EQ(PathFindFileNameA("a/b"), nullptr);
}

// A path that ends in slashes loses just those, so "a/bc/" becomes "a/bc" and "bc" goes only on a
// further call. "/name" loses its root slash as well and ends up empty.
TEST(Win32PathTest, RemoveFileSpec)
{
    struct Case {
        const wchar_t* path;
        bool result;
        const wchar_t* expected;
    } cases[] = {
        { L"a/b/c", true, L"a/b" },
        { L"a/bc/", true, L"a/bc" },
        { L"a/bc///", true, L"a/bc" },
        { L"name", true, L"" },
        { L"/name", true, L"" },
        { L"", false, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << c.path);
        wchar_t buffer[MAX_PATH + 1];
        std::wcscpy(buffer, c.path);
        EXPECT_EQ(PathRemoveFileSpec(buffer), c.result);
        EXPECT_STREQ(buffer, c.expected);
    }
}

// A slash goes in between when neither side brings one. Two that meet are both kept, an empty
// second part still adds one, and an empty first part adds none.
TEST(Win32PathTest, Append)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* more;
        const wchar_t* expected;
    } cases[] = {
        { L"a", L"b", L"a/b" },
        { L"a/", L"b", L"a/b" },
        { L"a", L"/b", L"a/b" },
        { L"a/", L"/b", L"a//b" },
        { L"a", L"", L"a/" },
        { L"", L"b", L"b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " + " << c.more);
        wchar_t buffer[MAX_PATH + 1];
        std::wcscpy(buffer, c.path);
        EXPECT_TRUE(PathAppend(buffer, c.more));
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(Win32PathTest, AppendCutsAtMaxPathAndRefusesLongerText)
{
    // The call may fill MAX_PATH characters and a terminator, so callers must provide MAX_PATH +
    // 1. The extra element here holds the canary.
    wchar_t buffer[MAX_PATH + 2];
    buffer[MAX_PATH + 1] = L'#'; // canary past the documented room
    std::wmemset(buffer, L'x', 250);
    buffer[250] = L'\0';
    const std::wstring more(40, L'y');
    // 250 + "/" + 40 would be 291 characters. The text is cut at 260, which keeps 9 of the 40, and
    // the call still returns TRUE, so success doesn't mean that everything fitted.
    EXPECT_TRUE(PathAppend(buffer, more.c_str()));
    EXPECT_EQ(std::wcslen(buffer), size_t(MAX_PATH));
    EXPECT_EQ(buffer[250], L'/');
    EXPECT_EQ(buffer[MAX_PATH + 1], L'#');

    // A buffer that is already full is refused and keeps its text.
    EXPECT_FALSE(PathAppend(buffer, L"z"));
    EXPECT_EQ(std::wcslen(buffer), size_t(MAX_PATH));
}

// "." and ".." are resolved where they follow a slash; at the very start they stay. Going up past
// the first name leaves a leading slash, so the relative "a/../../b" becomes "/b". Doubled and
// closing slashes are kept.
TEST(Win32PathTest, Canonicalize)
{
    struct Case {
        const wchar_t* source;
        const wchar_t* expected;
    } cases[] = {
        { L"a/./b", L"a/b" },
        { L"a/b/../c", L"a/c" },
        { L"/a/../b", L"/b" },
        { L"a/../../b", L"/b" },
        { L"a//b", L"a//b" },
        { L"a/b/", L"a/b/" },
        { L"../a", L"../a" },
        { L"./a", L"./a" },
        { L"a/..", L"" },
        { L"a/b/c/../../d", L"a/d" },
        { L"a/.", L"a" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source);
        wchar_t buffer[MAX_PATH + 1];
        // Filled with a marker so that a missing terminator shows up in the comparison.
        std::wmemset(buffer, L'#', MAX_PATH + 1);
        EXPECT_TRUE(PathCanonicalize(buffer, c.source));
        EXPECT_STREQ(buffer, c.expected);
    }

    wchar_t untouched[] = L"keep";
    EXPECT_FALSE(PathCanonicalize(untouched, L""));
    EXPECT_STREQ(untouched, L"keep");

    // Source and destination may be the same buffer, so the output must never overtake the place
    // being read.
    wchar_t inPlace[] = L"a/b/../c";
    EXPECT_TRUE(PathCanonicalize(inPlace, inPlace));
    EXPECT_STREQ(inPlace, L"a/c");
}

TEST(Win32PathTest, Backslashes)
{
    wchar_t path[16] = L"a";
    // The separator added is "/", and the start of the string is returned. A path that already
    // ends in one is left as it is.
    EXPECT_EQ(PathAddBackslash(path), path);
    EXPECT_STREQ(path, L"a/");
    PathAddBackslash(path);
    EXPECT_STREQ(path, L"a/");

    wchar_t root[] = L"/";
    // The slash of the root stays. The returned pointer is at the terminator, which tells a caller
    // the new length.
    EXPECT_EQ(PathRemoveBackslash(root), root + 1);
    EXPECT_STREQ(root, L"/");
    wchar_t many[] = L"a///";
    EXPECT_EQ(PathRemoveBackslash(many), many + 1);
    EXPECT_STREQ(many, L"a");
    wchar_t empty[] = L"";
    EXPECT_EQ(PathRemoveBackslash(empty), empty);
}

TEST(Win32PathTest, StringFunctions)
{
    EXPECT_EQ(lstrcmpi(L"ABC", L"abc"), 0);
    // Null compares greater than an empty string and equal to another null, so no argument has to
    // be checked first.
    EXPECT_EQ(lstrcmpi(nullptr, L""), 1);
    EXPECT_EQ(lstrcmpi(L"", nullptr), -1);
    EXPECT_EQ(lstrcmpi(nullptr, nullptr), 0);
    EXPECT_LT(lstrcmpi(L"abc", L"abd"), 0);
    EXPECT_GT(lstrcmpi(L"abc", L"ab"), 0);

    wchar_t buffer[16];
    EXPECT_EQ(lstrcpy(buffer, L"ab"), buffer);
    EXPECT_EQ(lstrcat(buffer, L"cd"), buffer);
    EXPECT_STREQ(buffer, L"abcd");
    EXPECT_EQ(lstrlen(buffer), 4);
    EXPECT_EQ(lstrlen(nullptr), 0);

    unsigned char bytes[4] = { 1, 2, 3, 4 };
    // The fourth byte shows that the length is a limit.
    ZeroMemory(bytes, 3);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 4);
}

// lstrcpyn wrote n characters and left the text unterminated when the source
// was as long as the buffer.
TEST(Win32PathTest, LstrcpynStaysWithinSizeAndTerminates)
{
    // n counts the terminator, so n = 4 copies at most three characters and n = 1 gives an empty
    // string.
    struct Case {
        const wchar_t* source;
        int n;
        const wchar_t* expected;
    } cases[] = {
        { L"abcdef", 4, L"abc" },
        { L"abc", 4, L"abc" },
        { L"ab", 4, L"ab" },
        { L"abc", 1, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " n=" << c.n);
        wchar_t buffer[8];
        std::wmemset(buffer, L'#', 8);
        EXPECT_EQ(lstrcpyn(buffer, c.source, c.n), buffer);
        EXPECT_STREQ(buffer, c.expected);
        for (int i = c.n; i < 8; ++i)
            EXPECT_EQ(buffer[i], L'#') << "written past n at " << i;
    }
    // With n = 0 there is no room even for a terminator, so nothing is written.
    wchar_t untouched[2] = { L'#', L'#' };
    lstrcpyn(untouched, L"abc", 0);
    EXPECT_EQ(untouched[0], L'#');
}

// The conversions must not depend on the process locale: under C (CI, sudo,
// static initialisers) non-ASCII text came back empty.
class Win32CodePageTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // With a null argument setlocale only reports the current locale. The text it returns may
        // be overwritten by the next call, so it is copied into a string before the locale
        // changes.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous ? previous : "C";
        // Stops the test if the locale isn't installed; it would otherwise run under the wrong one
        // and prove nothing.
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr);
    }
    void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

// Holds characters of one to four bytes. The literal is split because the "e" would otherwise be
// read as another digit of the hex escape before it.
const char kUtf8[] = "Gr\xC3\xBC\xC3\x9F"
                     "e \xE2\x82\xAC \xF0\x9F\x98\x80"; // Grüße € 😀
// The last character takes one element, which needs a 32-bit wchar_t. The text has 9 elements here
// and 16 bytes in UTF-8.
const wchar_t kWide[] = L"Gr\u00FC\u00DFe \u20AC \U0001F600";

TEST_P(Win32CodePageTest, Utf8AndAcpRoundTrip)
{
    for (UINT codePage : { CP_UTF8, CP_ACP }) {
        SCOPED_TRACE(testing::Message() << "code page " << codePage);
        // Asking for the size counts the terminator, 10 here, while the real conversion returns 9
        // without it. Callers must not mix the two numbers.
        const int needed = MultiByteToWideChar(codePage, 0, kUtf8, -1, nullptr, 0);
        EXPECT_EQ(needed, int(std::wcslen(kWide)) + 1);
        wchar_t wide[32];
        EXPECT_EQ(MultiByteToWideChar(codePage, 0, kUtf8, -1, wide, 32), int(std::wcslen(kWide)));
        EXPECT_STREQ(wide, kWide);

        // Starts as true, so the call has to clear it even when it only measures.
        bool usedDefault = true;
        const int bytes = WideCharToMultiByte(codePage, 0, kWide, -1, nullptr, 0, "?", &usedDefault);
        EXPECT_FALSE(usedDefault);
        EXPECT_EQ(bytes, int(std::strlen(kUtf8)) + 1);
        char narrow[32];
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, kWide, -1, narrow, 32, nullptr, nullptr),
            int(std::strlen(kUtf8)));
        EXPECT_STREQ(narrow, kUtf8);
    }
}

// -1 means that the source ends at its terminator; other negative lengths are refused. A null or
// empty source gives 0, and the terminator isn't counted then.
TEST_P(Win32CodePageTest, ArgumentsAndInvalidText)
{
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -2, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", -1, nullptr, 0), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"", -1, nullptr, 0, nullptr, nullptr), 0);

    // A byte that never occurs in UTF-8, a sequence cut short, an overlong form of "/", and a
    // five-byte form.
    const char* invalid[] = { "a\xFF", "a\xC3", "\xC0\xAF", "\xF8\x88\x80\x80\x80" };
    for (const char* text : invalid) {
        SCOPED_TRACE(testing::Message() << "invalid utf-8 of " << std::strlen(text) << " bytes");
        // Invalid text gives 0 when measuring but -1 when converting, so a caller has to check for
        // both.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 0);
        wchar_t wide[8];
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 8), -1);
    }
    // A lone surrogate has no valid UTF-8 form.
    const wchar_t surrogate[] = { L'a', wchar_t(0xD800), 0 };
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, surrogate, -1, nullptr, 0, nullptr, nullptr), 0);
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, surrogate, -1, narrow, 8, nullptr, nullptr), -1);
}

// Paths converted here must reach the system as the same bytes as the
// emulation's own path conversion gives.
TEST_P(Win32CodePageTest, MatchesPathConversion)
{
    // The first two rows hold values beyond the last Unicode character, 0x10FFFF. What they turn
    // into isn't fixed here, only that both conversions agree.
    const wchar_t texts[][4]
        = { { L'a', wchar_t(0x110000), 0 }, { wchar_t(0x7FFFFFFF), L'b', 0 }, { 0xE9, 0 } };
    for (const wchar_t* text : texts) {
        // The result is allocated with malloc, and the caller has to free it.
        char* expected = makeCAfromWCA32(text);
        char narrow[16];
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, 16, nullptr, nullptr);
        // Must come before the string is built, since -1 as a size_t would be a huge length.
        ASSERT_GE(bytes, 0);
        EXPECT_EQ(std::string(narrow, size_t(bytes)), expected);
        std::free(expected);
    }
}

// A source longer than the destination wrote past it.
TEST_P(Win32CodePageTest, NeverWritesPastDestinationSize)
{
    wchar_t wide[8];
    std::wmemset(wide, L'#', 8);
    // The return value is the number of elements written. Text that is cut gets no terminator, so
    // it must be read by that count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdefgh", -1, wide, 3), 3);
    EXPECT_EQ(std::wmemcmp(wide, L"abc", 3), 0);
    EXPECT_EQ(wide[3], L'#');

    char narrow[8];
    std::memset(narrow, '#', 8);
    // "€" takes three bytes: only whole characters go in.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a\u20AC", -1, narrow, 3, nullptr, nullptr), 1);
    EXPECT_EQ(narrow[0], 'a');
    EXPECT_EQ(narrow[3], '#');

    // An exact fit has no room for the terminator and writes none.
    std::memset(narrow, '#', 8);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", -1, narrow, 3, nullptr, nullptr), 3);
    EXPECT_EQ(narrow[3], '#');

    // The source length bounds what is read.
    std::wmemset(wide, L'#', 8);
    // With an explicit length the result isn't terminated even though there is room.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 2, wide, 8), 2);
    EXPECT_EQ(wide[2], L'#');
}

// "C" stands for a process that never set a locale, "C.UTF-8" for one that uses UTF-8.
INSTANTIATE_TEST_SUITE_P(Locales, Win32CodePageTest, testing::Values("C", "C.UTF-8"));

} // namespace
