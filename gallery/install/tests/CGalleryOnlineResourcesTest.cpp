/*
 * Tests the gallery's online entries in layers: the feed reader and the page builder run on plain
 * strings first, then whole entries run on their own threads against a local HTTP server. Feed XML
 * becomes links and a time to live, SafeLinks filters and escapes the links, and Build puts them
 * into the template's markers. An entry is asked with GetUrl, which starts the work and returns an
 * empty string, then Join waits for the thread, and a second GetUrl gives the result. Hooks,
 * observers, clock and preferences are process-wide, so the tests that set them also undo them.
 * Expiry and retry are tested by moving g_now, not by waiting.
 */
#include "CGalleryOnlineResources.h"

#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryHooks.h"
#include "CGalleryOnlineMarketplace.h"
#include "CUrlResources.h"
#include "GalleryInstallHooks.h"
#include "HttpTestServer.h"
#include "OnlineResourcesPage.h"
#include "OnlineResourcesXmlHelper.h"
#include "Preferences.h"

#include <QFile>
#include <QString>
#include <QUrl>
#include <atomic>
#include <clocale>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

QString str(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

CAtlString wide(const QString& s)
{
    // The temporary std::wstring lives until the end of the statement, long enough for CAtlString
    // to copy its characters.
    return CAtlString(s.toStdWString().c_str());
}

// A file that cannot be opened yields a marker text instead of an empty array, so a comparison can
// tell a missing page from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives an empty path for addresses that are not file URLs, such as about:blank. readFile then
// returns its marker text, and the content checks fail visibly.
QString localPath(const CAtlString& address)
{
    return QUrl(str(address)).toLocalFile();
}

std::string page(const std::string& templateText, const std::vector<OnlineResourcesPage::Entry>& links)
{
    return OnlineResourcesPage::Build(templateText.data(), templateText.size(), links);
}

std::vector<OnlineResourcesPage::Entry> entries(int count)
{
    std::vector<OnlineResourcesPage::Entry> links;
    for (int i = 0; i < count; ++i)
        links.push_back({ "http://l" + std::to_string(i) + "/", "T" + std::to_string(i) });
    return links;
}

// Takes a feed through the reader and the filter, as far as Build's input. The result of Read is
// dropped, so callers see a rejected feed only as missing links.
std::vector<OnlineResourcesPage::Entry> safeLinksOf(const QByteArray& feed)
{
    _GetOnlineResourcesXmlHelper helper;
    helper.Read(feed.constData(), feed.size());
    return OnlineResourcesPage::SafeLinks(helper.links);
}

// Puts channelExtra before the items, still inside the channel, which is where a ttl element has
// to stand to count.
QByteArray feedOf(const QByteArray& items, const QByteArray& channelExtra = QByteArray())
{
    return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Links</title>" + channelExtra
        + items + "</channel></rss>\n";
}

// Inserts both texts as they are. Callers must pass valid XML text, with & already written as an
// entity, unless broken input is the point of the case.
QByteArray item(const QByteArray& link, const QByteArray& title)
{
    return "<item><title>" + title + "</title><link>" + link + "</link></item>";
}

// A body without a length that would run far beyond any cap.
HttpResource endlessBody()
{
    // 256 << 20 is 256 MiB. With no length announced, a client cannot refuse the body from its
    // header and has to count the bytes it receives.
    HttpResource body = HttpResource::generated(qint64(256) << 20);
    body.fault = HttpResource::Fault::NoContentLength;
    return body;
}

} // namespace

