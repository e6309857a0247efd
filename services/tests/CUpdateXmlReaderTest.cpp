#include "CSelfUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A reader whose descriptions come straight from the test.
class TextReader : public CUpdateXmlReader {
public:
    CAtlString GetLocalXmlPath() override { return CAtlString(); }
    CAtlString GetRemoteXmlPath() override { return CAtlString(); }
};

const char* const kLocal = "<Update><Product CurrentVersion=\"%1\" RemoteVersionFile=\"%2\" "
                           "RemoteVersionFileURL=\"%3\" %4/></Update>";

CAtlStringA local(const QString& version, const QString& file, const QString& url, const QString& extra = {})
{
    const QByteArray text = QString::fromLatin1(kLocal).arg(version, file, url, extra).toUtf8();
    return CAtlStringA(text.constData());
}

TEST(CUpdateXmlReader, LocalDescriptionNeedsVersionUrlAndFile)
{
    struct Case {
        const char* name;
        CAtlStringA text;
        bool complete;
    } cases[] = {
        {"complete", local("1.0.0.0", "r.xml", "http://h/u"), true},
        {"empty url", local("1.0.0.0", "r.xml", ""), false},
        {"empty file", local("1.0.0.0", "", "http://h/u/"), false},
        {"empty version", local("", "r.xml", "http://h/u/"), false},
        {"no product", CAtlStringA("<Update><Other/></Update>"), false},
        {"not xml", CAtlStringA("<Update"), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextReader reader;
        EXPECT_EQ(reader.ParseLocalXml(c.text), c.complete);
        EXPECT_EQ(reader.m_localRead, c.complete);
    }

    TextReader reader;
    ASSERT_TRUE(reader.ParseLocalXml(local("1.0.0.0", "r.xml", "http://h/u")));
    EXPECT_EQ(QString(reader.m_remoteXmlUrl), QStringLiteral("http://h/u/"));
}

TEST(CUpdateXmlReader, OnlyExactTrueForbidsUpdates)
{
    const struct {
        const char* attribute;
        bool forbidden;
    } cases[] = {{"NoUpdates=\"true\"", true}, {"NoUpdates=\"True\"", false}, {"NoUpdates=\"1\"", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        TextReader reader;
        ASSERT_TRUE(reader.ParseLocalXml(local("1.0.0.0", "r.xml", "http://h/", QString::fromLatin1(c.attribute))));
        EXPECT_EQ(reader.m_noUpdates, c.forbidden);
    }
}

const char* const kRemote = R"(<Updates Location="Server">
  <Product UpdateVersion="9.0.0.0" UpdateInstallFile="default.run" UpdateInstallURL="http://h/d">
    <Compatibility>
      <Range VersionFrom="1.0.0.0" VersionTo="1.9.9.9"><Product UpdateVersion="2.0.0.0" UpdateInstallFile="one.run"/></Range>
      <Range VersionFrom="1.0.0.0" VersionTo="1.5.0.0"><Product UpdateVersion="1.6.0.0" UpdateInstallFile="dropped.run"/></Range>
      <Range VersionFrom="2.0.0.0"><NotAProduct/></Range>
      <Range VersionFrom="2.9.9.9" VersionTo="2.0.0.0"><Product UpdateVersion="3.0.0.0" UpdateInstallFile="two.run"/></Range>
      <Range VersionTo="0.5.0.0"><Product UpdateVersion="0.6.0.0" UpdateInstallFile="old.run"/></Range>
    </Compatibility>
  </Product>
</Updates>)";

TEST(CUpdateXmlReader, ChoosesTheOfferOfTheFirstContainingRange)
{
    const struct {
        const char* current;
        const char* file;
        bool update;
    } cases[] = {
        {"1.2.0.0", "one.run", true},
        {"2.1.0.0", "two.run", true},
        {"2.9.9.9", "two.run", true},
        {"3.0.0.0", "default.run", true},
        {"9.0.0.0", "default.run", false},
        {"0.1.0.0", "old.run", true},
        // Unreadable versions sort lowest: no format fits, or a piece is empty.
        {"junk", "old.run", true},
        {"1..3.4", "old.run", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        TextReader reader;
        ASSERT_TRUE(reader.ParseLocalXml(local(QString::fromLatin1(c.current), "r.xml", "http://h/")));
        ASSERT_TRUE(reader.ParseRemoteXml(CAtlStringA(kRemote)));
        EXPECT_EQ(QString(reader.m_compatibility.GetNewFileName()), QString::fromLatin1(c.file));
        EXPECT_EQ(reader.IsUpdateAvailable(), c.update);
    }
}

// /tmp is open to every local user: only a regular file of root or of the
// current user marks the machine.
TEST(CUpdateXmlReader, TestMarkerCountsOnlyAsARegularFileOfRootOrTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray file = folder + "/testmark.dat";
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(file.constData()));
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(nullptr));
    {
        QFile marker(dir.path() + QStringLiteral("/testmark.dat"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(CUpdateXmlReader::IsTestMachine(file.constData()));

    const QByteArray link = folder + "/link.dat";
    ASSERT_EQ(::symlink(file.constData(), link.constData()), 0);
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(link.constData()));
    const QByteArray subfolder = folder + "/folder.dat";
    ASSERT_EQ(::mkdir(subfolder.constData(), 0700), 0);
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(subfolder.constData()));
    const QByteArray fifo = folder + "/fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(fifo.constData()));

    // Another user's file: only root can make one here.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.constData(), 1000, 1000), 0);
        EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(file.constData()));
        ASSERT_EQ(::chown(file.constData(), 0, 0), 0);
        EXPECT_TRUE(CUpdateXmlReader::IsTestMachine(file.constData()));
    }
}

