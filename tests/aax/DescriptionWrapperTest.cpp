// The wrappers used while the plug-in is described: forwarding to the right host
// slot, fallbacks for hosts with older interfaces, and their own logic.
#include "AAX_IDescriptionHost.h"
#include "AAX_IFeatureInfo.h"
#include "AAX_VCollection.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VHostServices.h"
#include "AAX_VPropertyMap.h"
#include "AAX_Errors.h"
#include "AAX_Init.h"
#include "AAX_UIDs.h"
#include "AAX_UIThread.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

using aaxhost::Guid;
using aaxhost::Host;
using aaxhost::HostConfig;
namespace ids = aaxhost::ids;

// Forward declarations only; the creation functions below return pointers to these types without
// needing their definitions.
class AAX_CEffectParameters;
class AAX_IEffectGUI;

namespace
{
// Builds one of each description wrapper over a host. The collection makes the effect descriptor,
// the effect descriptor makes the component descriptor, and the component descriptor makes the
// property map, so the order in the constructor body is required. The raw pointers are not deleted
// here; Collection.DestructionReleasesEverythingItMade expects the collection's destruction to
// release what was made through it.
struct Described
{
    explicit Described (Host& host)
        : collection (asUnknown (host.hostUnknown())),
          services (asUnknown (host.hostUnknown()))
    {
        effect = collection.MakeEffectDescriptor();
        component = effect->MakeComponentDescriptor();
        map = component->MakePropertyMap();
    }

