#include "TlsTestServer.h"

#include <dlfcn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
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

// Self-signed, for the address 127.0.0.1 and nothing else, valid for a day
// either side of now. Made once, and kept until the process ends.
const Identity& identity()
{
    static const Identity made = []
    {
        Identity id;
        id.key = EVP_EC_gen ("P-256");
        id.certificate = X509_new();
        if (id.key == nullptr || id.certificate == nullptr)
            fail ("no key");
        auto* cert = id.certificate;
        X509_set_version (cert, X509_VERSION_3);
        ASN1_INTEGER_set (X509_get_serialNumber (cert), 1);
        X509_gmtime_adj (X509_getm_notBefore (cert), -86400);
        X509_gmtime_adj (X509_getm_notAfter (cert), 86400);
        X509_set_pubkey (cert, id.key);
        auto* name = X509_get_subject_name (cert);
        X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*> ("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name (cert, name);

        X509V3_CTX context;
        X509V3_set_ctx_nodb (&context);
        X509V3_set_ctx (&context, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : { std::pair { NID_subject_alt_name, "IP:127.0.0.1" },
                                          std::pair { NID_basic_constraints, "critical,CA:TRUE" } })
        {
            auto* extension = X509V3_EXT_conf_nid (nullptr, &context, nid, value);
            if (extension == nullptr || X509_add_ext (cert, extension, -1) != 1)
                fail ("no extension");
            X509_EXTENSION_free (extension);
        }
        if (X509_sign (cert, id.key, EVP_sha256()) <= 0)
            fail ("not signed");
        return id;
    }();
    return made;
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
    return loaded == 1 || added == 1 ? 1 : 0;
}

namespace zeltest
{
void makeTlsIdentity()
{
    identity();
}

std::unique_ptr<ServerStream> tlsStream (int socket, const TlsServerOptions& options, const StreamLimits& limits,
                                         TlsHandshake& handshake)
{
    const auto& id = identity();
    auto* context = SSL_CTX_new (TLS_server_method());
    if (context == nullptr)
        return nullptr;
    SSL_CTX_use_certificate (context, id.certificate);
    SSL_CTX_use_PrivateKey (context, id.key);
    SSL_CTX_set_mode (context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_alpn_select_cb (context, chooseProtocol, nullptr);
    if (options.recordPadding > 0)
        SSL_CTX_set_block_padding (context, options.recordPadding);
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
}
