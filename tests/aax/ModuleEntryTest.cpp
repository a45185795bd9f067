// The module entry points, driven through a module built from the binding library
// with a description function that can be told to fail.
#include "Host.h"
#include "Module.h"

#include <gtest/gtest.h>

using namespace aaxhost;

namespace
{
// Exercises the module entry points of a fixture module that exports extra ZelFixture_ functions
// to steer it: a mode that makes its description fail in chosen ways, object creation, a switch
// for the UI thread, and direct trace and assert calls. SetUp looks these up and sets mode 0
// before every test, and TearDown calls shutdown so no host stays installed after a test. The
// tests check the fixed answers of the export functions, the counting of live objects, and which
// host receives traces after repeated startup calls. They also cover a successful registration,
// and each failure mode's return code, traces and reference balance.
constexpr int32_t kUnimplemented = -20009;
constexpr int32_t kNullObject = -20004;
constexpr int32_t kUnknownException = -20042;
// The value is above INT32_MAX, so it is written as unsigned and converted to the negative int32_t
// that the interface calls return.
constexpr int32_t kNoInterface = static_cast<int32_t> (0x80000004u);

class FixtureModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (module.isLoaded()) << module.error();
        // Each cast fixes the signature the test calls the export with. Only setMode is asserted
        // non-null, because SetUp calls it right away.
        setMode = reinterpret_cast<void (*) (int)> (module.symbol ("ZelFixture_SetMode"));
        createObject = reinterpret_cast<void* (*) ()> (module.symbol ("ZelFixture_CreateObject"));
        trace = reinterpret_cast<int32_t (*) (uint32_t, const char*)> (module.symbol ("ZelFixture_Trace"));
        assertion = reinterpret_cast<void (*) (const char*)> (module.symbol ("ZelFixture_Assert"));
        ASSERT_NE (setMode, nullptr);
        // Every test starts in mode 0; RegistrationFailure changes the mode per case.
        setMode (0);
    }

    void TearDown() override
    {
        // Shutdown removes any host installed by startup, as
        // StartupInstallsOnceAndNullOrShutdownRemoves shows, so the module keeps no host past the
        // test.
        module.shutdown (nullptr);
    }

    Module module { ZEL_AAX_FIXTURE_MODULE };
    void (*setMode) (int) = nullptr;
    void* (*createObject)() = nullptr;
    int32_t (*trace) (uint32_t, const char*) = nullptr;
    void (*assertion) (const char*) = nullptr;
};

TEST_F (FixtureModule, ExportsWithoutWorkAnswerFixedValues)
{
    uint64_t version = 0;
    EXPECT_EQ (module.getSDKVersion (&version), 0);
    EXPECT_EQ (version, 0x0000020601345598ull);

    // Non-null values show that both calls clear their out-pointers; registerComponent returns 0
    // and still writes null.
    void* factory = reinterpret_cast<void*> (0x1234);
    EXPECT_EQ (module.getClassFactory (nullptr, nullptr, nullptr, &factory), kUnimplemented);
    EXPECT_EQ (factory, nullptr);

    void* component = reinterpret_cast<void*> (0x1234);
    EXPECT_EQ (module.registerComponent (nullptr, 0, &component), 0);
    EXPECT_EQ (component, nullptr);

    EXPECT_EQ (module.canUnloadNow (nullptr), 0);
}

TEST_F (FixtureModule, CanUnloadNowCountsLiveObjects)
{
    const Guid unknownID = ids::unknown;
    PluginUnknown* objects[3];

    // Three objects made by createObject, so canUnloadNow reports 3 until they are released.
    for (auto*& object : objects)
        object = static_cast<PluginUnknown*> (createObject());

    EXPECT_EQ (module.canUnloadNow (nullptr), 3);

    // A query for an interface the object lacks leaves it untouched.
    const Guid other = ids::controller;
    void* none = reinterpret_cast<void*> (0x1);
    EXPECT_EQ (objects[0]->QueryInterface (&other, &none), kNoInterface);
    EXPECT_EQ (none, nullptr);

    // For each object the counts go 2 after AddRef, 1 after releasing the object and 0 after
    // releasing the queried pointer, so the query did not add a reference. That last release is
    // what brings canUnloadNow back to 0.
    for (auto* object : objects)
    {
        void* inner = nullptr;
        ASSERT_EQ (object->QueryInterface (&unknownID, &inner), 0);
        ASSERT_NE (inner, nullptr);
        EXPECT_EQ (static_cast<PluginUnknown*> (inner)->AddRef(), 2u);
        EXPECT_EQ (object->Release(), 1u);
        EXPECT_EQ (static_cast<PluginUnknown*> (inner)->Release(), 0u);
    }

    EXPECT_EQ (module.canUnloadNow (nullptr), 0);
}

