/*
 * Checks CVOInkRecognizer against a test installation whose engine logs its calls as text, returns
 * the candidates it is given and can be made to fail at a chosen call. The fixture points the
 * install path at that installation and rebuilds the CHWRManager singleton, from which the
 * recognizer learns its language files. A recognizer is then created, used through OpenSession,
 * AddStroke, GetAnswers and CloseSession, and destroyed, with the call log compared at each stage.
 * The engine library is shared by all live recognizers and has to be unloaded when the last one
 * goes, which TearDown checks after each fixture test.
 */
#include "CVOInkRecognizer.h"

#include "CHWRManager.h"
#include "CLinuxGUILangSettings.h"
#include "GermanProcessLocale.h"
#include "MyScriptTestInstall.h"
#include "WinTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test has its own engine installation named by the preference, and
// a fresh language data singleton read from it.
class CVOInkRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The install path has to be set before the language data is rebuilt, because the
        // singleton reads its files from there.
        ASSERT_TRUE(install.IsValid());
        ASSERT_TRUE(install.UseAsInstallPath());
        RestartLanguageData();
    }
    void TearDown() override
    {
        // The singleton and the static defaults outlive a test, so they are cleared for the next
        // one. Recognizers are local to the test bodies and already destroyed here, so a library
        // that is still loaded means that a reference was left over.
        delete CHWRManager::m_instance;
        CHWRManager::m_defaultInstallPath.Empty();
        CHWRManager::m_defaultBoardLangArray.RemoveAll();
        EXPECT_FALSE(isMyScriptEngineLoaded());
    }
    void RestartLanguageData()
    {
        // The old instance has to go first so that the data is read again. Tests call this after
        // changing the installation, since a change to the files has no effect on data already
        // read.
        delete CHWRManager::m_instance;
        CAtlArray<unsigned int> board;
        board.Add(1033);
        CHWRManager::InitInstance(board);
        ASSERT_TRUE(CHWRManager::GetInstance());
    }
    std::unique_ptr<CVOInkRecognizer> Create(unsigned int language = 1033)
    {
        // The factory hands over ownership and returns null when the recognizer cannot start,
        // which several tests expect.
        return std::unique_ptr<CVOInkRecognizer>(CreateMultiLanguageInkRecognizer(false, language));
    }
    static CAtlArray<PointF>& Stroke(CAtlArray<PointF>& points, std::vector<PointF> list)
    {
        // Refills the caller's array and returns that same array, so one array serves several
        // strokes and the call can stand directly inside AddStroke.
        points.RemoveAll();
        for (const PointF& point : list)
            points.Add(point);
        return points;
    }
    static std::vector<std::wstring> List(const CAtlArray<CAtlString>& answers)
    {
        std::vector<std::wstring> list;
        for (size_t i = 0; i < answers.GetCount(); ++i)
            list.push_back(std::wstring(static_cast<const wchar_t*>(answers[i])));
        return list;
    }
    static QStringList Session(int answers)
    {
        // The calls made by one GetAnswers. Each candidate adds a group of four, and one more
        // 355.0 follows if there was at least one. Two candidates give 5 + 8 + 1 + 2 = 16 entries,
        // none gives 7. The number after 163.1 is the count of strokes added, so a test with
        // strokes replaces the first entry.
        QStringList calls = { "163.1 0", "164.0", "401.0", "354.1", "150.0" };
        for (int i = 0; i < answers; ++i)
            calls << "355.0"
                  << "355.2 count"
                  << "355.2 bytes"
                  << "355.1";
        if (answers)
            calls << "355.0";
        return calls << "voReleaseObject 410"
                     << "voReleaseObject 400";
    }

    // As a member it is destroyed after TearDown, so the installation is still there while the
    // fixture shuts things down.
    MyScriptTestInstall install;
};

