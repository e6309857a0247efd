/*
 * Runs the gallery installation engine from end to end on small galleries built on disk, and
 * checks the result of Run, the status of the categories, the progress reports and the files left
 * behind. Most tests go through a Scene, which builds a source and a destination and holds one
 * engine: open it, give categories an action, call Run, then look at the destination and at the
 * reports the Recorder kept. The source is read as a folder or served by a local HTTP server from
 * the same files. The list of target languages is static and outlives an engine, so the tests that
 * set it put back an empty list at their end.
 */
#include "CGalleryInstallation.h"

#include "CGalleryInstallationItem.h"
#include "CGalleryInstallation_RunInBackgroundThread.h"
#include "HttpTestServer.h"
#include "ProgressRecording.h"
#include "RunSources.h"
#include "TestEnvironment.h"
#include "ZipTestSupport.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <ctime>
#include <fcntl.h>
#include <functional>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using namespace runsrc;
using progressrec::RecordingObserver;
using progressrec::Report;

namespace {

// Records every report; cancels the engine at the first report of a kind.
class Recorder : public RecordingObserver {
public:
    // The report is stored before Cancel is called, so the one that triggers the cancel can be
    // counted too. Cancel runs inside the engine's own callback, while Run is still active, and is
    // repeated at each later report of the same kind.
    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent) override
    {
        RecordingObserver::InstallationProgress(kind, category, name, stepPercent, overallPercent);
        if (cancelEngine && kind == cancelOn)
            cancelEngine->Cancel();
    }
    // Not owned. Null turns cancelling off; whoever replaces the engine must set this again,
    // because the old pointer dangles once that engine is deleted.
    CGalleryInstallation* cancelEngine = nullptr;
    eGalleryInstallationProgress cancelOn = eGalleryInstallationProgressComplete;
};

// Removes what an earlier use of the name left behind, so that a check for a missing or existing
// file speaks only of the current run. mkpath also creates the parents, so "run/case0" works
// without "run" being there.
QString freshFolder(const QString& name)
{
    const QString path = mosaiq::test::tempDir() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Makes every file below folder available under prefix.
void serveFolder(HttpTestServer& server, const QString& prefix, const QString& folder)
{
    // The relative path becomes part of the URL: "plain/imsmanifest.xml" with prefix "/case0" is
    // served as "/case0/plain/imsmanifest.xml". The bytes are read here, so a later change to the
    // folder is not served until this is called again.
    for (const QString& file : filesBelow(folder))
        server.setResource(prefix + "/" + file, HttpResource::content(fileBytes(folder + "/" + file)));
}

// A source folder: collections coll.1 to coll.3 ("c1.gallery" ...), coll.good
// ("good.gallery"), a plain-folder collection coll.plain ("plain/"), and a
// "de" pack for coll.1 ("de.zip").
void buildSource(const QString& source)
{
    // An ASSERT inside a helper returns only from that helper; the wrapper makes its failure end
    // this function as well, instead of building on a half-written source.
    for (int i = 1; i <= 3; ++i)
        ASSERT_NO_FATAL_FAILURE(writeCollectionArchive({ QStringLiteral("coll.%1").arg(i), "1", 2, "Item" },
            source + QStringLiteral("/c%1.gallery").arg(i), source + "/scratch"));
    ASSERT_NO_FATAL_FAILURE(writeCollectionArchive(
        { "coll.good", "1", 1, "Good" }, source + "/good.gallery", source + "/scratch"));
    ASSERT_NO_FATAL_FAILURE(writeCollectionFolder({ "coll.plain", "1", 2, "Plain" }, source + "/plain"));
    // The pack addresses items by their identifiers. The German text is split into two literals
    // because "c" is a hexadecimal digit: written in one piece, the escape for the last byte of
    // the letter would swallow it.
    ASSERT_NO_FATAL_FAILURE(writeLanguagePack(source + "/de.zip", "de", "coll.1", "2",
        { { "coll.1-item-1",
              QString::fromUtf8("Erstes St\xC3\xBC"
                                "ck") },
            { "coll.1-item-2", "Zweites" } }));
}

// Three files in one category give the progress checks several steps to count. All three archives
// are written by buildSource.
Category three()
{
    return { "three", "1",
        { { "c1.gallery", "coll.1", "1" }, { "c2.gallery", "coll.2", "1" }, { "c3.gallery", "coll.3", "1" } },
        {} };
}

// One source, one destination and one engine, for one case.
class Scene {
public:
    // The name must be unique among scenes that live at the same time, since freshFolder empties
    // the folder first. EXPECT is used rather than ASSERT because ASSERT returns from the
    // function, which a constructor does not allow.
    explicit Scene(const QString& name)
    {
        root = freshFolder("run/" + name);
        source = root + "/source";
        destination = root + "/destination";
        QDir().mkpath(destination);
        buildSource(source);
        EXPECT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        engine->SetObserver(&observer);
        observer.cancelEngine = engine;
    }
    // The body runs before the members are destroyed, so the engine goes away while the observer
    // it points to still exists.
    ~Scene() { CGalleryInstallation::DeleteInstance(&engine); }

    // Writes the categories file and opens the engine on the source: the
    // folder, or the server's copy of it.
    HRESULT open(const QList<Category>& categories, const QStringList& removals = QStringList(),
        HttpTestServer* server = nullptr)
    {
        // Must come before serveFolder, which takes the bytes as they are at that moment; written
        // afterwards, the server would lack the categories file.
        putFile(source + "/gallery_categories.xml", categoriesXml(categories, removals));
        QString base = source;
        if (server) {
            // The last part of the root is the prefix, for example "/case0" for ".../run/case0".
            // Scenes that share one server therefore do not overwrite each other's resources.
            const QString prefix = "/" + QFileInfo(root).fileName();
            serveFolder(*server, prefix, source);
            base = server->url(prefix).toString();
        }
        return engine->Open(COrvanDirectoryPath(wide(destination)), wide(base), true);
    }
    // A new engine on the same destination and source.
    HRESULT reopen(const QString& base, bool force = false)
    {
        // The old engine is deleted first, so the new one knows only what is on disk. The observer
        // is kept together with its reports: counts taken after a reopen include earlier runs
        // unless the list is cleared.
        CGalleryInstallation::DeleteInstance(&engine);
        EXPECT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        engine->SetObserver(&observer);
        observer.cancelEngine = engine;
        return engine->Open(COrvanDirectoryPath(wide(destination)), wide(base), force);
    }
    // An unknown identifier is reported by name instead of being dereferenced. The ASSERT leaves
    // only this method, so the calling test goes on.
    void act(const QString& id, eGalleryInstallationAction action)
    {
        CGalleryInstallationItem* category = engine->GetByIdentifier(wide(id));
        ASSERT_NE(category, nullptr) << id.toStdString();
        category->SetAction(action);
    }
    // No null check here: callers that use the result directly rely on an identifier they have
    // written to the categories file themselves.
    CGalleryInstallationItem* category(const QString& id) const { return engine->GetByIdentifier(wide(id)); }
    QString destinationXml() const { return QString::fromUtf8(fileBytes(destination + "/imsmanifest.xml")); }
    // Asks CGalleryManifest for the path rather than spelling it out, so the tests follow the
    // naming rule the engine's own code defines.
    QString uninstallCopy(const QString& id) const
    {
        return QString::fromWCharArray(
            CGalleryManifest::GetUninstallFilePath(wide(id), COrvanDirectoryPath(wide(destination)))
                .GetFilePathString()
                .GetString());
    }
    // The distinct overall percentages of the file reports, in order.
    QList<int> fileOveralls() const
    {
        // Only neighbouring repeats are dropped: 0, 16, 16, 33 becomes 0, 16, 33, whereas 33, 16,
        // 33 stays as it is, so a bar that moves backwards shows up in the comparison. Reports
        // without a category are skipped.
        QList<int> values;
        for (const Report& r : observer.reports)
            if ((r.kind == eGalleryInstallationProgressDownloading
                    || r.kind == eGalleryInstallationProgressInstalling)
                && r.category && (values.isEmpty() || values.last() != r.overall))
                values << r.overall;
        return values;
    }

    QString root, source, destination;
    CGalleryInstallation* engine = nullptr;
    Recorder observer;
};

} // namespace

