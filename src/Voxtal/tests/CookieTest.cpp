/*
 * Tests cookies from two sides: a collection that is read out of header lines and written back to
 * them, and a jar that remembers which address was given which name and value. The read and write
 * tests compare whole results as text, so a change of order fails as well as a change of content.
 * One test sends the written headers to real clients and needs python3 and curl on the machine.
 * The jar tests run on a global clock that they move by hand, so expiry is checked without
 * waiting.
 */
#include "Voxtal/Cookie.h"

#include "PeerProcess.h"
#include "Voxtal/CookieJar.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using Voxtal::Cookie;
using Voxtal::CookieJar;
using Voxtal::Header;
using Voxtal::StringBuffer;

namespace {

std::string Utf8(const StringBuffer& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// "name=value/maxAge/discard" per cookie, in name order.
std::string Describe(const Cookie::Collection& cookies)
{
    std::string text;
    // The call form cookies(i) takes a position and leaves the collection alone; cookies[name]
    // would add a missing name.
    for (int i = 0; i < *cookies.Count; ++i) {
        const auto cookie = cookies(i);
        if (!text.empty())
            text += " ";
        // A cookie without Max-Age shows -1, which keeps it apart from a real 0: "a=1" gives
        // "a=1/-1", but "a=1;Max-Age=soon" gives "a=1/0".
        text += Utf8(*cookie->Name) + "=" + Utf8(cookie->Value) + "/" + std::to_string(cookie->MaxAge)
            + (cookie->Discard ? "/discard" : "");
    }
    return text;
}

TEST(CookieTest, ReservedNames)
{
    // Case is ignored, and "$x" counts although it is no known attribute: the "$" with something
    // after it is enough.
    for (const char16_t* name : { u"Max-Age", u"max-age", u"COMMENT", u"Domain", u"path", u"Secure",
             u"version", u"discard", u"$Version", u"$x" })
        EXPECT_TRUE(Cookie::Attributes::Reserved(name));
    // Near misses, among them a lone "$" and a leading blank. The cast on the null is needed
    // because a braced list in a for loop must have one element type.
    for (const char16_t* name :
        { u"$", u"", static_cast<const char16_t*>(nullptr), u"MaxAge", u"sid", u" Path" })
        EXPECT_FALSE(Cookie::Attributes::Reserved(name));
}

TEST(CookieTest, ReadTakesCookiesOutOfTheHeaders)
{
    // Each case gives the cookie headers in the order they are added, and the text Describe must
    // return after Read.
    const struct {
        std::vector<std::pair<const char16_t*, const char16_t*>> headers;
        const char* cookies;
    } cases[] = {
        { { { u"Set-Cookie", u"sid=abc;Max-Age=60;Version=1" } }, "sid=abc/60" },
        { { { u"Cookie", u"$Version=1;a=1;$Path=/" } }, "a=1/-1" },
        // Blanks around names, as curl and browsers join cookies, are dropped.
        { { { u"Cookie", u"a=1; b=2" } }, "a=1/-1 b=2/-1" },
        { { { u"Set-Cookie", u"sid=x; Max-Age=30; Path=/; Discard=1" } }, "sid=x/30/discard" },
        { { { u"Set-Cookie", u"a=1,b=2" } }, "a=1/-1 b=2/-1" },
        // A ";" later on makes "," part of the value.
        { { { u"Set-Cookie", u"a=1,b=2;c=3" } }, "a=1,b=2/-1 c=3/-1" },
        { { { u"Set-Cookie", u"Max-Age=5;a=1" } }, "a=1/-1" },
        // The last header is read first: it names the cookie, the first one
        // sets the value.
        { { { u"Set-Cookie", u"A=1" }, { u"Set-Cookie", u"a=2" } }, "a=1/-1" },
        { { { u"Set-Cookie", u"" }, { u"Set-Cookie", u"no pairs; at all" } }, "" },
        { { { u"Set-Cookie", u"a=" }, { u"Cookie", u"b=;c=x=y" } }, "a=/-1 b=/-1 c=x=y/-1" },
        { { { u"Set-Cookie", u"a=1;Max-Age=soon" } }, "a=1/0" },
        // Our own text reads back as written.
        { { { u"Set-Cookie", u"my_id=x_y;Max-Age=3600;Discard;Version=1" } }, "my_id=x_y/3600/discard" },
        // Attributes without a value are flags, not part of the next name.
        { { { u"Set-Cookie", u"a=1; Secure; HttpOnly; Discard" } }, "a=1/-1/discard" },
        { { { u"Set-Cookie", u"a=1;Secure;b=2;Max-Age=9" } }, "a=1/-1 b=2/9" },
        { { { u"Cookie", u"a=1;$Version=1; b=2;$Version=1" } }, "a=1/-1 b=2/-1" },
    };
    for (const auto& c : cases) {
        Header::Collection headers;
        // Goes in before the cookie headers, as "set-cookie" goes in after them, so the checks
        // below also show that the headers left over keep their order.
        headers.AddAnother(Header(u"Content-Type", u"text/plain"));
        for (const auto& header : c.headers)
            headers.AddAnother(Header(header.first, header.second));
        // Differs from a cookie header only in case. If Read took it, "other=1" would turn up in
        // every result.
        headers.AddAnother(Header(u"set-cookie", u"other=1"));
        Cookie::Collection cookies;
        cookies.Read(headers);
        // The value of the first header tells which case failed, so a case needs at least one
        // header.
        EXPECT_EQ(Describe(cookies), c.cookies) << Utf8(StringBuffer(c.headers[0].second));
        // Only the exact names are cookie headers, and they are gone.
        ASSERT_EQ(*headers.Count, 2);
        // The ASSERT above leaves the whole test on a wrong count, so these two positions exist
        // whenever they are read.
        EXPECT_EQ(headers(0).Name, u"Content-Type");
        EXPECT_EQ(headers(1).Name, u"set-cookie");
    }
}

TEST(CookieTest, WriteGivesOneHeaderForEachSetCookieAndOneCookieHeader)
{
    Cookie::Collection cookies;
    // Indexing by an unknown name adds a cookie and returns a pointer to the shared object, so
    // what is set through id is what Write sees.
    auto id = cookies[u"my id"];
    // A ";" would end the value in the header. It is written as "_", like the blank in the name,
    // and "my id" with "x;y" becomes "my_id=x_y".
    id->Value = u"x;y";
    id->MaxAge = 3600;
    id->Discard = true;
    cookies[u"b"]->Value = u"2";
    // Unchanged, the CR and LF would end the line and turn the rest into a Location header. Each
    // control character and the blank becomes "_", which gives "1__Location:_x_".
    cookies[u"evil"]->Value = u"1\r\nLocation: x\x01";
    // Zero has to be written out as Max-Age=0, while the default of -1 writes no Max-Age at all,
    // as "b" shows.
    cookies[u"zero"]->MaxAge = 0;

    Header::Collection headers;
    // Old headers of both kinds: a Write replaces those of the name it is given and leaves the
    // other kind in place.
    headers.AddAnother(Header(u"Set-Cookie", u"old=1"));
    headers.AddAnother(Header(u"Cookie", u"old=1"));
    cookies.Write(Header::SetCookie, headers);
    std::vector<std::string> written;
    for (int i = 0; i < *headers.Count; ++i)
        written.push_back(Utf8(headers(i).Name) + ": " + Utf8(headers(i).Value));
    // One old Cookie header and four new lines, sorted by cookie name and not by the order in
    // which the cookies were added.
    EXPECT_EQ(written,
        (std::vector<std::string> { "Cookie: old=1", "Set-Cookie: b=2;Version=1",
            "Set-Cookie: evil=1__Location:_x_;Version=1",
            "Set-Cookie: my_id=x_y;Max-Age=3600;Discard;Version=1",
            "Set-Cookie: zero=;Max-Age=0;Version=1" }));
    // Controls never reach the wire: the block can be written.
    Voxtal::ByteBuffer block;
    EXPECT_GT(headers.Write(block, 0, true), 0);

    // All four cookies go into a single header that takes the place of "old=1", so the count stays
    // at five. This form carries neither Max-Age nor Discard.
    cookies.Write(Header::Cookie, headers);
    EXPECT_EQ(*headers.Count, 5);
    EXPECT_EQ(Utf8(headers[u"Cookie"]),
        "b=2;$Version=1; evil=1__Location:_x_;$Version=1; my_id=x_y;$Version=1; zero=;$Version=1");

    // What was written reads back.
    Cookie::Collection back;
    // Each cookie now stands in both kinds of header. The two copies merge into one entry, and the
    // 3600 and the discard flag can only come from Set-Cookie.
    back.Read(headers);
    EXPECT_EQ(Describe(back), "b=2/-1 evil=1__Location:_x_/-1 my_id=x_y/3600/discard zero=/0");

    // Unknown names change nothing; an empty collection only removes.
    headers.AddAnother(Header(u"Set-Cookie", u"old=1"));
    cookies.Write(u"X-Cookie", headers);
    // Read had emptied the headers, so the one left is the "old=1" just added.
    EXPECT_EQ(*headers.Count, 1);
    Cookie::Collection().Write(Header::SetCookie, headers);
    EXPECT_EQ(*headers.Count, 0);
}

TEST(CookieTest, CollectionIgnoresCaseAndSharesCookies)
{
    Cookie::Collection cookies;
    cookies[u"SID"]->Value = u"1";
    EXPECT_TRUE(cookies.Contains(u"sid"));
    EXPECT_EQ(cookies[u"Sid"]->Value, u"1");
    EXPECT_EQ(*cookies.Count, 1);
    // The spelling that first added the cookie stays, although "Sid" has looked it up since.
    EXPECT_EQ(*cookies(0)->Name, u"SID");
    // A position outside the range gives an empty pointer, below zero as well as past the end.
    EXPECT_FALSE(cookies(1));
    EXPECT_FALSE(cookies(-1));

    // The copy has a list of its own but points to the same cookies. A new value therefore shows
    // in both, while a removal from one leaves the other as it was.
    Cookie::Collection shared(cookies);
    shared[u"sid"]->Value = u"2";
    EXPECT_EQ(cookies[u"SID"]->Value, u"2");
    cookies.Remove(u"sId");
    EXPECT_EQ(*cookies.Count, 0);
    EXPECT_EQ(*shared.Count, 1);
    shared.Clear();
    EXPECT_EQ(*shared.Count, 0);

    Cookie copy(u"n");
    copy.Value = u"v";
    copy.MaxAge = 5;
    Cookie assigned;
    assigned = copy;
    EXPECT_EQ(*assigned.Name, u"n");
    EXPECT_EQ(assigned.MaxAge, 5);
    // A null name is taken as the empty name.
    EXPECT_EQ(*Cookie(nullptr).Name, u"");
}

TEST(CookieTest, ManyPairs)
{
    // 4,000 pairs joined by "," (no ";") and by ";" (CookieBench times them).
    for (const char16_t* separator : { u",", u";" }) {
        StringBuffer value;
        for (int i = 0; i < 4000; ++i) {
            // Separators go only between pairs, so the text neither starts nor ends with one.
            if (i)
                value.append(separator);
            value.append(u"name").append(StringBuffer(std::to_string(i).c_str())).append(u"=v");
        }
        Header::Collection headers;
        headers.AddAnother(Header(u"Cookie", value));
        Cookie::Collection cookies;
        cookies.Read(headers);
        EXPECT_EQ(*cookies.Count, 4000);
        // Finding the last pair shows that the split ran to the end of the text. The count comes
        // first because this lookup would add a missing name.
        EXPECT_EQ(cookies[u"NAME3999"]->Value, u"v");
    }
}

// A python3 server sends our Set-Cookie headers; curl's cookie file and
// Python's cookie jar must both keep every cookie.
const char* const kCookieClients = R"(
import http.cookiejar, http.server, subprocess, sys, threading, urllib.request
values = [v for v in open(sys.argv[1], encoding='utf-8').read().split('\n') if v]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        for v in values:
            self.send_header('Set-Cookie', v)
        self.send_header('Content-Length', '0')
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = 'http://127.0.0.1:%d/' % server.server_address[1]
jar = http.cookiejar.CookieJar()
urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar)).open(url).read()
for c in sorted(jar, key=lambda c: c.name):
    print('python', c.name, c.value)
