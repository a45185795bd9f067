#include "TlsTestServer.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
struct Identity
{
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "TLS test server: %s\n", what);
    ERR_print_errors_fp (stderr);
    std::abort();
}

void addExtensions (X509* cert, std::initializer_list<std::pair<int, const char*>> extensions)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb (&context);
    X509V3_set_ctx (&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions)
    {
        auto* extension = X509V3_EXT_conf_nid (nullptr, &context, nid, value);
        if (extension == nullptr || X509_add_ext (cert, extension, -1) != 1)
            fail ("no extension");
        X509_EXTENSION_free (extension);
    }
}

// A certificate named name, valid for a day either side of now, signed by
// signer (its own key when that is key).
X509* certificate (EVP_PKEY* key, EVP_PKEY* signer, const char* name, long serial,
                   std::initializer_list<std::pair<int, const char*>> extensions)
{
    auto* cert = X509_new();
    if (key == nullptr || cert == nullptr)
        fail ("no key");
    X509_set_version (cert, X509_VERSION_3);
    ASN1_INTEGER_set (X509_get_serialNumber (cert), serial);
    X509_gmtime_adj (X509_getm_notBefore (cert), -86400);
    X509_gmtime_adj (X509_getm_notAfter (cert), 86400);
    X509_set_pubkey (cert, key);
    auto* subject = X509_get_subject_name (cert);
    X509_NAME_add_entry_by_txt (subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*> (name), -1, -1, 0);
    X509_set_issuer_name (cert, subject);
    addExtensions (cert, extensions);
    if (X509_sign (cert, signer, EVP_sha256()) <= 0)
        fail ("not signed");
    return cert;
}

// Self-signed, for the address 127.0.0.1 and nothing else. Made once, and
// kept until the process ends.
Identity identityFor (EVP_PKEY* key, long serial)
{
    return { key, certificate (key, key, "127.0.0.1", serial,
                               { { NID_subject_alt_name, "IP:127.0.0.1" }, { NID_basic_constraints, "critical,CA:TRUE" } }) };
}

const Identity& identity()
{
    static const Identity made = identityFor (EVP_EC_gen ("P-256"), 1);
    return made;
}

// DHE-RSA suites need a key that signs with RSA.
const Identity& rsaIdentity()
{
    static const Identity made = identityFor (EVP_RSA_gen (2048), 2);
    return made;
}

// Certificates that nothing refers to, of about bytes in all, each about
// 8 KiB (a long comment): a chain that is long to read and to parse.
std::vector<X509*> paddingChain (size_t bytes)
{
    constexpr size_t commentBytes = 8000;
    const std::string comment (commentBytes, 'x');
    std::vector<X509*> chain;
    for (size_t made = 0; made < bytes; made += commentBytes)
        chain.push_back (certificate (identity().key, identity().key, "chain padding", 100 + (long) chain.size(),
                                      { { NID_netscape_comment, comment.c_str() } }));
    return chain;
}

// A finite-field group as a hostile server would make one up: p odd and
// random, not a prime, g = 2. OpenSSL's client neither tests p nor bounds
// its secret exponent for such a group, so both of its modular powers are
// full length. The server's own exponent is short: its side costs it
// little, also on a busy machine, where a full one could outlast the
// client's deadline.
EVP_PKEY* madeUpDhGroup (int bits)
{
    static std::mutex lock;
    static std::map<int, EVP_PKEY*> made;
    const std::lock_guard<std::mutex> l (lock);
    auto& group = made[bits];
    if (group == nullptr)
    {
        auto* p = BN_new();
        auto* g = BN_new();
        auto* build = OSSL_PARAM_BLD_new();
        auto* context = EVP_PKEY_CTX_new_from_name (nullptr, "DH", nullptr);
        OSSL_PARAM* params = nullptr;
        if (p == nullptr || g == nullptr || build == nullptr || context == nullptr
            || BN_rand (p, bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD) != 1 || BN_set_word (g, 2) != 1
            || OSSL_PARAM_BLD_push_BN (build, OSSL_PKEY_PARAM_FFC_P, p) != 1
            || OSSL_PARAM_BLD_push_BN (build, OSSL_PKEY_PARAM_FFC_G, g) != 1
            || OSSL_PARAM_BLD_push_int (build, OSSL_PKEY_PARAM_DH_PRIV_LEN, 256) != 1
            || (params = OSSL_PARAM_BLD_to_param (build)) == nullptr || EVP_PKEY_fromdata_init (context) != 1
            || EVP_PKEY_fromdata (context, &group, EVP_PKEY_KEY_PARAMETERS, params) != 1)
            fail ("no DH group");
        OSSL_PARAM_free (params);
        EVP_PKEY_CTX_free (context);
        OSSL_PARAM_BLD_free (build);
        BN_free (g);
        BN_free (p);
    }
    EVP_PKEY_up_ref (group);
    return group;
}