TEST_F(CVOInkRecognizerTest, InitAndASessionMakeTheEngineCallsInOrder)
{
    std::unique_ptr<CVOInkRecognizer> recognizer = Create();
    ASSERT_TRUE(recognizer);
    EXPECT_TRUE(recognizer->IsInkRecognitionEnabled());
    EXPECT_TRUE(recognizer->IsInkRecognitionSupported());
    EXPECT_EQ((QStringList { "voCreateEngine 0x4040000", "voCreateObject 302", "voLoadObject en_US-ak.res",
                  "152.0 en_US-ak.res", "voLoadObject en_US-lk.res", "152.0 en_US-lk.res",
                  "voLoadObject charset utf-8", "voSetProperty 0x12d0001 5", "voSetProperty 0x12d0002 5",
                  "voSetProperty 0x12d0003 5", "voCreateObject 104", "156.1 0.0625" }),
        install.Calls());

    // Clearing the log leaves out the start-up calls, so the next comparison covers the session
    // alone.
    install.ClearCalls();
    install.SetCandidates({ "hello", QString::fromUtf8("h\xc3\xa9llo") });
    CAtlArray<PointF> points;
    CAtlArray<CAtlString> answers;
    EXPECT_EQ(0, recognizer->OpenSession(false, false));
    EXPECT_EQ(0, recognizer->AddStroke(Stroke(points, { { 1, 2 }, { 3.5f, 4 }, { -5, 6.25f } })));
    EXPECT_EQ(0, recognizer->AddStroke(Stroke(points, { { 7, 8 } })));
    EXPECT_EQ(0, recognizer->GetAnswers(answers));
    EXPECT_EQ(0, recognizer->CloseSession());
    EXPECT_EQ((std::vector<std::wstring> { L"hello", L"h\u00e9llo" }), List(answers));
    // Two strokes were added, so the first entry ends in 2. OpenSession and CloseSession each log
    // 156.0, once before the strokes and once after the answers. A stroke is logged with its
    // number of points followed by the pairs, as in 3 for the first one.
    QStringList session = Session(2);
    session[0] = "163.1 2";
    EXPECT_EQ(
        QStringList({ "156.0", "156.9 3 1,2 3.5,4 -5,6.25", "156.9 1 7,8" }) + session + QStringList("156.0"),
        install.Calls());

    // A second session on the same recogniser.
    install.ClearCalls();
    EXPECT_EQ(0, recognizer->OpenSession(true, true));
    EXPECT_EQ(0, recognizer->AddStroke(Stroke(points, { { 1, 1 }, { 2, 2 } })));
    EXPECT_EQ(0, recognizer->GetAnswers(answers));
    // The array still holds the two answers of the first session, and GetAnswers adds its two to
    // them.
    EXPECT_EQ(4u, answers.GetCount());

    install.ClearCalls();
    // The second session was not closed, and destroying the recognizer must clean up all the same.
    // Release runs against the order of creation: 104 was made last and goes first, 302 was made
    // first and goes last, and then the engine follows.
    recognizer.reset();
    EXPECT_EQ((QStringList { "voReleaseObject 104", "voReleaseObject 210", "voReleaseObject 200",
                  "voReleaseObject 200", "voReleaseObject 302", "voDestroyEngine" }),
        install.Calls());
    EXPECT_FALSE(isMyScriptEngineLoaded());
}

TEST_F(CVOInkRecognizerTest, NoCandidateAnswersOneEmptyTextAndAnswersAppend)
{
    std::unique_ptr<CVOInkRecognizer> recognizer = Create();
    ASSERT_TRUE(recognizer);
    CAtlArray<CAtlString> answers;
    // The existing entry shows that GetAnswers appends. Without a candidate it still adds one
    // empty text, so success means at least one new entry.
    answers.Add(CAtlString(L"kept"));
    install.ClearCalls();
    EXPECT_EQ(0, recognizer->GetAnswers(answers));
    EXPECT_EQ((std::vector<std::wstring> { L"kept", L"" }), List(answers));
    EXPECT_EQ(Session(0), install.Calls());

    install.SetCandidates({ "a", "b" });
    answers.RemoveAll();
    EXPECT_EQ(0, recognizer->GetAnswers(answers));
    EXPECT_EQ(0, recognizer->GetAnswers(answers));
    EXPECT_EQ((std::vector<std::wstring> { L"a", L"b", L"a", L"b" }), List(answers));
}

