#include "HttpConnections.h"
#include "HttpExchange.h"

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zel
{
namespace
{
// What one read takes: once a count passes its cap the connection is cut,
// so this is the most a plain transfer reads past it.
constexpr long READ_BUFFER_BYTES = 1024;
// A TLS record's header: its content type, the protocol's version, and the
// length of the record that follows.
constexpr size_t TLS_RECORD_HEADER_BYTES = 5;
// TLS 1.2 suites: ephemeral elliptic-curve key exchange only, authenticated.
constexpr const char* TLS12_CIPHERS = "ECDHE+AESGCM:ECDHE+CHACHA20:ECDHE+AES:!aNULL";
// Every public web server offers one of these.
constexpr const char* TLS_GROUPS = "X25519:P-256:P-384";

// The handshake messages a server may send once its handshake is over.
bool isPostHandshakeMessage (unsigned char type)
{
    return type == SSL3_MT_NEWSESSION_TICKET || type == SSL3_MT_KEY_UPDATE || type == SSL3_MT_HELLO_REQUEST;
}

// The rest of this file hands OpenSSL's objects to OpenSSL's functions; that
// is only sound when curl speaks TLS through the same OpenSSL.
bool curlUsesOpenSsl()
{
    const auto* info = curl_version_info (CURLVERSION_NOW);
    return info != nullptr && info->ssl_version != nullptr && std::strncmp (info->ssl_version, "OpenSSL/", 8) == 0;
}
}

bool HttpConnections::applyTo (CURL* easy)
{
    // Without a say in TLS the exchange speaks plain HTTP alone.
    const bool tls = curlUsesOpenSsl();
    return curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, tls ? "http,https" : "http") == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, READ_BUFFER_BYTES) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_OPENSOCKETFUNCTION, openSocket) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_CLOSESOCKETFUNCTION, closeSocket) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK
           // The debug callback is the one place where curl shows every byte
           // it reads; it is called only while verbose, and prints nothing
           // itself.
        && curl_easy_setopt (easy, CURLOPT_DEBUGFUNCTION, countPlainBytes) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_DEBUGDATA, this) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_VERBOSE, 1L) == CURLE_OK
        && (! tls
            || (curl_easy_setopt (easy, CURLOPT_SSL_CIPHER_LIST, TLS12_CIPHERS) == CURLE_OK
                && curl_easy_setopt (easy, CURLOPT_SSL_EC_CURVES, TLS_GROUPS) == CURLE_OK
                && curl_easy_setopt (easy, CURLOPT_SSL_CTX_FUNCTION, prepareTls) == CURLE_OK
                && curl_easy_setopt (easy, CURLOPT_SSL_CTX_DATA, this) == CURLE_OK));
}

// The transfer's own connections, so that they can be cut (see above).
curl_socket_t HttpConnections::openSocket (void* self, curlsocktype purpose, curl_sockaddr* address)
{
    if (purpose != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    auto& connections = *static_cast<HttpConnections*> (self);
    const auto socket = ::socket (address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    struct stat opened {};
    if (socket < 0)
        return CURL_SOCKET_BAD;
    if (fstat (socket, &opened) != 0)
    {
        close (socket);
        return CURL_SOCKET_BAD;
    }

    // Numbers curl closed without telling are someone else's by now.
    auto& sockets = connections.sockets;
    sockets.erase (std::remove_if (sockets.begin(), sockets.end(), [&] (const OpenSocket& s) { return ! connections.isStillOurs (s); }),
                   sockets.end());
    try
    {
        sockets.push_back ({ socket, opened.st_dev, opened.st_ino });
    }
    catch (...)
    {
        // Nothing may unwind through curl; a connection that could not be
        // cut is not made.
        close (socket);
        return CURL_SOCKET_BAD;
    }
    return socket;
}

int HttpConnections::closeSocket (void* self, curl_socket_t socket)
{
    auto& sockets = static_cast<HttpConnections*> (self)->sockets;
    sockets.erase (std::remove_if (sockets.begin(), sockets.end(), [socket] (const OpenSocket& s) { return s.number == socket; }),
                   sockets.end());
    return close (socket);
}

// Over plain HTTP, curl shows what it reads before decoding it only here:
// the replies' lines and the body with its chunk framing (sizes,
// extensions, trailers), none of which reaches the other callbacks whole.
// Over TLS the records are counted instead (countTlsMessage).
int HttpConnections::countPlainBytes (CURL*, curl_infotype type, char*, size_t bytes, void* self)
{
    auto& connections = *static_cast<HttpConnections*> (self);
    if ((type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN) && ! connections.overTls)
        connections.countReceived (bytes);
    return 0;
}

// Called for each new TLS context, before its connection is made.
CURLcode HttpConnections::prepareTls (CURL*, void* sslContext, void* self)
{
    auto* context = static_cast<SSL_CTX*> (sslContext);
    // This replaces curl's own tracing of TLS messages, which tells neither
    // a record's header nor a message's kind for sure.
    SSL_CTX_set_msg_callback (context, countTlsMessage);
    SSL_CTX_set_msg_callback_arg (context, self);
    return CURLE_OK;
}

// OpenSSL reports each record header as it arrives, before the record's body
// is read, and each handshake message once read.
void HttpConnections::countTlsMessage (int writing, int, int contentType, const void* data, size_t bytes, ssl_st*, void* self)
{
    auto& connections = *static_cast<HttpConnections*> (self);
    if (writing != 0 || data == nullptr)
        return;
    const auto* message = static_cast<const unsigned char*> (data);

    if (contentType == SSL3_RT_HEADER && bytes == TLS_RECORD_HEADER_BYTES)
    {
        connections.overTls = true;
        connections.countReceived (TLS_RECORD_HEADER_BYTES + (((size_t) message[3] << 8) | message[4]));
    }
    else if (contentType == SSL3_RT_HANDSHAKE && bytes > 0 && isPostHandshakeMessage (message[0])
             && ++connections.postHandshakeMessages > HTTP_EXCHANGE_MAX_TLS_POST_HANDSHAKE_MESSAGES)
    {
        connections.passLimit();
    }
}

void HttpConnections::countReceived (size_t bytes)
{
    receivedBytes += bytes;
    if (receivedBytes > HTTP_EXCHANGE_MAX_RECEIVED_BYTES)
        passLimit();
}

void HttpConnections::passLimit()
{
    if (limitPassed)
        return;
    limitPassed = true;
    cutConnections();
}

// Only curl can close one of this transfer's sockets, and it does so on
// this thread: a number that still names the file the socket was when it
// was opened is still that socket.
bool HttpConnections::isStillOurs (const OpenSocket& socket) const
{
    struct stat now {};
    return fstat (socket.number, &now) == 0 && S_ISSOCK (now.st_mode) && now.st_dev == socket.device
        && now.st_ino == socket.inode;
}

// Puts one end of a closed socket pair under each connection's number: from
// then on curl and OpenSSL read end-of-file there, and the connection's
// unread bytes are gone with it.
void HttpConnections::cutConnections()
{
    for (const auto& socket : sockets)
    {
        if (! isStillOurs (socket))
            continue;
        int ends[2];
        if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0)
        {
            close (ends[1]);
            if (dup3 (ends[0], socket.number, O_CLOEXEC) < 0)
                shutdown (socket.number, SHUT_RDWR);
            close (ends[0]);
        }
        else
        {
            shutdown (socket.number, SHUT_RDWR);
        }
    }
}
}
