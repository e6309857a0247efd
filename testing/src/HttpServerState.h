#pragma once

#include "HttpRequestRecord.h"
#include "HttpResource.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

namespace mosaiq::test {

// What the test thread and the server thread share; every field under mutex.
struct HttpServerState {
    mutable QMutex mutex;
    QHash<QString, HttpResource> resources;
    bool proxyMode = false;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    QVector<HttpRequestRecord> log;
    QHash<QString, qint64> bodyBytes;
};

} // namespace mosaiq::test
