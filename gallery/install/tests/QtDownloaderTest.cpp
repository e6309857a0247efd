/*
 * Runs downloads against servers started by the tests and checks the file left behind, the
 * progress reported and who is asked for credentials. The fixture serves one known body, gives
 * every test a target path and installs a prompt on the signal proxy that records each question
 * and answers it from a field. Prompts run on the test's thread, so a test that downloads on a
 * worker must keep its own events flowing meanwhile. The application proxy is process-wide state
 * that many tests change and the fixture restores. Separate tests cover the progress conversion
 * and the registration of the install hooks.
 */
#include "QtDownloader.h"

#include "CGalleryHooks.h"
#include "CGalleryInstallationMetaObserver.h"
#include "GalleryInstallHooks.h"
#include "HttpTestServer.h"
#include "ProgressRecording.h"
#include "QtDownloaderSignalProxy.h"
#include "QtGalleryDownload.h"
#include "TestCertificates.h"
#include "TransferHelpers.h"
#include "TunnelProxy.h"

#include <QAuthenticator>
#include <QDir>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QThread>
#include <atomic>

using namespace QtDownloader;
using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using progressrec::RecordingObserver;
using progressrec::Report;

namespace {

// The literal does not fit a signed int and is therefore unsigned; the cast gives the negative int
// that a failed download returns.
constexpr int Failure = int(0x80004005);
constexpr qint64 BodySize = 300000;

// Runs fn on a thread of its own while this thread's events keep flowing.
int onWorker(const std::function<int()>& fn)
{
    // The start value is neither 0 nor Failure, so a job that never stored its result cannot pass
    // for either outcome.
    std::atomic<int> result { 12345 };
    QThread* worker = QThread::create([&] { result = fn(); });
    QEventLoop loop;
    // Connected before the start, so that even a job that ends at once still ends the loop: the
    // quit is queued to this thread and delivered by exec.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    return result;
}

// Common ground for the download tests. A test sets credentials, and if needed the application
// proxy, before it downloads; prompts and promptThreads then tell how often, for what and on which
// thread the user would have been asked.
class DownloaderTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        HttpResource file = HttpResource::generated(BodySize, 3);
        // The resume files written by the tests name this same etag, which makes their kept bytes
        // count as part of the current file.
        file.etag = "\"d1\"";
        server.setResource("/f.bin", file);
        body = file.bytes(0, BodySize);
        dir = freshDir("downloader");
        target = dir + "/f.bin";
        savedProxy = QNetworkProxy::applicationProxy();
        signalProxy = std::make_unique<QtDownloaderSignalProxy>();
        // Answers at once, inside the call. An empty user name turns into a refusal, so a test
        // that sets no credentials behaves like a user who cancels.
        signalProxy->SetPrompt(
            [this](const CredentialsRequest& request, const QtDownloaderSignalProxy::Answer& answer) {
                prompts.append(request);
                promptThreads.append(QThread::currentThread());
                answer(!credentials.first.isEmpty(), credentials.first, credentials.second);
            });
    }
    // The application proxy outlives the fixture; left in place, it would send the downloads of
    // later tests through a server that is gone.
    void TearDown() override { QNetworkProxy::setApplicationProxy(savedProxy); }

    // Blocks until the download has ended and returns 0 or an error code. It runs on whichever
    // thread calls it, which is how tests choose between the prompt's thread and a worker.
    int download(const QUrl& url, CGalleryInstallationMetaObserver* observer = nullptr)
    {
        return QtGalleryDownload(CAtlString(url.toString()), CAtlString(target), observer);
    }

    HttpTestServer server;
    QByteArray body;
    QString dir;
    QString target;
    QNetworkProxy savedProxy;
    std::unique_ptr<QtDownloaderSignalProxy> signalProxy;
    QPair<QString, QString> credentials; // empty user: Cancel
    QList<CredentialsRequest> prompts;
    QList<QThread*> promptThreads;
};

} // namespace

