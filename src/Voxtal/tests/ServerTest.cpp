/*
 * Checks what a Server holds right after construction, and what a Client made for an accepted
 * socket takes over from its server. No port is opened: the second test uses one end of a socket
 * pair as the accepted connection and builds server, daemon and client by hand, each from the ones
 * before.
 */
#include "Voxtal/Server.h"
#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Url.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace Voxtal;

namespace {

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

TEST(Server, TlsFilesNeedACertificate)
{
    // A key is of no use without its certificate, so it is dropped when the certificate is empty
    // or null. A certificate without a key is kept.
    const struct {
        const char16_t* certificate;
        const char16_t* key;
        const char* expectedCertificate;
        const char* expectedKey;
    } rows[] = {
        { u"cert.pem", u"key.pem", "cert.pem", "key.pem" },
        { u"cert.pem", nullptr, "cert.pem", "" },
        { u"", u"key.pem", "", "" },
        { nullptr, u"key.pem", "", "" },
    };
    for (const auto& row : rows) {
        Server server(true, row.certificate, row.key);
        EXPECT_EQ(row.expectedCertificate, Utf8(server.CertificateFile));
        EXPECT_EQ(row.expectedKey, Utf8(server.PrivateKeyFile));
        EXPECT_EQ(ServerStates::Stopped, server.State);
        EXPECT_EQ(64 * 1024 * 1024, server.MaxBodySize());
    }
}

TEST(Server, AcceptedConnectionTakesItsServersUrlMarshallerAndCap)
{
    // pair[0] is handed to the client; the test itself closes only pair[1], the peer's end.
    int pair[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    boost::shared_ptr<Server> server(new Server(true, nullptr, nullptr));
    server->SetUrl(u"http://127.0.0.1:8080/base");
    // Set before the client is built, since the client's own cap is compared with it below.
    server->SetMaxBodySize(1234);
    boost::shared_ptr<DaemonMarshaller> marshaller = server->Marshaller;
    boost::shared_ptr<Daemon> daemon(new Daemon(marshaller, nullptr));
    boost::shared_ptr<Client> client(new Client(pair[0], server, daemon));
    EXPECT_EQ(ClientStates::Connected, client->State);
    ASSERT_TRUE(client->Url);
    EXPECT_EQ("/base", Utf8(*client->Url->Path));
    EXPECT_EQ(8080, *client->Url->Port);
    EXPECT_EQ(server->Marshaller, client->Marshaller);
    EXPECT_EQ(1234, client->MaxBodySize());
    // The client is released first, while the peer's end is still open and the daemon still
    // linked.
    client.reset();
    ::close(pair[1]);
    daemon->Unlink();
}
