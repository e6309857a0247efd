// The connection's side of HTTP authorization: which package answers or
// checks, kept apart from the connection's socket work.

#include "Voxtal/Client.h"

#include "Voxtal/Body.h"
#include "Voxtal/DigestAuthzPkg.h"
#include "Voxtal/Header.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"

namespace Voxtal {

namespace {

using Lock = boost::unique_lock<boost::recursive_mutex>;

} // namespace

bool Client::Authorized(boost::shared_ptr<Message> response)
{
    if (!response)
        return false;
    boost::shared_ptr<Client> self = weak_from_this().lock();
    if (!self)
        return false;
    boost::shared_ptr<Server> owner = server.lock();
    boost::shared_ptr<AuthorizationPackage> package;
    {
        Lock lock(m_mutex);
        if (!m_authorization) {
            bool digest = false;
            {
                Lock messageLock(response->Mutex());
                digest = response->Response
                    && BasicAuthzPkg::FindScheme(
                           *response->Response, Header::WWWAuthenticate, AuthorizationPackage::Digest)
                            .length()
                        > 0;
            }
            if (!digest)
                return false;
            m_authorization.reset(new DigestAuthzPkg(true, u""));
        }
        package = m_authorization;
    }
    package->WWWAuthenticate(response, self, owner, u"");
    // Answered only when the package asked for the request to go again.
    return response->ResendRequested();
}

bool Client::Authorized(
    boost::shared_ptr<Message> request, const char16_t* realm, const char16_t* domain, bool)
{
    if (!request)
        return false;
    boost::shared_ptr<Client> self = weak_from_this().lock();
    if (!self)
        return false;
    boost::shared_ptr<Server> owner = server.lock();
    Lock lock(m_mutex);
    // One package per connection: every challenge and every answer on it
    // meet the same nonce.
    if (!m_authorization || !dynamic_cast<DigestAuthzPkg*>(m_authorization.get())
        || m_authorization->Realm() != StringBuffer(realm ? realm : u""))
        m_authorization.reset(new DigestAuthzPkg(false, realm));
    offeredPackages.clear();
    boost::shared_ptr<AuthorizationPackage> package = m_authorization;
    return package->WWWAuthenticate(request, self, owner, domain ? domain : u"");
}

void Client::AuthorizeRequest(const boost::shared_ptr<Message>& request)
{
    if (DigestAuthzPkg* digest = dynamic_cast<DigestAuthzPkg*>(m_authorization.get()))
        digest->AddAuthorization(request);
}

} // namespace Voxtal
