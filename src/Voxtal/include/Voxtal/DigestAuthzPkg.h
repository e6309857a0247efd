#pragma once

// HTTP Digest authorization (MD5, qop "auth") of one connection. The
// client side, once it holds a nonce, sends its answer with every request
// as it is written (nc in writing order) and answers a stale challenge with
// the credentials it kept. The server side checks every request: a nonce
// it issued within the nonce lifetime, the next nc, the uri of the request
// target and the response through the server's Authenticate slot (which
// calls Validate). A refused request gets 401 with a fresh challenge,
// stale=true when only the nonce had expired.

#include "Voxtal/BasicAuthzPkg.h"
#include "Voxtal/Enumerations.h"

#include <chrono>

namespace Voxtal {

class DigestAuthzPkg : public BasicAuthzPkg {
public:
    DigestAuthzPkg(bool isClient, const char16_t* realm);
    ~DigestAuthzPkg() override;

    bool WWWAuthenticate(boost::shared_ptr<Message> message, boost::shared_ptr<Client> client,
        boost::shared_ptr<Server> server, const char16_t* text) override;
    StringBuffer Domain() override;
    const char16_t* Package() override;
    bool Validate(boost::shared_ptr<Message> message, const char16_t* password) override;

    // The RFC 2617 response with qop "auth"; texts used as given.
    static StringBuffer ComputeResponse(const char16_t* realm, Methods::Enumeration method,
        const char16_t* uri, const char16_t* nonce, const char16_t* nc, const char16_t* cnonce,
        const char16_t* userName, const char16_t* password);
    // 32 lowercase hexadecimal digits of the MD5 of the text's UTF-8.
    static StringBuffer H(const char16_t* text);

    // Client side: the next nc, a fresh cnonce and the request's
    // Authorization header. Does nothing without a nonce and a user.
    void AddAuthorization(const boost::shared_ptr<Message>& message);
    // Client side: a nonce and credentials are held, so requests carry an
    // answer.
    bool Answering() const;

    // How long a nonce this process issued is accepted (300 s unless set).
    static void SetNonceLifetime(double seconds);
    static double NonceLifetime();

protected:
    int nonceCount = 0;
    StringBuffer nonce;
    StringBuffer cnonce;
    StringBuffer nc;
    StringBuffer domain;
    StringBuffer uri;
    StringBuffer opaque;
    std::chrono::steady_clock::time_point nonceIssued;

private:
    bool AnswerChallenge(const boost::shared_ptr<Message>& response, const boost::shared_ptr<Client>& client);
    bool CheckRequest(const boost::shared_ptr<Message>& request, const boost::shared_ptr<Client>& client,
        const boost::shared_ptr<Server>& server, const char16_t* domainText);
    // A fresh nonce, nc back to 0, and 401 with the challenge.
    void Challenge(
        Message& message, const char16_t* domainText, bool stale, const boost::shared_ptr<Server>& server);
};

} // namespace Voxtal
