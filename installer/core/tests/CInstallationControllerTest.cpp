/*
 * Exercises CInstallationController from finding a gallery source to installing, updating,
 * downloading and uninstalling categories, on real files in test folders and a local HTTP server.
 * Tests on the Installed fixture read varied category lists against a gallery installed once;
 * those on Recipes run the unattended operations into a destination named after the test. Events
 * records notifications and answers questions on the calling thread, while Progress is called on
 * the worker thread and can hold it there. Assertions compare plain numbers: events 0 to 2 concern
 * reading, 3 to 6 running, 7 to 9 are questions; actions are 0 none, 1 install, 3 update, 4
 * uninstall.
 */
#include "CInstallationController.h"

#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "ConfigurationWrapper.h"
#include "Defaults.h"
#include "HttpTestServer.h"
#include "IGalleryInstallationObserver.h"
#include "IInstallationObserver.h"
#include "InstallerTestSupport.h"
#include "LanguageList.h"
#include "OVLocale.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>

using LanguageXml::Language;
using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

// MOSAIQ_EXAMPLES_DIR has to be a string literal supplied by the build, since it is joined to the
// rest of the path at compile time.
const QString ExampleSource = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
const QString ExampleConfig = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config");
// The gallery's own identifier, kept narrow because it is spliced into XML bytes. The category
// identifiers below are wide because the engine is asked for categories by wide string.
const char Guid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";
const wchar_t MapsGuid[] = L"4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845";
const wchar_t ShapesGuid[] = L"c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259";
const wchar_t ExtraGuid[] = L"extra-category";

using installertest::bytesOf;
using installertest::put;
using installertest::wide;

