// Installations killed at random points: whatever moment the process dies,
// the gallery's manifest stays readable, and its gzip copy, which the reader
// prefers when it is not older, is never a stale or partial one.

#include "CGalleryInstallation.h"

#include "CGalleryInstallationItem.h"
#include "RunSources.h"
#include "TestEnvironment.h"

#include <QXmlStreamReader>
#include <csignal>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

using namespace runsrc;

namespace {

struct timespec modified(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

bool olderThan(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A manifest file that reads as one whole XML document with its root.
bool wholeManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    bool root = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && !root)
            root = reader.name() == QLatin1String("manifest");
    }
    return root && !reader.hasError();
}

// Every gzip copy beside an XML file is older than it or its exact bytes.
void expectSoundCopies(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList({ "*.xml.gz" }, QDir::Files)) {
        const QString copy = folder + "/" + name;
        const QString xml = copy.chopped(3);
        if (!QFile::exists(xml))
            continue;
        if (olderThan(modified(copy), modified(xml)))
            continue;
        EXPECT_EQ(gunzip(copy), fileBytes(xml)) << copy.toStdString();
    }
}

// Installs and uninstalls the two categories over and over, until killed.
[[noreturn]] void installForever(const QString& destination, const QString& source)
{
    for (unsigned turn = 0;; ++turn) {
        CGalleryInstallation* engine = nullptr;
        if (FAILED(CGalleryInstallation::CreateInstance(&engine)))
            _exit(2);
        if (SUCCEEDED(engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), false))) {
            for (size_t i = 0; i < engine->GetCount(); ++i) {
                CGalleryInstallationItem* category = engine->GetAt(i);
                // The large one, with its pack and the repair, every fourth
                // turn; the small one's turns rewrite the large manifest.
                if (category->GetIdentifier() == L"big" && turn % 4 != 0)
                    continue;
                category->SetAction(category->GetIsInstalled() ? eGalleryInstallationActionUninstall
                                                               : eGalleryInstallationActionInstall);
            }
            engine->Run();
        }
        CGalleryInstallation::DeleteInstance(&engine);
    }
}

} // namespace

TEST(KillTest, KilledInstallationsLeaveSoundManifests)
{
    const QString root = mosaiq::test::tempDir() + "/kill";
    const QString source = root + "/source";
    const QString destination = root + "/destination";
    QDir().mkpath(destination);
    ASSERT_NO_FATAL_FAILURE(writeCollectionArchive(
        { "coll.big", "1", 1000, "Big", 64 }, source + "/big.gallery", root + "/scratch"));
    ASSERT_NO_FATAL_FAILURE(writeCollectionArchive(
        { "coll.small", "1", 20, "Small", 64 }, source + "/small.gallery", root + "/scratch"));
    QList<QPair<QString, QString>> titles;
    for (int n = 1; n <= 1000; ++n)
        titles.append({ QStringLiteral("coll.big-item-%1").arg(n), QStringLiteral("Gross %1").arg(n) });
    ASSERT_NO_FATAL_FAILURE(writeLanguagePack(source + "/de.zip", "de", "coll.big", "2", titles));
    ASSERT_TRUE(putFile(source + "/gallery_categories.xml",
        categoriesXml({ { "big", "1", { { "big.gallery", "coll.big", "1" } }, { { "de", "de.zip" } } },
            { "small", "1", { { "small.gallery", "coll.small", "1" } }, {} } })));
    CAtlArray<CAtlString> languages;
    languages.Add(L"de");
    CGalleryInstallationItem::SetTargetLanguageList(languages);

    // A gallery to start from.
    {
        CGalleryInstallation* engine = nullptr;
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        ASSERT_EQ(engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), false), S_OK);
        engine->GetByIdentifier(L"small")->SetAction(eGalleryInstallationActionInstall);
        EXPECT_EQ(engine->Run(), S_OK);
        CGalleryInstallation::DeleteInstance(&engine);
    }
    ASSERT_TRUE(wholeManifest(destination + "/imsmanifest.xml"));

    const unsigned seed = std::random_device {}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // A turn takes some 10 to 400 ms: the kills spread over several.
    std::uniform_int_distribution<int> delay(1, 800);
    const int kills = 60;
    for (int k = 0; k < kills; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            installForever(destination, source);
        const int ms = delay(random);
        const struct timespec wait {
            ms / 1000, (ms % 1000) * 1000000L
        };
        nanosleep(&wait, nullptr);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself after " << ms << " ms";

        SCOPED_TRACE(testing::Message() << "kill " << k << " after " << ms << " ms");
        EXPECT_TRUE(wholeManifest(destination + "/imsmanifest.xml"));
        expectSoundCopies(destination);
        expectSoundCopies(destination + "/Uninstall");
        if (HasFailure())
            break;
    }

    // The gallery is still one an installation can carry on with.
    CGalleryInstallation* engine = nullptr;
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
    ASSERT_EQ(engine->Open(COrvanDirectoryPath(wide(destination)), wide(source), false), S_OK);
    for (size_t i = 0; i < engine->GetCount(); ++i)
        engine->GetAt(i)->SetAction(eGalleryInstallationActionInstall);
    EXPECT_TRUE(SUCCEEDED(engine->Run()));
    CGalleryInstallation::DeleteInstance(&engine);
    EXPECT_TRUE(QFile::exists(destination + "/coll.big-1000.png"));
    EXPECT_TRUE(QFile::exists(destination + "/coll.small-20.png"));
    CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
}
