/*
 * Tests the TLS engine against an independent peer, python3's ssl module, over loopback sockets.
 * The engine works on memory: Handshake, Encrypt, Decrypt and InitiateShutdown take and give
 * bytes, and the Socket class moves them. The fixture makes the certificates once for all tests
 * with the openssl tool. A typical test starts the peer, connects, runs the handshake until it is
 * done, exchanges a known byte pattern, and ends with close notifications in both directions.
 * Other tests cover refused certificates, altered data, loading errors and the rounding of sizes.
 */
#include "Voxtal/TransportLayerSecurity.h"

#include "PeerProcess.h"
#include "Voxtal/Client.h"
#include "Voxtal/Server.h"
#include "Voxtal/StringBuffer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

using Voxtal::ByteBuffer;
using Voxtal::Client;
using Voxtal::TransportLayerSecurity;
namespace ClientStates = Voxtal::ClientStates;
using Voxtal::Server;
namespace SocketExceptions = Voxtal::SocketExceptions;
using Voxtal::StringBuffer;
using Engine = boost::shared_ptr<TransportLayerSecurity>;

namespace {

// The TLS peer: python3's ssl module, as a server that echoes what it gets
// or as a client that sends a pattern and checks the echo.
const char* const kPeerScript = R"(
import socket, ssl, sys
def pattern(n):
    return bytes((i * 7) % 251 for i in range(n))
def recv_exact(s, n):
    data = b''
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data
def close(conn):
    try:
        conn.unwrap()
        print('closed cleanly', flush=True)
    except Exception as e:
        print('close failed', type(e).__name__, flush=True)
mode = sys.argv[1]
if mode == 'server':
    cert, n, protocol = sys.argv[2], int(sys.argv[3]), sys.argv[4]
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if protocol == 'tls10':
        ctx.set_ciphers('ALL:@SECLEVEL=0')
        ctx.minimum_version = ssl.TLSVersion.TLSv1
        ctx.maximum_version = ssl.TLSVersion.TLSv1
    ctx.load_cert_chain(cert)
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    raw, _ = listener.accept()
    raw.settimeout(20)
    try:
        conn = ctx.wrap_socket(raw, server_side=True)
    except Exception as e:
        print('handshake failed', flush=True)
        sys.exit(0)
    data = recv_exact(conn, n)
    print('received', len(data), data == pattern(n), flush=True)
    conn.sendall(data)
    close(conn)
else:
    port, ca, host, n = int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5])
    ctx = ssl.create_default_context(cafile=ca)
    raw = socket.create_connection(('127.0.0.1', port), timeout=20)
    conn = ctx.wrap_socket(raw, server_hostname=host)
    conn.sendall(pattern(n))
    data = recv_exact(conn, n)
    print('echoed', len(data), data == pattern(n), flush=True)
    close(conn)
)";

// Must stay the same formula as pattern() in the peer script, since each side checks the received
// bytes against its own copy. The pattern repeats every 251 bytes, which does not divide the
// 16384-byte block, so blocks that were swapped or repeated would not compare equal.
std::string Pattern(int n)
{
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 7) % 251);
    return bytes;
}

std::string Bytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