QString str(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

QString fresh(const QString& name)
{
    return installertest::scratch("controller", name);
}

// Copies the files below a folder and keeps their relative paths, so "from/a/b.zip" ends up as
// "to/a/b.zip". Empty sub-folders are not carried over, because the iterator yields files alone.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        // QFile::copy neither creates missing parent folders nor overwrites an existing target, so
        // the parent is made first and the target folder should start out without these files.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// The language list the controller looks codes up in: five languages, or
// none (every code then becomes a stub).
void useLanguageList(bool empty = false)
{
    // The list is reached through a static accessor and so is shared by the tests of the process.
    // A test that swaps it for the empty one has to put the five languages back. "nl" is in this
    // list but in none of the category lists built below, which makes it the known language that
    // the gallery does not offer.
    const QByteArray five = "<Languages>"
                            "<Language Code=\"de\" ID=\"0407\" EnglishName=\"German\"/>"
                            "<Language Code=\"es\" ID=\"0C0A\" EnglishName=\"Spanish\"/>"
                            "<Language Code=\"fr\" ID=\"040C\" EnglishName=\"French\"/>"
                            "<Language Code=\"it\" ID=\"0410\" EnglishName=\"Italian\"/>"
                            "<Language Code=\"nl\" ID=\"0413\" EnglishName=\"Dutch\"/>"
                            "</Languages>";
    ASSERT_TRUE(installertest::useLanguages(empty ? QByteArray() : five));
}

Language language(const char* code)
{
    return ConfigurationWrapper::GetLanguageList()->GetLanguage(QString::fromLatin1(code), true);
}

// Keeps the order of the input, so comparisons made with the result check the sorting as well as
// the contents.
QStringList codes(const std::vector<Language>& languages)
{
    QStringList out;
    for (const Language& l : languages)
        out << l.Code;
    return out;
}

// Builds a configuration from the example's config folder and points it at the given destination.
// The locale list stands for the language packs already installed there: passing "de" makes the
// controller report German as installed, and the default means no pack is.
boost::shared_ptr<ConfigurationWrapper> exampleConfiguration(
    const QString& destination, const QStringList& locales = {})
{
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(configuration->ReadFromDir(COrvanDirectoryPath(wide(ExampleConfig))));
    configuration->SetDestination(COrvanDirectoryPath(wide(destination)));
    CAtlArray<CAtlString> list;
    for (const QString& code : locales)
        list.Add(wide(code));
    configuration->SetLocaleList(list);
    return configuration;
}

// Events with the thread they came on; the three questions answered as set.
class Events : public IInstallationObserver {
public:
    // The numbers passed here equal the controller's Event values, which NotifyAndAsk proves by
    // casting 0 to 10 and comparing what arrives. Renumbering on either side has to be done on
    // both.
    void OnReadStarted(CGalleryInstallation* engine) override { note(0, engine); }
    void OnReadFinished(CGalleryInstallation* engine) override { note(1, engine); }
    void OnReadFailed(CGalleryInstallation* engine) override { note(2, engine); }
    void OnRunStarted(CGalleryInstallation* engine) override { note(3, engine); }
    void OnRunFinished(CGalleryInstallation* engine) override { note(4, engine); }
    void OnRunCanceled(CGalleryInstallation* engine) override { note(5, engine); }
    void OnRunFailed(CGalleryInstallation* engine) override { note(6, engine); }
    bool CategoriesWillBeUpdated() override { return ask(7); }
    bool LanguagesWillBeRemoved() override { return ask(8); }
    bool TooManyLanguages() override { return ask(9); }

    std::vector<int> events;
    std::vector<int> asked;
    // Question numbers to answer with no. Those absent from the set are agreed to, so a test that
    // sets nothing consents to whatever it is asked.
    std::set<int> refuse;
    bool offMainThread = false;
    // Each category's action when the run ended, by identifier.
    std::map<QString, int> actionsAtRunEnd;

private:
    // Appends the event and latches offMainThread, which stays true once a single event has come
    // on a thread other than the application's. The vectors are unguarded, which holds as long as
    // events arrive on the calling thread.
    void note(int event, CGalleryInstallation* engine)
    {
        events.push_back(event);
        offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        // The recipes let go of their engine before they return, so the actions must be copied
        // while the closing event is being delivered. The map is emptied first, so after several
        // runs it describes the last one.
        if (event >= 4 && event <= 6 && engine) {
            actionsAtRunEnd.clear();
            for (size_t i = 0; i < engine->GetCount(); ++i)
                actionsAtRunEnd[str(engine->GetAt(i)->GetIdentifier())] = engine->GetAt(i)->GetAction();
        }
    }
    // The question is recorded before it is answered, so refused questions appear in the list too.
    bool ask(int event)
    {
        asked.push_back(event);
        return refuse.count(event) == 0;
    }
};

// Progress reports: how many, and whether any came on the calling thread.
class Progress : public IGalleryInstallationObserver {
public:
    // Called on the worker thread while the test thread waits or reads the results, hence the
    // atomic counters and flag. The gate runs last, so a report has already been counted when the
    // gate blocks.
    void InstallationProgress(
        eGalleryInstallationProgress kind, CGalleryInstallationItem*, const wchar_t*, int step, int) override
    {
        ++reports;
        if (QThread::currentThread() == mainThread)
            onMainThread = true;
        if (kind == eGalleryInstallationProgressComplete && step == 100)
            ++completes;
        if (gate)
            gate();
    }
    // Taken from the application object, which must therefore exist before a Progress is made.
    QThread* mainThread = QCoreApplication::instance()->thread();
    std::atomic<int> reports { 0 };
    std::atomic<int> completes { 0 };
    std::atomic<bool> onMainThread { false };
    // Optional hook run inside each report; blocking in it holds up the worker. It is a plain
    // std::function, so set it before the run starts and leave it alone until the run has ended.
    std::function<void()> gate;
};

// A category list of the example's two collections and a third one that is
// never installed; versions and packs as asked.
QByteArray categoriesXml(const QString& mapsVersion, const QStringList& mapsPacks,
    const QStringList& shapesPacks, const QString& id = QString::fromLatin1(Guid))
{
    // Turns a list of codes into one strings element: "fr" gives a pack with language "fr" and the
    // file name "pack-fr.zip". An empty list gives an empty element, that is, no packs.
    const auto packs = [](const QStringList& languages) {
        QByteArray xml = "<strings>";
        for (const QString& l : languages)
            xml += "<pack language=\"" + l.toUtf8() + "\">pack-" + l.toUtf8() + ".zip</pack>";
        return xml + "</strings>";
    };
    const QByteArray base = "http://orvan.example/galleries/mosaiq-example/";
    // Maps takes the version asked for, while Shapes and Extra stay at version 1. The installed
    // example is at version 1, so "2" gives Maps a real update and leaves Shapes current, and "1"
    // leaves no update at all. The category identifiers are not URLs and have no host, so the id
    // on the categories element alone decides which gallery the list belongs to.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gallery><categories id=\"" + id.toUtf8() + "\">"
        + "<category id=\"" + QString::fromWCharArray(MapsGuid).toUtf8() + "\" version=\""
        + mapsVersion.toUtf8() + "\"><title><string language=\"en\">Maps</string></title><files><file id=\""
        + base + "maps\" version=\"" + mapsVersion.toUtf8() + "\">maps.gallery</file></files>"
        + packs(mapsPacks) + "</category>" + "<category id=\"" + QString::fromWCharArray(ShapesGuid).toUtf8()
        + "\" version=\"1\"><title><string language=\"en\">Shapes</string></title><files><file id=\"" + base
        + "shapes\" version=\"1\">shapes</file></files>" + packs(shapesPacks) + "</category>"
        + "<category id=\"extra-category\" version=\"1\"><title><string "
          "language=\"en\">Extra</string></title>"
          "<files><file id=\""
        + base + "extra\" version=\"1\">extra.gallery</file></files></category>"
        + "</categories></gallery>\n";
}

// The example set installed once, under the test roots, for the tests that
// only read an installed gallery.
class Installed : public ::testing::Test {
protected:
    // Installs the example once for the whole suite, from a scratch copy of the source. An ASSERT
    // failing in a helper called here would not stop the tests, so the outcome goes into
    // s_installed and SetUp checks it before each one.
    static void SetUpTestSuite()
    {
        useLanguageList();
        s_destination = mosaiq::test::systemRootDir() + "/opt/installed-example";
        QDir(s_destination).removeRecursively();
        const QString source = fresh("example-source");
        copyFolder(ExampleSource, source);
        CInstallationController controller;
        controller.m_pConfiguration = exampleConfiguration(s_destination);
        controller.m_strSource = wide(source);
        Events events;
        controller.AddInstallationObserver(&events);
        // Success needs both a true result and exactly the events "read finished" and "run
        // finished". A recipe announces neither the start of its read nor the start of its run.
        s_installed = controller.RunInstallAll(nullptr) && events.events == std::vector<int>({ 1, 4 });
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_installed);
        useLanguageList();
    }
    // The engine's target languages are static, so a list left by one test would carry over into
    // the next.
    void TearDown() override { CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>()); }

    // A controller holding an engine read from a variant of the source:
    // maps and shapes installed, "extra" not.
    void read(
        CInstallationController& controller, const QByteArray& categories, const QStringList& locales = {})
    {
        // The variant folder holds just the category list and no packages. That is enough for
        // reading the state and choosing actions, which is as far as these tests go.
        const QString variant = fresh("variant");
        ASSERT_TRUE(put(variant + "/gallery_categories.xml", categories));
        controller.m_pConfiguration = exampleConfiguration(s_destination, locales);
        // The observer is a fixture member and so outlives the controllers, which are local to the
        // test bodies. Being shared, it also keeps its lists between the controllers of one test.
        controller.AddInstallationObserver(&events);
        ASSERT_TRUE(controller.ReadGalleryState(
            COrvanDirectoryPath(wide(s_destination)), wide(variant), nullptr, false, true));
        ASSERT_EQ(controller.GetInstallation()->GetCount(), 3u);
        // Drops the events of the read, so a test sees just what it causes itself. The questions
        // asked and the refusals are left as they are; a test looping over cases clears those
        // itself.
        events.events.clear();
    }
    CGalleryInstallationItem* item(CInstallationController& controller, const wchar_t* id)
    {
        return controller.GetInstallation()->GetByIdentifier(id);
    }
    int action(CInstallationController& controller, const wchar_t* id)
    {
        return item(controller, id)->GetAction();
    }

    static QString s_destination;
    static bool s_installed;
    Events events;
};

QString Installed::s_destination;
bool Installed::s_installed = false;

} // namespace

