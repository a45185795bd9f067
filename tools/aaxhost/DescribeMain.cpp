// Loads an AAX module into the test host, registers it and prints the description
// the host received: zel_aax_describe "<module.so>"
#include "Host.h"
#include "Module.h"

#include <cstdio>

using namespace aaxhost;

// The exit status is 2 for wrong usage, 1 when the module cannot load or registration returns
// nonzero, and 0 otherwise.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <AAX module>\n", argv[0]);
        return 2;
    }

    Module module (argv[1]);

    // The module's entry points are called below, so a module that loaded but lacks them stops
    // here with its error text.
    if (! module.isLoaded() || ! module.hasEntryPoints())
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], module.error().c_str());
        return 1;
    }

    uint64_t version = 0;
    module.getSDKVersion (&version);
    std::printf ("SDK version 0x%016llx\n", static_cast<unsigned long long> (version));

    int32_t result = 0;
    {
        // The host lives in this block so that its entities are destroyed before the module is
        // asked whether it can unload.
        Host host;
        module.startup (host.hostUnknown());
        void* handOff = nullptr;
        result = module.registerPlugin (host.hostUnknown(), &handOff);

        // When registration hands back a host object, one reference is released on its owning
        // entity before shutdown, because the reference counts are checked below.
        if (Facet* facet = asFacet (handOff))
            facet->owner->release();

        module.shutdown (nullptr);
        std::printf ("registration result %d\n", result);

        for (const auto& call : host.description().collectionCalls)
            std::printf ("collection: %s\n", call.c_str());

        for (const auto& effect : host.description().effects)
        {
            std::printf ("effect %s\n", effect.identifier.c_str());

            for (const auto& name : effect.names)
                std::printf ("  name \"%s\"\n", name.c_str());

            for (auto category : effect.categories)
                std::printf ("  category 0x%x\n", category);

            for (const auto& creator : effect.creators)
                std::printf ("  creator kind %d\n", creator.second);

            for (const auto& meter : effect.meters)
                std::printf ("  meter 0x%08x \"%s\"\n", meter.id, meter.name.c_str());

            for (const auto& component : effect.components)
            {
                // Properties 51 and 52 are printed first as the component's in and out values, or
                // as 0 when the map lacks them.
                std::printf ("  component in 0x%08x out 0x%08x\n", component.properties.count (51) ? component.properties.at (51) : 0,
                             component.properties.count (52) ? component.properties.at (52) : 0);

                for (const auto& field : component.fields)
                    std::printf ("    field %s\n", field.c_str());

                for (const auto& [id, value] : component.properties)
                    std::printf ("    property %d = 0x%08x\n", id, static_cast<uint32_t> (value));

                std::printf ("    native process procedures %zu\n", component.nativeProcs.size());
            }
        }

        for (const auto& trace : host.traces)
            std::printf ("trace 0x%08x %s\n", trace.priority, trace.text.c_str());

        // report collects one line for each entity whose count differs from what the host expects,
        // and stays empty when the counts balance.
        std::string report;
        std::printf ("references %s\n%s", host.referencesBalanced (&report) ? "balanced" : "NOT balanced", report.c_str());
    }

    std::printf ("ACFCanUnloadNow %d\n", module.canUnloadNow (nullptr));
    // The exit status follows only the registration result, not the reference balance.
    return result == 0 ? 0 : 1;
}