const unsigned char* Data(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

Voxtal::StringBuffer Text(const std::string& utf8)
{
    return Voxtal::StringBuffer(utf8.c_str());
}

// The lengths of the TLS records in bytes from the wire.
std::vector<int> RecordLengths(const std::string& wire)
{
    // A record begins with five bytes: the type, two bytes of version and the length of what
    // follows, high byte first. Length bytes 0x40 0x11 give 64 * 256 + 17 = 16401.
    std::vector<int> lengths;
    // Stops once fewer than five bytes are left, so a partial header at the end is not read.
    for (size_t at = 0; at + 5 <= wire.size();) {
        const int length
            = (static_cast<unsigned char>(wire[at + 3]) << 8) | static_cast<unsigned char>(wire[at + 4]);
        lengths.push_back(length);
        at += 5 + static_cast<size_t>(length);
    }
    return lengths;
}

// A connected loopback socket with blocking reads bounded by poll.
class Socket {
public:
    explicit Socket(int fd = -1)
        : m_fd(fd)
    {
    }
    // The object owns its descriptor, which is why copying is deleted below: two copies would
    // close the same number twice, perhaps after it had been given to another socket.
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Returns a bare descriptor that the caller has to own, for instance by handing it to a
    // Socket. On failure it returns -1 and leaves port as it was.
    static int Listen(int& port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port in the address is zero, so the system picks a free one and getsockname reads it
        // back. This lets tests run side by side without agreeing on a port.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 1) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return -1;
        port = ntohs(address.sin_port);
        return fd;
    }
    // Stores the new descriptor over m_fd, so call it on a Socket that does not hold one yet.
    bool Connect(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool Accept(int listener)
    {
        // Waiting with a limit of 20 seconds turns a peer that never connects into a failed test
        // instead of one that hangs.
        pollfd item { listener, POLLIN, 0 };
        if (::poll(&item, 1, 20000) != 1)
            return false;
        m_fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_fd >= 0;
    }
    int Fd() const { return m_fd; }
    bool Send(const ByteBuffer& bytes) { return Send(Bytes(bytes)); }
    bool Send(const std::string& bytes)
    {
        // A send may take only part of the bytes, so the loop continues from where it stopped.
        // With nothing to send it returns true at once, and the handshake loops rely on this when
        // a step produces no output.
        for (size_t sent = 0; sent < bytes.size();) {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE and end the whole test program.
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // What arrives next; empty at the end or after 20 seconds.
    std::string Receive()
    {
        pollfd item { m_fd, POLLIN, 0 };
        if (::poll(&item, 1, 20000) != 1)
            return std::string();
        char block[65536];
        // One read can hold several TLS records or just a piece of one, so callers must not take
        // it for a single message. An error gives the empty string too, like the end of the
        // stream.
        const ssize_t n = ::recv(m_fd, block, sizeof block, 0);
        return n > 0 ? std::string(block, static_cast<size_t>(n)) : std::string();
    }

private:
    int m_fd;
};

// Holds the certificates, made once for the suite, and the helpers that drive an engine through a
// handshake and through decryption. The tests share the files but each starts a peer of its own.
class TransportLayerSecurityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = voxtaltest::TempDir() + "/tls";
        const std::string conf = s_dir + "/openssl.cnf";
        // Creates a new key and a certificate in one step, with no passphrase so that no prompt
        // appears. Used alone the certificate is signed by its own key; with -CA and -CAkey added
        // it is issued by that authority.
        const std::string newKey = "openssl req -config '" + conf
            + "' -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -noenc -days 3 ";
        const std::string leaf
            = " -addext basicConstraints=critical,CA:FALSE -addext extendedKeyUsage=serverAuth";
        const std::string ca
            = " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign";
        // The script stops at the first failing command because of set -e, so one exit status
        // answers for all the files. It makes a trusted authority with a leaf for localhost and
        // one for another host, a second authority with its own leaf, a self-signed certificate
        // and an expired one. The .pem files for the peer hold the certificate followed by its
        // key.
        const std::string script = "set -e; mkdir -p '" + s_dir + "'; cd '" + s_dir + "'; "
            + "printf '[req]\\ndistinguished_name = dn\\nprompt = no\\n[dn]\\nCN = unused\\n' > openssl.cnf; "
            + "export OPENSSL_CONF=openssl.cnf; " + newKey
            + "-keyout ca.key -out ca.pem -subj '/CN=Voxtal Test CA'" + ca + "; " + newKey
            + "-CA ca.pem -CAkey ca.key -keyout leaf.key -out leaf.crt -subj /CN=localhost"
            + " -addext subjectAltName=DNS:localhost,IP:127.0.0.1" + leaf + "; " + newKey
            + "-CA ca.pem -CAkey ca.key -keyout other.key -out other.crt -subj /CN=other.example"
            + " -addext subjectAltName=DNS:other.example" + leaf + "; " + newKey
            + "-keyout stranger-ca.key -out stranger-ca.pem -subj '/CN=Stranger CA'" + ca + "; " + newKey
            + "-CA stranger-ca.pem -CAkey stranger-ca.key -keyout stranger.key -out stranger.crt"
            + " -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1" + leaf + "; " + newKey
            + "-keyout self.key -out self.crt -subj /CN=localhost"
            + " -addext subjectAltName=DNS:localhost,IP:127.0.0.1" + leaf
            + "; "
            // Issued by the trusted authority and expired a day ago.
            + "openssl req -config '" + conf
            + "' -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -noenc"
            + " -keyout expired.key -out expired.csr -subj /CN=localhost; "
            + "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nbasicConstraints=critical,CA:FALSE\\n' > "
              "expired.ext; "
            + "openssl x509 -req -in expired.csr -CA ca.pem -CAkey ca.key -days -1 -extfile expired.ext"
            + " -out expired.crt; "
            + "cat self.crt self.key > self.pem; cat expired.crt expired.key > expired.pem; "
            + "cat leaf.crt leaf.key > leaf.pem; cat other.crt other.key > other.pem; "
            + "cat stranger.crt stranger.key > stranger.pem; "
            + "openssl x509 -in leaf.crt -outform DER -out leaf.der; "
            + "openssl pkey -in leaf.key -outform DER -out leaf-key.der; "
            + "openssl pkey -in other.key -outform DER -out other-key.der; "
            + "head -c 300 /dev/urandom > garbage.der; cp leaf.crt leaf.cert; cp leaf.crt only-cert.pem "
            + ">/dev/null 2>&1";
        s_ready = std::system(script.c_str()) == 0;
        voxtaltest::WriteText(s_dir + "/peer.py", kPeerScript);
        // The client engines trust the test's authority only.
        setenv("SSL_CERT_FILE", (s_dir + "/ca.pem").c_str(), 1);
        // OpenSSL finds certificates in a directory by file names made from a hash of the subject,
        // and no file here is named so. The directory therefore adds no trust, not even for
        // stranger-ca.pem lying in it, and it takes the place of the system's own.
        setenv("SSL_CERT_DIR", s_dir.c_str(), 1);
    }

    // The result of the suite's setup is checked here so that each test fails with a clear reason
    // instead of a confusing TLS error.
    void SetUp() override { ASSERT_TRUE(s_ready) << "the openssl tool could not make the certificates"; }
    // Logging is global, so it is switched off after each test; otherwise the test that starts it
    // would affect the ones after it.
    void TearDown() override { Voxtal::Server::Log::Start(nullptr, Voxtal::Server::Log::None); }

    static std::string Path(const char* name) { return s_dir + "/" + name; }

    // Starts the python server with a certificate; its port.
    int StartServer(
        voxtaltest::PeerProcess& peer, const char* certificate, int bytes, const char* protocol = "tls12+")
    {
        // The byte count must be what the test will send, because the peer waits for exactly that
        // many before it echoes. For any protocol value other than "tls10" the peer keeps Python's
        // default versions.
        if (!peer.Start({ "/usr/bin/python3", Path("peer.py"), "server", Path(certificate),
                std::to_string(bytes), protocol }))
            return -1;
        // The peer prints its port only after it has begun to listen, so connecting right after
        // this line cannot come too early. No line means that it ended before that point.
        const std::string port = peer.ReadLine();
        return port.empty() ? -1 : std::stoi(port);
    }

    // Runs the client's handshake, handing each received byte in on its own
    // when byteByByte; bytes after the handshake's end go to rest.
    static int ClientHandshake(
        TransportLayerSecurity& engine, Socket& socket, bool byteByByte, std::string& rest)
    {
        ByteBuffer out;
        // The client speaks first: a call without input produces its opening message, and anything
        // but a request for more data means that it could not start.
        int result = engine.Handshake(nullptr, 0, 0, out);
        if (result != TransportLayerSecurity::MoreDataNeeded || !socket.Send(out))
            return TransportLayerSecurity::Failed;
        // Each round reads from the socket and feeds the engine, sending whatever it answers. An
        // empty read, from a closed connection or a timeout, ends the loop as a failure, so it
        // cannot run on forever.
        while (result == TransportLayerSecurity::MoreDataNeeded) {
            const std::string in = socket.Receive();
            if (in.empty())
                return TransportLayerSecurity::Failed;
            const int step = byteByByte ? 1 : static_cast<int>(in.size());
            for (int at = 0; at < static_cast<int>(in.size()); at += step) {
                // The handshake can end in the middle of a read when bytes are handed in singly.
                // What is left already belongs to the data phase, and losing it would break the
                // decryption of everything after it, so it is kept for ReceivePlain.
                if (result != TransportLayerSecurity::MoreDataNeeded) {
                    rest += in.substr(static_cast<size_t>(at));
                    break;
                }
                result = engine.Handshake(Data(in), at, step, out);
                if (result == TransportLayerSecurity::Failed)
                    return result;
                // Many steps give no output, above all when a record is still incomplete, and then
                // there is nothing to send.
                if (*out.Length > 0 && !socket.Send(out))
                    return TransportLayerSecurity::Failed;
            }
        }
        return result;
    }

    // Decrypts until want plaintext bytes came or the engine says otherwise.
    static int ReceivePlain(TransportLayerSecurity& engine, Socket& socket, size_t want, std::string& plain,
        std::string pending = std::string(), bool byteByByte = false)
    {
        ByteBuffer out;
        while (plain.size() < want) {
            // Bytes left over from the handshake come first, since records must be decrypted in
            // the order they arrived. They are used once, and later rounds read from the socket.
            const std::string in = pending.empty() ? socket.Receive() : pending;
            pending.clear();
            if (in.empty())
                return TransportLayerSecurity::Failed;
            const int step = byteByByte ? 1 : static_cast<int>(in.size());
            for (int at = 0; at < static_cast<int>(in.size()); at += step) {
                const int result = engine.Decrypt(Data(in), at, step, out);
                // The plaintext is added before the result is looked at, because one call can
                // return data and report the peer's close together.
                plain += Bytes(out);
                if (result != TransportLayerSecurity::Done)
                    return result;
            }
        }
        return TransportLayerSecurity::Done;
    }

    static std::string s_dir;
    static bool s_ready;
};

// Set by SetUpTestSuite and read by the tests. s_ready starts as false, so the tests fail rather
// than run if the setup never got as far as running the script.
std::string TransportLayerSecurityTest::s_dir;
bool TransportLayerSecurityTest::s_ready = false;

TEST_F(TransportLayerSecurityTest, ClientExchangesDataWithPythonAndSeesItsClose)
{
    for (const bool byteByByte : { false, true }) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "whole reads");
        // 40000 bytes need more than two full blocks of 16384, so the whole-read round covers
        // splitting into records. The byte-by-byte round, which makes one engine call per received
        // byte, uses a smaller amount that fits in one block.
        const int size = byteByByte ? 3000 : 40000;
        voxtaltest::PeerProcess peer;
        const int port = StartServer(peer, "leaf.pem", size);
        ASSERT_GT(port, 0);
        Socket socket;
        ASSERT_TRUE(socket.Connect(port));
        const Engine engine = TransportLayerSecurity::CreateClient(u"localhost", nullptr, nullptr);
        ASSERT_TRUE(engine);
        EXPECT_TRUE(engine->InitiatesHandshake());
        EXPECT_FALSE(engine->HandshakeComplete());
        std::string rest;
        ASSERT_EQ(ClientHandshake(*engine, socket, byteByByte, rest), TransportLayerSecurity::Done);
        EXPECT_TRUE(engine->HandshakeComplete());
        ByteBuffer extra;
        // The peer sends no application data until it has received the pattern, so nothing can
        // have come in with the end of the handshake.
        EXPECT_EQ(engine->GetExtraDataAfterHandshakeComplete(extra), TransportLayerSecurity::Done);
        EXPECT_EQ(*extra.Length, 0);

        const std::string sent = Pattern(size);
        ByteBuffer wire;
        ASSERT_EQ(engine->Encrypt(Data(sent), 0, size, wire), TransportLayerSecurity::Done);
        if (!byteByByte) {
            // Three records: two full blocks and the 7232 bytes left.
            const std::vector<int> lengths = RecordLengths(Bytes(wire));
            ASSERT_EQ(lengths.size(), 3u);
            EXPECT_EQ(lengths[0], lengths[1]);
            // Every record carries the same overhead, so it cancels out in the difference and
            // leaves the plaintext sizes: 40000 - 2 * 16384 = 7232.
            EXPECT_EQ(lengths[0] - lengths[2], 16384 - 7232);
        }
        ASSERT_TRUE(socket.Send(wire));
        EXPECT_EQ(peer.ReadLine(), "received " + std::to_string(size) + " True");

        // The echo, then the server's close notification (often in one read).
        std::string plain;
        // Asking for one byte more than the echo holds keeps the call reading after the data is
        // complete, so it ends with the peer's close rather than with Done.
        EXPECT_EQ(ReceivePlain(*engine, socket, sent.size() + 1, plain, rest, byteByByte),
            TransportLayerSecurity::PeerClosed);
        EXPECT_EQ(plain, sent);

        ByteBuffer close;
        // The peer's unwrap waits for this answer to its own close notification, and it prints
        // "closed cleanly" only after that.
        engine->InitiateShutdown(close);
        EXPECT_GT(*close.Length, 0);
        ASSERT_TRUE(socket.Send(close));
        EXPECT_EQ(peer.ReadLine(), "closed cleanly");
        EXPECT_EQ(peer.Wait(), 0);
    }
}