TEST(CUpdateXmlReader, RemoteMustComeFromTheServerSide)
{
    TextReader reader;
    EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA("<U Location=\"server\"><Product UpdateVersion=\"2.0.0.0\"/></U>")));
    EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA("<U><Product UpdateVersion=\"2.0.0.0\"/></U>")));
    EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA("<U Location=\"Server\"><Other/></U>")));
    EXPECT_FALSE(reader.IsUpdateAvailable());
}

TEST(CSelfUpdate, DownloadAddressIgnoresTrailingSeparators)
{
    for (const wchar_t* folder : {L"http://h/u", L"http://h/u/", L"http://h/u\\", L"http://h/u//"}) {
        EXPECT_EQ(QString(CSelfUpdate::MakeDownloadAddress(CAtlString(folder), CAtlString(L"f.run"))),
                  QStringLiteral("http://h/u/f.run"));
    }
}

// Serves "http://updates.test/<name>" from a folder, as a fresh temporary file.
class FolderDownloader : public IDownloader {
public:
    explicit FolderDownloader(QString folder)
        : m_folder(std::move(folder))
    {
    }
    void SetProxyHandler(boost::shared_ptr<ProxyHandlerBase>) override {}
    COrvanFilePath DownloadFile(CAtlString url, unsigned long, unsigned long) override
    {
        const QString address = QString(url);
        const QString prefix = QStringLiteral("http://updates.test/");
        if (!address.startsWith(prefix))
            return COrvanFilePath();
        const QString source = m_folder + QLatin1Char('/') + address.mid(prefix.size());
        const QString copy = QDir::tempPath() + QStringLiteral("/download-%1").arg(++m_count);
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            return COrvanFilePath();
        return COrvanFilePath(CAtlString(copy));
    }

private:
    QString m_folder;
    int m_count = 0;
};