// A table of cases, each with a Scene of its own. The loop at the end calls prepare, then Run
// once, compares the result and hands the scene to check. A case that needs an already installed
// gallery does its first Run inside prepare.
TEST(RunTest, Cases)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The source has good.gallery but not missing.gallery, so one of the two files can be
    // installed.
    const Category halves { "halves", "1",
        { { "missing.gallery", "coll.x", "1" }, { "good.gallery", "coll.good", "1" } }, {} };
    // Neither file exists in the source, so nothing in this category can succeed.
    const Category broken { "broken", "1",
        { { "missing.gallery", "coll.x", "1" }, { "gone.gallery", "coll.y", "1" } }, {} };
    // The pack translates items of coll.1 only, although the category holds three collections.
    Category threeDe = three();
    threeDe.packs = { { "de", "de.zip" } };

    // Both functions return void because ASSERT macros need that. Several prepare functions
    // capture the server and the categories above by reference, which holds because the table
    // lives no longer than they do.
    struct Case {
        const char* name;
        std::function<void(Scene&)> prepare;
        HRESULT result;
        std::function<void(Scene&)> check;
    } cases[] = {
        { "a URL source counts a download and an install step per file",
            [&](Scene& r) {
                // Three files with two steps each make six steps. After k of them the bar stands
                // at 100 * k / 6, cut to a whole number: 16, 33, 50, 66, 83 and 100.
                ASSERT_EQ(r.open({ three() }, {}, &server), S_OK);
                r.act("three", eGalleryInstallationActionInstall);
            },
            S_OK,
            [](Scene& r) {
                // Work done: a step counts once it has ended, so the run
                // starts at 0 and reaches 100 with the last install.
                EXPECT_EQ(r.fileOveralls(), QList<int>({ 0, 16, 33, 50, 66, 83, 100 }));
                EXPECT_EQ(r.category("three")->GetStatus(), S_OK);
                EXPECT_TRUE(QFile::exists(r.destination + "/coll.3-2.png"));
                // An install without language packs needs no repair, so no Processing report may
                // appear. The round trip below, where a pack is applied, expects exactly one.
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressProcessing), 0);
                // Fetched copies are deleted after use.
                EXPECT_EQ(
                    filesBelow(QString::fromWCharArray(r.engine->GetTempDir().GetDirectoryPathString())),
                    QStringList());
            } },
        { "the bar counts categories done, not begun, and packs keep it where the files left it",
            [&](Scene& r) {
                // One file per category, so again six steps in all: the second category starts
                // after two of them (200 / 6 = 33) and the third after four (400 / 6 = 66).
                QList<Category> categories;
                for (int i = 1; i <= 3; ++i)
                    categories.append({ QStringLiteral("cat%1").arg(i), "1",
                        { { QStringLiteral("c%1.gallery").arg(i), QStringLiteral("coll.%1").arg(i), "1" } },
                        { { "de", "de.zip" } } });
                ASSERT_EQ(r.open(categories, {}, &server), S_OK);
                for (int i = 1; i <= 3; ++i)
                    r.act(QStringLiteral("cat%1").arg(i), eGalleryInstallationActionInstall);
            },
            S_OK,
            [](Scene& r) {
                // Per category a download and an install step: the second
                // starts at a third, the last ends at 100.
                QMap<QString, QList<int>> starts;
                // A step of 0 marks the beginning of a download, and the suffix keeps the packs
                // out. The list keeps the reports in order, so its first entry is the value the
                // bar had when that file began.
                for (const Report& r2 : r.observer.reports)
                    if (r2.kind == eGalleryInstallationProgressDownloading && r2.step == 0
                        && r2.name.endsWith(".gallery"))
                        starts[r2.name] << r2.overall;
                EXPECT_EQ(starts.value("c1.gallery").value(0), 0);
                EXPECT_EQ(starts.value("c2.gallery").value(0), 33);
                EXPECT_EQ(starts.value("c3.gallery").value(0), 66);
                // Packs are not steps of the bar. They are fetched once the collection files are
                // through, when the overall value is already 100, and must not pull it back or
                // push it further.
                for (const Report& r2 : r.observer.reports) {
                    if (r2.kind == eGalleryInstallationProgressRetrievingLanguagePacks
                        || (r2.kind == eGalleryInstallationProgressDownloading && r2.name == "de.zip")) {
                        EXPECT_EQ(r2.overall, 100) << r2.name.toStdString();
                    }
                }
            } },
        { "the first file fails, the second installs",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ halves }), S_OK);
                r.act("halves", eGalleryInstallationActionInstall);
            },
            S_FALSE,
            [](Scene& r) {
                // One installed file out of two is enough for the category's own S_OK. The lost
                // file shows in the S_FALSE that Run returns and in the single Failed report.
                EXPECT_EQ(r.category("halves")->GetStatus(), S_OK);
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressFailed), 1);
                EXPECT_TRUE(r.destinationXml().contains("Good 1"));
            } },
        { "every file fails",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ broken }), S_OK);
                r.act("broken", eGalleryInstallationActionInstall);
            },
            E_FAIL,
            [](Scene& r) {
                EXPECT_EQ(r.category("broken")->GetStatus(), E_FAIL);
                // Finished means that the engine is through with the category, not that it
                // succeeded, so it is true here together with E_FAIL.
                EXPECT_TRUE(r.category("broken")->GetFinished());
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressFailed), 2);
            } },
        { "a removal with an uninstall copy forces a repair",
            [](Scene& r) {
                // Only coll.old gets an uninstall copy; coll.never is listed for removal without
                // one and must be passed over. The compressed neighbour holds no valid gzip data,
                // yet it has to go as well.
                putFile(r.uninstallCopy("coll.old"), "<manifest/>");
                putFile(r.uninstallCopy("coll.old") + ".gz", "stale");
                ASSERT_EQ(r.open({ three() }, { "coll.old", "coll.never" }), S_OK);
            },
            S_FALSE,
            [](Scene& r) {
                EXPECT_FALSE(QFile::exists(r.uninstallCopy("coll.old")));
                EXPECT_FALSE(QFile::exists(r.uninstallCopy("coll.old") + ".gz"));
                // The repair takes place although no category has an action. Run still returns
                // S_FALSE, and the category is treated as in an idle run.
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressProcessing), 1);
                EXPECT_TRUE(r.category("three")->GetFinished());
                EXPECT_EQ(r.category("three")->GetStatus(), S_FALSE);
            } },
        { "an update with nothing new keeps status and finished",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ threeDe }), S_OK);
                r.act("three", eGalleryInstallationActionInstall);
                // The first Run installs everything and Reopen lets the engine see the result, so
                // that the following update finds nothing newer than what is installed.
                ASSERT_EQ(r.engine->Run(), S_OK);
                ASSERT_EQ(r.engine->Reopen(), S_OK);
                ASSERT_FALSE(r.category("three")->GetIsUpdateAvailable());
                r.act("three", eGalleryInstallationActionUpdate);
                // A marker that no result code used here equals: if Run stored a status of its
                // own, the marker would be gone.
                r.category("three")->SetStatus(77);
                // Drops the reports of the installing Run above; otherwise the check for zero
                // Installing reports would count those.
                r.observer.reports.clear();
            },
            S_FALSE,
            [](Scene& r) {
                EXPECT_EQ(r.category("three")->GetStatus(), 77);
                // Unlike a category without an action, which ends as finished with S_FALSE, this
                // one is left exactly as it was.
                EXPECT_FALSE(r.category("three")->GetFinished());
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressInstalling), 0);
                // Its packs are fetched and applied all the same.
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressRetrievingLanguagePacks), 1);
                EXPECT_GE(r.observer.count(eGalleryInstallationProgressApplyingLanguagePacks), 1);
            } },
        { "download-only leaves every file in the download folder",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ threeDe }, {}, &server), S_OK);
                // The folder is emptied first, so the names found in it afterwards come from this
                // run. It lies outside the scene's destination, which has to stay without manifest
                // and items.
                r.engine->SetDownloadOnly(COrvanDirectoryPath(wide(freshFolder("run/downloads"))));
                r.act("three", eGalleryInstallationActionInstall);
            },
            S_OK,
            [](Scene& r) {
                const QStringList kept = filesBelow(mosaiq::test::tempDir() + "/run/downloads");
                for (const char* name : { "c1.gallery", "c2.gallery", "c3.gallery", "de.zip" })
                    EXPECT_TRUE(kept.contains(name)) << name;
                EXPECT_FALSE(QFile::exists(r.destination + "/imsmanifest.xml"));
                EXPECT_FALSE(QFile::exists(r.destination + "/coll.1-1.png"));
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressProcessing), 0);
            } },
        { "a cancel while packs are fetched saves, marks the rest and does not repair",
            [&](Scene& r) {
                // "later" is installed by a first Run so that it can be given an update in the
                // second. "first" comes ahead of it in the categories file and has the pack whose
                // retrieval triggers the cancel.
                Category later { "later", "1", { { "c1.gallery", "coll.1", "1" } }, {} };
                Category first { "first", "1", { { "c2.gallery", "coll.2", "1" } }, { { "de", "de.zip" } } };
                ASSERT_EQ(r.open({ first, later }), S_OK);
                r.act("later", eGalleryInstallationActionInstall);
                ASSERT_EQ(r.engine->Run(), S_OK);
                ASSERT_EQ(r.engine->Reopen(), S_OK);
                r.act("first", eGalleryInstallationActionInstall);
                r.act("later", eGalleryInstallationActionUpdate);
                // Set only after the first Run, so that the cancel belongs to the second one.
                r.observer.cancelOn = eGalleryInstallationProgressRetrievingLanguagePacks;
            },
            E_ABORT,
            [](Scene& r) {
                // The files of "first" were installed before its pack was asked for, so it keeps
                // S_OK. "later" had not begun and is marked as aborted, but still as finished.
                EXPECT_EQ(r.category("first")->GetStatus(), S_OK);
                EXPECT_EQ(r.category("later")->GetStatus(), E_ABORT);
                EXPECT_TRUE(r.category("later")->GetFinished());
                // The list holds the reports of both runs, so zero means that neither of them
                // repaired.
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressProcessing), 0);
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressApplyingLanguagePacks), 0);
                EXPECT_TRUE(r.destinationXml().contains("Item 2"));
                // The compressed manifest must match the plain one after a cancelled run too, or
                // the two would describe different galleries.
                EXPECT_EQ(gunzip(r.destination + "/imsmanifest.xml.gz"),
                    fileBytes(r.destination + "/imsmanifest.xml"));
            } },
        { "a cancel as a file is about to be installed stops before it",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ three(), halves }), S_OK);
                r.act("three", eGalleryInstallationActionInstall);
                r.act("halves", eGalleryInstallationActionInstall);
                // The Installing report is sent before the file is touched, so a cancel inside it
                // must keep even the first collection out of the destination. That is why neither
                // manifest nor item may exist afterwards.
                r.observer.cancelOn = eGalleryInstallationProgressInstalling;
            },
            E_ABORT,
            [](Scene& r) {
                EXPECT_TRUE(FAILED(r.category("three")->GetStatus()));
                EXPECT_EQ(r.category("halves")->GetStatus(), E_ABORT);
                EXPECT_TRUE(r.category("halves")->GetFinished());
                EXPECT_EQ(r.observer.count(eGalleryInstallationProgressProcessing), 0);
                EXPECT_FALSE(QFile::exists(r.destination + "/imsmanifest.xml"));
                EXPECT_FALSE(QFile::exists(r.destination + "/coll.1-1.png"));
            } },
        { "every category without an action",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ three(), halves }), S_OK);
            },
            S_FALSE,
            [](Scene& r) {
                for (const char* id : { "three", "halves" }) {
                    // With nothing to do, Run still closes each category: finished, with S_FALSE,
                    // and without writing a manifest.
                    EXPECT_TRUE(r.category(id)->GetFinished());
                    EXPECT_EQ(r.category(id)->GetStatus(), S_FALSE);
                }
                EXPECT_FALSE(QFile::exists(r.destination + "/imsmanifest.xml"));
            } },
        { "fetching first over a URL, then installing",
            [&](Scene& r) {
                ASSERT_EQ(r.open({ threeDe }, {}, &server), S_OK);
                // Without this setting packs are fetched only after the collection files are
                // installed, as the second case shows with its bar at 100.
                r.engine->SetSequencing(eGalleryInstallationSequencingFetchFirst);
                r.act("three", eGalleryInstallationActionInstall);
            },
            S_OK,
            [](Scene& r) {
                // The pack is fetched before anything is installed.
                int pack = -1, firstInstall = -1;
                // Finds the first report of each kind. If the pack is never reported, its index
                // stays -1 and the first comparison fails; if no install is reported, the second
                // fails, because no valid index is below -1.
                for (int i = 0; i < r.observer.reports.size(); ++i) {
                    const Report& report = r.observer.reports[i];
                    if (report.kind == eGalleryInstallationProgressDownloading && report.name == "de.zip"
                        && pack < 0)
                        pack = i;
                    if (report.kind == eGalleryInstallationProgressInstalling && firstInstall < 0)
                        firstInstall = i;
                }
                EXPECT_GE(pack, 0);
                EXPECT_LT(pack, firstInstall);
                EXPECT_TRUE(r.destinationXml().contains(QString::fromUtf8("Erstes St\xC3\xBC"
                                                                          "ck")));
                EXPECT_EQ(
                    filesBelow(QString::fromWCharArray(r.engine->GetTempDir().GetDirectoryPathString())),
                    QStringList());
            } },
        { "a plain-folder collection from a folder source",
            [](Scene& r) {
                // A plain-folder collection is named by the manifest inside its folder; the items
                // lie beside that manifest.
                ASSERT_EQ(
                    r.open({ { "plain", "1", { { "plain/imsmanifest.xml", "coll.plain", "1" } }, {} } }),
                    S_OK);
                r.act("plain", eGalleryInstallationActionInstall);
            },
            S_OK,
            [](Scene& r) {
                EXPECT_TRUE(QFile::exists(r.destination + "/coll.plain-2.png"));
                // Items from a folder source have to be copied. Moving them, as is done with items
                // unpacked from an archive, would empty the source.
                EXPECT_TRUE(QFile::exists(r.source + "/plain/coll.plain-2.png"));
            } },
    };
    // Packs are chosen by target language, so "de" must be listed before any case runs. One
    // setting serves the whole table.
    CAtlArray<CAtlString> languages;
    languages.Add(L"de");
    CGalleryInstallationItem::SetTargetLanguageList(languages);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene run(QStringLiteral("case%1").arg(index++));
        // A fatal failure in prepare ends the whole test, because the result of Run on a
        // half-prepared scene would mean nothing.
        ASSERT_NO_FATAL_FAILURE(c.prepare(run));
        EXPECT_EQ(run.engine->Run(), c.result);
        // Holds for the reports of runs made inside prepare as well, unless that case cleared
        // them.
        for (const Report& r : run.observer.reports)
            EXPECT_LE(r.overall, 100) << r.kind;
        c.check(run);
    }
    CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
}

