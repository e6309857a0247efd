#include "CSelfUpdate.h"

#include "CUpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

CSelfUpdate::CSelfUpdate(const CAtlString& descriptionFileName)
    : m_localXmlPath(descriptionFileName)
{
    COrvanDirectoryPath folder{CAtlString(QCoreApplication::applicationDirPath())};
    const COrvanDirectoryPath executableFolder = folder;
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
    folder.TrimRight(L'/');
    folder.TrimRight(L'\\');
    return folder + L'/' + fileName;
}

CAtlString CSelfUpdate::GetRemoteXmlPath()
{
    if (!m_downloader)
        return CAtlString();
    return m_downloader->DownloadFile(MakeDownloadAddress(m_remoteXmlUrl, m_remoteXmlFileName), 1, 0)
        .GetFilePathString();
}

namespace {

QByteArray readAll(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return QByteArray();
    const QByteArray bytes = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

// A folder only this user can enter, so nobody can swap the update between
// its check and its start.
QString makePrivateFolder()
{
    const QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/mosaiq-update-XXXXXX";
    std::string buffer(pattern.constData());
    if (!mkdtemp(buffer.data()))
        return QString();
    return QString::fromLocal8Bit(buffer.c_str());
}

} // namespace

void CSelfUpdate::RemovePrivateFolder()
{
    if (!m_privateFolder.IsEmpty())
        QDir(QString(m_privateFolder)).removeRecursively();
    m_privateFolder.Empty();
}

bool CSelfUpdate::DownloadUpdate()
{
    if (!m_downloader)
        return false;
    const ProductElement& offer = m_compatibility.GetProductForCurrentVersion();
    const CAtlString address = MakeDownloadAddress(offer.m_url, offer.m_fileName);

    const QString downloaded = QString(m_downloader->DownloadFile(address, 1, 0).GetFilePathString());
    // An earlier download is replaced (its folder goes below): never report
    // it as still there.
    m_downloadedFile.Empty();
    m_downloaded = false;
    if (downloaded.isEmpty())
        return false;

    // The name comes from the server: keep only a plain file name of it.
    QString name = QFileInfo(QString(offer.m_fileName)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("update");

    RemovePrivateFolder();
    const QString folder = makePrivateFolder();
    if (folder.isEmpty()) {
        QFile::remove(downloaded);
        return false;
    }
    m_privateFolder = CAtlString(folder);
    const QString target = folder + QLatin1Char('/') + name;
    // Take the bytes into the private folder first and check them there.
    bool ok = QFile::rename(downloaded, target) || (QFile::copy(downloaded, target) && QFile::remove(downloaded));
    if (!ok) {
        QFile::remove(downloaded);
        RemovePrivateFolder();
        return false;
    }

    const QString signaturePath
        = QString(m_downloader->DownloadFile(address + L".sig", 1, 0).GetFilePathString());
    QByteArray signature;
    if (!signaturePath.isEmpty()) {
        signature = readAll(signaturePath, &ok);
        QFile::remove(signaturePath);
    }
    const QByteArray bytes = readAll(target, &ok);
    if (!ok || !CUpdateSignature::Verify(bytes, signature, QString(m_publicKeyPath))) {
        RemovePrivateFolder();
        return false;
    }

    if (::chmod(QFile::encodeName(target).constData(), S_IRWXU) != 0) {
        RemovePrivateFolder();
        return false;
    }
    m_downloadedFile = CAtlString(target);
    m_downloaded = true;
    return true;
}