class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isValid());
        ASSERT_TRUE(keys.isValid());
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        ASSERT_NE(key, nullptr);
        keyPath = keys.filePath(QStringLiteral("update-key.pem"));
        FILE* f = fopen(QFile::encodeName(keyPath).constData(), "w");
        ASSERT_NE(f, nullptr);
        PEM_write_PUBKEY(f, key);
        fclose(f);
    }
    void TearDown() override { EVP_PKEY_free(key); }

    QByteArray sign(const QByteArray& data)
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t length = 64;
        QByteArray signature(64, '\0');
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        EVP_MD_CTX_free(ctx);
        return signature.left(int(length));
    }
    void serve(const QString& name, const QByteArray& bytes)
    {
        QFile file(server.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool download(CSelfUpdate& update)
    {
        update.SetPublicKeyPath(CAtlString(keyPath));
        update.m_downloader.reset(new FolderDownloader(server.path()));
        update.m_compatibility.m_default.m_url = CAtlString(L"http://updates.test/");
        update.m_compatibility.m_default.m_fileName = CAtlString(L"setup.run");
        return update.DownloadUpdate();
    }

    QTemporaryDir server;
    QTemporaryDir keys;
    QString keyPath;
    EVP_PKEY* key = nullptr;
    const QByteArray payload = QByteArray("#!/bin/sh\necho updated\n");
};

TEST_F(SelfUpdateTest, SignedUpdateIsKeptPrivateAndExecutable)
{
    serve(QStringLiteral("setup.run"), payload);
    serve(QStringLiteral("setup.run.sig"), sign(payload));
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    ASSERT_TRUE(download(update));
    EXPECT_TRUE(update.m_downloaded);
    const QString path = QString(update.m_downloadedFile);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(path).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    // A later download that fails verification replaces the earlier one:
    // nothing counts as downloaded any more.
    serve(QStringLiteral("setup.run.sig"), QByteArray(64, 'x'));
    EXPECT_FALSE(update.DownloadUpdate());
    EXPECT_FALSE(update.m_downloaded);
    EXPECT_TRUE(update.m_downloadedFile.IsEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SelfUpdateTest, UnverifiedUpdateIsDeletedAndRefused)
{
    QByteArray tampered = payload;
    tampered[3] = 'X';
    const struct {
        const char* name;
        QByteArray served;
        QByteArray signature;
        bool withSignature;
    } cases[] = {
        {"modified byte", tampered, sign(payload), true},
        {"bad signature", payload, QByteArray(64, 'x'), true},
        {"missing signature", payload, QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(server.filePath(QStringLiteral("setup.run.sig")));
        serve(QStringLiteral("setup.run"), c.served);
        if (c.withSignature)
            serve(QStringLiteral("setup.run.sig"), c.signature);
        const QStringList before = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
        EXPECT_FALSE(download(update));
        EXPECT_FALSE(update.m_downloaded);
        EXPECT_TRUE(update.m_downloadedFile.IsEmpty());
        // Nothing of the refused download stays behind.
        EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

TEST(CSelfUpdate, WithoutDownloaderNothingIsFetched)
{
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    EXPECT_TRUE(update.GetRemoteXmlPath().IsEmpty());
    EXPECT_FALSE(update.ReadRemoteXml());
    EXPECT_FALSE(update.DownloadUpdate());
    EXPECT_FALSE(update.IsUpdateAvailable());
    EXPECT_TRUE(QString(update.GetLocalXmlPath()).endsWith(QStringLiteral("/share/Mosaiq.xml")));
}

TEST_F(SelfUpdateTest, RemoteDescriptionIsReadAndDeleted)
{
    serve(QStringLiteral("remote.xml"), QByteArray(kRemote));
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    update.m_downloader.reset(new FolderDownloader(server.path()));
    ASSERT_TRUE(update.ParseLocalXml(local("1.2.0.0", "remote.xml", "http://updates.test")));
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::Files);
    ASSERT_TRUE(update.ReadRemoteXml());
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files), before);
    EXPECT_TRUE(update.IsUpdateAvailable());
    EXPECT_EQ(QString(update.m_compatibility.GetNewFileName()), QStringLiteral("one.run"));
}

} // namespace