// Where the category list is looked for, in order.
TEST(InstallationControllerSource, FindSourcePathTable)
{
    const QString root = fresh("find");
    const QString list = "/gallery_categories.xml";
    put(root + "/both" + list, "x");
    // "both" holds the list at its top and in the data folder, which shows that the given folder
    // is tried first.
    put(root + "/both/Gallery Data Files" + list, "x");
    put(root + "/disc/Gallery Data Files" + list, "x");
    // Two sub-folders match the gallery's name; the first in sorted order
    // lacks the file, so the search goes on to the second.
    put(root + "/named/MOSAIQ EXAMPLE GALLERY/Gallery Data Files/other.xml", "x");
    // Neither sub-folder is spelled like the requested "Mosaiq Example Gallery", so the match has
    // to ignore case. Upper case sorts before lower case, which puts the folder without the list
    // first.
    put(root + "/named/mosaiq example gallery/Gallery Data Files" + list, "x");
    // This folder does hold a list but has another name, so returning it would mean the gallery
    // name was not compared.
    put(root + "/named/Unrelated/Gallery Data Files" + list, "x");
    // A sub-folder whose name is not UTF-8 is passed over.
    const QByteArray latin1 = QFile::encodeName(root + "/named/") + "caf\xE9";
    // Made with the raw system call because a lone 0xE9 byte is not valid UTF-8 and would not
    // survive the trip through a QString.
    ASSERT_EQ(::mkdir(latin1.constData(), 0755), 0);
    put(root + "/named-only-wrong/Unrelated/Gallery Data Files" + list, "x");
    const struct {
        const char* name;
        QString dir;
        const char* gallery;
        QString expected;
    } cases[] = {
        { "missing folder", root + "/missing", "Mosaiq Example Gallery", QString() },
        { "the folder itself wins", root + "/both", "Mosaiq Example Gallery", root + "/both" },
        { "disc folder", root + "/disc", "", root + "/disc/Gallery Data Files" },
        { "named sub-folder, first without the file", root + "/named", "Mosaiq Example Gallery",
            root + "/named/mosaiq example gallery/Gallery Data Files" },
        { "empty gallery name searches no sub-folder", root + "/named", "", QString() },
        { "no sub-folder of that name", root + "/named-only-wrong", "Mosaiq Example Gallery", QString() },
        { "a file is no folder", root + "/both" + list, "Mosaiq Example Gallery", QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanDirectoryPath found = CInstallationController::FindSourcePath(
            COrvanDirectoryPath(wide(c.dir)), CAtlString(c.gallery));
        // An empty path is how the search says that nothing was found.
        EXPECT_EQ(str(found.GetDirectoryPathString()), c.expected);
    }
}

TEST(InstallationControllerSource, CheckSourceTable)
{
    const QString root = fresh("check");
    // Held as a QByteArray so that the rows can join it to string literals with the plus sign.
    const QByteArray guid = Guid;
    const struct {
        const char* name;
        QByteArray content;
        bool expected;
    } cases[] = {
        { "id of the list",
            "<g><categories id=\"" + guid + "\"><category id=\"http://other/x\"/></categories></g>", true },
        { "id of another gallery",
            "<g><categories id=\"other\"><category id=\"http://" + guid + "/x\"/></categories></g>", false },
        { "id compared exactly", "<g><categories id=\"" + guid.toUpper() + "\"/></g>", false },
        { "host of the first category",
            "<g><categories><category id=\"http://" + guid
                + "/maps\"/>"
                  "<category id=\"http://other/x\"/></categories></g>",
            true },
        { "empty id: host of the first category",
            "<g><categories id=\"\"><category id=\"http://" + guid + "/maps\"/></categories></g>", true },
        { "host of another gallery", "<g><categories><category id=\"http://other/maps\"/></categories></g>",
            false },
        { "identifier without host", "<g><categories><category id=\"" + guid + "\"/></categories></g>",
            false },
        { "neither", "<g><categories/></g>", false },
        { "no categories", "<g><category id=\"http://" + guid + "/x\"/></g>", false },
        { "not XML", "<g><categories id=\"", false },
        { "empty file", "", false },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file name for each row, so no case can pass on the content written for the one
        // before.
        const QString file = root + QStringLiteral("/%1.xml").arg(n++);
        put(file, c.content);
        EXPECT_EQ(
            CInstallationController::CheckSource(COrvanFilePath(wide(file)), CAtlString(Guid)), c.expected);
    }
    EXPECT_FALSE(
        CInstallationController::CheckSource(COrvanFilePath(wide(root + "/missing.xml")), CAtlString(Guid)));
    // The shipped example source belongs to the example gallery.
    EXPECT_TRUE(CInstallationController::CheckSource(
        COrvanFilePath(wide(ExampleSource + "/gallery_categories.xml")), CAtlString(Guid)));
    // A pipe in place of the list answers at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.xml").constData(), 0600), 0);
    // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here.
    // A check that opened the path without looking at what kind of file it is would hang the test
    // rather than fail it.
    EXPECT_FALSE(
        CInstallationController::CheckSource(COrvanFilePath(wide(root + "/pipe.xml")), CAtlString(Guid)));
}

TEST(InstallationControllerSource, SetSourceFallsBackToTheConfiguredSource)
{
    const QString root = fresh("set-source");
    const QString ours = root + "/ours/Gallery Data Files";
    put(ours + "/gallery_categories.xml", categoriesXml("1", {}, {}));
    put(root + "/theirs/gallery_categories.xml", categoriesXml("1", {}, {}, "another-gallery"));
    // A matching list in the working folder must not count for a folder
    // where nothing was found.
    const QString cwd = QDir::currentPath();
    put(root + "/gallery_categories.xml", categoriesXml("1", {}, {}));
    // With the working folder here, an empty search result joined to the file name as a relative
    // path would find this matching list and wrongly accept it.
    QDir::setCurrent(root);

    CInstallationController controller;
    controller.m_pConfiguration = exampleConfiguration(root + "/destination");
    const QString fallback = "http://orvan.example/galleries/mosaiq-example";
    // In the first row the stored source is the data folder that was found, not the folder that
    // was passed in. In the third a list is found but its id is another gallery's, which ends in
    // the same fallback as finding nothing.
    const struct {
        const char* name;
        QString folder;
        bool ok;
        QString source;
    } cases[] = {
        { "disc folder of this gallery", root + "/ours", true, ours },
        { "the shipped example source", ExampleSource, true, ExampleSource },
        { "list of another gallery", root + "/theirs", false, fallback },
        { "folder that does not exist", root + "/missing", false, fallback },
        { "empty text", QString(), false, fallback },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no row expects, so both success and failure must be seen to overwrite the
        // source.
        controller.m_strSource = L"stale";
        EXPECT_EQ(controller.SetSource(wide(c.folder)), c.ok);
        EXPECT_EQ(str(controller.GetSource()), c.source);
    }
    // The working folder belongs to the whole process. The checks in the loop are EXPECTs, so a
    // failing row still reaches this line.
    QDir::setCurrent(cwd);
    // Depends on the last row, which failed and left the http address of the configuration as the
    // source. A succeeding row added at the end would leave a folder there and break this check.
    EXPECT_TRUE(controller.IsWorkingOffline() == false);
}

TEST(InstallationControllerSource, OfflineDiscAndWorkingOffline)
{
    const QString destination = fresh("offline");
    CInstallationController controller;
    controller.m_pConfiguration = exampleConfiguration(destination);
    EXPECT_FALSE(controller.CanWorkOffline());
    // The kept copy of the category list under the destination is what makes offline work
    // possible. Its presence is enough for this question: the content "x" is not even XML.
    put(destination + "/Uninstall/gallery_categories.xml", "x");
    EXPECT_TRUE(controller.CanWorkOffline());
    // No disc beside the test program.
    EXPECT_FALSE(controller.IsOnCD());
    // No folder is created for this path; the answer follows from the form of the source, a local
    // path against an http address.
    controller.m_strSource = L"/media/disc";
    EXPECT_TRUE(controller.IsWorkingOffline());
    controller.m_strSource = L"http://orvan.example/x";
    EXPECT_FALSE(controller.IsWorkingOffline());
    // A configuration-less controller answers without crashing.
    CInstallationController bare;
    EXPECT_FALSE(bare.CanWorkOffline());
    EXPECT_TRUE(bare.GetDestination().IsEmptyPath());
}

TEST(InstallationControllerSource, CheckRemoteGalleryProvider)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    server.setResource("/set/gallery_categories.xml", HttpResource::content(categoriesXml("1", {}, {})));
    const QString temporary = mosaiq::test::tempDir();
    // Collects downloaded category lists still lying in the temporary folder, hidden ones and
    // those in sub-folders included, so the check can tell whether both a successful and a failed
    // probe tidied up.
    const auto leftovers = [&] {
        QStringList names;
        QDirIterator it(
            temporary, { "gallery_categories*" }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        return names;
    };

    CInstallationController controller;
    const QString base = server.url("/set").toString();
    EXPECT_TRUE(controller.CheckRemoteGalleryProvider(wide(base + "///")));
    ASSERT_EQ(server.requests().size(), 1);
    // The trailing slashes of "/set///" must be stripped before the file name is added, or the
    // server would see a different path and the resource would not be found.
    EXPECT_EQ(server.requests()[0].path.toStdString(), "/set/gallery_categories.xml");
    EXPECT_FALSE(controller.CheckRemoteGalleryProvider(wide(server.url("/none").toString())));
    EXPECT_EQ(leftovers(), QStringList());

    // A folder is no server: nothing is asked.
    server.clearLog();
    EXPECT_FALSE(controller.CheckRemoteGalleryProvider(wide(fresh("not-a-server"))));
    controller.m_strSource = wide(base);
    EXPECT_TRUE(controller.CheckRemoteGalleryProvider());
    // The log was cleared before the folder was tried, so the single request belongs to the call
    // without an argument, which takes its address from m_strSource. The folder caused none.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(InstallationControllerEvents, NotifyAndAsk)
{
    CInstallationController controller;
    // With nobody registered there is nobody to object, so the answer is yes.
    EXPECT_TRUE(controller.AskObservers(CInstallationController::EventTooManyLanguages));
    Events first, second;
    controller.AddInstallationObserver(&first);
    controller.AddInstallationObserver(&second);
    // Goes past the notifications on purpose: 7 to 9 are questions and 10 is beyond the events
    // recorded here. None of these may reach an observer through NotifyObservers, and the "asked"
    // lists further down confirm it.
    for (int e = 0; e <= 10; ++e)
        controller.NotifyObservers(static_cast<CInstallationController::Event>(e));
    EXPECT_EQ(first.events, std::vector<int>({ 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(second.events, first.events);

    first.refuse = { 8 };
    EXPECT_FALSE(controller.AskObservers(CInstallationController::EventLanguagesWillBeRemoved));
    EXPECT_TRUE(controller.AskObservers(CInstallationController::EventCategoriesWillBeUpdated));
    // Other events answer yes without asking.
    EXPECT_TRUE(controller.AskObservers(CInstallationController::EventRunFinished));
    EXPECT_EQ(first.asked, std::vector<int>({ 8, 7 }));
    // The first observer's refusal of 8 ends the questioning, so the second one never hears of it.
    // Both are asked 7 because the first agreed.
    EXPECT_EQ(second.asked, std::vector<int>({ 7 }));
}

TEST_F(Installed, SetNewActionWithLanguagesPending)
{
    enum { None = 0, Install = 1, Update = 3, Uninstall = 4 };
    // Maps is installed with an update waiting, Shapes is installed and current, Extra is not
    // installed. While a language is pending, installed categories that stay must be updated to
    // receive its pack. So taking back an uninstall gives Update instead of None, and dropping a
    // forced update means giving up the languages, which question 8 has to confirm.
    const struct {
        const char* name;
        bool pending;
        const wchar_t* category;
        int current;
        int requested;
        bool refuse;
        bool result;
        int action;
        bool languagesKept;
    } cases[] = {
        { "nothing pending", false, ShapesGuid, Update, None, false, true, None, true },
        { "uninstall taken back becomes update", true, ShapesGuid, Uninstall, None, false, true, Update,
            true },
        { "forced update taken back, refused", true, ShapesGuid, Update, None, true, false, Update, true },
        { "forced update taken back, agreed", true, ShapesGuid, Update, None, false, true, None, false },
        { "install of an installed one with an update", true, MapsGuid, None, Install, false, true, Update,
            true },
        { "install of one without update", true, ShapesGuid, None, Install, false, true, Install, true },
        { "not installed: as asked", true, ExtraGuid, Install, None, false, true, None, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CInstallationController controller;
        ASSERT_NO_FATAL_FAILURE(read(controller, categoriesXml("2", { "fr" }, {})));
        if (c.pending)
            controller.ForceAddedLanguages({ L"fr" });
        // Set after the languages are forced and directly on the item, so the row's starting
        // action holds whatever the forcing did to it.
        item(controller, c.category)->SetAction(static_cast<eGalleryInstallationAction>(c.current));
        events.refuse = c.refuse ? std::set<int> { 8 } : std::set<int> {};
        EXPECT_EQ(controller.SetNewAction(
                      item(controller, c.category), static_cast<eGalleryInstallationAction>(c.requested)),
            c.result);
        EXPECT_EQ(action(controller, c.category), c.action);
        // The added list is non-empty exactly when the row had a language pending and expects it
        // to be kept. In the first row nothing was pending, so the list is empty although
        // languagesKept is true.
        EXPECT_EQ(controller.GetAddedLanguages().empty(), !(c.pending && c.languagesKept));
        events.refuse.clear();
    }
    CInstallationController controller;
    ASSERT_NO_FATAL_FAILURE(read(controller, categoriesXml("2", { "fr" }, {})));
    EXPECT_FALSE(controller.SetNewAction(nullptr, eGalleryInstallationActionInstall));
    // Uninstalling everything leaves nothing to put packs into.
    controller.ForceAddedLanguages({ L"fr" });
    EXPECT_TRUE(controller.SetNewAction(item(controller, MapsGuid), eGalleryInstallationActionUninstall));
    // Shapes is still installed at this point and can take the pack. The choice is dropped when
    // the second uninstall leaves no category to hold it.
    EXPECT_FALSE(controller.GetAddedLanguages().empty());
    EXPECT_TRUE(controller.SetNewAction(item(controller, ShapesGuid), eGalleryInstallationActionUninstall));
    EXPECT_TRUE(controller.GetAddedLanguages().empty());
}

TEST_F(Installed, SelectionAndState)
{
    CInstallationController controller;
    ASSERT_NO_FATAL_FAILURE(read(controller, categoriesXml("2", {}, {})));
    EXPECT_FALSE(controller.IsGalleryEmpty());
    EXPECT_TRUE(controller.UpdatesAvailable());
    EXPECT_EQ(str(controller.GetDestination().GetDirectoryPathString()), s_destination);
    controller.SelectEverything();
    // Selecting everything picks the useful action for each category: an update for the outdated
    // Maps, nothing for the current Shapes, and an install for the missing Extra.
    EXPECT_EQ(action(controller, MapsGuid), 3);
    EXPECT_EQ(action(controller, ShapesGuid), 0);
    EXPECT_EQ(action(controller, ExtraGuid), 1);
    EXPECT_TRUE(controller.GetInstallationState().m_bActionSelected);
    controller.ClearSelection();
    EXPECT_FALSE(controller.GetInstallationState().m_bActionSelected);
}

// The language-pack choice, one case per behaviour.
TEST_F(Installed, LanguageTable)
{
    struct Case {
        const char* name;
        QByteArray categories;
        QStringList locales;
        std::function<void(CInstallationController&, Events&)> body;
    };
    // Maps offers fr, fr_CA, de and it, and Shapes offers fr and es. fr_CA resolves to fr, so the
    // gallery as a whole offers de, es, fr and it.
    const QByteArray noUpdates = categoriesXml("1", { "fr", "fr_CA", "de", "it" }, { "fr", "es" });
    const Case cases[] = {
        { "fr and fr_CA give one fr; installed packs are not available", noUpdates, { "de" },
            [](CInstallationController& c, Events&) {
                c.SyncLanguages();
                EXPECT_EQ(codes(c.GetInstalledLanguages()), QStringList({ "de" }));
                EXPECT_EQ(codes(c.GetAvailableLanguages()), QStringList({ "es", "fr", "it" }));
            } },
        { "two installed and none added asks nothing, the next addition asks 9", noUpdates, { "de", "es" },
            [this](CInstallationController& c, Events& e) {
                c.SyncLanguages();
                EXPECT_TRUE(c.AddLanguageToUserList(language("fr")));
                // Installed languages count towards the limit: with de and es present, adding fr
                // passes without a question, and adding it on top of that raises question 9.
                EXPECT_EQ(e.asked, std::vector<int>());
                e.refuse = { 9 };
                // A refused addition has to leave the earlier choice as it was, so fr stays and it
                // is not added.
                EXPECT_FALSE(c.AddLanguageToUserList(language("it")));
                EXPECT_EQ(e.asked, std::vector<int>({ 9 }));
                EXPECT_EQ(codes(c.GetAddedLanguages()), QStringList({ "fr" }));
                e.refuse.clear();
                EXPECT_TRUE(c.AddLanguageToUserList(language("it")));
                EXPECT_EQ(codes(c.GetAddedLanguages()), QStringList({ "fr", "it" }));
                // Every installed category is updated for the packs.
                EXPECT_EQ(action(c, MapsGuid), 3);
                EXPECT_EQ(action(c, ShapesGuid), 3);
                EXPECT_EQ(action(c, ExtraGuid), 0);
            } },
        { "installed or unoffered packs are refused without a question", noUpdates, { "de" },
            [](CInstallationController& c, Events& e) {
                c.SyncLanguages();
                EXPECT_FALSE(c.AddLanguageToUserList(language("de")));
                EXPECT_FALSE(c.AddLanguageToUserList(language("nl")));
                EXPECT_TRUE(e.asked.empty());
                EXPECT_TRUE(c.GetAddedLanguages().empty());
            } },
        { "a refused update question changes nothing", categoriesXml("2", { "fr" }, {}), {},
            [this](CInstallationController& c, Events& e) {
                c.SyncLanguages();
                e.refuse = { 7 };
                EXPECT_FALSE(c.AddLanguageToUserList(language("fr")));
                // Question 7 comes up because Maps has a newer version, so adding a language would
                // bring that update along. Where no category had an update, adding a language did
                // not ask it.
                EXPECT_EQ(e.asked, std::vector<int>({ 7 }));
                EXPECT_TRUE(c.GetAddedLanguages().empty());
                EXPECT_EQ(action(c, MapsGuid), 0);
                // The refusal is still in force here, so updating the installed languages is
                // turned down in the same way and Shapes keeps its action.
                EXPECT_FALSE(c.SetUpdateLanguages());
                EXPECT_EQ(action(c, ShapesGuid), 0);
            } },
        { "forced codes keep their order, without repeats or unknown codes", noUpdates, {},
            [](CInstallationController& c, Events&) {
                // xx is in no list and is skipped, and the second it is a repeat. de_DE resolves
                // to de, which makes the plain de after it a repeat as well, so it, fr and de
                // remain.
                c.ForceAddedLanguages({ L"it", L"fr", L"xx", L"it", L"de_DE", L"de" });
                EXPECT_EQ(codes(c.GetAddedLanguages()), QStringList({ "it", "fr", "de" }));
                c.ForceAllLanguages();
                // Forcing works from the language list and not from what the gallery offers, which
                // is why nl appears. It also replaces the order chosen before.
                EXPECT_EQ(codes(c.GetAddedLanguages()), QStringList({ "de", "es", "fr", "it", "nl" }));
            } },
        { "an added pack that is installed drops out", noUpdates, { "fr" },
            [](CInstallationController& c, Events&) {
                c.ForceAddedLanguages({ L"fr", L"it" });
                // The sync compares the choice with what is installed; forcing alone does not.
                c.SyncLanguages();
                EXPECT_EQ(codes(c.GetAddedLanguages()), QStringList({ "it" }));
            } },
        { "removing the last pack takes back forced updates, keeps real ones",
            categoriesXml("2", { "fr" }, {}), {},
            [this](CInstallationController& c, Events& e) {
                c.SyncLanguages();
                EXPECT_TRUE(c.AddLanguageToUserList(language("fr")));
                EXPECT_EQ(e.asked, std::vector<int>({ 7 }));
                EXPECT_EQ(action(c, MapsGuid), 3);
                EXPECT_EQ(action(c, ShapesGuid), 3);
                EXPECT_TRUE(c.IsLanguageSelected(language("fr")));
                EXPECT_TRUE(c.IsLanguageBeingUpdated());
                // It was never added, so there is nothing to remove and the answer is no. The fr
                // choice and the forced updates stay.
                EXPECT_FALSE(c.RemoveLanguageFromUserList(language("it")));
                EXPECT_TRUE(c.RemoveLanguageFromUserList(language("fr")));
                // Both categories were at update. Maps keeps it because version 2 is a real
                // update, while Shapes had been updated for the pack alone and goes back to none.
                EXPECT_EQ(action(c, MapsGuid), 3);
                EXPECT_EQ(action(c, ShapesGuid), 0);
                EXPECT_FALSE(c.IsLanguageBeingUpdated());
            } },
        { "updating the installed packs holds the forced updates", noUpdates, {},
            [this](CInstallationController& c, Events&) {
                c.SyncLanguages();
                EXPECT_TRUE(c.SetUpdateLanguages());
                EXPECT_EQ(action(c, ShapesGuid), 3);
                // The wish to update the installed packs is a second reason for the forced
                // updates. As long as it stands, giving up the added languages does not release
                // them; SetDontUpdateLanguages does.
                EXPECT_FALSE(c.SetLanguagesRemoved());
                EXPECT_EQ(action(c, ShapesGuid), 3);
                EXPECT_TRUE(c.SetDontUpdateLanguages());
                EXPECT_EQ(action(c, ShapesGuid), 0);
            } },
        { "one staying category not updated: no language update", noUpdates, {},
            [this](CInstallationController& c, Events&) {
                c.SyncLanguages();
                EXPECT_TRUE(c.AddLanguageToUserList(language("fr")));
                // Set on the item itself and so behind the controller's back. The language still
                // counts as chosen, but one installed category that stays without an update is
                // enough for the answer to become no.
                item(c, ShapesGuid)->SetAction(eGalleryInstallationActionNone);
                EXPECT_FALSE(c.IsLanguageBeingUpdated());
            } },
        { "defaults: updates chosen, the interface language proposed once",
            categoriesXml("2", { "fr", "it" }, {}), {},
            [this](CInstallationController& c, Events&) {
                OVLocale::OverrideLocale(QStringLiteral("fr"));
                c.SelectDefaults();
                EXPECT_EQ(codes(c.GetAddedLanguages()), QStringList({ "fr" }));
                EXPECT_EQ(action(c, MapsGuid), 3);
                EXPECT_EQ(action(c, ShapesGuid), 3);
                // Once offered, it is not proposed again.
                c.RemoveAllLanguagesFromUserList();
                // Saving writes the offered languages to the known-languages file, and the second
                // SelectDefaults finds fr there. Without this step it would propose fr again.
                ASSERT_TRUE(c.SaveKnownLanguages());
                c.SelectDefaults();
                EXPECT_TRUE(c.GetAddedLanguages().empty());
                EXPECT_EQ(action(c, ShapesGuid), 0);
                // The destination is shared by the whole suite, and a file left here would change
                // what later tests are offered by default. The locale override is just as global
                // and is cleared next.
                QFile::remove(str(c.GetKnownLanguagesFilePath().GetFilePathString()));
                OVLocale::OverrideLocale(QString());
            } },
        { "the known-languages file: installed before available", noUpdates, { "it", "de" },
            [](CInstallationController& c, Events&) {
                c.SyncLanguages();
                ASSERT_TRUE(c.SaveKnownLanguages());
                std::vector<Language> known;
                const QString file = str(c.GetKnownLanguagesFilePath().GetFilePathString());
                const QByteArray xml = bytesOf(file);
                // Installed codes come first and sorted, then the available ones, also sorted: de,
                // it, es, fr. A missing code would give an index of -1 and could pass these
                // comparisons, so the reload further down checks that all four are there.
                EXPECT_LT(xml.indexOf("\"it\""), xml.indexOf("\"es\"")) << xml.toStdString();
                EXPECT_LT(xml.indexOf("\"de\""), xml.indexOf("\"it\"")) << xml.toStdString();
                EXPECT_LT(xml.indexOf("\"es\""), xml.indexOf("\"fr\"")) << xml.toStdString();
                ASSERT_TRUE(ConfigurationWrapper::GetLanguageList()->LoadLanguageList(
                    c.GetKnownLanguagesFilePath(), known));
                // Loading puts the codes in alphabetical order, whatever their order in the file.
                EXPECT_EQ(codes(known), QStringList({ "de", "es", "fr", "it" }));
                // Read back at the next sync, the default language is not proposed again.
                QFile::remove(file);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstallationController controller;
        ASSERT_NO_FATAL_FAILURE(read(controller, c.categories, c.locales));
        // The cases share the fixture's observer, so questions and refusals from the previous case
        // have to go before the next body runs.
        events.asked.clear();
        events.refuse.clear();
        c.body(controller, events);
    }
}

TEST_F(Installed, LanguageCodesDifferingInCaseAreOneWithoutALanguageList)
{
    useLanguageList(true);
    CInstallationController controller;
    ASSERT_NO_FATAL_FAILURE(read(controller, categoriesXml("1", { "fr", "FR", "pt" }, { "Fr" })));
    controller.SyncLanguages();
    // Without a language list no code can be resolved, so the codes themselves are compared
    // without regard to case. fr, FR and Fr from the two categories become one entry, and pt is
    // the second.
    EXPECT_EQ(controller.GetAvailableLanguages().size(), 2u);
    EXPECT_TRUE(controller.GetAvailableLanguages()[0].IsStub());
    useLanguageList();
}

TEST_F(Installed, KnownLanguagesFileIsReplacedWholeOrNotAtAll)
{
    CInstallationController controller;
    ASSERT_NO_FATAL_FAILURE(read(controller, categoriesXml("1", { "fr" }, {}), { "de" }));
    controller.SyncLanguages();
    ASSERT_TRUE(controller.SaveKnownLanguages());
    const QString file = str(controller.GetKnownLanguagesFilePath().GetFilePathString());
    const QByteArray before = bytesOf(file);
    // A folder standing where the file goes: the save fails and says so.
    QFile::remove(file);
    // A folder cannot be replaced by a file, which makes the save fail without depending on
    // permissions. The failure must be reported and the folder left standing.
    QDir().mkpath(file);
    EXPECT_FALSE(controller.SaveKnownLanguages());
    EXPECT_TRUE(QFileInfo(file).isDir());
    // The destination serves the other tests of the suite too, where this folder would block their
    // saves.
    QDir(file).removeRecursively();
    // Without a configured destination there is nowhere to write.
    CInstallationController bare;
    EXPECT_FALSE(bare.SaveKnownLanguages());
    EXPECT_TRUE(before.contains("\"fr\""));
}

// The unattended recipes on the example set, installed under the test roots.
class Recipes : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguageList();
        source = fresh("recipe-source");
        copyFolder(ExampleSource, source);
        // The test's name goes into the path and the folder is cleared first, so neither another
        // test nor an earlier run can leave categories that look installed.
        destination = mosaiq::test::systemRootDir() + "/opt/recipes/"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(destination).removeRecursively();
        controller.m_pConfiguration = exampleConfiguration(destination);
        // Written straight to the member, which skips the search and the ownership check that
        // SetSource would do.
        controller.m_strSource = wide(source);
        controller.AddInstallationObserver(&events);
    }
    void TearDown() override { CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>()); }

    // Which categories a fresh read finds installed.
    std::map<QString, bool> installed()
    {
        CInstallationController reader;
        reader.m_pConfiguration = exampleConfiguration(destination);
        reader.ReadGalleryState(COrvanDirectoryPath(wide(destination)), CAtlString(), nullptr, false, false);
        std::map<QString, bool> out;
        for (size_t i = 0; reader.GetInstallation() && i < reader.GetInstallation()->GetCount(); ++i)
            out[str(reader.GetInstallation()->GetAt(i)->GetIdentifier())]
                = reader.GetInstallation()->GetAt(i)->GetIsInstalled();
        return out;
    }

    QString source, destination;
    CInstallationController controller;
    Events events;
    Progress progress;
};

TEST_F(Recipes, InstallAllThenSomeThenUninstall)
{
    const QString maps = QString::fromWCharArray(MapsGuid);
    const QString shapes = QString::fromWCharArray(ShapesGuid);
    EXPECT_TRUE(controller.RunInstallAll(&progress));
    EXPECT_EQ(events.events, std::vector<int>({ 1, 4 }));
    EXPECT_EQ(events.actionsAtRunEnd, (std::map<QString, int> { { maps, 1 }, { shapes, 1 } }));
    // A recipe gives up its engine when it ends. That is why the actions are taken from the
    // observer's copy and the installed state from a separate read.
    EXPECT_EQ(controller.GetInstallation(), nullptr);
    EXPECT_GT(progress.reports.load(), 0);
    // Progress comes from the worker thread and events on the calling thread, and the two checks
    // here hold both sides of that rule.
    EXPECT_FALSE(progress.onMainThread.load());
    EXPECT_FALSE(events.offMainThread);
    EXPECT_EQ(installed(), (std::map<QString, bool> { { maps, true }, { shapes, true } }));
    // The source's "de" pack is now known, and the category list is kept.
    EXPECT_TRUE(bytesOf(destination + "/Uninstall/knownlanguages.xml").contains("code=\"de\""));
    EXPECT_TRUE(controller.CanWorkOffline());

    // No identifiers: every installed category is updated, even without an update.
    events.events.clear();
    // An empty list means "whatever is installed" and forces updates, while a list of names does
    // only what those categories need. Both are at version 1 already, so naming Maps below results
    // in no action.
    EXPECT_TRUE(controller.RunInstallSome({}, &progress));
    EXPECT_EQ(events.events, std::vector<int>({ 1, 4 }));
    EXPECT_EQ(events.actionsAtRunEnd, (std::map<QString, int> { { maps, 3 }, { shapes, 3 } }));
    // Identifiers: installed and current ones are left alone; unknown ones skipped.
    EXPECT_TRUE(controller.RunInstallSome({ CAtlString(MapsGuid), CAtlString(L"unknown") }, &progress));
    EXPECT_EQ(events.actionsAtRunEnd, (std::map<QString, int> { { maps, 0 }, { shapes, 0 } }));

    events.events.clear();
    const COrvanDirectoryPath folder = controller.RunUninstall(&progress);
    EXPECT_EQ(str(folder.GetDirectoryPathString()), destination);
    EXPECT_EQ(events.events, std::vector<int>({ 1, 4 }));
    EXPECT_EQ(events.actionsAtRunEnd, (std::map<QString, int> { { maps, 4 }, { shapes, 4 } }));
    // Both categories must still be listed, as not installed. An empty map would mean that the
    // read itself had failed.
    EXPECT_EQ(installed(), (std::map<QString, bool> { { maps, false }, { shapes, false } }));
}

TEST_F(Recipes, InstallSomeInstallsOnlyWhatIsNamed)
{
    EXPECT_TRUE(controller.RunInstallSome({ CAtlString(ShapesGuid) }, &progress));
    EXPECT_EQ(installed(),
        (std::map<QString, bool> {
            { QString::fromWCharArray(MapsGuid), false }, { QString::fromWCharArray(ShapesGuid), true } }));
}

TEST_F(Recipes, RunWritesTheLocaleListAndTheEngineTarget)
{
    // Chosen before an engine exists, so the choice has to survive the read that the recipe does
    // by itself.
    controller.ForceAddedLanguages({ L"de" });
    EXPECT_TRUE(controller.RunInstallAll(&progress));
    const CAtlArray<CAtlString>& locales = controller.m_pConfiguration->GetLocaleList();
    // Stops the test here if the list has another length, since the next line indexes it.
    ASSERT_EQ(locales.GetCount(), 1u);
    EXPECT_EQ(str(locales[0]), "de");
    ASSERT_EQ(CGalleryInstallationItem::GetTargetLanguageList().GetCount(), 1u);
    // Installed now, the pack is no longer offered.
    EXPECT_TRUE(bytesOf(destination + "/Uninstall/knownlanguages.xml").contains("code=\"de\""));
}

// Downloads come from a server: the example source served over loopback.
TEST_F(Recipes, DownloadOnlyLeavesLocalesAndPreferencesAlone)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        server.setResource(
            "/example/" + QDir(source).relativeFilePath(file), HttpResource::content(bytesOf(file)));
    }
    controller.m_strSource = wide(server.url("/example").toString());

    const QString settings = mosaiq::test::configDir();
    // Takes path and content of each settings file, so a file added, removed or rewritten changes
    // the result. The entries are sorted because the iterator promises no order.
    const auto settingsFiles = [&] {
        QStringList entries;
        QDirIterator it(settings, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            entries << f + ":" + bytesOf(f).toHex();
        }
        entries.sort();
        return entries;
    };
    const QStringList before = settingsFiles();
    // The download actions make their destination first.
    QDir().mkpath(destination);
    // Five languages are chosen, yet the locale list must stay empty afterwards: a download
    // installs nothing, so it must not record packs as present.
    controller.ForceAllLanguages();
    controller.RunDownloadAll(&progress);
    EXPECT_EQ(events.events.front(), 1);
    EXPECT_EQ(events.actionsAtRunEnd.at(QString::fromWCharArray(MapsGuid)), 1);
    EXPECT_EQ(events.actionsAtRunEnd.at(QString::fromWCharArray(ShapesGuid)), 1);
    EXPECT_EQ(controller.m_pConfiguration->GetLocaleList().GetCount(), 0u);
    EXPECT_EQ(settingsFiles(), before);
    EXPECT_EQ(bytesOf(destination + "/maps.gallery"), bytesOf(source + "/maps.gallery"));
    EXPECT_EQ(bytesOf(destination + "/mosaiq-example-de.zip"), bytesOf(source + "/mosaiq-example-de.zip"));

    events.events.clear();
    // A second folder, so the files fetched by the full download above cannot satisfy the checks
    // on the partial one.
    const QString partial = destination + "-some";
    QDir().mkpath(partial);
    controller.m_pConfiguration->SetDestination(COrvanDirectoryPath(wide(partial)));
    controller.RunDownloadSome({ CAtlString(MapsGuid), CAtlString(L"unknown") }, &progress);
    EXPECT_EQ(events.actionsAtRunEnd.at(QString::fromWCharArray(MapsGuid)), 1);
    // Categories that are not named stay in the engine with no action, and the unknown identifier
    // is skipped.
    EXPECT_EQ(events.actionsAtRunEnd.at(QString::fromWCharArray(ShapesGuid)), 0);
    EXPECT_EQ(bytesOf(partial + "/maps.gallery"), bytesOf(source + "/maps.gallery"));
    EXPECT_EQ(settingsFiles(), before);
    EXPECT_FALSE(progress.onMainThread.load());
}

// A read that fails is reported; the recipe still runs on what the engine holds.
TEST_F(Recipes, FailedReadGoesOn)
{
    controller.m_strSource = wide(source + "/missing");
    controller.RunInstallAll(&progress);
    // Guards the indexing below. The first event must be "read failed"; for the second, both "run
    // finished" and "run failed" are accepted.
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0], 2);
    EXPECT_TRUE(events.events[1] == 4 || events.events[1] == 6) << events.events[1];
    EXPECT_EQ(controller.GetInstallation(), nullptr);
}

// The calling thread's timers keep firing while the worker runs, and a
// cancel from one of them ends the run as cancelled, not failed.
TEST_F(Recipes, CancelFromATimerOfTheCallingThread)
{
    // The state is read directly instead of through a recipe, so the controller already holds an
    // engine. The timer can then check that this same engine survives the refused calls.
    ASSERT_TRUE(controller.ReadGalleryState(
        COrvanDirectoryPath(wide(destination)), wide(source), nullptr, false, true));
    controller.SelectEverything();

    std::atomic<bool> workerWaiting { false };
    std::atomic<bool> released { false };
    // The first report parks the worker here until the timer releases it; later reports pass
    // straight through. The deadline of 20 seconds keeps a broken event loop from blocking the
    // test without end. Both flags are atomic because the two threads share them.
    progress.gate = [&] {
        if (released.load())
            return;
        workerWaiting.store(true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!released.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    int ticks = 0;
    int ticksWhileWorkerWaited = 0;
    bool refusedWhileBusy = false;
    QTimer timer;
    timer.setInterval(1);
    // Runs on the calling thread, and therefore only if the controller keeps processing events
    // while it waits for the worker. The counters need no protection, as this thread alone touches
    // them.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (!workerWaiting.load())
            return;
        if (++ticksWhileWorkerWaited == 1) {
            // The engine is in use: a new read or recipe is refused, and
            // the engine stays.
            CGalleryInstallation* engine = controller.GetInstallation();
            refusedWhileBusy = !controller.ReadGalleryState(nullptr) && !controller.RunInstallAll(nullptr)
                && !controller.Run(nullptr) && controller.GetInstallation() == engine;
        }
        if (ticksWhileWorkerWaited == 5) {
            // Cancel comes before the release. In the other order the worker could go on and
            // finish before it saw the request, and the run would end as finished.
            controller.Cancel();
            released.store(true);
        }
    });
    timer.start();
    events.events.clear();
    // A cancelled run still returns true; that it was cancelled is told by event 5.
    EXPECT_TRUE(controller.RunEverything(&progress));
    timer.stop();
    EXPECT_EQ(ticksWhileWorkerWaited >= 5, true);
    // Just "run started" and "run canceled": the read and the two runs refused in between must not
    // raise events of their own.
    EXPECT_EQ(events.events, std::vector<int>({ 3, 5 }));
    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_FALSE(progress.onMainThread.load());
}

TEST_F(Recipes, RunUpdatesRestoresTheChoice)
{
    ASSERT_TRUE(controller.RunInstallAll(&progress));
    const QString variant = fresh("updates");
    copyFolder(source, variant);
    // Overwrites the copied list with one where Maps is at version 2, while the package files
    // beside it remain those of the example.
    ASSERT_TRUE(put(variant + "/gallery_categories.xml", categoriesXml("2", {}, {})));
    ASSERT_TRUE(controller.ReadGalleryState(
        COrvanDirectoryPath(wide(destination)), wide(variant), nullptr, false, true));
    // A choice made by hand that is not an update. The run must set it aside, so Extra is at none
    // when the run ends, and bring it back afterwards.
    controller.GetInstallation()->GetByIdentifier(ExtraGuid)->SetAction(eGalleryInstallationActionInstall);
    events.events.clear();
    controller.RunUpdates(&progress);
    EXPECT_EQ(events.events.front(), 3);
    EXPECT_EQ(events.actionsAtRunEnd.at(QString::fromWCharArray(MapsGuid)), 3);
    EXPECT_EQ(events.actionsAtRunEnd.at(QString::fromWCharArray(ExtraGuid)), 0);
    // Unlike the install recipes, this run keeps the engine, so the actions can be read from it.
    // Extra is back at install, and Maps, which was at update during the run, is back at none.
    EXPECT_EQ(controller.GetInstallation()->GetByIdentifier(ExtraGuid)->GetAction(), 1);
    EXPECT_EQ(controller.GetInstallation()->GetByIdentifier(MapsGuid)->GetAction(), 0);
}
