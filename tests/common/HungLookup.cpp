/*
 * Replaces getaddrinfo for the whole process. A name on the test's list is answered from that
 * list. A name under HUNG_LOOKUP_DOMAIN blocks on a shared condition variable until endHungLookups
 * raises the generation or the limit passes, and then fails. Any other name goes to the next
 * getaddrinfo in link order. One mutex guards the counters, which the waiting functions watch.
 * ScopedHungProxy saves the proxy variables, points libcurl at a proxy whose name hangs, and puts
 * the variables back on destruction.
 */
#include "HungLookup.h"
#include "ListedNames.h"

#include <dlfcn.h>
#include <netdb.h>
#include <strings.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace
{
// The one condition variable is notified on every change to begun, returned or generation, so both
// the hung lookups and the callers of waitForCount wake on it.
struct Lookups
{
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    int returned = 0;
    unsigned generation = 0;   // raised by endHungLookups
    std::chrono::steady_clock::time_point latestBegan;
};

// Never destroyed: a lookup may still be waiting when the process exits.
Lookups& lookups()
{
    static auto* l = new Lookups;
    return *l;
}

bool isHungName (const char* node)
{
    if (node == nullptr)
        return false;
    const auto length = std::strlen (node);
    const auto domain = std::strlen (zeltest::HUNG_LOOKUP_DOMAIN);
    // The name must be longer than the domain, so the bare domain itself goes to the C library;
    // the suffix is compared ignoring case, so "update.hung-lookup.invalid" matches from its sixth
    // character on.
    return length > domain && strcasecmp (node + length - domain, zeltest::HUNG_LOOKUP_DOMAIN) == 0;
}

// A pointer to member lets one function wait on begun or on returned; the predicate is checked
// before the first wait, so a target reached before the call gives true at once.
bool waitForCount (int Lookups::*count, int target, int timeoutMs)
{
    auto& l = lookups();
    std::unique_lock<std::mutex> lock (l.mutex);
    return l.changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return l.*count >= target; });
}

void restore (const char* name, const char* value)
{
    if (value != nullptr)
        setenv (name, value, 1);
    else
        unsetenv (name);
}

const char* const proxyVariables[] = { "http_proxy", "no_proxy", "NO_PROXY" };
char* savedProxyVariables[3] = {};
}

// Exported from the test program (see tests/common/CMakeLists.txt), so that
// every library of the process binds to it instead of the C library's. It
// also answers for the names a test lists (ListedNames.h).
extern "C" __attribute__ ((visibility ("default")))
int getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    int listed = 0;
    // Listed names come first, so a listed name under the hung domain resolves instead of hanging.
    if (zeltest::lookUpListedName (node, service, hints, result, listed))
        return listed;
    if (! isHungName (node))
    {
        using Lookup = int (*) (const char*, const char*, const struct addrinfo*, struct addrinfo**);
        // RTLD_NEXT finds the getaddrinfo that comes after this one in lookup order; it is
        // resolved once, by the thread-safe initialisation of a static.
        static const auto next = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "getaddrinfo"));
        return next != nullptr ? next (node, service, hints, result) : EAI_FAIL;
    }

    auto& l = lookups();
    std::unique_lock<std::mutex> lock (l.mutex);
    ++l.begun;
    l.latestBegan = std::chrono::steady_clock::now();
    // The generation is taken before the wait, so endHungLookups releases only the lookups already
    // waiting; one that begins afterwards takes the new value and hangs again.
    const auto generation = l.generation;
    l.changed.notify_all();
    // Whether it was released or reached HUNG_LOOKUP_LIMIT_MS, the lookup answers EAI_AGAIN, the
    // temporary failure a DNS time-out gives, and result is left untouched.
    l.changed.wait_for (lock, std::chrono::milliseconds (zeltest::HUNG_LOOKUP_LIMIT_MS),
                        [&] { return l.generation != generation; });
    ++l.returned;
    l.changed.notify_all();
    return EAI_AGAIN;
}

namespace zeltest
{
int hungLookupsBegun()
{
    std::lock_guard<std::mutex> lock (lookups().mutex);
    return lookups().begun;
}

int hungLookupsReturned()
{
    std::lock_guard<std::mutex> lock (lookups().mutex);
    return lookups().returned;
}

std::chrono::steady_clock::time_point latestHungLookupBegan()
{
    std::lock_guard<std::mutex> lock (lookups().mutex);
    return lookups().latestBegan;
}

bool waitForHungLookupsBegun (int count, int timeoutMs) { return waitForCount (&Lookups::begun, count, timeoutMs); }
bool waitForHungLookupsReturned (int count, int timeoutMs) { return waitForCount (&Lookups::returned, count, timeoutMs); }

void endHungLookups()
{
    auto& l = lookups();
    std::lock_guard<std::mutex> lock (l.mutex);
    // Only the change matters, not the value; the counter is unsigned, so it wraps without
    // undefined behaviour.
    ++l.generation;
    l.changed.notify_all();
}

ScopedHungProxy::ScopedHungProxy()
{
    for (size_t i = 0; i < std::size (proxyVariables); ++i)
    {
        const char* value = std::getenv (proxyVariables[i]);
        // The value is copied because setenv below may invalidate the pointer getenv returned; a
        // null entry means the variable was unset.
        savedProxyVariables[i] = value != nullptr ? strdup (value) : nullptr;
    }
    const std::string proxy = std::string ("http://proxy") + HUNG_LOOKUP_DOMAIN + ":3128";
    setenv ("http_proxy", proxy.c_str(), 1);
    // Both spellings are cleared, since a matching no_proxy entry makes libcurl bypass the proxy.
    unsetenv ("no_proxy");
    unsetenv ("NO_PROXY");
}

ScopedHungProxy::~ScopedHungProxy()
{
    for (size_t i = 0; i < std::size (proxyVariables); ++i)
    {
        restore (proxyVariables[i], savedProxyVariables[i]);
        // An unset variable left a null entry here, and freeing null does nothing.
        std::free (savedProxyVariables[i]);
        savedProxyVariables[i] = nullptr;
    }
}
}
