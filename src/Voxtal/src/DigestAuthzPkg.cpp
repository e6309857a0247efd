/*
 * Answers and checks HTTP Digest authentication with MD5 and qop "auth", from either end of a
 * connection. On a client, AnswerChallenge takes realm, nonce and credentials from a challenge and
 * has the message resent, and AddAuthorization then computes a header from that state for each
 * message it is given. On a server, CheckRequest tests nonce, age, count and target in that order,
 * and stores the answer's fields before it calls Accept, because Validate recomputes the response
 * from them. Nonce and count belong to one object, while the lifetime and the list of handed-over
 * nonces are shared by the whole process.
 */
#include "Voxtal/DigestAuthzPkg.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Header.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/Url.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>

namespace Voxtal {

namespace {

using Lock = boost::unique_lock<boost::recursive_mutex>;

// In seconds. Age is compared when a nonce is used, so a new value also applies to nonces already
// issued.
std::atomic<double> nonceLifetime { 300.0 };

// A missing parameter and an empty one both come back empty; callers that must tell them apart use
// Has.
StringBuffer Param(const BasicAuthzPkg::Params& params, const char16_t* name)
{
    const auto found = params.find(StringBuffer(name));
    return found == params.end() ? StringBuffer() : found->second;
}

bool Has(const BasicAuthzPkg::Params& params, const char16_t* name)
{
    return params.find(StringBuffer(name)) != params.end();
}

bool SameWord(const StringBuffer& text, const char16_t* word)
{
    return CompareStringLiterals(text, word, true);
}

// nc is eight hexadecimal digits; anything else is unreadable. -1 then.
long long ReadCount(const StringBuffer& text)
{
    // One to eight digits are taken: "a" reads as 10, just as "0000000a" does. Eight digits reach
    // at most 4294967295, so the value cannot overflow or turn into the -1 of unreadable text.
    if (text.length() < 1 || text.length() > 8)
        return -1;
    long long value = 0;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The qop list of a challenge offers "auth".
bool OffersAuth(const StringBuffer& qop)
{
    const char16_t* p = qop;
    int start = 0;
    // The loop runs one step past the text so that the last word is closed too. For
    // "auth-int,auth" the comma at 8 ends a word of length 8, which is skipped, and i = 13 ends
    // the word that starts at 9, whose length 4 lets it be compared. An empty list offers nothing.
    for (int i = 0; i <= qop.length(); ++i) {
        if (i == qop.length() || p[i] == u',' || p[i] == u' ') {
            if (i - start == 4 && CompareStringLiterals(StringBuffer(p + start, 4), u"auth", true))
                return true;
            start = i + 1;
        }
    }
    return false;
}

StringBuffer Fresh()
{
    const StringBuffer seed = CurrentTimestamp(0, 0) + StringBuffer(u":") + NewId(u"");
    return Encode64(UTF16to8(seed), 0, -1, 0);
}

StringBuffer Target(const Message& message)
{
    return message.Url ? *message.Url->Resource : StringBuffer();
}

// The request asks for its connection to close after the answer.
bool Closing(const Message& message)
{
    if (!message.Request)
        return false;
    const Header::Collection& headers = message.Request->Headers;
    return CompareStringLiterals(headers[u"Connection"], u"close", true);
}

// Nonces issued in answer to a request that closes its connection: a peer
// such as python's urllib answers them on a new one. Each may be taken up
// once, by a connection of the same server and realm, within the lifetime;
// nc still starts at 1, so a replay stays a replay.
struct Handover {
    StringBuffer nonce;
    // Weak, so a nonce waiting here does not keep its server alive.
    boost::weak_ptr<Server> server;
    StringBuffer realm;
    std::chrono::steady_clock::time_point issued;
};

// Guards handovers, which the connections of all servers share.
std::mutex handoverMutex;
// Oldest first, since Offer appends at the back.
std::list<Handover> handovers;
constexpr size_t MaxHandovers = 1024;

// The steady clock keeps ages right when the system time is changed. An age equal to the lifetime
// already counts as expired, as in CheckRequest.
bool Expired(std::chrono::steady_clock::time_point issued)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - issued).count() >= nonceLifetime;
}

void Offer(const StringBuffer& nonce, const boost::shared_ptr<Server>& server, const StringBuffer& realm,
    std::chrono::steady_clock::time_point issued)
{
    std::lock_guard<std::mutex> guard(handoverMutex);
    // Old entries are swept only here, not in Take. Take can therefore still hand out an expired
    // nonce, and CheckRequest then answers it with stale=true instead of a plain challenge.
    handovers.remove_if([](const Handover& h) { return Expired(h.issued) || h.server.expired(); });
    // At the cap the oldest entry gives way, so the list never grows past 1024. The peer that held
    // the dropped nonce is simply challenged again.
    if (handovers.size() >= MaxHandovers)
        handovers.pop_front();
    handovers.push_back(Handover { nonce, server, realm, issued });
}

bool Take(const StringBuffer& nonce, const boost::shared_ptr<Server>& server, const StringBuffer& realm,
    std::chrono::steady_clock::time_point& issued)
{
    // A null server must be turned away here: the weak pointer of a destroyed server also locks to
    // null and would compare equal to it.
    if (!server || nonce.length() == 0)
        return false;
    std::lock_guard<std::mutex> guard(handoverMutex);
    for (auto it = handovers.begin(); it != handovers.end(); ++it) {
        if (!BasicAuthzPkg::SameText(it->nonce, nonce))
            continue;
        const bool mine = it->server.lock() == server && it->realm == realm;
        // A nonce of another server or realm stays in the list, so its rightful taker can still
        // use it.
        if (!mine)
            return false;
        // The original issue time goes along, so moving to a new connection does not prolong the
        // nonce's life.
        issued = it->issued;
        handovers.erase(it);
        return true;
    }
    return false;
}

} // namespace

