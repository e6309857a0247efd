#pragma once

// A TLS engine that never touches a socket: the caller moves the bytes of the
// wire and the engine turns them into plaintext and back, all in memory. The
// client role checks the server's certificate chain against the default
// trust store and its name against the host; the server role asks nothing
// of its clients. TLS 1.2 and later only, and no renegotiation: a peer that
// asks for one gets an alert (and usually gives up the connection) rather
// than an engine that waits for ever.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {

class TransportLayerSecurity {
public:
    // Results of Handshake, Encrypt and Decrypt.
    enum { Done = 0, MoreDataNeeded = 2, PeerClosed = 3, Failed = -1 };

    virtual ~TransportLayerSecurity();

    // An engine that connects to host (a name or a dotted address, required);
    // the certificate is optional, for client authentication. Empty when the
    // engine cannot be set up (the reason is logged or printed).
    static boost::shared_ptr<TransportLayerSecurity> CreateClient(
        const char16_t* host, const char16_t* certificateFile, const char16_t* privateKeyFile);
    // An engine that accepts a connection with the certificate. A ".pem"
    // file holds the certificate and its key; a ".der" certificate takes its
    // key from privateKeyFile.
    static boost::shared_ptr<TransportLayerSecurity> CreateServer(
        const char16_t* certificateFile, const char16_t* privateKeyFile);

    // A server's certificate, key and settings, loaded once and shared by
    // every connection it accepts. Empty when they cannot be loaded (the
    // reason is logged or printed).
    class ServerContext;
    static boost::shared_ptr<ServerContext> CreateServerContext(
        const char16_t* certificateFile, const char16_t* privateKeyFile);
    // An engine that accepts a connection with a server's context; empty
    // for an empty context.
    static boost::shared_ptr<TransportLayerSecurity> CreateServer(
        const boost::shared_ptr<ServerContext>& context);

    virtual bool InitiatesHandshake() = 0;
    virtual bool HandshakeComplete() = 0;
    // Received handshake bytes in (none for the client's first flight), bytes
    // to send in out: Done, MoreDataNeeded or Failed. On failure out stays
    // empty.
    virtual int Handshake(const unsigned char* data, int offset, int length, ByteBuffer& out) = 0;
    // Plaintext that arrived together with the end of the handshake (Done),
    // or Failed, or PeerClosed.
    virtual int GetExtraDataAfterHandshakeComplete(ByteBuffer& out) = 0;
    // n rounded up to a multiple of the 16384-byte block.
    virtual int RoundUpToBlockSize(int n) = 0;
    virtual void Renegotiate() = 0;
    // Appends the close notification to out.
    virtual void InitiateShutdown(ByteBuffer& out) = 0;
    // Plaintext in, wire bytes in out: Done, PeerClosed or Failed. Bytes the
    // engine made while reading (an alert, a key update) come first; with
    // no plaintext, out holds only them.
    virtual int Encrypt(const unsigned char* data, int offset, int length, ByteBuffer& out) = 0;
    // Wire bytes in, plaintext in out: Done (possibly with no plaintext yet),
    // PeerClosed when the peer's close notification came (out holds what
    // came before it), Failed on a record that does not decrypt or verify.
    virtual int Decrypt(const unsigned char* data, int offset, int length, ByteBuffer& out) = 0;
    // Why the handshake failed, in words, once Handshake gave Failed: for a
    // client, why the server's certificate was refused ("certificate has
    // expired", "hostname mismatch", ...). Empty when nothing failed or no
    // reason is known.
    virtual StringBuffer FailureReason() const { return StringBuffer(); }
};

} // namespace Voxtal
