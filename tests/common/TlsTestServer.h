// TLS for the tests' servers on 127.0.0.1, as an https update server, a
// hostile one included, would speak it.
//
// A program that links the library zel_tls_test_server (tests/common) has
// two keys, P-256 and RSA, each with a certificate for 127.0.0.1, made when
// it first needs them, and libcurl in that program trusts the certificates
// besides the system's authorities: the library replaces
// X509_STORE_load_file, which libcurl calls to load its CA bundle, for the
// whole process, also for the libcurl of a plug-in module it loads. Nothing
// outside the program trusts them, and the product's own settings stay as
// they are.
#pragma once

#include "ReplyStream.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace zeltest
{
// What a server sends again and again once it has read the request, before
// its reply: handshake messages that a TLS server may send at any time after
// its handshake, each of which costs the client a key derivation or a whole
// handshake.
enum class PostHandshakeFlood
{
    none,
    keyUpdateRequested,      // TLS 1.3 KeyUpdate that asks for one back
    keyUpdateNotRequested,   // TLS 1.3 KeyUpdate alone
    sessionTicket,           // TLS 1.3 NewSessionTicket
    helloRequest             // TLS 1.2 HelloRequest: a request to renegotiate
};

struct TlsServerOptions
{
    bool preferHttp2 = false;   // choose "h2" over "http/1.1" when the client offers both
    size_t recordPadding = 0;   // when > 0, every record is padded to a multiple of this many bytes (TLS 1.3)
    int maxVersion = 0;         // the highest TLS version spoken (TLS1_2_VERSION, say); 0: TLS 1.3
    bool rsaKey = false;        // present the RSA identity instead of the P-256 one (DHE-RSA and ECDHE-RSA suites)
    std::string cipherList;     // the TLS 1.2 suites taken, in OpenSSL's syntax; empty: OpenSSL's default
    std::string groups;         // the groups taken for the key exchange (TLS 1.3 and ECDHE); empty: OpenSSL's default
    int dhBits = 0;             // > 0: DHE over a group of this many bits that a hostile server makes up (a random odd p, g = 2)
    size_t chainBytes = 0;      // > 0: certificates of at least this many bytes in all, sent after the leaf
    PostHandshakeFlood flood = PostHandshakeFlood::none;
    int floodMessages = INT_MAX;   // sent before the reply, unless the client goes first
    bool floodPaced = true;        // each message only once the client has read every one before it
};

struct TlsHandshake
{
    bool done = false;
    std::string offeredProtocols;   // the client's ALPN list, each name followed by a space
    std::string chosenProtocol;     // what the server chose of it, if anything

    // The client's first ClientHello, kept also when the handshake fails.
    bool helloSeen = false;
    std::vector<int> offeredSuites;   // cipher suite ids, in the client's order
    int offeredDheSuites = 0;         // of them, those whose key exchange is finite-field DHE (DHE-PSK too)
    std::vector<int> offeredGroups;   // supported_groups ids, in the client's order
};

// ffdhe2048 to ffdhe8192 and the range kept for further ffdhe groups.
inline bool isFiniteFieldGroup (int group)
{
    return group >= 0x0100 && group <= 0x01ff;
}

// Makes the keys and the certificates now: before a fork, so that both
// processes have the same.
void makeTlsIdentity();

// Performs the server's side of the handshake on an accepted socket and
// returns the stream over it, or nothing when the handshake failed.
std::unique_ptr<ServerStream> tlsStream (int socket, const TlsServerOptions& options, const StreamLimits& limits,
                                         TlsHandshake& handshake);

// Sends the options' flood on a stream that tlsStream made, until
// floodMessages have gone out, the client has gone or the limits end it, and
// returns how many messages the socket took whole. Paced, it sends the next
// message only once the client's socket holds nothing unread of those
// before, so that the client, not the kernel's buffers, decides how many go
// out: at most what the client took and one more that was on its way.
int floodPostHandshake (ServerStream& stream, const TlsServerOptions& options, const StreamLimits& limits);
}
