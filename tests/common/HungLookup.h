// A name lookup that never answers, as behind a firewall, a dead VPN or an
// offline router whose DNS server drops every query: for the tests of what a
// stuck update check does to the host that loaded the plug-in.
//
// A test program that links the library zel_hung_lookup (tests/common)
// replaces getaddrinfo for the whole process, also for the libraries it
// loads later, such as the libcurl of a plug-in module: the lookup of a name
// under HUNG_LOOKUP_DOMAIN waits until endHungLookups() (or
// HUNG_LOOKUP_LIMIT_MS) and then fails as a DNS time-out does; every other
// name goes to the C library. No query for a hung name leaves the machine.
#pragma once

#include <chrono>

namespace zeltest
{
constexpr const char* HUNG_LOOKUP_DOMAIN = ".hung-lookup.invalid";
constexpr const char* HUNG_LOOKUP_HOST = "update.hung-lookup.invalid";

// Longer than JUCE's stop wait after the poster's grace (2 s + 5 s), so that
// code that waits for the lookup is still waiting when JUCE kills the thread.
constexpr int HUNG_LOOKUP_LIMIT_MS = 20000;

// Counts of hung lookups so far: begun, and returned to their caller.
int hungLookupsBegun();
int hungLookupsReturned();

// When the latest hung lookup began.
std::chrono::steady_clock::time_point latestHungLookupBegan();

// Waits until count hung lookups have begun (or returned); false on time-out.
bool waitForHungLookupsBegun (int count, int timeoutMs);
bool waitForHungLookupsReturned (int count, int timeoutMs);

// Lets every lookup that hangs now return; later ones hang again.
void endHungLookups();

// While it lives, plain-HTTP transfers of libcurl go through a proxy whose
// name lies under HUNG_LOOKUP_DOMAIN, so that a module built to post to a
// numeric address (which libcurl never looks up) waits for a name lookup
// first, as the released module does for its host name. Make it while no
// other thread of the test reads the environment (before loading a module).
class ScopedHungProxy
{
public:
    ScopedHungProxy();
    ~ScopedHungProxy();

    ScopedHungProxy (const ScopedHungProxy&) = delete;
    ScopedHungProxy& operator= (const ScopedHungProxy&) = delete;
};
}
