#pragma once

// One HTTP authentication scheme of a connection, answering challenges on
// an outgoing client or issuing them on an accepted one (BasicAuthzPkg,
// DigestAuthzPkg). The reader calls OK on every 200 answer.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {

class Client;
class Message;
class Server;

class AuthorizationPackage {
public:
    // The scheme names, built before main.
    static const StringBuffer Basic;
    static const StringBuffer Digest;

    virtual ~AuthorizationPackage() = default;
    virtual bool WWWAuthenticate(boost::shared_ptr<Message> message, boost::shared_ptr<Client> client,
        boost::shared_ptr<Server> server, const char16_t* text)
        = 0;
    virtual bool Impersonate() = 0;
    virtual void StopImpersonating() = 0;
    virtual StringBuffer UserName() = 0;
    virtual StringBuffer Realm() = 0;
    virtual StringBuffer Domain() = 0;
    virtual const char16_t* Package() = 0;
    virtual bool Validate(boost::shared_ptr<Message> message, const char16_t* password) = 0;
    // Authorization went through: the connection answers no more challenges.
    virtual void OK() = 0;
    virtual bool Complete() = 0;
};

} // namespace Voxtal
