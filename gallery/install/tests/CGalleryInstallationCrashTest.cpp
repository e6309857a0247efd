// Installations, updates and uninstalls killed with SIGKILL at points spread
// over the whole run: after every kill the gallery opens, names only whole
// files and records no more than it holds, and the next run completes it.

#include "CGalleryInstallation.h"

#include "CGalleryInstallationItem.h"
#include "RunSources.h"
#include "Sanitized.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QSet>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace runsrc;

namespace {

constexpr int CrashCollections = 4;
// Under a sanitizer every run takes some twenty times as long: fewer kill
// points, still spread over the whole run.
constexpr int CrashKills = mosaiq::test::kSanitized ? 8 : 40;

// One version of the source: every collection "crash.<n>" holds items of
// this many bytes; version 2 has more items and bigger ones, so that a file
// cut short or left from the other version shows in its size.
struct SourceVersion {
    QString number;
    int items;
    int bytes;
};
const SourceVersion CrashV1 { "1", 250, 64 };
const SourceVersion CrashV2 { "2", 260, 100 };

void buildCrashSource(const QString& source, const SourceVersion& version)
{
    QDir(source).removeRecursively();
    Category category { "big", version.number, {}, {} };
    for (int n = 1; n <= CrashCollections; ++n) {
        const QString id = QStringLiteral("crash.%1").arg(n);
        ASSERT_NO_FATAL_FAILURE(
            writeCollectionFolder({ id, version.number, version.items, "Item", version.bytes },
                source + QStringLiteral("/c%1").arg(n)));
        category.files.append(std::make_tuple(QStringLiteral("c%1").arg(n), id, version.number));
    }
    ASSERT_TRUE(putFile(source + "/gallery_categories.xml", categoriesXml({ category })));
}

// href -> size of every item of a source version.
QMap<QString, qint64> expectedItems(const SourceVersion& version)
{
    QMap<QString, qint64> items;
    for (int n = 1; n <= CrashCollections; ++n)
        for (int i = 1; i <= version.items; ++i)
            items[QStringLiteral("crash.%1-%2.png").arg(n).arg(i)] = version.bytes;
    return items;
}

void collectHrefs(const CGalleryActivityCollection* folders, QStringList& hrefs)
{
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        collectHrefs(folder->GetActivities(), hrefs);
        for (unsigned long j = 0; folder->GetFiles() && j < folder->GetFiles()->GetCount(); ++j)
            hrefs << QString::fromWCharArray(folder->GetFiles()->GetAt(j)->GetHref());
    }
}

// The hrefs of the manifest the reader picks in the gallery (its gzip copy
// when that is not older); false when it exists but does not read whole.
bool readGallery(const QString& destination, QStringList& hrefs, bool& exists)
{
    hrefs.clear();
    exists = QFile::exists(destination + "/imsmanifest.xml");
    if (!exists)
        return true;
    CGalleryManifest* manifest = nullptr;
    if (FAILED(CGalleryManifest::CreateInstance(&manifest)))
        return false;
    const bool whole
        = manifest->Open(wide(destination + "/imsmanifest.xml").GetString(), nullptr, false) == S_OK;
    const CGalleryOrganizationCollection* organizations = manifest->GetOrganizations();
    for (unsigned long o = 0; whole && organizations && o < organizations->GetCount(); ++o)
        collectHrefs(organizations->GetAt(o)->GetActivities(), hrefs);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return whole;
}

QStringList missingItems(const QString& destination)
{
    CAtlArray<CAtlString> missing;
    const HRESULT hr = CGalleryInstallation::GetMissingItems(COrvanDirectoryPath(wide(destination)), missing);
    QStringList out;
    for (size_t i = 0; i < missing.GetCount(); ++i)
        out << QString::fromWCharArray(missing[i].GetString());
    if (FAILED(hr))
        out << QStringLiteral("(the gallery does not read)");
    return out;
}

QStringList temporaryFiles(const QString& folder)
{
    QStringList found;
    for (const QString& file : filesBelow(folder))
        if (QFileInfo(file).fileName().startsWith('.') && file.endsWith(".tmp"))
            found << file;
    return found;
}

