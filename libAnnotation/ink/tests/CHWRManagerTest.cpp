/*
 * Covers the reading of two XML lists in a handwriting engine's folder, and how a language id is
 * turned into a recognition language, resource paths and the languages offered to the user. Tests
 * that need files build their own temporary folder first and hand its path to a manager or
 * directly to the list classes, then check both the answers and the maps behind them. Lookups that
 * miss are checked as closely as hits, since some leave their output alone and others write 1033
 * into it. The last test works on preferences and static members shared by the whole process, so
 * its steps depend on their order and it clears the statics at its end.
 */
#include "CHWRManager.h"
#include "CHWRCompatible.h"
#include "CHWRLanguages.h"

#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <tinyxml.h>
#include <vector>

namespace {

// An engine installation in a folder of the test's own: the fixture lists,
// with or without the "resources" folder that marks them installed.
struct HWRManagerTestInstall {
    // The two flags are independent: lists without the "resources" folder stand for an engine that
    // is not installed, and the folder without lists for an installation whose data is missing.
    explicit HWRManagerTestInstall(bool installed = true, bool withFiles = true)
    {
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // is recorded here and the test goes on.
        EXPECT_TRUE(folder.isValid());
        if (withFiles) {
            Copy("hwrlanguages.xml");
            Copy("hwrcompatibility.xml");
        }
        if (installed) {
            EXPECT_TRUE(QDir(folder.path()).mkpath("resources"));
        }
    }
    void Copy(const char* name)
    {
        // QFile::copy does not overwrite: copying a name that is already in the folder fails.
        // Write is the way to replace a list.
        EXPECT_TRUE(QFile::copy(QString(HWR_FIXTURES_DIR) + "/" + name, folder.path() + "/" + name));
    }
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile file(folder.path() + "/" + name);
        // QFile::copy takes over the permissions of its source, so the copy of a read-only fixture
        // could not be opened for writing. Removing it first avoids that; when there is no such
        // file the call just returns false, which is ignored.
        QFile::remove(file.fileName());
        // This returns from Write alone, not from the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The destructor of the file flushes and closes it, so the bytes are on disk once Write
        // has returned.
        file.write(bytes);
    }
    // The suffix lets a test pass the same folder with a trailing "/" and compare the results with
    // the path without it.
    CAtlString Path(const char* suffix = "") const { return CAtlString(folder.path() + suffix); }
    // Deletes the folder with its contents when the install goes out of scope. The tests declare
    // the install before the manager, so the manager is destroyed while its files still exist.
    QTemporaryDir folder;
};

// A vector can be compared and printed by EXPECT_EQ, so a mismatch shows the ids on both sides.
std::vector<unsigned int> HWRManagerTestList(const CAtlArray<unsigned int>& array)
{
    std::vector<unsigned int> list;
    for (size_t i = 0; i < array.GetCount(); ++i)
        list.push_back(array[i]);
    return list;
}

// The board is the set of languages the manager is constructed with; it decides what
// GetRecoLanguageList offers when its second argument is true. Tests that do not care about it get
// 1033.
std::unique_ptr<CHWRManager> HWRManagerFor(const CAtlString& path, std::vector<unsigned int> board = { 1033 })
{
    CAtlArray<unsigned int> languages;
    for (unsigned int id : board)
        languages.Add(id);
    return std::unique_ptr<CHWRManager>(new CHWRManager(path, languages));
}

TEST(CHWRManagerTest, ReadsTheLanguageList)
{
    HWRManagerTestInstall install;
    CHWRLanguages languages(install.Path());
    // Construction does not fill the list: it stays invalid until ReadLanguagesXml has run.
    EXPECT_FALSE(languages.IsValid());
    ASSERT_TRUE(languages.ReadLanguagesXml(install.Path()));
    EXPECT_TRUE(languages.IsValid());
    EXPECT_EQ(CAtlString(L"5.2"), languages.m_strEngineVersion);
    EXPECT_EQ(CAtlString(L"charset.res"), languages.m_strCharSetRes);
    // Hexadecimal ids; elements without one are skipped.
    EXPECT_EQ(5u, languages.m_mapLanguages.GetCount());
    // 1033 is 0x409, the form in which ids stand in the file.
    const CHWRLanguages::LanguageMap::CPair* english = languages.m_mapLanguages.Lookup(1033u);
    ASSERT_TRUE(english);
    EXPECT_EQ(CAtlString(L"en_US"), english->m_value.code);
    EXPECT_EQ(CAtlString(L"en_US-lf.res"), english->m_value.linguisticFreeRes);
    EXPECT_EQ(CAtlString(L"en_US.pkg"), english->m_value.installPackage);
    EXPECT_TRUE(english->m_value.folder.IsEmpty());
    // Reading sets this flag because the "resources" folder exists. The flag below stays false
    // until CalculateShow2User chooses the languages to show.
    EXPECT_TRUE(english->m_value.installed);
    EXPECT_FALSE(english->m_value.show2User);
    const CHWRLanguages::LanguageMap::CPair* chinese = languages.m_mapLanguages.Lookup(2052u);
    ASSERT_TRUE(chinese);
    // The name has to survive the way from the file's encoding to a wide string; escapes keep this
    // source plain ASCII.
    EXPECT_EQ(CAtlString(L"\u4E2D\u6587(\u7B80\u4F53)"), chinese->m_value.nativeName);
}