subprocess.run(['curl', '-s', '-o', '/dev/null', '-c', sys.argv[2], url], check=True)
rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[2])]
for fields in sorted((f for f in rows if len(f) == 7), key=lambda f: f[5]):
    print('curl', fields[5], fields[6])
server.shutdown()
)";

TEST(CookieTest, ClientsKeepWhatWeSend)
{
    Cookie::Collection cookies;
    // The blank is written as "_", which is why both clients report abc_123.
    cookies[u"session"]->Value = u"abc 123";
    auto kept = cookies[u"kept"];
    kept->Value = u"1";
    kept->MaxAge = 3600;
    kept->Discard = true;
    Header::Collection headers;
    cookies.Write(Header::SetCookie, headers);
    std::string values;
    // The script splits its input at line breaks, so this relies on Write leaving none inside a
    // value.
    for (int i = 0; i < *headers.Count; ++i)
        values += Utf8(headers(i).Value) + "\n";

    const std::string dir = voxtaltest::TempDir();
    ASSERT_TRUE(voxtaltest::WriteText(dir + "/cookie-clients.py", kCookieClients));
    ASSERT_TRUE(voxtaltest::WriteText(dir + "/set-cookie.txt", values));
    voxtaltest::PeerProcess clients;
    // The script gets the file of values as its first argument and the path for curl's cookie file
    // as its second. Its server asks for port 0, so the system picks a free one.
    ASSERT_TRUE(clients.Start({ "/usr/bin/python3", dir + "/cookie-clients.py", dir + "/set-cookie.txt",
        dir + "/curl-cookies.txt" }));
    // Python's jar is printed before curl is started, and each part is sorted by cookie name, so
    // the text is the same on each run.
    EXPECT_EQ(
        clients.ReadAll(), "python kept 1\npython session abc_123\ncurl kept 1\ncurl session abc_123\n");
    // The script runs curl with check=True, so a curl that fails also makes the script's exit code
    // nonzero.
    EXPECT_EQ(clients.Wait(), 0);
}

