// Basic and Digest authorization without a network: the digest and header
// reading, strict Basic tokens, and both sides of Digest driven by hand on
// connections that have no socket (the checks a server makes of every
// request, replays included, and the answers a client gives).

#include "HttpTestSupport.h"

#include "Voxtal/BasicAuthzPkg.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/DigestAuthzPkg.h"
#include "Voxtal/Header.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/Url.h"

#include <boost/thread/thread.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// Checks the digest and the two parsers against fixed values first, then uses them as tools.
// DigestServerSide calls Authorized on a Client without a socket, reads the challenge back from
// the response headers and builds the next answer from it, so the nonce of one step feeds the
// next. DigestClientSide does the reverse: it puts a 401 on a message, calls Authorized and reads
// what the Client would write. Both count in asked how often their slot was consulted, which tells
// a refusal made before the credentials were looked at from one made because of them.
std::string Param(const BasicAuthzPkg::Params& params, const char16_t* name)
{
    const auto found = params.find(StringBuffer(name));
    return found == params.end() ? "<none>" : Utf8(found->second);
}

TEST(DigestResponse, MatchesTheWorkedExampleOfRfc2617)
{
    // Ties ComputeResponse to a value computed elsewhere; the tests below use it for both sides
    // and would not notice an error that both share. The order is realm, method, uri, nonce, nc,
    // cnonce, user, password.
    EXPECT_EQ("6629fae49393a05397450978507c4ef1",
        Utf8(DigestAuthzPkg::ComputeResponse(u"testrealm@host.com", Methods::GET, u"/dir/index.html",
            u"dcd98b7102dd2f0e8b11d0f600bfb0c093", u"00000001", u"0a4f113b", u"Mufasa", u"Circle Of Life")));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Utf8(DigestAuthzPkg::H(u"")));
    // UTF-8 bytes, not UTF-16 units.
    EXPECT_EQ(Utf8(MD5(reinterpret_cast<const unsigned char*>("\xc3\xa9"), 0, 2)),
        Utf8(DigestAuthzPkg::H(u"\u00e9")));
}

TEST(ParseParams, ReadsHeaderParameters)
{
    // Each text with the values it gives for some names.
    struct Case {
        const char16_t* text;
        std::vector<std::pair<const char16_t*, std::string>> values;
    };
    // A comma inside quotes does not split, and a missing end quote takes in the rest of the text.
    // Quotes are dropped wherever they stand but a backslash stays, so p\"q in quotes comes out as
    // p\q. The first = separates name from value, the first of two equal names wins, a bare word
    // gets an empty value, and names keep their case.
    const std::vector<Case> cases = {
        { u"Digest realm=\"a, b c\", nonce=\"n\"",
            { { u"realm", "a, b c" }, { u"Digest", "" }, { u"nonce", "n" } } },
        { u"x=, y=2", { { u"x", "" }, { u"y", "2" } } },
        { u"a=\"p\\\"q\"", { { u"a", "p\\q" } } },
        { u"a=1, a=2", { { u"a", "1" } } },
        { u"a=b=c", { { u"a", "b=c" } } },
        { u"=a", { { u"=a", "" } } },
        { u"realm=\"unbalanced, nonce=x", { { u"realm", "unbalanced, nonce=x" } } },
        { u"Realm=1", { { u"realm", "<none>" } } },
        { u"  ,, k=v ,", { { u"k", "v" } } },
        { u"", { { u"x", "<none>" } } },
    };
    for (const Case& c : cases) {
        BasicAuthzPkg::Params params;
        BasicAuthzPkg::ParseParams(c.text, params);
        for (const auto& value : c.values)
            EXPECT_EQ(value.second, Param(params, value.first)) << Utf8(c.text) << " " << Utf8(value.first);
    }
    BasicAuthzPkg::Params none;
    BasicAuthzPkg::ParseParams(nullptr, none);
    EXPECT_TRUE(none.empty());
}

