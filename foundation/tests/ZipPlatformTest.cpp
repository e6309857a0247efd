/*
 * Exercises ZipPlatform's name decoding, code page and file functions, and the folder walk of
 * CDirEnumerator, against fixed bytes and real temporary files. The code page look-up is state
 * kept between calls, so a test that installs its own must put the previous one back, which
 * ScopedLookup does by scope; LookupIsExchangedAndRestored relies on finding the default in place.
 * File tests share the ZipPlatformFiles fixture, where path() turns a relative name into one
 * inside a fresh temporary folder. Walks are recorded as a list of events and compared as one
 * string, so their order is checked too.
 */
#include "ZipPlatform.h"

#include "CDirEnumerator.h"
#include "ZipTestSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace ZipPlatform;

namespace {

// A look-up that answers a fixed code page and counts its calls.
struct LookupProbe {
    int codePage = 850;
    int calls = 0;
    // The context pointer carries the probe, since a plain function pointer has no object of its
    // own. The codePage parameter hides the member of the same name, which is therefore read
    // through probe.
    static void Proc(void* context, const char*, int, int* codePage)
    {
        auto* probe = static_cast<LookupProbe*>(context);
        ++probe->calls;
        *codePage = probe->codePage;
    }
};

// Installs a probe for one test and puts the previous look-up back.
class ScopedLookup {
public:
    explicit ScopedLookup(LookupProbe& probe)
        : m_proc(&LookupProbe::Proc)
        , m_context(&probe)
    {
        // The call exchanges its arguments: it installs what the two members hold and leaves the
        // previous look-up in them.
        SetOEMCPLookupProc(m_proc, m_context);
    }
    // The members now hold the previous pair, so the same call restores it. The probe must outlive
    // this object, so declare it first.
    ~ScopedLookup() { SetOEMCPLookupProc(m_proc, m_context); }

private:
    OEMCPLookupProc m_proc;
    void* m_context;
};

CZipString decode(const std::string& bytes)
{
    CZipString text;
    CZipAutoBuffer buffer(bytes.data(), bytes.size());
    // A negative result means failure. The marker text keeps a failed conversion from looking like
    // an empty name in a comparison.
    if (SingleToWide(buffer, text) < 0)
        return CZipString(L"<failed>");
    return text;
}

// Goes through UTF-8, so that gtest prints a mismatch as readable text.
std::string toStd(const CZipString& text)
{
    return QString(text).toStdString();
}

} // namespace