    // Declared before services and so initialized first; both wrap the same host unknown.
    AAX_VCollection collection;
    AAX_VHostServices services;
    AAX_IEffectDescriptor* effect = nullptr;
    AAX_IComponentDescriptor* component = nullptr;
    AAX_IPropertyMap* map = nullptr;
};

// One row per forwarding wrapper operation: its name, and the facet of the host object and the
// slot within it that the operation must reach.
struct ForwardRow
{
    const char* name;
    const char* facet;
    int slot;
    Guid version;       // the host interface version the operation needs
    int32_t fallback;   // the answer without it
    // Runs the operation on a freshly built Described and returns its result. Rows whose operation
    // returns a bool cast it, so false reads as 0.
    std::function<int32_t (Described&)> call;
};

// A process procedure that does nothing; it only gives the tests a valid native procedure to
// register.
void AAX_CALLBACK noProcess (void* const[], const void* const) {}
// Two meter IDs, passed to DeclareMeterField with a count of 2.
const AAX_CTypeID kMeterIDs[] = { 1, 2 };
// Every creation function returns this address, so a test can tell that a creator was reached.
int gPointee = 0;

// Creation functions that say on which thread they ran, one of each type the
// library calls (the effect's, the GUI's) and one of a kind it passes on.
std::thread::id gCreatedOn;
void* AAX_CALLBACK makePointee()
{
    gCreatedOn = std::this_thread::get_id();
    return &gPointee;
}

// Effect-typed creator that returns the same gPointee address; creatorOfKind hands it out as kind
// 0.
AAX_CEffectParameters* AAX_CALLBACK makeEffectPointee()
{
    return static_cast<AAX_CEffectParameters*> (makePointee());
}

// GUI-typed creator that returns the same gPointee address; creatorOfKind hands it out as kind 1.
AAX_IEffectGUI* AAX_CALLBACK makeGUIPointee()
{
    return static_cast<AAX_IEffectGUI*> (makePointee());
}

// Gives the creator for a kind as the untyped pointer that AppendCreator takes: kind 0 gets the
// effect's creator, kind 1 the GUI's, and any other kind the plain one.
void* creatorOfKind (int32_t kind)
{
    switch (kind)
    {
        case 0:  return reinterpret_cast<void*> (&makeEffectPointee);
        case 1:  return reinterpret_cast<void*> (&makeGUIPointee);
        default: return reinterpret_cast<void*> (&makePointee);
    }
}

// Each row's fallback is what the wrapper returns when the host lacks the row's interface version;
// read operations fall back to 0 because they return a bool. The EraseProperty row writes property
// 11 first, so there is something to erase. Two rows share slot 9, so WritePointerProperty is
// checked with both a pointer argument and a text argument.
const ForwardRow kForwardRows[] = {
    { "DeclareEffect", "Collection", 7, ids::collection, -20004, [] (Described& d) { return d.collection.DeclareEffect ("id", d.effect); } },
    { "AssignMakerName", "Collection", 8, ids::collection, -20004, [] (Described& d) { return d.collection.AssignMakerName ("m"); } },
    { "AppendPackageTitle", "Collection", 9, ids::collection, -20004, [] (Described& d) { return d.collection.AppendPackageTitle ("t"); } },
    { "AssignPackageVersion", "Collection", 10, ids::collection, -20004, [] (Described& d) { return d.collection.AssignPackageVersion (3); } },
    { "CollectionPassProperties", "Collection", 11, ids::collection, -20004, [] (Described& d) { return d.collection.PassProperties (d.map); } },

    { "AppendComponent", "EffectDescriptor", 3, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->AppendComponent (d.component); } },
    { "AppendName", "EffectDescriptor", 4, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->AppendName ("n"); } },
    { "AppendCategory", "EffectDescriptor", 5, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->AppendCategory (2); } },
    { "EffectRelay6", "EffectDescriptor", 6, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->RelayV1Slot6 (1, 2); } },
    { "AppendCreator", "EffectDescriptor", 7, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->AppendCreator (creatorOfKind (1), 1); } },
    { "EffectPassProperties", "EffectDescriptor", 8, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->PassProperties (d.map); } },
    { "AppendResource", "EffectDescriptor", 9, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->AppendResource (1, "f"); } },
    { "DescribeMeter", "EffectDescriptor", 10, ids::effectDescriptor, -20004, [] (Described& d) { return d.effect->DescribeMeter (7, "m", nullptr); } },
    { "EffectRelay11", "EffectDescriptor", 11, ids::effectDescriptorV2, -20009, [] (Described& d) { return d.effect->RelayV2Slot11(); } },

    { "ComponentRelay3", "ComponentDescriptor", 3, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->RelayV1Slot3(); } },
    { "ComponentRelay4", "ComponentDescriptor", 4, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->RelayV1Slot4(); } },
    { "DeclareAudioInput", "ComponentDescriptor", 5, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareAudioInput (0); } },
    { "DeclareAudioOutput", "ComponentDescriptor", 6, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareAudioOutput (1); } },
    { "DeclareBufferLength", "ComponentDescriptor", 7, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareBufferLength (2); } },
    { "ComponentRelay8", "ComponentDescriptor", 8, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->RelayV1Slot8(); } },
    { "ComponentRelay9", "ComponentDescriptor", 9, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->RelayV1Slot9(); } },
    { "DeclareSideChainInput", "ComponentDescriptor", 10, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareSideChainInput (7); } },
    { "DeclareDataPort", "ComponentDescriptor", 11, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareDataPort (3, 4, 1); } },
    { "DeclareAuxOutput", "ComponentDescriptor", 12, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareAuxOutput (0, 0x10002, "aux"); } },
    { "DeclarePrivateBlock", "ComponentDescriptor", 13, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclarePrivateBlock (4, 8, 0); } },
    { "ComponentRelay14", "ComponentDescriptor", 14, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->RelayV1Slot14(); } },
    { "ComponentRelay15", "ComponentDescriptor", 15, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->RelayV1Slot15(); } },
    { "RegisterNativeProc", "ComponentDescriptor", 16, ids::componentDescriptor, -20004,
      [] (Described& d) { return d.component->RegisterNativeProc (&noProcess, d.map, nullptr, nullptr, nullptr); } },
    { "RegisterTIProc", "ComponentDescriptor", 17, ids::componentDescriptor, -20004,
      [] (Described& d) { int32_t id = 0; return d.component->RegisterTIProc ("dsp", "proc", d.map, nullptr, nullptr, &id); } },
    { "DeclareMeterField", "ComponentDescriptor", 18, ids::componentDescriptor, -20004, [] (Described& d) { return d.component->DeclareMeterField (6, kMeterIDs, 2); } },
    { "ComponentRelay19", "ComponentDescriptor", 19, ids::componentDescriptorV2, -20009, [] (Described& d) { return d.component->RelayV2Slot19(); } },

    { "ReadProperty", "PropertyMap", 3, ids::propertyMap, 0, [] (Described& d) { int32_t v = 0; return (int32_t) d.map->ReadProperty (11, &v); } },
    { "WriteProperty", "PropertyMap", 4, ids::propertyMap, -20004, [] (Described& d) { return d.map->WriteProperty (11, 5); } },
    { "EraseProperty", "PropertyMap", 5, ids::propertyMap, -20004, [] (Described& d) { d.map->WriteProperty (11, 5); return d.map->EraseProperty (11); } },
    { "MapRelay6", "PropertyMap", 6, ids::propertyMapV2, -20009, [] (Described& d) { return d.map->RelayV2Slot6(); } },
    { "MapRelay7", "PropertyMap", 7, ids::propertyMapV2, 0, [] (Described& d) { return (int32_t) d.map->RelayV2Slot7(); } },
    { "ReadPointerProperty", "PropertyMap", 8, ids::propertyMapV3, 0, [] (Described& d) { const void* p = nullptr; return (int32_t) d.map->ReadPointerProperty (36, &p); } },
    { "WritePointerProperty", "PropertyMap", 9, ids::propertyMapV3, -20009, [] (Described& d) { return d.map->WritePointerProperty (43, static_cast<const void*> (&gPointee)); } },
    { "WritePointerPropertyText", "PropertyMap", 9, ids::propertyMapV3, -20009, [] (Described& d) { return d.map->WritePointerProperty (43, "text"); } },

    { "SendTrace", "HostServices", 4, ids::hostServices, -20004, [] (Described& d) { return d.services.SendTrace (1, "t"); } },
    { "ServicesRelay5", "HostServices", 5, ids::hostServicesV2, -20009, [] (Described& d) { return d.services.RelayV2Slot5(); } },
    { "SendAssertion", "HostServices", 6, ids::hostServicesV3, -20004, [] (Described& d) { return d.services.SendAssertion ("f", 1, "c", 1); } },
};

