/*
 * Tests a self-updater from the reading of its two XML descriptions to the storing of a signed
 * download. The reader tests pass text straight to the parser: the local description gives the
 * installed version and the remote address, and the remote one is then matched against that
 * version. The updater tests replace the web server with a folder: the fixture writes payloads and
 * signed manifests into it, and a fake downloader hands out copies and logs what was asked for.
 * There the order is to serve the files, prepare the updater, change the offer or key path if the
 * case needs it, and then download. The system's temporary folder is shared by these tests, and
 * several compare its listing before and after to see that nothing was left.
 */
#include "CSelfUpdate.h"
#include "CUpdateManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A reader whose descriptions come straight from the test.
class TextReader : public CUpdateXmlReader {
public:
    // Both paths can stay empty because the tests call ParseLocalXml and ParseRemoteXml
    // themselves, so nothing has to be located on disc or fetched.
    CAtlString GetLocalXmlPath() override { return CAtlString(); }
    CAtlString GetRemoteXmlPath() override { return CAtlString(); }
};

// The fourth placeholder stands where further attributes may follow, so a caller can add a whole
// attribute such as NoUpdates="true" as raw text.
const char* const kLocal = "<Update><Product CurrentVersion=\"%1\" RemoteVersionFile=\"%2\" "
                           "RemoteVersionFileURL=\"%3\" %4/></Update>";

CAtlStringA local(const QString& version, const QString& file, const QString& url, const QString& extra = {})
{
    // The four values go in with one call to arg, which substitutes in a single pass. With chained
    // calls, a value that itself contained %2 would be filled in by the next one.
    const QByteArray text = QString::fromLatin1(kLocal).arg(version, file, url, extra).toUtf8();
    return CAtlStringA(text.constData());
}

