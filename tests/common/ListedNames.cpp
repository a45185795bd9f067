/*
 * Keeps a process-wide map from listed names to numeric addresses, filled and emptied by the
 * lifetimes of ScopedListedName. lookUpListedName, called by the program's getaddrinfo, copies a
 * name's addresses under the lock. It then resolves each address numerically through the next
 * getaddrinfo and chains the results.
 */
#include "ListedNames.h"

#include <dlfcn.h>

#include <cctype>
#include <map>
#include <mutex>

namespace
{
struct Names
{
    std::mutex mutex;
    std::map<std::string, std::vector<std::string>> addresses;   // by lower-case name
};

// Never destroyed: a lookup may still run while the process exits.
Names& names()
{
    static auto* n = new Names;
    return *n;
}

std::string lowerCase (std::string text)
{
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}

using Lookup = int (*) (const char*, const char*, const addrinfo*, addrinfo**);

Lookup systemLookup()
{
    static const auto next = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "getaddrinfo"));
    return next;
}
}

namespace zeltest
{
ScopedListedName::ScopedListedName (std::string n, std::vector<std::string> numericAddresses) : name (lowerCase (std::move (n)))
{
    const std::lock_guard<std::mutex> lock (names().mutex);
    // A second ScopedListedName for the same name replaces its addresses, and whichever is
    // destroyed first erases the entry for both.
    names().addresses[name] = std::move (numericAddresses);
}

ScopedListedName::~ScopedListedName()
{
    const std::lock_guard<std::mutex> lock (names().mutex);
    names().addresses.erase (name);
}

bool lookUpListedName (const char* node, const char* service, const addrinfo* hints, addrinfo** result, int& answer)
{
    std::vector<std::string> addresses;
    {
        const std::lock_guard<std::mutex> lock (names().mutex);
        // Both the keys and the node are lower-cased, so the match ignores case.
        const auto found = node != nullptr ? names().addresses.find (lowerCase (node)) : names().addresses.end();
        if (found == names().addresses.end())
            return false;
        // The addresses are copied so that the C library is called after the lock is released.
        addresses = found->second;
    }

    // Each numeric address through the C library, the answers chained in the
    // listed order: freeaddrinfo frees them one entry at a time.
    addrinfo numericHints {};
    if (hints != nullptr)
        numericHints = *hints;
    // AI_NUMERICHOST keeps the C library from sending any query, while the caller's family and
    // socket type still filter the answers.
    numericHints.ai_flags |= AI_NUMERICHOST;
    addrinfo* first = nullptr;
    addrinfo** end = &first;
    const auto lookup = systemLookup();
    for (const auto& address : addresses)
    {
        addrinfo* one = nullptr;
        // An address the hints rule out, such as an IPv6 address asked for as AF_INET, is skipped.
        if (lookup == nullptr || lookup (address.c_str(), service, &numericHints, &one) != 0)
            continue;
        *end = one;
        // Walks to the tail, so that the next address's entries (one per socket type, for example)
        // go after all of this one's.
        while (*end != nullptr)
            end = &(*end)->ai_next;
    }
    *result = first;
    // When no address resolves, the name is still answered here with EAI_NONAME, rather than going
    // to DNS.
    answer = first != nullptr ? 0 : EAI_NONAME;
    return true;
}
}