// The meta observer remembers kind, item, name and overall value from the last
// InstallationProgress call and repeats them for each byte report, replacing only the step by a
// percentage.
TEST(MetaObserverTest, ByteProgressIsReportedAsTheLastDownloadStep)
{
    RecordingObserver recorder;
    CGalleryInstallationMetaObserver meta;
    meta.OnProgress(1, 2, 0, "%f"); // no observer: dropped
    meta.SetObserver(&recorder);
    // A made-up address that is only compared here and never points to an object.
    auto* category = reinterpret_cast<CGalleryInstallationItem*>(0x10);
    meta.InstallationProgress(eGalleryInstallationProgressDownloading, category, L"a.zip", 0, 40);
    meta.OnProgress(512, 2048, 0, "%f");
    // 3 GiB of 4 GiB must give 75; both counts lie beyond the signed 32-bit range, so a narrowed
    // calculation would show here.
    meta.OnProgress(3LL << 30, 4LL << 30, 0, "%f");
    meta.OnProgress(5, 0, 0, "%f");
    ASSERT_EQ(recorder.reports.size(), 4);
    // The first 0 is the direct call. Then 512 of 2048 bytes gives 25, 3 of 4 GiB gives 75, and a
    // total of 0 gives 0 instead of a division by zero.
    const QList<int> steps = { 0, 25, 75, 0 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.reports[i].kind, eGalleryInstallationProgressDownloading);
        EXPECT_EQ(recorder.reports[i].category, category);
        EXPECT_EQ(recorder.reports[i].name, QStringLiteral("a.zip"));
        EXPECT_EQ(recorder.reports[i].step, steps[i]);
        EXPECT_EQ(recorder.reports[i].overall, 40);
    }
}

TEST_F(DownloaderTest, DownloadFetchesAFreshCopyAndSucceedsOnlyForANonEmptyFile)
{
    writeFile(target, body); // an earlier copy is fetched again, whole
    // The resume file holds the etag, the URL and the length on lines of their own, then an empty
    // line. Although it matches the complete copy, the request must not be conditional and all
    // 300000 bytes must be sent again.
    writeFile(target + ".st", "\"d1\"\n" + server.url("/f.bin").toEncoded() + "\n300000\n\n");
    EXPECT_EQ(download(server.url("/f.bin")), 0);
    EXPECT_EQ(readAll(target), body);
    ASSERT_EQ(server.requests("/f.bin").size(), 1);
    EXPECT_FALSE(server.requests("/f.bin")[0].hasHeader("If-None-Match"));
    EXPECT_EQ(server.bodyBytesSent("/f.bin"), BodySize);

    // The transfer itself goes through, but an empty file counts as a failed download.
    server.setResource("/empty.bin", HttpResource::content(QByteArray()));
    EXPECT_EQ(download(server.url("/empty.bin")), Failure);

    // After an HTTP error neither the error text nor an earlier copy may remain under the target
    // name.
    server.setResource("/gone.bin", HttpResource::error(404, "no"));
    EXPECT_EQ(download(server.url("/gone.bin")), Failure);
    EXPECT_FALSE(QFileInfo::exists(target));

    // The folder does not exist, so the target cannot be written although the server would deliver
    // the file.
    target = dir + "/missing folder/f.bin";
    EXPECT_EQ(download(server.url("/f.bin")), Failure);
}