TEST(CUpdateXmlReader, LocalDescriptionNeedsVersionUrlAndFile)
{
    struct Case {
        const char* name;
        CAtlStringA text;
        // Expected both as the return value of ParseLocalXml and as m_localRead afterwards; the
        // two have to agree.
        bool complete;
    } cases[] = {
        { "complete", local("1.0.0.0", "r.xml", "http://h/u"), true },
        { "empty url", local("1.0.0.0", "r.xml", ""), false },
        { "empty file", local("1.0.0.0", "", "http://h/u/"), false },
        { "empty version", local("", "r.xml", "http://h/u/"), false },
        { "no product", CAtlStringA("<Update><Other/></Update>"), false },
        { "not xml", CAtlStringA("<Update"), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so that m_localRead left true by the complete description
        // cannot hide a later refusal.
        TextReader reader;
        EXPECT_EQ(reader.ParseLocalXml(c.text), c.complete);
        EXPECT_EQ(reader.m_localRead, c.complete);
    }

    TextReader reader;
    ASSERT_TRUE(reader.ParseLocalXml(local("1.0.0.0", "r.xml", "http://h/u")));
    // The address was given without a final slash and is stored with one, so a file name can be
    // appended to it directly.
    EXPECT_EQ(QString(reader.m_remoteXmlUrl), QStringLiteral("http://h/u/"));
}

// The comparison is case-sensitive and takes no other spelling of truth: "True" and "1" leave
// updates allowed, as does leaving the attribute out.
TEST(CUpdateXmlReader, OnlyExactTrueForbidsUpdates)
{
    const struct {
        const char* attribute;
        bool forbidden;
    } cases[] = { { "NoUpdates=\"true\"", true }, { "NoUpdates=\"True\"", false },
        { "NoUpdates=\"1\"", false }, { "", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        TextReader reader;
        // Forbidding updates does not make the description invalid. Parsing still succeeds, and
        // the ban shows up in m_noUpdates alone.
        ASSERT_TRUE(
            reader.ParseLocalXml(local("1.0.0.0", "r.xml", "http://h/", QString::fromLatin1(c.attribute))));
        EXPECT_EQ(reader.m_noUpdates, c.forbidden);
    }
}

// The outer Product is the default offer, used when no range fits. The ranges are built to overlap
// and to be irregular: the second lies inside the first, the third has no Product, the fourth has
// its bounds the wrong way round, and the fifth has no lower bound. Their order matters, because
// the first usable match wins.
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
        { "1.2.0.0", "one.run", true },
        { "2.1.0.0", "two.run", true },
        { "2.9.9.9", "two.run", true },
        { "3.0.0.0", "default.run", true },
        { "9.0.0.0", "default.run", false },
        { "0.1.0.0", "old.run", true },
        // Unreadable versions sort lowest: no format fits, or a piece is empty.
        { "junk", "old.run", true },
        { "1..3.4", "old.run", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        TextReader reader;
        // The local description goes first because it supplies the installed version that the
        // ranges are compared with. Even "junk" is accepted here: the parse asks for a version to
        // be present, not for a readable one.
        ASSERT_TRUE(reader.ParseLocalXml(local(QString::fromLatin1(c.current), "r.xml", "http://h/")));
        ASSERT_TRUE(reader.ParseRemoteXml(CAtlStringA(kRemote)));
        EXPECT_EQ(QString(reader.m_compatibility.GetNewFileName()), QString::fromLatin1(c.file));
        EXPECT_EQ(reader.IsUpdateAvailable(), c.update);
    }
}

// Descriptions are read in the encoding they declare, whole: Latin-1 bytes
// decoded, UTF-8 bytes under the Latin-1 name read as UTF-8; one that
// cannot be decoded is refused with its reason, never cut.
TEST(CUpdateXmlReader, DescriptionsReadInTheirDeclaredEncoding)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // In both templates @ and # mark where the two non-ASCII letters go, so one text can be
    // produced in either encoding.
    const QByteArray remote = "<Updates Location=\"Server\"><Product UpdateVersion=\"2.0.0.0\" "
                              "UpdateInstallFile=\"@ber.run\" UpdateInstallURL=\"http://h/caf#/\" "
                              "UpdateArgument=\"--n@\"/></Updates>";
    const QByteArray localText
        = "<Update><Product CurrentVersion=\"1.0.0.0\" RemoteVersionFile=\"r#mote.xml\" "
          "RemoteVersionFileURL=\"http://h/caf#\"/></Update>";
    // The text is taken by value, so the replacement changes a copy and the templates can be used
    // again in the next round. The inserted bytes contain neither marker, so the second
    // replacement cannot touch the result of the first.
    const auto in
        = [](QByteArray text, const char* u, const char* e) { return text.replace('@', u).replace('#', e); };
    // The declaration says ISO-8859-1 in both rounds and the expected strings are the same; what
    // differs is the bytes. The letter u with diaeresis is the single byte FC in Latin-1 and the
    // pair C3 BC in UTF-8.
    for (const bool utf8 : { false, true }) {
        SCOPED_TRACE(utf8 ? "UTF-8 under the Latin-1 name" : "Latin-1");
        const char* u = utf8 ? "\xC3\xBC" : "\xFC";
        const char* e = utf8 ? "\xC3\xA9" : "\xE9";
        TextReader reader;
        const QByteArray localBytes = declaration + in(localText, u, e);
        // The length is passed along with the pointer, so the string gets exactly the bytes that
        // were built, whatever their encoding.
        ASSERT_TRUE(reader.ParseLocalXml(CAtlStringA(localBytes.constData(), localBytes.size())))
            << reader.ErrorString().toStdString();
        EXPECT_EQ(QString(reader.m_remoteXmlFileName), QString::fromUtf8("r\xC3\xA9mote.xml"));
        EXPECT_EQ(QString(reader.m_remoteXmlUrl), QString::fromUtf8("http://h/caf\xC3\xA9/"));
        const QByteArray remoteBytes = declaration + in(remote, u, e);
        ASSERT_TRUE(reader.ParseRemoteXml(CAtlStringA(remoteBytes.constData(), remoteBytes.size())))
            << reader.ErrorString().toStdString();
        // The literal is split after \xBC because a hex escape takes in every hex digit that
        // follows. Joined to "ber.run" it would also swallow the b and the e. The name with \xA9
        // before "mote" needs no split, since m is not a hex digit.
        EXPECT_EQ(QString(reader.m_compatibility.GetNewFileName()),
            QString::fromUtf8("\xC3\xBC"
                              "ber.run"));
        // This address already ended in a slash in the description and comes back with one, not
        // two.
        EXPECT_EQ(QString(reader.m_compatibility.GetNewUrl()), QString::fromUtf8("http://h/caf\xC3\xA9/"));
        EXPECT_EQ(QString(reader.m_compatibility.GetArguments()), QString::fromUtf8("--n\xC3\xBC"));
    }

    TextReader reader;
    const QByteArray unknown
        = "<?xml version=\"1.0\" encoding=\"x-none-such\"?>" + in(remote, "\xFC", "\xE9");
    // The encoding name is unknown to the decoder, so the text is refused instead of being read
    // under a guess, and the message repeats the name so the cause can be found.
    EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA(unknown.constData(), unknown.size())));
    EXPECT_TRUE(reader.ErrorString().contains(QStringLiteral("x-none-such")))
        << reader.ErrorString().toStdString();
    EXPECT_FALSE(reader.m_remoteRead);

    // Latin-1 bytes that claim to be UTF-8, or claim nothing: refused, not cut.
    for (const QByteArray& head :
        { QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QByteArray() }) {
        TextReader mislabelled;
        // The byte FC cannot occur in UTF-8, so the install file name makes the text undecodable.
        // E9 80 80 is a well-formed three-byte sequence and would pass, which leaves FC as the
        // reason for the refusal.
        const QByteArray bytes = head + in(remote, "\xFC\x80\x80", "\xE9\x80\x80");
        EXPECT_FALSE(mislabelled.ParseRemoteXml(CAtlStringA(bytes.constData(), bytes.size())));
        EXPECT_TRUE(mislabelled.ErrorString().contains(QStringLiteral("not in the encoding it declares")))
            << mislabelled.ErrorString().toStdString();
        EXPECT_FALSE(mislabelled.m_remoteRead);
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
    // At this point the file does not exist yet, and neither a missing file nor a null path marks
    // the machine.
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(file.constData()));
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(nullptr));
    {
        // The inner block closes the file before it is checked. Nothing is written to it: an empty
        // file is enough, because its kind and owner decide.
        QFile marker(dir.path() + QStringLiteral("/testmark.dat"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(CUpdateXmlReader::IsTestMachine(file.constData()));

    const QByteArray link = folder + "/link.dat";
    // The link points at the file that was just accepted, so a check that followed links would
    // answer true here.
    ASSERT_EQ(::symlink(file.constData(), link.constData()), 0);
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(link.constData()));
    const QByteArray subfolder = folder + "/folder.dat";
    ASSERT_EQ(::mkdir(subfolder.constData(), 0700), 0);
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(subfolder.constData()));
    const QByteArray fifo = folder + "/fifo.dat";
    // Nobody writes to this pipe, so a plain blocking open for reading would hang. The check has
    // to reject it without opening it that way.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(fifo.constData()));

    // Another user's file: only root can make one here.
    if (::geteuid() == 0) {
        // The user id 1000 stands for someone who is neither root nor the current user, who is
        // root in this branch. Giving the file back afterwards and seeing it accepted shows that
        // the owner alone made the difference.
        ASSERT_EQ(::chown(file.constData(), 1000, 1000), 0);
        EXPECT_FALSE(CUpdateXmlReader::IsTestMachine(file.constData()));
        ASSERT_EQ(::chown(file.constData(), 0, 0), 0);
        EXPECT_TRUE(CUpdateXmlReader::IsTestMachine(file.constData()));
    }
}