TEST_F (FixtureModule, StartupInstallsOnceAndNullOrShutdownRemoves)
{
    Host first, second;

    // A null startup with no host installed is accepted, and the trace that follows is dropped.
    EXPECT_EQ (module.startup (nullptr), 0);
    EXPECT_EQ (trace (1, "before"), 0);

    EXPECT_EQ (module.startup (first.hostUnknown()), 0);
    EXPECT_EQ (module.startup (second.hostUnknown()), 0);   // keeps the first
    EXPECT_EQ (trace (0x20, "to the first"), 0);
    assertion ("x > 0");

    EXPECT_EQ (module.startup (nullptr), 0);                // removes
    EXPECT_EQ (trace (0x20, "dropped"), 0);

    // After removal a new host can be installed, and shutdown removes it just as startup(nullptr)
    // did.
    EXPECT_EQ (module.startup (second.hostUnknown()), 0);
    EXPECT_EQ (trace (0x40, "to the second"), 0);
    EXPECT_EQ (module.shutdown (nullptr), 0);
    EXPECT_EQ (trace (0x40, "dropped again"), 0);
    assertion ("dropped");

    // Each host received exactly one trace: traces sent while no host is installed are lost, not
    // held back for later.
    ASSERT_EQ (first.traces.size(), 1u);
    EXPECT_EQ (first.traces[0].priority, 0x20u);
    EXPECT_EQ (first.traces[0].text, "to the first");
    ASSERT_EQ (first.assertions.size(), 1u);
    EXPECT_EQ (first.assertions[0].condition, "x > 0");
    EXPECT_EQ (first.assertions[0].line, 7);
    EXPECT_EQ (first.assertions[0].flags, 1);
    ASSERT_EQ (second.traces.size(), 1u);
    EXPECT_EQ (second.traces[0].text, "to the second");
    EXPECT_TRUE (second.assertions.empty());

    std::string report;
    EXPECT_TRUE (first.referencesBalanced (&report)) << report;
    EXPECT_TRUE (second.referencesBalanced (&report)) << report;
    EXPECT_TRUE (first.unexpected.empty());
}

TEST_F (FixtureModule, RegistrationDescribesAndHandsOverTheCollection)
{
    Host host;
    void* out = nullptr;
    // No startup here: registration still succeeds without installed services, and
    // ModuleDescriptionTest shows that failures would then go untraced.
    ASSERT_EQ (module.registerPlugin (host.hostUnknown(), &out), 0);

    Facet* handOff = asFacet (out);
    ASSERT_NE (handOff, nullptr);
    EXPECT_EQ (handOff->owner->kind, "hand-off");

    const Description& description = host.description();
    ASSERT_EQ (description.effects.size(), 1u);
    EXPECT_EQ (description.effects[0].identifier, "com.tarvexa.fixture");
    EXPECT_EQ (description.effects[0].names, std::vector<std::string> { "Fixture" });
    ASSERT_EQ (description.effects[0].components.size(), 1u);
    EXPECT_EQ (description.effects[0].components[0].fields, std::vector<std::string> { "AudioIn 0" });
    EXPECT_EQ (description.effects[0].components[0].properties.at (11), 0x54617678);
    EXPECT_EQ (description.collectionCalls,
               (std::vector<std::string> { "AddEffect com.tarvexa.fixture", "SetManufacturerName Tarvexa",
                                           "AddPackageName Fixture package", "SetPackageVersion 65797" }));

    // The hand-off reference is the host's; everything else went back.
    handOff->owner->release();
    std::string report;
    EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    EXPECT_TRUE (host.unexpected.empty());
    // 0 means nothing the module created during registration outlives the release of the hand-off.
    EXPECT_EQ (module.canUnloadNow (nullptr), 0);
}