TEST_F(DownloaderTest, AnInterruptedDownloadResumesWithItsBytesInTheProgress)
{
    writeFile(target + ".st", "\"d1\"\n" + server.url("/f.bin").toEncoded() + "\n300000\n\n");
    // Half of the body is already on disk and the etag matches, so only the bytes from offset
    // 150000 on are requested, and the server sends 300000 - 150000 = 150000.
    writeFile(target + ".part", body.left(150000));
    RecordingObserver recorder;
    CGalleryInstallationMetaObserver meta(&recorder);
    meta.InstallationProgress(eGalleryInstallationProgressDownloading, nullptr, L"f.bin", 0, 40);
    EXPECT_EQ(download(server.url("/f.bin"), &meta), 0);
    EXPECT_EQ(readAll(target), body);
    EXPECT_EQ(server.requests("/f.bin").last().header("Range"), "bytes=150000-");
    EXPECT_EQ(server.bodyBytesSent("/f.bin"), 150000);
    // Report 0 comes from the direct call above, so the transfer's own reports start at index 1.
    ASSERT_GE(recorder.reports.size(), 2);
    EXPECT_GE(recorder.reports[1].step, 50); // the first chunk counts the kept half
    EXPECT_EQ(recorder.reports.last().step, 100);
    EXPECT_EQ(recorder.reports.last().overall, 40);
}

