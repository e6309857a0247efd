#include "Voxtal/TransportLayerSecurity.h"

#include "TransportLayerSecurityServerImpl.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <string>
#include <unicode/fmtable.h>

namespace Voxtal {

namespace {

constexpr int kBlockSize = 16384;

// Engines made and not yet destroyed; the first one starts OpenSSL.
std::atomic<int> openssl_initcount { 0 };

// TLS 1.2 suites with forward secrecy and authenticated encryption; TLS 1.3
// keeps OpenSSL's own.
const char* const kCipherList = "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:DHE+CHACHA20";

// The stack's way of reporting an error: it leaves the log at Error.
void ReportError(const StringBuffer& text)
{
    Server::Log::Start(nullptr, Server::Log::Error);
    Server::Log::Write(Server::Log::Error, text);
    Server::Log::Stop();
}

void PrintErrors()
{
    ERR_print_errors_fp(stderr);
}

void TlsAppend(ByteBuffer& out, const unsigned char* data, int count)
{
    if (count > 0)
        out.Write(*out.Length, data, 0, count, true);
}

// OpenSSL is started by the first engine or context and stays started
// while any of them lives; each holds the token this returns.
boost::shared_ptr<void> StartLibrary()
{
    if (openssl_initcount.fetch_add(1) == 0) {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        RAND_load_file("/dev/random", 4096);
    }
    return boost::shared_ptr<void>(
        static_cast<void*>(nullptr), [](void*) { openssl_initcount.fetch_sub(1); });
}

bool LoadCertificate(SSL_CTX* context, const StringBuffer& certificatePath, const char16_t* privateKeyFile)
{
    const ByteBuffer path = UTF16to8(certificatePath);
    // The key goes in first: a certificate loaded after it replaces a key
    // that does not match, so the check below can say so, where a key
    // loaded after the certificate would fail as unreadable.
    int failures = 0;
    if (certificatePath.indexOf(u".pem") >= 0) {
        // One file holds the certificate (with any chain) and the key.
        if (SSL_CTX_use_PrivateKey_file(context, path, SSL_FILETYPE_PEM) != 1) {
            PrintErrors();
            failures += 2;
        }
        if (SSL_CTX_use_certificate_chain_file(context, path) != 1) {
            PrintErrors();
            failures += 1;
        }
    } else if (certificatePath.indexOf(u".der") >= 0) {
        const ByteBuffer keyPath = UTF16to8(privateKeyFile);
        if (*keyPath.Length == 0 || SSL_CTX_use_PrivateKey_file(context, keyPath, SSL_FILETYPE_ASN1) != 1) {
            PrintErrors();
            failures += 2;
        }
        if (SSL_CTX_use_certificate_file(context, path, SSL_FILETYPE_ASN1) != 1) {
            PrintErrors();
            failures += 1;
        }
    } else {
        failures = 4;
    }
    if (failures == 0 && SSL_CTX_check_private_key(context) != 1) {
        PrintErrors();
        failures = 4;
    }
    if (failures == 0)
        return true;

    static const char16_t* const reasons[] = {
        u"does not contain an SSL certificate in X.509 ASN.1 DER format or PEM format(or some error occurred "
        u"reading it)",
        u"does not contain an RSA private key in X.509 ASN.1 DER format or PEM format(or some error occurred "
        u"reading it)",
        u"contains neither an SSL certificate in X.509 ASN.1 DER format nor an RSA private key in PEM format",
        u"certificate and private key don't match (or some error occurred reading it)",
    };
    const icu::Formattable arguments[2]
        = { icu::Formattable(certificatePath), icu::Formattable(icu::UnicodeString(reasons[failures - 1])) };
    const StringBuffer message
        = MessageFormat(u"A secure connection could not be created because file: {0} {1}", arguments, 2);
    ReportError(message.isBogus() ? StringBuffer(reasons[failures - 1]) : message);
    return false;
}

// A context for the role with the certificate loaded and the settings made;
// null when it cannot be made (the reason is reported). OpenSSL is started.
SSL_CTX* NewContext(bool client, const char16_t* certificateFile, const char16_t* privateKeyFile)
{
    const StringBuffer certificatePath(certificateFile);
    // A server needs a certificate: anonymous suites find no peer at
    // today's security levels, so "dh" is no certificate either.
    if (!client && (certificatePath.length() == 0 || certificatePath == u"dh")) {
        ReportError(StringBuffer(
            u"An attempt to start a secure server failed because no certificate file was specified."));
        return nullptr;
    }
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(client ? TLS_client_method() : TLS_server_method());
    if (!context) {
        PrintErrors();
        return nullptr;
    }
    if (certificatePath.length() > 0 && certificatePath != u"dh"
        && !LoadCertificate(context, certificatePath, privateKeyFile)) {
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL_CTX_set_mode(
        context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_AUTO_RETRY);
    SSL_CTX_sess_set_cache_size(context, 1024);
    // A renegotiation would need a handshake in the middle of the stream,
    // which this engine does not drive: refused with an alert instead.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 || SSL_CTX_set_dh_auto(context, 1) != 1
        || SSL_CTX_set_cipher_list(context, kCipherList) != 1) {
        PrintErrors();
        SSL_CTX_free(context);
        return nullptr;
    }
    // Only a client checks its peer, so only a client reads the trust store
    // (loading it costs more than the rest of the set-up).
    if (client && SSL_CTX_set_default_verify_paths(context) != 1)
        PrintErrors();
    SSL_CTX_set_verify(context, client ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    return context;
}

} // namespace

class TransportLayerSecurity::ServerContext {
public:
    ServerContext(SSL_CTX* context, boost::shared_ptr<void> library)
        : m_context(context)
        , m_library(std::move(library))
    {
    }
    ~ServerContext() { SSL_CTX_free(m_context); }
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    SSL_CTX* Context() const { return m_context; }

private:
    SSL_CTX* m_context;
    boost::shared_ptr<void> m_library;
};

TransportLayerSecurity::~TransportLayerSecurity() = default;

boost::shared_ptr<TransportLayerSecurity> TransportLayerSecurity::CreateClient(
    const char16_t* host, const char16_t* certificateFile, const char16_t* privateKeyFile)
{
    // Without a host there is nothing to check the server's certificate
    // against, and the engine would take the server role.
    if (IsEmptyString(host)) {
        ReportError(
            StringBuffer(u"A secure connection could not be created because no host name was given."));
        return {};
    }
    bool ok = false;
    boost::shared_ptr<TransportLayerSecurity> engine(
        new TransportLayerSecurityServerImpl(certificateFile, privateKeyFile, ok, host));
    return ok ? engine : boost::shared_ptr<TransportLayerSecurity>();
}

boost::shared_ptr<TransportLayerSecurity> TransportLayerSecurity::CreateServer(
    const char16_t* certificateFile, const char16_t* privateKeyFile)
{
    bool ok = false;
    boost::shared_ptr<TransportLayerSecurity> engine(
        new TransportLayerSecurityServerImpl(certificateFile, privateKeyFile, ok, nullptr));
    return ok ? engine : boost::shared_ptr<TransportLayerSecurity>();
}

boost::shared_ptr<TransportLayerSecurity::ServerContext> TransportLayerSecurity::CreateServerContext(
    const char16_t* certificateFile, const char16_t* privateKeyFile)
{
    boost::shared_ptr<void> library = StartLibrary();
    SSL_CTX* context = NewContext(false, certificateFile, privateKeyFile);
    if (!context)
        return {};
    return boost::shared_ptr<ServerContext>(new ServerContext(context, library));
}

boost::shared_ptr<TransportLayerSecurity> TransportLayerSecurity::CreateServer(
    const boost::shared_ptr<ServerContext>& context)
{
    if (!context)
        return {};
    bool ok = false;
    boost::shared_ptr<TransportLayerSecurity> engine(
        new TransportLayerSecurityServerImpl(context->Context(), ok));
    return ok ? engine : boost::shared_ptr<TransportLayerSecurity>();
}

TransportLayerSecurityServerImpl::TransportLayerSecurityServerImpl(
    const char16_t* certificateFile, const char16_t* privateKeyFile, bool& ok, const char16_t* host)
    : client(!IsEmptyString(host))
    , hostName(host)
{
    m_library = StartLibrary();
    context = NewContext(client, certificateFile, privateKeyFile);
    ok = context && Attach();
}

TransportLayerSecurityServerImpl::TransportLayerSecurityServerImpl(SSL_CTX* shared, bool& ok)
{
    m_library = StartLibrary();
    // The engine holds its own reference: the context outlives its server
    // while a connection still uses it.
    if (shared && SSL_CTX_up_ref(shared) == 1)
        context = shared;
    ok = context && Attach();
}

bool TransportLayerSecurityServerImpl::Attach()
{
    ERR_clear_error();
    ssl = SSL_new(context);
    if (!ssl || BIO_new_bio_pair(&internalBio, 0, &networkBio, 0) != 1) {
        PrintErrors();
        return false;
    }
    SSL_set_bio(ssl, internalBio, internalBio);
    m_bioAttached = true;

    if (client) {
        const ByteBuffer hostBytes = UTF16to8(hostName);
        const char* host = hostBytes;
        if (*hostBytes.Length == 0) {
            ReportError(StringBuffer(
                u"A secure connection could not be created because the host name is not valid."));
            return false;
        }
        unsigned char literal[16];
        const bool isAddress
            = inet_pton(AF_INET, host, literal) == 1 || inet_pton(AF_INET6, host, literal) == 1;
        // Addresses are checked against the certificate's IP entries; names
        // against its DNS entries, and sent so that the server can choose.
        const bool named = isAddress
            ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host) == 1
            : SSL_set1_host(ssl, host) == 1 && SSL_set_tlsext_host_name(ssl, host) == 1;
        if (!named) {
            PrintErrors();
            return false;
        }
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set_connect_state(ssl);
    } else {
        SSL_set_accept_state(ssl);
    }
    return true;
}

TransportLayerSecurityServerImpl::~TransportLayerSecurityServerImpl()
{
    if (ssl)
        SSL_free(ssl); // and with it internalBio
    if (!m_bioAttached && internalBio)
        BIO_free(internalBio);
    if (networkBio)
        BIO_free(networkBio);
    if (context)
        SSL_CTX_free(context);
}

int TransportLayerSecurityServerImpl::RoundUpToBlockSize(int n)
{
    const long long rounded = (static_cast<long long>(n) + kBlockSize - 1) / kBlockSize * kBlockSize;
    return static_cast<int>(std::min<long long>(rounded, 0x7fffffffLL / kBlockSize * kBlockSize));
}

int TransportLayerSecurityServerImpl::Push(const unsigned char*& data, int& length)
{
    const size_t room = BIO_ctrl_get_write_guarantee(networkBio);
    const int count = static_cast<int>(std::min<size_t>({ room, static_cast<size_t>(length), kBlockSize }));
    if (count <= 0)
        return 0;
    const int written = BIO_write(networkBio, data, count);
    if (written <= 0)
        return 0;
    data += written;
    length -= written;
    return written;
}

int TransportLayerSecurityServerImpl::Drain(ByteBuffer& out)
{
    unsigned char block[kBlockSize];
    int total = 0;
    while (BIO_ctrl_pending(networkBio) > 0) {
        const int n = BIO_read(networkBio, block, sizeof block);
        if (n <= 0)
            break;
        TlsAppend(out, block, n);
        total += n;
    }
    return total;
}

int TransportLayerSecurityServerImpl::ReadPlain(ByteBuffer& out)
{
    unsigned char block[kBlockSize];
    for (;;) {
        ERR_clear_error();
        const int n = SSL_read(ssl, block, sizeof block);
        if (n > 0) {
            TlsAppend(out, block, n);
            continue;
        }
        switch (SSL_get_error(ssl, n)) {
        case SSL_ERROR_WANT_READ:
            // What the engine answered meanwhile (the alert that refuses a
            // renegotiation) goes out ahead of the next records.
            if (BIO_ctrl_pending(networkBio) > 0)
                Drain(m_pendingWire);
            return Done;
        case SSL_ERROR_WANT_WRITE:
            // The engine answers something (a key update) and the pair is
            // full: keep its bytes for the next records out.
            if (Drain(m_pendingWire) > 0)
                continue;
            PrintErrors();
            return Failed;
        case SSL_ERROR_ZERO_RETURN:
            return PeerClosed;
        default:
            PrintErrors();
            return Failed;
        }
    }
}

int TransportLayerSecurityServerImpl::Handshake(
    const unsigned char* data, int offset, int length, ByteBuffer& out)
{
    out.Resize(0);
    if (!ssl || offset < 0 || length < 0 || (length > 0 && !data))
        return Failed;
    const unsigned char* next = length > 0 ? data + offset : nullptr;
    int left = length;
    ByteBuffer flight;
    for (;;) {
        const int pushed = Push(next, left);
        if (!complete) {
            ERR_clear_error();
            const int result = SSL_do_handshake(ssl);
            if (result == 1) {
                complete = true;
            } else {
                const int error = SSL_get_error(ssl, result);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                    NoteHandshakeFailure();
                    PrintErrors();
                    return Failed;
                }
            }
        }
        const int drained = Drain(flight);
        if (complete) {
            // Records that came with the end of the handshake: application
            // data the caller would otherwise wait for in vain.
            const int result = ReadPlain(m_extra);
            if (result != Done)
                m_extraResult = result;
            if (result == Failed)
                return Failed;
        }
        if (left == 0)
            break;
        if (pushed == 0 && drained == 0) {
            PrintErrors();
            return Failed;
        }
    }
    out = flight;
    return complete ? Done : MoreDataNeeded;
}

