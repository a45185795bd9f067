// The AAX module while its update check is stuck in a name lookup, as on a
// machine whose DNS server never answers. Registration describes the plug-in
// through a processor of its own, the module's first: it posts the update
// check and is destroyed at once, on the module's message thread, which
// every later create and release call of the host waits for.
#include "Host.h"
#include "Instance.h"
#include "Module.h"
#include "HangWatchdog.h"
#include "HungLookup.h"
#include "SharedLibraryInspection.h"
#include "ThreadState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace aaxhost;

namespace
{
const std::string kModulePath = ZEL_AAX_MODULE;
// The poster gives its transfer 2 s of grace, cancels it and waits 0.4 s
// more for its thread. On a busy machine the thread may not get to end in
// that time: it is then let go and keeps the module mapped for the code it
// still runs. Either way the host never waits the 5 s it allows.
constexpr long long kLetGoAfterMs = 2000 + 400;
constexpr long long kReleaseLimitMs = 5000;
}

TEST (AaxHungLookup, TheDescribingInstanceIsLetGoInTimeAndTheModuleUnloadsBeforeTheLookupEnds)
{
    zeltest::ScopedHungProxy hungProxy;
    const auto lookupsBefore = zeltest::hungLookupsBegun();
    ASSERT_FALSE (zeltest::isMapped (kModulePath));
    bool mayBeLetGo = false;

    {
        zeltest::HangWatchdog watchdog ("registering, using and unloading the module");
        Module module (kModulePath);
        ASSERT_TRUE (module.isLoaded()) << module.error();
        Host host;
        ASSERT_EQ (module.startup (host.hostUnknown()), 0);

        void* handOff = nullptr;
        ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &handOff), 0);
        const auto registered = std::chrono::steady_clock::now();
        ASSERT_EQ (zeltest::hungLookupsBegun(), lookupsBefore + 1) << "the update check looked up no name";

        // From the lookup's start, which follows the post at once, to the end
        // of the registration, which destroyed the describing instance.
        const long long releasedMs = std::chrono::duration_cast<std::chrono::milliseconds> (registered - zeltest::latestHungLookupBegan()).count();
        EXPECT_LT (releasedMs, kReleaseLimitMs);
        mayBeLetGo = releasedMs >= kLetGoAfterMs;
        std::printf ("the describing instance was released %lld ms after its lookup began%s\n", releasedMs,
                     mayBeLetGo ? ", its thread perhaps let go" : "");

        {
            // A later instance posts nothing.
            Instance fx (host, host.description().effects.front());
            ASSERT_TRUE (fx.valid());
            EXPECT_EQ (fx.initialize(), 0);
        }

        if (Facet* given = asFacet (handOff))
            given->owner->release();
        EXPECT_EQ (module.canUnloadNow (nullptr), 0);
        EXPECT_EQ (module.shutdown (nullptr), 0);
    }
    if (! mayBeLetGo)
        EXPECT_FALSE (zeltest::isMapped (kModulePath)) << "the module stayed mapped after it was unloaded";

    // The lookup ends now, with the module gone: what runs after it must
    // still be there, until curl's resolver thread (which carries the name of
    // the poster's thread that made it) has ended.
    EXPECT_EQ (zeltest::hungLookupsReturned(), lookupsBefore) << "the lookup ended before the module was unloaded";
    zeltest::endHungLookups();
    ASSERT_TRUE (zeltest::waitForHungLookupsReturned (lookupsBefore + 1, 5000));
    EXPECT_TRUE (zeltest::eventually ([] { return zeltest::threadsNamed ("Http poster").empty(); }, 10000))
        << "the update check's threads did not end";
}