// Lets GoogleTest print a row by its name instead of its raw bytes.
void PrintTo (const ForwardRow& row, std::ostream* os) { *os << row.name; }

class DescriptionForwarding : public ::testing::TestWithParam<ForwardRow> {};

TEST_P (DescriptionForwarding, ReachesItsHostSlotOrAnswersTheFallback)
{
    const ForwardRow& row = GetParam();

    {
        Host host;
        Described described (host);
        // Counted relative to the count before the call, so calls made while Described was built
        // do not matter.
        const size_t before = countCalls (host, row.facet, row.slot);
        EXPECT_EQ (row.call (described), 0);
        EXPECT_EQ (countCalls (host, row.facet, row.slot), before + 1);
        EXPECT_TRUE (host.unexpected.empty()) << host.unexpected.front();
    }
    {
        HostConfig older;
        // With the row's interface version withheld, the wrapper answers with the fallback itself
        // and never reaches that slot.
        older.withheld.insert (row.version);
        Host host (older);
        Described described (host);
        EXPECT_EQ (row.call (described), row.fallback);
        EXPECT_EQ (countCalls (host, row.facet, row.slot), 0u);
    }
}

// Names each instantiated test after its row.
INSTANTIATE_TEST_SUITE_P (Table, DescriptionForwarding, ::testing::ValuesIn (kForwardRows),
                          [] (const auto& info) { return std::string (info.param.name); });

// The effect's and the GUI's objects are made on the module's UI thread, where
// they are also destroyed: the host gets a function that carries the plug-in's
// own creation function there. Other kinds of function pass unchanged.
TEST (DescriptionWrappers, CreationFunctionsRunOnTheUIThread)
{
    // Filled in by the task runner with the thread the task ran on.
    std::thread::id uiThread;
    // The runner lambda captures nothing, so it reaches uiThread through this static pointer.
    static std::thread::id* ranOn = nullptr;
    ranOn = &uiThread;
    // Each task runs on a new thread that is joined before the runner returns. The runner is
    // therefore synchronous, yet the task runs off the test's thread.
    AAX_InstallUITaskRunner ([] (AAX_UITask task, void* context) {
        std::thread ([&] { *ranOn = std::this_thread::get_id(); task (context); }).join();
    });

    Host host;
    {
        Described d (host);
        // All three kinds are appended, so both the wrapped creators and the passed-through one
        // are checked.
        for (int32_t kind : { 0, 1, 2 })
            EXPECT_EQ (d.effect->AppendCreator (creatorOfKind (kind), kind), 0);

        d.collection.DeclareEffect ("com.tarvexa.zel", d.effect);
    }

    const auto& creators = host.description().effects.at (0).creators;
    ASSERT_EQ (creators.size(), 3u);

    for (int kind : { 0, 1 })
    {
        gCreatedOn = {};
        // For kinds 0 and 1, the host holds a different function, and calling it still returns
        // gPointee. The check also shows that makePointee ran on the runner's thread rather than
        // the test's.
        EXPECT_NE (creators[(size_t) kind].first, creatorOfKind (kind));
        EXPECT_EQ (reinterpret_cast<void* (*) ()> (const_cast<void*> (creators[(size_t) kind].first))(), &gPointee);
        EXPECT_EQ (gCreatedOn, uiThread) << "kind " << kind;
        EXPECT_NE (gCreatedOn, std::this_thread::get_id()) << "kind " << kind;
    }

    // Kind 2 reaches the host as the plug-in's own function.
    EXPECT_EQ (creators[2].first, reinterpret_cast<const void*> (&makePointee));
    // Removes the runner, so later tests run without it.
    AAX_InstallUITaskRunner (nullptr);
}

namespace
{
    // A process procedure that takes a context type of its own, as JUCE's does.
    struct OwnContext { int value; };
    // Context values, in the order processOwnContexts visited them.
    std::vector<int> gProcessed;

    // Walks the instance pointers from begin up to end, recording each context's value.
    void AAX_CALLBACK processOwnContexts (OwnContext* const instancesBegin[], const void* const instancesEnd)
    {
        for (auto* instance = instancesBegin; instance < instancesEnd; ++instance)
            gProcessed.push_back ((*instance)->value);
    }
}