TEST_F(CVOInkRecognizerTest, ResourcesOfEachLanguage)
{
    struct Case {
        const char* name;
        unsigned int language;
        QByteArray languages; // empty: the installation's own
        const char* removed;
        bool starts;
        int attached;
    };
    QByteArray withoutCharset = MyScriptTestInstall::DefaultLanguages();
    withoutCharset.replace(" CharacterSetRes=\"charset.res\"", "");
    // The attached number counts the 152.0 calls and so shows how far the start got. The character
    // set is loaded after both language files, so its missing file still leaves 2, and a missing
    // linguistic file leaves 1. Language data that is invalid as a whole, or has no entry for the
    // language, stops before the first of them.
    const Case cases[] = {
        { "alphabet and linguistic", 1033, {}, nullptr, true, 2 },
        { "kinds 2 to 4 missing are skipped", 1031, {}, nullptr, true, 1 },
        { "no alphabet knowledge", 1036, {}, nullptr, false, 0 },
        { "not listed", 1049, {}, nullptr, false, 0 },
        // Language data without the shared character set is invalid.
        { "no character set", 1033, withoutCharset, nullptr, false, 0 },
        { "character set file missing", 1033, {}, "resources/charset.res", false, 2 },
        { "linguistic file missing", 1033, {}, "resources/en_US-lk.res", false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an installation of its own that replaces the fixture's. The files are
        // changed first and the language data is rebuilt afterwards, as it would otherwise still
        // describe the previous installation.
        MyScriptTestInstall own;
        ASSERT_TRUE(own.UseAsInstallPath());
        if (!c.languages.isEmpty())
            own.Write("hwrlanguages.xml", c.languages);
        if (c.removed)
            own.Remove(c.removed);
        RestartLanguageData();
        ::testing::internal::CaptureStderr();
        std::unique_ptr<CVOInkRecognizer> recognizer = Create(c.language);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.starts, recognizer != nullptr);
        EXPECT_EQ(c.attached, own.Calls().filter(QRegularExpression("^152\\.0 ")).size());
        if (c.removed) {
            const std::string path = QDir(own.Path(c.removed)).absolutePath().toStdString();
            EXPECT_NE(std::string::npos, errors.find("error: cannot load the " + path + " file \n"))
                << errors;
        }
        recognizer.reset();
        EXPECT_FALSE(isMyScriptEngineLoaded());
        // Whatever was made is released before the engine goes.
        const QStringList calls = own.Calls();
        // The log is empty if the start was given up before the engine was created. In the other
        // cases the engine must be the last thing to go.
        EXPECT_TRUE(calls.isEmpty() || calls.last() == "voDestroyEngine") << calls.join('|').toStdString();
    }
}

TEST_F(CVOInkRecognizerTest, AnEngineLackingAnEntryPointIsNotUsed)
{
    MyScriptTestInstall lacking(true);
    ASSERT_TRUE(lacking.IsValid());
    ASSERT_TRUE(lacking.UseAsInstallPath());
    RestartLanguageData();
    ::testing::internal::CaptureStderr();
    // The error has to stand at the very beginning of the captured text, hence the position 0 and
    // not just a match somewhere.
    EXPECT_EQ(nullptr, Create());
    // The destroyed recogniser's shutdown reports the missing engine after it.
    EXPECT_EQ(
        0u, ::testing::internal::GetCapturedStderr().find("failed to load the MyScriptEngine library\n"));
    EXPECT_FALSE(isMyScriptEngineLoaded());
    // The library is refused as a whole: none of the entry points it does have may be called.
    EXPECT_TRUE(lacking.Calls().isEmpty());
}