TEST(ParseParams, BearsHostileInput)
{
    std::u16string many;
    for (int i = 0; i < 100; ++i)
        many += u"p" + std::u16string(Text(std::to_string(i)).getTerminatedBuffer()) + u"=\"v\", ";
    BasicAuthzPkg::Params params;
    BasicAuthzPkg::ParseParams(many.c_str(), params);
    EXPECT_EQ(100u, params.size());
    EXPECT_EQ("v", Param(params, u"p99"));

    const std::u16string huge = u"response=\"" + std::u16string(50 * 1024, u'a') + u"\"";
    params.clear();
    BasicAuthzPkg::ParseParams(huge.c_str(), params);
    EXPECT_EQ(50u * 1024u, Param(params, u"response").size());
}

TEST(BasicToken, DecodesStrictlyAndSplitsAtTheFirstColon)
{
    struct Case {
        const char* token;
        bool ok;
        std::string user;
        std::string password;
    };
    // A set of credentials has just one accepted spelling. With == at the end, the last letter
    // carries two bits of data and four spare ones: w is 48 with the spare bits zero, x is 49 with
    // one set, so a lax decoder would read dXNlcjpwdx== as the same password as dXNlcjpwdw==.
    const std::vector<Case> cases = {
        { "dXNlcjpwYXNz", true, "user", "pass" }, // user:pass
        { "dXNlcjpwdw==", true, "user", "pw" }, // ends in "="
        { "dXNlcjpwdzE=", true, "user", "pw1" }, // one "="
        { "dXGieajtWbV0Yd==", true, "user", "a:b:c" }, // ":" in the password
        { "OnB3", true, "", "pw" }, // ":pw"
        { "dXNlcjpwdw", false, "", "" }, // padding missing
        { "dXNlcjpwdw=", false, "", "" }, // length not a multiple of 4
        { "dXNlcjpwdx==", false, "", "" }, // hidden bits set
        { "dXNl cjpw", false, "", "" }, // a blank inside
        { "dXNlcg==", false, "", "" }, // "user": no colon
        { "dXNlcjpw\xc3\xa9", false, "", "" }, // outside the alphabet
        { "AHU6cA==", false, "", "" }, // a NUL byte
        { "/zpw", false, "", "" }, // not UTF-8
        { "", false, "", "" },
        { "====", false, "", "" },
    };
    for (const Case& c : cases) {
        // Filled beforehand so the failing cases can show that user is left as it was when the
        // token is refused.
        StringBuffer user(u"unchanged");
        StringBuffer password(u"unchanged");
        EXPECT_EQ(c.ok, BasicAuthzPkg::DecodeToken(Text(c.token), user, password)) << c.token;
        if (c.ok) {
            EXPECT_EQ(c.user, Utf8(user)) << c.token;
            EXPECT_EQ(c.password, Utf8(password)) << c.token;
        } else {
            EXPECT_EQ("unchanged", Utf8(user)) << c.token;
        }
    }
}

TEST(AuthorizationPackages, NameTheirSchemes)
{
    BasicAuthzPkg basic(false, u"r");
    DigestAuthzPkg digest(true, nullptr);
    EXPECT_EQ("Basic", Utf8(basic.Package()));
    EXPECT_EQ("Digest", Utf8(digest.Package()));
    EXPECT_EQ("", Utf8(basic.Domain()));
    EXPECT_EQ("r", Utf8(basic.Realm()));
    EXPECT_EQ("", Utf8(digest.Realm()));
    EXPECT_FALSE(basic.Impersonate());
    // Complete turns true by OK alone here, with no request checked; further down it is false
    // again after a failed check.
    EXPECT_FALSE(basic.Complete());
    basic.OK();
    EXPECT_TRUE(basic.Complete());
    EXPECT_TRUE(BasicAuthzPkg::SameText(u"abc", u"abc"));
    EXPECT_FALSE(BasicAuthzPkg::SameText(u"abc", u"abd"));
    EXPECT_FALSE(BasicAuthzPkg::SameText(u"abc", u"abcd"));
}