TEST(CUpdateXmlReader, RemoteMustComeFromTheServerSide)
{
    TextReader reader;
    // The value of Location is compared with its case: "server" is refused, while "Server" is
    // accepted elsewhere in these tests.
    EXPECT_FALSE(reader.ParseRemoteXml(
        CAtlStringA("<U Location=\"server\"><Product UpdateVersion=\"2.0.0.0\"/></U>")));
    EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA("<U><Product UpdateVersion=\"2.0.0.0\"/></U>")));
    EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA("<U Location=\"Server\"><Other/></U>")));
    EXPECT_FALSE(reader.IsUpdateAvailable());
}

TEST(CSelfUpdate, DownloadAddressIgnoresTrailingSeparators)
{
    // None, one or several trailing separators, a backslash included, lead to the same address
    // with exactly one slash before the file name.
    for (const wchar_t* folder : { L"http://h/u", L"http://h/u/", L"http://h/u\\", L"http://h/u//" }) {
        EXPECT_EQ(QString(CSelfUpdate::MakeDownloadAddress(CAtlString(folder), CAtlString(L"f.run"))),
            QStringLiteral("http://h/u/f.run"));
    }
}

// Serves "http://updates.test/<name>" from a folder, as a fresh temporary
// file, keeping the cap as a real downloader does; records what each
// download was allowed.
class FolderDownloader : public IDownloader {
public:
    explicit FolderDownloader(QString folder)
        : m_folder(std::move(folder))
    {
    }
    // Nothing goes over a network here, so a proxy has no meaning and the handler is dropped.
    void SetProxyHandler(boost::shared_ptr<ProxyHandlerBase>) override { }
    COrvanFilePath DownloadFile(const CAtlString& url, const Limits& limits) override
    {
        const QString address = QString(url);
        // Logged before the checks below, so refused requests count too. Tests that expect a
        // single request rely on this.
        requests.push_back({ address, limits });
        // Cleared at the start, so that a successful download does not report the error of an
        // earlier one.
        m_error.clear();
        const QString prefix = QStringLiteral("http://updates.test/");
        const QString source = m_folder + QLatin1Char('/') + address.mid(prefix.size());
        if (!address.startsWith(prefix) || !QFileInfo(source).isFile()) {
            m_error = QStringLiteral("404");
            return COrvanFilePath();
        }
        // A limit of zero or less means no limit. A file of exactly maxBytes passes, which the
        // updater needs because it asks for the signed size as the cap.
        if (limits.maxBytes > 0 && QFileInfo(source).size() > limits.maxBytes) {
            m_error = QStringLiteral("too large");
            return COrvanFilePath();
        }
        const QString copy = QDir::tempPath() + QStringLiteral("/download-%1").arg(++m_count);
        // The counter starts again with each downloader, so a copy from an earlier one may still
        // have this name. QFile::copy does not overwrite, so the old file has to go first.
        QFile::remove(copy);
        if (!QFile::copy(source, copy))
            return COrvanFilePath();
        // The updater gets a copy and not the served file, so it may move or delete it without
        // changing what the server offers next.
        return COrvanFilePath(CAtlString(copy));
    }
    QString ErrorString() const override { return m_error; }

