#pragma once

// The OpenSSL engine behind TransportLayerSecurity, for both roles: an SSL
// object that reads and writes one half of a BIO pair, while the caller's
// wire bytes go in and out through the other half.

#include "Voxtal/StringBuffer.h"
#include "Voxtal/TransportLayerSecurity.h"

#include <boost/shared_ptr.hpp>
#include <openssl/types.h>

namespace Voxtal {

class TransportLayerSecurityServerImpl : public TransportLayerSecurity {
public:
    // A host makes a client; ok tells whether the engine can be used.
    TransportLayerSecurityServerImpl(
        const char16_t* certificateFile, const char16_t* privateKeyFile, bool& ok, const char16_t* host);
    // A server's engine on a context made before, which it shares.
    TransportLayerSecurityServerImpl(SSL_CTX* shared, bool& ok);
    ~TransportLayerSecurityServerImpl() override;

    bool InitiatesHandshake() override { return client; }
    bool HandshakeComplete() override { return complete; }
    int Handshake(const unsigned char* data, int offset, int length, ByteBuffer& out) override;
    int GetExtraDataAfterHandshakeComplete(ByteBuffer& out) override;
    int RoundUpToBlockSize(int n) override;
    void Renegotiate() override { }
    void InitiateShutdown(ByteBuffer& out) override;
    int Encrypt(const unsigned char* data, int offset, int length, ByteBuffer& out) override;
    int Decrypt(const unsigned char* data, int offset, int length, ByteBuffer& out) override;
    StringBuffer FailureReason() const override { return m_failureReason; }

    TransportLayerSecurityServerImpl(const TransportLayerSecurityServerImpl&) = delete;
    TransportLayerSecurityServerImpl& operator=(const TransportLayerSecurityServerImpl&) = delete;

private:
    // The connection's SSL object on context, with its BIO pair.
    bool Attach();
    // Wire bytes into the engine, as many as the pair takes now (at most one
    // block); advances data and lowers length.
    int Push(const unsigned char*& data, int& length);
    // Wire bytes the engine made, appended to out; the count.
    int Drain(ByteBuffer& out);
    // Plaintext that can be read now, appended to out: Done, PeerClosed or
    // Failed.
    int ReadPlain(ByteBuffer& out);
    // Keeps and logs why the handshake failed, before the error queue is
    // printed and emptied.
    void NoteHandshakeFailure();

    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    BIO* internalBio = nullptr;
    BIO* networkBio = nullptr;
    bool client = false;
    bool complete = false;
    StringBuffer hostName;

    // Holds OpenSSL started while the engine lives.
    boost::shared_ptr<void> m_library;
    bool m_bioAttached = false;
    // Plaintext that came with the end of the handshake, and how the reading
    // of it ended.
    ByteBuffer m_extra;
    int m_extraResult = Done;
    // Wire bytes the engine made while reading (key updates), sent ahead of
    // the next records.
    ByteBuffer m_pendingWire;
    StringBuffer m_failureReason;
};

} // namespace Voxtal