// An accepted connection without a socket, whose server's Authenticate
// slot validates "user" / "secret".
class DigestServerSide : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.reset(new Server(true, nullptr, nullptr));
        server->Authenticate.connect(
            [this](ServerPtr&, ClientPtr& client, MessagePtr& message, bool& accepted) {
                ++asked;
                lastUser = Utf8(client->Authorization->UserName());
                accepted = lastUser == "user" && client->Authorization->Validate(message, u"secret");
            });
        connection = Connection();
    }
    void TearDown() override { DigestAuthzPkg::SetNonceLifetime(300); }

    // A socket of -1 stands for none and the daemon is null, so nothing is sent; each call gives a
    // new connection of the same server.
    ClientPtr Connection() { return ClientPtr(new Client(-1, server, boost::shared_ptr<Daemon>())); }

    // Builds the message as a handler would get it, with the target alone as Url. An empty
    // authorization adds no header at all, which makes the bare request that gets challenged.
    static MessagePtr Request(const char16_t* target, const std::string& authorization = std::string())
    {
        MessagePtr message(new Message);
        message->Method = Methods::GET;
        message->Url.reset(new Url(target));
        message->Request.reset(new Body);
        message->Response.reset(new Body);
        if (!authorization.empty())
            message->Request->Headers[u"Authorization"] = Text(authorization);
        return message;
    }
    static BasicAuthzPkg::Params Challenge(const MessagePtr& answered)
    {
        BasicAuthzPkg::Params params;
        BasicAuthzPkg::ParseParams(answered->Response->Headers[u"WWW-Authenticate"], params);
        return params;
    }
    // What a client sends for the challenge.
    static std::string Answer(const BasicAuthzPkg::Params& challenge, const std::string& uri, int count,
        const std::string& password = "secret", const std::string& user = "user")
    {
        // The count is written as eight hex digits, so 10 becomes 0000000a; with its end mark that
        // takes 9 of the 16 bytes.
        char nc[16];
        std::snprintf(nc, sizeof nc, "%08x", count);
        const std::string nonce = Param(challenge, u"nonce");
        // Hashes the same values the header states. Realm, method and cnonce are fixed, so a test
        // goes wrong on purpose just through uri, count, password, user or the challenge it passes
        // in.
        const std::string response = Utf8(DigestAuthzPkg::ComputeResponse(
            u"R", Methods::GET, Text(uri), Text(nonce), Text(nc), u"c0ffee", Text(user), Text(password)));
        return "Digest username=\"" + user + "\", realm=\"R\", nonce=\"" + nonce + "\", uri=\"" + uri
            + "\", qop=auth, nc=" + nc + ", cnonce=\"c0ffee\", response=\"" + response + "\", algorithm=MD5";
    }
    // A first request, challenged; its challenge.
    BasicAuthzPkg::Params Challenged(const ClientPtr& on)
    {
        MessagePtr first = Request(u"/dir/index.html");
        EXPECT_FALSE(on->Authorized(first, u"R", u"/dir", false));
        EXPECT_EQ(401, first->Status);
        return Challenge(first);
    }

    ServerPtr server;
    ClientPtr connection;
    int asked = 0;
    std::string lastUser;
};

TEST_F(DigestServerSide, ChallengesThenChecksEveryRequest)
{
    const BasicAuthzPkg::Params challenge = Challenged(connection);
    EXPECT_EQ("R", Param(challenge, u"realm"));
    EXPECT_EQ("auth", Param(challenge, u"qop"));
    EXPECT_EQ("/dir", Param(challenge, u"domain"));
    // Param tells an absent name from an empty value: a first challenge must not mention stale at
    // all.
    EXPECT_EQ("<none>", Param(challenge, u"stale"));

    for (int count = 1; count <= 3; ++count) {
        MessagePtr request = Request(u"/dir/index.html", Answer(challenge, "/dir/index.html", count));
        EXPECT_TRUE(connection->Authorized(request, u"R", u"/dir", false)) << count;
        EXPECT_EQ(200, request->Status);
        EXPECT_FALSE(request->Response->Headers.Contains(u"WWW-Authenticate"));
    }
    EXPECT_EQ(3, asked);
    EXPECT_EQ("user", lastUser);
    EXPECT_TRUE(connection->Authorization->Complete());

    // Complete is no pass: a request without an answer is challenged again.
    MessagePtr bare = Request(u"/dir/index.html");
    EXPECT_FALSE(connection->Authorized(bare, u"R", u"/dir", false));
    EXPECT_EQ(401, bare->Status);
    // The bare request is given a new nonce, not the one already counted up to 3.
    EXPECT_NE(Param(challenge, u"nonce"), Param(Challenge(bare), u"nonce"));
}

