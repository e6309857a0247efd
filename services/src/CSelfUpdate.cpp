/*
 * Downloads a program update and keeps it only if it agrees with both the offer and a signed
 * manifest. The constructor derives the paths of the local description and the public key from the
 * program's folder, and GetRemoteXmlPath fetches the remote description. DownloadUpdate takes the
 * offer from m_compatibility, fetches and compares the manifest, then fetches the update and
 * checks it in a private folder. Both need a downloader to be set first; failures leave their
 * reason in m_error.
 */
#include "CSelfUpdate.h"

#include "FileAge.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

CSelfUpdate::CSelfUpdate(const CAtlString& descriptionFileName)
    : m_localXmlPath(descriptionFileName)
{
    COrvanDirectoryPath folder { CAtlString(QCoreApplication::applicationDirPath()) };
    const COrvanDirectoryPath executableFolder = folder;
    // For a program in /opt/app/bin this gives /opt/app/share for the description and
    // /opt/app/share/mosaiq for the key. Without a parent folder the description name stays as
    // passed in, and the key is looked for beside the program.
    if (folder.RemoveLastSubdirectoryFromPath()) {
        COrvanDirectoryPath share = folder;
        share.AddDirectoryToPath(CAtlString(L"share"));
        m_localXmlPath = share.CreateFilePath(descriptionFileName).GetFilePathString();
        share.AddDirectoryToPath(CAtlString(L"mosaiq"));
        m_publicKeyPath = share.CreateFilePath(CAtlString(L"update-key.pem")).GetFilePathString();
    } else {
        m_publicKeyPath = executableFolder.CreateFilePath(CAtlString(L"update-key.pem")).GetFilePathString();
    }
}

CSelfUpdate::~CSelfUpdate() = default;

CAtlString CSelfUpdate::MakeDownloadAddress(CAtlString folder, const CAtlString& fileName)
{
    // Trailing slashes go first, then trailing backslashes, so "files/" and "files" both give
    // "files/name".
    folder.TrimRight(L'/');
    folder.TrimRight(L'\\');
    return folder + L'/' + fileName;
}

qint64 CSelfUpdate::UpdateDeadlineMs(qint64 size) const
{
    const qint64 rate = m_bounds.updateMinimumRate;
    // Without a usable rate or size only the base time applies, which also avoids dividing by
    // zero.
    if (rate <= 0 || size <= 0)
        return m_bounds.updateBaseMs;
    // size is at most CUpdateManifest::MaxUpdateSize: no overflow.
    return m_bounds.updateBaseMs + size * 1000 / rate;
}

// Returns the local path of the downloaded file. An empty path means failure, with m_error already
// filled in, so callers can simply return.
QString CSelfUpdate::fetch(const CAtlString& address, const IDownloader::Limits& limits, const QString& what)
{
    const QString path = QString(m_downloader->DownloadFile(address, limits).GetFilePathString());
    if (path.isEmpty()) {
        const QString reason = m_downloader->ErrorString();
        // The three texts are filled in by one arg call. Chained calls could take a percent
        // sequence inside the address for a placeholder.
        m_error = QStringLiteral("Could not download %1 %2%3")
                      .arg(what, QString(address), reason.isEmpty() ? QStringLiteral(".") : ": " + reason);
    }
    return path;
}

CAtlString CSelfUpdate::GetRemoteXmlPath()
{
    if (!m_downloader) {
        m_error = QStringLiteral("No downloader is set.");
        return CAtlString();
    }
    return CAtlString(fetch(MakeDownloadAddress(m_remoteXmlUrl, m_remoteXmlFileName), m_bounds.description,
        QStringLiteral("the remote update description")));
}