TEST(OnlineResourcesFeed, ReadsTheItemsOfTheChannel)
{
    // links holds the pairs flattened, so two expected items take four entries. timeToLive is in
    // seconds.
    struct Case {
        const char* name;
        QByteArray xml;
        HRESULT result;
        std::vector<const char*> links; // link, title, link, title ...
        int64_t timeToLive;
    };
    // A ttl is given in minutes and kept in seconds within 60 to 86400: 30 gives 1800, 0 and -20
    // are raised to 60, and 5000 would be 300000 but is cut to 86400. Text that is no number ends
    // at 60, like 0. Without a ttl in the channel the value is 1440. A wrong or absent version is
    // an error, while a different root element is accepted and yields no links. XML that breaks
    // off returns E_FAIL but keeps the items completed before the break.
    const Case cases[] = {
        { "two items in order", feedOf(item("http://a/", "A") + item("http://b/", "B &amp; C")), S_OK,
            { "http://a/", "A", "http://b/", "B &amp; C" }, 1440 },
        { "other version", "<rss version=\"0.91\"><channel>" + item("http://a/", "A") + "</channel></rss>",
            E_INVALIDARG, {}, 1440 },
        { "no version", "<rss><channel>" + item("http://a/", "A") + "</channel></rss>", E_INVALIDARG, {},
            1440 },
        { "item without title", feedOf("<item><link>http://a/</link></item>"), S_OK, {}, 1440 },
        { "item without link", feedOf("<item><title>A</title></item>"), S_OK, {}, 1440 },
        { "item outside the channel", "<rss version=\"2.0\">" + item("http://a/", "A") + "</rss>", S_OK, {},
            1440 },
        { "link one level too deep", feedOf("<item><title>A</title><x><link>http://a/</link></x></item>"),
            S_OK, {}, 1440 },
        { "other root", "<feed><channel>" + item("http://a/", "A") + "</channel></feed>", S_OK, {}, 1440 },
        { "broken after an item", "<rss version=\"2.0\"><channel>" + item("http://a/", "A") + "<item><title>",
            E_FAIL, { "http://a/", "A" }, 1440 },
        { "ttl 30", feedOf("", "<ttl>30</ttl>"), S_OK, {}, 1800 },
        { "ttl 0", feedOf("", "<ttl>0</ttl>"), S_OK, {}, 60 },
        { "ttl negative", feedOf("", "<ttl>-20</ttl>"), S_OK, {}, 60 },
        { "ttl 5000", feedOf("", "<ttl>5000</ttl>"), S_OK, {}, 86400 },
        { "ttl huge", feedOf("", "<ttl>99999999999999999999999</ttl>"), S_OK, {}, 86400 },
        { "ttl not a number", feedOf("", "<ttl>soon</ttl>"), S_OK, {}, 60 },
        { "ttl outside the channel", "<rss version=\"2.0\"><ttl>5</ttl><channel></channel></rss>", S_OK, {},
            1440 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _GetOnlineResourcesXmlHelper helper;
        EXPECT_EQ(helper.Read(c.xml.constData(), c.xml.size()), c.result);
        // Must stop the test on a mismatch, because the loop below uses the reader's count to
        // index c.links.
        ASSERT_EQ(helper.links.GetCount() * 2, c.links.size());
        for (size_t i = 0; i < helper.links.GetCount(); ++i) {
            // The reader hands the text on undecoded: "B &amp; C" still has its entity here.
            // Decoding and escaping are left to SafeLinks.
            EXPECT_STREQ(helper.links[i].first.GetString(), c.links[2 * i]);
            EXPECT_STREQ(helper.links[i].second.GetString(), c.links[2 * i + 1]);
        }
        EXPECT_EQ(helper.timeToLive, c.timeToLive);
    }
}

TEST(OnlineResourcesPageTest, FillsTheMarkers)
{
    // The brackets stand for template text around the insert marker, so the expected strings show
    // which marker each piece of output came from.
    const std::string section
        = "<!-- MYRESOURCES_START -->[<!-- INSERT_MYRESOURCES_HERE -->]<!-- MYRESOURCES_END -->";
    struct Case {
        const char* name;
        std::string templateText;
        int links;
        std::string expected;
    };
    // The subtitle adds its own number to the link count: 2 with 3 links gives "5 items", and a
    // sum of 1 gives the singular. With links, the start marker vanishes and the end marker stays,
    // being an HTML comment already. Without links, the start marker turns into "<!-- ", the
    // insert marker into the hint and the end marker into " -->", which hides the whole section. A
    // marker without a number or a proper closing is left as it stands.
    const Case cases[] = {
        { "no markers", "<html><body>plain</body></html>", 3, "<html><body>plain</body></html>" },
        { "subtitle 2 with 3 links", "<h2><!-- INSERT_SUBTITLE_HERE 2 --></h2>", 3, "<h2>5 items</h2>" },
        { "subtitle 0 with 1 link", "<!-- INSERT_SUBTITLE_HERE 0 -->", 1, "1 item" },
        { "subtitle 0 without links", "<!-- INSERT_SUBTITLE_HERE 0 -->", 0, "0 items" },
        { "subtitle without a number", "<!-- INSERT_SUBTITLE_HERE -->", 3, "<!-- INSERT_SUBTITLE_HERE -->" },
        { "count", "(<!-- INSERT_MYRESOURCES_COUNT_HERE -->)", 2, "(2)" },
        { "count without links", "(<!-- INSERT_MYRESOURCES_COUNT_HERE -->)", 0, "()" },
        { "links", section, 2,
            "[<ul>\r\n<li><a href=\"http://l0/\" target=\"_blank\">T0</a></li>\r\n"
            "<li><a href=\"http://l1/\" target=\"_blank\">T1</a></li>\r\n</ul>\r\n]<!-- MYRESOURCES_END "
            "-->" },
        { "no links: hint, section commented out", section, 0,
            "<!-- [A system administrator can add links to this section.] -->" },
        { "no closing", "<!-- INSERT_MYRESOURCES_COUNT_HERE and nothing after", 2,
            "<!-- INSERT_MYRESOURCES_COUNT_HERE and nothing after" },
        { "closing must follow the name", " --><!-- INSERT_MYRESOURCES_COUNT_HERE", 2,
            " --><!-- INSERT_MYRESOURCES_COUNT_HERE" },
        { "fewer than two bytes after the name", "<!-- INSERT_MYRESOURCES_COUNT_HERE>", 2,
            "<!-- INSERT_MYRESOURCES_COUNT_HERE>" },
        { "first occurrence only",
            "<!-- INSERT_MYRESOURCES_COUNT_HERE --> <!-- INSERT_MYRESOURCES_COUNT_HERE -->", 4,
            "4 <!-- INSERT_MYRESOURCES_COUNT_HERE -->" },
        { "empty template", "", 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page(c.templateText, entries(c.links)), c.expected);
    }
}

TEST(OnlineResourcesPageTest, FeedTextIsEscapedAndOnlyWebLinksAreKept)
{
    // Eight items go in and four come out. The two script links, the file link and the ftp link
    // are dropped, whatever their letter case or leading spaces, while the upper-case HTTPS link
    // passes with its spaces trimmed.
    const QByteArray feed = feedOf(item("http://a.example/x?a=1&amp;b=2", "Fish &amp;amp; Chips")
        + item("http://b.example/\"onmouseover=\"alert(1)", "Quote")
        + item("javascript:alert(1)", "Script link") + item(" JavaScript:alert(2)", "Spaced script link")
        + item("file:///etc/passwd", "Local file") + item("ftp://c.example/", "Other scheme")
        + item("  HTTPS://d.example/  ", "Hi <![CDATA[<script>alert(3)</script>]]>")
        + item("http://e.example/", "&#39;"));
    const std::vector<OnlineResourcesPage::Entry> links = safeLinksOf(feed);
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].href, "http://a.example/x?a=1&amp;b=2");
    // The title is decoded once and escaped once. "Fish &amp;amp; Chips" in the feed means the
    // text "Fish &amp; Chips", and that needs the same spelling again in HTML.
    EXPECT_EQ(links[0].text, "Fish &amp;amp; Chips");
    // An unescaped quote mark would end the href attribute and let the rest of the address become
    // an attribute of its own.
    EXPECT_EQ(links[1].href, "http://b.example/&quot;onmouseover=&quot;alert(1)");
    EXPECT_EQ(links[2].href, "HTTPS://d.example/");
    // CDATA content is plain text to XML, so its angle brackets must be escaped here to show as
    // text rather than form a tag.
    EXPECT_EQ(links[2].text, "Hi &lt;script&gt;alert(3)&lt;/script&gt;");
    // A title the reader cannot decode shows the address.
    EXPECT_EQ(links[3].text, "http://e.example/");

    const std::string text = page("<!-- INSERT_SUBTITLE_HERE 0 -->|<!-- INSERT_MYRESOURCES_HERE -->", links);
    EXPECT_EQ(text.find("<script"), std::string::npos);
    EXPECT_EQ(text.find("avaScript:"), std::string::npos);
    EXPECT_EQ(text.find("javascript:"), std::string::npos);
    EXPECT_EQ(text.find("file:"), std::string::npos);
    EXPECT_EQ(text.find("ftp:"), std::string::npos);
    EXPECT_EQ(text.find("\"onmouseover"), std::string::npos);
    // rfind with position 0 can match only at the start, so this tests that the page begins with
    // the given text.
    EXPECT_EQ(text.rfind("4 items|<ul>", 0), 0u) << text;
}

