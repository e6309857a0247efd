/*
 * Carries out HTTP Basic authorization for both ends of a connection, with WWWAuthenticate as the
 * entry point. On the client it finds a Basic challenge in the response, asks for a user name and
 * password once per remembered message, stores the encoded pair in the request and resends it. On
 * the server it decodes the pair from the request, publishes itself on the connection and lets the
 * server's Authenticate handler decide, with Validate there to check a password against what was
 * sent. Any refusal wipes the claimed identity and answers with a new challenge. Message and
 * connection fields are touched under their own mutexes, which are released before handlers run or
 * a message is resent.
 */
#include "Voxtal/BasicAuthzPkg.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/DaemonMarshaller.h"
#include "Voxtal/Header.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/TextUtilities.h"

#include <openssl/crypto.h>

// A lower priority number is constructed earlier, so these two constants exist before globals of
// default priority in other source files run their constructors.
#define VOXTAL_EARLY __attribute__((init_priority(1000)))

namespace Voxtal {

const StringBuffer AuthorizationPackage::Basic VOXTAL_EARLY(u"Basic");
const StringBuffer AuthorizationPackage::Digest VOXTAL_EARLY(u"Digest");

namespace {

using Lock = boost::unique_lock<boost::recursive_mutex>;

// Text a quoted header parameter can carry as it is: the reader has no
// escapes, and a line break would end the header.
bool Quotable(const StringBuffer& text)
{
    const char16_t* p = text;
    for (int i = 0; i < text.length(); ++i)
        if (p[i] == u'"' || p[i] < 0x20 || p[i] == 0x7f)
            return false;
    return true;
}

// The most requests whose answers are remembered; older ones are forgotten.
constexpr size_t MaxAttempts = 64;

} // namespace

BasicAuthzPkg::BasicAuthzPkg(bool isClient_, const char16_t* realm_)
    : isClient(isClient_)
    , realm(realm_ ? realm_ : u"")
{
}

BasicAuthzPkg::~BasicAuthzPkg() = default;

// Basic yields only a name and a password, no system identity to take on, so this reports failure
// and StopImpersonating has nothing to undo.
bool BasicAuthzPkg::Impersonate()
{
    return false;
}

void BasicAuthzPkg::StopImpersonating() { }

StringBuffer BasicAuthzPkg::UserName()
{
    return userName;
}

StringBuffer BasicAuthzPkg::Realm()
{
    return realm;
}

StringBuffer BasicAuthzPkg::Domain()
{
    return StringBuffer();
}

const char16_t* BasicAuthzPkg::Package()
{
    return AuthorizationPackage::Basic;
}

// Within this code the client side becomes complete only through this call; the server side sets
// the same flag itself once a request is accepted.
void BasicAuthzPkg::OK()
{
    complete = true;
}

bool BasicAuthzPkg::Complete()
{
    return complete;
}

// Compares in a time that does not depend on where the texts differ, so timing does not reveal how
// much of a credential matched. Only a difference in length returns early.
bool BasicAuthzPkg::SameText(const StringBuffer& a, const StringBuffer& b)
{
    if (a.length() != b.length())
        return false;
    if (a.length() == 0)
        return true;
    return CRYPTO_memcmp(static_cast<const char16_t*>(a), static_cast<const char16_t*>(b),
               sizeof(char16_t) * static_cast<size_t>(a.length()))
        == 0;
}

// Splits a header value at spaces and commas outside quotes. Basic realm="a b", x=1 gives the
// names Basic with an empty value, realm with a b, and x with 1. The quotes themselves are
// dropped, and there are no escapes.
void BasicAuthzPkg::ParseParams(const char16_t* text, Params& params)
{
    if (!text)
        return;
    const int n = StringLength(text);
    int i = 0;
    while (i < n) {
        if (text[i] == u' ' || text[i] == u',') {
            ++i;
            continue;
        }
        const int start = i;
        bool quoted = false;
        int j = start + 1;
        for (; j < n; ++j) {
            if (text[j] == u'"')
                quoted = !quoted;
            else if (!quoted && (text[j] == u' ' || text[j] == u','))
                break;
        }
        // Only the first equals sign separates name from value; later ones stay in the value, as
        // in x=a=b, which gives a=b.
        int equals = -1;
        for (int k = start + 1; k < j; ++k)
            if (text[k] == u'=') {
                equals = k;
                break;
            }
        StringBuffer name;
        StringBuffer value;
        if (equals < 0) {
            name = StringBuffer(text + start, j - start);
        } else {
            name = StringBuffer(text + start, equals - start);
            for (int k = equals + 1; k < j; ++k)
                if (text[k] != u'"')
                    value.append(text[k]);
        }
        params.emplace(name, value);
        i = j;
    }
}

// Turns the Base64 token into user and password, leaving both untouched on failure. YTpi has 4
// characters and no padding, so 3 bytes are expected; they read a:b and split into a and b.
bool BasicAuthzPkg::DecodeToken(const char16_t* token, StringBuffer& user, StringBuffer& pass)
{
    const int n = StringLength(token);
    if (n == 0 || n % 4 != 0)
        return false;
    int padding = 0;
    while (padding < 2 && token[n - 1 - padding] == u'=')
        ++padding;
    for (int i = 0; i < n - padding; ++i)
        if (Value64(token[i]) < 0)
            return false;
    // Only the canonical form: the bits the padding hides are zero.
    const int last = Value64(token[n - 1 - padding]);
    // One padding character hides 2 bits of the last digit, two hide 4. YTo= passes because o is
    // 40, whose low 2 bits are zero; YTp= fails because p is 41. Validate compares encoded text,
    // so each pair must have a single spelling.
    if ((padding == 1 && (last & 0x3)) || (padding == 2 && (last & 0xf)))
        return false;
    const ByteBuffer bytes = Decode64(token);
    const int expected = n / 4 * 3 - padding;
    if (*bytes.Length != expected)
        return false;
    const unsigned char* data = bytes;
    for (int i = 0; i < expected; ++i)
        if (data[i] == 0)
            return false;
    const StringBuffer text = UTF8to16(bytes);
    if (text.length() == 0)
        return false;
    // The first colon is the separator, so a password may contain colons while a user name cannot.
    const int colon = text.indexOf(u':');
    if (colon < 0)
        return false;
    user = StringBuffer(text.tempSubString(0, colon));
    pass = StringBuffer(text.tempSubString(colon + 1));
    return true;
}

// Returns the whole value, scheme included, of the first header with this name that uses the
// scheme, or an empty text. The scheme must be followed by a space or the end, so Basically does
// not match Basic.
StringBuffer BasicAuthzPkg::FindScheme(const Body& body, const char16_t* name, const char16_t* scheme)
{
    const int length = StringLength(scheme);
    for (int i = 0; i < *body.Headers.Count; ++i) {
        const Header& header = body.Headers(i);
        if (header.Name != name)
            continue;
        const StringBuffer& value = header.Value;
        const bool ends = value.length() == length || (value.length() > length && value[length] == u' ');
        if (ends && CompareStringLiterals(StringBuffer(value.tempSubString(0, length)), scheme, true))
            return value;
    }
    return StringBuffer();
}

// Finds or creates the record for a message, dropping records whose message is gone on the way.
// Messages are held weakly, so remembering one does not keep it alive. At 64 records the oldest is
// dropped, and its message would then count as new.
BasicAuthzPkg::Attempt& BasicAuthzPkg::AttemptFor(const boost::shared_ptr<Message>& message)
{
    for (auto it = attempts.begin(); it != attempts.end();) {
        boost::shared_ptr<Message> held = it->message.lock();
        if (!held) {
            it = attempts.erase(it);
            continue;
        }
        if (held == message)
            return *it;
        ++it;
    }
    if (attempts.size() >= MaxAttempts)
        attempts.pop_front();
    attempts.push_back(Attempt());
    attempts.back().message = message;
    return attempts.back();
}

bool BasicAuthzPkg::AskCredentials(const boost::shared_ptr<Client>& client,
    const boost::shared_ptr<Message>& message, StringBuffer& user, StringBuffer& pass)
{
    user = StringBuffer();
    pass = StringBuffer();
    boost::shared_ptr<Client> c = client;
    boost::shared_ptr<Message> m = message;
    // With a marshaller the event is raised through it, otherwise directly on this thread. Either
    // way the handler fills in user and pass, and an empty user name means that no credentials
    // were given.
    if (c->Marshaller)
        c->Marshaller->Marshal_ClientMessageStringBufferStringBuffer(
            c->CredentialsRequested, c, m, user, pass);
    else
        c->CredentialsRequested(c, m, user, pass);
    if (user.length() == 0)
        return false;
    // A colon in the name would move the split that DecodeToken makes at the other end.
    if (!Quotable(user) || user.indexOf(u':') >= 0 || pass.indexOf(u'\r') >= 0 || pass.indexOf(u'\n') >= 0) {
        Server::Log::Write(Server::Log::Warning, u"Authorization: a user name the header cannot carry");
        return false;
    }
    return true;
}

bool BasicAuthzPkg::Refuse(Message& message)
{
    Lock lock(message.Mutex());
    message.Status = StatusCodes::Unauthorized;
    message.StatusText = StringBuffer();
    return false;
}

bool BasicAuthzPkg::Accept(const boost::shared_ptr<Server>& server, const boost::shared_ptr<Client>& client,
    const boost::shared_ptr<Message>& message)
{
    if (!server || !client || !server->Marshaller)
        return false;
    // Starts as false, so the request stays refused unless a handler sets it.
    bool accepted = false;
    boost::shared_ptr<Server> s = server;
    boost::shared_ptr<Client> c = client;
    boost::shared_ptr<Message> m = message;
    server->Marshaller->Marshal_ServerClientMessageBool(server->Authenticate, s, c, m, accepted);
    if (!accepted)
        return false;
    Lock lock(message->Mutex());
    message->Status = StatusCodes::OK;
    return true;
}

// Marks the message as unauthorized and adds the Basic challenge with this package's realm,
// creating the response body if there is none yet.
void BasicAuthzPkg::Challenge(Message& message)
{
    Refuse(message);
    Lock lock(message.Mutex());
    if (!message.Response)
        message.Response.reset(new Body);
    message.Response->Headers.AddAnother(
        Header(Header::WWWAuthenticate, StringBuffer(u"Basic realm=\"") + realm + StringBuffer(u"\"")));
}

bool BasicAuthzPkg::WWWAuthenticate(boost::shared_ptr<Message> message, boost::shared_ptr<Client> client,
    boost::shared_ptr<Server> server, const char16_t*)
{
    if (!message)
        return false;
    if (isClient) {
        if (!client)
            return complete;
        StringBuffer challenge;
        {
            Lock lock(message->Mutex());
            if (message->Response)
                challenge = FindScheme(*message->Response, Header::WWWAuthenticate, Basic);
        }
        if (challenge.length() == 0)
            return complete;
        Params params;
        ParseParams(challenge, params);
        Attempt& attempt = AttemptFor(message);
        if (attempt.asked > 0)
            return complete;
        // Counted before asking, so a declined prompt or a second 401 for the same message does
        // not ask again; otherwise wrong credentials would loop through prompt and resend.
        ++attempt.asked;
        const auto found = params.find(StringBuffer(u"realm"));
        if (found != params.end())
            realm = found->second;
        StringBuffer user;
        StringBuffer pass;
        if (!AskCredentials(client, message, user, pass))
            return complete;
        userName = user;
        password = pass;
        credentials = Encode64(UTF16to8(StringBuffer(userName + StringBuffer(u":") + password)), 0, -1, 0);
        {
            Lock lock(message->Mutex());
            if (message->Request)
                message->Request->Headers[Header::Authorization] = StringBuffer(u"Basic ") + credentials;
        }
        message->Resend();
        return complete;
    }

    // Server side: every request is checked on its own.
    StringBuffer answer;
    {
        Lock lock(message->Mutex());
        if (message->Request)
            answer = FindScheme(*message->Request, Header::Authorization, Basic);
    }
    // Skips the five letters of Basic and the space: Basic YTpi leaves YTpi. A bare Basic leaves
    // an empty token, which DecodeToken rejects.
    StringBuffer token = answer.length() > 5 ? StringBuffer(answer.tempSubString(6)) : StringBuffer();
    token.trim();
    StringBuffer user;
    StringBuffer pass;
    boost::shared_ptr<BasicAuthzPkg> self = weak_from_this().lock();
    if (!DecodeToken(token, user, pass)) {
        Forget(client, self);
        Challenge(*message);
        return false;
    }
    // Set before the handler runs, because Validate compares against these two fields.
    userName = user;
    credentials = token;
    // The status is unauthorized while the handler decides; only Accept changes it to OK.
    Refuse(*message);
    boost::shared_ptr<AuthorizationPackage> before;
    if (client && self) {
        // The slot looks the package up on the connection.
        Lock lock(client->Mutex());
        before = client->m_authorization;
        client->m_authorization = self;
    }
    if (!Accept(server, client, message)) {
        // Puts back the package that the connection held before. If that was this same package,
        // the slot is emptied, since its identity has just been refused.
        Forget(client, self, before == self ? boost::shared_ptr<AuthorizationPackage>() : before);
        Challenge(*message);
        return false;
    }
    complete = true;
    return true;
}

void BasicAuthzPkg::ForgetIdentity()
{
    userName = StringBuffer();
    credentials = StringBuffer();
    complete = false;
}

void BasicAuthzPkg::Forget(const boost::shared_ptr<Client>& client,
    const boost::shared_ptr<BasicAuthzPkg>& self, const boost::shared_ptr<AuthorizationPackage>& instead)
{
    // The name was only claimed: neither this package nor the connection
    // may go on saying it.
    ForgetIdentity();
    if (!client || !self)
        return;
    Lock lock(client->Mutex());
    // Replaced only while the slot still holds this package, so one installed in the meantime is
    // kept.
    if (client->m_authorization == self)
        client->m_authorization = instead;
}

// Encodes the stored user name with the given password and compares the result with the token
// received. A null password counts as empty, and without a stored token, as after ForgetIdentity,
// the answer is false.
bool BasicAuthzPkg::Validate(boost::shared_ptr<Message>, const char16_t* pass)
{
    if (credentials.length() == 0)
        return false;
    const StringBuffer expected = Encode64(
        UTF16to8(StringBuffer(userName + StringBuffer(u":") + StringBuffer(pass ? pass : u""))), 0, -1, 0);
    return SameText(expected, credentials);
}

} // namespace Voxtal