// The host calls every process procedure through one function type; one that
// takes its own context type is reached through a function of the host's type
// that calls it through its own (calling it through another type is undefined).
TEST (DescriptionWrappers, AProcessProcedureOfItsOwnContextTypeIsCalledThroughItsOwnType)
{
    Host host;
    {
        Described d (host);
        // Registers a procedure typed on OwnContext rather than on the host's context type.
        EXPECT_EQ (d.component->AddProcessProc_Native (&processOwnContexts, d.map), 0);
        d.effect->AppendComponent (d.component);
        d.collection.DeclareEffect ("com.tarvexa.zel", d.effect);
    }

    const auto& procedures = host.description().effects.at (0).components.at (0).nativeProcs;
    ASSERT_EQ (procedures.size(), 1u);
    // The host holds a different function, one of the host's own procedure type.
    EXPECT_NE (procedures[0], reinterpret_cast<const void*> (&processOwnContexts));

    OwnContext first { 1 }, second { 2 };
    void* const instances[] = { &first, &second };
    gProcessed.clear();
    // Called the way the host calls it, with two instances, it must reach processOwnContexts with
    // both contexts in order.
    reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (procedures[0])) (instances, instances + 2);
    EXPECT_EQ (gProcessed, (std::vector<int> { 1, 2 }));
}

TEST (DescriptionWrappers, ArgumentsReachTheHostInOrder)
{
    // Every declaration is expected to reach the host with its arguments unchanged and in the
    // order made.
    Host host;
    {
        Described d (host);
        d.component->DeclareDataPort (3, 4, 1);
        d.component->DeclarePrivateBlock (4, 8, 0);
        d.component->DeclareMeterField (6, kMeterIDs, 2);
        d.component->DeclareAuxOutput (0, 0x10002, "aux");
        d.map->WriteProperty (12, 0x5A656C66);
        d.component->RegisterNativeProc (&noProcess, d.map, nullptr, nullptr, nullptr);
        d.effect->AppendName ("Tarvexa Zel");
        d.effect->AppendCreator (creatorOfKind (1), 1);
        d.effect->AppendComponent (d.component);
        d.collection.DeclareEffect ("com.tarvexa.zel", d.effect);
    }

    const auto& effect = host.description().effects.at (0);
    EXPECT_EQ (effect.identifier, "com.tarvexa.zel");
    EXPECT_EQ (effect.names, std::vector<std::string> { "Tarvexa Zel" });
    ASSERT_EQ (effect.creators.size(), 1u);
    EXPECT_EQ (reinterpret_cast<void* (*) ()> (const_cast<void*> (effect.creators[0].first))(), &gPointee);
    EXPECT_EQ (effect.creators[0].second, 1);
    const auto& component = effect.components.at (0);
    // The aux output's 0x10002 shows up in decimal as 65538.
    EXPECT_EQ (component.fields, (std::vector<std::string> { "DataInPort 3 4 1", "PrivateData 4 8 0", "Meters 6 1 2",
                                                             "AuxOutputStem 0 65538 aux" }));
    EXPECT_EQ (component.properties.at (12), 0x5A656C66);
    ASSERT_EQ (component.nativeProcs.size(), 1u);
    EXPECT_EQ (component.nativeProcs[0], reinterpret_cast<const void*> (&noProcess));
    // Every reference the wrappers took on host objects must have been released by the end of the
    // block.
    EXPECT_TRUE (host.referencesBalanced());
}

// One property write: whether the host offers a description host, the property id and value, and
// whether the write is expected to reach the host.
struct FormatRow
{
    bool descriptionHost;
    int32_t id;
    uint32_t value;
    bool forwarded;
};

TEST (PropertyMap, ChannelFormatCheckWithoutDescriptionHost)
{
    // Without a description host, writing (13 << 16) | 9 to ids 51 or 52 is refused with
    // AAX_ERROR_PROPERTY_UNDEFINED and never forwarded. The other listed values on those ids are
    // forwarded, and so are the same value on id 50 and any write when a description host is
    // present.
    const FormatRow rows[] = {
        { false, 51, (13u << 16) | 9u, false },
        { false, 52, (13u << 16) | 9u, false },
        { false, 51, (12u << 16) | 8u, true },
        { false, 51, 0xFFFF0000u, true },
        { false, 52, 0xFF9C0000u, true },
        { false, 50, (13u << 16) | 9u, true },
        { true, 51, (13u << 16) | 9u, true },
    };

    for (const auto& row : rows)
    {
        HostConfig config;

        if (! row.descriptionHost)
            config.withheld.insert (ids::descriptionHost);

        Host host (config);
        {
            Described d (host);
            const AAX_Result result = d.map->WriteProperty (row.id, static_cast<int32_t> (row.value));
            EXPECT_EQ (result, row.forwarded ? AAX_SUCCESS : AAX_ERROR_PROPERTY_UNDEFINED) << row.id << " " << std::hex << row.value;
            EXPECT_EQ (countCalls (host, "PropertyMap", 4), row.forwarded ? 1u : 0u);
        }
        EXPECT_TRUE (host.referencesBalanced());
    }
}