TEST(OnlineResourcesPageTest, NumbersDoNotFollowTheLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer the pointer
    // refers to. If the German locale is not installed, the call below returns null and changes
    // nothing, so the skip has nothing to restore.
    const std::string previous = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    _GetOnlineResourcesXmlHelper helper;
    // 1440 minutes are 86400 seconds, exactly the upper limit, and the spaces around the number
    // must not matter. The German locale groups digits with a dot, so a count of 1000 + 2
    // formatted by locale rules could come out as "1.002".
    const QByteArray feed = feedOf(item("http://a/", "A") + item("http://b/", "B"), "<ttl> 1440 </ttl>");
    const HRESULT result = helper.Read(feed.constData(), feed.size());
    const std::string text = page("<!-- INSERT_SUBTITLE_HERE 1000 --> <!-- INSERT_MYRESOURCES_COUNT_HERE -->",
        OnlineResourcesPage::SafeLinks(helper.links));
    setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(helper.timeToLive, 86400);
    EXPECT_EQ(text, "1002 items 2");
}

namespace {

// Records the gallery's notifications, which come on the entries' threads.
class Recorder : public IGalleryObserver {
public:
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects) override
    {
        // The lock is needed because notifications arrive on an entry's thread while the test
        // thread calls take.
        std::lock_guard<std::mutex> lock(mutex);
        // Stores one record per object, so the sizes checked in the tests count objects, not
        // calls. The pointers are not owned and serve only for comparison.
        for (size_t i = 0; i < objects.GetCount(); ++i)
            seen.push_back({ type, objects[i] });
    }
    // Moves the records out and leaves the list empty, so the next call returns only what arrived
    // since. Call it after Join, or a running build may not have reported yet.
    std::vector<std::pair<eGalleryNotificationType, CGalleryObject*>> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(seen);
    }

    std::mutex mutex;
    std::vector<std::pair<eGalleryNotificationType, CGalleryObject*>> seen;
};

