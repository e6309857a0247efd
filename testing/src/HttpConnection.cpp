/*
 * Serves HTTP/1.1 on one accepted socket, answering from the resources in the shared
 * HttpServerState. Incoming bytes gather in m_buffer; processBuffered takes one request off the
 * front, answer builds a Response and send writes its head. The body follows through pump or, when
 * paced, through the m_pace timer, and finish then goes on to the next request, closes or stalls.
 * m_busy makes pipelined requests wait and m_done ends all request handling. The state's mutex is
 * held just long enough to copy or update shared data.
 */
#include "HttpConnection.h"

#include "HttpRequestParser.h"
#include "HttpServerState.h"

#include <QLocale>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <sys/socket.h>

namespace mosaiq::test {

namespace {

using Header = QPair<QByteArray, QByteArray>;

constexpr qint64 kChunk = 64 * 1024;
// Checked before each chunk, so pump lets the socket's write buffer grow to less than this plus
// one chunk instead of queueing a large body whole.
constexpr qint64 kHighWater = 256 * 1024;
// How long the client gets to close its side after ours was shut down.
constexpr int kLingerMs = 5000;
// GMT is quoted and therefore plain text: it is written as it stands and sets no time zone when a
// date is read.
constexpr const char* kHttpDate = "ddd, dd MMM yyyy hh:mm:ss 'GMT'";

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // A resource may carry any status; clients go by the number, so a filler phrase is enough.
        return "Status";
    }
}

QByteArray httpDate(const QDateTime& t)
{
    // The C locale keeps day and month names English on any machine, and the time must be in UTC
    // before "GMT" is put behind it.
    return QLocale::c().toString(t.toUTC(), QLatin1String(kHttpDate)).toLatin1();
}

QDateTime parseHttpDate(const QByteArray& value)
{
    QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(value.trimmed()), QLatin1String(kHttpDate));
    // The parsed value counts as local time at first. This relabels the same clock reading as UTC
    // without shifting it; otherwise comparisons would be off by the machine's UTC offset.
    if (t.isValid())
        t.setTimeSpec(Qt::UTC);
    return t;
}

// The target's path, percent-decoded; origin form or absolute form (proxies).
bool targetPath(const QByteArray& target, QString& path)
{
    // Query and fragment are cut off before decoding, so "/a%20b?x=1" gives "/a b", while an
    // encoded "%3F" stays part of the path.
    QByteArray raw;
    if (target.startsWith('/')) {
        raw = target;
        const int cut = raw.indexOf('?');
        if (cut >= 0)
            raw.truncate(cut);
        const int hash = raw.indexOf('#');
        if (hash >= 0)
            raw.truncate(hash);
    } else {
        const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
        // Targets such as "*" or "host:443" have no http or https URL with a host in them and fail
        // here, which the caller answers with 400.
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return false;
        raw = url.path(QUrl::FullyEncoded).toLatin1();
        if (raw.isEmpty())
            raw = "/";
    }
    path = QUrl::fromPercentEncoding(raw);
    return true;
}