// Install, a second run with nothing to do, and uninstall, from a folder and
// over HTTP.
class RunRoundTrip : public ::testing::TestWithParam<bool> { };

TEST_P(RunRoundTrip, InstallNothingToDoUninstall)
{
    const bool overHttp = GetParam();
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    Scene run(overHttp ? "roundtrip-http" : "roundtrip-folder");
    // The source has no "fr.zip". French is not a target language, so the run must still end with
    // S_OK.
    Category animals { "animals", "1", { { "c1.gallery", "coll.1", "1" } },
        { { "de", "de.zip" }, { "fr", "fr.zip" } } };
    Category shapes { "shapes", "1", { { "c2.gallery", "coll.2", "1" }, { "c3.gallery", "coll.3", "1" } },
        {} };
    QList<Category> categories { animals, shapes };
    // The plain-folder collection takes part only with a folder source, so the list of expected
    // items below grows under the same condition.
    if (!overHttp)
        categories.append({ "plain", "1", { { "plain/imsmanifest.xml", "coll.plain", "1" } }, {} });
    CAtlArray<CAtlString> languages;
    languages.Add(L"de");
    CGalleryInstallationItem::SetTargetLanguageList(languages);
    ASSERT_EQ(run.open(categories, {}, overHttp ? &server : nullptr), S_OK);
    // Read back from the engine while it still exists, because reopen deletes it. This way the
    // second engine gets the same base, be it a folder or a URL.
    const QString base = QString::fromWCharArray(run.engine->GetBase().GetString());
    for (const Category& c : categories)
        run.act(c.id, eGalleryInstallationActionInstall);
    EXPECT_EQ(run.engine->Run(), S_OK);

    QStringList items { "coll.1-1.png", "coll.1-2.png", "coll.2-1.png", "coll.3-2.png" };
    if (!overHttp)
        items << "coll.plain-1.png";
    for (const QString& item : items)
        EXPECT_TRUE(QFile::exists(run.destination + "/" + item)) << item.toStdString();
    for (const char* id : { "coll.1", "coll.2", "coll.3" })
        EXPECT_TRUE(QFile::exists(run.uninstallCopy(id))) << id;
    // The "de" pack reached the uninstall copy and, by the repair, the gallery.
    const QString german = QString::fromUtf8("Erstes St\xC3\xBC"
                                             "ck");
    EXPECT_TRUE(QString::fromUtf8(fileBytes(run.uninstallCopy("coll.1"))).contains(german));
    EXPECT_TRUE(run.destinationXml().contains(german));
    // One repair serves the whole run, however many categories were installed.
    EXPECT_EQ(run.observer.count(eGalleryInstallationProgressProcessing), 1);
    int copies = 0;
    for (const QString& file : filesBelow(run.destination)) {
        if (!file.endsWith(".gz"))
            continue;
        ++copies;
        // Cutting the last three characters turns "imsmanifest.xml.gz" into the name of the plain
        // file it must match.
        const QString xml = run.destination + "/" + file.chopped(3);
        EXPECT_EQ(gunzip(run.destination + "/" + file), fileBytes(xml)) << file.toStdString();
    }
    // Without a minimum, a destination with no compressed copy at all would pass the loop above
    // unnoticed.
    EXPECT_GE(copies, 1);

    // Nothing to do: 1, and no file is written.
    const auto before = snapshot(run.destination);
    // The snapshot was taken before this call, so opening the gallery must leave the files
    // unchanged as well, not only Run.
    ASSERT_EQ(run.reopen(base), S_OK);
    EXPECT_TRUE(run.category("animals")->GetIsInstalled());
    EXPECT_FALSE(run.category("animals")->GetIsUpdateAvailable());
    EXPECT_EQ(run.engine->Run(), S_FALSE);
    EXPECT_EQ(snapshot(run.destination), before);

    // The same engine is used again after its idle Run, without a reopen: new actions are enough
    // to make Run work once more.
    for (const Category& c : categories)
        run.act(c.id, eGalleryInstallationActionUninstall);
    EXPECT_EQ(run.engine->Run(), S_OK);
    for (const QString& item : items)
        EXPECT_FALSE(QFile::exists(run.destination + "/" + item)) << item.toStdString();
    // The lists are compared in order and in full, so any left-over uninstall copy fails the test.
    // The gallery's own manifest, its compressed copy and the stored categories file outlive the
    // last collection.
    EXPECT_EQ(filesBelow(run.destination),
        QStringList({ "Uninstall/gallery_categories.xml", "imsmanifest.xml", "imsmanifest.xml.gz" }));
    EXPECT_EQ(
        gunzip(run.destination + "/imsmanifest.xml.gz"), fileBytes(run.destination + "/imsmanifest.xml"));
    CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
}