// A plain variable, so a test may move it only while no other thread uses the jar. The threaded
// test below never changes it.
std::time_t g_now = 1000;
std::time_t TestClock()
{
    return g_now;
}

class CookieJarTest : public ::testing::Test {
protected:
    // The clock outlives a single test, so each one has to set it back.
    void SetUp() override { g_now = 1000; }
    // The two addresses differ in name and in IP; Validate goes by the IP, as a test below shows
    // with a third name.
    boost::shared_ptr<Voxtal::Address> client
        = boost::shared_ptr<Voxtal::Address>(new Voxtal::Address(u"client", 0, u"192.0.2.10"));
    boost::shared_ptr<Voxtal::Address> other
        = boost::shared_ptr<Voxtal::Address>(new Voxtal::Address(u"other", 0, u"192.0.2.11"));
    CookieJar jar { TestClock };
};

TEST_F(CookieJarTest, ExpiryAndValidation)
{
    // With the clock at 1000 and 60 seconds, the limit is 1060. At 1060 the cookie is still there,
    // at 1061 a check removes it.
    const struct {
        bool validate;
        int seconds;
        int later;
        bool kept;
    } cases[] = {
        { false, 60, 61, false },
        { false, 60, 60, true }, // expires only once the time has passed
        { true, 60, 61, true }, // a validated cookie no longer expires
        { false, 0, 0, false },
        { false, -5, 0, false },
    };
    for (const auto& c : cases) {
        jar.Clear();
        g_now = 1000;
        jar.Add(u"n", u"v", client);
        jar.SetExpiry(u"n", c.seconds);
        // Validation has to come after SetExpiry here, since it is the validation that cancels an
        // expiry already set.
        if (c.validate) {
            EXPECT_TRUE(jar.Validate(u"n", u"v", client));
        }
        g_now += c.later;
        jar.CheckExpiry();
        EXPECT_EQ(jar.Contains(u"n", u"v"), c.kept) << c.seconds << " " << c.later;
    }
}

