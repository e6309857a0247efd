/*
 * Accepts connections on a loopback port, reads one request head from each, and either refuses it
 * or turns the connection into a byte relay to a local port. start() sets the expected credentials
 * and begins listening, so it must come before proxy(), which hands out the port chosen by the
 * system. Each judged request is recorded before its answer is written. A refused connection is
 * closed, so a client that repeats its request with credentials does so on a new connection and
 * adds a second entry.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

// An HTTP proxy on 127.0.0.1 that only opens CONNECT tunnels, and only to
// loopback ports, after a 407 until the Basic Proxy-Authorization matches.
// It serves on the thread that made it (a test waiting in a download's event
// loop keeps it going) and records every CONNECT it answers.
class TunnelProxy {
public:
    struct Request {
        QByteArray target; // "127.0.0.1:4433"
        QByteArray authorization; // the Proxy-Authorization sent, empty when none
        // The answer decided for the request. 200 means that the tunnel was allowed, not that the
        // target port could be reached.
        int status = 0;
    };

    TunnelProxy() = default;
    TunnelProxy(const TunnelProxy&) = delete;
    TunnelProxy& operator=(const TunnelProxy&) = delete;
    ~TunnelProxy()
    {
        m_server.close();
        // The sockets die with the server: nothing of theirs may call back.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->disconnect();
    }

    bool start(const QByteArray& user, const QByteArray& password)
    {
        // The header value is compared as a whole: user "u" with password "p" gives "Basic dTpw".
        m_expected = "Basic " + (user + ':' + password).toBase64();
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                serve(client);
        });
        return m_server.listen(QHostAddress::LocalHost);
    }

    QNetworkProxy proxy() const
    {
        return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.serverPort());
    }

    QList<Request> requests;

private:
    // name must be given in lower case, as only the line's side is lowered. The first match wins,
    // and trimming also removes the '\r' left by splitting at '\n'.
    static QByteArray headerValue(const QByteArray& head, const QByteArray& name)
    {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }

    void serve(QTcpSocket* client)
    {
        // Shared with the slot, because a head may arrive in several pieces and must outlive this
        // call.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, buffer] {
            *buffer += client->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                // A head that has not ended after 16384 bytes is dropped, so the buffer cannot
                // grow without bound.
                if (buffer->size() > 16384)
                    client->abort();
                return;
            }
            const QByteArray head = buffer->left(end);
            // Bytes after the blank line already belong to the tunnel and are handed on to the
            // target.
            const QByteArray rest = buffer->mid(end + 4);
            buffer->clear();
            const QList<QByteArray> words = head.left(head.indexOf('\r')).split(' ');
            Request request;
            request.target = words.value(1);
            request.authorization = headerValue(head, "proxy-authorization");
            // Without a colon the whole target is taken as host and the port comes out as 0, which
            // leads to 403.
            const QByteArray host = request.target.left(request.target.lastIndexOf(':'));
            const quint16 port = quint16(request.target.mid(request.target.lastIndexOf(':') + 1).toUInt());
            if (words.value(0) != "CONNECT" || (host != "127.0.0.1" && host != "localhost") || port == 0)
                request.status = 403;
            else if (request.authorization != m_expected)
                request.status = 407;
            else
                request.status = 200;
            requests.append(request);
            if (request.status != 200) {
                client->write("HTTP/1.1 " + QByteArray::number(request.status)
                    + (request.status == 407 ? " Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                               "realm=\"tunnel\"\r\n"
                                             : " Forbidden\r\n")
                    + "Content-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            // From here on the bytes are tunnel data; this slot would otherwise take them away and
            // search them for a head.
            QObject::disconnect(client, &QTcpSocket::readyRead, nullptr, nullptr);
            tunnel(client, port, rest);
        });
    }

    static void tunnel(QTcpSocket* client, quint16 port, const QByteArray& early)
    {
        // A child of the client socket, so it is deleted together with it.
        auto* upstream = new QTcpSocket(client);
        // Success is announced only once the target has accepted. What the client sent in the
        // meantime waits in its socket and goes out after the early bytes, before the relays
        // start, which keeps the order.
        QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, early] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream->write(early + client->readAll());
            QObject::connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
            QObject::connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        });
        // When the target closes, disconnectFromHost still sends what is waiting for the client; a
        // failed connect ends the client the same way, without a 200.
        QObject::connect(
            upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        QObject::connect(
            upstream, &QAbstractSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
        upstream->connectToHost(QHostAddress::LocalHost, port);
    }

    QTcpServer m_server;
    QByteArray m_expected;
};