TEST_F(TransportLayerSecurityTest, ClientChecksTheServerAndSaysWhyItRefusedOne)
{
    const struct {
        const char16_t* host;
        const char* certificate;
        const char* protocol;
        int result;
        // Empty where the handshake succeeds, and also for the protocol refusal, where no
        // certificate text is expected.
        const char* reason; // a part of the reason given
    } cases[] = {
        { u"localhost", "leaf.pem", "tls12+", TransportLayerSecurity::Done, "" },
        { u"127.0.0.1", "leaf.pem", "tls12+", TransportLayerSecurity::Done, "" },
        { u"localhost", "other.pem", "tls12+", TransportLayerSecurity::Failed, "hostname mismatch" },
        { u"other.example", "leaf.pem", "tls12+", TransportLayerSecurity::Failed, "hostname mismatch" },
        { u"127.0.0.2", "leaf.pem", "tls12+", TransportLayerSecurity::Failed, "IP address mismatch" },
        { u"localhost", "stranger.pem", "tls12+", TransportLayerSecurity::Failed, "local issuer" },
        { u"localhost", "self.pem", "tls12+", TransportLayerSecurity::Failed, "self-signed" },
        { u"localhost", "expired.pem", "tls12+", TransportLayerSecurity::Failed, "certificate has expired" },
        { u"localhost", "leaf.pem", "tls10", TransportLayerSecurity::Failed, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " " + c.protocol);
        voxtaltest::PeerProcess peer;
        // Just the handshake is of interest here, so the ten bytes the peer waits for are not
        // sent.
        const int port = StartServer(peer, c.certificate, 10, c.protocol);
        ASSERT_GT(port, 0);
        Socket socket;
        ASSERT_TRUE(socket.Connect(port));
        const Engine engine = TransportLayerSecurity::CreateClient(c.host, u"", u"");
        ASSERT_TRUE(engine);
        std::string rest;
        EXPECT_EQ(ClientHandshake(*engine, socket, false, rest), c.result);
        std::string reason;
        engine->FailureReason().toUTF8String(reason);
        // For the TLS 1.0 case the expected part is empty, and searching for an empty string
        // succeeds, so there the check accepts any reason. The last comparison still requires that
        // it does not begin with "certificate refused".
        if (c.result == TransportLayerSecurity::Done)
            EXPECT_EQ("", reason);
        else
            EXPECT_NE(std::string::npos, reason.find(c.reason)) << reason;
        // A refused certificate is named as such; a protocol refusal is not.
        EXPECT_EQ(*c.reason != 0, reason.find("certificate refused") == 0) << reason;
    }
}