struct Connection
{
    const zeltest::TlsServerOptions* options;
    zeltest::TlsHandshake* handshake;
};

int chooseProtocol (SSL* ssl, const unsigned char** chosen, unsigned char* chosenBytes, const unsigned char* offered,
                    unsigned int offeredBytes, void*)
{
    auto& connection = *static_cast<Connection*> (SSL_get_app_data (ssl));
    const unsigned char* http2 = nullptr;
    const unsigned char* http11 = nullptr;
    for (unsigned int at = 0; at < offeredBytes;)
    {
        const auto length = offered[at];
        if (at + 1 + length > offeredBytes)
            break;
        const std::string name (reinterpret_cast<const char*> (offered + at + 1), length);
        connection.handshake->offeredProtocols += name + " ";
        if (name == "h2")
            http2 = offered + at;
        if (name == "http/1.1")
            http11 = offered + at;
        at += 1 + length;
    }
    const auto* pick = connection.options->preferHttp2 && http2 != nullptr ? http2 : http11;
    if (pick == nullptr)
        return SSL_TLSEXT_ERR_NOACK;
    *chosen = pick + 1;
    *chosenBytes = *pick;
    connection.handshake->chosenProtocol.assign (reinterpret_cast<const char*> (pick + 1), *pick);
    return SSL_TLSEXT_ERR_OK;
}

// Keeps what the client offered in its first hello (a renegotiation sends
// another), before anything of the handshake can fail.
int recordHello (SSL* ssl, int*, void*)
{
    auto* connection = static_cast<Connection*> (SSL_get_app_data (ssl));
    if (connection == nullptr || connection->handshake->helloSeen)
        return SSL_CLIENT_HELLO_SUCCESS;
    auto& handshake = *connection->handshake;
    handshake.helloSeen = true;

    const unsigned char* suites = nullptr;
    const auto suiteBytes = SSL_client_hello_get0_ciphers (ssl, &suites);
    for (size_t at = 0; at + 1 < suiteBytes; at += 2)
    {
        handshake.offeredSuites.push_back ((suites[at] << 8) | suites[at + 1]);
        const auto* suite = SSL_CIPHER_find (ssl, suites + at);
        const auto exchange = suite != nullptr ? SSL_CIPHER_get_kx_nid (suite) : NID_undef;
        if (exchange == NID_kx_dhe || exchange == NID_kx_dhe_psk)
            ++handshake.offeredDheSuites;
    }

    const unsigned char* groups = nullptr;
    size_t groupBytes = 0;
    if (SSL_client_hello_get0_ext (ssl, TLSEXT_TYPE_supported_groups, &groups, &groupBytes) == 1 && groupBytes >= 2)
    {
        const auto listed = std::min (groupBytes - 2, (size_t) ((groups[0] << 8) | groups[1]));
        for (size_t at = 2; at + 1 < 2 + listed; at += 2)
            handshake.offeredGroups.push_back ((groups[at] << 8) | groups[at + 1]);
    }
    return SSL_CLIENT_HELLO_SUCCESS;
}

using Clock = std::chrono::steady_clock;

bool outOfTime (const zeltest::StreamLimits& limits, Clock::time_point start)
{
    return (limits.stopping != nullptr && limits.stopping->load()) || Clock::now() - start > limits.totalTime;
}

enum class Peer { readAll, behind, gone };

// Whether the client, a socket of this machine, has read everything sent to
// it. Its socket's unread bytes (rx_queue) are in the kernel's table of TCP
// sockets; they count only what has reached that socket, and on a busy
// machine the loopback may still hold a segment on its way, so the server's
// own bytes must also all be acknowledged.
Peer peerOf (int socket)
{
    int unacknowledged = 0;
    sockaddr_in self {}, peer {};
    socklen_t selfLength = sizeof self, peerLength = sizeof peer;
    if (ioctl (socket, SIOCOUTQ, &unacknowledged) != 0
        || getsockname (socket, reinterpret_cast<sockaddr*> (&self), &selfLength) != 0
        || getpeername (socket, reinterpret_cast<sockaddr*> (&peer), &peerLength) != 0)
        return Peer::gone;

    std::ifstream table ("/proc/net/tcp");
    std::string line;
    std::getline (table, line);   // the column names
    while (std::getline (table, line))
    {
        // "  sl: local_address rem_address st tx_queue:rx_queue ..."
        unsigned localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0, state = 0;
        unsigned long queued = 0, unread = 0;
        if (std::sscanf (line.c_str(), " %*d: %8X:%4X %8X:%4X %2X %8lX:%8lX", &localAddress, &localPort, &remoteAddress,
                         &remotePort, &state, &queued, &unread) != 7)
            continue;
        if (localPort != ntohs (peer.sin_port) || remotePort != ntohs (self.sin_port))
            continue;
        constexpr unsigned established = 1;
        if (state != established)
            return Peer::gone;
        return unread == 0 && unacknowledged == 0 ? Peer::readAll : Peer::behind;
    }
    return Peer::gone;
}