// The number 2 in the subtitle marker makes the link count visible in the heading: three links
// give "5 items", none gives "2 items".
const QByteArray Template = "<html><h1><!-- INSERT_SUBTITLE_HERE 2 --></h1>"
                            "<!-- MYRESOURCES_START --><p><!-- INSERT_MYRESOURCES_COUNT_HERE --> links</p>"
                            "<!-- INSERT_MYRESOURCES_HERE --><!-- MYRESOURCES_END --></html>";

// The hook function takes no arguments, so the server's address, which is known only once the
// server has started, reaches it through this global.
CAtlString g_templateUrl;

// The entries' clock, moved by the tests.
std::atomic<int64_t> g_now { 1000000 };

int64_t testNow()
{
    return g_now.load();
}

CAtlString templateUrl()
{
    return g_templateUrl;
}

// An empty address deletes the preference, which is how a test says that no feed is configured.
void setFeedPreference(const QString& url)
{
    if (url.isEmpty())
        DeletePreference(
            0, CGallery::PreferencesPath, CGalleryOnlineResources::PreferenceName, CGallery::PreferenceFile);
    else
        WritePreferenceString(0, CGallery::PreferencesPath, CGalleryOnlineResources::PreferenceName,
            wide(url), CGallery::PreferenceFile);
}

