#include "QHttpWithResume.h"

#include "ProcessUmask.h"
#include "ResumeState.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace QtDownloader {

namespace {

constexpr qint64 ChunkSize = 65536;

QString translated(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// A count the user reads, grouped as the locale groups digits.
QString countText(qint64 count)
{
    return QLocale().toString(count);
}

int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool hasContentLength(QNetworkReply* reply)
{
    return reply->header(QNetworkRequest::ContentLengthHeader).isValid();
}

qint64 contentLength(QNetworkReply* reply)
{
    return reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

void feed(QCryptographicHash& digest, QIODevice& device)
{
    QByteArray chunk;
    for (;;) {
        chunk = device.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        digest.addData(chunk);
    }
}

// A plain file of this user with one name: what a download may resume
// into or keep. A link, a folder, a device or another user's file planted
// at the name is never written through or read as the download.
bool isOwnPlainFile(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

bool isOwnPlainFileAt(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && isOwnPlainFile(info);
}

bool entryExists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Opens the part file without following links: an existing one only when it
// is this user's plain file and no longer than the state allows (maxLength
// below 0: any length), else a new one with O_EXCL. Where something else
// stands at the name and cannot be removed, the download starts afresh
// under a new name beside it, which partPath then holds.
std::shared_ptr<QFile> openPartFile(QString& partPath, qint64 maxLength)
{
    const QByteArray name = QFile::encodeName(partPath);
    int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info { };
    if (fd >= 0
        && (::fstat(fd, &info) != 0 || !isOwnPlainFile(info)
            || (maxLength >= 0 && info.st_size > maxLength))) {
        ::close(fd);
        fd = -1;
        ::unlink(name.constData());
    } else if (fd < 0 && errno != ENOENT) {
        // A link (ELOOP) or an entry that cannot be opened: the entry goes,
        // never what it points to.
        ::unlink(name.constData());
    }
    if (fd < 0)
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    for (int attempt = 0; fd < 0 && errno == EEXIST && attempt < 100; ++attempt) {
        static thread_local std::mt19937 random { std::random_device {}() };
        const QString fresh = partPath + QLatin1Char('.') + QString::number(random(), 16);
        fd = ::open(
            QFile::encodeName(fresh).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            partPath = fresh;
    }
    if (fd < 0)
        return nullptr;
    auto part = std::make_shared<QFile>(partPath);
    if (!part->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return part;
}

// A finished download is a file like any other the user makes (a local
// source is read by others): the mode of a new file under the umask, not
// the private one it was written with. Only this user's plain file, never
// through a link.
void handOver(const QString& path)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && isOwnPlainFile(info))
        ::fchmod(fd, NewFileMode());
    ::close(fd);
}

} // namespace

QHttpWithResume::QHttpWithResume(std::shared_ptr<QNetworkAccessManager> manager, QObject* parent)
    : QObject(parent)
    , m_manager(std::move(manager))
{
    if (!m_manager)
        // Owned by the shared pointer alone: a Qt parent would delete it a
        // second time.
        m_manager = std::make_shared<QNetworkAccessManager>();
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultTimeoutMs);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &QHttpWithResume::onDeadline);
    connect(this, &QHttpWithResume::DelayedResumeRequestFinished, this,
        &QHttpWithResume::ResumeRequestFinished, Qt::QueuedConnection);
    connect(m_manager.get(), &QNetworkAccessManager::proxyAuthenticationRequired, this,
        &QHttpWithResume::OnProxyAuthenticationRequired);
    connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, this,
        &QHttpWithResume::OnAuthenticationRequired);
}

QHttpWithResume::~QHttpWithResume()
{
    Q_EMIT abortDownloads();
    // The handlers of aborted replies are gone with this object; drop the
    // connections before the replies die with the manager.
    for (auto it = m_transfers.cbegin(); it != m_transfers.cend(); ++it)
        disconnect(it.key(), nullptr, it.key(), nullptr);
    m_transfers.clear();
    m_manager.reset();
}

