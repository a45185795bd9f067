// The AAX module while its update check's thread is let go and outlives the
// module's unload, as on a machine that does not let that thread run.
// Registration describes the plug-in through a processor of its own, the
// module's first: it posts the update check and is destroyed at once, which
// lets the thread go when its transfer cannot hear the cancel in time.
#include "Host.h"
#include "Module.h"
#include "HangWatchdog.h"
#include "HeldTransfers.h"
#include "InChildProcess.h"
#include "SharedLibraryInspection.h"
#include "ThreadState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace aaxhost;

namespace
{
const std::string kModulePath = ZEL_AAX_MODULE;
}

TEST (AaxLetGo, AThreadLetGoKeepsTheModuleMappedUntilItEndsAndTheHostLivesOn)
{
    // The transfer is held where it cannot hear the cancel, so the release of
    // the describing instance lets its thread go after the grace and the
    // cancel wait. The host shuts the module down and unloads it at once, as
    // plug-in scanners do; only then does the thread go on, in the module's
    // code. In a child process: a module unmapped under the thread takes the
    // process down.
    ASSERT_FALSE (zeltest::isMapped (kModulePath));

    zeltest::expectPassesInAChildProcess ([]
    {
        zeltest::HangWatchdog watchdog ("the update check's let-go thread");
        std::optional<zeltest::HeldTransfers> hold (std::in_place);
        pid_t thread = 0;
        {
            Module module (kModulePath);
            ASSERT_TRUE (module.isLoaded()) << module.error();
            Host host;
            ASSERT_EQ (module.startup (host.hostUnknown()), 0);

            void* handOff = nullptr;
            ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &handOff), 0);
            ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (0)) << "the describing instance's update check was not held";
            thread = zeltest::HeldTransfers::latestHeldThread();
            const auto posters = zeltest::threadsNamed ("Http poster");
            ASSERT_TRUE (std::find (posters.begin(), posters.end(), thread) != posters.end())
                << "the transfer held is not the update check's, or its thread was not let go";

            if (Facet* given = asFacet (handOff))
                given->owner->release();
            EXPECT_EQ (module.canUnloadNow (nullptr), 0);
            EXPECT_EQ (module.shutdown (nullptr), 0);
        }

        EXPECT_TRUE (zeltest::isMapped (kModulePath)) << "the module was unmapped while its let-go thread still runs its code";
        hold.reset();
        EXPECT_TRUE (zeltest::eventually ([thread] { return ! zeltest::threadRuns (thread); }, 10000))
            << "the let-go thread did not end";
    });
}
