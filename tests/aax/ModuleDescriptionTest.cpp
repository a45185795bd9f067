// The AAX module loaded into the test host: its exports, and the description it
// gives when registered, for a current host and for hosts with older interfaces.
#include "Host.h"
#include "Module.h"

#include <gtest/gtest.h>

#include <set>

using namespace aaxhost;

namespace
{
// Loads the built plug-in module, checks its exported entry points, then registers it into fake
// hosts and compares the description each host records. Each test builds a fresh Host, optionally
// shaped by a HostConfig that sets stem-format answers, withholds interface IDs or drops the
// factory. registerInto then calls startup, registerPlugin and shutdown in that order, and
// afterwards checks that references balance and no objects remain. formatPairs reduces an effect
// to its set of format pairs, so two effects can be compared however their components are ordered.
// The older-host test expects the same names, fields, properties and collection calls whichever
// optional interfaces the host withholds.
constexpr int32_t kMono = 0x00000001;     // stem-format index 0, one channel
constexpr int32_t kStereo = 0x00010002;   // stem-format index 1, two channels

// The module member is built from ZEL_AAX_MODULE before SetUp runs; SetUp stops each test at once
// if loading failed, printing the loader's error.
class AaxModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (module.isLoaded()) << module.error();
    }

    // Registers the plug-in into a host, between start-up and shut-down, and checks
    // that every reference the module took was given back.
    void registerInto (Host& host)
    {
        // Order matters: startup comes before registration, and shutdown comes only after the
        // hand-off has been released, so the balance check below sees the module's final state.
        ASSERT_EQ (module.startup (host.hostUnknown()), 0);
        void* out = nullptr;
        ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &out), 0);
        Facet* handOff = asFacet (out);
        // A null result fails the test here, before owner is dereferenced on the next line.
        ASSERT_NE (handOff, nullptr);
        EXPECT_EQ (handOff->owner->kind, "hand-off");
        // The hand-off reference belongs to the host once it is returned, so the host side
        // releases it here; without this line referencesBalanced would report it.
        handOff->owner->release();
        EXPECT_EQ (module.shutdown (nullptr), 0);

        std::string report;
        EXPECT_TRUE (host.referencesBalanced (&report)) << report;
        // front() would be invalid on an empty vector, but gtest evaluates the streamed message
        // only when the expectation fails, and that happens only when the vector is not empty.
        EXPECT_TRUE (host.unexpected.empty()) << host.unexpected.front();
        // canUnloadNow answers the number of live module objects (3 then 0 in ModuleEntryTest), so
        // 0 means registration left none behind.
        EXPECT_EQ (module.canUnloadNow (nullptr), 0);
    }

    // Builds an ordered set of (property 51, property 52) pairs, one per component, so duplicates
    // collapse and component order is ignored. at() throws std::out_of_range when a component
    // lacks either property, which fails the test.
    static std::set<std::pair<int32_t, int32_t>> formatPairs (const EffectRecord& effect)
    {
        std::set<std::pair<int32_t, int32_t>> pairs;

        for (const auto& component : effect.components)
            pairs.emplace (component.properties.at (51), component.properties.at (52));

        return pairs;
    }

    Module module { ZEL_AAX_MODULE };
};

TEST_F (AaxModule, ExportsTheSevenEntryPoints)
{
    // All seven entry points must resolve by name; the streamed name shows which one was missing.
    for (const char* name : { "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
                              "ACFStartup", "ACFShutdown", "ACFGetSDKVersion" })
        EXPECT_NE (module.symbol (name), nullptr) << name;

    uint64_t version = 0;
    EXPECT_EQ (module.getSDKVersion (&version), 0);
    EXPECT_EQ (version, 0x0000020601345598ull);
    EXPECT_EQ (module.canUnloadNow (nullptr), 0);

    // factory starts non-null, so the check below proves the refused call wrote null; -20009 is
    // the code ModuleEntryTest calls unimplemented.
    void* factory = &version;
    EXPECT_EQ (module.getClassFactory (nullptr, nullptr, nullptr, &factory), -20009);
    EXPECT_EQ (factory, nullptr);
}