DigestAuthzPkg::DigestAuthzPkg(bool isClient_, const char16_t* realm_)
    : BasicAuthzPkg(isClient_, realm_)
    , nc(u"0")
{
}

DigestAuthzPkg::~DigestAuthzPkg() = default;

StringBuffer DigestAuthzPkg::Domain()
{
    return domain;
}

const char16_t* DigestAuthzPkg::Package()
{
    return AuthorizationPackage::Digest;
}

void DigestAuthzPkg::SetNonceLifetime(double seconds)
{
    // Zero, negative, infinite and NaN values fall back to 300 seconds.
    nonceLifetime = std::isfinite(seconds) && seconds > 0 ? seconds : 300.0;
}

double DigestAuthzPkg::NonceLifetime()
{
    return nonceLifetime;
}

// Hashes the UTF-8 form of the text, so both ends must encode names and passwords that way to
// agree.
StringBuffer DigestAuthzPkg::H(const char16_t* text)
{
    const ByteBuffer bytes = UTF16to8(text);
    return MD5(bytes, 0, *bytes.Length);
}

// Builds H(H(user:realm:password):nonce:nc:cnonce:auth:H(method:uri)). Client and server both come
// through here. The count goes in as text, so "00000001" and "1" give different results.
StringBuffer DigestAuthzPkg::ComputeResponse(const char16_t* realm, Methods::Enumeration method,
    const char16_t* uri, const char16_t* nonce, const char16_t* nc, const char16_t* cnonce,
    const char16_t* userName, const char16_t* password)
{
    const StringBuffer colon(u":");
    const StringBuffer a1
        = StringBuffer(userName) + colon + StringBuffer(realm) + colon + StringBuffer(password);
    const StringBuffer a2 = Methods::ToString(method) + colon + StringBuffer(uri);
    return H(H(a1) + colon + StringBuffer(nonce) + colon + StringBuffer(nc) + colon + StringBuffer(cnonce)
        + StringBuffer(u":auth:") + H(a2));
}

// An empty password is allowed; an empty user name means there is nothing to answer with.
bool DigestAuthzPkg::Answering() const
{
    return isClient && nonce.length() > 0 && userName.length() > 0;
}

void DigestAuthzPkg::AddAuthorization(const boost::shared_ptr<Message>& message)
{
    if (!message || !Answering())
        return;
    Lock lock(message->Mutex());
    if (!message->Request)
        message->Request.reset(new Body);
    const StringBuffer target = Target(*message);
    // Raised before it is written, so the first request under a new nonce carries 00000001, the
    // value CheckRequest expects after a count of 0.
    ++nonceCount;
    char count[16];
    std::snprintf(count, sizeof count, "%08x", static_cast<unsigned>(nonceCount));
    nc = StringBuffer(count);
    cnonce = Fresh();
    credentials = ComputeResponse(realm, message->Method, target, nonce, nc, cnonce, userName, password);
    const StringBuffer q(u"\"");
    StringBuffer value = StringBuffer(u"Digest realm=\"") + realm
        + StringBuffer(u"\", algorithm=MD5, qop=\"auth\", uri=\"") + target + StringBuffer(u"\", nonce=\"")
        + nonce + StringBuffer(u"\", cnonce=\"") + cnonce + StringBuffer(u"\", nc=") + nc
        + StringBuffer(u", username=\"") + userName + StringBuffer(u"\", response=\"") + credentials + q;
    if (opaque.length() > 0)
        value += StringBuffer(u", opaque=\"") + opaque + q;
    // Remembered with the message, so that AnswerChallenge can tell a refusal of this nonce from a
    // challenge with a new one.
    AttemptFor(message).nonce = nonce;
    // A message sent again may still carry the header of its previous try.
    message->Request->Headers.Remove(Header::Authorization);
    message->Request->Headers[Header::Authorization] = value;
}