// One failure mode of the fixture's description: the mode number passed to setMode, the code
// registerPlugin must return, and the exact traces the host must record.
struct FailureCase
{
    const char* name;
    int mode;
    int32_t result;
    std::vector<std::string> traces;   // "priority text"
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

class RegistrationFailure : public FixtureModule, public ::testing::WithParamInterface<FailureCase>
{
};

// The description runs on the module's UI thread where it has one; what it
// throws there reaches the registration entry all the same.
TEST_P (RegistrationFailure, ReturnsTheCodeTracesAndLeavesNothingBehind)
{
    const FailureCase& c = GetParam();
    // Switches whether the fixture runs its description on another thread; each case runs both
    // ways and expects identical results.
    auto runOnAnotherThread = reinterpret_cast<void (*) (int)> (module.symbol ("ZelFixture_RunUITasksOnAnotherThread"));
    ASSERT_NE (runOnAnotherThread, nullptr);

    for (int elsewhere : { 0, 1 })
    {
        SCOPED_TRACE (elsewhere != 0 ? "described on another thread" : "described on the calling thread");
        runOnAnotherThread (elsewhere);
        Host host;
        ASSERT_EQ (module.startup (host.hostUnknown()), 0);
        // The mode is set after startup, on every pass of the loop.
        setMode (c.mode);

        void* sentinel = reinterpret_cast<void*> (0xABCD);
        void* out = sentinel;
        EXPECT_EQ (module.registerPlugin (host.hostUnknown(), &out), c.result);
        EXPECT_EQ (out, sentinel) << "a failure before the hand-off leaves the out-pointer untouched";

        std::vector<std::string> traces;

        for (const auto& t : host.traces)
            traces.push_back (std::to_string (t.priority) + " " + t.text);

        EXPECT_EQ (traces, c.traces);

        // The thread switch is turned off again before the next pass and the next case, so later
        // tests describe on the calling thread.
        module.shutdown (nullptr);
        runOnAnotherThread (0);
        std::string report;
        EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    }
}

// Prefixes of the two trace kinds; each expected trace is priority, a space, then text, the same
// form the test builds from host.traces.
const std::string kCaught = std::to_string (0x08000000) + " AAXRegisterPlugin exception caught: ";
const std::string kChecked = std::to_string (0x04000000) + " AAX_CheckedResult - throwing ";

// Only mode 1 traces the checked-result throw before the catch; the other modes leave only the
// catch trace. Modes 2 to 4 all return -20042 whatever was thrown, while mode 5 returns its own
// code, -20040.
INSTANTIATE_TEST_SUITE_P (
    Modes, RegistrationFailure,
    ::testing::Values (
        FailureCase { "DescriptionFails", 1, kNullObject,
                      { kChecked + "AAX_ERROR_NULL_OBJECT (-20004)", kCaught + "AAX_ERROR_NULL_OBJECT (-20004)" } },
        FailureCase { "UnknownException", 2, kUnknownException, { kCaught + "unknown" } },
        FailureCase { "StdException", 3, kUnknownException, { kCaught + "fixture failure" } },
        FailureCase { "LibraryException", 4, kUnknownException, { kCaught + "fixture func:Describe line:12" } },
        FailureCase { "ResultError", 5, -20040, { kCaught + "AAX_ERROR_INVALID_PATH (-20040)" } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (FixtureModule, HostWithoutFactoryOrHandOffFailsWithNullObject)
{
    HostConfig noFactory;
    noFactory.offerFactory = false;
    HostConfig noHandOff;
    noHandOff.withheld.insert (ids::collectionHandOff);

    // Both configurations return the null-object code and, unlike the failure modes above, write
    // null to out. There is no startup here, so nothing is traced.
    for (const HostConfig& config : { noFactory, noHandOff })
    {
        Host host (config);
        void* out = reinterpret_cast<void*> (0xABCD);
        EXPECT_EQ (module.registerPlugin (host.hostUnknown(), &out), kNullObject);
        EXPECT_EQ (out, nullptr);

        std::string report;
        EXPECT_TRUE (host.referencesBalanced (&report)) << report;
    }
}
} // namespace