// The parameter decides overHttp; the lambda turns it into a readable suffix, so the tests end in
// "/Folder" and "/Http" instead of "/0" and "/1".
INSTANTIATE_TEST_SUITE_P(Sources, RunRoundTrip, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Http" : "Folder"; });

// Collections from a server that try to write outside the gallery: each
// category fails, and nothing lands anywhere else.
TEST(RunTest, HostileCollectionsFailAlone)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    Scene run("hostile");
    const QString scratch = run.root + "/good";
    // A sound collection supplies the manifest and item for the crafted archives, so that each is
    // refused for its one odd entry and not for a bad manifest.
    ASSERT_NO_FATAL_FAILURE(writeCollectionFolder({ "coll.h", "1", 1, "Hostile" }, scratch));
    const std::string manifest = fileBytes(scratch + "/imsmanifest.xml").toStdString();
    const std::string item = fileBytes(scratch + "/coll.h-1.png").toStdString();
    // All entries that would land outside have names starting with "escaped", so a single search
    // at the end finds whichever got through.
    const std::string outside = (mosaiq::test::tempDir() + "/escaped-abs").toStdString();
    // The odd entry comes last, after files that could be installed, so a refusal must also
    // discard what was unpacked before it. The mode 0120777 is the Unix file type for a symbolic
    // link with full permissions.
    const std::vector<std::pair<const char*, std::vector<ziptest::CraftedEntry>>> archives {
        { "dotdot.gallery",
            { { "imsmanifest.xml", manifest }, { "coll.h-1.png", item }, { "../escaped-dotdot", "x" } } },
        { "absolute.gallery",
            { { "imsmanifest.xml", manifest }, { "coll.h-1.png", item }, { outside, "x" } } },
        { "link.gallery",
            { { "imsmanifest.xml", manifest }, { "coll.h-1.png", item },
                { "escaped-link", mosaiq::test::tempDir().toStdString(), 0120777 } } },
        { "oversized.gallery",
            { { "imsmanifest.xml", manifest }, { "coll.h-1.png", std::string(100000, 'A') } } },
    };
    QList<Category> categories;
    for (const auto& archive : archives) {
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(run.source + "/" + archive.first, archive.second));
        // "dotdot.gallery" gives the category "dotdot". All four use the collection coll.h, so one
        // check for its item and one for its uninstall copy cover them all.
        categories.append(
            { QString(archive.first).section('.', 0, 0), "1", { { archive.first, "coll.h", "1" } }, {} });
    }
    // Declares 0xF0000000 bytes, almost 4 GiB, for an entry that holds 100,000. Has to be done
    // before open, which reads the archives for the server.
    ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(run.source + "/oversized.gallery", 1, 0xF0000000u));

    ASSERT_EQ(run.open(categories, {}, &server), S_OK);
    for (const Category& c : categories)
        run.act(c.id, eGalleryInstallationActionInstall);
    EXPECT_EQ(run.engine->Run(), E_FAIL);
    for (const Category& c : categories) {
        EXPECT_EQ(run.category(c.id)->GetStatus(), E_FAIL) << c.id.toStdString();
        EXPECT_TRUE(run.category(c.id)->GetFinished());
    }
    EXPECT_FALSE(QFile::exists(run.destination + "/coll.h-1.png"));
    EXPECT_FALSE(QFile::exists(run.uninstallCopy("coll.h")));
    // Hidden and System make the walk show dot files and links whose target is missing, which a
    // plain listing leaves out.
    QDirIterator it(mosaiq::test::rootDir(),
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith("escaped")) << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(run.root + "/../escaped-dotdot"));
}