void TransportLayerSecurityServerImpl::NoteHandshakeFailure()
{
    // OpenSSL's own error says only "certificate verify failed"; the verify
    // result tells an expired certificate from another host's.
    std::string reason;
    const long verified = client ? SSL_get_verify_result(ssl) : X509_V_OK;
    if (verified != X509_V_OK) {
        const char* text = X509_verify_cert_error_string(verified);
        reason = std::string("certificate refused: ") + (text ? text : "unknown reason");
    } else if (const unsigned long error = ERR_peek_error()) {
        const char* text = ERR_reason_error_string(error);
        reason = text ? text : "";
    }
    if (reason.empty())
        reason = "handshake failed";
    m_failureReason = StringBuffer(reason.c_str());
    std::string host;
    hostName.toUTF8String(host);
    const std::string line
        = client ? "TLS connection to " + host + ": " + reason : "TLS handshake: " + reason;
    Server::Log::Write(Server::Log::Error, StringBuffer(line.c_str()));
}

int TransportLayerSecurityServerImpl::GetExtraDataAfterHandshakeComplete(ByteBuffer& out)
{
    out.Resize(0);
    TlsAppend(out, m_extra, *m_extra.Length);
    m_extra.Resize(0);
    const int result = m_extraResult;
    if (result != PeerClosed)
        m_extraResult = Done;
    return result;
}