TEST_F(CookieJarTest, NamesValuesAndAddresses)
{
    // These are three separate entries: the jar tells both names and values apart by case.
    jar.Add(u"n", u"v1", client);
    jar.Add(u"n", u"v2", client);
    jar.Add(u"N", u"v1", client);
    EXPECT_TRUE(jar.Contains(u"n", u"v1"));
    EXPECT_FALSE(jar.Contains(u"n", u"V1"));
    EXPECT_FALSE(jar.Validate(u"n", u"v1", other));
    EXPECT_FALSE(jar.Validate(u"n", u"v3", client));
    // An empty address pointer is refused and matches no entry.
    EXPECT_FALSE(jar.Validate(u"n", u"v1", boost::shared_ptr<Voxtal::Address>()));
    // Another object with another host name passes, because the IP is the same.
    EXPECT_TRUE(jar.Validate(u"n", u"v1",
        boost::shared_ptr<Voxtal::Address>(new Voxtal::Address(u"same machine", 0, u"192.0.2.10"))));

    // By name and value, then by name alone; "N" is another name.
    jar.SetExpiry(u"n", u"v1", 10);
    // The clock moves to 1011, past the limit of 1010 for "v1"; "v2" has no expiry and stays.
    g_now += 11;
    jar.CheckExpiry();
    EXPECT_FALSE(jar.Contains(u"n", u"v1"));
    EXPECT_TRUE(jar.Contains(u"n", u"v2"));
    // Zero seconds removes the entry within SetExpiry itself, as no CheckExpiry follows before the
    // next check.
    jar.SetExpiry(u"n", 0);
    EXPECT_FALSE(jar.Contains(u"n", u"v2"));
    EXPECT_TRUE(jar.Contains(u"N", u"v1"));

    // Adding again drops an expiry that was set.
    jar.SetExpiry(u"N", 5);
    jar.Add(u"N", u"v1", other);
    g_now += 100;
    jar.CheckExpiry();
    EXPECT_TRUE(jar.Contains(u"N", u"v1"));
    // The second Add also bound the cookie to the new address.
    EXPECT_TRUE(jar.Validate(u"N", u"v1", other));
}