// The connection's failure carries the reason, and so does the log.
TEST_F(TransportLayerSecurityTest, AClientConnectionToldWhyTheCertificateWasRefused)
{
    const struct {
        const char* certificate;
        const char* reason;
    } cases[] = {
        { "expired.pem", "certificate has expired" },
        { "self.pem", "self-signed" },
        { "other.pem", "hostname mismatch" },
    };
    // Errors must be logged for the capture below to see them. TearDown switches the log off
    // again.
    Server::Log::Start(u"tls-test", Server::Log::Error);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        voxtaltest::PeerProcess peer;
        const int port = StartServer(peer, c.certificate, 10);
        ASSERT_GT(port, 0);
        boost::shared_ptr<Client> client(new Client(true, nullptr, nullptr));
        std::string log;
        {
            // The capture covers connecting, waiting and aborting, and its text is taken before
            // the block ends. The checks then run with stderr back in place.
            voxtaltest::CapturedStderr capture;
            client->Connect(StringBuffer(("https://localhost:" + std::to_string(port) + "/").c_str())
                                .getTerminatedBuffer());
            // Refused, the connection ends without ever being connected.
            EXPECT_EQ(ClientStates::Disconnected, client->BlockUntil(ClientStates::Connected, 60));
            client->Abort(true);
            log = capture.Text();
        }
        // A refused certificate counts as a protocol violation, which sets it apart from other
        // failures; the text tells which check failed.
        EXPECT_EQ(SocketExceptions::ProtocolViolation, client->LastException);
        std::string reason;
        client->LastExceptionText().toUTF8String(reason);
        EXPECT_NE(std::string::npos, reason.find(c.reason)) << reason;
        EXPECT_NE(std::string::npos, log.find("TLS connection to localhost: certificate refused: ")) << log;
        EXPECT_NE(std::string::npos, log.find(c.reason)) << log;
    }
}

