// Gallery-item links, the download registry and the worker against a
// loopback server with a TLS endpoint.

#include "CGalleryDownload.h"
#include "CGalleryThreadBase.h"
#include "COrvanDirectoryPath.h"
#include "HttpTestServer.h"
#include "TestCertificates.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <locale>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using mosaiq::test::TestCertificates;

// Goes through QString so that expected values can be plain char literals and a failed check
// prints readable text.
std::string Text(const CAtlString& text)
{
    return QString(text).toStdString();
}

// The writer's side of the links' value encoding: printable ASCII in 7-bit
// characters, packed from the last byte backwards, padded with 26.
CAtlString EncodeLinkValue(const std::string& text)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<int> bits;
    for (unsigned char c : text)
        for (int b = 6; b >= 0; --b)
            bits.push_back((c >> b) & 1);
    // Finds the smallest byte count whose room holds the text. The last byte gives up its lowest n
    // % 7 bits, which leaves a multiple of 7: 6 bytes hold 42 bits or 6 characters, 7 bytes hold
    // 56 bits or 8 characters. Seven characters therefore need 7 bytes and leave one character of
    // filler.
    size_t n = 1;
    while (8 * n - n % 7 < bits.size())
        ++n;
    // Whole zero characters fill the rest: the reader drops them.
    bits.resize(8 * n - n % 7, 0);
    std::vector<unsigned char> bytes(n, 0);
    size_t next = 0;
    // Bytes are filled from the end, and within a byte from the low bit up, while each character
    // supplies its high bit first. Only the last byte starts above bit 0, at the n % 7 bits left
    // out of the room computed above.
    for (size_t i = n; i-- > 0;)
        for (int bit = i == n - 1 ? int(n % 7) : 0; bit < 8; ++bit)
            bytes[i] |= (bits[next++] << bit);
    // Whole groups of three bytes give whole groups of four characters, so no "=" is ever written.
    while (bytes.size() % 3)
        bytes.push_back(26);
    CAtlString out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += wchar_t(alphabet[(v >> shift) & 63]);
    }
    return out;
}

// A download that records what its worker tells it.
class RecordedDownload : public CGalleryDownload {
public:
    using CGalleryDownload::CGalleryDownload;
    // Has to happen in this destructor: once the base destructor runs, the overrides and the mutex
    // they lock are already gone, and a worker still reporting would use destroyed members.
    ~RecordedDownload() override { EndWork(); }

    // Returns false on timeout. The predicate covers a worker that completed before the wait
    // began, as well as spurious wake-ups.
    bool WaitForEnd(int seconds = 60)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return completed; });
    }
    // Returns a copy, so the caller can walk the list while the worker goes on appending.
    std::vector<int> Percents()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return percents;
    }
    int Result()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return result;
    }

    std::mutex mutex;
    std::condition_variable ended;
    std::vector<int> percents;
    bool completed = false;
    // Starts as something other than 0, so a download that never completed cannot be mistaken for
    // a successful one.
    int result = 12345;

protected:
    void Progress(int percent) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        percents.push_back(percent);
    }
    // Deliberately records nothing; the tests judge progress by the percentages alone.
    void DetailProgress(uint64_t, uint64_t) override { }
    void Complete(int r) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        result = r;
        completed = true;
        ended.notify_all();
    }
};

// Installed through SetTiming in place of the default and returns at once, so that waits made
// through it cost the tests no time.
void GalleryDownloadTestNoSleep(double) { }