void QHttpWithResume::SetTimeout(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

void QHttpWithResume::SetDeadline(qint64 milliseconds, qint64 bytesPerSecond)
{
    m_deadlineMs = std::max<qint64>(milliseconds, 0);
    m_deadlineRate = std::max<qint64>(bytesPerSecond, 0);
    armDeadline();
}

qint64 QHttpWithResume::allowedMs() const
{
    if (m_deadlineRate <= 0)
        return m_deadlineMs;
    const qint64 rate = m_deadlineRate;
    return m_deadlineMs + m_bytesReceived / rate * 1000 + (m_bytesReceived % rate) * 1000 / rate;
}

void QHttpWithResume::armDeadline()
{
    if (m_deadlineMs <= 0 || !m_deadlineClock.isValid() || m_pausedAt >= 0) {
        m_deadline.stop();
        return;
    }
    const qint64 allowed = allowedMs();
    const qint64 remaining = allowed - (m_deadlineClock.elapsed() - m_pausedMs);
    // A long wait comes in pieces a timer can hold; onDeadline looks again.
    m_deadline.start(int(std::clamp<qint64>(remaining, 0, INT_MAX)));
}

void QHttpWithResume::pauseDeadline()
{
    if (m_deadlineClock.isValid() && m_pausedAt < 0)
        m_pausedAt = m_deadlineClock.elapsed();
    m_deadline.stop();
}

void QHttpWithResume::resumeDeadline()
{
    if (m_pausedAt >= 0 && m_deadlineClock.isValid())
        m_pausedMs += m_deadlineClock.elapsed() - m_pausedAt;
    m_pausedAt = -1;
    armDeadline();
}

void QHttpWithResume::onDeadline()
{
    if (!m_deadlineClock.isValid() || m_deadlineMs <= 0 || m_pausedAt >= 0)
        return;
    const qint64 allowed = allowedMs();
    if (m_deadlineClock.elapsed() - m_pausedMs < allowed) {
        armDeadline();
        return;
    }
    m_errorText = translated("The download did not finish within %1 s.")
                      .arg(QLocale().toString(double(allowed) / 1000.0, 'g', 6));
    Q_EMIT abortDownloads();
}

int QHttpWithResume::GetPort(const QUrl& url)
{
    if (url.port() >= 0)
        return url.port();
    return url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
}

QString QHttpWithResume::GetErrorString() const
{
    return m_errorText.isEmpty() ? QStringLiteral("FIXME") : m_errorText;
}

QNetworkRequest QHttpWithResume::createRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QStringLiteral("Mozilla/5.0 (orvanco_QNetworkAccessManager, like Gecko)"));
    // Redirects are checked and followed here, not by Qt.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkReply* QHttpWithResume::refuse(const QString& text)
{
    m_deadline.stop();
    m_deadlineClock.invalidate();
    m_errorText = text;
    Q_EMIT DelayedResumeRequestFinished(m_refusedCounter, true, nullptr, QByteArray());
    --m_refusedCounter;
    return nullptr;
}