// The turn's starting gallery. Its files are linked, not copied: a run
// replaces files by renaming new ones over them and removes them by
// unlinking, so the template's files never change.
void copyTree(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    const QByteArray command = "cp -al '" + QFile::encodeName(from) + "' '" + QFile::encodeName(to) + "'";
    ASSERT_EQ(std::system(command.constData()), 0);
}

enum class CrashAction { Install, Uninstall };

// Opens the engine on the gallery and runs what the unattended actions run:
// every category installed or brought up to date, or uninstalled.
HRESULT runEngine(const QString& destination, const QString& source, CrashAction action)
{
    QDir().mkpath(destination);
    CGalleryInstallation* engine = nullptr;
    HRESULT hr = CGalleryInstallation::CreateInstance(&engine);
    if (FAILED(hr))
        return hr;
    // The source's category list is read afresh, as the installer does.
    hr = engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), true);
    for (size_t i = 0; SUCCEEDED(hr) && i < engine->GetCount(); ++i) {
        CGalleryInstallationItem* category = engine->GetAt(i);
        if (action == CrashAction::Uninstall)
            category->SetAction(category->GetIsInstalled() ? eGalleryInstallationActionUninstall
                                                           : eGalleryInstallationActionNone);
        else if (!category->GetIsInstalled())
            category->SetAction(eGalleryInstallationActionInstall);
        else
            category->SetAction(category->GetIsUpdateAvailable() ? eGalleryInstallationActionUpdate
                                                                 : eGalleryInstallationActionNone);
    }
    if (SUCCEEDED(hr))
        hr = engine->Run();
    CGalleryInstallation::DeleteInstance(&engine);
    return hr;
}

// Runs the action in a child; kills it after ms milliseconds unless ms < 0.
// Returns how long the child lived, in milliseconds.
qint64 runChild(const QString& destination, const QString& source, CrashAction action, qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0)
        _exit(SUCCEEDED(runEngine(destination, source, action)) ? 0 : 3);
    if (child < 0)
        return -1;
    if (ms >= 0) {
        const struct timespec wait {
            time_t(ms / 1000), long(ms % 1000) * 1000000L
        };
        nanosleep(&wait, nullptr);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return timer.elapsed();
}

class InstallCrashTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Thousands of files are made and removed per kill: in memory where
        // the machine offers it, so that the disc's speed does not decide.
        QByteArray pattern = "/dev/shm/mosaiq-crash-XXXXXX";
        root = QDir("/dev/shm").exists() && ::mkdtemp(pattern.data()) ? QString::fromLocal8Bit(pattern)
                                                                      : mosaiq::test::tempDir() + "/crash";
        v1 = root + "/v1";
        v2 = root + "/v2";
        destination = root + "/gallery";
        ASSERT_NO_FATAL_FAILURE(buildCrashSource(v1, CrashV1));
        ASSERT_NO_FATAL_FAILURE(buildCrashSource(v2, CrashV2));
    }
    void TearDown() override { QDir(root).removeRecursively(); }

    // A gallery with version 1 installed whole, kept to start each turn from.
    void makeInstalledTemplate()
    {
        ASSERT_TRUE(SUCCEEDED(runEngine(root + "/template", v1, CrashAction::Install)));
        ASSERT_TRUE(putFile(root + "/template/mine.txt", "the user's own file"));
    }

    // What must hold at every moment: the manifest reads whole, every item
    // it names is a whole file of one of the versions, and (unless an
    // uninstall was cut) no record claims more than the gallery holds.
    void expectSound(bool recordsMatch)
    {
        QStringList hrefs;
        bool exists = false;
        ASSERT_TRUE(readGallery(destination, hrefs, exists)) << "the gallery's manifest does not read";
        const QMap<QString, qint64> one = expectedItems(CrashV1);
        const QMap<QString, qint64> two = expectedItems(CrashV2);
        for (const QString& href : hrefs) {
            const QFileInfo file(destination + "/" + href);
            ASSERT_TRUE(file.isFile()) << "missing " << href.toStdString();
            ASSERT_TRUE(file.size() == one.value(href, -1) || file.size() == two.value(href, -1))
                << href.toStdString() << " has " << file.size() << " bytes";
        }
        if (recordsMatch) {
            EXPECT_EQ(missingItems(destination).join('\n').toStdString(), "");
        }
    }

    // After a completed run: exactly the version's items, each of the size
    // the source gives, every record backed, no leftovers.
    void expectInstalled(const SourceVersion& version)
    {
        QStringList hrefs;
        bool exists = false;
        ASSERT_TRUE(readGallery(destination, hrefs, exists));
        ASSERT_TRUE(exists);
        const QMap<QString, qint64> expected = expectedItems(version);
        QStringList sorted = hrefs;
        sorted.sort();
        const QStringList wanted = expected.keys();
        ASSERT_EQ(sorted.size(), wanted.size());
        for (int i = 0; i < wanted.size(); ++i)
            ASSERT_EQ(sorted[i].toStdString(), wanted[i].toStdString());
        for (const QString& href : hrefs)
            ASSERT_EQ(QFileInfo(destination + "/" + href).size(), expected.value(href)) << href.toStdString();
        EXPECT_EQ(missingItems(destination).join('\n').toStdString(), "");
        EXPECT_EQ(QDir(destination + "/Uninstall").entryList({ "imsmanifest*.xml" }, QDir::Files).size(),
            CrashCollections);
        EXPECT_EQ(temporaryFiles(destination).join('\n').toStdString(), "");
    }

    // Kill points spread over the run's measured length: one in each of
    // CrashKills equal slices, at a random place in it. The turns come in
    // chains of ChainLength: the first starts from the prepared gallery,
    // each later one runs again over what the kill before left (so the
    // completing runs are killed too), and the chain ends with a run that
    // is let finish.
    static constexpr int ChainLength = 4;
    template <typename Turn> void killAcrossRun(qint64 length, Turn turn)
    {
        const unsigned seed = std::random_device {}();
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", run of " << length << " ms");
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> within(0.0, 1.0);
        for (int k = 0; k < CrashKills && !HasFailure(); ++k) {
            const qint64 ms = qint64((k + within(random)) * double(length) / CrashKills);
            SCOPED_TRACE(testing::Message() << "kill " << k << " at " << ms << " ms");
            turn(ms, k % ChainLength == 0, k % ChainLength == ChainLength - 1);
        }
    }

    QString root;
    QString v1;
    QString v2;
    QString destination;
};

TEST_F(InstallCrashTest, KilledFreshInstallsAreCompletedByTheNextRun)
{
    const qint64 length = runChild(destination, v1, CrashAction::Install, -1);
    ASSERT_NO_FATAL_FAILURE(expectInstalled(CrashV1));
    killAcrossRun(length, [&](qint64 ms, bool first, bool last) {
        if (first)
            QDir(destination).removeRecursively();
        runChild(destination, v1, CrashAction::Install, ms);
        ASSERT_NO_FATAL_FAILURE(expectSound(true));
        if (!last)
            return;
        ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Install)));
        ASSERT_NO_FATAL_FAILURE(expectInstalled(CrashV1));
    });
}

TEST_F(InstallCrashTest, KilledUpdatesAreCompletedByTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(makeInstalledTemplate());
    copyTree(root + "/template", destination);
    const qint64 length = runChild(destination, v2, CrashAction::Install, -1);
    ASSERT_NO_FATAL_FAILURE(expectInstalled(CrashV2));
    killAcrossRun(length, [&](qint64 ms, bool first, bool last) {
        if (first)
            copyTree(root + "/template", destination);
        runChild(destination, v2, CrashAction::Install, ms);
        ASSERT_NO_FATAL_FAILURE(expectSound(true));
        if (!last)
            return;
        ASSERT_TRUE(SUCCEEDED(runEngine(destination, v2, CrashAction::Install)));
        ASSERT_NO_FATAL_FAILURE(expectInstalled(CrashV2));
        EXPECT_TRUE(QFile::exists(destination + "/mine.txt"));
    });
}