TEST_F(DigestServerSide, RefusesReplaysAndForeignAnswersWithAFreshChallenge)
{
    using Params = BasicAuthzPkg::Params;
    // Issued on another connection whose request did not say Connection: close. That is the
    // difference from the test below, in which a nonce is accepted on a later connection.
    const Params foreign = Challenged(Connection());
    struct Case {
        const char* what;
        std::function<std::string(const Params&)> answer;
        const char16_t* target;
        // Whether the check gets as far as the slot. The nonce, the count and the uri are judged
        // before it, so of these cases only the wrong password is put to it.
        bool slotAsked;
    };
    // A new nonce expects 00000001 first, so 5 is refused even though its response is computed
    // correctly.
    const std::vector<Case> refused = {
        { "nc 5 first", [](const Params& p) { return Answer(p, "/dir/index.html", 5); }, u"/dir/index.html",
            false },
        { "nonce of another connection", [&](const Params&) { return Answer(foreign, "/dir/index.html", 1); },
            u"/dir/index.html", false },
        { "uri of another target", [](const Params& p) { return Answer(p, "/dir/index.html", 1); }, u"/other",
            false },
        { "wrong password", [](const Params& p) { return Answer(p, "/dir/index.html", 1, "guess"); },
            u"/dir/index.html", true },
        { "nc zz",
            [](const Params& p) {
                std::string a = Answer(p, "/dir/index.html", 1);
                return a.replace(a.find("nc=00000001"), 11, "nc=zz");
            },
            u"/dir/index.html", false },
        { "Basic instead", [](const Params&) { return std::string("Basic dXNlcjpzZWNyZXQ="); },
            u"/dir/index.html", false },
    };
    for (const Case& c : refused) {
        // A connection for each case, since a refusal replaces the nonce and would spoil the next
        // case.
        ClientPtr fresh = Connection();
        const Params mine = Challenged(fresh);
        const int before = asked;
        MessagePtr request = Request(c.target, c.answer(mine));
        EXPECT_FALSE(fresh->Authorized(request, u"R", u"/dir", false)) << c.what;
        EXPECT_EQ(401, request->Status) << c.what;
        const Params again = Challenge(request);
        EXPECT_NE("<none>", Param(again, u"nonce")) << c.what << ": a 401 always carries a challenge";
        EXPECT_NE(Param(mine, u"nonce"), Param(again, u"nonce")) << c.what;
        // Not stale: a client that reads stale may repeat its credentials unasked, which would be
        // wrong after a real refusal.
        EXPECT_EQ("<none>", Param(again, u"stale")) << c.what;
        EXPECT_EQ(c.slotAsked ? before + 1 : before, asked) << c.what;
    }

    // The same header twice: the second is a replay.
    const std::string good = Answer(Challenged(connection), "/dir/index.html", 1);
    // Both messages carry nc 1. The first use moves the expected count to 2, so the identical
    // header is refused though its response is right.
    MessagePtr once = Request(u"/dir/index.html", good);
    EXPECT_TRUE(connection->Authorized(once, u"R", u"/dir", false));
    MessagePtr twice = Request(u"/dir/index.html", good);
    EXPECT_FALSE(connection->Authorized(twice, u"R", u"/dir", false));
    EXPECT_EQ(401, twice->Status);
}