QNetworkReply* QHttpWithResume::Get(
    const QUrl& url, std::shared_ptr<QBuffer> buffer, const Decoders& decoders, Hash::Algorithm algorithm)
{
    ResetErrorStatus();
    if (m_internetAccessBlocked)
        return refuse(translated("Internet access is disabled by the system administrator."));
    if (!buffer)
        return refuse(
            translated("No buffer to download %1 into.").arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    buffer->close();
    buffer->setData(QByteArray());
    buffer->open(QIODevice::ReadWrite);

    QNetworkRequest request = createRequest(url);
    auto record = std::make_shared<ManagedId>();
    record->output = buffer;
    record->buffer = buffer;
    record->url = url;
    record->decoders = decoders;
    record->algorithm = algorithm;
    return start(request, record);
}

QNetworkReply* QHttpWithResume::ResumeGet(
    const QUrl& url, const QString& targetPath, const Decoders& decoders, Hash::Algorithm algorithm)
{
    ResetErrorStatus();
    if (m_internetAccessBlocked)
        return refuse(translated("Internet access is disabled by the system administrator."));

    const QString target = QFileInfo(targetPath).absoluteFilePath();
    const QString partPath = target + QLatin1String(".part");
    const QString statePath = target + QLatin1String(".st");

    ResumeState state;
    ResumeState::read(statePath, state);
    if (!state.isValidFor(url)) {
        QFile::remove(statePath);
        QFile::remove(target);
        QFile::remove(partPath);
        state = ResumeState();
    }
    // A kept download counts only as this user's plain file of the length
    // the state records; anything else at its name (a planted link too)
    // goes, never what it points to.
    struct stat targetInfo { };
    const bool targetThere = ::lstat(QFile::encodeName(target).constData(), &targetInfo) == 0;
    if (targetThere && (!isOwnPlainFile(targetInfo) || state.length != qint64(targetInfo.st_size)))
        QFile::remove(target);
    if (entryExists(target) && entryExists(partPath)) {
        QFile::remove(target);
        QFile::remove(partPath);
    }

    // A part longer than the state's whole file is not a start of it.
    QString partName = partPath;
    auto part = openPartFile(partName, state.length > 0 ? state.length : -1);
    if (!part)
        return refuse(translated("Unable to open %1 for writing.").arg(partPath));

    QNetworkRequest request = createRequest(url);
    qint64 resumedLength = 0;
    if (isOwnPlainFileAt(target)) {
        if (!state.etag.isEmpty())
            request.setRawHeader("If-None-Match", state.etag);
        else if (!state.lastModified.isEmpty())
            request.setRawHeader("If-Modified-Since", state.lastModified);
    } else if (part->size() > 0) {
        resumedLength = state.length;
        request.setRawHeader("Range", "bytes=" + QByteArray::number(part->size()) + '-');
        if (!state.etag.isEmpty())
            request.setRawHeader("If-Range", state.etag);
        else if (!state.lastModified.isEmpty())
            request.setRawHeader("If-Range", state.lastModified);
    }

    auto record = std::make_shared<ManagedId>();
    record->output = part;
    record->partFile = part;
    record->partPath = partName;
    record->target = target;
    record->url = url;
    record->decoders = decoders;
    record->algorithm = algorithm;
    record->stateLength = resumedLength;
    return start(request, record);
}

QNetworkReply* QHttpWithResume::start(const QNetworkRequest& prepared, const Record& record)
{
    QNetworkRequest request = prepared;
    QStringList codings;
    for (const auto& decoder : record->decoders) {
        if (!decoder)
            continue;
        for (const QString& name : decoder->GetEncodings()) {
            if (!name.isEmpty() && !codings.contains(name))
                codings.append(name);
        }
    }
    // Left without the header, Qt would offer gzip and deflate and inflate
    // whatever arrives, without a limit; the body is stored as sent.
    request.setRawHeader("Accept-Encoding",
        codings.isEmpty() ? QByteArray("identity") : codings.join(QLatin1String(", ")).toLatin1());
    if (record->algorithm != Hash::None)
        record->digest = std::make_shared<QCryptographicHash>(Hash::toQAlgorithm(record->algorithm));

    QNetworkReply* reply = m_manager->get(request);
    record->firstReply = reply;

    connect(this, &QHttpWithResume::abortDownloads, reply, &QNetworkReply::abort);
    connect(&m_timer, &QTimer::timeout, reply, [this, reply]() {
        const double seconds = m_timer.interval() / 1000.0;
        m_errorText
            = translated("The server stopped answering after %1 s.").arg(QLocale().toString(seconds, 'g', 3));
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, reply, [this, reply, record]() {
        const QByteArray hashValue = record->digest ? record->digest->result() : QByteArray();
        httpRequestFinished(reply, reply->error() != QNetworkReply::NoError, hashValue);
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply,
        [this, reply]() { httpResponseHeaderReceived(reply); });
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply, record]() { readBody(reply, record); });
    connect(reply, &QNetworkReply::sslErrors, this, &QHttpWithResume::onSslErrors);

    httpRequestStarted(reply);
    m_transfers.insert(reply, record);
    // The clock runs on over the redirects and restarts of one transfer.
    if (!m_deadlineClock.isValid()) {
        m_deadlineClock.start();
        m_pausedMs = 0;
        m_pausedAt = -1;
    }
    armDeadline();
    return reply;
}

void QHttpWithResume::httpRequestStarted(QNetworkReply*)
{
    m_timer.start();
    m_bytesReceived = 0;
}

void QHttpWithResume::readBody(QNetworkReply* reply, const Record& record)
{
    // A progress receiver may abort the reply, which finishes it at once.
    while (reply->isOpen()) {
        const QByteArray chunk = reply->read(ChunkSize);
        if (chunk.size() < 1)
            break;
        if (!record->storeBody) {
            // Still a sign of life for the time-out.
            m_timer.start();
            continue;
        }
        // Nothing beyond the cap reaches the file or the buffer.
        if (beyondCap(m_resumeOffset + m_bytesReceived + chunk.size())) {
            stopTooLarge(reply, record, false);
            break;
        }
        if (record->output)
            record->output->write(chunk);
        if (record->digest)
            record->digest->addData(chunk);
        m_bytesReceived += chunk.size();
        httpDataReadProgress(m_bytesReceived, hasContentLength(reply) ? contentLength(reply) : 0);
    }
}

void QHttpWithResume::stopTooLarge(QNetworkReply* reply, const Record& record, bool queued)
{
    record->storeBody = false;
    record->tooLarge = true;
    record->failure = translated("The download is larger than %1 bytes.").arg(m_maxBytes);
    // From inside the reply's header signal the abort waits for the event
    // loop; what arrives meanwhile is not stored.
    if (queued)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    else
        reply->abort();
}

void QHttpWithResume::httpDataReadProgress(qint64 done, qint64 total)
{
    m_timer.start();
    armDeadline();
    Q_EMIT ResumeDataReadProgress(done + m_resumeOffset, total + m_resumeOffset);
}

void QHttpWithResume::onSslErrors(const QList<QSslError>& errors)
{
    if (!errors.isEmpty())
        m_errorText = errors.first().errorString();
}

QNetworkProxy QHttpWithResume::configuredProxy() const
{
    const QNetworkProxy own = m_manager->proxy();
    return own.type() == QNetworkProxy::DefaultProxy ? QNetworkProxy::applicationProxy() : own;
}

bool QHttpWithResume::isSameProxy(const QNetworkProxy& asking, const QNetworkProxy& proxy)
{
    return !asking.hostName().isEmpty() && asking.port() != 0
        && asking.hostName().compare(proxy.hostName(), Qt::CaseInsensitive) == 0
        && asking.port() == proxy.port();
}

void QHttpWithResume::OnProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    // Qt asks here too when the server at the far end of a CONNECT tunnel
    // answers 407, naming no proxy: the proxy's credentials must not go
    // there. Left unanswered, the request fails.
    if (!isSameProxy(proxy, configuredProxy())) {
        const QString host = m_transfers.size() == 1 ? m_transfers.firstKey()->url().host() : QString();
        m_errorText
            = translated("The server %1 asked for proxy credentials; they are sent only to the proxy.")
                  .arg(host.isEmpty() ? QStringLiteral("?") : host);
        return;
    }
    m_timer.stop();
    pauseDeadline();
    Q_EMIT ProxyAuthenticationRequired(proxy, authenticator);
    resumeDeadline();
    m_timer.start();
}

