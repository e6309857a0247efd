#pragma once

#include "HttpRequestRecord.h"
#include "HttpResource.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;

namespace mosaiq::test {

struct HttpServerState;

// One client connection of the test server: reads requests one after the
// other and streams each answer in pieces, so a large or paced body never
// sits in memory whole and a slow client only holds up itself.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* socket, bool https, std::shared_ptr<HttpServerState> state, QObject* parent);

private:
    enum class After { KeepAlive, Close, Stall };

    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        HttpResource source; // where the body bytes come from
        qint64 offset = 0; // first body byte within source
        qint64 length = 0; // body bytes to send
        qint64 declared = -1; // Content-Length; negative: none
        QString countPath; // body bytes are counted for this path
        After after = After::KeepAlive;
        QByteArray raw; // sent verbatim in place of status line and headers
    };

    void onReadyRead();
    void processBuffered();
    static Response plain(int status);
    Response answer(HttpRequestRecord& request) const;
    void send(const Response& response, bool headOnly);
    void pump();
    void onPace();
    void writeBody(qint64 count);
    void finish();
    void closeWhenDrained();
    void log(const HttpRequestRecord& request);

    QTcpSocket* m_socket;
    bool m_https;
    std::shared_ptr<HttpServerState> m_state;
    QByteArray m_buffer;
    bool m_busy = false; // an answer is being sent
    bool m_done = false; // closing or stalled: no more requests on this connection
    bool m_closing = false;
    Response m_current;
    qint64 m_sent = 0;
    QTimer m_pace;
    QTimer m_linger;
};

} // namespace mosaiq::test
