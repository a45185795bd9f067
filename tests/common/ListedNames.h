// Names that resolve to addresses a test lists, in its order, as a host name
// with an IPv6 and an IPv4 address does: for the tests of what a transfer does
// with connection attempts that lose their race or are given up.
//
// The program's own getaddrinfo (HungLookup.cpp, in the same library
// zel_hung_lookup) answers for a listed name, also for the libraries the
// program loads, such as the libcurl of a plug-in module. No query for a
// listed name leaves the machine.
#pragma once

#include <netdb.h>

#include <string>
#include <vector>

namespace zeltest
{
// While it lives, name resolves to the numeric addresses, each with the port
// the caller asks for.
class ScopedListedName
{
public:
    ScopedListedName (std::string name, std::vector<std::string> numericAddresses);
    ~ScopedListedName();

    ScopedListedName (const ScopedListedName&) = delete;
    ScopedListedName& operator= (const ScopedListedName&) = delete;

private:
    std::string name;
};

// For the program's getaddrinfo: true when node is a listed name, with
// getaddrinfo's result in answer.
bool lookUpListedName (const char* node, const char* service, const addrinfo* hints, addrinfo** result, int& answer);
}