bool DigestAuthzPkg::WWWAuthenticate(boost::shared_ptr<Message> message, boost::shared_ptr<Client> client,
    boost::shared_ptr<Server> server, const char16_t* text)
{
    if (!message)
        return false;
    // The text is used on the server side only, as the domain of a challenge.
    if (isClient)
        return AnswerChallenge(message, client);
    return CheckRequest(message, client, server, text);
}

bool DigestAuthzPkg::AnswerChallenge(
    const boost::shared_ptr<Message>& response, const boost::shared_ptr<Client>& client)
{
    if (!client)
        return false;
    StringBuffer challenge;
    {
        Lock lock(response->Mutex());
        if (response->Response)
            challenge = FindScheme(*response->Response, Header::WWWAuthenticate, Digest);
    }
    if (challenge.length() == 0)
        return false;
    Params params;
    ParseParams(challenge, params);
    const StringBuffer received = Param(params, u"nonce");
    const StringBuffer receivedRealm = Param(params, u"realm");
    // A missing algorithm is taken as MD5, while a challenge without qop "auth" is turned down.
    if (received.length() == 0 || !OffersAuth(Param(params, u"qop"))
        || (Has(params, u"algorithm") && !SameWord(Param(params, u"algorithm"), u"MD5"))) {
        Server::Log::Write(
            Server::Log::Warning, u"Authorization: a Digest challenge this client cannot answer");
        return false;
    }

    StringBuffer user;
    StringBuffer pass;
    {
        Lock lock(client->Mutex());
        Attempt& attempt = AttemptFor(response);
        // The answer to this very nonce was refused: the application decides.
        if (attempt.nonce == received)
            return false;
        const bool stale = SameWord(Param(params, u"stale"), u"true");
        // A stale challenge for the same realm reuses the stored name and password, once per
        // attempt; any other goes to the application, also once. So a message may be asked about,
        // then renewed when its nonce ages, and a further challenge ends in false.
        const bool renew = stale && userName.length() > 0 && receivedRealm == realm && attempt.renewed == 0;
        if (renew) {
            ++attempt.renewed;
            user = userName;
            pass = password;
        } else {
            if (attempt.asked > 0)
                return false;
            ++attempt.asked;
        }
    }
    // Empty only when the credentials were not renewed, as renewal requires a stored name.
    if (user.length() == 0) {
        // Asked without the connection's lock: the slot may use the client.
        if (!AskCredentials(client, response, user, pass))
            return false;
    }

    Lock lock(client->Mutex());
    realm = receivedRealm;
    if (Has(params, u"domain"))
        domain = Param(params, u"domain");
    // Overwritten even when absent, so a value from an earlier challenge is not sent back with the
    // new nonce.
    opaque = Param(params, u"opaque");
    userName = user;
    password = pass;
    // If another message already brought this nonce, its count runs on; starting at 1 again would
    // not match the server's count.
    if (nonce != received) {
        nonce = received;
        nonceCount = 0;
    }
    AttemptFor(response).nonce = received;
    // The writer adds the answer as the request goes out again.
    response->Resend();
    return complete;
}