TEST_F (AaxModule, RegistrationDescribesTheEffect)
{
    Host host;
    registerInto (host);

    const Description& description = host.description();
    // Compared as an ordered list: the effect is added first, then the manufacturer and both
    // package names, and the package version is set last.
    EXPECT_EQ (description.collectionCalls,
               (std::vector<std::string> { "AddEffect com.tarvexa.zel", "SetManufacturerName Tarvexa",
                                           "AddPackageName Multiband Compressor from Tarvexa", "AddPackageName Tarvexa Zel",
                                           "SetPackageVersion 65797" }));
    ASSERT_EQ (description.effects.size(), 1u);
    const EffectRecord& effect = description.effects[0];

    EXPECT_EQ (effect.identifier, "com.tarvexa.zel");
    ASSERT_FALSE (effect.names.empty());
    EXPECT_EQ (effect.names[0], "Tarvexa Zel");
    EXPECT_EQ (effect.categories, std::vector<uint32_t> { 0x2002 });
    EXPECT_TRUE (effect.meters.empty());
    EXPECT_TRUE (effect.resources.empty());

    // Creators are (function, flag) pairs, and their order is checked as well as their count.
    ASSERT_EQ (effect.creators.size(), 2u);
    EXPECT_NE (effect.creators[0].first, nullptr);
    EXPECT_EQ (effect.creators[0].second, 1) << "the GUI's creation function comes first";
    EXPECT_NE (effect.creators[1].first, nullptr);
    EXPECT_EQ (effect.creators[1].second, 0);

    ASSERT_FALSE (effect.components.empty());
    std::set<int32_t> nativeIDs;

    for (const ComponentRecord& component : effect.components)
    {
        // Every component must record these eight field strings in exactly this order; they are
        // compared literally as the host formats them.
        EXPECT_EQ (component.fields, (std::vector<std::string> { "AudioIn 0", "AudioOut 1", "AudioBufferLength 2",
                                                                 "DataInPort 3 4 1", "PrivateData 4 8 0", "PrivateData 5 4 0",
                                                                 "PrivateData 6 8 0", "PrivateData 7 8 0" }));
        ASSERT_EQ (component.nativeProcs.size(), 1u);
        EXPECT_NE (component.nativeProcs[0], nullptr);

        const auto& p = component.properties;
        EXPECT_EQ (p.at (11), 0x54617678) << "manufacturer Tavx";
        EXPECT_EQ (p.at (12), 0x5A656C66) << "product Zelf";
        EXPECT_EQ (p.at (60), 1);
        EXPECT_EQ (p.at (304), 1);
        EXPECT_EQ (p.at (309), 1);
        // count rather than at, because the property has to be absent, not merely zero.
        EXPECT_EQ (p.count (116), 0u) << "no side-chain input";
        nativeIDs.insert (p.at (13));
        // Only the gap between the two IDs is fixed, so the native ID may differ per component
        // while the audio-suite ID keeps the same offset from it.
        EXPECT_EQ (p.at (14) - p.at (13), 0x6A796161 - 0x6A636161) << "audio-suite ID follows the native one";
    }

    // The set drops duplicates, so equal sizes mean no two components share a native ID.
    EXPECT_EQ (nativeIDs.size(), effect.components.size()) << "one plug-in type ID per pair of formats";

#if ZEL_HAS_PLUGIN_PROCESSOR
    // With the plug-in processor built in, the exact result is known: one name, and only the
    // mono-to-mono and stereo-to-stereo pairs.
    EXPECT_EQ (effect.names, std::vector<std::string> { "Tarvexa Zel" });
    EXPECT_EQ (formatPairs (effect), (std::set<std::pair<int32_t, int32_t>> { { kMono, kMono }, { kStereo, kStereo } }));

    for (const ComponentRecord& component : effect.components)
    {
        // Each pair has its own fixed native ID: mono components get one value, every other
        // component gets the other.
        const int32_t expected = component.properties.at (51) == kMono ? 0x6A636262 : 0x6A636363;
        EXPECT_EQ (component.properties.at (13), expected);
    }
#endif
}

TEST_F (AaxModule, HostFeatureInfoChoosesTheFormats)
{
    HostConfig config;
    config.stemFormatSupport = 4;
    config.stemFormatProperties = { { kMono, 1 }, { kStereo, 2 } };   // mono unsupported, stereo supported
    Host host (config);
    registerInto (host);

    ASSERT_EQ (host.description().effects.size(), 1u);

    // Mono must appear on neither side of any pair; this also holds when no pairs are produced at
    // all, so the exact set is checked below when the processor is built in.
    for (const auto& pair : formatPairs (host.description().effects[0]))
    {
        EXPECT_NE (pair.first, kMono);
        EXPECT_NE (pair.second, kMono);
    }

#if ZEL_HAS_PLUGIN_PROCESSOR
    EXPECT_EQ (formatPairs (host.description().effects[0]), (std::set<std::pair<int32_t, int32_t>> { { kStereo, kStereo } }));
#endif
}