TEST(CHWRManagerTest, HexadecimalIds)
{
    struct Case {
        const char* text;
        bool read;
        unsigned int id;
    };
    // The digits are hexadecimal with or without "0x": C09 is 12 * 256 + 9 = 3081. Text after a
    // space is ignored. 1FFFFFFFF needs 33 bits, so it is refused rather than cut down to 32.
    const Case cases[] = {
        { "409", true, 1033 },
        { "0x804", true, 2052 },
        { "C09", true, 3081 },
        { "409 trailing", true, 1033 },
        { "", false, 0 },
        { "zz", false, 0 },
        { "1FFFFFFFF", false, 0 },
    };
    for (const Case& c : cases) {
        TiXmlElement element("Language");
        element.SetAttribute("ID", c.text);
        // A value no case expects: after a failed read it must still be 7, which shows that the
        // output was not touched.
        unsigned int id = 7;
        EXPECT_EQ(c.read, CHWRLanguages::ReadHexId(&element, "ID", id)) << c.text;
        EXPECT_EQ(c.read ? c.id : 7u, id) << c.text;
    }
    // An attribute that is absent fails just like one that is empty.
    TiXmlElement none("Language");
    unsigned int id = 7;
    EXPECT_FALSE(CHWRLanguages::ReadHexId(&none, "ID", id));
}

TEST(CHWRManagerTest, AnEmptySharedCharacterSetInvalidates)
{
    HWRManagerTestInstall install;
    install.Write("hwrlanguages.xml",
        "<HWRLanguages xmlVersion=\"1.0\" CharacterSetRes=\"\"><Language ID=\"409\"/></HWRLanguages>");
    CHWRLanguages languages(install.Path());
    ASSERT_TRUE(languages.ReadLanguagesXml(install.Path()));
    // Reading and validity are separate answers: the file parses and its language is stored, yet
    // the list as a whole is not valid.
    EXPECT_EQ(1u, languages.m_mapLanguages.GetCount());
    EXPECT_FALSE(languages.IsValid());
    EXPECT_EQ(1033u, HWRManagerFor(install.Path())->GetDefaultRecoLanguage(1031));
}

TEST(CHWRManagerTest, CompatibilityRules)
{
    HWRManagerTestInstall install;
    std::unique_ptr<CHWRManager> manager = HWRManagerFor(install.Path());
    const CHWRCompatible& data = manager->GetCompatible();
    // No read call is needed here, unlike with a bare CHWRLanguages: the manager loads both lists
    // itself.
    EXPECT_TRUE(data.IsValid());
    EXPECT_EQ(4u, data.m_mapCompatible.GetCount());
    // Without "Compatibility" a rule maps its language to itself.
    EXPECT_EQ(3079u, data.m_mapCompatible.Lookup(3079u)->m_value.compatibleId);

    // Find follows a rule only to a listed language; on a miss it returns false but still writes
    // 1033. GetDefaultRecoLanguage then tries a listed language with the same primary language,
    // the low ten bits of the id. 3079 is 0xC07 and 1031 is 0x407, both with 7 in those bits, so
    // 3079 is recognised as 1031. 1036 and 1046 have 12 and 22 there, which no listed id shares,
    // so 1033 remains.
    struct Case {
        unsigned int language;
        bool found;
        unsigned int answer;
        unsigned int recognised;
    };
    const Case cases[] = {
        { 1033, true, 1033, 1033 }, // listed
        { 4105, true, 1033, 1033 }, // en_CA: a rule to a listed language
        { 2055, true, 1031, 1031 }, // de_CH
        { 3079, false, 1033, 1031 }, // de_AT: no listed target, same primary language
        { 5127, false, 1033, 1031 }, // de_LI: no rule at all
        { 1036, false, 1033, 1033 }, // fr_FR: a rule to an unlisted language
        { 1046, false, 1033, 1033 }, // nothing of Portuguese
    };
    for (const Case& c : cases) {
        // Starts at 0 so that the 1033 expected after a miss can only have been written by Find.
        unsigned int found = 0;
        EXPECT_EQ(c.found, data.Find(c.language, found)) << c.language;
        EXPECT_EQ(c.answer, found) << c.language;
        EXPECT_EQ(c.recognised, manager->GetDefaultRecoLanguage(c.language)) << c.language;
    }
    const CHWRLanguages::ITEM* item = nullptr;
    // FindItem looks at listed languages only and follows no rule: 4105 leads to 1033 through
    // Find, but has no item of its own here.
    EXPECT_FALSE(data.FindItem(4105, item));
    EXPECT_EQ(nullptr, item);
    EXPECT_TRUE(data.FindItem(2057, item));
    ASSERT_TRUE(item);
    EXPECT_EQ(CAtlString(L"en_GB"), item->code);
}