// Each test gets its own server with a plain and a TLS port, and the process-wide default TLS
// configuration is switched to one that accepts the server's certificate. That default and the
// timing hooks are global state, so TearDown has to put them back.
class GalleryDownloadTest : public testing::Test {
protected:
    void SetUp() override
    {
        CGalleryThreadBase::SetTiming(nullptr, &GalleryDownloadTestNoSleep);
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        certs = TestCertificates::create(mosaiq::test::tempDir() + "/tls-download");
        ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
        ASSERT_TRUE(server.startHttps(certs));
        // Must be read before the next line replaces it; FailuresDeleteFilesAndReportZero also
        // uses it to take the trust away again.
        savedTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(certs.clientConfiguration());
    }
    void TearDown() override
    {
        // Comes first, while the server, the TLS configuration and the timing hook that running
        // workers may depend on are still in place.
        CGalleryDownload::CleanUp();
        // Nothing fetched outlives the clean-up.
        QDir folder(QString(COrvanDirectoryPath::GetScrivletTempDirectoryPath().GetDirectoryPathString())
            + "/Download");
        // Hidden entries and subfolders count too, so a leftover partial file fails the test. A
        // folder that does not exist lists as empty and passes.
        EXPECT_TRUE(folder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
        QSslConfiguration::setDefaultConfiguration(savedTls);
        CGalleryThreadBase::SetTiming(nullptr, nullptr);
        // A set-up that failed leaves no folder: never the current one.
        mosaiq::test::removeTree(certs.folder());
    }

    // A plain-mode link (values unescaped, not encoded).
    static CAtlString Link(const QString& fields)
    {
        return CAtlString(QString("https://orvan.example/insertinscrivlet?d=no&" + fields));
    }
    // Always writes http, even for the TLS port: the parser is expected to change the scheme and
    // keep the port, so the port alone decides which endpoint is reached.
    QString Http(const QString& path, quint16 port) const
    {
        return QString("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
    // r and l of the reports the server received for path.
    std::vector<std::string> Reports(const QString& path) const
    {
        std::vector<std::string> found;
        for (const auto& request : server.requests(path)) {
            const QByteArray type = request.header("Content-Type");
            found.push_back(type.mid(type.indexOf("r=")).toStdString());
        }
        return found;
    }

    HttpTestServer server;
    TestCertificates certs;
    QSslConfiguration savedTls;
};

TEST(GalleryDownloadLinkTest, ParseTable)
{
    struct Case {
        const char* link;
        const char* preview;
        const char* content;
        const char* report;
        // With a single number in "s" the sizes start from 400. Below 1 it scales the width, so
        // 0.5 gives 200 x 400; from 1 up it scales the height, so 2 gives 400 x 800. Two numbers
        // joined by x or X are taken as they are.
        float width;
        float height;
        // Reading stops at the first character that is not a digit, so 12345abc gives 12345; a
        // number too large for 64 bits is held at INT64_MAX.
        long long size;
        // A space ends an unquoted value, which is why "Two words" gives "Two"; quotes or %20 keep
        // the space.
        const char* title;
    };
    // Bad input never fails as a whole: the field concerned stays empty or 0 and the rest is still
    // read, as in the last row, where s=1 survives the empty and stray tokens around it. In the
    // row with the huge lone factor the width stays 400 and only the height, 400 times the factor,
    // overflows to 0. The base is joined before the scheme is checked, so a file address split
    // over "b" and "c" is refused too.
    const Case cases[] = {
        { "https://orvan.example/insertinscrivlet", "", "", "", 0, 0, 0, "" },
        { "x?d=no&s=0.5", "", "", "", 200, 400, 0, "" },
        { "x?d=no&s=2", "", "", "", 400, 800, 0, "" },
        { "x?d=no&s=640x480", "", "", "", 640, 480, 0, "" },
        { "x?d=no&s=640X480\\9", "", "", "", 640, 480, 0, "" },
        { "x?d=no&s=x", "", "", "", 0, 0, 0, "" },
        // Sizes beyond a float count as not given.
        { "x?d=no&s=1000000000000000000000000000000000000000x5", "", "", "", 0, 5, 0, "" },
        { "x?d=no&s=100000000000000000000000000000000000000", "", "", "", 400, 0, 0, "" },
        { "x?d=no&z=12345abc&a=\"My%20item\"", "", "", "", 0, 0, 12345, "My item" },
        { "x?d=no&a=Two words", "", "", "", 0, 0, 0, "Two" },
        { "x?d=no&z=99999999999999999999999", "", "", "", 0, 0, INT64_MAX, "" },
        // Relative values take the base and both suffixes.
        { "x?d=no&b=https://orvan.example/g/&c=items/a.png&o=?v=1&t=-x", "",
            "https://orvan.example/g/items/a.png?v=1-x", "", 0, 0, 0, "" },
        // http is fetched as https on the same host and port.
        { "x?d=no&c=http://orvan.example:8080/a.bin&p=HTTP://orvan.example/p.png",
            "https://orvan.example/p.png", "https://orvan.example:8080/a.bin", "", 0, 0, 0, "" },
        { "x?d=no&c=https://orvan.example/a.bin&r=https://orvan.example/r", "", "https://orvan.example/a.bin",
            "https://orvan.example/r", 0, 0, 0, "" },
        // Nothing but http and https with a host is ever fetched.
        { "x?d=no&c=file:///etc/passwd", "", "", "", 0, 0, 0, "" },
        { "x?d=no&c=ftp://orvan.example/a.bin", "", "", "", 0, 0, 0, "" },
        { "x?d=no&c=/x", "", "", "", 0, 0, 0, "" },
        { "x?d=no&b=file:///&c=etc/passwd", "", "", "", 0, 0, 0, "" },
        { "x?d=no&c=http:///nohost", "", "", "", 0, 0, 0, "" },
        { "x?d=no&c=javascript:http://x", "", "", "", 0, 0, 0, "" },
        // "d" switches the encoding of the tokens after it only.
        { "x?a=notencoded&d=no&c=https://orvan.example/a%20b.bin", "", "https://orvan.example/a b.bin", "", 0,
            0, 0, "" },
        { "x?d=no&d=yes&c=https://orvan.example/a.bin", "", "", "", 0, 0, 0, "" },
        { "x?d=no&c=&p== s=1 =x", "", "", "", 400, 400, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(CAtlString(c.link));
        EXPECT_EQ(Text(spec.previewUrl), c.preview);
        EXPECT_EQ(Text(spec.contentUrl), c.content);
        EXPECT_EQ(Text(spec.reportUrl), c.report);
        EXPECT_FLOAT_EQ(spec.width, c.width);
        EXPECT_FLOAT_EQ(spec.height, c.height);
        EXPECT_EQ(spec.size, c.size);
        EXPECT_EQ(Text(spec.title), c.title);
    }
}

TEST(GalleryDownloadLinkTest, EncodedValuesDecode)
{
    const CAtlString content = EncodeLinkValue("+orvan.example/items/a.galleryitem");
    const CAtlString title = EncodeLinkValue("Volcano, Part 2 (~x)");
    EXPECT_EQ(Text(CGalleryDownload::Decode(content)), "http://orvan.example/items/a.galleryitem");
    // The lengths cover the packing's edges: 7 characters need a filler character, while 8 fill 7
    // bytes exactly.
    for (const char* text : { "a", "ab", "abcdefg", "abcdefgh", "The quick brown fox!", "12345678901234567" })
        EXPECT_EQ(Text(CGalleryDownload::Decode(EncodeLinkValue(text))), text);

    // The link has no "d" token, so this also shows that values count as encoded by default.
    const MarketplaceDownloadSpecifier spec
        = CGalleryDownload::ParseMarketplaceUrl(CAtlString(L"x?c=") + content + L"&a=" + title);
    EXPECT_EQ(Text(spec.contentUrl), "https://orvan.example/items/a.galleryitem");
    EXPECT_EQ(Text(spec.title), "Volcano, Part 2 (~x)");

    // Anything malformed decodes to nothing rather than to something else.
    CAtlString wide = content;
    // The low byte of this character is 'A', so a decoder that cuts characters down to a byte
    // would wrongly accept it.
    wide.SetAt(1, wchar_t(0x100 + 'A'));
    CAtlString high = content;
    // This is 'A' with the high bit set, which would pass if the decoder masked characters to 7
    // bits.
    high.SetAt(2, wchar_t(0xC1));
    CAtlString outside = content;
    // "+" belongs to the usual base64 alphabet, but this one has "-" in that place.
    outside.SetAt(0, L'+');
    // The first two also have lengths, 5 and 3, that are not a multiple of four.
    for (const CAtlString& bad :
        { CAtlString(L"QUJD="), CAtlString(L"QUJ"), wide, high, outside, CAtlString() })
        EXPECT_EQ(Text(CGalleryDownload::Decode(bad)), "") << Text(bad);
}

TEST(GalleryDownloadLinkTest, IsDownloadRequiredByMarker)
{
    // The marker is matched with case: the two links differ only in its capital letters.
    EXPECT_TRUE(
        CGalleryDownload::IsDownloadRequired(CAtlString(L"https://orvan.example/insertinscrivlet?c=x")));
    EXPECT_FALSE(
        CGalleryDownload::IsDownloadRequired(CAtlString(L"https://orvan.example/InsertInScrivlet?c=x")));
    EXPECT_FALSE(CGalleryDownload::IsDownloadRequired(CAtlString()));
}

TEST(GalleryDownloadLinkTest, FileNamesFromOutsideText)
{
    const std::string long300(300, 'n');
    struct Case {
        std::string stem;
        const char* extension;
        std::string expected;
    };
    // The control-character literals are split because a hex escape takes in every hex digit after
    // it: "\x01b" would be one character. The limit of 200 covers the extension too, so
    // ".galleryitem" with its 12 bytes leaves 188 for the stem.
    const Case cases[] = {
        { "..", ".png", "download.png" },
        { ".", "", "download" },
        { "/", ".bin", "download.bin" },
        { "", "", "download" },
        { "a\x01"
          "b\x7f"
          "c\td",
            ".png",
            "abcd"
            ".png" },
        { "a/b\\c:d*e?f\"g<h>i|j", ".x", "abcdefghij.x" },
        { long300, ".galleryitem", std::string(188, 'n') + ".galleryitem" },
    };
    for (const Case& c : cases) {
        const CAtlString name = CGalleryDownload::MakeDownloadFileName(
            CAtlString(QString::fromStdString(c.stem)), CAtlString(c.extension));
        EXPECT_EQ(Text(name), c.expected) << c.stem;
        // The limit counts UTF-8 bytes, not characters.
        EXPECT_LE(QString(name).toUtf8().size(), 200);
    }
    // Multi-byte characters are never split.
    const CAtlString umlauts
        = CGalleryDownload::MakeDownloadFileName(CAtlString(QString(150, QChar(0xE4))), L".png");
    EXPECT_EQ(QString(umlauts), QString(98, QChar(0xE4)) + ".png");
}

TEST_F(GalleryDownloadTest, TargetNamesTaggedOnClashAndTitlesCut)
{
    // Neither download is started, so the target name has to be settled at construction. The
    // second finds the name taken and adds its id plus one: with id 1 it becomes "item_2.png".
    auto* first = new RecordedDownload(CAtlString(L"https://orvan.example/a/item.png"));
    auto* second = new RecordedDownload(CAtlString(L"https://orvan.example/b/item.png"));
    EXPECT_EQ(Text(first->GetTargetFile().GetFileName()), "item.png");
    EXPECT_EQ(
        Text(second->GetTargetFile().GetFileName()), "item_" + std::to_string(second->GetId() + 1) + ".png");
    EXPECT_EQ(second->GetId(), first->GetId() + 1);

    struct Case {
        QString title;
        std::string expected;
    };
    // Titles are cut to 90 characters and the extension comes from the content address. The second
    // and fourth rows expect the same name although no download is deleted in between, so a name
    // made from a title gets no tag for that.
    const Case cases[] = {
        { QString(95, 'T'), std::string(90, 'T') + ".galleryitem" },
        { "..", "download.galleryitem" },
        { "a\x01"
          "b",
            "ab.galleryitem" },
        { "/", "download.galleryitem" },
    };
    for (const Case& c : cases) {
        MarketplaceDownloadSpecifier spec;
        spec.contentUrl = L"https://orvan.example/x/content.galleryitem";
        spec.title = CAtlString(c.title);
        auto* download = new RecordedDownload(spec);
        EXPECT_EQ(Text(download->GetTargetFile().GetFileName()), c.expected) << c.title.toStdString();
        // The folder is the lesson library's own temporary folder.
        EXPECT_TRUE(
            COrvanDirectoryPath::GetScrivletTempDirectoryPath().ContainsRealPath(download->GetTargetFile()));
    }
    // Without a title the name always carries a tag.
    MarketplaceDownloadSpecifier untitled;
    untitled.contentUrl = L"https://orvan.example/x/other.bin";
    auto* download = new RecordedDownload(untitled);
    EXPECT_EQ(Text(download->GetTargetFile().GetFileName()),
        "other_" + std::to_string(download->GetId() + 1) + ".bin");
}

TEST_F(GalleryDownloadTest, HttpLinkIsFetchedOverTlsAndReportedToItsOwnServer)
{
    const QByteArray body = HttpResource::generatedBytes(5, 0, 70000);
    server.setResource("/item.bin", HttpResource::content(body));
    server.setResource("/report", HttpResource::content("ok"));
    server.setResource("/elsewhere", HttpResource::content("ok"));

    const MarketplaceDownloadSpecifier tls = CGalleryDownload::ParseMarketplaceUrl(Link("a=Over TLS&c="
        + Http("/item.bin", server.httpsPort()) + "&r=" + Http("/report", server.httpsPort())));
    auto* download = new RecordedDownload(tls);
    // S_OK says only that the work was started; the outcome arrives through Complete.
    ASSERT_EQ(download->Download(), S_OK);
    ASSERT_TRUE(download->WaitForEnd());
    EXPECT_EQ(download->Result(), 0);
    QFile file(QString(download->GetTargetFile().GetFilePathString()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    ASSERT_EQ(server.requests("/item.bin").size(), 1);
    EXPECT_TRUE(server.requests("/item.bin")[0].https);
    // Read straight after WaitForEnd, so the worker must have delivered its report before it calls
    // Complete. The l value is the length of the body.
    EXPECT_EQ(Reports("/report"), std::vector<std::string>({ "r=1&l=70000" }));

    // The same address on the plain endpoint is still asked for over TLS:
    // it fails and leaves nothing. A report to another port is not sent.
    const MarketplaceDownloadSpecifier plain = CGalleryDownload::ParseMarketplaceUrl(Link(
        "a=Plain&c=" + Http("/item.bin", server.port()) + "&r=" + Http("/elsewhere", server.httpsPort())));
    auto* refused = new RecordedDownload(plain);
    ASSERT_EQ(refused->Download(), S_OK);
    ASSERT_TRUE(refused->WaitForEnd());
    EXPECT_NE(refused->Result(), 0);
    EXPECT_FALSE(refused->GetTargetFile().FileExists());
    // Still the one request from the first half: the TLS handshake fails on the plain port before
    // any request can be read.
    EXPECT_EQ(server.requests("/item.bin").size(), 1);
    EXPECT_TRUE(server.requests("/elsewhere").isEmpty());
}

TEST_F(GalleryDownloadTest, LinksThatNameNoWebAddressFetchNothing)
{
    for (const QString& fields : { QString("c=file:///etc/passwd"), QString("c=ftp://127.0.0.1/x"),
             QString("c=/x"), QString("b=file:///&c=etc/passwd") }) {
        // Download refuses at once and starts no worker, so there is no end to wait for.
        auto* download = new RecordedDownload(CGalleryDownload::ParseMarketplaceUrl(Link(fields)));
        EXPECT_EQ(download->Download(), E_FAIL) << fields.toStdString();
    }
    // A perfectly good https address, but without a query the parser finds no content address in
    // it.
    auto* noQuery
        = new RecordedDownload(CGalleryDownload::ParseMarketplaceUrl(L"https://orvan.example/a.bin"));
    EXPECT_EQ(noQuery->Download(), E_FAIL);
    // This constructor bypasses the parser, so Download has to check the scheme itself.
    auto* byAddress = new RecordedDownload(CAtlString(L"file:///etc/passwd"));
    EXPECT_EQ(byAddress->Download(), E_FAIL);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GalleryDownloadTest, PercentagesOfALargeBodyRiseToOneHundred)
{
    // 104857600 bytes, so one percent is exactly 1 MiB and many reads fall within the same
    // percentage.
    const qint64 size = 100ll << 20;
    server.setResource("/big.bin", HttpResource::generated(size, 3));
    auto* download = new RecordedDownload(CAtlString(server.httpsUrl("/big.bin").toString()));
    ASSERT_EQ(download->Download(), S_OK);
    ASSERT_TRUE(download->WaitForEnd(120));
    EXPECT_EQ(download->Result(), 0);
    EXPECT_EQ(download->GetReceivedBytes(), uint64_t(size));
    const std::vector<int> percents = download->Percents();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Strictly rising means that a percentage is reported only when it changes, not once for every
    // block received.
    for (size_t i = 1; i < percents.size(); ++i)
        ASSERT_GT(percents[i], percents[i - 1]) << "at report " << i;
}

TEST_F(GalleryDownloadTest, AnnouncedSizeSmallerThanTheBodyStopsAtOneHundred)
{
    server.setResource("/more.bin", HttpResource::generated(200000, 4));
    MarketplaceDownloadSpecifier spec;
    spec.contentUrl = CAtlString(server.httpsUrl("/more.bin").toString());
    // Against 1000 announced bytes the 200000 received would come to 20000 percent if the value
    // were not capped.
    spec.size = 1000;
    auto* download = new RecordedDownload(spec);
    ASSERT_EQ(download->Download(), S_OK);
    ASSERT_TRUE(download->WaitForEnd());
    for (int percent : download->Percents())
        EXPECT_LE(percent, 100);
}

TEST_F(GalleryDownloadTest, CancelDuringAStallDeletesTheFilesAndReportsTwo)
{
    HttpResource stalled = HttpResource::generated(1 << 20, 6);
    stalled.fault = HttpResource::Fault::Stall;
    // The body stops after 100000 of 1048576 bytes, about 9 percent, so progress has been reported
    // but the transfer cannot finish by itself.
    stalled.faultBytes = 100000;
    server.setResource("/stall.bin", stalled);
    server.setResource("/meta.xml", HttpResource::content("<m/>"));
    server.setResource("/report", HttpResource::content("ok"));
    const MarketplaceDownloadSpecifier spec
        = CGalleryDownload::ParseMarketplaceUrl(Link("c=" + server.httpsUrl("/stall.bin").toString() + "&m="
            + server.httpsUrl("/meta.xml").toString() + "&r=" + server.httpsUrl("/report").toString()));
    auto* download = new RecordedDownload(spec);
    ASSERT_EQ(download->Download(), S_OK);
    // Waits up to 10 seconds for the first percentage, which proves that the worker is inside the
    // transfer when Cancel is called.
    for (int i = 0; i < 500 && download->Percents().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(download->Percents().empty());
    EXPECT_TRUE(CGalleryDownload::IsDownloadInProgress(download->GetId()));
    EXPECT_TRUE(CGalleryDownload::Cancel(download->GetId()));
    ASSERT_TRUE(download->WaitForEnd());
    // The result that marks a cancelled download; the cast is needed because the constant does not
    // fit a positive int. Other failures must not use it, as the next test checks.
    EXPECT_EQ(download->Result(), int(0x8010006E));
    EXPECT_FALSE(download->GetTargetFile().FileExists());
    // Either state will do: no metadata path at all, or a path whose file is gone.
    EXPECT_TRUE(download->GetMetadataFile().IsEmptyPath() || !download->GetMetadataFile().FileExists());
    const std::vector<std::string> reports = Reports("/report");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].substr(0, 4), "r=2&");
    // The specifier can still be looked up by id after the cancel, while the download no longer
    // counts as in progress.
    MarketplaceDownloadSpecifier kept;
    ASSERT_TRUE(CGalleryDownload::GetCancelledDownloadSpec(download->GetId(), kept));
    EXPECT_EQ(Text(kept.contentUrl), Text(spec.contentUrl));
    EXPECT_FALSE(CGalleryDownload::IsDownloadInProgress(download->GetId()));
}

TEST_F(GalleryDownloadTest, FailuresDeleteFilesAndReportZero)
{
    server.setResource("/missing.bin", HttpResource::error(404, "gone"));
    server.setResource("/report", HttpResource::content("ok"));
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(Link(
        "c=" + server.httpsUrl("/missing.bin").toString() + "&r=" + server.httpsUrl("/report").toString()));
    auto* download = new RecordedDownload(spec);
    ASSERT_EQ(download->Download(), S_OK);
    ASSERT_TRUE(download->WaitForEnd());
    EXPECT_NE(download->Result(), 0);
    EXPECT_NE(download->Result(), int(0x8010006E));
    EXPECT_FALSE(download->GetTargetFile().FileExists());
    ASSERT_EQ(Reports("/report").size(), 1u);
    EXPECT_EQ(Reports("/report")[0].substr(0, 4), "r=0&");

    // A certificate nobody trusts fails the same way.
    QSslConfiguration::setDefaultConfiguration(savedTls);
    server.setResource("/fine.bin", HttpResource::content("content"));
    auto* untrusted = new RecordedDownload(CAtlString(server.httpsUrl("/fine.bin").toString()));
    ASSERT_EQ(untrusted->Download(), S_OK);
    ASSERT_TRUE(untrusted->WaitForEnd());
    EXPECT_NE(untrusted->Result(), 0);
    EXPECT_FALSE(untrusted->GetTargetFile().FileExists());
}

TEST_F(GalleryDownloadTest, MetadataFailureStillFetchesTheContent)
{
    server.setResource("/c.bin", HttpResource::content("content"));
    // No resource is registered for /nometa.xml, so that fetch fails. The download still ends with
    // 0, and only the empty metadata path shows the failure.
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(Link(
        "c=" + server.httpsUrl("/c.bin").toString() + "&m=" + server.httpsUrl("/nometa.xml").toString()));
    auto* download = new RecordedDownload(spec);
    ASSERT_EQ(download->Download(), S_OK);
    ASSERT_TRUE(download->WaitForEnd());
    EXPECT_EQ(download->Result(), 0);
    EXPECT_TRUE(download->GetMetadataFile().IsEmptyPath());
    EXPECT_TRUE(download->GetTargetFile().FileExists());
}

TEST_F(GalleryDownloadTest, ExistingTargetCompletesWithoutFetching)
{
    auto* download = new RecordedDownload(CAtlString(server.httpsUrl("/there.bin").toString()));
    QFile file(QString(download->GetTargetFile().GetFilePathString()));
    // QFile creates the file but not its folder, so the folder must already exist once the
    // download has been constructed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    // Closed before the start, so the content is on disk when the worker looks for the target.
    // CleanUp has to remove this file as well, or the check in TearDown fails.
    file.close();
    ASSERT_EQ(download->Download(), S_OK);
    ASSERT_TRUE(download->WaitForEnd());
    EXPECT_EQ(download->Result(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(download->GetReceivedBytes(), 0u);
}

TEST_F(GalleryDownloadTest, RegistryLookups)
{
    // Ids that were never given out get neutral answers or E_FAIL rather than an error.
    EXPECT_EQ(CGalleryDownload::GetAnnotation(987654), CGalleryDownload::NoAnnotation);
    EXPECT_EQ(Text(CGalleryDownload::GetFileName(-1)), "");
    EXPECT_EQ(Text(CGalleryDownload::GetUrl(-1)), "");
    EXPECT_FALSE(CGalleryDownload::IsDownloadInProgress(-1));
    EXPECT_FALSE(CGalleryDownload::IsDownloadCompleted(-1));
    EXPECT_EQ(CGalleryDownload::Download(987654), E_FAIL);
    EXPECT_FALSE(CGalleryDownload::Cancel(987654));

    auto* a = new RecordedDownload(CAtlString(L"https://orvan.example/a.png"));
    auto* b = new RecordedDownload(CAtlString(L"https://orvan.example/a.png"));
    // Both downloads match the address and the earlier one is returned; the second argument names
    // a download to pass over, so a caller can look for others like itself. Addresses are compared
    // with case.
    EXPECT_EQ(CGalleryDownload::FindDownloadInProgress(L"https://orvan.example/a.png", nullptr), a->GetId());
    EXPECT_EQ(CGalleryDownload::FindDownloadInProgress(L"https://orvan.example/a.png", a), b->GetId());
    EXPECT_EQ(CGalleryDownload::FindDownloadInProgress(L"https://orvan.example/A.png", nullptr), -1);
    EXPECT_EQ(Text(CGalleryDownload::GetUrl(b->GetId())), "https://orvan.example/a.png");
    // The name from the address, without a tag, even though a already holds "a.png" as its target.
    EXPECT_EQ(Text(CGalleryDownload::GetFileName(b->GetId())), "a.png");
    a->SetAnnotation(77);
    // The download was never started, yet it is expected to count as completed here.
    EXPECT_TRUE(CGalleryDownload::IsDownloadCompleted(a->GetId()));
    EXPECT_EQ(CGalleryDownload::GetAnnotation(a->GetId()), 77u);
    // Cancelling also works on a download that was not started. It stays in the registry, as the
    // count of 2 below shows, but is no longer found as in progress.
    ASSERT_TRUE(CGalleryDownload::Cancel(a->GetId()));
    EXPECT_EQ(CGalleryDownload::FindDownloadInProgress(L"https://orvan.example/a.png", nullptr), b->GetId());
    CAtlArray<CGalleryDownload*> all;
    CGalleryDownload::GetAllDownloads(all);
    ASSERT_EQ(all.GetCount(), 2u);
    // The destructor takes the download out of the registry. The second GetAllDownloads must
    // replace the array's contents, since appending would give 3.
    delete b;
    CGalleryDownload::GetAllDownloads(all);
    EXPECT_EQ(all.GetCount(), 1u);

    CGalleryDownload::CCriticalSection lock;
    // The section is entered on construction, so the first Leave is valid and the second, with
    // nothing held, has to throw.
    lock.Leave();
    EXPECT_THROW(lock.Leave(), std::system_error);
}

TEST_F(GalleryDownloadTest, ManyThreadsCreateCancelAndQuery)
{
    server.setResource("/t.bin", HttpResource::content(QByteArray(40000, 't')));
    const CAtlString address(server.httpsUrl("/t.bin").toString());
    std::vector<std::thread> threads;
    std::atomic<int> ended { 0 };
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run. The references
        // stay valid because the threads are joined before the function returns.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i) {
                auto* download = new RecordedDownload(address);
                // Cancels every other download, 24 of the 48, at whatever point its worker has
                // reached.
                if (download->Download() == S_OK && (i + t) % 2 == 0)
                    CGalleryDownload::Cancel(download->GetId());
                // The answers depend on timing and are ignored; the calls are there to run against
                // downloads starting and ending on other threads.
                CGalleryDownload::IsDownloadInProgress(address);
                CGalleryDownload::FindDownloadInProgress(address, download);
                CGalleryDownload::GetFileName(download->GetId());
                // Cancelled downloads must reach Complete as well, otherwise the total below falls
                // short.
                if (download->WaitForEnd())
                    ++ended;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 8 threads with 6 downloads each.
    EXPECT_EQ(ended.load(), 48);
}

TEST_F(GalleryDownloadTest, GermanLocaleReadsSizesTheSame)
{
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string saved = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The C++ locale is set as well as the C one, so the test catches number parsing through
    // either. With a decimal comma "0.5" would be read as 0 and the width would come out as 0.
    const std::locale cpp = std::locale::global(std::locale("de_DE.UTF-8"));
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(L"x?d=no&s=0.5");
    std::locale::global(cpp);
    // Done last because std::locale::global can change the C locale too. Both are restored before
    // the checks, so a failure does not leak the German locale into later tests.
    setlocale(LC_ALL, saved.c_str());
    EXPECT_FLOAT_EQ(spec.width, 200);
    EXPECT_FLOAT_EQ(spec.height, 400);
}

} // namespace