TEST_F(CVOInkRecognizerTest, EngineFailuresPrintTheirNameAndFail)
{
    struct Case {
        const char* failAt;
        unsigned int code;
        bool starts;
        const char* line;
    };
    // The first three fail inside GetAnswers, after a normal start; the others fail during the
    // start, so Create returns null. The code 0x7777 has no name and prints the fallback text.
    const Case cases[] = {
        { "163.1", 0x4000004, true, "myscript error: INTERNAL_ERROR\n" },
        { "355.2 bytes", 0x1030000, true, "myscript error: INVALID_USER_BUFFER\n" },
        { "164.0", 0x7777, true, "myscript error: <<UNKNOWN>>\n" },
        { "voCreateObject 104", 0x4000001, false, "myscript error: OUT_OF_MEMORY\n" },
        { "voSetProperty 0x12d0002", 0x1040004, false, "myscript error: NO_SUCH_PROPERTY\n" },
        { "152.0 en_US-lk.res", 0x3020000, false, "myscript error: MISSING_ALPHABET_KNOWLEDGE\n" },
    };
    // A candidate is needed for the case that fails at 355.2 bytes, since that call is not made
    // when there are none.
    install.SetCandidates({ "word" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        install.FailAt(c.failAt, c.code);
        // Cleared for each case, so that the count of voDestroyEngine at the end covers one
        // recognizer.
        install.ClearCalls();
        ::testing::internal::CaptureStderr();
        std::unique_ptr<CVOInkRecognizer> recognizer = Create();
        std::string errors = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(c.starts, recognizer != nullptr);
        if (recognizer) {
            EXPECT_EQ("", errors);
            CAtlArray<CAtlString> answers;
            ::testing::internal::CaptureStderr();
            // The capture is restarted for this call, so the line compared below comes from the
            // start or from GetAnswers, never from both. A failure must leave no partial answers
            // behind.
            EXPECT_EQ(E_FAIL, recognizer->GetAnswers(answers));
            errors = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(0u, answers.GetCount());
        }
        EXPECT_EQ(c.line, errors);
        recognizer.reset();
        // Objects a failed call left behind are released too.
        EXPECT_EQ(QStringList("voDestroyEngine"), install.Calls().filter("voDestroyEngine"));
    }
}

TEST_F(CVOInkRecognizerTest, WithoutAnEngineEveryOperationFails)
{
    // Constructed directly and not through the factory, so no engine is ever created for it.
    CVOInkRecognizer recognizer;
    CAtlArray<PointF> points;
    CAtlArray<CAtlString> answers;
    EXPECT_FALSE(recognizer.IsInkRecognitionEnabled());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(E_FAIL, recognizer.OpenSession(false, false));
    EXPECT_EQ(E_FAIL, recognizer.AddStroke(Stroke(points, { { 1, 1 } })));
    EXPECT_EQ(E_FAIL, recognizer.GetAnswers(answers));
    EXPECT_EQ(E_FAIL, recognizer.CloseSession());
    EXPECT_EQ(E_FAIL, recognizer.Shutdown());
    // One line for each of the five calls, Shutdown included.
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += "myscript error: engine not initialized\n";
    EXPECT_EQ(expected, ::testing::internal::GetCapturedStderr());
    // These three do not need an engine and return fixed numbers. They run after the capture has
    // ended, so what they might print is not checked.
    EXPECT_EQ(0, recognizer.Verify(true));
    EXPECT_EQ(1, recognizer.SetRecognizerContextByLanguage(1033));
    EXPECT_EQ(1, recognizer.GetInstalledRecognizers(answers));
}

TEST_F(CVOInkRecognizerTest, TwoRecognizersShareTheLibraryUntilTheLastEnds)
{
    install.SetCandidates({ "two" });
    std::unique_ptr<CVOInkRecognizer> first = Create();
    std::unique_ptr<CVOInkRecognizer> second = Create(1031);
    ASSERT_TRUE(first && second);
    // A recogniser that fails to start leaves the library to the others.
    EXPECT_EQ(nullptr, Create(1036));
    // The first recognizer opened the library, yet the second must go on working without it. The
    // full session below proves that the entry points are still usable.
    first.reset();
    EXPECT_TRUE(isMyScriptEngineLoaded());

    CAtlArray<PointF> points;
    CAtlArray<CAtlString> answers;
    EXPECT_EQ(0, second->OpenSession(false, false));
    EXPECT_EQ(0, second->AddStroke(Stroke(points, { { 1, 1 }, { 9, 9 } })));
    EXPECT_EQ(0, second->GetAnswers(answers));
    EXPECT_EQ(0, second->CloseSession());
    EXPECT_EQ((std::vector<std::wstring> { L"two" }), List(answers));

    // A later recogniser finds the library open and uses it.
    std::unique_ptr<CVOInkRecognizer> third = Create();
    ASSERT_TRUE(third);
    // Now the third recognizer alone holds the library, and destroying it is what finally unloads
    // it.
    second.reset();
    EXPECT_TRUE(isMyScriptEngineLoaded());
    answers.RemoveAll();
    EXPECT_EQ(0, third->GetAnswers(answers));
    EXPECT_EQ(1u, answers.GetCount());
    third.reset();
    EXPECT_FALSE(isMyScriptEngineLoaded());
}

TEST_F(CVOInkRecognizerTest, UnderAGermanLocaleNamesAndLabelsStayUtf8)
{
    // German number formatting uses a decimal comma, so code that follows the locale could write
    // 0,0625. The object lives until the end of the test and keeps the locale in force for all the
    // calls below.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The file name gets a two-byte UTF-8 letter, both in the language list and on disk. The two
    // must agree byte for byte, and the language data is rebuilt only after both are written.
    QByteArray languages = MyScriptTestInstall::DefaultLanguages();
    languages.replace("en_US-ak.res", "en_US-\xc3\xa4k.res");
    install.Write("hwrlanguages.xml", languages);
    install.Write("resources/en_US-\xc3\xa4k.res", "en_US-\xc3\xa4k.res\n");
    RestartLanguageData();
    // The literal is split because a hexadecimal escape takes in all hex digits that follow: \x9f
    // and a directly following e would be read as one number.
    install.SetCandidates({ QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                              "e") });
    std::unique_ptr<CVOInkRecognizer> recognizer = Create();
    ASSERT_TRUE(recognizer);
    EXPECT_TRUE(install.Calls().contains(QString::fromUtf8("152.0 en_US-\xc3\xa4k.res")));
    EXPECT_TRUE(install.Calls().contains("156.1 0.0625"));
    CAtlArray<CAtlString> answers;
    EXPECT_EQ(0, recognizer->GetAnswers(answers));
    EXPECT_EQ((std::vector<std::wstring> { L"Gr\u00fc\u00dfe" }), List(answers));
}