namespace {

// An update runs from its folder, so the folder stays when it starts; a
// later check removes this user's folders of updates started long ago.
constexpr long long kUpdateFolderAge = 24 * 3600;
// Used both to create the folders and to find old ones; if the two differed, abandoned folders
// would not be cleaned up.
const char kUpdateFolderPrefix[] = "mosaiq-update-";

// At most limit bytes; more counts as a failure.
QByteArray readBounded(const QString& path, qint64 limit, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return QByteArray();
    // Asking for one byte more than allowed shows whether the file is too large without reading
    // all of it: with a limit of 100, a result of 101 bytes fails and 100 passes.
    const QByteArray bytes = file.read(limit + 1);
    *ok = file.error() == QFileDevice::NoError && bytes.size() <= limit;
    return bytes;
}

// A folder only this user can enter, so nobody can swap the update between
// its check and its start; absolute, as the update is started by its path.
QString makePrivateFolder()
{
    const QByteArray pattern
        = QFile::encodeName(QDir(QDir::tempPath()).absolutePath()) + '/' + kUpdateFolderPrefix + "XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a buffer it may
    // change.
    std::string buffer(pattern.constData());
    if (!mkdtemp(buffer.data()))
        return QString();
    return QFile::decodeName(buffer.c_str());
}

void removeOldUpdateFolders()
{
    const QString temp = QDir(QDir::tempPath()).absolutePath();
    // Six question marks stand for the six characters that mkdtemp filled in.
    const QStringList names = QDir(temp).entryList(
        QStringList { QString::fromLatin1(kUpdateFolderPrefix) + QStringLiteral("??????") },
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = temp + QLatin1Char('/') + name;
        struct stat info { };
        // lstat does not follow links, so a link with a matching name is not taken for a folder.
        // Entries of other users are left alone, and so are recent ones, whose update may still be
        // running.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::geteuid() || FileAgeSeconds(info.st_mtime) < kUpdateFolderAge)
            continue;
        QDir(path).removeRecursively();
    }
}

bool sameSize(const CAtlString& announced, qint64 size)
{
    const QString text = QString(announced);
    // Only plain digits are accepted, so signs and blanks fail. Nineteen digits is the length of
    // the largest qint64.
    bool number = !text.isEmpty() && text.size() <= 19;
    for (const QChar c : text)
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return number && text.toLongLong() == size;
}

} // namespace

void CSelfUpdate::RemovePrivateFolder()
{
    // QDir takes an empty path for the current directory, so removal must not run without a folder
    // name.
    if (!m_privateFolder.IsEmpty())
        QDir(QString(m_privateFolder)).removeRecursively();
    m_privateFolder.Empty();
}

// Compares the signed manifest with the installed version and with the offer, field by field, and
// stops at the first difference with a message. It runs before the update itself is fetched, so a
// mismatch costs only the small manifest download.
bool CSelfUpdate::matchesOffer(const CUpdateManifest& manifest, const ProductElement& offer)
{
    const CVersionString signedVersion { CAtlString(manifest.version) };
    const CVersionString& installed = m_compatibility.m_currentVersion;
    // An old release, genuine and signed, must not come back as an update.
    if (!(installed < signedVersion))
        return fail(
            QStringLiteral("The signed update is version %1, not newer than the installed version %2.")
                .arg(manifest.version, QString(CAtlString(installed))));
    // Neither version being smaller than the other means they are equal.
    if (signedVersion < offer.m_updateVersion || offer.m_updateVersion < signedVersion)
        return fail(QStringLiteral("The signed update is version %1, the offer announces %2.")
                        .arg(manifest.version, QString(CAtlString(offer.m_updateVersion))));
    if (manifest.fileName != QString(offer.m_fileName))
        return fail(QStringLiteral("The signed update is the file \"%1\", the offer names \"%2\".")
                        .arg(manifest.fileName, QString(offer.m_fileName)));
    // The offer may leave the size out; if it states one, it has to agree. The message shows at
    // most 40 characters of it, as the text comes from outside.
    if (!offer.m_size.IsEmpty() && !sameSize(offer.m_size, manifest.size))
        return fail(QStringLiteral("The offer announces %1 bytes, the signed update has %2.")
                        .arg(QString(offer.m_size).left(40), QString::number(manifest.size)));
    if (manifest.argument != QString(offer.m_arguments))
        return fail(QStringLiteral("The offer's argument is not the one the update was signed with."));
    return true;
}