TEST(RunTest, OverlaysRewriteOnlyWholePlainCopies)
{
    Scene run("overlays");
    // The pack translates a collection that no category installs, so only the two manifests
    // planted below could match it.
    ASSERT_NO_FATAL_FAILURE(writeLanguagePack(
        run.source + "/other.zip", "de", "coll.unknown", "9", { { "coll.unknown-item-1", "Nirgends" } }));
    ASSERT_EQ(run.open({ { "a", "1", { { "c1.gallery", "coll.1", "1" } }, {} } }), S_OK);
    run.act("a", eGalleryInstallationActionInstall);
    ASSERT_EQ(run.engine->Run(), S_OK);
    // A copy that breaks off half way, of the collection the overlay names.
    QByteArray broken = fileBytes(run.source + "/plain/imsmanifest.xml");
    // The copy is given the identifier the pack names; with its own it would be passed over for
    // not matching, and the damage would not be put to the test.
    broken.replace("coll.plain", "coll.unknown");
    putFile(run.destination + "/Uninstall/imsmanifestbroken.xml", broken.left(broken.size() / 2));
    // A whole copy of it outside the gallery, reached through a link.
    ASSERT_NO_FATAL_FAILURE(
        writeCollectionFolder({ "coll.unknown", "1", 1, "Elsewhere" }, run.root + "/elsewhere"));
    ASSERT_TRUE(QFile::link(
        run.root + "/elsewhere/imsmanifest.xml", run.destination + "/Uninstall/imsmanifestlink.xml"));
    const auto elsewhere = snapshot(run.root + "/elsewhere");

    CAtlArray<CAtlString> languages;
    languages.Add(L"de");
    CGalleryInstallationItem::SetTargetLanguageList(languages);
    // Written directly, because the engine from the first run is about to be replaced. The
    // category now lists the pack it lacked during the installation.
    putFile(run.source + "/gallery_categories.xml",
        categoriesXml({ { "a", "1", { { "c1.gallery", "coll.1", "1" } }, { { "de", "other.zip" } } } }));
    ASSERT_EQ(run.reopen(run.source, true), S_OK);
    run.act("a", eGalleryInstallationActionUpdate);
    // Taken after the reopen, so that the comparison covers only what Run does to this folder.
    const auto before = snapshot(run.destination + "/Uninstall");
    EXPECT_EQ(run.engine->Run(), S_FALSE);
    // Proves that the overlay step really ran; without it, unchanged copies would show nothing.
    EXPECT_GE(run.observer.count(eGalleryInstallationProgressApplyingLanguagePacks), 1);
    // The overlay names no whole plain copy: every copy stays as it was.
    EXPECT_EQ(snapshot(run.destination + "/Uninstall"), before);
    EXPECT_EQ(snapshot(run.root + "/elsewhere"), elsewhere);
    // Replacing the file instead of writing through the link would leave "elsewhere" untouched but
    // turn the link into a regular file.
    EXPECT_TRUE(QFileInfo(run.destination + "/Uninstall/imsmanifestlink.xml").isSymLink());
    CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
}