// A body beyond the cap is cut off while it arrives, whether it is announced
// too long, never ends or grows a resumed file beyond it, and nothing of it
// stays: neither the target nor the part and resume files.
TEST_F(DownloaderTest, ABodyBeyondTheCapIsCutOffAndLeavesNothing)
{
    // 256 MiB, far more than any cap below. Without a Content-Length the client can notice the
    // excess only by counting what arrives.
    HttpResource endless = HttpResource::generated(qint64(256) << 20, 4);
    endless.fault = HttpResource::Fault::NoContentLength;
    server.setResource("/list/gallery_categories.xml", endless);
    server.setResource("/long.bin", HttpResource::generated(qint64(256) << 20, 5));
    // A cap of 0 selects the built-in limit, which the expected message puts at 16777216 bytes.
    // The resumed case keeps 150000 bytes and would grow to 300000, past its cap of 200000, so
    // kept bytes count too. The last case has a body of exactly 300000 bytes under a cap of 300000
    // and must arrive: the cap is inclusive.
    const struct {
        const char* name;
        const char* path;
        qint64 cap; // 0: the gallery's own
        bool resumed;
        const char* reason; // empty: arrives
    } cases[] = {
        { "endless category list", "/list/gallery_categories.xml", 0, false, "larger than 16777216 bytes" },
        { "announced too long", "/long.bin", 1 << 20, false, "larger than 1048576 bytes" },
        { "resumed beyond the cap", "/f.bin", 200000, true, "larger than 200000 bytes" },
        { "unannounced beyond the cap", "/list/gallery_categories.xml", 100000, false,
            "larger than 100000 bytes" },
        { "exactly the cap", "/f.bin", BodySize, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        QFile::remove(target);
        if (c.resumed) {
            writeFile(target + ".st", "\"d1\"\n" + server.url(c.path).toEncoded() + "\n300000\n\n");
            writeFile(target + ".part", body.left(150000));
        }
        const int result = QtGalleryDownload(
            CAtlString(server.url(c.path).toString()), CAtlString(target), nullptr, c.cap);
        if (!*c.reason) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(readAll(target), body);
            continue;
        }
        EXPECT_EQ(result, Failure);
        // The result code is the same for every failure, so the text is what proves that the cap,
        // and not some other error, ended the download.
        EXPECT_NE(QString(QtGalleryDownloadFailure()).indexOf(QLatin1String(c.reason)), -1)
            << QString(QtGalleryDownloadFailure()).toStdString();
        // The server may have sent more than the cap before it notices the closed connection, so
        // the bound is loose: 64 of 256 MiB.
        EXPECT_LT(server.bodyBytesSent(c.path), qint64(64) << 20); // long before the end
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

TEST_F(DownloaderTest, ServerCredentialsAreAskedOnThePromptThreadAndNeverKept)
{
    // Generated with the same arguments as /f.bin, so the fixture's body is the expected content
    // here as well.
    HttpResource secret = HttpResource::generated(BodySize, 3);
    secret.user = "ann";
    secret.password = "s3cret";
    server.setResource("/secret.bin", secret);
    credentials = { "ann", "s3cret" };

    // Started on a worker, so the question has to change threads to reach the prompt; the thread
    // check below depends on that.
    EXPECT_EQ(onWorker([&] { return download(server.url("/secret.bin")); }), 0);
    EXPECT_EQ(readAll(target), body);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(promptThreads[0], QThread::currentThread());
    EXPECT_EQ(prompts[0].host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(prompts[0].port, server.port());
    EXPECT_FALSE(prompts[0].proxy);

    // Asked again by the next download: nothing was kept.
    QFile::remove(target);
    EXPECT_EQ(download(server.url("/secret.bin")), 0);
    EXPECT_EQ(prompts.size(), 2);
    // A server login must not end up in the application proxy, where proxy logins are kept.
    EXPECT_TRUE(QNetworkProxy::applicationProxy().password().isEmpty());
}

TEST_F(DownloaderTest, CancelSendsNoCredentials)
{
    HttpResource secret = HttpResource::generated(BodySize, 3);
    secret.user = "ann";
    secret.password = "s3cret";
    server.setResource("/secret.bin", secret);
    credentials = {};
    EXPECT_EQ(onWorker([&] { return download(server.url("/secret.bin")); }), Failure);
    EXPECT_EQ(prompts.size(), 1);
    // The user was asked once and refused, so no request may carry an Authorization header, not
    // even an empty one.
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DownloaderTest, ProxyCredentialsPassAndAreKeptForLaterDownloads)
{
    server.setProxyMode(true, "pat", "pw1");
    QNetworkProxy::setApplicationProxy(server.proxy());
    credentials = { "pat", "pw1" };
    // This host is never contacted itself: the request goes to the local server acting as proxy,
    // which answers with its own /f.bin.
    const QUrl url("http://gallery.orvan.example/f.bin");
    EXPECT_EQ(download(url), 0);
    EXPECT_EQ(readAll(target), body);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].proxy);
    EXPECT_EQ(prompts[0].port, server.port());
    EXPECT_EQ(server.requests().first().status, 407);
    // The accepted login is stored in the application proxy, and that is where later downloads
    // find it.
    EXPECT_EQ(QNetworkProxy::applicationProxy().user(), QStringLiteral("pat"));

    QFile::remove(target);
    // The second download runs on another thread and still raises no question, so the kept login
    // is not tied to the thread that asked.
    EXPECT_EQ(onWorker([&] { return download(url); }), 0);
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(DownloaderTest, ProxyCancelSendsNothingAndFails)
{
    server.setProxyMode(true, "pat", "pw1");
    QNetworkProxy::setApplicationProxy(server.proxy());
    credentials = {};
    EXPECT_EQ(download(QUrl("http://gallery.orvan.example/f.bin")), Failure);
    EXPECT_EQ(prompts.size(), 1);
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.hasHeader("Proxy-Authorization"));
}

// An https download goes through the proxy's CONNECT tunnel. When the server
// at the far end answers 407 itself, Qt asks for proxy credentials naming no
// proxy: neither configured nor typed credentials may go into the tunnel,
// and the download fails saying why. The proxy still gets them after its
// own 407.
TEST_F(DownloaderTest, ProxyCredentialsGoOnlyToTheProxyNeverIntoTheTunnel)
{
    mosaiq::test::TestCertificates certs = mosaiq::test::TestCertificates::create(dir + "/tls");
    ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
    ASSERT_TRUE(server.startHttps(certs));
    // The default TLS configuration is process-wide. It is replaced so that the client accepts the
    // test certificate, and the saved one is put back after the loop.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(certs.clientConfiguration());
    TunnelProxy tunnel;
    ASSERT_TRUE(tunnel.start("pat", "pw1"));

    // The cases combine where the login comes from with whether the far server also answers 407.
    // Only the second choice decides success; the login's source decides whether a question is
    // expected.
    struct Case {
        const char* name;
        bool typed; // else configured with the proxy
        bool serverAsks; // the server answers 407 inside the tunnel
    };
    const Case cases[] = {
        { "configured, plain server", false, false },
        { "configured, server asks", false, true },
        { "typed, plain server", true, false },
        { "typed, server asks", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        server.clearLog();
        tunnel.requests.clear();
        prompts.clear();
        // Here proxy mode makes the https server at the end of the tunnel demand proxy credentials
        // itself, with the very login that the real proxy accepts.
        server.setProxyMode(c.serverAsks, "pat", "pw1");
        QNetworkProxy configured = tunnel.proxy();
        if (!c.typed) {
            configured.setUser("pat");
            configured.setPassword("pw1");
        }
        QNetworkProxy::setApplicationProxy(configured);
        // Set in the configured cases too: a question that should not be asked would get a working
        // login, and the prompt count would reveal it.
        credentials = { "pat", "pw1" };

        ::QtDownloader::QtDownloader downloader;
        // Uses the downloader object directly, since its transport still holds the error text
        // after the call. Each case gets a new one.
        const int result = downloader.Download(
            CAtlString(server.httpsUrl("/f.bin").toString()), CAtlString(target), nullptr);
        EXPECT_EQ(result, c.serverAsks ? Failure : 0)
            << downloader.transport().GetErrorString().toStdString();
        // Shows that the tunnel was really used; with no requests logged, the header check that
        // follows would pass without testing anything.
        EXPECT_FALSE(server.requests().isEmpty());
        for (const auto& request : server.requests())
            EXPECT_FALSE(request.hasHeader("Proxy-Authorization"));
        if (c.serverAsks) {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_TRUE(downloader.transport().GetErrorString().contains("proxy credentials"))
                << downloader.transport().GetErrorString().toStdString();
        } else {
            EXPECT_EQ(readAll(target), body);
        }
        // Asked for, and sent, only at the proxy's own 407.
        ASSERT_GE(tunnel.requests.size(), 2);
        EXPECT_EQ(tunnel.requests.first().status, 407);
        EXPECT_TRUE(tunnel.requests.first().authorization.isEmpty());
        EXPECT_EQ(tunnel.requests.last().status, 200);
        // One question when the login is typed, none when it is configured. The server's 407
        // inside the tunnel must not add another.
        ASSERT_EQ(prompts.size(), c.typed ? 1 : 0);
        if (c.typed) {
            EXPECT_TRUE(prompts[0].proxy);
            EXPECT_EQ(prompts[0].port, tunnel.proxy().port());
        }
    }
    QSslConfiguration::setDefaultConfiguration(before);
}

// Kept credentials belong to the proxy they were given for: another proxy
// that asks gets a question, not them.
TEST_F(DownloaderTest, KeptProxyCredentialsGoOnlyToTheirProxy)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, "cache.orvan.example", 3128, "pat", "pw1"));
    // The prompt refuses, so a user name found in the authenticator can only come from the kept
    // login.
    credentials = {};
    ::QtDownloader::QtDownloader downloader;
    // The prompts count is a running total. Another host asks (1), another port on the same host
    // asks again (2), and the same host in different case with the same port gets the kept login
    // without a question (still 2).
    struct Case {
        const char* host;
        quint16 port;
        const char* user;
        int prompts;
    };
    const Case cases[] = {
        { "other.orvan.example", 3128, "", 1 },
        { "cache.orvan.example", 8080, "", 2 },
        { "CACHE.orvan.example", 3128, "pat", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        QAuthenticator auth;
        // Calls the slot by name and directly, with no network involved, so the authenticator is
        // already filled, or left empty, when the call returns.
        ASSERT_TRUE(QMetaObject::invokeMethod(&downloader, "proxyAuthenticationNeeded", Qt::DirectConnection,
            Q_ARG(QNetworkProxy, QNetworkProxy(QNetworkProxy::HttpProxy, c.host, c.port)),
            Q_ARG(QAuthenticator*, &auth)));
        EXPECT_EQ(auth.user(), QString(c.user));
        EXPECT_EQ(prompts.size(), c.prompts);
    }
}