TEST_F(CVOInkRecognizerTest, LanguageZeroIsTheInterfaceLanguage)
{
    // The result depends on the machine's interface language. This installation can start just the
    // English and the German recognizer, 1033 and 1031, so null is the expected answer for any
    // other.
    const unsigned int language
        = static_cast<unsigned int>(CLinuxGUILangSettings::GetInstance()->GetCurrentUserLanguageID());
    std::unique_ptr<CVOInkRecognizer> recognizer(CreateMultiLanguageInkRecognizer(false));
    EXPECT_EQ(language == 1033 || language == 1031, recognizer != nullptr) << language;
    if (language == 1033 || language == 1031) {
        EXPECT_TRUE(install.Calls().contains(language == 1033 ? "152.0 en_US-ak.res" : "152.0 de_DE-ak.res"));
    }
}

TEST_F(CVOInkRecognizerTest, ObjectsLoadAndStoreWithOriginPaths)
{
    std::unique_ptr<CVOInkRecognizer> recognizer = Create();
    ASSERT_TRUE(recognizer);
    const QString stored = install.Path("stored.res");
    // Stores a loaded object and reads it back from the new file, so both directions are checked
    // on the same data.
    EXPECT_EQ(0, recognizer->StoreEngineObject(recognizer->m_hCharset, stored.toUtf8().constData()));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("charset utf-8\n"), file.readAll());
    EXPECT_TRUE(recognizer->LoadEngineObject(stored.toUtf8().constData()));

    // The folder of the running test program, found through /proc, is what ${origin} stands for.
    const std::string folder
        = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath().toStdString();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, recognizer->LoadEngineObject("${origin}/no-such.res"));
    // The placeholder is replaced at the start of a path and left alone elsewhere. A load error
    // names the expanded path, while a store error repeats the path as it was given, which the
    // three expected lines below keep apart.
    EXPECT_EQ(nullptr, recognizer->LoadEngineObject("/x${origin}/no-such.res"));
    EXPECT_EQ(
        E_FAIL, recognizer->StoreEngineObject(recognizer->m_hCharset, "${origin}/../no/such/folder/x.res"));
    EXPECT_EQ("error: cannot load the " + folder + "/no-such.res file \n"
            + "error: cannot load the /x${origin}/no-such.res file \n"
            + "error: cannot create the ${origin}/../no/such/folder/x.res file \n",
        ::testing::internal::GetCapturedStderr());
}

