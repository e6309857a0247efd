#include "Voxtal/Server.h"

#include "Voxtal/Url.h"

#include <boost/thread/locks.hpp>

namespace Voxtal {

namespace {

bool Empty(const char16_t* text)
{
    return !text || !*text;
}

} // namespace

Server::Server(bool direct_, const char16_t* certificateFile, const char16_t* privateKeyFile)
    : direct(direct_)
    // A key without its certificate is of no use to anyone.
    , m_certificateFile(Empty(certificateFile) ? u"" : certificateFile)
    , m_privateKeyFile(Empty(certificateFile) || Empty(privateKeyFile) ? u"" : privateKeyFile)
    , m_marshaller(new DaemonMarshaller(direct_))
    , Handlers(m_handlers)
    , Url(m_url)
    , State(m_state)
    , LastException(m_lastException)
    , Marshaller(m_marshaller)
    , CertificateFile(m_certificateFile)
    , PrivateKeyFile(m_privateKeyFile)
    , ClientConnected(m_clientConnected)
    , ClientDisconnected(m_clientDisconnected)
    , ClientIdle(m_clientIdle)
    , HeadersReceived(m_headersReceived)
    , RequestReceived(m_requestReceived)
    , ResponseSent(m_responseSent)
    , ResponseReceived(m_responseReceived)
    , WebSocketMessage(m_webSocketMessage)
    , StateChanged(m_stateChanged)
    , Tick(m_tick)
    , Authenticate(m_authenticate)
{
}

Server::~Server() = default;

void Server::SetUrl(const char16_t* url)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    m_url.reset(new Voxtal::Url(url));
}

boost::signals2::connection Server::AddHandler(
    const char16_t* path, const boost::function<HandlerSignature>& handler)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    return m_handlers[path].connect(handler);
}

void Server::SetMaxBodySize(int bytes)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    maxBodySize = bytes > 0 ? bytes : 0;
}

int Server::MaxBodySize() const
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    return maxBodySize;
}

} // namespace Voxtal
