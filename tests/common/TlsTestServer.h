// TLS for the tests' servers on 127.0.0.1, as an https update server, a
// hostile one included, would speak it.
//
// A program that links the library zel_tls_test_server (tests/common) has
// a key and a certificate for 127.0.0.1, made when it first needs them, and
// libcurl in that program trusts the certificate besides the system's
// authorities: the library replaces X509_STORE_load_file, which libcurl
// calls to load its CA bundle, for the whole process, also for the libcurl
// of a plug-in module it loads. Nothing outside the program trusts it, and
// the product's own settings stay as they are.
#pragma once

#include "ReplyStream.h"

#include <memory>
#include <string>

namespace zeltest
{
struct TlsServerOptions
{
    bool preferHttp2 = false;   // choose "h2" over "http/1.1" when the client offers both
    size_t recordPadding = 0;   // when > 0, every record is padded to a multiple of this many bytes (TLS 1.3)
};

struct TlsHandshake
{
    bool done = false;
    std::string offeredProtocols;   // the client's ALPN list, each name followed by a space
    std::string chosenProtocol;     // what the server chose of it, if anything
};

// Makes the key and the certificate now: before a fork, so that both
// processes have the same.
void makeTlsIdentity();

// Performs the server's side of the handshake on an accepted socket and
// returns the stream over it, or nothing when the handshake failed.
std::unique_ptr<ServerStream> tlsStream (int socket, const TlsServerOptions& options, const StreamLimits& limits,
                                         TlsHandshake& handshake);
}