TEST_F(DigestServerSide, ANonceIssuedAsItsConnectionClosesIsTakenUpOnceElsewhere)
{
    // A peer that closes after every answer (python's urllib) answers the
    // challenge on its next connection.
    MessagePtr closing = Request(u"/dir/index.html");
    // This header makes the difference: the nonce stays open to another connection of this server,
    // because the present one will not live to see the answer.
    closing->Request->Headers[u"Connection"] = u"close";
    EXPECT_FALSE(connection->Authorized(closing, u"R", u"/dir", false));
    const BasicAuthzPkg::Params challenge = Challenge(closing);
    const std::string answer = Answer(challenge, "/dir/index.html", 1);

    ServerPtr otherServer(new Server(true, nullptr, nullptr));
    ClientPtr elsewhere(new Client(-1, otherServer, boost::shared_ptr<Daemon>()));
    // The offer holds for one server. The failed attempt here does not use it up, as the next
    // connection of the right server still succeeds.
    EXPECT_FALSE(elsewhere->Authorized(Request(u"/dir/index.html", answer), u"R", u"/dir", false));

    ClientPtr next = Connection();
    EXPECT_TRUE(next->Authorized(Request(u"/dir/index.html", answer), u"R", u"/dir", false));
    // Taken once: the same answer on a third connection is a replay.
    ClientPtr third = Connection();
    EXPECT_FALSE(third->Authorized(Request(u"/dir/index.html", answer), u"R", u"/dir", false));
    EXPECT_EQ(1, asked);
}

TEST_F(DigestServerSide, AnExpiredNonceGetsAStaleChallenge)
{
    // In seconds, so the nonce is good for 200 ms and the sleep of 300 ms outlasts it.
    DigestAuthzPkg::SetNonceLifetime(0.2);
    const BasicAuthzPkg::Params challenge = Challenged(connection);
    boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
    MessagePtr late = Request(u"/dir/index.html", Answer(challenge, "/dir/index.html", 1));
    EXPECT_FALSE(connection->Authorized(late, u"R", u"/dir", false));
    EXPECT_EQ(401, late->Status);
    const BasicAuthzPkg::Params renewed = Challenge(late);
    EXPECT_EQ("true", Param(renewed, u"stale"));
    // The answer is otherwise correct, yet the password is not looked at once the nonce has run
    // out.
    EXPECT_EQ(0, asked);
    // Answered on the new nonce, nc from 1 again.
    MessagePtr again = Request(u"/dir/index.html", Answer(renewed, "/dir/index.html", 1));
    EXPECT_TRUE(connection->Authorized(again, u"R", u"/dir", false));
}

TEST_F(DigestServerSide, HostileAnswersAreRefusedQuietly)
{
    const BasicAuthzPkg::Params challenge = Challenged(connection);
    const std::string nonce = Param(challenge, u"nonce");
    // The second header leaves a quote open. In the third, nc has nine hex digits; cut to 32 bits,
    // 100000001 would read as 1, the count that is due on a new nonce.
    const std::vector<std::string> hostile = {
        "Digest nonce=\"" + nonce
            + "\", username=\"us\\\"er name\", uri=\"/dir/index.html\", nc=00000001, "
              "qop=auth, cnonce=\"x\", response=\""
            + std::string(50 * 1024, 'f') + "\"",
        "Digest nonce=\"" + nonce + "\", nc=\"00000001",
        "Digest nonce=\"" + nonce
            + "\", nc=100000001, uri=\"/dir/index.html\", qop=auth, username=u, cnonce=c, response=r",
        "Digest",
        "Digest " + std::string(100, ','),
    };
    for (const std::string& header : hostile) {
        MessagePtr request = Request(u"/dir/index.html", header);
        EXPECT_FALSE(connection->Authorized(request, u"R", u"/dir", false)) << header.substr(0, 80);
        EXPECT_EQ(401, request->Status);
        EXPECT_TRUE(request->Response->Headers.Contains(u"WWW-Authenticate"));
    }
}

