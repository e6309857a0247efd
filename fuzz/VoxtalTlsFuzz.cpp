// Bytes from the wire for the response system's TLS engine: after its first
// byte, the input is cut into pieces of that byte's value plus one and handed,
// piece by piece, to a server engine as a
// client's flights and to a client engine as the server's answer. Whatever
// comes, the engine answers Done, MoreDataNeeded or Failed, and sends
// nothing after a failure.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/TransportLayerSecurity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace Voxtal;

namespace {

// A self-signed certificate and its key in one PEM file of the run's folder.
const std::string& CertificateFile()
{
    static const std::string path = [] {
        const std::string file = mosaiq::fuzz::RunDir() + "/server.pem";
        // The client engines trust that certificate alone, rather than load
        // the system's store for every input.
        setenv("SSL_CERT_FILE", file.c_str(), 1);
        setenv("SSL_CERT_DIR", mosaiq::fuzz::RunDir().c_str(), 1);
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        FUZZ_CHECK(key && certificate);
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        FUZZ_CHECK(X509_sign(certificate, key, EVP_sha256()) > 0);
        FILE* out = std::fopen(file.c_str(), "w");
        FUZZ_CHECK(out);
        FUZZ_CHECK(PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1);
        FUZZ_CHECK(PEM_write_X509(out, certificate) == 1);
        std::fclose(out);
        X509_free(certificate);
        EVP_PKEY_free(key);
        return file;
    }();
    return path;
}

void Feed(TransportLayerSecurity& engine, const std::vector<std::string>& pieces)
{
    ByteBuffer out;
    for (const std::string& piece : pieces) {
        const auto* data = reinterpret_cast<const unsigned char*>(piece.data());
        const int length = static_cast<int>(piece.size());
        if (!engine.HandshakeComplete()) {
            const int result = engine.Handshake(data, 0, length, out);
            FUZZ_CHECK(result == TransportLayerSecurity::Done
                || result == TransportLayerSecurity::MoreDataNeeded
                || result == TransportLayerSecurity::Failed);
            if (result == TransportLayerSecurity::Failed) {
                FUZZ_CHECK(*out.Length == 0);
                return;
            }
            FUZZ_CHECK(result == TransportLayerSecurity::Done || !engine.HandshakeComplete());
        } else {
            const int result = engine.Decrypt(data, 0, length, out);
            FUZZ_CHECK(result == TransportLayerSecurity::Done || result == TransportLayerSecurity::PeerClosed
                || result == TransportLayerSecurity::Failed);
            if (result != TransportLayerSecurity::Done)
                return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const StringBuffer certificate(CertificateFile().c_str());
    std::vector<std::string> pieces;
    if (size > 0) {
        const size_t step = static_cast<size_t>(data[0]) + 1;
        for (size_t at = 1; at < size; at += step)
            pieces.emplace_back(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
    }

    const auto server = TransportLayerSecurity::CreateServer(certificate, nullptr);
    FUZZ_CHECK(server);
    Feed(*server, pieces);

    const auto client = TransportLayerSecurity::CreateClient(u"localhost", nullptr, nullptr);
    FUZZ_CHECK(client);
    ByteBuffer hello;
    FUZZ_CHECK(client->Handshake(nullptr, 0, 0, hello) == TransportLayerSecurity::MoreDataNeeded);
    FUZZ_CHECK(*hello.Length > 0);
    Feed(*client, pieces);
    return 0;
}