    struct Request {
        QString address;
        Limits limits;
    };
    // Kept in the order of the calls, so a test can check both which file was asked for first and
    // the limits it was given.
    std::vector<Request> requests;

private:
    QString m_folder;
    QString m_error;
    int m_count = 0;
};

// An Ed25519 key pair made for the test; the public half in PEM at path.
class TestKey {
public:
    // The pair is owned by this object and freed in the destructor, and nothing but the public
    // half is written out. A new object means a new pair, which is how a test gets a signature by
    // the wrong key.
    TestKey()
        : key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
    {
    }
    ~TestKey() { EVP_PKEY_free(key); }
    bool writePublic(const QString& path) const
    {
        FILE* f = fopen(QFile::encodeName(path).constData(), "w");
        if (!f)
            return false;
        const bool written = PEM_write_PUBKEY(f, key) == 1;
        // fclose stands first so that the file is closed even when writing failed. Its result
        // counts as well, because buffered data may reach the disc only at that moment.
        return fclose(f) == 0 && written;
    }
    QByteArray sign(const QByteArray& data) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Goes in as the room in the buffer and comes back as the length written. An Ed25519
        // signature has 64 bytes.
        size_t length = 64;
        QByteArray signature(64, '\0');
        // The digest argument stays null because Ed25519 does its own hashing. For the same reason
        // the data is signed in one call and not piece by piece.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        EVP_MD_CTX_free(ctx);
        return signature.left(int(length));
    }

private:
    EVP_PKEY* key;
};