// A host's map may answer true with any non-zero byte; the caller gets a bool
// that holds 0 or 1.
TEST (PropertyMap, HostAnswersReachTheCallerAsZeroOrOne)
{
    // Each answer is installed in slots 3, 7 and 8 of every property map the host made; these back
    // ReadProperty, RelayV2Slot7 and ReadPointerProperty.
    for (uintptr_t answer : { 0u, 1u, 2u, 0x80u, 0xFFu })
    {
        Host host;
        Described d (host);

        for (auto* map : host.entities ("property map"))
            for (int slot : { 3, 7, 8 })
                map->facets.front()->slots[slot] = [answer] (aaxhost::Args&) -> uintptr_t { return answer; };

        int32_t value = 0;
        const void* pointer = nullptr;
        const AAX_CBoolean answers[] = { d.map->ReadProperty (11, &value), d.map->RelayV2Slot7(),
                                         d.map->ReadPointerProperty (36, &pointer) };

        for (const AAX_CBoolean read : answers)
        {
            // The bool's raw byte is copied out, because comparing the bool itself would not
            // reveal a stored value other than 0 or 1.
            uint8_t byte = 0xEE;
            std::memcpy (&byte, &read, 1);
            EXPECT_EQ (byte, answer != 0 ? 1 : 0) << "the host answered " << answer;
        }
    }
}