class OnlineResourcesTest : public ::testing::Test {
protected:
    // The order matters: the server must run before its address can be taken, and hooks, observer
    // and clock must be in place before the entry exists. The feed preference is deleted first so
    // that a value left in the preference file cannot influence a test.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.setResource("/template.html", HttpResource::content(Template, "text/html"));
        server.setResource("/feed.xml",
            HttpResource::content(feedOf(item("http://a.example/", "A") + item("http://b.example/", "B")
                                          + item("http://c.example/", "C"),
                                      "<ttl>30</ttl>"),
                "application/rss+xml"));
        g_templateUrl = wide(server.url("/template.html").toString());
        CGalleryHooks::Online online;
        online.onlineResourcesUrl = &templateUrl;
        CGalleryHooks::SetOnline(online);
        setFeedPreference(QString());
        CGallery::RegisterObserver(&recorder);
        CGalleryThreadBase::SetTiming(&testNow, nullptr);
        ASSERT_EQ(CGalleryOnlineResources::CreateInstance(&entry), S_OK);
    }
    void TearDown() override
    {
        // The entry goes first, while the hooks, the clock and the observer it works with are
        // still set. The recorder is a member of the fixture and must be unregistered before it is
        // destroyed.
        CGalleryOnlineResources::DeleteInstance(&entry);
        CGalleryThreadBase::SetTiming(nullptr, nullptr);
        CGallery::UnregisterObserver(&recorder);
        CGalleryHooks::Clear();
        setFeedPreference(QString());
    }

    // Asks, lets the build end and asks again.
    CAtlString build()
    {
        // Holds only when a build is due: no page yet, an expired one, a changed preference, or a
        // failure long enough ago. Called on a fresh page, this check fails.
        EXPECT_EQ(str(entry->GetUrl()), QString());
        entry->Join();
        return entry->GetUrl();
    }

    HttpTestServer server;
    Recorder recorder;
    CGalleryOnlineResources* entry = nullptr;
};

} // namespace

TEST_F(OnlineResourcesTest, BuildsThePageFromTemplateAndFeedOnce)
{
    setFeedPreference(server.url("/feed.xml").toString());
    // A slow template keeps the build running while the host asks again.
    HttpResource slow = HttpResource::content(Template, "text/html");
    // Sent 64 bytes at a time, the 186 bytes of Template need three pieces, which leaves time for
    // the checks made during the build.
    slow.paceBytes = 64;
    slow.paceIntervalMs = 100;
    server.setResource("/template.html", slow);
    EXPECT_EQ(str(entry->GetUrl()), QString());
    EXPECT_TRUE(entry->IsRunning());
    // Asking during a build gives an empty string again and must not start a second one. The
    // request counts at the end of the test confirm that.
    EXPECT_EQ(str(entry->GetUrl()), QString());
    entry->Join();
    const CAtlString address = entry->GetUrl();
    ASSERT_TRUE(str(address).startsWith("file:///")) << str(address).toStdString();
    const QByteArray text = readFile(localPath(address));
    EXPECT_TRUE(text.contains("<h1>5 items</h1><p>3 links</p><ul>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<li><a href=\"http://c.example/\" target=\"_blank\">C</a></li>"));

    const auto seen = recorder.take();
    // The two early calls to GetUrl lead to a single notification, since they share one build.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, eGalleryNotificationOnlineResourcesReady);
    EXPECT_EQ(seen[0].second, entry->GetGalleryObject());
    EXPECT_EQ(CGalleryOnlinePortal::FromObject(seen[0].second), entry);

    // Fresh and unchanged: no second build, no request.
    EXPECT_EQ(str(entry->GetUrl()), str(address));
    EXPECT_FALSE(entry->IsRunning());
    EXPECT_EQ(server.requests("/template.html").size(), 1);
    EXPECT_EQ(server.requests("/feed.xml").size(), 1);

    // Clear also removes the page's file from disk, not just the remembered address.
    entry->Clear();
    EXPECT_FALSE(QFile::exists(localPath(address)));
}

