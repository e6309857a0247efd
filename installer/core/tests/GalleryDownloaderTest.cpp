// The self-update's downloader against a local server: every download ends
// within its deadline and its cap, and a failed one leaves nothing behind.

#include "GalleryDownloader.h"

#include "HttpTestServer.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

QStringList tempEntries()
{
    return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

CAtlString wideUrl(const QUrl& url)
{
    return CAtlString(url.toString());
}

class GalleryDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    HttpTestServer server;
    NGallerySet::GalleryDownloader downloader { nullptr };
};

TEST_F(GalleryDownloaderTest, AWholeBodyWithinItsBoundsArrives)
{
    const HttpResource file = HttpResource::generated(300000, 5);
    server.setResource("/u/setup.run", file);
    const COrvanFilePath path
        = downloader.DownloadFile(wideUrl(server.url("/u/setup.run")), { 300000, 60000 });
    ASSERT_FALSE(path.IsEmptyPath()) << downloader.ErrorString().toStdString();
    EXPECT_TRUE(downloader.ErrorString().isEmpty());
    QFile copy(QString(path.GetFilePathString()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), file.bytes(0, 300000));
    copy.remove();
}

// A body that drips, one that never ends and one announced too long are
// each cut off (at the deadline, at the cap, at once), and say why.
TEST_F(GalleryDownloaderTest, DripsEndlessAndOversizedBodiesAreCutOff)
{
    HttpResource drip = HttpResource::generated(400, 1);
    drip.paceBytes = 1; // a sign of life well inside the stall time-out
    drip.paceIntervalMs = 20;
    HttpResource endless = HttpResource::generated(qint64(256) << 20, 2);
    endless.fault = HttpResource::Fault::NoContentLength;
    const HttpResource announced = HttpResource::generated(qint64(256) << 20, 3);
    const struct {
        const char* name;
        HttpResource resource;
        IDownloader::Limits limits;
        const char* reason;
    } cases[] = {
        { "drip", drip, { 1 << 20, 1500 }, "The download did not finish within 1.5 s." },
        { "endless", endless, { 1 << 20, 600000 }, "The download is larger than 1048576 bytes." },
        { "announced too long", announced, { 1 << 20, 600000 },
            "The download is larger than 1048576 bytes." },
        { "missing", HttpResource::error(404), { 1 << 20, 600000 }, "The server answered 404 Not Found." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/") + c.name;
        server.setResource(path, c.resource);
        const QStringList before = tempEntries();
        EXPECT_TRUE(downloader.DownloadFile(wideUrl(server.url(path)), c.limits).IsEmptyPath());
        EXPECT_EQ(downloader.ErrorString().toStdString(), c.reason);
        EXPECT_EQ(tempEntries(), before);
        // Stopped long before the body's end.
        if (c.resource.size() > (1 << 20)) {
            EXPECT_LT(server.bodyBytesSent(path), qint64(64) << 20);
        }
    }
}

} // namespace