TEST (PropertyMap, PointerPropertiesStayLocalWithoutV3)
{
    HostConfig config;
    config.withheld.insert (ids::propertyMapV3);
    Host host (config);
    Described d (host);

    int a = 0, b = 0;
    const void* out = &b;
    // A property that was never written reads as false and leaves the output untouched.
    EXPECT_FALSE (d.map->ReadPointerProperty (37, &out));
    EXPECT_EQ (out, &b);

    EXPECT_EQ (d.map->WritePointerProperty (36, static_cast<const void*> (&a)), AAX_SUCCESS);
    EXPECT_TRUE (d.map->ReadPointerProperty (36, &out));
    EXPECT_EQ (out, &a);

    EXPECT_EQ (d.map->WritePointerProperty (42, "dsp"), AAX_SUCCESS);
    EXPECT_TRUE (d.map->ReadPointerProperty (42, &out));
    EXPECT_STREQ (static_cast<const char*> (out), "dsp");

    EXPECT_EQ (d.map->WritePointerProperty (43, static_cast<const void*> (&a)), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (d.map->WritePointerProperty (35, "x"), AAX_ERROR_UNIMPLEMENTED);
    // A null output is refused.
    EXPECT_FALSE (d.map->ReadPointerProperty (36, nullptr));
    EXPECT_EQ (countCalls (host, "PropertyMap", 8) + countCalls (host, "PropertyMap", 9), 0u);
}

TEST (PropertyMap, UnderlyingUnknownIsTheNewestVersion)
{
    Host host;
    Described d (host);
    aaxhost::Facet* facet = aaxhost::asFacet (d.map->UnderlyingUnknown());
    ASSERT_NE (facet, nullptr);
    EXPECT_EQ (facet->owner->kind, "property map");
    EXPECT_EQ (AAX_UnderlyingUnknownOf (nullptr), nullptr);
}

TEST (ComponentDescriptor, CopyPropertyMapCopiesIDs10To401IntegersFirst)
{
    Host host;
    Described d (host);
    int pointee = 0;

    for (int32_t id : { 9, 10, 401, 402 })
        d.map->WriteProperty (id, id * 2);

    d.map->WritePointerProperty (40, static_cast<const void*> (&pointee));
    d.map->WriteProperty (40, 7);
    d.map->WritePointerProperty (41, static_cast<const void*> (&pointee));

    AAX_IPropertyMap* copy = d.component->CopyPropertyMap (*d.map);
    ASSERT_NE (copy, nullptr);
    aaxhost::Entity& copied = *aaxhost::asFacet (copy->UnderlyingUnknown())->owner;

    EXPECT_EQ (copied.properties, (std::map<int32_t, int32_t> { { 10, 20 }, { 40, 7 }, { 401, 802 } }));
    EXPECT_EQ (copied.pointerProperties, (std::map<int32_t, const void*> { { 41, &pointee } }));
}

// One RegisterProcs case without the version-3 component interface. capacity is the length passed
// for procIDs; result and nativeRegistrations are the expected return value and number of native
// registrations.
struct ProcsRow
{
    const char* name;
    std::vector<int32_t> present;   // integer properties in the map
    bool nativeProc;                // pointer property 36 present
    uint32_t capacity;
    AAX_Result result;
    size_t nativeRegistrations;
    std::vector<int32_t> written;   // procedure IDs written (0 marks the end)
};

TEST (ComponentDescriptor, ManuallyAddProcessProcsWithoutV3)
{
    // The written IDs end with a 0, which needs room in procIDs. With capacity 1 the native
    // procedure is still registered, but the call reports a buffer overflow and writes nothing,
    // leaving every entry at -1; capacity 2 gives 1 then 0. With no procedure properties only the
    // 0 is written, and native plus property 15 gives 1, 2, 0.
    const ProcsRow rows[] = {
        { "NativeCapacity1", { 13 }, true, 1, AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, 1, {} },
        { "NativeCapacity2", { 13 }, true, 2, AAX_SUCCESS, 1, { 1, 0 } },
        { "AudioSuiteOnly", { 14 }, true, 2, AAX_SUCCESS, 1, { 1, 0 } },
        { "Nothing", {}, false, 1, AAX_SUCCESS, 0, { 0 } },
        { "NativeAndDSP", { 13, 15 }, true, 3, AAX_SUCCESS, 1, { 1, 2, 0 } },
    };

    for (const auto& row : rows)
    {
        HostConfig config;
        config.withheld.insert (ids::componentDescriptorV3);
        Host host (config);
        // Host services are installed so that the wrapper's traces are collected in host.traces;
        // they are removed before the traces are checked.
        AAX_InstallHostServices (asUnknown (host.hostUnknown()));
        {
            Described d (host);

            for (int32_t id : row.present)
                d.map->WriteProperty (id, 1);

            if (row.nativeProc)
                d.map->WritePointerProperty (36, reinterpret_cast<const void*> (&noProcess));

            if (std::find (row.present.begin(), row.present.end(), 15) != row.present.end())
            {
                d.map->WritePointerProperty (39, "dsp.dll");
                d.map->WritePointerProperty (40, "Process");
            }

            // Seeded with -1, so entries the call does not write stay visible.
            int32_t procIDs[4] = { -1, -1, -1, -1 };
            EXPECT_EQ (d.component->RegisterProcs (d.map, procIDs, row.capacity), row.result) << row.name;
            EXPECT_EQ (countCalls (host, "ComponentDescriptor", 16), row.nativeRegistrations) << row.name;

            for (size_t n = 0; n < 4; ++n)
                EXPECT_EQ (procIDs[n], n < row.written.size() ? row.written[n] : -1) << row.name << " index " << n;
        }
        AAX_RemoveHostServices();
        // A fully described case produces no trace.
        EXPECT_TRUE (host.traces.empty()) << row.name << ": " << host.traces.front().text;
        EXPECT_TRUE (host.referencesBalanced()) << row.name;
    }
}

TEST (ComponentDescriptor, ManuallyAddProcessProcsTracesMissingProceduresAndDropsBufferLength)
{
    HostConfig config;
    config.withheld.insert (ids::componentDescriptorV3);
    Host host (config);
    AAX_InstallHostServices (asUnknown (host.hostUnknown()));
    {
        Described d (host);
        // Properties 13 and 15 are set without the procedure pointers 36, 39 and 40, and the
        // buffer length 54 is set as well.
        d.map->WriteProperty (13, 1);
        d.map->WriteProperty (15, 1);
        d.map->WriteProperty (54, 512);
        int32_t procIDs[3] = {};
        EXPECT_EQ (d.component->RegisterProcs (d.map, procIDs, 3), AAX_SUCCESS);

        const auto native = host.callsTo ("ComponentDescriptor");
        const auto registration = std::find_if (native.begin(), native.end(), [] (const auto& c) { return c.slot == 16; });
        ASSERT_NE (registration, native.end());
        // The native procedure is still registered, with a null procedure and on a copy of the map
        // that lacks property 54 but keeps 13.
        EXPECT_EQ (registration->args.i[0], 0u) << "no procedure property: registered with null";
        aaxhost::Facet* used = aaxhost::asFacet (registration->args.ptr<void> (1));
        ASSERT_NE (used, nullptr);
        EXPECT_EQ (used->owner->properties.count (54), 0u) << "the copy without the buffer length is registered";
        EXPECT_EQ (used->owner->properties.count (13), 1u);
    }
    AAX_RemoveHostServices();

    // Each missing pointer property gives one trace with the same priority: first the native
    // procedure, then the DLL file name, then the TI procedure.
    std::vector<std::string> texts;

    for (const auto& t : host.traces)
    {
        EXPECT_EQ (t.priority, 0x08000000u);
        texts.push_back (t.text);
    }

    EXPECT_EQ (texts, (std::vector<std::string> {
        "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc",
        "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName",
        "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc" }));
    EXPECT_TRUE (host.referencesBalanced());
}

// The two reports of the buffer-length step; registration goes on either way.
TEST (ComponentDescriptor, ManuallyAddProcessProcsReportsBufferLengthTrouble)
{
    // copyLosesBufferLength makes the host drop writes of property 54, and eraseFails makes it
    // refuse erasing that property. condition and line give the one assertion expected.
    // registeredCopy tells whether the registered map is the copy rather than the original.
    struct Row
    {
        bool copyLosesBufferLength;
        bool eraseFails;
        const char* condition;
        int32_t line;
        bool registeredCopy;
    };

    const Row rows[] = {
        { true, false, "0 != gotPropertySuccess", 86, false },
        { false, true, "AAX_SUCCESS == removeNativeAudioBufferLengthResult", 90, true },
    };

    for (const auto& row : rows)
    {
        HostConfig config;
        config.withheld.insert (ids::componentDescriptorV3);
        Host host (config);
        AAX_InstallHostServices (asUnknown (host.hostUnknown()));
        {
            Described d (host);
            d.map->WriteProperty (13, 1);
            d.map->WriteProperty (54, 512);
            d.map->WritePointerProperty (36, reinterpret_cast<const void*> (&noProcess));

            // In the first row the original map is registered, and in the second the copy. Either
            // way, RegisterProcs succeeds and exactly one assertion is sent.
            if (row.copyLosesBufferLength)
                host.ignoredPropertyWrites.insert (54);

            host.refusePropertyErase = row.eraseFails;

            int32_t procIDs[2] = {};
            EXPECT_EQ (d.component->RegisterProcs (d.map, procIDs, 2), AAX_SUCCESS) << row.condition;

            const auto registrations = host.callsTo ("ComponentDescriptor");
            ASSERT_FALSE (registrations.empty());
            EXPECT_EQ (registrations.back().slot, 16);
            aaxhost::Facet* used = aaxhost::asFacet (registrations.back().args.ptr<void> (1));
            ASSERT_NE (used, nullptr);
            EXPECT_EQ (used != aaxhost::asFacet (d.map->UnderlyingUnknown()), row.registeredCopy) << row.condition;
        }
        AAX_RemoveHostServices();

        ASSERT_EQ (host.assertions.size(), 1u) << row.condition;
        EXPECT_EQ (host.assertions[0].condition, row.condition);
        // The library's own source place, not this build's path.
        EXPECT_EQ (host.assertions[0].file, "Libs\\AAXLibrary\\source\\AAX_VComponentDescriptor.cpp");
        EXPECT_EQ (host.assertions[0].line, row.line);
        EXPECT_TRUE (host.referencesBalanced());
    }
}

TEST (ComponentDescriptor, RegisterProcsWithoutV3AndMapCallsNothing)
{
    HostConfig config;
    config.withheld.insert (ids::componentDescriptorV3);
    Host host (config);
    Described d (host);
    int32_t procIDs[2] = {};
    // Without a map, RegisterProcs reports a null object and calls no component slot.
    EXPECT_EQ (d.component->RegisterProcs (nullptr, procIDs, 2), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE (host.callsTo ("ComponentDescriptor").empty());
}

TEST (Collection, FetchHostAttribute)
{
    {
        Host host;
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        uint32_t value = 0;
        // A null output is refused with a null-argument error, and the default host's attribute
        // comes through unchanged.
        EXPECT_EQ (collection.FetchHostAttribute (nullptr), AAX_ERROR_NULL_ARGUMENT);
        EXPECT_EQ (collection.FetchHostAttribute (&value), AAX_SUCCESS);
        EXPECT_EQ (value, 0x00012345u);
    }
    {
        HostConfig config;
        // A host attribute of 8 bytes is refused as an invalid argument and leaves the output as
        // it was.
        config.hostAttributeSize = 8;
        Host host (config);
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        uint32_t value = 99;
        EXPECT_EQ (collection.FetchHostAttribute (&value), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ (value, 99u);
    }
    {
        HostConfig config;
        // Without the host-attributes interface, the fetch reports a null object and there is no
        // attributes pointer.
        config.withheld.insert (ids::hostAttributes);
        Host host (config);
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        uint32_t value = 99;
        EXPECT_EQ (collection.FetchHostAttribute (&value), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ (collection.HostAttributesPtr(), nullptr);
        EXPECT_EQ (value, 99u);
    }
}

TEST (Collection, DeclareEffectWithNullDescriptorCallsNothing)
{
    Host host;
    AAX_VCollection collection (asUnknown (host.hostUnknown()));
    // A null descriptor is refused before any collection slot is called.
    EXPECT_EQ (collection.DeclareEffect ("x", nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE (host.callsTo ("Collection").empty());
}

TEST (Collection, DescriptionHostAndFeature)
{
    {
        HostConfig config;
        // Without a description host, both the const and the non-const accessors give null.
        config.withheld.insert (ids::descriptionHost);
        Host host (config);
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        EXPECT_EQ (collection.DescriptionHostPtr(), nullptr);
        EXPECT_EQ (static_cast<const AAX_VCollection&> (collection).DescriptionHostPtr(), nullptr);
    }
    {
        Host host;
        // Slot 3 of the description host is made to write null into its output, and QueryFeature
        // is expected to pass that null on.
        host.hostEntity().offered[ids::descriptionHost]->slots[3] = [] (aaxhost::Args& a) -> uintptr_t {
            *a.ptr<void*> (1) = nullptr;
            return 0;
        };
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        ASSERT_NE (collection.DescriptionHostPtr(), nullptr);
        EXPECT_EQ (collection.DescriptionHostPtr()->QueryFeature (kChannelFormatFeatureGUID), nullptr);
    }
    {
        HostConfig config;
        // A stemFormatSupport of 4 is expected to come back as AAX_eSupportLevel_ByProperty,
        // together with a map holding property 0x00010002 with the value 2.
        config.stemFormatSupport = 4;
        config.stemFormatProperties = { { 0x00010002, 2 } };
        Host host (config);
        {
            AAX_VCollection collection (asUnknown (host.hostUnknown()));
            // The caller owns the feature and its property map here; the unique_ptrs free them
            // before the reference balance is checked.
            std::unique_ptr<const AAX_IFeatureInfo> feature (collection.DescriptionHost()->AcquireFeatureProperties (kChannelFormatFeatureGUID));
            ASSERT_NE (feature, nullptr);
            EXPECT_TRUE (ACFIsEqualUID (*feature->FeatureID(), kChannelFormatFeatureGUID));

            AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;
            EXPECT_EQ (feature->SupportLevel (level), AAX_SUCCESS);
            EXPECT_EQ (level, AAX_eSupportLevel_ByProperty);

            std::unique_ptr<const AAX_IPropertyMap> properties (feature->AcquireProperties());
            ASSERT_NE (properties, nullptr);
            AAX_CPropertyValue value = 0;
            EXPECT_TRUE (properties->GetProperty (static_cast<AAX_EProperty> (0x00010002), &value));
            EXPECT_EQ (value, 2);
        }
        std::string report;
        EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    }
}

TEST (Collection, DestructionReleasesEverythingItMade)
{
    Host host;
    aaxhost::Entity& hostObject = host.hostEntity();
    {
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        // The host object's reference count with only the collection alive, taken as a baseline.
        const int withCollection = hostObject.refs;

        // Makes two effect descriptors and two component descriptors, four wrappers in all.
        for (int n = 0; n < 2; ++n)
            collection.MakeEffectDescriptor()->MakeComponentDescriptor();

        // One reference for each of the four wrappers made through the collection.
        EXPECT_EQ (hostObject.refs, withCollection + 4);
        // A property map is made too, so destruction must release it as well.
        collection.MakePropertyMap();
    }
    // Once the collection is gone, only one reference to the host object remains.
    EXPECT_EQ (hostObject.refs, 1);
    std::string report;
    EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    // The host made two entities of each kind.
    EXPECT_EQ (host.entities ("effect descriptor").size(), 2u);
    EXPECT_EQ (host.entities ("component descriptor").size(), 2u);
}

TEST (Collection, HostWithoutFactoryStillGivesUsableObjects)
{
    HostConfig config;
    // The host offers no factory, so the wrappers cannot make host objects.
    config.offerFactory = false;
    Host host (config);
    {
        AAX_VCollection collection (asUnknown (host.hostUnknown()));
        AAX_IEffectDescriptor* effect = collection.MakeEffectDescriptor();
        ASSERT_NE (effect, nullptr);
        AAX_IComponentDescriptor* component = effect->MakeComponentDescriptor();
        ASSERT_NE (component, nullptr);

        // JUCE writes into these maps without testing them for null.
        for (AAX_IPropertyMap* map : { collection.MakePropertyMap(), effect->MakePropertyMap(), component->MakePropertyMap() })
        {
            ASSERT_NE (map, nullptr);
            // Each map answers a write with a null-object error and has no underlying unknown.
            EXPECT_EQ (map->WriteProperty (11, 1), AAX_ERROR_NULL_OBJECT);
            EXPECT_EQ (map->UnderlyingUnknown(), nullptr);
        }

        // Declaring the effect and appending the component are refused in the same way.
        EXPECT_EQ (collection.DeclareEffect ("x", effect), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ (effect->AppendComponent (component), AAX_ERROR_NULL_OBJECT);
        EXPECT_NE (collection.DescriptionHostPtr(), nullptr) << "the description host is queried, not made";
    }
    // Nothing of the host was called: the wrappers answered on their own.
    for (const auto& call : host.calls)
        ADD_FAILURE() << "the host's " << call.facet << " slot " << call.slot << " was called";
    // No reference taken on the host is left over.
    EXPECT_TRUE (host.referencesBalanced());
}
} // namespace