TEST(CHWRManagerTest, NothingInstalledFallsBackTo1033)
{
    // Both lists are present and only the "resources" folder is missing, which is enough to make
    // every language unavailable: 1031 no longer answers with itself.
    HWRManagerTestInstall install(false);
    std::unique_ptr<CHWRManager> manager = HWRManagerFor(install.Path());
    EXPECT_EQ(1033u, manager->GetDefaultRecoLanguage(1031));
    EXPECT_EQ(1033u, manager->GetDefaultRecoLanguage(2052));
    // A null array is allowed and asks for the count alone.
    EXPECT_EQ(0, manager->GetRecoLanguageList(nullptr, false));
    EXPECT_EQ(0, manager->GetRecoLanguageList(nullptr, true));
}

TEST(CHWRManagerTest, ResourceNames)
{
    HWRManagerTestInstall install;
    std::unique_ptr<CHWRManager> manager = HWRManagerFor(install.Path("/"));
    const CAtlString root = install.Path();
    // The kind selects one of several resource files of a language. A language without that
    // resource and a resource with an empty name both count as not found.
    struct Case {
        unsigned int language;
        int kind;
        bool found;
        const wchar_t* name;
    };
    const Case cases[] = {
        { 1033, 0, true, L"en_US-ak.res" }, { 1033, 1, false, nullptr }, { 1033, 2, true, L"en_US-lk.res" },
        { 1033, 3, false, nullptr }, // empty name
        { 1033, 4, true, L"en_US-lf.res" }, { 1033, 5, false, nullptr },
        { 3081, 0, false, nullptr }, // no alphabet resource
        { 3081, 2, true, L"en_AU-lk.res" }, { 4105, 0, false, nullptr }, // not listed itself
    };
    for (const Case& c : cases) {
        // A failed lookup must leave the caller's string as it was.
        CAtlString path(L"unchanged");
        EXPECT_EQ(c.found, manager->GetResourceName(c.language, c.kind, path)) << c.language << " " << c.kind;
        if (c.found)
            EXPECT_EQ(root + L"/resources/" + c.name, path);
        else
            EXPECT_EQ(CAtlString(L"unchanged"), path);
    }

    CAtlString path;
    // A character set of the language's own comes first, as for 2057; 1033 gets the one named for
    // the whole list. 4105 gets neither, as its rule to 1033 is not followed here.
    ASSERT_TRUE(manager->GetCharSetName(2057, path));
    EXPECT_EQ(root + L"/resources/en_GB-cs.res", path);
    ASSERT_TRUE(manager->GetCharSetName(1033, path));
    EXPECT_EQ(root + L"/resources/charset.res", path);
    EXPECT_FALSE(manager->GetCharSetName(4105, path));
}