TEST_F(OnlineResourcesTest, WithoutFeedTheSectionIsCommentedOut)
{
    // With no feed the count marker becomes empty, which leaves " links" in the paragraph. This
    // does not show, because the section around it is commented out.
    const QByteArray text = readFile(localPath(build()));
    EXPECT_EQ(text,
        "<html><h1>2 items</h1><!-- <p> links</p>"
        "A system administrator can add links to this section. --></html>");
    EXPECT_EQ(server.requests("/feed.xml").size(), 0);
}

TEST_F(OnlineResourcesTest, TemplateWithoutMarkersIsWrittenUnchanged)
{
    // The zero byte after <html> would cut the text to 6 bytes anywhere it was handled as a C
    // string. sizeof counts the whole array, and the - 1 removes only the terminator the compiler
    // adds.
    static const char bytes[] = "<html>\0<body>no markers</body></html>\r\n";
    const QByteArray plain(bytes, sizeof bytes - 1);
    server.setResource("/template.html", HttpResource::content(plain, "text/html"));
    setFeedPreference(server.url("/feed.xml").toString());
    EXPECT_EQ(readFile(localPath(build())), plain);
}

TEST_F(OnlineResourcesTest, AChangedPreferenceRebuildsBeforeTheExpiry)
{
    const CAtlString first = build();
    ASSERT_TRUE(str(first).startsWith("file:"));
    EXPECT_FALSE(readFile(localPath(first)).contains("<ul>"));

    setFeedPreference(server.url("/feed.xml").toString());
    // The clock has not moved since the first build, so the changed preference alone makes build
    // find the old page outdated.
    const CAtlString second = build();
    ASSERT_TRUE(str(second).startsWith("file:"));
    EXPECT_NE(str(second), str(first));
    EXPECT_TRUE(readFile(localPath(second)).contains("<ul>"));
    // Each build replaces the page of the one before.
    EXPECT_FALSE(QFile::exists(localPath(first)));
    EXPECT_EQ(server.requests("/template.html").size(), 2);
}