void TransportLayerSecurityServerImpl::InitiateShutdown(ByteBuffer& out)
{
    if (!ssl)
        return;
    TlsAppend(out, m_pendingWire, *m_pendingWire.Length);
    m_pendingWire.Resize(0);
    ERR_clear_error();
    SSL_shutdown(ssl);
    Drain(out);
    PrintErrors();
}

int TransportLayerSecurityServerImpl::Encrypt(
    const unsigned char* data, int offset, int length, ByteBuffer& out)
{
    out.Resize(0);
    if (!ssl)
        return Failed;
    TlsAppend(out, m_pendingWire, *m_pendingWire.Length);
    m_pendingWire.Resize(0);
    if (length < 1)
        return Done;
    if (!data || offset < 0)
        return Failed;
    const unsigned char* next = data + offset;
    int left = length;
    while (left > 0) {
        ERR_clear_error();
        const int written = SSL_write(ssl, next, std::min(left, kBlockSize));
        if (written <= 0) {
            const int error = SSL_get_error(ssl, written);
            if (error == SSL_ERROR_WANT_WRITE && Drain(out) > 0)
                continue;
            PrintErrors();
            return error == SSL_ERROR_ZERO_RETURN ? PeerClosed : Failed;
        }
        next += written;
        left -= written;
        Drain(out);
    }
    return Done;
}

int TransportLayerSecurityServerImpl::Decrypt(
    const unsigned char* data, int offset, int length, ByteBuffer& out)
{
    out.Resize(0);
    if (length < 1)
        return Done;
    if (!ssl || !data || offset < 0)
        return Failed;
    const unsigned char* next = data + offset;
    int left = length;
    while (left > 0) {
        const int pushed = Push(next, left);
        const int result = ReadPlain(out);
        PrintErrors();
        if (result != Done)
            return result;
        // The pair is full and the engine took nothing out of it.
        if (pushed == 0)
            return Failed;
    }
    return Done;
}

} // namespace Voxtal