bool basicMatches(const QByteArray& header, const QByteArray& user, const QByteArray& password)
{
    const int space = header.indexOf(' ');
    // The scheme name is matched in any case. A missing header is empty, has no space and fails
    // here.
    if (space < 0 || header.left(space).compare("Basic", Qt::CaseInsensitive) != 0)
        return false;
    // Malformed Base64 yields a false result instead of being decoded with the bad characters
    // skipped. User "a" with password "b" matches "Basic YTpi".
    const auto decoded = QByteArray::fromBase64Encoding(
        header.mid(space + 1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && *decoded == user + ':' + password;
}

QByteArray opaqueTag(QByteArray tag)
{
    tag = tag.trimmed();
    return tag.startsWith("W/") ? tag.mid(2) : tag;
}

// If-None-Match uses the weak comparison: "W/" does not matter.
bool noneMatchHits(const QByteArray& header, const QByteArray& etag)
{
    // The star matches any resource that exists, even one without a tag.
    if (header.trimmed() == "*")
        return true;
    if (etag.isEmpty())
        return false;
    for (const QByteArray& candidate : header.split(',')) {
        if (opaqueTag(candidate) == opaqueTag(etag))
            return true;
    }
    return false;
}

// If-Range uses the strong comparison: a weak tag never matches.
bool ifRangeHolds(const QByteArray& header, const HttpResource& r)
{
    const QByteArray v = header.trimmed();
    if (v.startsWith("W/") || r.etag.startsWith("W/"))
        return false;
    // A leading quote marks a tag; anything else is read as a date.
    if (v.startsWith('"'))
        return !r.etag.isEmpty() && v == r.etag;
    const QDateTime date = parseHttpDate(v);
    // Compared in whole seconds, because an HTTP date carries no fractions.
    return date.isValid() && r.lastModified.isValid()
        && date.toSecsSinceEpoch() == r.lastModified.toSecsSinceEpoch();
}

// In answer these lead to the whole body with 200, a part with 206, and 416.
enum class RangeKind { Ignore, Satisfiable, Unsatisfiable };

// One byte range; anything else (several ranges, other units, bad syntax)
// is ignored, which the protocol allows, and the whole body follows.
RangeKind parseRange(const QByteArray& header, qint64 size, qint64& first, qint64& last)
{
    // Both ends are inclusive. For 1000 bytes, "bytes=0-99" gives 0 to 99, while "bytes=900-" and
    // "bytes=-100" both give 900 to 999, and "bytes=2000-" is unsatisfiable.
    const QByteArray v = header.trimmed();
    if (!v.toLower().startsWith("bytes="))
        return RangeKind::Ignore;
    const QByteArray spec = v.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    if (dash < 0 || spec.contains(','))
        return RangeKind::Ignore;
    const QByteArray a = spec.left(dash).trimmed();
    const QByteArray b = spec.mid(dash + 1).trimmed();
    const auto number = [](const QByteArray& s, qint64& out) {
        // Eighteen digits always fit into a qint64, so the conversion below cannot overflow.
        if (s.isEmpty() || s.size() > 18)
            return false;
        for (char c : s) {
            if (c < '0' || c > '9')
                return false;
        }
        out = s.toLongLong();
        return true;
    };
    if (a.isEmpty()) {
        qint64 suffix = 0;
        if (!number(b, suffix))
            return RangeKind::Ignore;
        if (suffix == 0 || size == 0)
            return RangeKind::Unsatisfiable;
        // A suffix longer than the body means all of it: "-500" of 100 bytes gives 0 to 99.
        first = std::max<qint64>(0, size - suffix);
        last = size - 1;
        return RangeKind::Satisfiable;
    }
    if (!number(a, first))
        return RangeKind::Ignore;
    if (b.isEmpty()) {
        last = size - 1;
    } else {
        // The order of the two numbers is checked before the end is cut to the size. So "200-300"
        // of 100 bytes is not taken for bad syntax but is found unsatisfiable below.
        if (!number(b, last) || last < first)
            return RangeKind::Ignore;
        last = std::min(last, size - 1);
    }
    return first < size ? RangeKind::Satisfiable : RangeKind::Unsatisfiable;
}

} // namespace

HttpConnection::HttpConnection(
    QTcpSocket* socket, bool https, std::shared_ptr<HttpServerState> state, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_https(https)
    , m_state(std::move(state))
{
    // The socket becomes a child, so it is destroyed together with this connection.
    m_socket->setParent(this);
    m_pace.setSingleShot(true);
    connect(&m_pace, &QTimer::timeout, this, &HttpConnection::onPace);
    m_linger.setSingleShot(true);
    // The client did not close in time, so the connection is cut off.
    connect(&m_linger, &QTimer::timeout, this, [this] {
        m_socket->abort();
        deleteLater();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    // The connection ends its own life here; nobody else has to delete it once the socket is
    // closed.
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A client that vanishes, or a failed TLS handshake, ends only this connection.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        // The flags are set before abort, which can emit further signals, so that slots run by
        // them find nothing left to do. Repeated deleteLater calls still lead to one deletion.
        m_done = true;
        m_busy = false;
        m_pace.stop();
        m_socket->abort();
        deleteLater();
    });
    // Bytes that arrived before the signal was connected would otherwise lie unread until more
    // came. The queued call runs only after the constructor has returned.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

void HttpConnection::onReadyRead()
{
    // Read even when m_done is set: the lingering close relies on the client's remaining bytes
    // being drained and dropped.
    const QByteArray data = m_socket->readAll();
    if (m_done)
        return;
    m_buffer += data;
    // Pipelined requests wait their turn, but not without bound.
    if (m_buffer.size() > HttpRequestParser::kMaxHeaderBytes + HttpRequestParser::kMaxBodyBytes + kChunk) {
        m_done = true;
        m_socket->abort();
        deleteLater();
        return;
    }
    if (!m_busy)
        processBuffered();
}

void HttpConnection::processBuffered()
{
    // Checked again because the call queued by finish may run after new data has already started
    // the next request.
    if (m_busy || m_done || m_buffer.isEmpty())
        return;
    const HttpRequestParser::Result parsed = HttpRequestParser::parse(m_buffer);
    // Nothing has been taken from the buffer, so the next readyRead parses again from the start of
    // the request.
    if (parsed.state == HttpRequestParser::State::Incomplete)
        return;

    HttpRequestRecord request = parsed.request;
    request.https = m_https;

    if (parsed.state == HttpRequestParser::State::Invalid) {
        // The stream cannot be trusted past a bad request: answer and close.
        m_buffer.clear();
        Response r = plain(parsed.errorStatus);
        r.after = After::Close;
        request.status = r.status;
        log(request);
        send(r, false);
        return;
    }

    // What remains is the beginning of the next pipelined request.
    m_buffer.remove(0, int(parsed.consumed));
    Response r = answer(request);
    const QByteArray connection = request.header("Connection").toLower();
    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes it unless told to keep
    // it.
    const bool wantsClose = connection.contains("close")
        || (request.version == "HTTP/1.0" && !connection.contains("keep-alive"));
    // A stalling answer is left alone, as it has to hold the connection open even if the client
    // asked for a close.
    if (wantsClose && r.after == After::KeepAlive)
        r.after = After::Close;
    request.status = r.status;
    // Logged before the answer is written, so a client that has its answer can already find the
    // request in the log.
    log(request);
    send(r, request.method == "HEAD");
}

HttpConnection::Response HttpConnection::plain(int status)
{
    Response r;
    r.status = status;
    r.source = HttpResource::error(status, reason(status) + '\n');
    // countPath stays empty, so these bodies are not counted in bodyBytes. For 404 the body is
    // "Not Found" and a line break, 10 bytes.
    r.length = r.declared = r.source.size();
    r.headers = { Header("Content-Type", "text/plain") };
    return r;
}

HttpConnection::Response HttpConnection::answer(HttpRequestRecord& request) const
{
    // Also stores the decoded path in the request, which the log entry then carries.
    if (!targetPath(request.target, request.path)) {
        Response r = plain(400);
        r.after = After::Close;
        return r;
    }
    const bool isGet = request.method == "GET";
    const bool isHead = request.method == "HEAD";
    const bool isPost = request.method == "POST";
    if (!isGet && !isHead && !isPost)
        return plain(501);

    HttpResource res;
    bool found = false;
    bool proxyMode = false;
    QByteArray proxyUser, proxyPassword;
    {
        // Everything needed is copied under the lock, so the rest works on a fixed snapshot even
        // if a test changes the resources meanwhile.
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        proxyMode = m_state->proxyMode;
        proxyUser = m_state->proxyUser;
        proxyPassword = m_state->proxyPassword;
        const auto it = m_state->resources.constFind(request.path);
        if (it != m_state->resources.constEnd()) {
            res = *it;
            found = true;
        }
    }

    // Comes before the lookup result is used: without the right proxy credentials even an unknown
    // path gives 407, not 404. An empty proxy user means none are asked for.
    if (proxyMode && !proxyUser.isEmpty()
        && !basicMatches(request.header("Proxy-Authorization"), proxyUser, proxyPassword)) {
        Response r = plain(407);
        r.headers.append(Header("Proxy-Authenticate", "Basic realm=\"Mosaiq test proxy\""));
        return r;
    }
    if (!found)
        return plain(404);
    if (!res.user.isEmpty() && !basicMatches(request.header("Authorization"), res.user, res.password)) {
        Response r = plain(401);
        r.headers.append(Header("WWW-Authenticate", "Basic realm=\"Mosaiq test\""));
        return r;
    }

    Response r;
    // These bytes replace head and body alike. The request is logged with status 0, and the
    // connection closes after them.
    if (!res.rawResponse.isEmpty()) {
        r.status = 0;
        r.raw = res.rawResponse;
        r.after = After::Close;
        return r;
    }

    r.status = res.status;
    r.source = res;
    r.countPath = request.path;
    r.headers.append(Header("Content-Type", res.contentType));
    if (!res.location.isEmpty())
        r.headers.append(Header("Location", res.location));
    qint64 first = 0;
    qint64 length = res.size();

    // Validators, conditions and ranges apply to plain 200 resources only; redirects and errors
    // skip them.
    if (res.status == 200) {
        QList<QPair<QByteArray, QByteArray>> validators;
        if (!res.etag.isEmpty())
            validators.append(Header("ETag", res.etag));
        if (res.lastModified.isValid())
            validators.append(Header("Last-Modified", httpDate(res.lastModified)));
        r.headers += validators;
        if (res.acceptRanges)
            r.headers.append(Header("Accept-Ranges", "bytes"));

        if (!isPost) {
            bool notModified = false;
            // If-None-Match takes precedence: when it is present, If-Modified-Since is not looked
            // at, even if no tag matched.
            if (request.hasHeader("If-None-Match")) {
                notModified = noneMatchHits(request.header("If-None-Match"), res.etag);
            } else if (request.hasHeader("If-Modified-Since") && res.lastModified.isValid()) {
                const QDateTime since = parseHttpDate(request.header("If-Modified-Since"));
                notModified
                    = since.isValid() && res.lastModified.toSecsSinceEpoch() <= since.toSecsSinceEpoch();
            }
            if (notModified) {
                r.status = 304;
                // Drops the Content-Type and the other headers gathered so far. The negative
                // declared length below leaves out Content-Length.
                r.headers = validators;
                r.length = 0;
                r.declared = -1;
                r.headers += res.headers;
                return r;
            }
        }

        // HEAD is not included, so it reports the full size with status 200.
        if (isGet && res.acceptRanges && request.hasHeader("Range")
            && (!request.hasHeader("If-Range") || ifRangeHolds(request.header("If-Range"), res))) {
            qint64 last = 0;
            switch (parseRange(request.header("Range"), res.size(), first, last)) {
            case RangeKind::Ignore:
                // parseRange may have stored a start before it rejected the rest, as with
                // "bytes=5-x"; the whole body has to begin at 0.
                first = 0;
                break;
            case RangeKind::Unsatisfiable:
                r.status = 416;
                r.headers.append(Header("Content-Range", "bytes */" + QByteArray::number(res.size())));
                r.length = 0;
                r.declared = 0;
                r.headers += res.headers;
                return r;
            case RangeKind::Satisfiable:
                r.status = 206;
                // Both ends count: 0 to 99 is 100 bytes, announced as "bytes 0-99/1000".
                length = last - first + 1;
                r.headers.append(Header("Content-Range",
                    "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                        + QByteArray::number(res.size())));
                break;
            }
        }
    }

    r.headers += res.headers;
    r.offset = first;
    r.length = length;
    r.declared = length;
    // length is what gets sent, declared is what the head promises. For 1000 bytes and faultBytes
    // 300, CloseAfterBytes and Stall promise 1000 and send 300, while ShortBody sends 1000 and
    // promises 1300.
    switch (res.fault) {
    case HttpResource::Fault::None:
        break;
    case HttpResource::Fault::CloseAfterBytes:
        r.length = std::clamp<qint64>(res.faultBytes, 0, length);
        r.after = After::Close;
        break;
    case HttpResource::Fault::Stall:
        r.length = std::clamp<qint64>(res.faultBytes, 0, length);
        r.after = After::Stall;
        break;
    case HttpResource::Fault::NoContentLength:
        // Without a length, the close is what marks the end of the body.
        r.declared = -1;
        r.after = After::Close;
        break;
    case HttpResource::Fault::ShortBody:
        r.declared = length + std::max<qint64>(res.faultBytes, 0);
        r.after = After::Close;
        break;
    }
    return r;
}

void HttpConnection::send(const Response& response, bool headOnly)
{
    m_current = response;
    m_sent = 0;
    m_busy = true;
    if (!response.raw.isEmpty()) {
        m_socket->write(response.raw);
        // finish must not wait for a body, as the raw bytes were the whole answer.
        m_current.length = 0;
        finish();
        return;
    }

    QByteArray head
        = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto& h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (response.declared >= 0)
        head += "Content-Length: " + QByteArray::number(response.declared) + "\r\n";
    if (response.after == After::Close)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    // The head still declares the body's size, as HEAD requires, but no body byte follows.
    if (headOnly)
        m_current.length = 0;

    // The first piece of a paced body also waits one interval.
    if (m_current.source.paceBytes > 0 && m_current.length > 0)
        m_pace.start(std::max(0, m_current.source.paceIntervalMs));
    else
        pump();
}

void HttpConnection::pump()
{
    // bytesWritten ends up here, so the close is tried again each time the socket has passed on
    // some data.
    if (m_closing) {
        closeWhenDrained();
        return;
    }
    // A paced body is driven by its timer alone.
    if (!m_busy || m_pace.isActive())
        return;
    while (m_sent < m_current.length && m_socket->bytesToWrite() < kHighWater)
        writeBody(std::min(kChunk, m_current.length - m_sent));
    // Reached once all bytes are handed to the socket, though some may still be in its buffer. An
    // empty body gets here straight from send.
    if (m_sent >= m_current.length)
        finish();
}

void HttpConnection::onPace()
{
    if (!m_busy)
        return;
    // With a slow reader this tick writes nothing, but the timer is started again below.
    if (m_socket->bytesToWrite() < kHighWater)
        writeBody(std::min(m_current.source.paceBytes, m_current.length - m_sent));
    if (m_sent >= m_current.length)
        finish();
    else
        m_pace.start(std::max(0, m_current.source.paceIntervalMs));
}

void HttpConnection::writeBody(qint64 count)
{
    const QByteArray data = m_current.source.bytes(m_current.offset + m_sent, count);
    if (data.isEmpty()) {
        m_sent = m_current.length; // the source ran out; nothing more to send
        return;
    }
    if (!m_current.countPath.isEmpty()) {
        // Counts bytes given to the socket, which can be more than the client received.
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->bodyBytes[m_current.countPath] += data.size();
    }
    m_socket->write(data);
    m_sent += data.size();
}

void HttpConnection::finish()
{
    m_busy = false;
    m_pace.stop();
    switch (m_current.after) {
    case After::KeepAlive:
        m_current = Response();
        // Queued instead of called directly, so a run of pipelined requests does not nest one
        // request's calls inside the last one's.
        QMetaObject::invokeMethod(this, &HttpConnection::processBuffered, Qt::QueuedConnection);
        break;
    case After::Close:
        m_done = true;
        // From now on pump only drives the close, and onReadyRead throws away what still arrives.
        m_closing = true;
        closeWhenDrained();
        break;
    case After::Stall:
        m_done = true; // hold the connection open, send nothing more
        break;
    }
}

// Closing at once while the client is still sending would make the kernel
// reset the connection, and the client could lose the answer. So, like real
// servers, send everything, end only our direction and drain the rest
// until the client closes or the linger time runs out.
void HttpConnection::closeWhenDrained()
{
    // An active linger timer means our direction has already been shut down.
    if (m_socket->bytesToWrite() > 0 || m_linger.isActive())
        return;
    // TLS has its own closing message, which a bare shutdown of the TCP socket would skip, so Qt
    // does the closing. A negative descriptor leaves nothing to shut down.
    if (qobject_cast<QSslSocket*>(m_socket) || m_socket->socketDescriptor() < 0) {
        m_socket->disconnectFromHost();
        return;
    }
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_linger.start(kLingerMs);
}

void HttpConnection::log(const HttpRequestRecord& request)
{
    // Connections share the log, so adding to it needs the lock.
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->log.append(request);
}

} // namespace mosaiq::test
