#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>

namespace mosaiq::test {

// What the test server answers for one path. A plain value: fill in the
// fields that matter and hand it to HttpTestServer::setResource(); handing it
// again (say, with another etag) changes the answer for the next request.
//
// A 200 resource honours Range, If-Range, If-None-Match and If-Modified-Since
// (206, 304, 416). Any other status is sent as it stands, with the body.
struct HttpResource {
    enum class Fault {
        None,
        CloseAfterBytes, // full headers, faultBytes of the body, then the connection closes
        Stall, // full headers, faultBytes of the body, then nothing until the client leaves
        NoContentLength, // no Content-Length: the body ends when the connection closes
        ShortBody, // Content-Length announces faultBytes more than the body that is sent
    };

    int status = 200;
    QByteArray body; // used while generatedSize is negative
    qint64 generatedSize = -1; // 0 or more: a body of this size made from seed, no memory needed
    quint32 seed = 0;
    QByteArray contentType = "application/octet-stream";
    QByteArray etag; // sent as given, quotes included: "\"v1\""; empty: none
    QDateTime lastModified; // invalid: none; sent to the second
    bool acceptRanges = true; // false: Range is ignored, the whole body follows
    QByteArray location; // "Location" of a 3xx, sent exactly as given
    QByteArray user; // non-empty: 401 with Basic until user:password arrive
    QByteArray password;
    QList<QPair<QByteArray, QByteArray>> headers; // added to every answer of this path
    Fault fault = Fault::None;
    qint64 faultBytes = 0;
    qint64 paceBytes = 0; // above 0: the body goes out paceBytes at a time,
    int paceIntervalMs = 0; // one piece every paceIntervalMs
    QByteArray rawResponse; // non-empty: sent verbatim in place of a response, then close

    static HttpResource content(
        const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    static HttpResource generated(qint64 size, quint32 seed = 1);
    static HttpResource redirect(const QByteArray& location, int status = 302);
    static HttpResource error(int status, const QByteArray& body = QByteArray());

    qint64 size() const;
    QByteArray bytes(qint64 offset, qint64 length) const;

    // The bytes of a generated body: any range can be made without the rest,
    // so a test can check a large download piece by piece (up to 1 GiB at once).
    static QByteArray generatedBytes(quint32 seed, qint64 offset, qint64 length);
};

} // namespace mosaiq::test