// A download on this (the prompt's) thread and one on a worker need the
// proxy at once: one question, and both finish.
TEST_F(DownloaderTest, GuiAndWorkerNeedingTheProxyAtOnceShareOneQuestion)
{
    server.setProxyMode(true, "pat", "pw1");
    QNetworkProxy::setApplicationProxy(server.proxy());
    QtDownloaderSignalProxy::Answer held;
    // Replaces the fixture's prompt by one that returns without an answer and keeps the callback,
    // as a dialog does while it stays open.
    signalProxy->SetPrompt(
        [&](const CredentialsRequest& request, const QtDownloaderSignalProxy::Answer& answer) {
            prompts.append(request);
            held = answer;
        });
    // Answered once both downloads were turned away by the proxy.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        int refused = 0;
        for (const auto& request : server.requests())
            refused += request.status == 407;
        // The answer waits for two 407 replies, one for each download, so both are certain to need
        // the login while the question is still open.
        if (held && refused >= 2) {
            auto answer = held;
            // Cleared before the call, so that a later tick, even one that runs while the answer
            // is being handled, cannot answer a second time.
            held = nullptr;
            answer(true, "pat", "pw1");
        }
    });
    answerer.start(5);

    const QString workerTarget = dir + "/worker.bin";
    std::atomic<int> workerResult { 12345 };
    QThread* worker = QThread::create([&] {
        workerResult
            = QtGalleryDownload(L"http://gallery.orvan.example/f.bin", CAtlString(workerTarget), nullptr);
    });
    worker->start();
    // The worker's question is up before this thread's download needs the
    // proxy too: this thread must wait for that answer without a second
    // question and without blocking the prompt.
    QEventLoop untilAsked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!prompts.isEmpty())
            untilAsked.quit();
    });
    poll.start(5);
    // Ends the wait if no question ever comes; the count check below then fails.
    QTimer::singleShot(30000, &untilAsked, &QEventLoop::quit);
    untilAsked.exec();
    poll.stop();
    ASSERT_EQ(prompts.size(), 1);
    // Blocks here while the question is open. The answering timer belongs to this thread, so the
    // download must keep handling events while it waits, or nobody would ever answer.
    const int guiResult = download(QUrl("http://gallery.orvan.example/f.bin"));
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // The worker may have ended during the download above, before the connection was made; waiting
    // for a signal that has already been sent would never return.
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    delete worker;

    EXPECT_EQ(guiResult, 0);
    EXPECT_EQ(workerResult, 0);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(readAll(target), body);
    EXPECT_EQ(readAll(workerTarget), body);
}