TEST_F(DigestServerSide, AFailedCheckLeavesNoClaimedNameOnTheConnection)
{
    // "user:secret" and "admin:guess" in Base64.
    const std::string good = "Basic dXNlcjpzZWNyZXQ=", claimed = "Basic YWRtaW46Z3Vlc3M=";
    boost::shared_ptr<BasicAuthzPkg> first(new BasicAuthzPkg(false, u"R"));
    ASSERT_TRUE(first->WWWAuthenticate(Request(u"/dir/a", good), connection, server, nullptr));
    EXPECT_EQ(first, connection->Authorization);

    // Another package that fails leaves the connection as it was.
    boost::shared_ptr<BasicAuthzPkg> other(new BasicAuthzPkg(false, u"R"));
    MessagePtr refused = Request(u"/dir/a", claimed);
    EXPECT_FALSE(other->WWWAuthenticate(refused, connection, server, nullptr));
    EXPECT_EQ(401, refused->Status);
    // The slot reads the name through the connection, so the failing package has to be there while
    // the slot runs, and first has to be put back afterwards.
    EXPECT_EQ("admin", lastUser) << "the slot saw the claim";
    EXPECT_EQ(first, connection->Authorization);
    EXPECT_EQ("user", Utf8(connection->Authorization->UserName()));
    EXPECT_EQ("", Utf8(other->UserName()));

    // The connection's own package that fails is taken from it, its name gone.
    EXPECT_FALSE(first->WWWAuthenticate(Request(u"/dir/a", claimed), connection, server, nullptr));
    // There is no earlier package to return to here, so the connection is left with none.
    EXPECT_FALSE(connection->Authorization);
    EXPECT_EQ("", Utf8(first->UserName()));
    EXPECT_FALSE(first->Complete());

    // Digest: the package stays (it holds the nonce) without the claimed name.
    ClientPtr digest = Connection();
    const BasicAuthzPkg::Params challenge = Challenged(digest);
    ASSERT_TRUE(digest->Authorized(
        Request(u"/dir/index.html", Answer(challenge, "/dir/index.html", 1)), u"R", u"/dir", false));
    // The count is right, 2 after 1, so this gets through to the slot and fails on the credentials
    // alone.
    EXPECT_FALSE(digest->Authorized(
        Request(u"/dir/index.html", Answer(challenge, "/dir/index.html", 2, "guess", "admin")), u"R", u"/dir",
        false));
    EXPECT_EQ("admin", lastUser);
    ASSERT_TRUE(digest->Authorization);
    EXPECT_EQ("", Utf8(digest->Authorization->UserName()));
    EXPECT_FALSE(digest->Authorization->Complete());
}

// The client side: credentials asked once, answers numbered as written, a
// refused answer left to the application.
class DigestClientSide : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.reset(new Client(true, nullptr, nullptr));
        client->CredentialsRequested.connect(
            [this](ClientPtr&, MessagePtr&, StringBuffer& user, StringBuffer& pass) {
                ++asked;
                user = Text(givenUser);
                pass = u"secret";
            });
    }
    static MessagePtr Unauthorized(const MessagePtr& message, const std::string& challenge)
    {
        // Status and Response are changed together under the message's own lock. The same message
        // is returned, not a copy, so what an earlier challenge left on it still counts at a
        // second 401.
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        message->Status = 401;
        message->Response.reset(new Body);
        if (!challenge.empty())
            message->Response->Headers[u"WWW-Authenticate"] = Text(challenge);
        return message;
    }
    static MessagePtr Get()
    {
        MessagePtr message(new Message);
        // The message is not sent, so nothing has to listen there. The query matters, as the uri
        // of the answer must include it.
        message->Open(Methods::GET, u"http://127.0.0.1:9/dir/index.html?x=1");
        return message;
    }
    // Writes the Authorization header as for sending and reads it back. Every call uses up a
    // number: two calls for one message give nc 1 and then 2.
    BasicAuthzPkg::Params Sent(const MessagePtr& message)
    {
        boost::shared_ptr<DigestAuthzPkg> digest
            = boost::dynamic_pointer_cast<DigestAuthzPkg>(client->Authorization);
        EXPECT_TRUE(digest);
        if (digest)
            digest->AddAuthorization(message);
        BasicAuthzPkg::Params params;
        BasicAuthzPkg::ParseParams(message->Request->Headers[u"Authorization"], params);
        return params;
    }

    ClientPtr client;
    int asked = 0;
    std::string givenUser = "user";
};

const char* const kChallenge = "Digest realm=\"R\", qop=\"auth\", nonce=\"n1\", opaque=\"o\"";