// The manifest a release of these bytes carries.
CUpdateManifest manifestFor(
    const QByteArray& bytes, const QString& version, const QString& file, const QString& argument = QString())
{
    // Size and hash are both taken from the given bytes, so the manifest fits them by
    // construction. A test creates a mismatch by serving other bytes or by passing another
    // version, name or argument.
    CUpdateManifest manifest;
    manifest.version = version;
    manifest.fileName = file;
    manifest.size = bytes.size();
    manifest.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    manifest.argument = argument;
    return manifest;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty server folder and
// its own key pair. The public key lies in a second folder, apart from the files that are served.
class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isValid());
        ASSERT_TRUE(keys.isValid());
        keyPath = keys.filePath(QStringLiteral("update-key.pem"));
        ASSERT_TRUE(key.writePublic(keyPath));
    }

    // The signature is made over exactly the bytes of SignedText and then attached to that same
    // text. The key is a parameter so that a manifest can also be signed by a stranger.
    QByteArray signedManifest(const CUpdateManifest& manifest, const TestKey& by) const
    {
        const QByteArray text = manifest.SignedText();
        return CUpdateManifest::WithSignature(text, by.sign(text));
    }
    void serve(const QString& name, const QByteArray& bytes)
    {
        // Opening for writing empties an existing file, so serving a name again replaces it. The
        // bytes are on disc when the function returns, because the destructor of QFile flushes and
        // closes.
        QFile file(server.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A release of the payload as version 9.0.0.0, correctly signed.
    void release(const QByteArray& bytes, const CUpdateManifest& manifest)
    {
        serve(QStringLiteral("setup.run"), bytes);
        // The manifest is served beside the file under the file's name with ".sig" added, which is
        // where the updater looks for it.
        serve(QStringLiteral("setup.run.sig"), signedManifest(manifest, key));
    }
    // An updater for installed version 1.4.0.0 whose offer is 9.0.0.0 "setup.run".
    void prepare(CSelfUpdate& update)
    {
        // The offer is written straight into the default one, without parsing any XML, so no
        // version range plays a part. Call this before changing the key path or the offer, since
        // it sets them again.
        update.SetPublicKeyPath(CAtlString(keyPath));
        downloader = new FolderDownloader(server.path());
        update.m_downloader.reset(downloader);
        update.m_compatibility.m_currentVersion = CAtlString(L"1.4.0.0");
        update.m_compatibility.m_default.m_updateVersion = CAtlString(L"9.0.0.0");
        update.m_compatibility.m_default.m_url = CAtlString(L"http://updates.test/");
        update.m_compatibility.m_default.m_fileName = CAtlString(L"setup.run");
    }
    // For tests that take the offer as it is. Those that change it call the two steps themselves,
    // because the change has to fall between them.
    bool download(CSelfUpdate& update)
    {
        prepare(update);
        return update.DownloadUpdate();
    }

    QTemporaryDir server;
    QTemporaryDir keys;
    QString keyPath;
    TestKey key;
    // Valid as long as the updater passed to the last prepare lives. Afterwards it must not be
    // read.
    FolderDownloader* downloader = nullptr; // owned by the updater
    // A script of 23 bytes; the size cases below are built around this number.
    const QByteArray payload = QByteArray("#!/bin/sh\necho updated\n");
};

TEST_F(SelfUpdateTest, SignedUpdateIsKeptPrivateAndExecutable)
{
    release(payload, manifestFor(payload, "9.0.0.0", "setup.run", "--updated"));
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    prepare(update);
    // The offer has to announce the same argument as the manifest that was signed. What the test
    // then reads back is the verified one.
    update.m_compatibility.m_default.m_arguments = CAtlString(L"--updated");
    update.m_compatibility.m_default.m_size = CAtlString(QString::number(payload.size()));
    ASSERT_TRUE(update.DownloadUpdate()) << update.ErrorString().toStdString();
    EXPECT_TRUE(update.m_downloaded);
    EXPECT_EQ(update.GetVerifiedArgument(), QStringLiteral("--updated"));
    const QString path = QString(update.m_downloadedFile);
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask includes the set-user, set-group and sticky bits, so the mode must be 0700 and
    // nothing more. For the folder it is enough that group and others have no rights.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(path).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    // The manifest first, then the file, each within its bounds: the file
    // no larger than the signed size, in a time that grows with it.
    ASSERT_EQ(downloader->requests.size(), 2u);
    EXPECT_EQ(downloader->requests[0].address, QStringLiteral("http://updates.test/setup.run.sig"));
    // One mebibyte and one minute bound the manifest, whose size is not known beforehand.
    EXPECT_EQ(downloader->requests[0].limits.maxBytes, 1 << 20);
    EXPECT_EQ(downloader->requests[0].limits.deadlineMs, 60000);
    EXPECT_EQ(downloader->requests[1].address, QStringLiteral("http://updates.test/setup.run"));
    EXPECT_EQ(downloader->requests[1].limits.maxBytes, payload.size());
    EXPECT_EQ(downloader->requests[1].limits.deadlineMs, update.UpdateDeadlineMs(payload.size()));
    // One minute plus one second for each 16384 bytes: 16384 * 100 bytes give 100 seconds on top,
    // so 160000 ms in all.
    EXPECT_EQ(update.UpdateDeadlineMs(16384 * 100), 60000 + 100000);

    // A later download that fails verification replaces the earlier one:
    // nothing counts as downloaded any more.
    serve(QStringLiteral("setup.run.sig"), QByteArray(64, 'x'));
    EXPECT_FALSE(update.DownloadUpdate());
    EXPECT_FALSE(update.m_downloaded);
    EXPECT_TRUE(update.m_downloadedFile.IsEmpty());
    EXPECT_TRUE(update.GetVerifiedArgument().isEmpty());
    // The path was saved before the second call, since m_downloadedFile is empty by now. The
    // earlier file itself has to be gone, not just the record of it.
    EXPECT_FALSE(QFile::exists(path));
}

// What the signature covers decides: a genuine old release replayed under
// a newer offer, an argument or size the release was not signed with, a
// file that is not the signed one, and every broken signature are refused,
// and nothing of them stays behind.
TEST_F(SelfUpdateTest, OnlyWhatTheManifestVouchesForIsKept)
{
    QByteArray tampered = payload;
    // Turns "#!/bin/sh" into "#!/Xin/sh". The length stays at 23 bytes, so the size check passes
    // and the hash has to find the change.
    tampered[3] = 'X';
    const TestKey other;
    const QByteArray good = signedManifest(manifestFor(payload, "9.0.0.0", "setup.run"), key);
    // Cuts the end off the signature but closes the line again, so the manifest still ends like a
    // whole one.
    QByteArray truncated = good;
    truncated.chop(20);
    truncated += '\n';
    QByteArray twoSignatures = good + "Signature: " + key.sign("x").toBase64() + '\n';
    QByteArray extraField = manifestFor(payload, "9.0.0.0", "setup.run").SignedText() + "Mode: root\n";
    // Signed again with the extra line included, so the signature is good and the refusal has to
    // come from the unknown field.
    extraField = CUpdateManifest::WithSignature(extraField, key.sign(extraField));
    const struct {
        const char* name;
        // The manifest signs 23 bytes. The longer file has 24 and already exceeds the cap given to
        // the downloader; the shorter one has 10, passes the cap and is caught when the sizes are
        // compared.
        QByteArray served;
        QByteArray signatureFile; // empty: none served
        // What the unsigned offer claims, in contrast to the manifest. An announced "10" against
        // the signed 23 is refused, and so is "24 bytes", which is not a plain number.
        const wchar_t* offeredSize;
        const wchar_t* offeredArgument;
        // A part of the expected message. It ties each refusal to its own check, so a case cannot
        // pass because some other check happened to fail first.
        const char* reason;
    } cases[] = {
        { "modified byte", tampered, good, L"", L"", "SHA-256" },
        { "longer file", payload + "x", good, L"", L"", "Could not download the update" },
        { "shorter file", payload.left(10), good, L"", L"", "has 10 bytes" },
        { "bad signature", payload,
            CUpdateManifest::WithSignature(
                manifestFor(payload, "9.0.0.0", "setup.run").SignedText(), QByteArray(64, 'x')),
            L"", L"", "does not verify" },
        { "another key", payload, signedManifest(manifestFor(payload, "9.0.0.0", "setup.run"), other), L"",
            L"", "does not verify" },
        { "truncated signature", payload, truncated, L"", L"", "" },
        { "missing signature", payload, QByteArray(), L"", L"", "Could not download the update's signature" },
        { "bytes signature of old", payload, key.sign(payload), L"", L"", "holds no signature" },
        { "another file", payload, signedManifest(manifestFor(payload, "9.0.0.0", "other.run"), key), L"",
            L"", "other.run" },
        { "old release replayed", payload, signedManifest(manifestFor(payload, "1.0.0.0", "setup.run"), key),
            L"", L"", "not newer" },
        { "installed version again", payload,
            signedManifest(manifestFor(payload, "1.4.0.0", "setup.run"), key), L"", L"", "not newer" },
        { "offer announces another version", payload,
            signedManifest(manifestFor(payload, "5.0.0.0", "setup.run"), key), L"", L"",
            "the offer announces 9.0.0.0" },
        { "unsigned argument", payload, good, L"", L"--anything-the-network-says", "argument" },
        { "argument dropped", payload,
            signedManifest(manifestFor(payload, "9.0.0.0", "setup.run", "--signed"), key), L"", L"",
            "argument" },
        { "announced size wrong", payload, good, L"10", L"", "announces 10 bytes" },
        { "announced size not a number", payload, good, L"24 bytes", L"", "announces" },
        { "two signatures", payload, twoSignatures, L"", L"", "goes on after" },
        { "unknown field", payload, extraField, L"", L"", "unknown field" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the manifest of the previous case. Without this, the case that serves none would
        // find the old one and test something else.
        QFile::remove(server.filePath(QStringLiteral("setup.run.sig")));
        serve(QStringLiteral("setup.run"), c.served);
        if (!c.signatureFile.isEmpty())
            serve(QStringLiteral("setup.run.sig"), c.signatureFile);
        // Folders are listed as well as files, because an update is kept in a folder of its own.
        // The fixture's two folders are there both times and cancel out.
        const QStringList before = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
        prepare(update);
        update.m_compatibility.m_default.m_size = CAtlString(c.offeredSize);
        update.m_compatibility.m_default.m_arguments = CAtlString(c.offeredArgument);
        EXPECT_FALSE(update.DownloadUpdate());
        EXPECT_FALSE(update.m_downloaded);
        EXPECT_TRUE(update.m_downloadedFile.IsEmpty());
        EXPECT_TRUE(update.GetVerifiedArgument().isEmpty());
        EXPECT_FALSE(update.ErrorString().isEmpty());
        EXPECT_TRUE(update.ErrorString().contains(QString::fromUtf8(c.reason)))
            << update.ErrorString().toStdString();
        // Nothing of the refused download stays behind.
        EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // A manifest that does not hold: the update itself is never fetched.
        if (std::string(c.name) != "modified byte" && std::string(c.name) != "longer file"
            && std::string(c.name) != "shorter file") {
            // The one request is for the manifest. In the three excepted cases the manifest is
            // good and the file is not, so the file has to be requested before that can be
            // noticed.
            EXPECT_EQ(downloader->requests.size(), 1u);
        }
    }
}

TEST_F(SelfUpdateTest, AMissingKeyOrAFolderInItsPlaceRefusesEveryUpdate)
{
    // Payload and manifest are in order, so the key path is the sole reason for the refusals.
    release(payload, manifestFor(payload, "9.0.0.0", "setup.run"));
    const QString folder = keys.filePath(QStringLiteral("folder.pem"));
    // A folder exists under the given name but holds no key, and it has to give the same message
    // as a path with nothing there.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : { keys.filePath(QStringLiteral("none.pem")), folder }) {
        SCOPED_TRACE(path.toStdString());
        const QStringList before = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
        prepare(update);
        // Has to follow prepare, which sets the path of the good key.
        update.SetPublicKeyPath(CAtlString(path));
        EXPECT_FALSE(update.DownloadUpdate());
        EXPECT_TRUE(update.ErrorString().contains(QStringLiteral("is missing")))
            << update.ErrorString().toStdString();
        EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

// The server's file names never leave the private folder nor read as options.
TEST_F(SelfUpdateTest, FileNamesStayPlainNamesInThePrivateFolder)
{
    const struct {
        const char* name;
        const char* folder; // the offer's address, below the served folder
        const char* local; // the name in the private folder
    } cases[] = {
        { "../../setup.run", "x/y/", "setup.run" },
        { "-rf", "", "-rf" },
    };
    // The address ending in x/y/../../setup.run maps to the same path below the served folder, and
    // the system resolves ".." only through folders that exist. Without x/y the file would not be
    // found.
    QDir(server.path()).mkpath(QStringLiteral("x/y"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        serve(QFileInfo(name).fileName(), payload);
        // The file is served under its plain name, but the manifest carries the name in full,
        // since it has to match the one in the offer.
        serve(
            QFileInfo(name).fileName() + ".sig", signedManifest(manifestFor(payload, "9.0.0.0", name), key));
        CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
        prepare(update);
        update.m_compatibility.m_default.m_fileName = CAtlString(name);
        update.m_compatibility.m_default.m_url
            = CAtlString(QStringLiteral("http://updates.test/") + c.folder);
        ASSERT_TRUE(update.DownloadUpdate()) << update.ErrorString().toStdString();
        const QFileInfo path(QString(update.m_downloadedFile));
        // An absolute path begins with a slash, so even the file named "-rf" cannot be taken for
        // an option when the path is passed to a program.
        EXPECT_TRUE(path.isAbsolute());
        EXPECT_EQ(path.fileName(), QString::fromUtf8(c.local));
        EXPECT_TRUE(path.path().startsWith(QDir(QDir::tempPath()).absolutePath() + "/mosaiq-update-"));
    }
}

// A started update keeps its folder; the folders of updates started long
// ago go with the next check, nothing else does.
TEST_F(SelfUpdateTest, FoldersOfOldUpdatesGoWithTheNextCheck)
{
    const QString temp = QDir(QDir::tempPath()).absolutePath();
    // Each name tests one condition. The first has the prefix and is old, the second has the
    // prefix but is new, and the third is old but has an s where the prefix ends in a hyphen. The
    // fourth has the prefix and is old, but is a link.
    const QString old = temp + "/mosaiq-update-OLD123";
    const QString recent = temp + "/mosaiq-update-NEW123";
    const QString other = temp + "/mosaiq-updates-kept";
    const QString link = temp + "/mosaiq-update-LNK123";
    // The inner folder makes them non-empty, so the old one can be removed only together with its
    // contents.
    for (const QString& folder : { old, recent, other })
        ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    ASSERT_EQ(::symlink(QFile::encodeName(old).constData(), QFile::encodeName(link).constData()), 0);
    // Two days back, for both the access and the modification time.
    const struct timespec times[2]
        = { { std::time(nullptr) - 2 * 24 * 3600, 0 }, { std::time(nullptr) - 2 * 24 * 3600, 0 } };
    // Done after the inner folders were made, because creating an entry sets the parent's
    // modification time to now.
    for (const QString& folder : { old, other })
        ASSERT_EQ(
            ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    // Dates the link itself. Without the flag the call would follow it and date the old folder a
    // second time.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, AT_SYMLINK_NOFOLLOW), 0);

    release(payload, manifestFor(payload, "9.0.0.0", "setup.run"));
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    ASSERT_TRUE(download(update)) << update.ErrorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent + "/inner"));
    EXPECT_TRUE(QFileInfo::exists(other + "/inner"));
    // The link's target is gone by now, so exists() would answer false even though the link is
    // still there. isSymLink looks at the link itself.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(QString(update.m_downloadedFile)));
    for (const QString& path : { recent, other })
        QDir(path).removeRecursively();
    QFile::remove(link);
}

TEST(CSelfUpdate, WithoutDownloaderNothingIsFetched)
{
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    EXPECT_TRUE(update.GetRemoteXmlPath().IsEmpty());
    // Without a downloader these calls return false instead of failing in some harder way, so an
    // updater that was not fully set up reports no update.
    EXPECT_FALSE(update.ReadRemoteXml());
    EXPECT_FALSE(update.DownloadUpdate());
    EXPECT_FALSE(update.IsUpdateAvailable());
    EXPECT_TRUE(QString(update.GetLocalXmlPath()).endsWith(QStringLiteral("/share/Mosaiq.xml")));
}

TEST_F(SelfUpdateTest, RemoteDescriptionIsReadAndDeleted)
{
    serve(QStringLiteral("remote.xml"), QByteArray(kRemote));
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    // Set up by hand and not with prepare, because the offer has to come from the two
    // descriptions. No key is needed, since no update is downloaded.
    downloader = new FolderDownloader(server.path());
    update.m_downloader.reset(downloader);
    // Given without a final slash. The parser adds it, and the downloader's prefix test depends on
    // it.
    ASSERT_TRUE(update.ParseLocalXml(local("1.2.0.0", "remote.xml", "http://updates.test")));
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::Files);
    ASSERT_TRUE(update.ReadRemoteXml());
    // The downloader left its copy in this folder, so equal listings mean that the reader deleted
    // it after reading.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files), before);
    EXPECT_TRUE(update.IsUpdateAvailable());
    EXPECT_EQ(QString(update.m_compatibility.GetNewFileName()), QStringLiteral("one.run"));
    ASSERT_EQ(downloader->requests.size(), 1u);
    EXPECT_EQ(downloader->requests[0].limits.maxBytes, 1 << 20);
    EXPECT_EQ(downloader->requests[0].limits.deadlineMs, 60000);
}

// Descriptions are small: one larger than the cap is refused whole, and a
// failed download says why.
TEST_F(SelfUpdateTest, DescriptionsLargerThanTheCapAreRefused)
{
    QByteArray large = QByteArray(kRemote);
    // The spaces stand before the closing tag, so the text remains well-formed XML and exceeds the
    // cap by the length of the original. Size is therefore the one reason to refuse it.
    large.insert(large.indexOf("</Updates>"), QByteArray(CUpdateXmlReader::MaxDescriptionSize, ' '));
    serve(QStringLiteral("remote.xml"), large);
    CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
    update.m_downloader.reset(new FolderDownloader(server.path()));
    ASSERT_TRUE(update.ParseLocalXml(local("1.2.0.0", "remote.xml", "http://updates.test")));
    EXPECT_FALSE(update.ReadRemoteXml());
    EXPECT_FALSE(update.IsUpdateAvailable());
    // These words come from the fake downloader, which shows that its message is passed on to the
    // caller.
    EXPECT_TRUE(update.ErrorString().contains(QStringLiteral("too large")))
        << update.ErrorString().toStdString();

    // The same cap for the local description, read from disc.
    const QString localPath = server.filePath(QStringLiteral("Mosaiq.xml"));
    // White space after the root element is allowed in XML, so here too nothing but the size is
    // wrong.
    serve(QStringLiteral("Mosaiq.xml"),
        QByteArray(local("1.2.0.0", "remote.xml", "http://updates.test").GetString())
            + QByteArray(CUpdateXmlReader::MaxDescriptionSize, ' '));
    CSelfUpdate again(CAtlString(L"Mosaiq.xml"));
    // Points the reader at the test's file in place of the installed one.
    again.m_localXmlPath = CAtlString(localPath);
    EXPECT_FALSE(again.ReadLocalXml());
    EXPECT_TRUE(again.ErrorString().contains(QStringLiteral("larger than")))
        << again.ErrorString().toStdString();
    // The same updater then reads the description without the padding, so an earlier refusal does
    // not stick to it.
    serve(QStringLiteral("Mosaiq.xml"),
        QByteArray(local("1.2.0.0", "remote.xml", "http://updates.test").GetString()));
    EXPECT_TRUE(again.ReadLocalXml()) << again.ErrorString().toStdString();
}

} // namespace