// The folder given ends with "/": no path holds "//".
TEST(CHWRManagerTest, PathsWithoutDoubleSlashes)
{
    HWRManagerTestInstall install;
    std::unique_ptr<CHWRManager> manager = HWRManagerFor(install.Path("/"));
    const CAtlString root = install.Path();
    CAtlString path;
    // Of the paths asked for below, the test folder holds none but "resources": the getters put
    // paths together without looking at the disk. Folders come back with a trailing "/", files
    // without one.
    ASSERT_TRUE(manager->GetEngine(path));
    EXPECT_EQ(root + L"/engine/", path);
    ASSERT_TRUE(manager->GetEngine(0, path));
    EXPECT_EQ(root + L"/engine/libMyScriptEngine.so", path);
    ASSERT_TRUE(manager->GetEngine(1, path));
    EXPECT_EQ(root + L"/engine/libMyScriptHWR.so", path);
    ASSERT_TRUE(manager->GetResourcePath(L"en", path));
    EXPECT_EQ(root + L"/resources/en/", path);
    // An empty folder name drops its segment, slash included.
    ASSERT_TRUE(manager->GetResourceName(L"", L"a.res", path));
    EXPECT_EQ(root + L"/resources/a.res", path);
    ASSERT_TRUE(manager->GetCharSetPath(path));
    EXPECT_EQ(root + L"/resources/", path);
    ASSERT_TRUE(manager->GetPackage(path, L"en_US.pkg"));
    EXPECT_EQ(root + L"/en_US.pkg", path);
    EXPECT_FALSE(manager->CreateResourceDir(L"en"));

    CAtlString text(L"a//b///c");
    // One pass from left to right turns each pair of slashes into one and does not look at its own
    // result again. The three slashes are a pair and a single one, so two remain.
    CHWRLanguages::StandardPath(text);
    EXPECT_EQ(CAtlString(L"a/b//c"), text);
    // A copy, because StandardUrl edits its argument in place.
    CAtlString url = manager->GetCompatible().m_strURL;
    CHWRLanguages::StandardUrl(url);
    EXPECT_EQ(CAtlString(L"http://orvan.example/hwr/packages/"), url);
    CAtlString shortScheme(L"a://b//c");
    // With a scheme of one letter the text comes back unchanged, including the later double slash.
    CHWRLanguages::StandardUrl(shortScheme);
    EXPECT_EQ(CAtlString(L"a://b//c"), shortScheme);
}

TEST(CHWRManagerTest, BoardLanguagesShowEveryVariantSorted)
{
    HWRManagerTestInstall install;
    struct Case {
        std::vector<unsigned int> board;
        std::vector<unsigned int> shown;
    };
    // Each board language is resolved to a listed one, and then every listed language with the
    // same primary language is shown: 1033 brings 2057 and 3081 with it. 2052 comes before 1031
    // because the primary language, 4 against 7, is compared first.
    const Case cases[] = {
        { { 1033 }, { 1033, 2057, 3081 } },
        { { 4105 }, { 1033, 2057, 3081 } }, // through the Canadian rule
        { { 2055, 2052 }, { 2052, 1031 } },
        { { 1046 }, {} },
    };
    for (const Case& c : cases) {
        std::unique_ptr<CHWRManager> manager = HWRManagerFor(install.Path(), c.board);
        CAtlArray<unsigned int> shown;
        // Something stale in the array: the call must empty it first, even when it finds nothing
        // to show.
        shown.Add(99);
        EXPECT_EQ(int(c.shown.size()), manager->GetRecoLanguageList(&shown, true));
        EXPECT_EQ(c.shown, HWRManagerTestList(shown));
        // Without the board filter the count covers all five listed languages, whatever the board.
        EXPECT_EQ(5, manager->GetRecoLanguageList(nullptr, false));
    }
    // Without board mode only the language found for each one is offered.
    CHWRCompatible data(install.Path());
    // CalculateShow2User marks entries of this map, so the list has to be read first.
    data.m_languages.ReadLanguagesXml(install.Path());
    CAtlArray<unsigned int> asked;
    asked.Add(4105);
    asked.Add(1046);
    // The result is no count of the languages marked: it is 0 here although 1033 gets its mark.
    EXPECT_EQ(0, data.CalculateShow2User(asked, false));
    EXPECT_TRUE(data.m_languages.m_mapLanguages.Lookup(1033u)->m_value.show2User);
    // 2057 shares its primary language with 1033, but outside board mode that does not bring it
    // in.
    EXPECT_FALSE(data.m_languages.m_mapLanguages.Lookup(2057u)->m_value.show2User);
}

TEST(CHWRManagerTest, SortingAndBoardInstallLanguages)
{
    CAtlArray<unsigned int> list;
    for (unsigned int id : { 3081u, 2052u, 1033u, 9u, 2057u, 1031u })
        list.Add(id);
    // Sorts by the low ten bits and then by the rest of the id. 2052 has 4 there and 1031 has 7;
    // the other four have 9 and follow in the order 9, 1033, 2057, 3081.
    CHWRManager::SortArray(list);
    EXPECT_EQ((std::vector<unsigned int> { 2052, 1031, 9, 1033, 2057, 3081 }), HWRManagerTestList(list));

    CAtlArray<unsigned int> board;
    board.Add(5);
    // Each call appends 17 ids and neither clears the array nor skips duplicates: 1 + 17 + 17 =
    // 35. The first run fills places 1 to 17, and the second begins again with 1033 at 18.
    ASSERT_TRUE(CHWRManager::GetBoardInstallLanguage(board, true));
    ASSERT_TRUE(CHWRManager::GetBoardInstallLanguage(board, CAtlString(), CAtlString()));
    ASSERT_EQ(35u, board.GetCount());
    EXPECT_EQ(5u, board[0]);
    EXPECT_EQ(1033u, board[1]);
    EXPECT_EQ(1049u, board[17]);
    EXPECT_EQ(1033u, board[18]);
}