// Bytes that are plain ASCII or valid UTF-8 settle the matter themselves; for the rest the look-up
// is asked which code page to use. Each case therefore checks the text and also whether the
// look-up was consulted.
TEST(ZipPlatformNames, DecodesStoredNames)
{
    struct Case {
        const char* label;
        std::string bytes;
        int lookupAnswer;
        const wchar_t* expected;
        bool lookupAsked;
    };
    // The same bytes 81 40 show the effect of the answer: under 850 they are two characters,
    // U+00FC and @, under 932 one double-byte character, U+3000. C3 28 fails as UTF-8 because 28
    // is no continuation byte, and E2 82 because a third byte is due; both then become one
    // character per byte under 850.
    const Case cases[] = {
        { "plain ASCII", "readme.txt", 850, L"readme.txt", false },
        { "UTF-8 brought to form C", "e\xCC\x81.txt", 850, L"\u00E9.txt", false },
        { "UTF-8 precomposed", "caf\xC3\xA9/\xE6\x97\xA5.txt", 850, L"caf\u00E9/\u65E5.txt", false },
        { "not UTF-8, default 850", "\x81\x40", 850, L"\u00FC@", true },
        { "not UTF-8, look-up answers 932", "\x81\x40", 932, L"\u3000", true },
        { "a tab byte is not a plain character", "a\tb.txt", 850, L"a\tb.txt", true },
        { "wrong continuation byte", "\xC3\x28", 850, L"\u251C(", true },
        { "sequence cut short", "x\xE2\x82", 850, L"x\u00D4\u00E9", true },
        { "cp850 accent", "caf\x82", 850, L"caf\u00E9", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LookupProbe probe;
        probe.codePage = c.lookupAnswer;
        ScopedLookup scope(probe);
        EXPECT_EQ(toStd(decode(c.bytes)), toStd(c.expected));
        // Asks only whether the look-up ran, so decoding may consult it more than once per name.
        EXPECT_EQ(probe.calls > 0, c.lookupAsked);
    }
}

TEST(ZipPlatformNames, EmptyBufferGivesEmptyText)
{
    CZipAutoBuffer empty;
    // Starts with old text, to show that an empty buffer clears the target instead of leaving it
    // alone.
    CZipString text(L"old");
    EXPECT_EQ(SingleToWide(empty, text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(ZipPlatformNames, WritesUtf8InFormC)
{
    CZipAutoBuffer bytes;
    // The result counts bytes after composition: e and U+0301 become U+00E9, which takes two
    // bytes.
    ASSERT_EQ(WideToSingle(L"e\u0301", bytes), 2);
    EXPECT_EQ(std::string(bytes.GetBuffer(), bytes.GetSize()), "\xC3\xA9");

    // One byte each for a and /, three for U+65E5 and four for U+1F600 make 9.
    ASSERT_EQ(WideToSingle(L"a/\u65E5\U0001F600", bytes), 9);
    EXPECT_EQ(std::string(bytes.GetBuffer(), bytes.GetSize()), "a/\xE6\x97\xA5\xF0\x9F\x98\x80");

    // The buffer still holds the nine bytes from above, so this also shows that empty text
    // releases an earlier allocation.
    EXPECT_EQ(WideToSingle(L"", bytes), 0);
    EXPECT_FALSE(bytes.IsAllocated());
}

TEST(ZipPlatformCodePages, SuggestsTheCodePageUnderWhichNamesMatch)
{
    const wchar_t* japanese[] = { L"\u30C6\u30B9\u30C8.txt" };
    const wchar_t* french[] = { L"caf\u00E9.txt" };
    const wchar_t* image[] = { L"other.png", L"images\\pic.png" };
    const wchar_t* empty[] = { L"" };
    const wchar_t* none[] = { L"nothing.txt" };
    struct Case {
        const char* label;
        std::string bytes;
        const wchar_t* const* expected;
        int expectedCount;
        int preferred;
        int fallback;
        int result;
    };
    const Case cases[] = {
        { "Shift-JIS name found by walking the table", "\x83\x65\x83\x58\x83\x67.txt", japanese, 1, 850, 850,
            932 },
        { "Shift-JIS name, preferred 932", "\x83\x65\x83\x58\x83\x67.txt", japanese, 1, 932, 850, 932 },
        { "cp850 name, 932 preferred, 850 fallback", "caf\x82.txt", french, 1, 932, 850, 850 },
        { "separators do not count", "images/pic.png", image, 2, 437, 850, 437 },
        { "an empty expected name matches at once", "\x9B\x9C", empty, 1, 866, 850, 866 },
        { "nothing matches", "abc", none, 1, 932, 932, 850 },
        { "no expected names", "abc", none, 0, 932, 936, 850 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SuggestOEMCP(c.bytes.data(), int(c.bytes.size()), c.expected, c.expectedCount, c.preferred,
                      c.fallback),
            c.result);
    }
}

TEST(ZipPlatformCodePages, MapsLanguagesToCodePages)
{
    struct Case {
        const char* language;
        int codePage;
    };
    // Letter case does not matter, and - and _ both separate the region. The region counts for
    // Chinese, 950 against 936. Unknown, empty and null languages all give 850.
    const Case cases[] = { { "ZH_TW", 950 }, { "zh-cn", 936 }, { "pt_BR", 850 }, { "xx", 850 },
        { "ja_JP", 932 }, { "ru", 866 }, { "he", 862 }, { "", 850 }, { nullptr, 850 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(null)");
        EXPECT_EQ(ISO639ToOEMCP(c.language), c.codePage);
    }
}

TEST(ZipPlatformCodePages, LookupIsExchangedAndRestored)
{
    LookupProbe probe;
    OEMCPLookupProc proc = &LookupProbe::Proc;
    void* context = &probe;
    // Both arguments are in and out: the probe goes in and the former pair comes back, here the
    // default with a null context.
    SetOEMCPLookupProc(proc, context);
    EXPECT_EQ(proc, &DefaultOEMCPLookupProc);
    EXPECT_EQ(context, nullptr);

    // A null look-up installs the default and hands back the probe.
    OEMCPLookupProc none = nullptr;
    void* noContext = nullptr;
    SetOEMCPLookupProc(none, noContext);
    EXPECT_EQ(none, &LookupProbe::Proc);
    EXPECT_EQ(noContext, &probe);
    // A lone 81 is not valid UTF-8, so a look-up is needed. The count stays 0 because the default
    // answers and the probe is no longer installed.
    decode("\x81");
    EXPECT_EQ(probe.calls, 0);

    // Starts at 0, so that the 850 below must have been written by the call.
    int codePage = 0;
    DefaultOEMCPLookupProc(nullptr, "x", 1, &codePage);
    EXPECT_EQ(codePage, 850);
    EXPECT_EQ(GetPlatformOEMCP(), 850);
}

TEST(ZipPlatformCodePages, ConvertsOemBytes)
{
    // Measuring, and the cut at the capacity (the result is ICU's full length).
    EXPECT_EQ(OEMCPToWide("abcdef", -1, 850, nullptr, 0), 6);
    // Filled with x to expose the terminator: with a capacity of 3, the text abc can only end if a
    // zero was written to out[3]. The capacity leaves out the terminator, so a buffer needs one
    // element more than it states.
    wchar_t out[4] = { L'x', L'x', L'x', L'x' };
    EXPECT_EQ(OEMCPToWide("abcdef", 6, 850, out, 3), 6);
    EXPECT_EQ(std::wstring(out), L"abc");
    EXPECT_EQ(OEMCPToWide(nullptr, 3, 850, out, 3), 0);

    wchar_t wide[8] = {};
    EXPECT_EQ(OEMCPToWide("\x9B", 1, 850, wide, 7), 1);
    EXPECT_EQ(std::wstring(wide), L"\u00F8");
    // A code page outside the table is read as 850.
    EXPECT_EQ(OEMCPToWide("\x9B", 1, 12345, wide, 7), 1);
    EXPECT_EQ(std::wstring(wide), L"\u00F8");
    EXPECT_EQ(OEMCPToWide("\x8F\xA2", 2, 866, wide, 7), 2);
    EXPECT_EQ(std::wstring(wide), L"\u041F\u0432");

    char bytes[8] = {};
    // Without an output buffer the call only measures. The result counts bytes, not characters, as
    // the single U+65E5 below shows by giving 2.
    EXPECT_EQ(WideToOEMCP(L"\u00E9t\u00E9", 3, 850, nullptr, 0), 3);
    EXPECT_EQ(WideToOEMCP(L"\u00E9t\u00E9", 3, 850, bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "\x82t\x82");
    EXPECT_EQ(WideToOEMCP(L"\u65E5", 1, 932, bytes, sizeof bytes), 2);
    EXPECT_EQ(std::string(bytes, 2), "\x93\xFA");
}

TEST(ZipPlatformCodePages, ConvertsBetweenUtf32AndUtf16)
{
    // The caller owns the returned array and frees it with delete[], which the array form of
    // unique_ptr does.
    std::unique_ptr<char16_t[]> utf16(WCharStringToUCharString(L"a\u00E9\U0001F600"));
    ASSERT_TRUE(utf16);
    EXPECT_EQ(std::u16string(utf16.get()), u"a\u00E9\U0001F600");
    // Four units from three characters, because U+1F600 takes a surrogate pair in UTF-16.
    EXPECT_EQ(std::u16string(utf16.get()).size(), 4u);
    std::unique_ptr<wchar_t[]> utf32(UCharStringToWCharString(utf16.get()));
    ASSERT_TRUE(utf32);
    EXPECT_EQ(std::wstring(utf32.get()), L"a\u00E9\U0001F600");

    // Empty text gives null just as null does, so callers must test the pointer before using it,
    // even when the input was valid.
    EXPECT_EQ(WCharStringToUCharString(nullptr), nullptr);
    EXPECT_EQ(WCharStringToUCharString(L""), nullptr);
    EXPECT_EQ(UCharStringToWCharString(nullptr), nullptr);
    EXPECT_EQ(UCharStringToWCharString(u""), nullptr);
}

class ZipPlatformFiles : public ::testing::Test {
protected:
    CZipString path(const char* relative) const
    {
        return CZipString(m_dir.filePath(QString::fromUtf8(relative)));
    }
    // gtest builds a new fixture object for each test, so every test has its own folder, removed
    // with its contents when the object goes.
    QTemporaryDir m_dir;
};

TEST_F(ZipPlatformFiles, ReportsKindsAndAttributes)
{
    ASSERT_TRUE(ziptest::writeFile(m_dir.filePath("f.txt"), "x"));
    // Three answers, not two: 1 for a file, -1 for a folder and 0 for nothing there. A plain truth
    // test would take a folder for a file.
    EXPECT_EQ(FileExists(path("f.txt")), 1);
    EXPECT_EQ(FileExists(m_dir.path().toStdWString().c_str()), -1);
    EXPECT_EQ(FileExists(path("missing")), 0);

    ASSERT_EQ(chmod(m_dir.filePath("f.txt").toUtf8().constData(), 04755), 0);
    unsigned int attributes = 0;
    ASSERT_TRUE(GetFileAttr(path("f.txt"), attributes));
    // The upper 16 bits hold the Unix mode: 0x8000 for a regular file plus 0755, which is 0x1ED.
    // The set-user-ID bit given to chmod above is not reported.
    EXPECT_EQ(attributes, 0x81ED0000u);
    // IsDirectory expects the bare mode, hence the shift by 16.
    EXPECT_FALSE(IsDirectory(attributes >> 16));
    EXPECT_TRUE(IsDirectory(GetDefaultDirAttributes() >> 16));

    ASSERT_TRUE(SetFileAttr(path("f.txt"), 0x81A40000u));
    ASSERT_TRUE(SetExeAttr(path("f.txt")));
    ASSERT_TRUE(GetFileAttr(path("f.txt"), attributes));
    // SetFileAttr left 0644, and SetExeAttr adds execution for the owner alone: 0744, which is
    // 0x1E4.
    EXPECT_EQ(attributes, 0x81E40000u);
    EXPECT_FALSE(GetFileAttr(path("missing"), attributes));

    ASSERT_TRUE(SetFileModTime(path("f.txt"), 1000000000));
    long modified = 0;
    ASSERT_TRUE(GetFileModTime(path("f.txt"), modified));
    EXPECT_EQ(modified, 1000000000);
    unsigned int size = 0;
    ASSERT_TRUE(GetFileSize(path("f.txt"), size));
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(GetFileSize(path("missing"), size));
    EXPECT_GT(GetDeviceFreeSpace(path("")), 0u);
}

TEST_F(ZipPlatformFiles, CreatesMissingFolders)
{
    EXPECT_TRUE(ForceDirectory(path("a/b/c/")));
    EXPECT_TRUE(DirectoryExists(path("a/b/c")));
    // A folder that already exists counts as success.
    EXPECT_TRUE(ForceDirectory(path("a/b")));
    ASSERT_TRUE(ziptest::writeFile(m_dir.filePath("file"), "x"));
    // A file in the way makes the call fail, whether it stands at the end of the path or in the
    // middle of it.
    EXPECT_FALSE(ForceDirectory(path("file")));
    EXPECT_FALSE(ForceDirectory(path("file/below")));
    EXPECT_FALSE(DirectoryExists(path("file")));
    EXPECT_FALSE(DirectoryExists(path("missing")));
}

TEST_F(ZipPlatformFiles, RemoveAndRenameThrowOnlyWhenAsked)
{
    // With false as the last argument, failure is only the return value; with true it is a
    // CZipException whose m_iCause tells a failed removal from a failed rename.
    EXPECT_FALSE(RemoveFile(path("missing"), false));
    try {
        RemoveFile(path("missing"), true);
        ADD_FAILURE() << "no exception";
    } catch (const CZipException& e) {
        EXPECT_EQ(e.m_iCause, CZipException::notRemoved);
    }
    try {
        RenameFile(path("missing"), path("other"), true);
        ADD_FAILURE() << "no exception";
    } catch (const CZipException& e) {
        EXPECT_EQ(e.m_iCause, CZipException::notRenamed);
    }
    ASSERT_TRUE(ziptest::writeFile(m_dir.filePath("f"), "x"));
    EXPECT_TRUE(RenameFile(path("f"), path("g"), true));
    EXPECT_TRUE(RemoveFile(path("g"), true));
    EXPECT_EQ(FileExists(path("g")), 0);
}

TEST_F(ZipPlatformFiles, TemporaryNamesAreNewEmptyFiles)
{
    // The call creates the file as well as naming it, which reserves the name: the first file
    // still exists, so the second call below has to find another.
    CZipString name = GetTmpFileName(path(""), 0);
    ASSERT_FALSE(name.IsEmpty());
    const QFileInfo info { QString(name) };
    EXPECT_TRUE(info.fileName().startsWith("zar"));
    EXPECT_EQ(info.absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.size(), 0);
    EXPECT_NE(GetTmpFileName(path("")), name);
    // An unusable folder gives an empty name; no other folder is tried in its place.
    EXPECT_TRUE(GetTmpFileName(path("missing-folder")).IsEmpty());
}

// A trial chdir would be seen by every other thread of the process.
TEST_F(ZipPlatformFiles, DirectoryExistsLeavesTheCurrentDirectoryAlone)
{
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    std::atomic<bool> done { false };
    std::atomic<int> changed { 0 };
    // The watcher only samples the current directory, so a brief change could slip between two
    // readings. The many calls below give it a good chance of being caught.
    std::thread watcher([&] {
        char now[PATH_MAX];
        while (!done) {
            if (!getcwd(now, sizeof now) || strcmp(now, before) != 0)
                ++changed;
        }
    });
    const CZipString folder(m_dir.path());
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(DirectoryExists(folder));
    done = true;
    // Joining first makes the count final before it is read.
    watcher.join();
    EXPECT_EQ(changed, 0);
}

namespace {

// Records the walk as text.
class RecordingEnumerator : public ZipArchiveLib::CDirEnumerator {
public:
    using CDirEnumerator::CDirEnumerator;
    QStringList events;
    // Number of files after which Process asks to stop. The default of -1 only counts further down
    // from zero, so such a walk runs to its end.
    int stopAfter = -1;

protected:
    bool Process(const wchar_t* path, const ZipArchiveLib::CFileInfo& info) override
    {
        // Keeps only the last part of the path, since the temporary folder has a different name on
        // each run.
        events << "file " + QFileInfo(QString(CZipString(path))).fileName() + " "
                + QString::number(info.m_uSize);
        // With stopAfter at 1 the first file brings it to 0, and the false returned ends the walk.
        return --stopAfter != 0;
    }
    void OnEnumerationBegin() override { events << "begin"; }
    void OnEnumerationEnd(bool result) override { events << QString("end %1").arg(result); }
    void EnterDirectory() override { events << "enter " + QDir(QString(GetCurrentDirectory())).dirName(); }
};

// Refuses the folder "skip".
class SkipFilter : public ZipArchiveLib::CFileFilter {
public:
    bool Evaluate(
        const CZipString& path, const CZipString& name, const ZipArchiveLib::CFileInfo& info) override
    {
        // Goes by name alone. Refusing a folder keeps the walk out of it, so nothing below it is
        // reported either.
        return name != L"skip";
    }
};

} // namespace

TEST_F(ZipPlatformFiles, WalksBreadthFirst)
{
    ASSERT_TRUE(ziptest::writeFile(m_dir.filePath("top/a.txt"), "aa"));
    ASSERT_TRUE(ziptest::writeFile(m_dir.filePath("top/sub/b.txt"), "b"));
    ASSERT_TRUE(ziptest::writeFile(m_dir.filePath("top/skip/c.txt"), "c"));
    const CZipString top(m_dir.filePath("top"));

    RecordingEnumerator recursive(top, true);
    SkipFilter filter;
    EXPECT_TRUE(recursive.Start(filter));
    // The file in top comes before sub is entered, and c.txt is absent because the filter refused
    // its folder.
    EXPECT_EQ(recursive.events.join(", ").toStdString(),
        "begin, enter top, file a.txt 2, enter sub, file b.txt 1, end 1");

    RecordingEnumerator flat(top, false);
    // The base filter accepts everything, so what is missing from the flat walk is missing because
    // recursion is off.
    ZipArchiveLib::CFileFilter all;
    EXPECT_TRUE(flat.Start(all));
    EXPECT_EQ(flat.events.join(", ").toStdString(), "begin, enter top, file a.txt 2, end 1");

    RecordingEnumerator stopping(top, true);
    stopping.stopAfter = 1;
    EXPECT_FALSE(stopping.Start(all));
    // A stopped walk still reports its end, with false, so cleanup placed in OnEnumerationEnd runs
    // in this case too.
    EXPECT_EQ(stopping.events.last(), "end 0");
    EXPECT_EQ(stopping.events.filter("file").size(), 1);

    // A link back to a folder above is not walked again and again.
    ASSERT_EQ(::symlink("..", m_dir.filePath("top/sub/up").toUtf8().constData()), 0);
    RecordingEnumerator looping(top, true);
    EXPECT_TRUE(looping.Start(all));
    // The link leads from top/sub back to top. Three files means a.txt, b.txt and c.txt once each,
    // with none repeated through the link.
    EXPECT_EQ(looping.events.filter("file").size(), 3);

    EXPECT_TRUE(ZipArchiveLib::CDirEnumerator::IsDots(L"."));
    EXPECT_TRUE(ZipArchiveLib::CDirEnumerator::IsDots(L".."));
    EXPECT_FALSE(ZipArchiveLib::CDirEnumerator::IsDots(L"...x"));
}

// Each thread keeps its converters between names: a name cut inside a
// double-byte character leaves nothing behind for the next one, and threads
// guessing at once get the answers one thread alone gets.
TEST(ZipPlatformCodePages, KeptConvertersCarryNothingBetweenNamesOrThreads)
{
    const std::wstring japanese = L"\u30c6\u30b9\u30c8.txt";
    const std::string shiftJis = "\x83\x65\x83\x58\x83\x67.txt";
    // Hides the decode function above: this one names the code page directly and asks no look-up.
    // It returns the length with the text, so that a difference in either shows.
    auto decode = [](const std::string& bytes, int codePage) {
        wchar_t out[64] = {};
        const int length = OEMCPToWide(bytes.data(), int(bytes.size()), codePage, out, 63);
        return std::make_pair(length, std::wstring(out));
    };
    const auto alone = decode(shiftJis, 932);
    EXPECT_EQ(alone.second, japanese);
    // The reference for a cut name is taken from the converter itself, before the disturbing call,
    // because the test needs equal results and not a certain replacement text.
    const auto cutAlone = decode("\x83", 932);
    // The last 83 begins a character that never ends. Were it kept, it would pair with the first
    // 83 of the next name and shift every character after it.
    decode("\x83\x65\x83", 932); // ends inside a character
    EXPECT_EQ(decode(shiftJis, 932), alone);
    EXPECT_EQ(decode("\x83", 932), cutAlone);

    const wchar_t* expected[] = { japanese.c_str() };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (SuggestOEMCP(shiftJis.data(), int(shiftJis.size()), expected, 1, 850, 850) != 932)
                    ++wrong;
                // This name matches nothing expected, so the answer is 850. Alternating it with a
                // name that needs 932 makes each thread switch code pages all the time.
                if (SuggestOEMCP("caf\x82.txt", 8, expected, 1, 850, 850) != 850)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