TEST_F(TransportLayerSecurityTest, ServerEchoesToPythonClient)
{
    int port = 0;
    // The listener exists before the peer is started, so the client finds an open port however
    // fast it starts, and its connection waits in the queue until Accept.
    Socket listener(Socket::Listen(port));
    ASSERT_GT(port, 0);
    const int size = 40000;
    voxtaltest::PeerProcess peer;
    ASSERT_TRUE(peer.Start({ "/usr/bin/python3", Path("peer.py"), "client", std::to_string(port),
        Path("ca.pem"), "localhost", std::to_string(size) }));
    Socket socket;
    ASSERT_TRUE(socket.Accept(listener.Fd()));
    const Engine engine = TransportLayerSecurity::CreateServer(Text(Path("leaf.pem")), nullptr);
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->InitiatesHandshake());

    ByteBuffer out;
    int result = TransportLayerSecurity::MoreDataNeeded;
    for (bool first = true; result == TransportLayerSecurity::MoreDataNeeded; first = false) {
        // Give the client time to send its last handshake message and its
        // first data together, as a fast client on a slow link does.
        if (!first)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string in = socket.Receive();
        ASSERT_FALSE(in.empty());
        result = engine->Handshake(Data(in), 0, static_cast<int>(in.size()), out);
        // Sent even when the engine gave no output, since Send accepts an empty buffer and returns
        // true.
        ASSERT_TRUE(socket.Send(out));
    }
    ASSERT_EQ(result, TransportLayerSecurity::Done);
    ByteBuffer extra;
    EXPECT_EQ(engine->GetExtraDataAfterHandshakeComplete(extra), TransportLayerSecurity::Done);
    // The pause above lets the client's first data arrive in the same read as its last handshake
    // message. The engine takes in both, and this call is the way to get the data out; a server
    // that skipped it would lose the start of the stream.
    EXPECT_GT(*extra.Length, 0);
    std::string plain = Bytes(extra);
    // Here plain already holds the extra data, and the wanted size is the total, so the call reads
    // just what is still missing.
    ASSERT_EQ(ReceivePlain(*engine, socket, size, plain), TransportLayerSecurity::Done);
    EXPECT_EQ(plain, Pattern(size));

    ByteBuffer wire;
    ASSERT_EQ(engine->Encrypt(Data(plain), 0, size, wire), TransportLayerSecurity::Done);
    ASSERT_TRUE(socket.Send(wire));
    EXPECT_EQ(peer.ReadLine(), "echoed 40000 True");
    std::string after;
    // No more data is expected, so asking for a single byte reads on until the client's close
    // notification.
    EXPECT_EQ(ReceivePlain(*engine, socket, 1, after), TransportLayerSecurity::PeerClosed);
    ByteBuffer close;
    engine->InitiateShutdown(close);
    ASSERT_TRUE(socket.Send(close));
    EXPECT_EQ(peer.ReadLine(), "closed cleanly");
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(TransportLayerSecurityTest, ForgedRecordFails)
{
    voxtaltest::PeerProcess peer;
    const int port = StartServer(peer, "leaf.pem", 100);
    ASSERT_GT(port, 0);
    Socket socket;
    ASSERT_TRUE(socket.Connect(port));
    const Engine engine = TransportLayerSecurity::CreateClient(u"localhost", nullptr, nullptr);
    ASSERT_TRUE(engine);
    std::string rest;
    ASSERT_EQ(ClientHandshake(*engine, socket, false, rest), TransportLayerSecurity::Done);
    std::string plain;
    ByteBuffer out;
    if (!rest.empty()) {
        ASSERT_EQ(
            engine->Decrypt(Data(rest), 0, static_cast<int>(rest.size()), out), TransportLayerSecurity::Done);
    }
    const std::string sent = Pattern(100);
    ASSERT_EQ(engine->Encrypt(Data(sent), 0, 100, out), TransportLayerSecurity::Done);
    ASSERT_TRUE(socket.Send(out));
    // Waiting for this line makes sure that the peer got the request whole, so the next thing to
    // arrive from it is worth altering.
    ASSERT_EQ(peer.ReadLine(), "received 100 True");
    // The last byte of a record is part of its authentication tag.
    std::string in = socket.Receive();
    ASSERT_FALSE(in.empty());
    // Flipping one bit is enough, as the tag has to match exactly. Only the final byte changes, so
    // it is the last record in the read that is damaged.
    in.back() = static_cast<char>(in.back() ^ 0x20);
    EXPECT_EQ(engine->Decrypt(Data(in), 0, static_cast<int>(in.size()), out), TransportLayerSecurity::Failed);
}

