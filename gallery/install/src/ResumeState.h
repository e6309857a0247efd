#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace QtDownloader {

// The ".st" file beside a resumable download: four lines, each ended by
// "\n": the ETag, the address without password, the Content-Length and the
// Last-Modified of the last full response for the target.
struct ResumeState {
    QByteArray etag;
    QByteArray url; // encoded, password removed
    qint64 length = 0;
    QByteArray lastModified;

    // False for a file that is missing, unreadable, oversized or not four
    // lines with a strict URL; the state is then empty.
    static bool read(const QString& path, ResumeState& state);
    static bool parse(const QByteArray& text, ResumeState& state);
    QByteArray serialize() const;
    bool write(const QString& path) const;

    static QByteArray encodedUrl(const QUrl& url);
    // A validator and the same address.
    bool isValidFor(const QUrl& url) const;

    // "bytes 100-199/200" gives 100: where a partial answer starts, -1 when
    // the header is not a plain byte range.
    static qint64 contentRangeStart(const QByteArray& value);
};

} // namespace QtDownloader