TEST(RunTest, CancelStopsADownloadThatIsStalled)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    Scene r("stalled");
    ASSERT_EQ(r.open({ three() }, {}, &server), S_OK);
    // The second collection sends its headers and a few bytes, then nothing.
    HttpResource stalled = HttpResource::content(fileBytes(r.source + "/c2.gallery"));
    stalled.fault = HttpResource::Fault::Stall;
    stalled.faultBytes = 16;
    // Replaces the intact copy that open has just registered under this scene's prefix, so it must
    // come after open.
    server.setResource("/stalled/c2.gallery", stalled);
    r.act("three", eGalleryInstallationActionInstall);
    // Here the timer cancels, not the Recorder, which now only records.
    r.observer.cancelEngine = nullptr;

    // Cancelled while the download waits; the transport alone would give up
    // only after its 30-second inactivity time-out.
    bool armed = false;
    // The timer belongs to the test's thread, so it can fire only if events are processed there
    // while Run waits for the server.
    QTimer cancelSoon;
    cancelSoon.setSingleShot(true);
    QObject::connect(&cancelSoon, &QTimer::timeout, [&] { r.engine->Cancel(); });
    // Passes each report on to the Recorder and starts the timer at the right moment. It holds
    // only references, so the objects it was given must outlive it.
    class Arm : public IGalleryInstallationObserver {
    public:
        Arm(Recorder& inner, QTimer& timer, bool& armed)
            : m_inner(inner)
            , m_timer(timer)
            , m_armed(armed)
        {
        }
        void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
            const wchar_t* name, int step, int overall) override
        {
            m_inner.InstallationProgress(kind, category, name, step, overall);
            // The flag lets only the first report for this file start the timer; a restart at each
            // further report would keep pushing the cancel back. The name is tested for null
            // before it is converted.
            if (!m_armed && kind == eGalleryInstallationProgressDownloading && name
                && QString::fromWCharArray(name) == "c2.gallery") {
                m_armed = true;
                m_timer.start(300);
            }
        }

    private:
        Recorder& m_inner;
        QTimer& m_timer;
        bool& m_armed;
    } arm(r.observer, cancelSoon, armed);
    r.engine->SetObserver(&arm);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(r.engine->Run(), E_ABORT);
    // The limit lies between the 300 ms of the timer and the transport's 30 seconds, so a run
    // ended by the time-out instead of the cancel fails here.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(armed);
    EXPECT_TRUE(FAILED(r.category("three")->GetStatus()));
    EXPECT_FALSE(QFile::exists(r.destination + "/coll.2-1.png"));
    // Only the resume files of the cut download stay, and go with the engine's work folder.
    const QString work = QString::fromWCharArray(r.engine->GetTempDir().GetDirectoryPathString());
    // A cut download must not stand under its final name, where it could be taken for a complete
    // collection.
    EXPECT_FALSE(QFile::exists(work + "/c2.gallery"));
    // Deleted here rather than by the Scene, so that the removal of the work folder can be
    // checked, and while the observer declared in this test still exists.
    CGalleryInstallation::DeleteInstance(&r.engine);
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST(RunTest, RemoveOnRebootIsNotOffered)
{
    // No gallery is opened: each overload, for text, file and directory, has to refuse without
    // one.
    CGalleryInstallation* engine = nullptr;
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
    EXPECT_EQ(engine->RemoveOnReboot(CAtlString(L"/x")), E_NOTIMPL);
    EXPECT_EQ(engine->RemoveOnReboot(COrvanFilePath(L"/x/y")), E_NOTIMPL);
    EXPECT_EQ(engine->RemoveOnReboot(COrvanDirectoryPath(L"/x")), E_NOTIMPL);
    EXPECT_EQ(engine->UndoRemoveOnReboot(CAtlString(L"/x")), E_NOTIMPL);
    EXPECT_EQ(engine->UndoRemoveOnReboot(COrvanFilePath(L"/x/y")), E_NOTIMPL);
    EXPECT_EQ(engine->UndoRemoveOnReboot(COrvanDirectoryPath(L"/x")), E_NOTIMPL);
    CGalleryInstallation::DeleteInstance(&engine);
}