void QHttpWithResume::OnAuthenticationRequired(QNetworkReply* response, QAuthenticator* authenticator)
{
    m_timer.stop();
    pauseDeadline();
    const QUrl url = response->url();
    // The port the request really went to, so the user sees which server asks.
    Q_EMIT AuthenticationRequired(url.host(QUrl::FullyDecoded), quint16(GetPort(url)), authenticator);
    resumeDeadline();
    m_timer.start();
}

void QHttpWithResume::httpResponseHeaderReceived(QNetworkReply* resp)
{
    m_resumeOffset = 0;
    if (resp->operation() != QNetworkAccessManager::GetOperation)
        return;
    const auto found = m_transfers.constFind(resp);
    if (found == m_transfers.cend())
        return;
    const Record record = found.value();
    const int status = statusOf(resp);
    record->storeBody = record->partFile ? (status >= 200 && status < 300) : !(status >= 300 && status < 400);

    switch (status) {
    case 200:
        if (!record->partFile)
            break;
        QFile::remove(record->target);
        if (hasContentLength(resp)) {
            ResumeState state;
            state.etag = resp->rawHeader("ETag");
            state.url = ResumeState::encodedUrl(record->url);
            state.length = contentLength(resp);
            state.lastModified = resp->rawHeader("Last-Modified");
            state.write(record->target + QLatin1String(".st"));
        }
        record->partFile->resize(0);
        record->partFile->seek(0);
        break;
    case 206: {
        // A part is only ever taken as the continuation of what is stored.
        if (!resp->request().hasRawHeader("Range")) {
            record->storeBody = false;
            record->failure
                = translated("The server sent only part of the file, though the whole file was asked for.");
            break;
        }
        QIODevice* device = record->output.get();
        if (!device || device->isSequential())
            break;
        const qint64 size = device->size();
        // Appending at another offset than the server's would corrupt the file.
        const ResumeState::ContentRange range = ResumeState::contentRange(resp->rawHeader("Content-Range"));
        if (record->partFile && range.first != size) {
            record->storeBody = false;
            record->failure
                = translated("The server resumed at byte %1, expected byte %2.").arg(range.first).arg(size);
            break;
        }
        // The whole file must be the one the stored part began: the length
        // the first answer gave.
        const qint64 total = range.total >= 0 ? range.total : record->stateLength;
        if (total <= 0) {
            record->storeBody = false;
            record->failure = translated("The server resumed a file of unknown length.");
            break;
        }
        if (record->stateLength > 0 && total != record->stateLength) {
            record->storeBody = false;
            record->failure = translated("The server resumed a file of %1 bytes, expected %2 bytes.")
                                  .arg(countText(total), countText(record->stateLength));
            break;
        }
        record->expectedSize = total;
        m_resumeOffset = size;
        if (record->digest) {
            device->seek(0);
            feed(*record->digest, *device);
        }
        device->seek(size);
        break;
    }
    case 304:
        // Not modified since what? Without a validator there is nothing to keep.
        if (!resp->request().hasRawHeader("If-None-Match")
            && !resp->request().hasRawHeader("If-Modified-Since")) {
            record->failure
                = translated("The server answered 304 Not Modified, but there was no copy to compare.");
            break;
        }
        record->notModified = true;
        if (record->digest) {
            record->digest->reset();
            QFile target(record->target);
            if (target.open(QIODevice::ReadOnly))
                feed(*record->digest, target);
        }
        break;
    case 416:
        if (record->digest)
            record->digest->reset();
        if (record->restartCount > 0)
            break;
        ++record->restartCount;
        {
            QString path = record->url.path(QUrl::FullyEncoded);
            record->pendingRedirect = path.isEmpty() ? QStringLiteral("/") : path;
        }
        break;
    default:
        if (status >= 300 && status < 400)
            handleRedirect(resp, record, status);
        break;
    }
    // The whole file as announced: a resumed part counts with what is stored.
    if (record->storeBody && record->failure.isEmpty()) {
        const qint64 announced = record->expectedSize >= 0 ? record->expectedSize
            : hasContentLength(resp)                       ? contentLength(resp)
                                                           : -1;
        if (beyondCap(announced))
            stopTooLarge(resp, record, true);
    }
}

