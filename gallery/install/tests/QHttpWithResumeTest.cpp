/*
 * Drives the resuming HTTP transport against a scripted test server and, in the last test, against
 * nginx. The fixture publishes one generated body; a test then lays a part file and a state file
 * beside the target, runs one transfer at a time through runTransfer, and compares three
 * witnesses: the Finished record with the error text, the request log of the server, and the files
 * left on disk. The names of part and state follow the target path, so the target has to be set
 * before either is written. Table tests reuse one transport and one server, and take a fresh
 * folder and log for each row.
 */
#include "QHttpWithResume.h"

#include "HttpTestServer.h"
#include "TestCertificates.h"
#include "TransferHelpers.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QDir>
#include <QSslConfiguration>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace QtDownloader;
using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

// Expected texts and headers below spell this length out ("300,000", "bytes 0-99/300000"), and the
// cut, drip and 416 tests do arithmetic on it, so a new value means changing those literals too.
constexpr qint64 BodySize = 300000;
// The quotes belong to the value: HTTP entity tags carry them, and the same bytes appear in the
// state file, in If-Range and in If-None-Match.
const QByteArray Etag = "\"v1\"";

// GoogleTest builds a new fixture for each test, so server, transport and folder start clean
// between tests but not between the rows of a table. The members are public because the table
// lambdas reach them through a TransportTest reference.
class TransportTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test runs
        // against a server that did not start.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // The second argument selects the content: the same number gives the same bytes. Tests
        // that publish /f.bin again pass 7 as well, so that body stays the expected result.
        HttpResource file = HttpResource::generated(BodySize, 7);
        file.etag = Etag;
        server.setResource("/f.bin", file);
        body = file.bytes(0, BodySize);
        dir = freshDir("transport");
        target = dir + "/f.bin";
    }

    // Worked out from target at each call, so a test that points target at a new folder gets
    // matching part and state names without further steps.
    QString part() const { return target + ".part"; }
    QString state() const { return target + ".st"; }
    // Builds the state file as four lines, each ended by a newline: ETag, encoded URL, length of
    // the whole file, Last-Modified. A field that is not given still leaves its line, so the
    // length stays on line three whether or not there is an ETag.
    QByteArray stateFor(const QUrl& url, const QByteArray& etag, qint64 length,
        const QByteArray& lastModified = QByteArray()) const
    {
        return etag + '\n' + url.toEncoded() + '\n' + QByteArray::number(length) + '\n' + lastModified + '\n';
    }
    // Runs one ResumeGet on the shared transport, without decoders, and returns how it finished.
    // It reads target when called, so the files prepared beside the current target are the ones
    // that count.
    Finished resume(const QUrl& url, Hash::Algorithm algorithm = Hash::None)
    {
        return runTransfer(http, [&] { return http.ResumeGet(url, target, {}, algorithm); });
    }

    // Declared before http, so it is destroyed after it: the transport goes away while its peer
    // still exists.
    HttpTestServer server;
    QHttpWithResume http { nullptr };
    QByteArray body;
    QString dir;
    QString target;
};