TEST(CHWRManagerTest, MissingOrBrokenFiles)
{
    struct Case {
        const char* name;
        QByteArray languages;
        QByteArray compatibility;
    };
    const Case cases[] = {
        { "missing", QByteArray(), QByteArray() },
        { "not XML", "this is not XML <<<", "\x01\x02\xff" },
        { "empty roots", "<HWRLanguages/>", "<HWRCompatibility/>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "resources" folder exists in each case, so the failures below come from the lists
        // alone.
        HWRManagerTestInstall install(true, false);
        // A null array means that no files are written. An empty but non-null one would create an
        // empty file, which is a different case.
        if (!c.languages.isNull()) {
            install.Write("hwrlanguages.xml", c.languages);
            install.Write("hwrcompatibility.xml", c.compatibility);
        }
        std::unique_ptr<CHWRManager> manager = HWRManagerFor(install.Path());
        EXPECT_FALSE(manager->GetCompatible().IsValid());
        EXPECT_FALSE(manager->GetCompatible().m_languages.IsValid());
        EXPECT_EQ(1033u, manager->GetDefaultRecoLanguage(1031));
        EXPECT_EQ(0, manager->GetRecoLanguageList(nullptr, false));
        unsigned int found = 0;
        // Without valid lists not even 1033 is found, though it is still the id written as the
        // fallback.
        EXPECT_FALSE(manager->GetCompatible().Find(1033, found));
        EXPECT_EQ(1033u, found);
        CAtlString path;
        EXPECT_FALSE(manager->GetResourceName(1033, 0, path));
        EXPECT_FALSE(manager->GetCharSetName(1033, path));
    }
}

TEST(CHWRManagerTest, TheSingletonAndItsPreferences)
{
    CAtlString path;
    // False does not mean an empty result: until the preference is written, the built-in default
    // path is handed out.
    EXPECT_FALSE(CHWRManager::GetInstallPath(path));
    EXPECT_EQ(CAtlString(L"/opt/Orvan Technologies/MyScript/"), path);

    HWRManagerTestInstall install;
    // Has to come before InitInstance, so that the singleton reads its lists from the test folder.
    ASSERT_EQ(0,
        WritePreferenceString(
            0, L"Software\\Orvan Technologies\\MyScript", L"MyScriptPath", install.Path(), L"orvan.example"));
    EXPECT_TRUE(CHWRManager::GetInstallPath(path));
    EXPECT_EQ(install.Path(), path);

    // Managers constructed directly, as in the tests above, do not count as the singleton.
    EXPECT_FALSE(CHWRManager::IsInited());
    CAtlArray<unsigned int> board;
    board.Add(1031);
    CHWRManager::InitInstance(board);
    EXPECT_TRUE(CHWRManager::IsInited());
    CHWRManager* manager = CHWRManager::GetInstance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager, CHWRManager::GetInstance());
    CAtlArray<unsigned int> shown;
    manager->GetRecoLanguageList(&shown, true);
    // 1031 is the only listed language with its primary language, so it stands alone.
    EXPECT_EQ((std::vector<unsigned int> { 1031 }), HWRManagerTestList(shown));

    // The user's handwriting language, else the fallback.
    const CAtlString key(L"Software\\Orvan Technologies\\Scrivlet");
    EXPECT_EQ(2057u, manager->GetRecoLanguage(2057, key));
    EXPECT_EQ(1031u, manager->GetRecoLanguage(2055, key));
    // Once stored, the user's choice wins over the language passed in: 4105 leads through its rule
    // to 1033, and the 2057 given below is not used.
    ASSERT_EQ(0, WritePreferenceInt(1, key, L"HandwritingID", 4105, L"orvan.example"));
    EXPECT_EQ(1033u, manager->GetRecoLanguage(2057, key));

    // Deleting the singleton also resets the static pointer, so no dangling instance is left
    // behind.
    delete manager;
    EXPECT_EQ(nullptr, CHWRManager::m_instance);
    // These statics outlive the test while the temporary folder does not; left filled, they would
    // carry its path and board into later tests of the same process.
    CHWRManager::m_defaultInstallPath.Empty();
    CHWRManager::m_defaultBoardLangArray.RemoveAll();
}

} // namespace