void QHttpWithResume::handleRedirect(QNetworkReply* reply, const Record& record, int status)
{
    if (record->digest)
        record->digest->reset();
    const QString target
        = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString(QUrl::FullyEncoded);
    const bool followable = status == 301 || status == 302 || status == 303 || status == 307;
    if (!followable) {
        record->failure = translated("The server answered %1, which is not followed.").arg(status);
        return;
    }
    if (target.isEmpty()) {
        record->failure = translated("The server answered %1 without a target.").arg(status);
        return;
    }
    if (record->redirectsFollowed.contains(target) || record->redirectsFollowed.size() >= m_redirectLimit) {
        record->failure = translated("Too many redirects, or a redirect loop, at %1.").arg(target);
        return;
    }
    const QUrl resolved = reply->url().resolved(QUrl(target, QUrl::TolerantMode));
    const QString scheme = resolved.scheme().toLower();
    const bool fromHttps = reply->url().scheme().toLower() == QLatin1String("https");
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || (fromHttps && scheme != QLatin1String("https")) || resolved.host().isEmpty()) {
        record->failure
            = translated("Redirect to %1 refused.").arg(resolved.toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    record->redirectsFollowed.append(target);
    record->pendingRedirect = target;
}

void QHttpWithResume::httpRequestFinished(QNetworkReply* response, bool error, const QByteArray& hashValue)
{
    m_timer.stop();
    disconnect(&m_timer, nullptr, response, nullptr);
    disconnect(this, &QHttpWithResume::abortDownloads, response, nullptr);
    const auto found = m_transfers.find(response);
    if (found == m_transfers.end()) {
        Q_EMIT DelayedResumeRequestFinished(FinishedId, error, response, hashValue);
        return;
    }
    const Record record = found.value();
    m_transfers.erase(found);
    if (record->partFile)
        record->partFile->close();
    if (record->buffer)
        record->buffer->close();

    // A refused redirect or resume ends the transfer even when Qt saw no error.
    if (!record->pendingRedirect.isEmpty() && record->failure.isEmpty()) {
        const QUrl next = response->url().resolved(QUrl(record->pendingRedirect, QUrl::TolerantMode));
        QNetworkReply* newReply = nullptr;
        if (record->buffer) {
            newReply = Get(next, record->buffer, record->decoders, record->algorithm);
        } else {
            QFile::remove(record->target + QLatin1String(".st"));
            QFile::remove(record->partFile ? record->partPath : record->target + QLatin1String(".part"));
            newReply = ResumeGet(next, record->target, record->decoders, record->algorithm);
        }
        Q_EMIT QNetworkReplyChanged(response, newReply);
        if (newReply) {
            const Record& successor = m_transfers[newReply];
            successor->firstReply = record->firstReply;
            successor->restartCount = record->restartCount;
            successor->redirectsFollowed = record->redirectsFollowed;
        }
        return;
    }
    finishTransfer(response, record, error, hashValue);
}

void QHttpWithResume::finishTransfer(
    QNetworkReply* response, const Record& record, bool error, const QByteArray& hashValue)
{
    m_deadline.stop();
    m_deadlineClock.invalidate();
    bool failed = error;
    if (!record->failure.isEmpty()) {
        m_errorText = record->failure;
        failed = true;
        // Too large now is too large when resumed: nothing of it stays.
        if (record->tooLarge && record->partFile) {
            QFile::remove(record->partPath);
            QFile::remove(record->target + QLatin1String(".st"));
            QFile::remove(record->target);
        }
        if (record->tooLarge && record->buffer)
            record->buffer->setData(QByteArray());
    } else if (error) {
        if (m_errorText.isEmpty())
            m_errorText = describeFailure(response);
    } else if (record->partFile) {
        if (hasContentLength(response) && m_bytesReceived != contentLength(response)) {
            // Qt reports a peer that closes early as an error or not, as
            // the timing falls: the same text either way.
            m_errorText = closedEarly(response);
            failed = true;
        } else if (record->expectedSize >= 0 && QFileInfo(record->partPath).size() != record->expectedSize) {
            // A short range: the part stays for the next attempt to resume.
            m_errorText
                = translated("Download unfinished: %1 of %2 bytes are stored.")
                      .arg(countText(QFileInfo(record->partPath).size()), countText(record->expectedSize));
            failed = true;
        } else if (record->notModified) {
            QFile::remove(record->partPath);
            handOver(record->target);
            QFile::remove(record->target + QLatin1String(".st"));
        } else {
            QFile::remove(record->target);
            handOver(record->partPath);
            if (!QFile::rename(record->partPath, record->target)) {
                m_errorText = translated("Unable to rename %1 to %2.").arg(record->partPath, record->target);
                failed = true;
            }
            // Whole now: nothing is left to resume.
            QFile::remove(record->target + QLatin1String(".st"));
        }
    }
    Q_EMIT DelayedResumeRequestFinished(FinishedId, failed, response, hashValue);
}

// Counted over the whole file, as the progress is.
QString QHttpWithResume::closedEarly(QNetworkReply* reply) const
{
    const QString done = countText(m_bytesReceived + m_resumeOffset);
    if (!hasContentLength(reply))
        return translated("The connection was closed after %1 bytes.").arg(done);
    return translated("The connection was closed after %1 of %2 bytes.")
        .arg(done, countText(contentLength(reply) + m_resumeOffset));
}

// Texts for a transfer that failed on its own; the time-out and refused
// proxy requests set theirs when they happen.
QString QHttpWithResume::describeFailure(QNetworkReply* reply) const
{
    const int status = statusOf(reply);
    switch (reply->error()) {
    case QNetworkReply::RemoteHostClosedError:
        return closedEarly(reply);
    case QNetworkReply::OperationCanceledError:
        return translated("The download was cancelled.");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return translated("The proxy wants credentials, and none it accepts were given.");
    default:
        break;
    }
    // Qt's own text for an error status names the whole address, password
    // included.
    if (status >= 400) {
        const QString reason
            = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().simplified().left(100);
        if (reason.isEmpty())
            return translated("The server answered %1.").arg(status);
        return translated("The server answered %1 %2.").arg(status).arg(reason);
    }
    return reply->errorString();
}

} // namespace QtDownloader