TEST_F(DigestClientSide, AnswersOnceAndNumbersEveryRequest)
{
    MessagePtr first = Unauthorized(Get(), kChallenge);
    EXPECT_TRUE(client->Authorized(first));
    // True from Authorized means that the credentials are in place; the wish to send again is left
    // on the message and taken from it here.
    EXPECT_TRUE(first->TakeResendRequest());
    EXPECT_EQ(1, asked);
    BasicAuthzPkg::Params sent = Sent(first);
    EXPECT_EQ("00000001", Param(sent, u"nc"));
    EXPECT_EQ("/dir/index.html?x=1", Param(sent, u"uri"));
    EXPECT_EQ("o", Param(sent, u"opaque"));
    // The cnonce is the client's own choice, so it is read back from the header before the
    // expected response can be computed.
    EXPECT_EQ(Utf8(DigestAuthzPkg::ComputeResponse(u"R", Methods::GET, u"/dir/index.html?x=1", u"n1",
                  u"00000001", Text(Param(sent, u"cnonce")), u"user", u"secret")),
        Param(sent, u"response"));
    MessagePtr second = Get();
    EXPECT_EQ("00000002", Param(Sent(second), u"nc"));

    // Refused on the nonce it answered: the application decides.
    EXPECT_FALSE(client->Authorized(Unauthorized(second, kChallenge)));
    // A new challenge for a request that already had one: no second ask.
    first = Unauthorized(first, "Digest realm=\"R\", qop=\"auth\", nonce=\"n2\"");
    EXPECT_FALSE(client->Authorized(first));
    EXPECT_EQ(1, asked);
    // A stale one is answered with what was kept, nc from 1 again.
    MessagePtr third = Unauthorized(Get(), "Digest realm=\"R\", qop=\"auth\", nonce=\"n3\", stale=true");
    // Stale says that the nonce alone was at fault, so the kept credentials are used and asked
    // stays at 1.
    EXPECT_TRUE(client->Authorized(third));
    EXPECT_EQ(1, asked);
    EXPECT_EQ("00000001", Param(Sent(third), u"nc"));
    // This second call has already written nc 2, so just the nonce is compared.
    EXPECT_EQ("n3", Param(Sent(third), u"nonce"));
}

TEST_F(DigestClientSide, LeavesWhatItCannotAnswerToTheApplication)
{
    EXPECT_FALSE(client->Authorized(Unauthorized(Get(), "")));
    EXPECT_FALSE(client->Authorized(Unauthorized(Get(), "Basic realm=\"R\"")));
    EXPECT_FALSE(client->Authorization);
    EXPECT_FALSE(client->Authorized(Unauthorized(Get(), "Digest realm=\"R\", nonce=\"n\""))); // no qop auth
    EXPECT_FALSE(client->Authorized(
        Unauthorized(Get(), "Digest realm=\"R\", qop=auth, nonce=\"n\", algorithm=SHA-256")));
    // All four challenges are turned down before the user is asked for a password that could not
    // be used.
    EXPECT_EQ(0, asked);
    givenUser = "";
    EXPECT_FALSE(client->Authorized(Unauthorized(Get(), kChallenge)));
    // The name is written between quotes, so a quote inside it would end the value early.
    givenUser = "a \"quoted\" name";
    EXPECT_FALSE(client->Authorized(Unauthorized(Get(), kChallenge)));
    // Written as it is, the line break would end the Authorization header and start another one
    // chosen by the name.
    givenUser = "line\r\nX-Injected: 1";
    EXPECT_FALSE(client->Authorized(Unauthorized(Get(), kChallenge)));
    // The slot was asked each time, so the refusals rest on the name it gave. Each try used a new
    // message, since one that was already challenged is not asked about again.
    EXPECT_EQ(3, asked);
    givenUser = "a name with blanks";
    MessagePtr fine = Unauthorized(Get(), kChallenge);
    EXPECT_TRUE(client->Authorized(fine));
    EXPECT_EQ("a name with blanks", Param(Sent(fine), u"username"));
}

} // namespace