TEST_F(InstallCrashTest, KilledUninstallsAreCompletedByTheNextUninstall)
{
    ASSERT_NO_FATAL_FAILURE(makeInstalledTemplate());
    copyTree(root + "/template", destination);
    const qint64 length = runChild(destination, v1, CrashAction::Uninstall, -1);
    killAcrossRun(length, [&](qint64 ms, bool first, bool last) {
        if (first)
            copyTree(root + "/template", destination);
        runChild(destination, v1, CrashAction::Uninstall, ms);
        // A cut uninstall may leave records of collections half taken out:
        // they are what the next uninstall finishes.
        ASSERT_NO_FATAL_FAILURE(expectSound(false));
        if (!last)
            return;
        ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Uninstall)));
        QStringList hrefs;
        bool exists = false;
        ASSERT_TRUE(readGallery(destination, hrefs, exists));
        EXPECT_EQ(hrefs, QStringList());
        // Only the gallery's own files and the user's are left.
        QStringList left = filesBelow(destination);
        left.removeAll("imsmanifest.xml.gz");
        EXPECT_EQ(left, QStringList({ "Uninstall/gallery_categories.xml", "imsmanifest.xml", "mine.txt" }));
    });
}

// What an uninstall of everything may leave: the gallery's own files and
// the user's. Whatever the install before it got to.
void expectOnlyOwnAndUserFiles(const QString& destination)
{
    const QStringList allowed { "Uninstall/gallery_categories.xml", "imsmanifest.xml", "imsmanifest.xml.gz",
        "mine.txt" };
    QStringList left = filesBelow(destination);
    for (const QString& name : allowed)
        left.removeAll(name);
    EXPECT_EQ(left.size(), 0) << "left: " << left.mid(0, 5).join(' ').toStdString();
    EXPECT_EQ(fileBytes(destination + "/mine.txt"), QByteArray("the user's own file"));
}

// An install killed at any point, then an uninstall of what is installed:
// nothing of the install is left, whatever the kill cut short.
TEST_F(InstallCrashTest, KilledFreshInstallsLeaveNothingAfterAnUninstall)
{
    const qint64 length = runChild(destination, v1, CrashAction::Install, -1);
    killAcrossRun(length, [&](qint64 ms, bool, bool) {
        QDir(destination).removeRecursively();
        ASSERT_TRUE(putFile(destination + "/mine.txt", "the user's own file"));
        runChild(destination, v1, CrashAction::Install, ms);
        ASSERT_NO_FATAL_FAILURE(expectSound(true));
        ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Uninstall)));
        ASSERT_NO_FATAL_FAILURE(expectOnlyOwnAndUserFiles(destination));
    });
}

// A disc that fills during an install (files limited in size, SIGXFSZ
// ignored, so that writes past the limit fail as on a full disc): the
// collections whose manifest save failed take back what they copied, and
// the later uninstall leaves nothing of the install.
TEST_F(InstallCrashTest, AFullDiscDuringAnInstallLeavesNothingAfterAnUninstall)
{
    QDir().mkpath(destination);
    ASSERT_TRUE(putFile(destination + "/mine.txt", "the user's own file"));
    // One collection's manifest fits, the gallery's with two does not.
    const qint64 collection = QFileInfo(v1 + "/c1/imsmanifest.xml").size();
    ASSERT_GT(collection, 0);
    const rlim_t limit = rlim_t(collection) * 3 / 2;
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit files { limit, limit };
        setrlimit(RLIMIT_FSIZE, &files);
        _exit(runEngine(destination, v1, CrashAction::Install) == S_OK ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the install did not fail";
    ASSERT_NO_FATAL_FAILURE(expectSound(true));

    ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Uninstall)));
    ASSERT_NO_FATAL_FAILURE(expectOnlyOwnAndUserFiles(destination));
}

// A gallery whose files were lost after a completed run (or by a run of an
// older build) is found incomplete and mended; the check names what is gone.
TEST_F(InstallCrashTest, MissingAndLostFilesAreFoundAndMended)
{
    ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Install)));
    ASSERT_TRUE(QFile::remove(destination + "/crash.2-7.png"));
    EXPECT_EQ(missingItems(destination), QStringList({ "crash.2: crash.2-7.png" }));
    ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Install)));
    ASSERT_NO_FATAL_FAILURE(expectInstalled(CrashV1));
}

