#pragma once

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

// One blocking request through a QNetworkAccessManager, as the server's
// clients make them; the reply is gone when it returns.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QList<QSslError> sslErrors;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return QByteArray();
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
};

inline Fetched fetch(QNetworkAccessManager& manager, const QNetworkRequest& request,
    const QByteArray& verb = "GET", const QByteArray& body = QByteArray())
{
    Fetched f;
    QNetworkReply* reply
        = verb == "GET" ? manager.get(request) : manager.sendCustomRequest(request, verb, body);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
        [&f](const QList<QSslError>& errors) { f.sslErrors = errors; });
    // Read as the data comes, so a reply that fails half-way still shows what arrived.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&f, reply] { f.body += reply->readAll(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Only a broken server gets here; it fails the test instead of hanging it.
    QTimer::singleShot(60000, reply, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    if (reply->isOpen())
        f.body += reply->readAll();
    f.error = reply->error();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.headers = reply->rawHeaderPairs();
    delete reply;
    return f;
}