TEST_F(OnlineResourcesTest, ThePageLivesAsLongAsTheFeedSays)
{
    struct Case {
        const char* name;
        bool feed;
        int64_t lifetime;
    };
    // 1800 is the feed's ttl of 30 minutes in seconds, and 1440 is the reader's default, which
    // also applies when there is no feed to read.
    const Case cases[] = { { "ttl of 30 minutes", true, 1800 }, { "no feed", false, 1440 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFeedPreference(c.feed ? server.url("/feed.xml").toString() : QString());
        const CAtlString address = build();
        ASSERT_TRUE(str(address).startsWith("file:"));
        // Tests both sides of the limit. With 1800, the page is still served 1799 seconds after
        // the build, and at 1800 the call returns an empty string and starts a new build.
        g_now += c.lifetime - 1;
        EXPECT_EQ(str(entry->GetUrl()), str(address));
        g_now += 1;
        EXPECT_EQ(str(entry->GetUrl()), QString());
        entry->Join();
        EXPECT_TRUE(str(entry->GetUrl()).startsWith("file:"));
    }
}

TEST_F(OnlineResourcesTest, AFailedFeedCostsOnlyTheLinks)
{
    struct Case {
        const char* name;
        HttpResource feed;
    };
    // The feeds fail at different points: the HTTP status, the version check, a size one byte
    // above the cap, and a body whose size shows only while it is read. In each case the page must
    // still be built, as if no feed were set.
    const Case cases[] = {
        { "missing", HttpResource::error(404) },
        { "other version",
            HttpResource::content(
                "<rss version=\"1.0\"><channel>" + item("http://a/", "A") + "</channel></rss>") },
        { "above the size cap", HttpResource::generated(CGalleryOnlineResources::MaxFileSize + 1) },
        { "never ending", endlessBody() },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the byte count below covers this case's download alone.
        server.clearLog();
        server.setResource("/bad.xml", c.feed);
        // A new preference value each time, so each case builds anew.
        setFeedPreference(server.url("/bad.xml").toString() + "?round=" + QString::number(++round));
        const CAtlString address = build();
        ASSERT_TRUE(str(address).startsWith("file:")) << str(address).toStdString();
        const QByteArray text = readFile(localPath(address));
        EXPECT_TRUE(text.contains("2 items")) << text.toStdString();
        EXPECT_TRUE(text.contains("A system administrator can add links"));
        // The limit of 64 MiB is far below the 256 MiB of the never ending body, so it shows that
        // the download was broken off and not read to its end.
        EXPECT_LT(server.bodyBytesSent("/bad.xml"), qint64(64) << 20);
    }
}

TEST_F(OnlineResourcesTest, AFailedTemplateGivesAboutBlankUntilAskedLater)
{
    struct Case {
        const char* name;
        HttpResource page;
    };
    // An empty body counts as a failure here just as a 404 does, although Build itself accepts an
    // empty template.
    const Case cases[] = {
        { "missing", HttpResource::error(404) },
        { "empty", HttpResource::content(QByteArray()) },
        { "above the size cap", HttpResource::generated(CGalleryOnlineResources::MaxFileSize + 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed entry keeps answering about:blank for a while, and the clock stands still in
        // this loop. Only a new instance makes the next case try at once.
        CGalleryOnlineResources::DeleteInstance(&entry);
        ASSERT_EQ(CGalleryOnlineResources::CreateInstance(&entry), S_OK);
        server.setResource("/template.html", c.page);
        server.clearLog();
        EXPECT_EQ(str(build()), "about:blank");
        // A failed build is reported too, so a host waiting for the notification learns that it
        // can ask again.
        EXPECT_EQ(recorder.take().size(), 1u);
        // Right after a failure the answer stands without a new try.
        EXPECT_EQ(str(entry->GetUrl()), "about:blank");
        EXPECT_FALSE(entry->IsRunning());
        EXPECT_EQ(server.requests("/template.html").size(), 1);
    }

    // Asked more than six seconds after the failure, it tries again.
    server.setResource("/template.html", HttpResource::content(Template, "text/html"));
    // Six seconds after the failure the old answer still stands, and the seventh second allows a
    // new try.
    g_now += 6;
    EXPECT_EQ(str(entry->GetUrl()), "about:blank");
    g_now += 1;
    EXPECT_TRUE(str(build()).startsWith("file:"));
    // One request is from the last case of the loop and one from the retry. The call at six
    // seconds added none.
    EXPECT_EQ(server.requests("/template.html").size(), 2);
}

TEST(OnlineMarketplaceTest, IsDisabledAndEndsWithAboutBlank)
{
    Recorder recorder;
    CGallery::RegisterObserver(&recorder);
    CGalleryThreadBase::SetTiming(&testNow, nullptr);
    CGalleryOnlineMarketplace* entry = nullptr;
    ASSERT_EQ(CGalleryOnlineMarketplace::CreateInstance(&entry), S_OK);
    // Creating into a pointer that is already filled is refused, and entry keeps the first
    // instance, which the rest of the test uses.
    EXPECT_EQ(CGalleryOnlineMarketplace::CreateInstance(&entry), E_INVALIDARG);
    EXPECT_FALSE(CGalleryOnlineMarketplace::IsEnabled());
    EXPECT_EQ(entry->GetGalleryObject()->GetType(), eGalleryObjectTypeOnlineMarketplace);
    EXPECT_EQ(str(entry->GetName()), "Orvan Learning Marketplace");

    // Earlier tests may have moved the clock, so the retry times below are counted from its
    // present value.
    const int64_t start = g_now;
    EXPECT_EQ(str(entry->GetUrl()), QString());
    entry->Join();
    // The thread ends with E_FAIL, yet it still sends its ready notification, and the address
    // becomes about:blank instead of staying empty.
    EXPECT_EQ(entry->GetExitCode(), E_FAIL);
    EXPECT_EQ(str(entry->GetUrl()), "about:blank");
    const auto seen = recorder.take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, eGalleryNotificationOnlineMarketplaceReady);
    EXPECT_EQ(seen[0].second, entry->GetGalleryObject());

    // Tried again only when asked seven seconds or more after the failure.
    g_now = start + 6;
    EXPECT_EQ(str(entry->GetUrl()), "about:blank");
    EXPECT_FALSE(entry->IsRunning());
    g_now = start + 7;
    EXPECT_EQ(str(entry->GetUrl()), QString());
    entry->Join();
    EXPECT_EQ(str(entry->GetUrl()), "about:blank");
    // Counts the second try alone, because the earlier take emptied the list.
    EXPECT_EQ(recorder.take().size(), 1u);

    CGalleryOnlineMarketplace::DeleteInstance(&entry);
    EXPECT_EQ(entry, nullptr);
    CGalleryThreadBase::SetTiming(nullptr, nullptr);
    // The recorder is a local variable, so it must be unregistered before the test returns.
    CGallery::UnregisterObserver(&recorder);
}

TEST(OnlineEntryHooksTest, RegisteredEntriesAndTemplateAddress)
{
    // Removes hooks set by other tests, so that the ones read back below can come only from the
    // registration.
    CGalleryHooks::Clear();
    RegisterGalleryInstallHooks();
    const CGalleryHooks::Online online = CGalleryHooks::GetOnline();
    // Stops the test if a hook is unset, since the lines below call several of them directly.
    ASSERT_TRUE(online.onlineResources && online.onlineMarketplace && online.marketplaceEnabled
        && online.loadUrls && online.onlineResourcesUrl);
    EXPECT_FALSE(online.marketplaceEnabled());

    IGalleryOnlineEntry* resources = online.onlineResources();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->GetGalleryObject()->GetType(), eGalleryObjectTypeOnlineResources);
    EXPECT_EQ(str(resources->GetName()), "Online Resources");
    resources->SetName(L"Ressources en ligne");
    EXPECT_EQ(str(resources->GetName()), "Ressources en ligne");
    // The hook hands over a new entry that the caller owns and has to delete.
    delete resources;

    // The addresses come from a resources file of the override address.
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setResource("/resources.xml",
        HttpResource::content("<urlresources version=\"0.1\"><teamextensions>"
                              "<corporate>http://corp.example/%LANG%/index.htm?v=%VER%</corporate>"
                              "<education>https://edu.example/%LANG%/</education>"
                              "</teamextensions></urlresources>",
            "text/xml"));
    // Must be written before LoadUrls, which takes the address of the resources file from this
    // preference.
    WritePreferenceString(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride",
        wide(server.url("/resources.xml").toString()), CGallery::PreferenceFile);
    ASSERT_EQ(CGalleryOnlinePortal::LoadUrls(), S_OK);
    // Set after the load and still seen in the address, so %LANG% is not fixed when the file is
    // read. %VER% comes out empty in this setup, which leaves "v=" at the end.
    CGallery::SetCurrentLanguage(L"de", false);
    EXPECT_EQ(str(CGallery::GetOrvanOnlineResourcesURL()), "http://corp.example/de/index.htm?v=");

    CGalleryExtensionInfo team;
    team.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    team.m_name = CUrlResources::DefaultHost;
    team.m_manifestPath = L"/nowhere/imsmanifest.xml";
    // Once this team extension is stored in the preferences, the address switches from the
    // corporate entry to the education one without another load.
    ASSERT_EQ(team.SetPreferences(), S_OK);
    EXPECT_EQ(str(CGallery::GetOrvanOnlineResourcesURL()), "https://edu.example/de/");

    // Preferences, language and hooks outlive the test, so they are put back for the tests that
    // run after it.
    team.DeletePreferences();
    DeletePreference(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride", CGallery::PreferenceFile);
    CGallery::SetCurrentLanguage(L"en", false);
    CGalleryHooks::Clear();
}