// Temporary files of the atomic pattern that a killed run left are removed
// by the next run of the same gallery; other hidden files stay.
TEST_F(InstallCrashTest, LeftoversOfAKilledRunGoWithTheNextRun)
{
    ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Install)));
    ASSERT_TRUE(putFile(destination + "/.crash.1-1.png.0123abcd.tmp", "cut short"));
    ASSERT_TRUE(putFile(destination + "/Uninstall/.imsmanifest1.xml.89abcdef.tmp", "cut short"));
    ASSERT_TRUE(putFile(destination + "/sub/.x.png.00000000.tmp", "cut short"));
    ASSERT_TRUE(putFile(destination + "/.hidden.tmp", "the user's"));
    ASSERT_TRUE(putFile(destination + "/.notes.0123abcd.tmp.txt", "the user's"));
    ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Install)));
    EXPECT_EQ(temporaryFiles(destination), QStringList({ ".hidden.tmp" }));
    EXPECT_TRUE(QFile::exists(destination + "/.notes.0123abcd.tmp.txt"));
}

// Kills its own process at the rebuild of the gallery's manifest, the
// run's last step.
class CrashKillAtRebuild : public IGalleryInstallationObserver {
public:
    void InstallationProgress(
        eGalleryInstallationProgress kind, CGalleryInstallationItem*, const wchar_t*, int, int) override
    {
        if (kind == eGalleryInstallationProgressProcessing)
            ::raise(SIGKILL);
    }
};

// A collection the source lists for removal: a run killed after dropping its
// record, before the rebuild that takes its items out, leaves the items
// named; the next run still takes them out.
TEST_F(InstallCrashTest, RemovalKilledBeforeTheRebuildIsFinishedByTheNextRun)
{
    ASSERT_TRUE(SUCCEEDED(runEngine(destination, v1, CrashAction::Install)));
    ASSERT_TRUE(putFile(destination + "/mine.txt", "the user's own file"));
    const QString removing = root + "/removing";
    ASSERT_NO_FATAL_FAILURE(copyTree(v1, removing));
    Category kept { "big", "1", {}, {} };
    for (int n = 1; n < CrashCollections; ++n)
        kept.files.append(
            std::make_tuple(QStringLiteral("c%1").arg(n), QStringLiteral("crash.%1").arg(n), "1"));
    const QString gone = QStringLiteral("crash.%1").arg(CrashCollections);
    QFile::remove(removing + "/gallery_categories.xml");
    ASSERT_TRUE(putFile(removing + "/gallery_categories.xml", categoriesXml({ kept }, { gone })));
    const QString record = QString::fromWCharArray(
        CGalleryManifest::GetUninstallFilePath(wide(gone), COrvanDirectoryPath(wide(destination)))
            .GetFilePathString()
            .GetString());
    ASSERT_TRUE(QFile::exists(record));

    const pid_t child = fork();
    if (child == 0) {
        CGalleryInstallation* engine = nullptr;
        CrashKillAtRebuild killer;
        if (FAILED(CGalleryInstallation::CreateInstance(&engine))
            || FAILED(engine->Open(COrvanDirectoryPath(wide(destination)), wide(removing), true)))
            _exit(3);
        engine->SetObserver(&killer);
        engine->Run();
        _exit(4);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_FALSE(QFile::exists(record));
    QStringList hrefs;
    bool exists = false;
    ASSERT_TRUE(readGallery(destination, hrefs, exists));
    ASSERT_TRUE(hrefs.contains(gone + "-1.png"));

    ASSERT_TRUE(SUCCEEDED(runEngine(destination, removing, CrashAction::Install)));
    ASSERT_TRUE(readGallery(destination, hrefs, exists));
    EXPECT_EQ(hrefs.filter(gone + "-").join(' ').toStdString(), "");
    EXPECT_EQ(hrefs.size(), (CrashCollections - 1) * CrashV1.items);
    EXPECT_EQ(QDir(destination).entryList({ gone + "-*" }, QDir::Files).join(' ').toStdString(), "");
    EXPECT_TRUE(QFile::exists(destination + "/mine.txt"));
    EXPECT_EQ(missingItems(destination), QStringList());
    // The debt is paid: nothing of the run is left in the records.
    EXPECT_EQ(QDir(destination + "/Uninstall").entryList({ "repair*" }, QDir::Files), QStringList());
}

} // namespace
