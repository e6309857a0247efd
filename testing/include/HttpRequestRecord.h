#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace mosaiq::test {

// One request as the test server received it, with the status it answered.
// A request the server could not parse is logged too: its requestLine holds
// what arrived of the first line, its path is empty and its status is 4xx/5xx.
struct HttpRequestRecord {
    QByteArray requestLine; // without the line end, as received
    QByteArray method;
    QByteArray target; // "/a%20b?x=1" or, through a proxy, "http://host:port/a%20b"
    QByteArray version; // "HTTP/1.1"
    QString path; // the target's path, percent-decoded as UTF-8: "/a b"
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body; // a request body (POST), complete
    bool https = false; // arrived on the TLS endpoint
    int status = 0; // what the server answered; 0 for a raw response

    // First value of a header, name compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

} // namespace mosaiq::test