TEST_F(TransportLayerSecurityTest, GarbageForAClientHelloFailsAndSendsNothing)
{
    const Engine engine = TransportLayerSecurity::CreateServer(Text(Path("leaf.pem")), nullptr);
    ASSERT_TRUE(engine);
    const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // Made with a size of 10 and not empty, so the length of 0 checked below has to come from the
    // call itself.
    ByteBuffer out(10);
    EXPECT_EQ(engine->Handshake(Data(request), 0, static_cast<int>(request.size()), out),
        TransportLayerSecurity::Failed);
    EXPECT_EQ(*out.Length, 0);
    EXPECT_FALSE(engine->HandshakeComplete());
}

TEST_F(TransportLayerSecurityTest, LoadsCertificatesOrSaysWhy)
{
    const std::string prefix = ": Error: A secure connection could not be created because file: ";
    const std::string noCertificate
        = ": Error: An attempt to start a secure server failed because no certificate file was specified.\n";
    const std::string mismatch
        = "certificate and private key don't match (or some error occurred reading it)\n";
    const struct {
        bool server;
        std::string certificate;
        std::string key;
        bool made;
        std::string message; // the certificate path and this follow the prefix
    } cases[] = {
        { true, "", "", false, "" },
        { true, "dh", "", false, "" },
        { false, "", "", true, "" },
        { false, "dh", "", true, "" },
        { true, Path("leaf.pem"), Path("not-there.key"), true, "" },
        { true, Path("leaf.der"), Path("leaf-key.der"), true, "" },
        { false, Path("leaf.der"), Path("leaf-key.der"), true, "" },
        { true, Path("leaf.cert"), Path("leaf.key"), false, mismatch },
        { true, Path("leaf.der"), Path("other-key.der"), false, mismatch },
        { true, Path("missing.pem"), "", false,
            "contains neither an SSL certificate in X.509 ASN.1 DER format nor an RSA private key in PEM "
            "format\n" },
        { true, Path("only-cert.pem"), "", false,
            "does not contain an RSA private key in X.509 ASN.1 DER format or PEM format(or some error "
            "occurred "
            "reading it)\n" },
        { true, Path("leaf.der"), "", false,
            "does not contain an RSA private key in X.509 ASN.1 DER format or PEM format(or some error "
            "occurred "
            "reading it)\n" },
        { true, Path("garbage.der"), Path("leaf-key.der"), false,
            "does not contain an SSL certificate in X.509 ASN.1 DER format or PEM format(or some error "
            "occurred "
            "reading it)\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate + (c.server ? " server" : " client"));
        std::string log;
        Engine engine;
        {
            // The engine must outlive the capture for the check of c.made, so it is declared
            // outside this block.
            voxtaltest::CapturedStderr captured;
            engine = c.server
                ? TransportLayerSecurity::CreateServer(Text(c.certificate), Text(c.key))
                : TransportLayerSecurity::CreateClient(u"localhost", Text(c.certificate), Text(c.key));
            log = captured.Text();
        }
        EXPECT_EQ(static_cast<bool>(engine), c.made);
        // Three outcomes are told apart: a server without a certificate has a message of its own,
        // other refusals name the certificate's path after the common prefix, and a successful
        // load must log no error at all.
        if (c.server && (c.certificate.empty() || c.certificate == "dh")) {
            EXPECT_NE(log.find(noCertificate), std::string::npos) << log;
        } else if (!c.message.empty()) {
            EXPECT_NE(log.find(prefix + c.certificate + " " + c.message), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find(": Error: "), std::string::npos) << log;
        }
    }

    // A client needs a host to check the server against.
    voxtaltest::CapturedStderr captured;
    // An empty host name and a null one are refused alike.
    EXPECT_FALSE(TransportLayerSecurity::CreateClient(u"", nullptr, nullptr));
    EXPECT_FALSE(TransportLayerSecurity::CreateClient(nullptr, nullptr, nullptr));
    EXPECT_NE(captured.Text().find(
                  ": Error: A secure connection could not be created because no host name was given.\n"),
        std::string::npos);
}

TEST_F(TransportLayerSecurityTest, RoundsUpToWholeBlocks)
{
    const Engine engine = TransportLayerSecurity::CreateClient(u"localhost", nullptr, nullptr);
    ASSERT_TRUE(engine);
    // Sizes round up to multiples of 16384: 16385 needs two blocks and 40000 needs three, which is
    // 49152. Negative sizes give 0. For the largest int the next multiple would be 0x80000000,
    // which does not fit, so the result is the largest multiple that does, 0x7fffc000.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 16384 }, { 16384, 16384 }, { 16385, 32768 },
        { 40000, 49152 }, { -5, 0 }, { 0x7fffffff, 0x7fffc000 } };
    for (const auto& c : cases)
        EXPECT_EQ(engine->RoundUpToBlockSize(c.first), c.second) << c.first;
}

} // namespace