// Older hosts: the same description arrives through the interfaces they do offer.
TEST_F (AaxModule, OlderHostsGetTheSameDescription)
{
    // The reference description comes from a host that withholds nothing.
    Host current;
    registerInto (current);

    // Each older host is named for the group of interface IDs it refuses.
    const std::vector<std::pair<const char*, std::set<Guid>>> olderHosts = {
        { "no V2 or V3 descriptors", { ids::effectDescriptorV2, ids::componentDescriptorV2, ids::componentDescriptorV3 } },
        { "no V2 or V3 property maps", { ids::propertyMapV2, ids::propertyMapV3 } },
        { "no host services V2 or V3", { ids::hostServicesV2, ids::hostServicesV3 } },
        { "no description host", { ids::descriptionHost } },
        { "no host attributes", { ids::hostAttributes } },
    };

    // SCOPED_TRACE tags any failure with the host's name, and a fresh Host per case keeps the
    // reference counts of different cases apart.
    for (const auto& [name, withheld] : olderHosts)
    {
        SCOPED_TRACE (name);
        HostConfig config;
        config.withheld = withheld;
        Host older (config);
        registerInto (older);

        ASSERT_EQ (older.description().effects.size(), 1u);
        // current lives outside the loop and older lives for the whole loop body, so both
        // references stay valid.
        const EffectRecord& a = current.description().effects[0];
        const EffectRecord& b = older.description().effects[0];
        EXPECT_EQ (a.names, b.names);
        EXPECT_EQ (formatPairs (a), formatPairs (b));
        ASSERT_EQ (a.components.size(), b.components.size());

        // Components are compared by index, so their order has to match too, which formatPairs
        // alone would not check.
        for (size_t n = 0; n < a.components.size(); ++n)
        {
            EXPECT_EQ (a.components[n].fields, b.components[n].fields);
            EXPECT_EQ (a.components[n].properties, b.components[n].properties);
        }

        EXPECT_EQ (current.description().collectionCalls, older.description().collectionCalls);
    }
}

TEST_F (AaxModule, FailedRegistrationIsTracedOnlyWhileServicesAreInstalled)
{
    HostConfig config;
    // Withholding the hand-off interface makes registration fail with -20004, both with and
    // without a prior startup.
    config.withheld.insert (ids::collectionHandOff);

    for (const bool started : { true, false })
    {
        SCOPED_TRACE (started ? "started" : "not started");
        Host host (config);

        // In the not-started case no host is installed, so the module has nowhere to send traces,
        // and the list has to stay empty.
        if (started)
            ASSERT_EQ (module.startup (host.hostUnknown()), 0);

        // out starts pointing at config, a non-null value, so the next check proves the failed
        // call wrote null.
        void* out = &config;
        EXPECT_EQ (module.registerPlugin (host.hostUnknown(), &out), -20004);
        EXPECT_EQ (out, nullptr);
        // shutdown returns 0 in both cases, including when startup never ran.
        EXPECT_EQ (module.shutdown (nullptr), 0);

        std::vector<std::string> traces;

        for (const auto& t : host.traces)
            traces.push_back (std::to_string (t.priority) + " " + t.text);

        if (started)
            EXPECT_EQ (traces, (std::vector<std::string> {
                std::to_string (0x04000000) + " AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)",
                std::to_string (0x08000000) + " AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)" }));
        else
            EXPECT_TRUE (traces.empty());

        std::string report;
        EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    }
}

TEST_F (AaxModule, HostWithoutFactoryIsRefusedWithoutHarm)
{
    HostConfig config;
    // Without a factory registration returns -20004, and it must still leave references balanced
    // and no live module objects.
    config.offerFactory = false;
    Host host (config);
    ASSERT_EQ (module.startup (host.hostUnknown()), 0);

    void* out = &config;
    EXPECT_EQ (module.registerPlugin (host.hostUnknown(), &out), -20004);
    EXPECT_EQ (out, nullptr);
    EXPECT_EQ (module.shutdown (nullptr), 0);

    std::string report;
    EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    EXPECT_EQ (module.canUnloadNow (nullptr), 0);
}
} // namespace
