#pragma once

// HTTP Basic authorization of one connection, and the fields and header
// reading that the Digest scheme shares with it. A client-side package
// answers a server's challenge with credentials the application gives
// through CredentialsRequested; a server-side one checks every request it
// is handed and lets the server's Authenticate slot decide.

#include "Voxtal/AuthorizationPackage.h"
#include "Voxtal/StringBuffer.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/weak_ptr.hpp>
#include <list>
#include <map>

namespace Voxtal {

class Body;

// Server side, a package the application checks a request with becomes the
// connection's Authorization while the server's Authenticate slot runs, so
// the slot finds it there as it finds a Digest one (own it through
// boost::shared_ptr for that). A check that fails leaves the package
// without a user name and gives the connection back the package it had
// before (none when it was this one).
class BasicAuthzPkg : public AuthorizationPackage, public boost::enable_shared_from_this<BasicAuthzPkg> {
public:
    using Params = std::map<StringBuffer, StringBuffer>;

    // A null realm is empty.
    BasicAuthzPkg(bool isClient, const char16_t* realm);
    ~BasicAuthzPkg() override;

    // Client side: message is the 401 response, and the request is marked
    // for resending when it was answered. Server side: message is the
    // request; a refused one gets 401 and a challenge.
    bool WWWAuthenticate(boost::shared_ptr<Message> message, boost::shared_ptr<Client> client,
        boost::shared_ptr<Server> server, const char16_t* text) override;
    bool Impersonate() override;
    void StopImpersonating() override;
    StringBuffer UserName() override;
    StringBuffer Realm() override;
    StringBuffer Domain() override;
    const char16_t* Package() override;
    // Whether password is the one the peer sent for UserName (server side),
    // compared in constant time.
    bool Validate(boost::shared_ptr<Message> message, const char16_t* password) override;
    void OK() override;
    bool Complete() override;

    // The parameters of a WWW-Authenticate or Authorization value: tokens
    // split at blanks and commas outside double quotes, "name=value" at the
    // first "=", every double quote dropped from the value, a token without
    // "=" a name with an empty value; the first occurrence of a name wins.
    static void ParseParams(const char16_t* text, Params& params);
    // A Basic token: strict padded Base64 of UTF-8 "user:password", split at
    // the first ":". False, both unchanged, for anything else.
    static bool DecodeToken(const char16_t* token, StringBuffer& user, StringBuffer& password);
    // Equal texts, in time that depends on the length only.
    static bool SameText(const StringBuffer& a, const StringBuffer& b);
    // The first header of the name whose value starts with the scheme word
    // (case-insensitive); empty when none.
    static StringBuffer FindScheme(const Body& body, const char16_t* name, const char16_t* scheme);

protected:
    // What one request has had answered, so that it answers at most one new
    // challenge and never the same nonce twice: a wrong password then
    // reaches the application instead of looping.
    struct Attempt {
        boost::weak_ptr<Message> message;
        StringBuffer nonce;
        int asked = 0;
        int renewed = 0;
    };
    Attempt& AttemptFor(const boost::shared_ptr<Message>& message);
    // Asks the client's CredentialsRequested slots; false when they gave no
    // user name or one the header cannot carry.
    bool AskCredentials(const boost::shared_ptr<Client>& client, const boost::shared_ptr<Message>& message,
        StringBuffer& user, StringBuffer& pass);
    // Sets 401, and false.
    static bool Refuse(Message& message);
    // Fires the server's Authenticate; 200 and true when a slot accepted.
    bool Accept(const boost::shared_ptr<Server>& server, const boost::shared_ptr<Client>& client,
        const boost::shared_ptr<Message>& message);
    // Server side, after a failed check: no user name, credentials or
    // completion are left.
    void ForgetIdentity();

    bool isClient;
    bool complete = false;
    StringBuffer realm;
    StringBuffer userName;
    StringBuffer credentials;
    StringBuffer password;
    std::list<Attempt> attempts;

private:
    void Challenge(Message& message);
    // ForgetIdentity, and a connection holding self gets instead.
    void Forget(const boost::shared_ptr<Client>& client, const boost::shared_ptr<BasicAuthzPkg>& self,
        const boost::shared_ptr<AuthorizationPackage>& instead = boost::shared_ptr<AuthorizationPackage>());
};

} // namespace Voxtal
