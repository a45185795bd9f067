// The AAX module's life in a host process: the only symbols a host can bind
// to, start-up and shut-down again and again, the order in which shut-down
// takes the module apart, and unloading that really unmaps it, after which it
// loads and works again.
#include "Host.h"
#include "Instance.h"
#include "Module.h"
#include "SharedLibraryInspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

using namespace aaxhost;

namespace
{
const std::string kModulePath = ZEL_AAX_MODULE;
constexpr uint32_t kJuceChunk = 0x6A756365;   // 'juce'

// The name of the module's JUCE message thread.
const std::string kMessageThread = "AAX messages";

bool messageThreadRuns()
{
    const auto names = zeltest::threadNames();
    return std::find (names.begin(), names.end(), kMessageThread) != names.end();
}

// One pass of what a host does with the module between start-up and
// shut-down: register, create an instance, change, save and process it,
// release it.
void useOnce (Module& module)
{
    Host host;
    ASSERT_EQ (module.startup (host.hostUnknown()), 0);
    void* handOff = nullptr;
    ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &handOff), 0);
    ASSERT_EQ (host.description().effects.size(), 1u);
    {
        Instance fx (host, host.description().effects.front());
        ASSERT_TRUE (fx.valid());
        ASSERT_EQ (fx.initialize(), 0);
        EXPECT_EQ (fx.count(), 36);
        EXPECT_EQ (fx.apply ("WetMix", 0.25), 0);
        EXPECT_DOUBLE_EQ (fx.value ("WetMix"), 0.25);

        std::vector<uint8_t> state;
        EXPECT_EQ (fx.fillChunk (kJuceChunk, state), 0);
        EXPECT_GT (Instance::chunkData (state).size(), 0u);

        std::vector<std::vector<float>> audio (2, std::vector<float> (1024, 0.25f));
        fx.process (audio);
    }

    if (Facet* given = asFacet (handOff))
        given->owner->release();

    EXPECT_EQ (module.canUnloadNow (nullptr), 0);
    EXPECT_EQ (module.shutdown (nullptr), 0);

    std::string report;
    EXPECT_TRUE (host.referencesBalanced (&report)) << report;
}
} // namespace

TEST (AaxModuleLifecycle, ExportsOnlyTheSevenEntryPointsAndNoneAsUnique)
{
    const std::set<std::string> entryPoints { "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory",
                                              "ACFCanUnloadNow", "ACFStartup", "ACFShutdown", "ACFGetSDKVersion" };
    std::set<std::string> exported;

    for (const auto& symbol : zeltest::exportedSymbols (kModulePath))
    {
        exported.insert (symbol.name);
        EXPECT_NE (symbol.binding, (unsigned) STB_GNU_UNIQUE) << symbol.name << " would keep the module loaded for good";
    }

    EXPECT_EQ (exported, entryPoints);
}

TEST (AaxModuleLifecycle, StartsUpAndShutsDownAgainAndAgainInOneProcess)
{
    Module module (kModulePath);
    ASSERT_TRUE (module.isLoaded()) << module.error();
    const auto threadsBefore = zeltest::threadNames().size();

    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE ("pass " + std::to_string (pass));
        useOnce (module);
        EXPECT_TRUE (zeltest::eventually ([&] { return zeltest::threadNames().size() == threadsBefore; }))
            << "every thread of the pass has ended";
        EXPECT_FALSE (messageThreadRuns());
    }
}

TEST (AaxModuleLifecycle, StartupWithoutAHostLeavesNoThreadBehind)
{
    Module module (kModulePath);
    ASSERT_TRUE (module.isLoaded()) << module.error();
    const auto threadsBefore = zeltest::threadNames().size();

    EXPECT_EQ (module.startup (nullptr), 0);
    EXPECT_TRUE (messageThreadRuns());
    EXPECT_EQ (module.shutdown (nullptr), 0);

    EXPECT_TRUE (zeltest::eventually ([&] { return zeltest::threadNames().size() == threadsBefore; }));
    EXPECT_FALSE (messageThreadRuns());
}

// Work on the message thread may trace until the thread has stopped, so the
// host services go only after it.
TEST (AaxModuleLifecycle, ShutdownStopsTheMessageThreadBeforeItLetsGoOfTheHostServices)
{
    for (bool nullStartup : { false, true })
    {
        SCOPED_TRACE (nullStartup ? "removed by a start-up without a host" : "removed by shut-down");
        Module module (kModulePath);
        ASSERT_TRUE (module.isLoaded()) << module.error();
        Host host;
        ASSERT_EQ (module.startup (host.hostUnknown()), 0);

        // One host object for each interface version the wrapper holds.
        const auto services = host.entities ("host services");
        ASSERT_FALSE (services.empty());
        int releases = 0, releasesWhileThreadRan = 0;

        for (Entity* entity : services)
            entity->onRelease = [&] (Entity&) {
                ++releases;
                releasesWhileThreadRan += messageThreadRuns() ? 1 : 0;
            };

        EXPECT_EQ (nullStartup ? module.startup (nullptr) : module.shutdown (nullptr), 0);

        for (Entity* entity : services)
            entity->onRelease = nullptr;

        EXPECT_EQ (releases, (int) services.size());
        EXPECT_EQ (releasesWhileThreadRan, 0);
        EXPECT_TRUE (zeltest::eventually ([] { return ! messageThreadRuns(); }));
        module.shutdown (nullptr);
        EXPECT_TRUE (host.referencesBalanced());
    }
}

TEST (AaxModuleLifecycle, UnloadsCompletelyAndWorksAgainAfterTheNextLoad)
{
    std::optional<Module> module;

    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE ("load " + std::to_string (load));
        module.emplace (kModulePath);
        ASSERT_TRUE (module->isLoaded()) << module->error();
        EXPECT_TRUE (zeltest::isMapped (kModulePath));

        useOnce (*module);

        module.reset();
        EXPECT_FALSE (zeltest::isMapped (kModulePath)) << "the module stayed mapped after it was unloaded";
        EXPECT_TRUE (zeltest::eventually ([] { return ! messageThreadRuns(); }));
    }
}