CAtlString someUrl()
{
    return CAtlString(L"http://x/");
}

// Registration must add its own hooks to the online set without dropping one that was there
// before, here the URL function.
TEST(GalleryInstallHooksTest, RegistersTheSignalProxyAndKeepsOtherHooks)
{
    // The hooks are global, so they are cleared before and after to keep other tests from seeing
    // them.
    CGalleryHooks::Clear();
    CGalleryHooks::Online online;
    online.onlineResourcesUrl = &someUrl;
    CGalleryHooks::SetOnline(online);
    RegisterGalleryInstallHooks();
    const CGalleryHooks::Online registered = CGalleryHooks::GetOnline();
    ASSERT_TRUE(registered.downloaderSignalProxy);
    EXPECT_TRUE(registered.defaultInstallationManifest);
    EXPECT_TRUE(registered.onlineResourcesUrl);
    // The hook creates the object and the caller owns it. While it lives, Instance returns it;
    // once it is destroyed, Instance must return null and not a dangling pointer.
    std::unique_ptr<QObject> proxy(registered.downloaderSignalProxy());
    EXPECT_EQ(QtDownloaderSignalProxy::Instance(), proxy.get());
    // The object belongs to the thread that called the hook, and prompts are shown on that thread.
    EXPECT_EQ(proxy->thread(), QThread::currentThread());
    proxy.reset();
    EXPECT_EQ(QtDownloaderSignalProxy::Instance(), nullptr);
    CGalleryHooks::Clear();
}