class TlsStream : public zeltest::ServerStream
{
public:
    TlsStream (int socket, SSL_CTX* c, SSL* s) : ServerStream (socket), context (c), ssl (s) {}

    ~TlsStream() override
    {
        SSL_free (ssl);
        SSL_CTX_free (context);
    }

    long sendSome (const char* data, size_t bytes) override
    {
        ERR_clear_error();
        const auto put = SSL_write (ssl, data, (int) std::min (bytes, (size_t) INT_MAX));
        return put > 0 ? put : retryable (put) ? 0 : -1;
    }

    long receiveSome (char* data, size_t bytes) override
    {
        ERR_clear_error();
        const auto got = SSL_read (ssl, data, (int) std::min (bytes, (size_t) INT_MAX));
        return got > 0 ? got : retryable (got) ? 0 : -1;
    }

    bool hasBufferedInput() const override { return SSL_pending (ssl) > 0; }
    unsigned long long bytesOnTheWire() const override { return BIO_number_written (SSL_get_wbio (ssl)); }

    void endSending() override
    {
        SSL_shutdown (ssl);
        shutdown (fd, SHUT_WR);
    }

    // Reads and drops what the client has sent (its own key updates, the
    // hello of a renegotiation), which also runs a renegotiation on; false
    // once the client has gone.
    bool readWhatCame()
    {
        char discard[4096];
        for (;;)
        {
            const auto got = receiveSome (discard, sizeof discard);
            if (got < 0)
                return false;
            if (got == 0)
                return true;
        }
    }

    bool inHandshake() const { return SSL_in_init (ssl) != 0; }

    // Runs the handshake on as far as it goes now.
    bool continueHandshake()
    {
        ERR_clear_error();
        const auto result = SSL_do_handshake (ssl);
        return result == 1 || retryable (result);
    }

    // Queues one message of the kind and writes it out whole; false when
    // the client went or the limits end the wait first.
    bool sendHandshakeMessage (zeltest::PostHandshakeFlood kind, const zeltest::StreamLimits& limits, Clock::time_point start)
    {
        using Flood = zeltest::PostHandshakeFlood;
        ERR_clear_error();
        const bool queued = kind == Flood::keyUpdateRequested      ? SSL_key_update (ssl, SSL_KEY_UPDATE_REQUESTED) == 1
                          : kind == Flood::keyUpdateNotRequested ? SSL_key_update (ssl, SSL_KEY_UPDATE_NOT_REQUESTED) == 1
                          : kind == Flood::sessionTicket         ? SSL_new_session_ticket (ssl) == 1
                          : kind == Flood::helloRequest          ? SSL_renegotiate (ssl) == 1
                                                                 : false;
        if (! queued)
            return false;
        for (;;)
        {
            ERR_clear_error();
            const auto result = SSL_do_handshake (ssl);
            if (result == 1)
                return true;
            // A HelloRequest is done once written: the handshake it asks
            // for is the client's to start.
            const auto error = SSL_get_error (ssl, result);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || outOfTime (limits, start))
                return false;
            pollfd p { fd, (short) (error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0 };
            poll (&p, 1, 50);
        }
    }

private:
    bool retryable (int result) const
    {
        const auto error = SSL_get_error (ssl, result);
        return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
    }

    SSL_CTX* context;
    SSL* ssl;
};
}

// Exported from the test program (see tests/common/CMakeLists.txt), so that
// every libcurl of the process binds to it instead of OpenSSL's.
extern "C" __attribute__ ((visibility ("default")))
int X509_STORE_load_file (X509_STORE* store, const char* file)
{
    using Load = int (*) (X509_STORE*, const char*);
    static const auto next = reinterpret_cast<Load> (dlsym (RTLD_NEXT, "X509_STORE_load_file"));
    const auto loaded = next != nullptr ? next (store, file) : 0;
    // A bundle that is missing must not keep the test's own certificate out.
    const auto added = X509_STORE_add_cert (store, identity().certificate);
    const auto addedRsa = X509_STORE_add_cert (store, rsaIdentity().certificate);
    return loaded == 1 || (added == 1 && addedRsa == 1) ? 1 : 0;
}

