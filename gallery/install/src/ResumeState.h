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

    // A partial answer's "Content-Range": "bytes 100-199/200" gives 100, 199
    // and 200; a total of "*" gives -1. All -1 when the header is not a plain
    // byte range.
    struct ContentRange {
        qint64 first = -1;
        qint64 last = -1;
        qint64 total = -1;
        bool isValid() const { return first >= 0; }
    };
    static ContentRange contentRange(const QByteArray& value);
};

} // namespace QtDownloader
