#pragma once

#include "HttpRequestRecord.h"
#include "HttpResource.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <mutex>

namespace mosaiq::test {

// What the test thread and the server thread share; every field under mutex.
// A standard mutex, not a QMutex: Debian's Qt is built without
// ThreadSanitizer, so a contended QMutex hands over through a futex inside
// Qt that ThreadSanitizer never sees, and every field would look unguarded.
struct HttpServerState {
    mutable std::mutex mutex;
    QHash<QString, HttpResource> resources;
    bool proxyMode = false;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    QVector<HttpRequestRecord> log;
    QHash<QString, qint64> bodyBytes;
};

} // namespace mosaiq::test