// count zero bytes, coded as gzip (windowBits 31) or as HTTP's "deflate" (15).
QByteArray compressedZeros(qint64 count, int windowBits)
{
    // Zeroing the struct leaves zalloc, zfree and opaque null, which deflateInit2 needs to have
    // set and takes as a request for its default allocator.
    z_stream z {};
    if (deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // One block of 1 MiB is fed again and again, so the input never has to exist as a whole. For
    // 16 MiB the outer loop runs 16 times and the last pass brings left to 0.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray coded;
    char out[65536];
    // The exit test stands at the end because the pass that finishes the stream must run even for
    // a count of 0, where n is 0 and flush is Z_FINISH at once.
    for (qint64 left = count;;) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        left -= n;
        // zlib declares next_in without const by default, but deflate only reads from it, so the
        // shared block stays zero.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(n);
        // Z_FINISH goes with the last block only; it makes deflate write out what it holds back
        // and the trailer of the format.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that more is waiting, so deflate is called again with an
        // empty one. Space left over shows that this block has been taken in completely.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            // The space used is what deflate wrote: with 65000 of 65536 bytes still free, 536 are
            // appended.
            coded.append(out, int(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
        if (left == 0)
            break;
    }
    deflateEnd(&z);
    return coded;
}

// POSIX umask can be read only by setting it, so this sets 022 and puts the old value back at
// once. The mask belongs to the whole process; a file made between the two calls would get 022.
mode_t umaskNow()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A decoder that does nothing but name its codings, enough to see how the names turn into the
// Accept-Encoding header.
class NamedCodings : public IContentDecoder {
public:
    explicit NamedCodings(std::vector<QString> names)
        : m_names(std::move(names))
    {
    }
    std::vector<QString> GetEncodings() override { return m_names; }

private:
    std::vector<QString> m_names;
};

} // namespace

// Names match by exact case, and an unknown name gives None instead of an error. toQAlgorithm has
// to return some Qt value, so None and a number outside the enumeration (42) both fall back to
// Md5; an Md5 result alone therefore does not show that a digest was asked for.
TEST(HashTest, NamesAreExactAndSha1IsAbsent)
{
    EXPECT_EQ(Hash::fromString("sha256"), Hash::Sha256);
    EXPECT_EQ(Hash::fromString("sha3_512"), Hash::Sha3_512);
    EXPECT_EQ(Hash::fromString("SHA256"), Hash::None);
    EXPECT_EQ(Hash::fromString("sha1"), Hash::None);
    EXPECT_EQ(Hash::toQAlgorithm(Hash::None), QCryptographicHash::Md5);
    EXPECT_EQ(Hash::toQAlgorithm(Hash::Sha3_256), QCryptographicHash::Keccak_256);
    EXPECT_EQ(Hash::toQAlgorithm(Hash::Algorithm(42)), QCryptographicHash::Md5);
}

TEST(TransportBasics, PortsAndErrorText)
{
    QHttpWithResume http(nullptr);
    EXPECT_EQ(QHttpWithResume::GetPort(QUrl("https://h/x")), 443);
    EXPECT_EQ(QHttpWithResume::GetPort(QUrl("HTTP://h/x")), 80);
    EXPECT_EQ(QHttpWithResume::GetPort(QUrl("http://h:8080/x")), 8080);
    EXPECT_EQ(http.GetErrorCode(), 0);
    EXPECT_EQ(http.GetErrorString(), QStringLiteral("FIXME"));
}

// With access blocked, both entry points return null, send nothing, and still report one failed
// finish. That finish comes from the event loop, so the caller has its null result before the
// notification arrives.
TEST_F(TransportTest, BlockedAccessIsRefusedThroughTheEventLoopWithFallingIds)
{
    http.SetInternetAccessBlocked(true);
    auto buffer = std::make_shared<QBuffer>();
    // A non-null marker that is never dereferenced: only if Get really returns null can the check
    // below pass.
    QNetworkReply* reply = reinterpret_cast<QNetworkReply*>(1);
    Finished first
        = runTransfer(http, [&] { return reply = http.Get(server.url("/f.bin"), buffer, {}, Hash::None); });
    EXPECT_EQ(reply, nullptr);
    Finished second
        = runTransfer(http, [&] { return http.ResumeGet(server.url("/f.bin"), target, {}, Hash::None); });
    // Refused calls count down from -1 on each transport object, and Get and ResumeGet share the
    // counter. The first refusal on another object is -1 again, as the test with the missing
    // folder expects.
    EXPECT_EQ(first.id, -1);
    EXPECT_EQ(second.id, -2);
    for (const Finished& f : { first, second }) {
        EXPECT_TRUE(f.error);
        EXPECT_EQ(f.reply, nullptr);
        EXPECT_FALSE(f.synchronous);
        EXPECT_EQ(f.notifications, 1);
    }
    EXPECT_EQ(http.GetErrorCode(), 99);
    EXPECT_EQ(
        http.GetErrorString(), QStringLiteral("Internet access is disabled by the system administrator."));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TransportTest, GetFillsTheBufferWithDigestAndId42)
{
    auto buffer = std::make_shared<QBuffer>();
    // Content from before the call has to go: if the body were appended, these bytes would lead
    // the data and the comparison would fail.
    buffer->setData("old content");
    Finished f = runTransfer(http, [&] { return http.Get(server.url("/f.bin"), buffer, {}, Hash::Sha256); });
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    EXPECT_EQ(f.id, 42);
    EXPECT_EQ(f.notifications, 1);
    EXPECT_EQ(buffer->data(), body);
    EXPECT_EQ(f.hash, sha256(body));
    const auto requests = server.requests("/f.bin");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Accept"), "*/*");
    // No decoder was passed, so the request asks for an uncoded body. The peer test below shows
    // how decoders change this header.
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "identity");
    EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0 (orvanco_QNetworkAccessManager, like Gecko)");
}

// The files beside the target before ResumeGet decide the request; the
// result is always the complete body.
TEST_F(TransportTest, FilesBeforeResumeGetDecideTheConditionalHeaders)
{
    // One row: the files to lay down, then the headers and the status they must lead to. A
    // default-made header value stands for a header that was not sent.
    struct Case {
        const char* name;
        std::function<void(TransportTest&)> prepare;
        QByteArray range, ifRange, ifNoneMatch;
        int status;
    };
    // Offsets count from 0, so a part of 40000 bytes holds 0 to 39999 and the request asks for
    // "bytes=40000-". Being constexpr, K can be used in the lambdas without a capture.
    constexpr qint64 K = 40000;
    const QList<Case> cases = {
        { "none", [](TransportTest&) {}, {}, {}, {}, 200 },
        { "valid state and part",
            [](TransportTest& t) {
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                writeFile(t.part(), t.body.left(K));
            },
            "bytes=40000-", Etag, {}, 206 },
        { "Last-Modified only",
            [](TransportTest& t) {
                // Without an ETag the stored date goes out as If-Range. The server does not accept
                // it as a match and answers 200, so the 40000 kept bytes must be replaced by the
                // whole body, not added to.
                writeFile(t.state(),
                    t.stateFor(t.server.url("/f.bin"), {}, BodySize, "Wed, 01 Jan 2020 00:00:00 GMT"));
                writeFile(t.part(), t.body.left(K));
            },
            "bytes=40000-", "Wed, 01 Jan 2020 00:00:00 GMT", {}, 200 },
        { "state of another URL",
            [](TransportTest& t) {
                // A state counts only for the URL it names; a part from another address must not
                // be continued.
                writeFile(t.state(), t.stateFor(t.server.url("/other.bin"), Etag, BodySize));
                writeFile(t.part(), t.body.left(K));
            },
            {}, {}, {}, 200 },
        { "state without validator",
            [](TransportTest& t) {
                // With neither ETag nor date the server could not be asked whether the file is
                // still the same, so no range is requested at all.
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), {}, BodySize));
                writeFile(t.part(), t.body.left(K));
            },
            {}, {}, {}, 200 },
        { "state that does not parse",
            [](TransportTest& t) {
                // Line one is a good ETag, but URL and length are not usable. The state is dropped
                // as a whole; its ETag is not sent on its own.
                writeFile(t.state(), "\"v1\"\nnot a url at all \x01\n12x\n");
                writeFile(t.part(), t.body.left(K));
            },
            {}, {}, {}, 200 },
        { "empty part",
            [](TransportTest& t) {
                // There is nothing to continue, so a plain request goes out instead of one for
                // "bytes=0-".
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                writeFile(t.part(), QByteArray());
            },
            {}, {}, {}, 200 },
        { "target whose length differs from the state",
            [](TransportTest& t) {
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                // Five bytes against the 300000 in the state: the target cannot be the finished
                // file, so its ETag is not offered in If-None-Match.
                writeFile(t.target, "stale");
            },
            {}, {}, {}, 200 },
        { "target and part present",
            [](TransportTest& t) {
                // Two candidates at once leave open which one the state describes, and neither is
                // used: no range and no validator are sent.
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                writeFile(t.target, t.body);
                writeFile(t.part(), t.body.left(K));
            },
            {}, {}, {}, 200 },
        { "complete target",
            [](TransportTest& t) {
                // The only row that may end in 304. Such an answer has no body, so the digest
                // checked below can come only from the file already on disk.
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                writeFile(t.target, t.body);
            },
            {}, {}, Etag, 304 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, since a leftover from the row before would change the
        // request. Target must be set before prepare runs, because the lambdas ask for part() and
        // state().
        dir = freshDir("table");
        target = dir + "/f.bin";
        server.clearLog();
        c.prepare(*this);
        Finished f = resume(server.url("/f.bin"), Hash::Sha256);
        EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
        EXPECT_EQ(f.status(), c.status);
        const auto requests = server.requests("/f.bin");
        // Fatal, because the next lines index the first entry. A count of one also shows that no
        // row quietly asks twice.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].header("Range"), c.range);
        EXPECT_EQ(requests[0].header("If-Range"), c.ifRange);
        EXPECT_EQ(requests[0].header("If-None-Match"), c.ifNoneMatch);
        // A stored date may appear in If-Range only; a conditional date would let the server
        // answer 304 while just a part is there.
        EXPECT_FALSE(requests[0].hasHeader("If-Modified-Since"));
        EXPECT_EQ(readAll(target), body);
        EXPECT_EQ(f.hash, sha256(body));
        EXPECT_FALSE(QFileInfo::exists(part()));
        // Whole: nothing is left to resume, and the file is one others may
        // read as they may read any new file of this user (a local source).
        EXPECT_FALSE(QFileInfo::exists(state()));
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        // The mask 07777 strips the file type and keeps the permission bits, set-id and sticky
        // bits included. With a umask of 022 the expected mode is 0666 & ~022 = 0644.
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~umaskNow()) << std::oct << (info.st_mode & 07777);
    }
}

// Files planted beside the target (links to a file elsewhere, a part
// longer than the whole) are never written through, appended to or taken
// for the download: each case fetches the whole file afresh into a plain
// file and leaves the other file as it was.
TEST_F(TransportTest, PlantedFilesAreNeverWrittenThroughNorTakenAsTheDownload)
{
    constexpr qint64 K = 40000;
    struct Case {
        const char* name;
        std::function<void(TransportTest&, const QString& outside)> prepare;
    };
    const QList<Case> cases = {
        { "part that is a link",
            [](TransportTest& t, const QString& outside) {
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                writeFile(outside, t.body.left(K));
                // The linked file has the right content and a valid state, so it would be resumed
                // if it were a plain file. That it is a link is the only reason to start afresh.
                ASSERT_TRUE(QFile::link(outside, t.part()));
            } },
        { "part that is a dangling link",
            [](TransportTest& t, const QString& outside) {
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                // QFileInfo reports a dangling link as not existing although the name is taken, so
                // an existence check alone would miss it.
                ASSERT_TRUE(QFile::link(outside + ".new", t.part()));
            } },
        { "complete target that is a link",
            [](TransportTest& t, const QString& outside) {
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                writeFile(outside, t.body);
                // As a plain file this target would give a 304, as in the table above. Behind a
                // link it must not: the row expects 200 and a plain file in place of the link.
                ASSERT_TRUE(QFile::link(outside, t.target));
            } },
        { "state that is a link",
            [](TransportTest& t, const QString& outside) {
                writeFile(outside, t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                ASSERT_TRUE(QFile::link(outside, t.state()));
                // The part itself is a plain file and fits the state; it is still not resumed,
                // because the state was reached through a link.
                writeFile(t.part(), t.body.left(K));
            } },
        { "part longer than the state's whole file",
            [](TransportTest& t, const QString&) {
                writeFile(t.state(), t.stateFor(t.server.url("/f.bin"), Etag, BodySize));
                // The part is 300012 bytes, 12 more than the state's length, so it cannot be the
                // beginning of that file and no range is sent.
                writeFile(t.part(), t.body + "planted tail");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = freshDir("planted");
        target = dir + "/f.bin";
        const QString outside = freshDir("elsewhere") + "/kept.bin";
        server.clearLog();
        // An ASSERT inside the lambda leaves only the lambda. This wrapper ends the test too, so a
        // link that could not be made does not pass as a case that was tried.
        ASSERT_NO_FATAL_FAILURE(c.prepare(*this, outside));
        // Taken after prepare and before the transfer. The marker for a missing file makes one
        // that newly appears count as a difference as well.
        const QByteArray before = QFileInfo::exists(outside) ? readAll(outside) : QByteArray("<none>");
        Finished f = resume(server.url("/f.bin"), Hash::Sha256);
        EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
        EXPECT_EQ(f.status(), 200);
        const auto requests = server.requests("/f.bin");
        ASSERT_EQ(requests.size(), 1);
        EXPECT_FALSE(requests[0].hasHeader("Range"));
        EXPECT_EQ(readAll(target), body);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_FALSE(QFileInfo(state()).isSymLink());
        EXPECT_EQ(QFileInfo::exists(outside) ? readAll(outside) : QByteArray("<none>"), before);
        // The pattern also catches names built on the part's name, and QDir::System is needed for
        // broken links to be listed.
        EXPECT_EQ(
            QDir(dir).entryList({ "*.part*" }, QDir::Files | QDir::System | QDir::Hidden), QStringList());
    }
}

TEST_F(TransportTest, ForcedCutsKeepPartAndStateAndEndByteIdentical)
{
    // Three cuts of 70000 reach 210000, which leaves 90000 bytes for the last call to fetch.
    const qint64 K = 70000;
    HttpResource cut = HttpResource::generated(BodySize, 7);
    cut.etag = Etag;
    cut.fault = HttpResource::Fault::CloseAfterBytes;
    // Counted for each response, not over the file: the second answer starts at byte 70000 and
    // breaks off at 140000.
    cut.faultBytes = K;
    server.setResource("/f.bin", cut);
    // Indexed by the round, which starts at 1; entry 0 is only there to fill the place.
    const char* const stored[] = { "", "70,000", "140,000", "210,000" };
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Finished f = resume(server.url("/f.bin"));
        EXPECT_TRUE(f.error);
        EXPECT_EQ(f.notifications, 1);
        // Counted over the whole file, as the progress is.
        EXPECT_EQ(http.GetErrorString().toStdString(),
            QString("The connection was closed after %1 of 300,000 bytes.").arg(stored[i]).toStdString());
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(readAll(part()), body.left(K * i));
        EXPECT_TRUE(QFileInfo::exists(state()));
        const auto requests = server.requests("/f.bin");
        // The log grows over the rounds, so the last entry is this round's request. Round 1 sends
        // no range, round 2 "bytes=70000-", round 3 "bytes=140000-".
        EXPECT_EQ(requests.last().header("Range"),
            i == 1 ? QByteArray() : "bytes=" + QByteArray::number(K * (i - 1)) + "-");
    }
    // Same bytes and same ETag without the fault, so If-Range matches and the rest comes as 206.
    HttpResource whole = HttpResource::generated(BodySize, 7);
    whole.etag = Etag;
    server.setResource("/f.bin", whole);
    Finished f = resume(server.url("/f.bin"), Hash::Sha256);
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    EXPECT_EQ(f.status(), 206);
    EXPECT_EQ(server.requests("/f.bin").last().header("Range"), "bytes=210000-");
    EXPECT_EQ(readAll(target), body);
    // Only 90000 bytes came in this call, yet the digest is that of the whole file, so the 210000
    // bytes kept from earlier calls must go into it.
    EXPECT_EQ(f.hash, sha256(body));
}

TEST_F(TransportTest, ProgressOfAResumedBodyCoversTheWholeFile)
{
    writeFile(state(), stateFor(server.url("/f.bin"), Etag, BodySize));
    writeFile(part(), body.left(100000));
    qint64 lastDone = 0, lastTotal = 0;
    // The lambda writes to locals of this test while http belongs to the fixture, so no transfer
    // may run after those locals are gone.
    QObject::connect(&http, &QHttpWithResume::ResumeDataReadProgress, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    });
    Finished f = resume(server.url("/f.bin"));
    EXPECT_FALSE(f.error);
    // Only 200000 bytes travel in this call; the count starts from the 100000 already stored.
    EXPECT_EQ(lastDone, BodySize);
    EXPECT_EQ(lastTotal, BodySize);
}

TEST_F(TransportTest, ResumedAtAnotherOffsetIsRefusedNotAppended)
{
    // A server that answers 206 from byte 0 whatever was asked.
    HttpResource liar = HttpResource::content(body.left(1000));
    // Status and Content-Range are fixed by hand and the server's own range support is turned off,
    // so the answer stays the same whatever is asked.
    liar.status = 206;
    liar.acceptRanges = false;
    liar.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes 0-999/300000")));
    server.setResource("/liar.bin", liar);
    // The length in the state agrees with the 300000 in Content-Range. What differs is the start:
    // byte 0 where 5000 was asked for.
    writeFile(state(), stateFor(server.url("/liar.bin"), Etag, BodySize));
    writeFile(part(), body.left(5000));
    Finished f = resume(server.url("/liar.bin"));
    EXPECT_TRUE(f.error);
    // Appending would have made the part 6000 bytes long, with the first 1000 bytes of the file
    // repeated at its end.
    EXPECT_EQ(readAll(part()), body.left(5000));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(TransportTest, BadResponsesFailAndKeepThePartForTheNextCall)
{
    // The state file is expected to remain only after a failure, where the next call needs it; a
    // finished download leaves none.
    struct Case {
        const char* name;
        HttpResource::Fault fault;
        bool error;
        bool stateWritten;
    };
    const QList<Case> cases = {
        { "no Content-Length", HttpResource::Fault::NoContentLength, false, false },
        { "short body", HttpResource::Fault::ShortBody, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = freshDir("bad");
        target = dir + "/f.bin";
        HttpResource r = HttpResource::generated(BodySize, 7);
        r.etag = Etag;
        r.fault = c.fault;
        r.faultBytes = 1000;
        server.setResource("/f.bin", r);
        Finished f = resume(server.url("/f.bin"));
        EXPECT_EQ(f.error, c.error) << http.GetErrorString().toStdString();
        EXPECT_EQ(QFileInfo::exists(state()), c.stateWritten);
        if (c.error) {
            EXPECT_FALSE(QFileInfo::exists(target));
            // All 300000 bytes are there and the call still fails: while the response counts as
            // short, the part is kept and not moved to the target.
            EXPECT_EQ(readAll(part()), body);
        } else {
            EXPECT_EQ(readAll(target), body);
        }
    }
}

// What a peer may answer that the transport must not take for the whole
// file, and coded bodies that must be stored as sent, never inflated: each
// with the files it leaves. Rows with a kept part resume from it under a
// state of the whole file's length.
TEST_F(TransportTest, PeerAnswersAreTakenOnlyForWhatWasAsked)
{
    // Deflate shrinks zeros by at most about 1032 to 1, so 16 MiB come to some 16 KiB. The limits
    // below confirm that the coded form is far smaller than the inflated one, so a comparison of
    // the stored file tells them apart.
    const QByteArray gzipBomb = compressedZeros(16 << 20, 31);
    const QByteArray deflateBomb = compressedZeros(16 << 20, 15);
    ASSERT_LT(gzipBomb.size(), 1 << 16);
    ASSERT_LT(deflateBomb.size(), 1 << 16);
    // Makes a 206 that ignores the request. In "bytes 100-199/300000" both ends are included, so
    // it stands for 100 bytes of a file of 300000.
    const auto partial = [](const QByteArray& contentRange, const QByteArray& bytes) {
        HttpResource r = HttpResource::content(bytes);
        r.status = 206;
        r.acceptRanges = false;
        r.headers.append(qMakePair(QByteArray("Content-Range"), contentRange));
        return r;
    };
    // The body is the coded form itself and the header only names the coding, so the bytes on the
    // wire are the ones the target must hold.
    const auto coded = [](const QByteArray& wire, const QByteArray& coding) {
        HttpResource r = HttpResource::content(wire);
        r.etag = Etag;
        r.headers.append(qMakePair(QByteArray("Content-Encoding"), coding));
        return r;
    };
    HttpResource notModified = HttpResource::content(QByteArray());
    notModified.status = 304;
    // Marks a file that must not exist, so that a row can tell a missing file from one that was
    // left without content.
    const QByteArray none = "<none>";
    // kept is the size of the part laid down beforehand; 0 lays down neither part nor state.
    // codings has one list for each decoder, and says is a piece of the expected error text.
    struct Case {
        const char* name;
        qint64 kept;
        HttpResource answer;
        QList<std::vector<QString>> codings;
        QByteArray acceptEncoding;
        bool error;
        QByteArray targetAfter;
        QByteArray partAfter;
        bool stateAfter;
        const char* says;
    };
    // The resume rows keep 100 bytes. A 206 for 100-199 fits and is added, so the part grows to
    // 200 before the call fails as short, and the next call could go on from there. A total of 200
    // or a start at byte 50 contradicts the state or the request, so nothing is added and the part
    // stays at 100.
    const QList<Case> cases = {
        { "206 to a request without a range", 0, partial("bytes 0-99/300000", body.left(100)), {}, "identity",
            true, none, "", false, "whole file was asked for" },
        { "short 206 on a resume", 100, partial("bytes 100-199/300000", body.mid(100, 100)), {}, "identity",
            true, none, body.left(200), true, "200 of 300,000" },
        { "206 of a file with another length", 100, partial("bytes 100-199/200", body.mid(100, 100)), {},
            "identity", true, none, body.left(100), true, "expected 300,000" },
        { "206 from another byte", 100, partial("bytes 50-149/300000", body.mid(50, 100)), {}, "identity",
            true, none, body.left(100), true, "expected byte 100" },
        { "304 without a validator", 0, notModified, {}, "identity", true, none, "", false, "304" },
        { "gzip bomb", 0, coded(gzipBomb, "gzip"), {}, "identity", false, gzipBomb, none, false, "" },
        { "deflate bomb", 0, coded(deflateBomb, "deflate"), {}, "identity", false, deflateBomb, none, false,
            "" },
        { "gzip bomb to a decoder", 0, coded(gzipBomb, "gzip"), { { "gzip" } }, "gzip", false, gzipBomb, none,
            false, "" },
        { "deflate bomb to two decoders", 0, coded(deflateBomb, "deflate"),
            { { "gzip" }, { "deflate", "gzip" } }, "gzip, deflate", false, deflateBomb, none, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = freshDir("peer");
        target = dir + "/peer.bin";
        server.clearLog();
        server.setResource("/peer.bin", c.answer);
        if (c.kept > 0) {
            writeFile(state(), stateFor(server.url("/peer.bin"), Etag, BodySize));
            writeFile(part(), body.left(c.kept));
        }
        // The names of all decoders are joined in the order they first appear, each once: { gzip }
        // and { deflate, gzip } give "gzip, deflate".
        QHttpWithResume::Decoders decoders;
        for (const auto& names : c.codings)
            decoders.push_back(std::make_shared<NamedCodings>(names));
        Finished f = runTransfer(
            http, [&] { return http.ResumeGet(server.url("/peer.bin"), target, decoders, Hash::None); });
        EXPECT_EQ(f.error, c.error) << http.GetErrorString().toStdString();
        EXPECT_EQ(f.notifications, 1);
        // One request only: a refused answer is reported, not tried again behind the caller's
        // back.
        ASSERT_EQ(server.requests("/peer.bin").size(), 1);
        EXPECT_EQ(server.requests("/peer.bin")[0].header("Accept-Encoding"), c.acceptEncoding);
        EXPECT_EQ(QFileInfo::exists(target) ? readAll(target) : none, c.targetAfter);
        EXPECT_EQ(QFileInfo::exists(part()) ? readAll(part()) : none, c.partAfter);
        EXPECT_EQ(QFileInfo::exists(state()), c.stateAfter);
        EXPECT_TRUE(http.GetErrorString().contains(QLatin1String(c.says)))
            << http.GetErrorString().toStdString();
        if (!c.error) {
            // The rows share one transport and the earlier ones fail, so this also shows that a
            // new call clears the error text of the last.
            EXPECT_EQ(http.GetErrorString(), QStringLiteral("FIXME"));
        }
    }

    // A buffer takes neither a part nor a 304 for the whole.
    for (const HttpResource& answer : { partial("bytes 0-99/300000", body.left(100)), notModified }) {
        server.setResource("/peer.bin", answer);
        auto buffer = std::make_shared<QBuffer>();
        Finished f
            = runTransfer(http, [&] { return http.Get(server.url("/peer.bin"), buffer, {}, Hash::None); });
        EXPECT_TRUE(f.error) << answer.status;
    }
}

TEST_F(TransportTest, ErrorPagesNeverReachThePartFile)
{
    server.setResource("/missing.bin", HttpResource::error(404, "not here"));
    // State and part qualify for a resume, so a 404 page of 8 bytes taken for content would make
    // the part 1242 bytes long.
    writeFile(state(), stateFor(server.url("/missing.bin"), Etag, BodySize));
    writeFile(part(), body.left(1234));
    Finished f = resume(server.url("/missing.bin"));
    EXPECT_TRUE(f.error);
    EXPECT_EQ(readAll(part()), body.left(1234));
}

TEST_F(TransportTest, StallPastTheTimeoutFailsAndTheNextCallResumes)
{
    HttpResource stall = HttpResource::generated(BodySize, 7);
    stall.etag = Etag;
    stall.fault = HttpResource::Fault::Stall;
    stall.faultBytes = 50000;
    server.setResource("/f.bin", stall);
    // In milliseconds; the message below gives the same limit as 0.3 s. It stays in force for the
    // slow transfer further down.
    http.SetTimeout(300);
    Finished f = resume(server.url("/f.bin"));
    EXPECT_TRUE(f.error);
    EXPECT_EQ(f.notifications, 1);
    EXPECT_EQ(readAll(part()), body.left(50000));
    EXPECT_EQ(http.GetErrorString(), QStringLiteral("The server stopped answering after 0.3 s."));

    // A slow body that keeps coming is not a stall.
    HttpResource slow = HttpResource::generated(BodySize, 7);
    slow.etag = Etag;
    // The remaining 250000 bytes come in five pieces 100 ms apart. Together they take longer than
    // the limit of 300 ms, but no single gap does: the time-out measures silence, not the whole
    // duration.
    slow.paceBytes = 50000;
    slow.paceIntervalMs = 100;
    server.setResource("/f.bin", slow);
    f = resume(server.url("/f.bin"));
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    EXPECT_EQ(server.requests("/f.bin").last().header("Range"), "bytes=50000-");
    EXPECT_EQ(readAll(target), body);
}

// A body that keeps coming, a little at a time, never trips the stall
// time-out: the overall deadline ends it, fixed or grown by the bytes that
// came, and what came stays for the next call to resume.
TEST_F(TransportTest, ADripEndsAtTheOverallDeadlineAndTheNextCallResumes)
{
    HttpResource drip = HttpResource::generated(BodySize, 7);
    drip.etag = Etag;
    drip.paceBytes = 100;
    drip.paceIntervalMs = 20; // 5 kB/s: 60 s for the whole body
    server.setResource("/f.bin", drip);
    // The allowance is the base plus the time the received bytes earn at the given rate; a rate of
    // 0 earns none. In the second row the drip delivers about 2500 bytes in 500 ms, which earn
    // only 25 ms more, so the call ends soon after the base.
    const struct {
        const char* name;
        qint64 baseMs;
        qint64 rate;
    } cases[] = {
        { "fixed", 1000, 0 },
        // 0.5 s and 100 kB/s: the drip falls behind at once.
        { "by the bytes that came", 500, 100000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.SetDeadline(c.baseMs, c.rate);
        // A missing file has size 0 here, which covers the first row. The folder is kept between
        // rows on purpose: the second row has to resume what the first one left and add to it.
        const qint64 stored = QFileInfo(part()).size();
        Finished f = resume(server.url("/f.bin"));
        EXPECT_TRUE(f.error);
        EXPECT_EQ(f.notifications, 1);
        EXPECT_TRUE(http.GetErrorString().startsWith("The download did not finish within "))
            << http.GetErrorString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_GT(QFileInfo(part()).size(), stored);
        EXPECT_LT(QFileInfo(part()).size(), BodySize);
        // Only the fixed limit gives a text known beforehand; the grown one depends on how many
        // bytes arrived.
        if (c.rate == 0) {
            EXPECT_EQ(http.GetErrorString().toStdString(), "The download did not finish within 1 s.");
        }
    }

    // A body that keeps up with the rate is never cut, nor a resumed one.
    HttpResource steady = HttpResource::generated(BodySize, 7);
    steady.etag = Etag;
    server.setResource("/f.bin", steady);
    http.SetDeadline(500, 100000);
    Finished f = resume(server.url("/f.bin"));
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    // Just the beginning is compared, because the offset depends on how much the drip delivered
    // before its deadlines.
    EXPECT_TRUE(server.requests("/f.bin").last().header("Range").startsWith("bytes="));
    EXPECT_EQ(readAll(target), body);
}

// The time a person takes to give credentials is not the server's.
TEST_F(TransportTest, TheDeadlineWaitsWhileCredentialsAreAsked)
{
    HttpResource secret = HttpResource::generated(BodySize, 7);
    secret.user = "ann";
    secret.password = "s3cret";
    server.setResource("/f.bin", secret);
    int asked = 0;
    QObject::connect(&http, &QHttpWithResume::AuthenticationRequired, &http,
        [&](const QString&, quint16, QAuthenticator* authenticator) {
            ++asked;
            // Stands for a person thinking for 1.5 s, longer than the 1 s deadline. A nested event
            // loop is used because timers go on firing in it; a plain sleep would hold them back
            // and hide a deadline that kept running.
            QEventLoop thinking;
            QTimer::singleShot(1500, &thinking, &QEventLoop::quit);
            thinking.exec();
            authenticator->setUser("ann");
            authenticator->setPassword("s3cret");
        });
    http.SetDeadline(1000);
    Finished f = resume(server.url("/f.bin"));
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    // Asked once: the credentials were accepted and the request was repeated without a second
    // question.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readAll(target), body);
}

TEST_F(TransportTest, AFolderWithoutRoomForThePartIsRefused)
{
    // The parent folder does not exist, so the part cannot be opened. The call ends like a blocked
    // one, with null, a negative id and an empty server log: the file is opened before the network
    // is used.
    target = dir + "/no such folder/f.bin";
    QNetworkReply* reply = reinterpret_cast<QNetworkReply*>(1);
    Finished f = runTransfer(
        http, [&] { return reply = http.ResumeGet(server.url("/f.bin"), target, {}, Hash::None); });
    EXPECT_EQ(reply, nullptr);
    EXPECT_TRUE(f.error);
    EXPECT_EQ(f.id, -1);
    EXPECT_TRUE(http.GetErrorString().startsWith("Unable to open "));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TransportTest, A416RestartsOnceFromNothing)
{
    // The part claims more than the server has (and no more than the
    // state's older, longer file: a longer part is never sent as a range).
    writeFile(state(), stateFor(server.url("/f.bin?x=1"), Etag, BodySize + 1000));
    // The part is 300005 bytes, within the 301000 of the state, so "bytes=300005-" is sent; the
    // server has only 300000 and answers 416. The query belongs to the URL in the state, while the
    // server looks up and logs the path alone.
    writeFile(part(), body + "extra");
    Finished f = resume(server.url("/f.bin?x=1"));
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    // Two requests, but one finish: the restart stays inside the transfer and the caller does not
    // see the 416.
    EXPECT_EQ(f.notifications, 1);
    const auto requests = server.requests("/f.bin");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].status, 416);
    EXPECT_FALSE(requests[1].hasHeader("Range"));
    EXPECT_EQ(readAll(target), body);
}

TEST_F(TransportTest, RedirectsAreFollowedOnlyToHttpAndNeverDowngraded)
{
    mosaiq::test::TestCertificates certs = mosaiq::test::TestCertificates::create(dir + "/tls");
    ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
    ASSERT_TRUE(server.startHttps(certs));
    // The default configuration is shared by the whole process and put back in the last line. An
    // ASSERT added in between would return early and leave the test certificates in place for
    // later tests.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(certs.clientConfiguration());

    const QByteArray absolute = server.url("/f.bin").toEncoded();
    HttpResource toHttp = HttpResource::redirect(absolute);
    // The body of the redirect answer must not get into the file; the comparison of the target in
    // the loop would show it.
    toHttp.body = "redirect body";
    server.setResource("/abs", toHttp);
    server.setResource("/rel", HttpResource::redirect("/f.bin", 301));
    // The two point at each other, so following must stop by itself and end as an error.
    server.setResource("/loop-a", HttpResource::redirect("/loop-b"));
    server.setResource("/loop-b", HttpResource::redirect("/loop-a"));
    server.setResource("/file", HttpResource::redirect("file:///etc/passwd"));
    server.setResource("/ftp", HttpResource::redirect("ftp://127.0.0.1/f.bin", 307));
    server.setResource("/data", HttpResource::redirect("data:text/plain,hello", 303));
    // The target is an allowed one, yet the table expects an error: a 308 is not followed, unlike
    // the 301 of /rel.
    server.setResource("/perm", HttpResource::redirect("/f.bin", 308));
    // Requested below through server.url, so despite the path's name this row goes from http to
    // https, which is allowed. The opposite way, /abs asked over https, is refused.
    server.setResource("/https-to-https", HttpResource::redirect(server.httpsUrl("/f.bin").toEncoded()));

    struct Case {
        QUrl url;
        bool error;
    };
    const QList<Case> cases = {
        { server.url("/abs"), false }, { server.url("/rel"), false }, { server.httpsUrl("/rel"), false },
        { server.url("/https-to-https"), false }, { server.url("/loop-a"), true },
        { server.url("/file"), true }, { server.url("/ftp"), true }, { server.url("/data"), true },
        { server.url("/perm"), true }, { server.httpsUrl("/abs"), true }, // https to http
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        dir = freshDir("redirect");
        target = dir + "/f.bin";
        int changes = 0;
        // Each followed redirect replaces the reply, so the pointer ResumeGet returned goes out of
        // date and this signal is how a caller learns of the new one.
        const auto connection = QObject::connect(&http, &QHttpWithResume::QNetworkReplyChanged,
            [&](QNetworkReply*, QNetworkReply*) { ++changes; });
        Finished f = resume(c.url);
        // The lambda refers to a counter that lives for one round only, so the connection has to
        // end with it.
        QObject::disconnect(connection);
        EXPECT_EQ(f.error, c.error) << http.GetErrorString().toStdString();
        EXPECT_EQ(f.notifications, 1);
        if (c.error) {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_FALSE(http.GetErrorString().isEmpty());
        } else {
            EXPECT_GE(changes, 1);
            EXPECT_EQ(readAll(target), body);
        }
    }

    // Redirects off: every 3xx is an error.
    http.HandleRedirects(false);
    dir = freshDir("redirect");
    target = dir + "/f.bin";
    // The same redirect succeeded in the table, so the switch alone makes the difference.
    EXPECT_TRUE(resume(server.url("/rel")).error);
    EXPECT_FALSE(QFileInfo::exists(target));
    QSslConfiguration::setDefaultConfiguration(before);
}

TEST_F(TransportTest, CertificatesAreCheckedAndATrustedCaWorks)
{
    mosaiq::test::TestCertificates certs = mosaiq::test::TestCertificates::create(dir + "/tls");
    ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
    ASSERT_TRUE(server.startHttps(certs));

    // Runs before the test CA is installed, so the server's certificate has no known issuer.
    Finished untrusted = resume(server.httpsUrl("/f.bin"));
    EXPECT_TRUE(untrusted.error);
    EXPECT_EQ(http.GetErrorCode(), 99);
    EXPECT_NE(http.GetErrorString(), QStringLiteral("FIXME"));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The handshake fails before any HTTP is spoken, so not one byte of the file may have left the
    // server.
    EXPECT_EQ(server.bodyBytesSent("/f.bin"), 0);

    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(certs.clientConfiguration());
    // A new transport, which carries over no connection or error from the refused attempt.
    QHttpWithResume trusting(nullptr);
    Finished trusted = runTransfer(
        trusting, [&] { return trusting.ResumeGet(server.httpsUrl("/f.bin"), target, {}, Hash::None); });
    // Put back right after the transfer and ahead of the checks, so their outcome cannot affect
    // it.
    QSslConfiguration::setDefaultConfiguration(before);
    EXPECT_FALSE(trusted.error) << trusting.GetErrorString().toStdString();
    EXPECT_EQ(readAll(target), body);
}

// A 3 GiB part file made sparse, so nothing of it is written: the resume
// asks for the rest and the counters go past 2^31.
TEST_F(TransportTest, ResumesBeyondTwoGibibytes)
{
    // 3 << 30 is 3221225472, past the 2147483648 where a signed 32-bit counter ends; the LL keeps
    // the shift itself in 64 bits.
    const qint64 head = 3LL << 30;
    const qint64 tail = 1 << 20;
    HttpResource big = HttpResource::generated(head + tail, 11);
    big.etag = "\"big\"";
    server.setResource("/big.bin", big);
    target = dir + "/big.bin";
    writeFile(state(), stateFor(server.url("/big.bin"), "\"big\"", head + tail));
    {
        const int fd = ::open(QFile::encodeName(part()).constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate lengthens the empty file with a hole that reads as zeros. Where the file
        // system refuses, the test is skipped, not failed, and the descriptor is closed first
        // because the skip returns.
        if (::ftruncate(fd, head) != 0) {
            ::close(fd);
            GTEST_SKIP() << "no room for a sparse 3 GiB file";
        }
        ::close(fd);
    }
    qint64 maxDone = 0, maxTotal = 0;
    QObject::connect(&http, &QHttpWithResume::ResumeDataReadProgress, [&](qint64 done, qint64 total) {
        maxDone = std::max(maxDone, done);
        maxTotal = std::max(maxTotal, total);
    });
    // No digest is asked for: the first 3 GiB are zeros and not the generated bytes, so only the
    // tail is compared below.
    Finished f = resume(server.url("/big.bin"));
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    EXPECT_EQ(server.requests("/big.bin").last().header("Range"), "bytes=3221225472-");
    // Just the missing 1 MiB travelled, though the progress counts all of the file.
    EXPECT_EQ(server.bodyBytesSent("/big.bin"), tail);
    EXPECT_EQ(maxDone, head + tail);
    EXPECT_EQ(maxTotal, head + tail);
    EXPECT_GT(maxDone, qint64(1) << 31);
    QFile result(target);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.size(), head + tail);
    ASSERT_TRUE(result.seek(head));
    EXPECT_EQ(result.read(tail), HttpResource::generatedBytes(11, head, tail));
    result.close();
    QFile::remove(target);
    // Whole: the state that let it resume goes.
    EXPECT_FALSE(QFileInfo::exists(state()));
}

TEST_F(TransportTest, DestroyingTheTransportAbortsTheTransfer)
{
    HttpResource stall = HttpResource::generated(BodySize, 7);
    stall.fault = HttpResource::Fault::Stall;
    stall.faultBytes = 1000;
    server.setResource("/f.bin", stall);
    auto transport = std::make_unique<QHttpWithResume>(nullptr);
    // Called directly and not through runTransfer, because the stalled body never finishes.
    QNetworkReply* reply = transport->ResumeGet(server.url("/f.bin"), target, {}, Hash::None);
    ASSERT_NE(reply, nullptr);
    bool aborted = false;
    QObject::connect(reply, &QNetworkReply::errorOccurred,
        [&](QNetworkReply::NetworkError e) { aborted = e == QNetworkReply::OperationCanceledError; });
    // Gives the request 300 ms to get going, so that the transport is destroyed in the middle of a
    // transfer.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    // The flag is checked right after this without an event loop, so the abort and its signal have
    // to happen inside the destructor.
    transport.reset();
    EXPECT_TRUE(aborted);
}

#include "NginxPeer.h"

// Repeats the resume against a real web server, whose ETag and If-Range handling is its own and
// not scripted by the tests.
TEST(NginxResumeTest, ACutDownloadResumesWith206AndAChangedFileComesWhole)
{
    using mosaiq::test::NginxPeer;
    if (!NginxPeer::isAvailable())
        GTEST_SKIP() << NginxPeer::missingMessage().toStdString();
    NginxPeer nginx(freshDir("nginx"));
    ASSERT_TRUE(nginx.start()) << nginx.errorString().toStdString();
    const QString served = nginx.documentRoot() + "/pack.bin";
    const qint64 size = 8 << 20;
    const QByteArray first = HttpResource::generatedBytes(21, 0, size);
    writeFile(served, first);
    const QString target = freshDir("nginx-client") + "/pack.bin";

    QHttpWithResume http(nullptr);
    // Cut the connection once the first MiB is stored.
    const auto cut = [&](qint64 done, qint64) {
        // Progress counts from the start of the file, so this fires once 1 MiB is there; the 8 MiB
        // size leaves room for the cut to come before the end.
        if (done >= (1 << 20))
            http.abort();
    };
    auto connection = QObject::connect(&http, &QHttpWithResume::ResumeDataReadProgress, cut);
    Finished f
        = runTransfer(http, [&] { return http.ResumeGet(nginx.url("/pack.bin"), target, {}, Hash::None); });
    EXPECT_TRUE(f.error);
    const qint64 kept = QFileInfo(target + ".part").size();
    EXPECT_GE(kept, 1 << 20);
    EXPECT_LT(kept, size);
    // Needed before resuming: progress would start above 1 MiB, and the lambda would abort the new
    // transfer at its first report.
    QObject::disconnect(connection);

    f = runTransfer(http, [&] { return http.ResumeGet(nginx.url("/pack.bin"), target, {}, Hash::Sha256); });
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    EXPECT_EQ(f.status(), 206);
    EXPECT_EQ(readAll(target), first);
    EXPECT_EQ(f.hash, sha256(first));

    // Cut again, then change the file: If-Range no longer matches, so the
    // whole new file comes with 200 instead of a mix of both.
    QFile::remove(target);
    connection = QObject::connect(&http, &QHttpWithResume::ResumeDataReadProgress, cut);
    runTransfer(http, [&] { return http.ResumeGet(nginx.url("/pack.bin"), target, {}, Hash::None); });
    QObject::disconnect(connection);
    // The result of the cut run is not looked at, so this makes sure that there is something to
    // resume; otherwise the 200 below would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(target + ".part"));
    const QByteArray second = HttpResource::generatedBytes(22, 0, size);
    writeFile(served, second);
    QFile servedFile(served);
    ASSERT_TRUE(servedFile.open(QIODevice::ReadWrite));
    // nginx builds its ETag from modification time and size. Both contents are 8 MiB, and writes
    // within the same second could give the same tag, so the time is moved an hour ahead to make
    // it differ.
    servedFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600), QFileDevice::FileModificationTime);
    servedFile.close();
    f = runTransfer(http, [&] { return http.ResumeGet(nginx.url("/pack.bin"), target, {}, Hash::None); });
    EXPECT_FALSE(f.error) << http.GetErrorString().toStdString();
    EXPECT_EQ(f.status(), 200);
    EXPECT_EQ(readAll(target), second);
}