void DigestAuthzPkg::Challenge(
    Message& message, const char16_t* domainText, bool stale, const boost::shared_ptr<Server>& server)
{
    // Every request is checked on its own: a refused one leaves no name,
    // the one it claimed or an earlier one, on the connection.
    ForgetIdentity();
    cnonce = StringBuffer();
    uri = StringBuffer();
    // Replaces the connection's nonce, so answers to the previous one no longer match, and the
    // count restarts with it.
    nonce = Fresh();
    nonceCount = 0;
    nonceIssued = std::chrono::steady_clock::now();
    bool closing;
    {
        Lock lock(message.Mutex());
        closing = Closing(message);
    }
    // The next request will arrive on another connection, whose own package does not know this
    // nonce; the list lets it be found there.
    if (closing && server)
        Offer(nonce, server, realm, nonceIssued);
    Refuse(message);
    StringBuffer value = StringBuffer(u"Digest realm=\"") + realm
        + StringBuffer(u"\", algorithm=MD5, qop=\"auth\", domain=\"") + StringBuffer(domainText)
        + StringBuffer(u"\", nonce=\"") + nonce + StringBuffer(u"\"");
    if (stale)
        value += StringBuffer(u", stale=true");
    Lock lock(message.Mutex());
    if (!message.Response)
        message.Response.reset(new Body);
    message.Response->Headers.AddAnother(Header(Header::WWWAuthenticate, value));
}

bool DigestAuthzPkg::CheckRequest(const boost::shared_ptr<Message>& request,
    const boost::shared_ptr<Client>& client, const boost::shared_ptr<Server>& server,
    const char16_t* domainText)
{
    domain = StringBuffer(domainText);
    StringBuffer answer;
    StringBuffer target;
    {
        Lock lock(request->Mutex());
        if (request->Request)
            answer = FindScheme(*request->Request, Header::Authorization, Digest);
        target = Target(*request);
    }
    if (answer.length() == 0) {
        Challenge(*request, domainText, false, server);
        return false;
    }
    Params params;
    ParseParams(answer, params);
    const StringBuffer received = Param(params, u"nonce");
    // On a new connection nonce is still empty, and the answer can only be taken up through a
    // handover.
    if (nonce.length() == 0 || !SameText(received, nonce)) {
        std::chrono::steady_clock::time_point issued;
        if (!Take(received, server, realm, issued)) {
            Challenge(*request, domainText, false, server);
            return false;
        }
        nonce = received;
        nonceCount = 0;
        nonceIssued = issued;
    }
    const double age = std::chrono::duration<double>(std::chrono::steady_clock::now() - nonceIssued).count();
    // The one case that sends stale=true, which lets AnswerChallenge retry without asking for
    // credentials again.
    if (age >= nonceLifetime) {
        Challenge(*request, domainText, true, server);
        return false;
    }
    const long long count = ReadCount(Param(params, u"nc"));
    const StringBuffer answeredUri = Param(params, u"uri");
    // The count must be exactly the next one: after 2, only 3 passes, and 2 or 4 brings a new
    // challenge. The -1 of an unreadable count never matches, as the expected value starts at 1.
    const bool readable = count == nonceCount + 1 && SameWord(Param(params, u"qop"), u"auth")
        && (!Has(params, u"algorithm") || SameWord(Param(params, u"algorithm"), u"MD5"))
        && Has(params, u"response") && Has(params, u"cnonce") && Has(params, u"username");
    Lock check(request->Mutex());
    // The answer may name its target in either form, the resource alone or the full text of the
    // URL.
    const bool sameTarget
        = request->Url && (answeredUri == *request->Url->Resource || answeredUri == *request->Url->Text);
    check.unlock();
    if (!readable || !sameTarget || target.length() == 0) {
        Challenge(*request, domainText, false, server);
        return false;
    }
    // Stored before Accept, because Validate reads these members rather than the request's header.
    userName = Param(params, u"username");
    credentials = Param(params, u"response");
    cnonce = Param(params, u"cnonce");
    nc = Param(params, u"nc");
    uri = answeredUri;
    Refuse(*request);
    if (!Accept(server, client, request)) {
        Challenge(*request, domainText, false, server);
        return false;
    }
    // Advances only once the request is accepted; on refusal Challenge has set it back to 0 along
    // with a new nonce.
    nonceCount = static_cast<int>(count);
    complete = true;
    return true;
}

// Tests one candidate password against the answer CheckRequest stored; a null password counts as
// an empty one.
bool DigestAuthzPkg::Validate(boost::shared_ptr<Message> message, const char16_t* pass)
{
    if (!message || credentials.length() == 0)
        return false;
    Methods::Enumeration method;
    {
        Lock lock(message->Mutex());
        // Ties the stored answer to this message: one given for another target does not count.
        if (!message->Url || (uri != *message->Url->Resource && uri != *message->Url->Text))
            return false;
        method = message->Method;
    }
    return SameText(
        ComputeResponse(realm, method, uri, nonce, nc, cnonce, userName, pass ? pass : u""), credentials);
}

} // namespace Voxtal