// Items unpacked from an archive are renamed into the gallery rather than
// copied, yet end up as copies would: the mode of a new file (not the
// archive's), the time of the installation, and in a folder whose new
// files take its group, that group.
TEST(RunTest, ItemsFromAnArchiveLookLikeNewFiles)
{
    const QString root = freshFolder("run/archive-items");
    const QString scratch = root + "/scratch";
    ASSERT_NO_FATAL_FAILURE(writeCollectionFolder({ "coll.modes", "1", 3, "Item", 64 }, scratch));
    for (int n = 1; n <= 3; ++n) {
        const QByteArray item = QFile::encodeName(scratch + QStringLiteral("/coll.modes-%1.png").arg(n));
        // Mode and time are changed before the folder is zipped, so that the archive carries
        // values clearly different from those of a new file: full permissions and a time far in
        // the past.
        ASSERT_EQ(::chmod(item.constData(), 0777), 0);
        const struct timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, item.constData(), old, 0), 0);
    }
    const QString source = root + "/source";
    QDir().mkpath(source);
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(wide(scratch)), COrvanFilePath(wide(source + "/c.gallery"))));
    ASSERT_TRUE(putFile(source + "/gallery_categories.xml",
        categoriesXml({ { "modes", "1", { { "c.gallery", "coll.modes", "1" } }, {} } })));

    // The mask can be read only by setting it, so it is replaced for a moment and put back at
    // once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // As root, a shared folder of another group whose new files take it.
    const bool shared = ::geteuid() == 0;
    // Without root rights both values are false; the second pass then installs into the plain
    // folder again, over the gallery of the first.
    for (const bool setGroup : { false, shared }) {
        SCOPED_TRACE(setGroup ? "set-group-ID folder" : "plain folder");
        const QString destination = root + (setGroup ? "/shared" : "/plain");
        QDir().mkpath(destination);
        const QByteArray folder = QFile::encodeName(destination);
        if (setGroup) {
            // An owner of -1 leaves the owner alone and changes only the group. The mode follows
            // afterwards, because a change of group may clear the set-group-ID bit, the leading 2
            // in 02775.
            ASSERT_EQ(::chown(folder.constData(), uid_t(-1), 65534), 0);
            ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
        }
        CGalleryInstallation* engine = nullptr;
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        ASSERT_EQ(engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), true), S_OK);
        // The categories file holds a single category, so index 0 is the one to install.
        engine->GetAt(0)->SetAction(eGalleryInstallationActionInstall);
        const time_t started = ::time(nullptr);
        EXPECT_EQ(engine->Run(), S_OK);
        CGalleryInstallation::DeleteInstance(&engine);
        for (int n = 1; n <= 3; ++n) {
            struct stat info { };
            const QByteArray item
                = QFile::encodeName(destination + QStringLiteral("/coll.modes-%1.png").arg(n));
            ASSERT_EQ(::stat(item.constData(), &info), 0) << item.constData();
            // With a mask of 022 this is 0644, whereas the archive recorded 0777.
            EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << item.constData();
            // One second of leeway, as file times can lag slightly behind the clock that time()
            // reads.
            EXPECT_GE(info.st_mtime, started - 1) << item.constData();
            // A second link would mean that the item still shares its data with another name, such
            // as the unpacked file.
            EXPECT_EQ(info.st_nlink, 1u);
            if (setGroup) {
                // A renamed file keeps the group it was created with, unlike a file newly created
                // in this folder, so the engine has to see to the group itself.
                EXPECT_EQ(info.st_gid, 65534u) << item.constData();
            }
        }
    }
}