bool CSelfUpdate::DownloadUpdate()
{
    // An earlier download is replaced: never report it as still there.
    m_error.clear();
    m_downloadedFile.Empty();
    m_downloaded = false;
    m_manifest = CUpdateManifest();
    RemovePrivateFolder();
    removeOldUpdateFolders();
    if (!m_downloader)
        return fail(QStringLiteral("No downloader is set."));
    const ProductElement& offer = m_compatibility.GetProductForCurrentVersion();
    const CAtlString address = MakeDownloadAddress(offer.m_url, offer.m_fileName);

    // The signed manifest first: nothing of the update is fetched before it
    // is known what the update is and how large.
    const QString manifestPath
        = fetch(address + L".sig", m_bounds.manifest, QStringLiteral("the update's signature"));
    if (manifestPath.isEmpty())
        return false;
    bool ok = false;
    const QByteArray manifestFile = readBounded(manifestPath, CUpdateManifest::MaxFileSize, &ok);
    // Removed before the result is looked at, so the temporary file goes away on failure too.
    QFile::remove(manifestPath);
    if (!ok)
        return fail(QStringLiteral("The update's signature file cannot be read or is larger than %1 bytes.")
                        .arg(CUpdateManifest::MaxFileSize));
    CUpdateManifest manifest;
    QString error;
    if (!manifest.Read(manifestFile, QString(m_publicKeyPath), error))
        return fail(error);
    if (!matchesOffer(manifest, offer))
        return false;

    const QString downloaded
        = fetch(address, { manifest.size, UpdateDeadlineMs(manifest.size) }, QStringLiteral("the update"));
    if (downloaded.isEmpty())
        return false;

    // The name comes from the server: keep only a plain file name of it.
    QString name = QFileInfo(QString(offer.m_fileName)).fileName();
    // These names would point at the folder itself or its parent instead of a file in it. An
    // offered name that ends in a slash leaves an empty name and becomes "update" too.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("update");

    const QString folder = makePrivateFolder();
    if (folder.isEmpty()) {
        QFile::remove(downloaded);
        return fail(QStringLiteral("Cannot make a private folder in %1.").arg(QDir::tempPath()));
    }
    // Remembered before the file is moved in, because RemovePrivateFolder works from this member
    // in each failure path below.
    m_privateFolder = CAtlString(folder);
    const QString target = folder + QLatin1Char('/') + name;
    // Take the bytes into the private folder first and check them there.
    ok = QFile::rename(downloaded, target) || (QFile::copy(downloaded, target) && QFile::remove(downloaded));
    if (!ok) {
        QFile::remove(downloaded);
        RemovePrivateFolder();
        return fail(QStringLiteral("Cannot move the update into %1.").arg(folder));
    }

    QFile file(target);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // The size is compared before the digest, so a file of the wrong length is refused without
    // hashing it. A file that cannot be opened or read to its end takes the same failure path.
    if (!file.open(QIODevice::ReadOnly) || file.size() != manifest.size || !digest.addData(&file)
        || digest.result() != manifest.sha256) {
        // Read before the folder is deleted, as the size decides which of the two messages is
        // given.
        const qint64 size = file.size();
        file.close();
        RemovePrivateFolder();
        if (size != manifest.size)
            return fail(QStringLiteral("The update has %1 bytes, its signed manifest states %2.")
                            .arg(size)
                            .arg(manifest.size));
        return fail(QStringLiteral("The update's SHA-256 digest is not the signed one."));
    }
    file.close();

    // Gives the owner alone read, write and execute rights. It comes after the digest check, so a
    // file that failed it is not made executable here.
    if (::chmod(QFile::encodeName(target).constData(), S_IRWXU) != 0) {
        RemovePrivateFolder();
        return fail(QStringLiteral("Cannot make %1 executable.").arg(target));
    }
    // Set only now that each step has succeeded. All earlier returns leave the cleared state from
    // the start of the method, with m_downloaded false and no file name.
    m_manifest = manifest;
    m_downloadedFile = CAtlString(target);
    m_downloaded = true;
    return true;
}