// A server's handlers on several daemon threads hand out and check cookies
// at once.
TEST_F(CookieJarTest, HandlersOnSeveralThreadsShareTheJar)
{
    constexpr int kThreads = 4, kCookies = 400;
    std::atomic<int> wrong { 0 };
    std::atomic<bool> running { true };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread uses a name of its own, so a failed Validate cannot come from another
            // worker's entries, only from the shared jar.
            const StringBuffer name(("t" + std::to_string(t)).c_str());
            for (int i = 0; i < kCookies; ++i) {
                const StringBuffer value(("v" + std::to_string(i)).c_str());
                jar.Add(name, value, client);
                if (!jar.Validate(name, value, client))
                    ++wrong;
                // Odd values are dropped at once, after they were validated; even ones never get
                // an expiry.
                if (i % 2)
                    jar.SetExpiry(name, value, 0);
            }
        });
    // Sweeps the jar during the whole run. The flag is cleared only after the workers have been
    // joined, so sweeping and adding overlap until the end.
    std::thread sweeper([&] {
        while (running)
            jar.CheckExpiry();
    });
    for (std::thread& thread : threads)
        thread.join();
    running = false;
    sweeper.join();
    EXPECT_EQ(0, wrong.load());
    // Of the 1,600 cookies, the 800 with an even number must be left, whatever the sweeper did in
    // between.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kCookies; ++i) {
            const StringBuffer name(("t" + std::to_string(t)).c_str());
            const StringBuffer value(("v" + std::to_string(i)).c_str());
            EXPECT_EQ(i % 2 == 0, jar.Contains(name, value)) << Utf8(name) << "=" << Utf8(value);
        }
}

} // namespace