namespace zeltest
{
void makeTlsIdentity()
{
    identity();
    rsaIdentity();
}

std::unique_ptr<ServerStream> tlsStream (int socket, const TlsServerOptions& options, const StreamLimits& limits,
                                         TlsHandshake& handshake)
{
    const auto& id = options.rsaKey ? rsaIdentity() : identity();
    auto* context = SSL_CTX_new (TLS_server_method());
    if (context == nullptr)
        return nullptr;
    SSL_CTX_use_certificate (context, id.certificate);
    SSL_CTX_use_PrivateKey (context, id.key);
    for (auto* padding : paddingChain (options.chainBytes))
        SSL_CTX_add0_chain_cert (context, padding);
    SSL_CTX_set_mode (context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_alpn_select_cb (context, chooseProtocol, nullptr);
    SSL_CTX_set_client_hello_cb (context, recordHello, nullptr);
    if (options.recordPadding > 0)
        SSL_CTX_set_block_padding (context, options.recordPadding);
    if (options.maxVersion != 0)
        SSL_CTX_set_max_proto_version (context, options.maxVersion);
    if ((! options.cipherList.empty() && SSL_CTX_set_cipher_list (context, options.cipherList.c_str()) != 1)
        || (! options.groups.empty() && SSL_CTX_set1_groups_list (context, options.groups.c_str()) != 1))
        fail ("suites or groups not taken");
    if (options.dhBits > 0)
    {
        auto* group = madeUpDhGroup (options.dhBits);
        if (SSL_CTX_set0_tmp_dh_pkey (context, group) != 1)
        {
            EVP_PKEY_free (group);
            fail ("DH group not taken");
        }
    }
    else
    {
        SSL_CTX_set_dh_auto (context, 1);
    }
    // The flood's messages are all the post-handshake messages there are:
    // no tickets after the first handshake (TLS 1.3) nor within those the
    // HelloRequests ask for (TLS 1.2).
    if (options.flood != PostHandshakeFlood::none)
        SSL_CTX_set_num_tickets (context, 0);
    // Nor does a renegotiation resume the session: each is a full handshake,
    // as a hostile server would choose.
    if (options.flood == PostHandshakeFlood::helloRequest)
    {
        SSL_CTX_set_options (context, SSL_OP_NO_TICKET);
        SSL_CTX_set_session_cache_mode (context, SSL_SESS_CACHE_OFF);
    }
    auto* ssl = SSL_new (context);
    if (ssl == nullptr)
    {
        SSL_CTX_free (context);
        return nullptr;
    }
    auto stream = std::make_unique<TlsStream> (socket, context, ssl);

    Connection connection { &options, &handshake };
    SSL_set_app_data (ssl, &connection);
    SSL_set_fd (ssl, socket);
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        ERR_clear_error();
        const auto result = SSL_accept (ssl);
        if (result == 1)
            break;
        const auto error = SSL_get_error (ssl, result);
        if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            || (limits.stopping != nullptr && limits.stopping->load())
            || std::chrono::steady_clock::now() - start > limits.idleWait)
            return nullptr;
        pollfd p { socket, (short) (error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0 };
        poll (&p, 1, 50);
    }
    SSL_set_app_data (ssl, nullptr);
    handshake.done = true;
    return stream;
}

int floodPostHandshake (ServerStream& stream, const TlsServerOptions& options, const StreamLimits& limits)
{
    auto* tls = dynamic_cast<TlsStream*> (&stream);
    if (tls == nullptr || options.flood == PostHandshakeFlood::none)
        return 0;
    const auto start = Clock::now();
    int sent = 0;
    while (sent < options.floodMessages && ! outOfTime (limits, start) && tls->readWhatCame())
    {
        // A renegotiation the client started runs to its end first.
        if (tls->inHandshake())
        {
            if (! tls->continueHandshake())
                break;
            pollfd p { stream.socket(), POLLIN, 0 };
            poll (&p, 1, 1);
            continue;
        }
        if (options.floodPaced)
        {
            const auto peer = peerOf (stream.socket());
            if (peer == Peer::gone)
                break;
            if (peer == Peer::behind)
            {
                // Sleeps rather than spins: see pauseUntil in ReplyStream.cpp.
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }
        }
        if (! tls->sendHandshakeMessage (options.flood, limits, start))
            break;
        ++sent;
    }
    return sent;
}
}