TEST_F(CVOInkRecognizerTest, TheLoaderTakesOnlyTheConfiguredFolder)
{
    const QString engine = install.Path("engine");
    // Relative path from the test program's folder to the engine folder. The engine folder is made
    // canonical first, so that symbolic links on the way do not lead the relative steps astray.
    const QString fromOrigin = "${origin}/"
        + QDir(QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath())
              .relativeFilePath(QFileInfo(engine).canonicalFilePath());
    struct Case {
        QString directory;
        bool loads;
    };
    // The installation's own folder fails because the library is in its engine subfolder and is
    // not searched for. An empty name must not fall back to some default place.
    const Case cases[] = {
        { engine, true },
        { engine + "/", true },
        { fromOrigin, true },
        { fromOrigin + "/", true },
        { install.Path(), false },
        // Relative folders would depend on the working directory.
        { "engine", false },
        { "", false },
        { "/" + QString(4080, 'a'), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory.toStdString());
        EXPECT_EQ(c.loads, loadMyScriptEngine(c.directory.toUtf8().constData()));
        EXPECT_EQ(c.loads, isMyScriptEngineLoaded());
        // Called after refused loads too, so it has to accept that nothing is loaded. Each case
        // then starts without a library.
        unloadMyScriptEngine();
    }
    MyScriptTestInstall lacking(true);
    // The folder is right here, but the library lacks an entry point. The load must fail and also
    // close what it had opened.
    EXPECT_FALSE(loadMyScriptEngine(lacking.Path("engine").toUtf8().constData()));
    EXPECT_FALSE(isMyScriptEngineLoaded());
}

// This needs neither an installation nor language data. It has a suite name of its own because
// googletest does not allow TEST and TEST_F in one suite.
TEST(CVOInkRecognizerTextTest, ErrorNamesAndConversions)
{
    const std::pair<unsigned int, const char*> names[]
        = { { 0, "NO_ERROR" }, { 0x1000000, "INVALID_ARGUMENT" }, { 0x1040003, "NO_SUCH_INTERFACE" },
              { 0x1050009, "INPUT_LIMIT_EXCEEDED" }, { 0x3020002, "CHAR_STROKE_LIMIT_EXCEEDED" },
              { 0x4000005, "CANCELED" }, { 0x4000006, "<<UNKNOWN>>" }, { 0x1020001, "<<UNKNOWN>>" },
              { 0xFFFFFFFF, "<<UNKNOWN>>" } };
    // Codes between or just after the known ones, such as 0x4000006 behind 0x4000005, must give
    // the fallback text and not a neighbour's name.
    for (const auto& name : names)
        EXPECT_STREQ(name.second, strMyScriptError(name.first)) << std::hex << name.first;

    // The result is a new array that the caller has to free, hence the array form of unique_ptr.
    // The text is UTF-8 despite the name, with two bytes for the accented letter. Empty and null
    // input both give null, so a caller has to test the result before using it.
    std::unique_ptr<char[]> text(CVOInkRecognizer::ConvertWideStringToAnsiString(L"/opt/r\u00e9s"));
    ASSERT_TRUE(text);
    EXPECT_STREQ("/opt/r\xc3\xa9s", text.get());
    EXPECT_EQ(nullptr, CVOInkRecognizer::ConvertWideStringToAnsiString(L""));
    EXPECT_EQ(nullptr, CVOInkRecognizer::ConvertWideStringToAnsiString(nullptr));
}

} // namespace
