#pragma once

#include <curl/curl.h>
#include <sys/types.h>

#include <cstddef>
#include <vector>

struct ssl_st;

/*  The connections of one HTTP exchange: the rules they are made under, and
    what they may bring.

    Everything read off a connection is counted as it crosses the wire: on
    plain HTTP what curl reads before decoding it (the reply's lines and the
    body with its chunk framing), over TLS every record whole, as its header
    gives its length, padding included, before the record itself is read.
    What curl decrypts from the records is not counted again. A TLS server
    may also bring at most HTTP_EXCHANGE_MAX_TLS_POST_HANDSHAKE_MESSAGES
    handshake messages after its handshake.

    Once either passes its cap, every connection is cut at once, inside the
    call of curl that is reading: curl goes on reading for up to 100 buffers
    in one call and OpenSSL whole records, and nothing else stops them there.
    A cut makes the connection read as closed; the descriptor stays valid
    and curl closes it as usual. It acts only on a descriptor that is still
    the very socket this exchange opened: curl closes some connection
    attempts (the loser of a race between two addresses, an address given
    up) without telling, and the host may already have its own file open
    under that number.

    TLS uses key exchanges over fixed elliptic curves only (ECDHE suites on
    TLS 1.2; X25519, P-256 and P-384), so that no server can choose a
    finite-field group whose size or shape makes one call of curl run for a
    second. */
namespace zel
{
class HttpConnections
{
public:
    HttpConnections() = default;

    // Sets the connection rules and the callbacks that count on easy, whose
    // connections this object must outlive. False when one could not be set.
    bool applyTo (CURL* easy);

    // True once a connection brought more than it may: the connections are
    // cut and the transfer is over, as a reply that is too long.
    bool passedALimit() const { return limitPassed; }

    HttpConnections (const HttpConnections&) = delete;
    HttpConnections& operator= (const HttpConnections&) = delete;

private:
    // A socket as it was when it was opened: its number may outlive it.
    struct OpenSocket
    {
        curl_socket_t number;
        dev_t device;
        ino_t inode;
    };

    static curl_socket_t openSocket (void* self, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocket (void* self, curl_socket_t socket);
    static int countPlainBytes (CURL*, curl_infotype type, char* data, size_t bytes, void* self);
    static CURLcode prepareTls (CURL*, void* sslContext, void* self);
    static void countTlsMessage (int writing, int version, int contentType, const void* data, size_t bytes, ssl_st*, void* self);

    void countReceived (size_t bytes);
    void passLimit();
    bool isStillOurs (const OpenSocket& socket) const;
    void cutConnections();

    std::vector<OpenSocket> sockets;   // this transfer's connections, as far as curl has told
    size_t receivedBytes = 0;
    bool overTls = false;              // counted by TLS records from the first one on
    int postHandshakeMessages = 0;
    bool limitPassed = false;
};
}
