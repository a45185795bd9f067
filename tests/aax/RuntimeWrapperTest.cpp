// The wrappers used while an effect instance runs: controller, transport, view
// container, automation delegate and page tables.
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"
#include "AAX_Errors.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

using aaxhost::Guid;
using aaxhost::Host;
using aaxhost::HostConfig;
namespace ids = aaxhost::ids;

namespace
{
// Drives the runtime wrapper classes against a scripted Host and checks three things for each
// wrapper method: it reaches the intended facet slot, it passes its arguments through, and it
// returns a fixed fallback without calling the host when the host withholds the interface version
// of that slot. Running bundles one host controller entity and one view container entity with the
// four wrappers built over them; the transport and automation wrappers wrap the same controller
// entity. kRuntimeRows drives a parameterized test with one row per method. The remaining tests
// cover argument order, clearing outputs on fallback, turning host boolean bytes into 0 or 1, the
// name-length check, page-table creation and which references each wrapper releases.
struct Running
{
    explicit Running (Host& host)
        : controllerObject (host.makeController()),
          containerObject (host.makeViewContainer()),
          controller (asUnknown (controllerObject)),
          transport (asUnknown (controllerObject)),
          automation (asUnknown (controllerObject)),
          container (asUnknown (containerObject))
    {
    }

    // References to entities the Host owns, so the Host must outlive every Running built on it.
    aaxhost::Entity& controllerObject;
    aaxhost::Entity& containerObject;
    // Declared after the entity references, so the initialiser list builds these wrappers from
    // entities that already exist; three of the four wrap the controller entity.
    AAX_VController controller;
    AAX_VTransport transport;
    AAX_VAutomationDelegate automation;
    AAX_VViewContainer container;
};

// One table row: the facet and slot the call must reach, the interface ID whose absence must stop
// the call, the value returned then, and the call itself, which turns the wrapper's result into an
// int64_t.
struct RuntimeRow
{
    const char* name;
    const char* facet;
    int slot;
    Guid version;
    int64_t fallback;
    std::function<int64_t (Running&)> call;
};

// Turns a returned pointer into the row's integer result, so a null view compares equal to a
// fallback of 0.
int64_t viaPointer (void* p) { return static_cast<int64_t> (reinterpret_cast<intptr_t> (p)); }

// Fallbacks follow the interface version: V1 slots of the controller, transport and automation
// delegate give -20004, later versions give -20009. View-container relays give -20009, while its
// kind, native view and size request give 0. Both PostNotification overloads use slot 20, and
// ForwardNameChange, though called on the automation wrapper, is expected at the controller's slot
// 20 behind controllerV2.
const RuntimeRow kRuntimeRows[] = {
    { "ControllerRelay3", "Controller", 3, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot3 (1, 2, 3, 4); } },
    { "FetchSampleRate", "Controller", 4, ids::controller, -20004, [] (Running& r) -> int64_t { float f = 0; return r.controller.FetchSampleRate (&f); } },
    { "FetchInputFormat", "Controller", 5, ids::controller, -20004, [] (Running& r) -> int64_t { int32_t f = 0; return r.controller.FetchInputFormat (&f); } },
    { "FetchOutputFormat", "Controller", 6, ids::controller, -20004, [] (Running& r) -> int64_t { int32_t f = 0; return r.controller.FetchOutputFormat (&f); } },
    { "ControllerRelay7", "Controller", 7, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot7(); } },
    { "ControllerRelay8", "Controller", 8, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot8(); } },
    { "ControllerRelay9", "Controller", 9, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot9(); } },
    { "ReportLatency", "Controller", 10, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.ReportLatency (64); } },
    { "ControllerRelay11", "Controller", 11, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot11(); } },
    { "SendPacket", "Controller", 12, ids::controller, -20004, [] (Running& r) -> int64_t { float v = 1; return r.controller.SendPacket (3, &v, 4); } },
    { "ControllerRelay13", "Controller", 13, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot13(); } },
    { "ControllerRelay14", "Controller", 14, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot14(); } },
    { "ControllerRelay15", "Controller", 15, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot15(); } },
    { "ControllerRelay16", "Controller", 16, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot16(); } },
    { "ControllerRelay17", "Controller", 17, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot17(); } },
    { "ControllerRelay18", "Controller", 18, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot18(); } },
    { "ControllerRelay19", "Controller", 19, ids::controller, -20004, [] (Running& r) -> int64_t { return r.controller.RelayV1Slot19(); } },
    { "PostNotification", "Controller", 20, ids::controllerV2, -20009, [] (Running& r) -> int64_t { return r.controller.PostNotification (7); } },
    { "PostNotificationData", "Controller", 20, ids::controllerV2, -20009, [] (Running& r) -> int64_t { return r.controller.PostNotification (7, "x", 2); } },
    { "ControllerRelay21", "Controller", 21, ids::controllerV2, -20009, [] (Running& r) -> int64_t { return r.controller.RelayV2Slot21(); } },
    { "ControllerRelay22", "Controller", 22, ids::controllerV2, -20009, [] (Running& r) -> int64_t { int64_t v = 9; return r.controller.RelayV2Slot22 (&v); } },
    { "ControllerRelay23", "Controller", 23, ids::controllerV2, -20009, [] (Running& r) -> int64_t { return r.controller.RelayV2Slot23(); } },
    { "ControllerRelay24", "Controller", 24, ids::controllerV3, -20009, [] (Running& r) -> int64_t { return r.controller.RelayV3Slot24(); } },
    { "ControllerRelay25", "Controller", 25, ids::controllerV3, -20009, [] (Running& r) -> int64_t { AAX_CBoolean b = true; return r.controller.RelayV3Slot25 (&b); } },

    { "FetchTempo", "Transport", 3, ids::transport, -20004, [] (Running& r) -> int64_t { double v = 0; return r.transport.FetchTempo (&v); } },
    { "FetchMeter", "Transport", 4, ids::transport, -20004, [] (Running& r) -> int64_t { int32_t n = 4, d = 4; return r.transport.FetchMeter (&n, &d); } },
    { "FetchPlaying", "Transport", 5, ids::transport, -20004, [] (Running& r) -> int64_t { AAX_CBoolean b = false; return r.transport.FetchPlaying (&b); } },
    { "FetchTickPosition", "Transport", 6, ids::transport, -20004, [] (Running& r) -> int64_t { int64_t t = 0; return r.transport.FetchTickPosition (&t); } },
    { "FetchLoopPosition", "Transport", 7, ids::transport, -20004, [] (Running& r) -> int64_t { AAX_CBoolean l; int64_t s, e; return r.transport.FetchLoopPosition (&l, &s, &e); } },
    { "FetchSamplePosition", "Transport", 8, ids::transport, -20004, [] (Running& r) -> int64_t { int64_t s = 0; return r.transport.FetchSamplePosition (&s); } },
    { "FetchTickAtSample", "Transport", 9, ids::transport, -20004, [] (Running& r) -> int64_t { int64_t t = 0; return r.transport.FetchTickAtSample (&t, 480); } },
    { "FetchBarBeat", "Transport", 10, ids::transport, -20004, [] (Running& r) -> int64_t { int32_t b, e; int64_t t; return r.transport.FetchBarBeat (&b, &e, &t, 480); } },
    { "TransportRelay11", "Transport", 11, ids::transport, -20004, [] (Running& r) -> int64_t { return r.transport.RelayV1Slot11(); } },
    { "TransportRelay12", "Transport", 12, ids::transport, -20004, [] (Running& r) -> int64_t { return r.transport.RelayV1Slot12(); } },
    { "TransportRelay13", "Transport", 13, ids::transportV2, -20009, [] (Running& r) -> int64_t { int64_t s = 0; return r.transport.RelayV2Slot13 (&s); } },
    { "FetchFrameRate", "Transport", 14, ids::transportV2, -20009, [] (Running& r) -> int64_t { int32_t f, o; return r.transport.FetchFrameRate (&f, &o); } },
    { "TransportRelay15", "Transport", 15, ids::transportV2, -20009, [] (Running& r) -> int64_t { return r.transport.RelayV2Slot15(); } },
    { "TransportRelay16", "Transport", 16, ids::transportV2, -20009, [] (Running& r) -> int64_t { return r.transport.RelayV2Slot16(); } },
    { "FetchFrameRateWide", "Transport", 17, ids::transportV3, -20009, [] (Running& r) -> int64_t { int32_t f; int64_t o; return r.transport.FetchFrameRateWide (&f, &o); } },
    { "TransportRelay18", "Transport", 18, ids::transportV4, -20009, [] (Running& r) -> int64_t { return r.transport.RelayV4Slot18(); } },
    { "TransportRelay19", "Transport", 19, ids::transportV5, -20009, [] (Running& r) -> int64_t { return r.transport.RelayV5Slot19(); } },
    { "TransportV6Relay3", "TransportV6", 3, ids::transportV6, -20009, [] (Running& r) -> int64_t { return r.transport.RelayV6Slot3(); } },
    { "TransportV6Relay4", "TransportV6", 4, ids::transportV6, -20009, [] (Running& r) -> int64_t { return r.transport.RelayV6Slot4(); } },

    { "FetchContainerKind", "ViewContainer", 3, ids::viewContainer, 0, [] (Running& r) -> int64_t { return r.container.FetchContainerKind(); } },
    { "FetchNativeView", "ViewContainer", 4, ids::viewContainer, 0, [] (Running& r) -> int64_t { return viaPointer (r.container.FetchNativeView()); } },
    { "ViewRelay5", "ViewContainer", 5, ids::viewContainer, -20009, [] (Running& r) -> int64_t { uint32_t m = 5; return r.container.RelayV1Slot5 (&m); } },
    { "RequestViewSize", "ViewContainer", 6, ids::viewContainer, 0, [] (Running& r) -> int64_t { return r.container.RequestViewSize ({ 300.0f, 500.0f }); } },
    { "ViewRelay7", "ViewContainer", 7, ids::viewContainer, -20009, [] (Running& r) -> int64_t { return r.container.RelayV1Slot7 ("Gain", 1); } },
    { "ViewRelay8", "ViewContainer", 8, ids::viewContainer, -20009, [] (Running& r) -> int64_t { return r.container.RelayV1Slot8 ("Gain", 1); } },
    { "ViewRelay9", "ViewContainer", 9, ids::viewContainer, -20009, [] (Running& r) -> int64_t { return r.container.RelayV1Slot9 ("Gain", 1); } },
    { "ViewRelay10", "ViewContainer", 10, ids::viewContainerV2, -20009, [] (Running& r) -> int64_t { return r.container.RelayV2Slot10(); } },
    { "ViewRelay11", "ViewContainer", 11, ids::viewContainerV2, -20009, [] (Running& r) -> int64_t { return r.container.RelayV2Slot11(); } },
    { "ViewRelay12", "ViewContainer", 12, ids::viewContainerV2, -20009, [] (Running& r) -> int64_t { return r.container.RelayV2Slot12(); } },
    { "ViewRelay13", "ViewContainer", 13, ids::viewContainerV3, -20009, [] (Running& r) -> int64_t { return r.container.RelayV3Slot13(); } },
    { "ViewRelay14", "ViewContainer", 14, ids::viewContainerV3, -20009, [] (Running& r) -> int64_t { return r.container.RelayV3Slot14(); } },

    { "AnnounceParameter", "AutomationDelegate", 3, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.AnnounceParameter ("Gain"); } },
    { "WithdrawParameter", "AutomationDelegate", 4, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.WithdrawParameter ("Gain"); } },
    { "ForwardValueRequest", "AutomationDelegate", 5, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.ForwardValueRequest ("Gain", 0.5); } },
    { "ForwardCurrentValue", "AutomationDelegate", 6, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.ForwardCurrentValue ("Gain", 0.5); } },
    { "ForwardBeginChange", "AutomationDelegate", 7, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.ForwardBeginChange ("Gain"); } },
    { "ForwardEndChange", "AutomationDelegate", 8, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.ForwardEndChange ("Gain"); } },
    { "DelegateRelay9", "AutomationDelegate", 9, ids::automationDelegate, -20004, [] (Running& r) -> int64_t { return r.automation.RelayV1Slot9(); } },
    { "ForwardNameChange", "Controller", 20, ids::controllerV2, -20009, [] (Running& r) -> int64_t { return r.automation.ForwardNameChange ("Gain"); } },
};

// Names each parameterized instance after its row in gtest output.
void PrintTo (const RuntimeRow& row, std::ostream* os) { *os << row.name; }

class RuntimeForwarding : public ::testing::TestWithParam<RuntimeRow> {};

TEST_P (RuntimeForwarding, ReachesItsHostSlotOrAnswersTheFallback)
{
    const RuntimeRow& row = GetParam();

    {
        Host host;
        // 17 is a value no row uses as its fallback, so getting 17 back proves the call reached
        // the host and its answer was returned unchanged.
        host.answers[{ row.facet, row.slot }] = 17;
        Running running (host);
        EXPECT_EQ (row.call (running), 17) << "the host's answer comes back unchanged";
        // Exactly one recorded call on that facet and slot, so the wrapper neither repeats the
        // call nor lands on another slot.
        EXPECT_EQ (countCalls (host, row.facet, row.slot), 1u);
        EXPECT_TRUE (host.unexpected.empty());
    }
    {
        HostConfig older;
        // Withholding only this row's interface ID mimics a host too old for the slot; the wrapper
        // must answer the fallback and make no host call.
        older.withheld.insert (row.version);
        Host host (older);
        Running running (host);
        EXPECT_EQ (row.call (running), row.fallback);
        EXPECT_EQ (countCalls (host, row.facet, row.slot), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, RuntimeForwarding, ::testing::ValuesIn (kRuntimeRows),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (RuntimeWrappers, ArgumentsReachTheHostInOrder)
{
    Host host;
    Running r (host);
    float value = 1.0f;
    // Each call's arguments are read back below from the last call recorded on its facet, by
    // position, at the width the wrapper passed.
    r.controller.SendPacket (3, &value, 4);
    r.automation.ForwardValueRequest ("Gain", 0.75);
    // 123456789012 needs more than 32 bits, so reading it back intact at argument 1 shows the full
    // 64-bit value arrives; the null tick output is not examined.
    r.transport.FetchTickAtSample (nullptr, 123456789012LL);
    const AAX_Point viewSize { 300.0f, 500.0f };
    r.container.RequestViewSize (viewSize);

    const auto packet = host.callsTo ("Controller").back();
    EXPECT_EQ (packet.args.i32 (0), 3);
    EXPECT_EQ (packet.args.ptr<float> (1), &value);
    EXPECT_EQ (packet.args.u32 (2), 4u);

    const auto request = host.callsTo ("AutomationDelegate").back();
    EXPECT_EQ (request.args.str (0), "Gain");
    // str(0) holds the name while x[0] holds 0.75, so floating-point arguments have an index
    // sequence of their own.
    EXPECT_EQ (request.args.x[0], 0.75);

    EXPECT_EQ (host.callsTo ("Transport").back().args.i64 (1), 123456789012LL);

    // The point is passed by address: the host sees a pointer at argument 0 to the two floats in
    // the order they were given.
    const auto* size = host.callsTo ("ViewContainer").back().args.ptr<const float> (0);
    EXPECT_EQ (size[0], 300.0f);
    EXPECT_EQ (size[1], 500.0f);
}

// JUCE reads these outputs even when the call failed, so a fallback clears them.
TEST (RuntimeWrappers, FallbacksClearTheOutputsTheyAreGiven)
{
    HostConfig older;
    // Every interface behind the calls below is withheld, and each output starts non-zero, so
    // clearing it to zero is visible.
    older.withheld = { ids::controller, ids::controllerV2, ids::controllerV3, ids::transport, ids::transportV2,
                       ids::transportV3, ids::viewContainer };
    Host host (older);
    Running r (host);

    AAX_CBoolean audioSuite = true;
    // The code follows the interface version: V1 getters here return AAX_ERROR_NULL_OBJECT and
    // later ones AAX_ERROR_UNIMPLEMENTED, as in the table.
    EXPECT_EQ (r.controller.GetIsAudioSuite (&audioSuite), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_FALSE (audioSuite);

    int64_t wide = 5;
    EXPECT_EQ (r.controller.RelayV2Slot22 (&wide), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (wide, 0);

    float rate = 48000.0f;
    EXPECT_EQ (r.controller.GetSampleRate (&rate), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (rate, 0.0f);

    // The out-of-range enum value 9 is forced in so that the clear to 0 can be seen.
    AAX_EFrameRate frameRate = static_cast<AAX_EFrameRate> (9);
    int32_t offset = 77;
    EXPECT_EQ (r.transport.GetTimeCodeInfo (&frameRate, &offset), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (frameRate, 0);
    EXPECT_EQ (offset, 0);

    int64_t wideOffset = 77;
    int32_t wideRate = 3;
    EXPECT_EQ (r.transport.FetchFrameRateWide (&wideRate, &wideOffset), AAX_ERROR_UNIMPLEMENTED);
    // Only the offset is asserted here; the rate's value after the fallback is not checked.
    EXPECT_EQ (wideOffset, 0);

    bool looping = true;
    int64_t start = 1, end = 2;
    // This getter takes plain bool outputs; all three are cleared.
    EXPECT_EQ (r.transport.GetCurrentLoopPosition (&looping, &start, &end), AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE (looping);
    EXPECT_EQ (start, 0);
    EXPECT_EQ (end, 0);

    uint32_t modifiers = 3;
    EXPECT_EQ (r.container.GetModifiers (&modifiers), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (modifiers, 0u);
    // No call was recorded at all: every fallback answered without touching the host.
    EXPECT_TRUE (host.calls.empty());
}

// Leaves a non-zero pattern on the stack where the frames of the next call
// will lie: a byte that the library hands the host without setting it then
// holds the pattern, not a zero left there by chance.
[[gnu::noinline]] void fillStackBelowCaller()
{
    // volatile stops the compiler removing stores that nothing reads, and noinline keeps the array
    // in a frame of its own below the caller, where the next call's frames will lie.
    volatile unsigned char scratch[64 * 1024];
    for (auto& byte : scratch)
        byte = 0xa5;
}

// A host may write any non-zero byte for true. The caller gets a bool that
// holds 0 or 1: a bool holding another byte is undefined behaviour to read.
// A host that reports success without writing leaves it false.
TEST (RuntimeWrappers, HostBooleanBytesReachTheCallerAsZeroOrOne)
{
    using Call = std::function<int32_t (Running&, AAX_CBoolean*)>;
    // A wrapper method with an AAX_CBoolean output and the facet and slot the host answers it
    // from.
    struct Output { const char* name; const char* facet; int slot; Call call; };
    const Output outputs[] = {
        { "GetIsAudioSuite", "Controller", 25, [] (Running& r, AAX_CBoolean* b) { return r.controller.GetIsAudioSuite (b); } },
        { "FetchPlaying", "Transport", 5, [] (Running& r, AAX_CBoolean* b) { return r.transport.FetchPlaying (b); } },
        { "FetchLoopPosition", "Transport", 7,
          [] (Running& r, AAX_CBoolean* b) { int64_t start = 0, end = 0; return r.transport.FetchLoopPosition (b, &start, &end); } },
    };

    for (const auto& output : outputs)
    {
        // 0 and 1, non-zero bytes other than 1 that must read as true, and nullopt for a host that
        // reports success without writing.
        for (const auto written : std::initializer_list<std::optional<uint8_t>> { 0, 1, 2, 0x80, 255, std::nullopt })
        {
            Host host;
            Running r (host);

            // Transport slots are replaced on the controller entity too, because the transport
            // wrapper wraps that entity.
            for (auto& facet : r.controllerObject.facets)
                if (facet->name == output.facet)
                    facet->slots[output.slot] = [written] (aaxhost::Args& a) -> uintptr_t
                    {
                        // Writes one raw byte through a uint8_t pointer, not a bool, so 2, 0x80
                        // and 255 land exactly as a host could write them.
                        if (written.has_value())
                            *a.ptr<uint8_t> (0) = *written;
                        return 0;
                    };

            // nullopt counts as 0, so a host that writes nothing must leave false.
            const bool expected = written.value_or (0) != 0;
            const auto wrote = written.has_value() ? "the host wrote " + std::to_string (*written) : std::string ("the host wrote nothing");
            // flag starts as the opposite of the expected answer, so a flag left untouched fails
            // the check when a byte was written.
            AAX_CBoolean flag = ! expected;
            // Called right before the wrapper so any byte the wrapper passes on unset reads as
            // 0xa5, not as an accidental 0 or 1.
            fillStackBelowCaller();
            const auto result = output.call (r, &flag);
            EXPECT_EQ (result, 0) << output.name;
            // memcpy inspects the flag's storage without reading it as a bool; the starting 0xEE
            // is always overwritten by the copy.
            uint8_t byte = 0xEE;
            std::memcpy (&byte, &flag, 1);
            EXPECT_EQ (byte, expected ? 1 : 0) << output.name << " after " << wrote;
        }
    }
}

TEST (RuntimeWrappers, TransportV6IsIndependentOfV5)
{
    HostConfig config;
    // Withholding V6 fails only the V6 slots, while V5's slot 19 still reaches the host and
    // succeeds, so the two version checks are separate.
    config.withheld.insert (ids::transportV6);
    Host host (config);
    Running r (host);
    EXPECT_EQ (r.transport.RelayV6Slot3(), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (r.transport.RelayV6Slot4(), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (r.transport.RelayV5Slot19(), AAX_SUCCESS);
}

TEST (AutomationDelegate, NameChangeSendsTheIdentifierWithItsTerminator)
{
    Host host;
    Running r (host);
    EXPECT_EQ (r.automation.ForwardNameChange ("Gain"), AAX_SUCCESS);
    const auto sent = host.callsTo ("Controller");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].slot, 20);
    // Argument 0 is a fixed notification ID, and the length 5 is the four characters of the name
    // plus its terminating zero.
    EXPECT_EQ (sent[0].args.u32 (0), 0x4158706Eu);
    EXPECT_EQ (sent[0].args.str (1), "Gain");
    EXPECT_EQ (sent[0].args.u32 (2), 5u);

    // full fills all 32 bytes with no terminator; exact has 31 characters and its terminator at
    // index 31.
    char full[32];
    std::memset (full, 'a', sizeof (full));
    char exact[32];
    std::memset (exact, 'b', sizeof (exact));
    exact[31] = 0;

    // The empty and the unterminated name are both refused with the invalid-parameter code before
    // any host call, so the count stays at 1.
    EXPECT_EQ (r.automation.ForwardNameChange (""), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (r.automation.ForwardNameChange (full), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.callsTo ("Controller").size(), 1u);

    // exact is accepted: 31 characters plus the terminator give the length 32.
    EXPECT_EQ (r.automation.ForwardNameChange (exact), AAX_SUCCESS);
    EXPECT_EQ (host.callsTo ("Controller").back().args.u32 (2), 32u);
}

TEST (Controller, PostNotificationWithoutDataSendsNullAndZero)
{
    Host host;
    Running r (host);
    // Without data, argument 1 is read as a raw integer and must be 0 (a null pointer), and the
    // size at argument 2 must be 0.
    r.controller.PostNotification (0x41587473);
    const auto call = host.callsTo ("Controller").back();
    EXPECT_EQ (call.args.u32 (0), 0x41587473u);
    EXPECT_EQ (call.args.i[1], 0u);
    EXPECT_EQ (call.args.u32 (2), 0u);
}

TEST (Controller, PageTables)
{
    {
        HostConfig config;
        // Without controllerV4 both factories return null and the host creates no page-table
        // entity.
        config.withheld.insert (ids::controllerV4);
        Host host (config);
        Running r (host);
        EXPECT_EQ (r.controller.MakePageTable1 (1, 2, 3, 4, 5), nullptr);
        EXPECT_EQ (r.controller.MakePageTable2 (1, 2, 3, 4), nullptr);
        EXPECT_TRUE (host.entities ("page table").empty());
    }
    {
        Host host;
        // Slot 3 answers -1, a failure: the wrapper returns null and releases the entity the host
        // had already made, leaving its count at 0.
        host.answers[{ "ControllerPageTables", 3 }] = -1;
        {
            Running r (host);
            EXPECT_EQ (r.controller.MakePageTable1 (1, 2, 3, 4, 5), nullptr);
            ASSERT_EQ (host.entities ("page table").size(), 1u);
            EXPECT_EQ (host.entities ("page table").front()->refs, 0) << "the failed table is released";
        }
        // The view container is left out of the balance check because its references stay with the
        // host, as ViewContainer.DestructionLeavesTheHostReferences shows.
        EXPECT_TRUE (host.referencesBalanced (nullptr, { "view container" }));
    }
    {
        Host host;
        {
            Running r (host);
            // unique_ptr owns the returned wrapper; table.reset() below deletes it, which releases
            // both of its host references and drops the count from 2 to 0.
            std::unique_ptr<AAX_IPageTable> table (r.controller.MakePageTable3 (1, 2, 3, 4, 5, 6, 7));
            ASSERT_NE (table, nullptr);
            aaxhost::Entity* made = host.entities ("page table").front();
            EXPECT_EQ (made->refs, 2) << "V1 and V2 held by the wrapper";

            const auto create = host.callsTo ("ControllerPageTables").back();
            // MakePageTable3 uses slot 5; args.i[0] reads its first argument as a raw integer.
            EXPECT_EQ (create.slot, 5);
            EXPECT_EQ (create.args.i[0], 1u);
            EXPECT_EQ (create.args.u32 (6), 7u) << "the last number comes before the table";

            EXPECT_EQ (table->RelayV2Slot19(), AAX_SUCCESS);
            EXPECT_EQ (countCalls (host, "PageTable", 19), 1u);
            table.reset();
            EXPECT_EQ (made->refs, 0);
        }
        EXPECT_TRUE (host.referencesBalanced (nullptr, { "view container" }));
    }
    {
        HostConfig config;
        // Without a factory no table can be made, yet slot 6 is still called with null at argument
        // 5, and the wrapper returns null.
        config.offerFactory = false;
        Host host (config);
        Running r (host);
        EXPECT_EQ (r.controller.MakePageTable4 (1, 2, 3, 4, 5), nullptr);
        EXPECT_EQ (countCalls (host, "ControllerPageTables", 6), 1u) << "asked all the same, with a null table";
        EXPECT_EQ (host.callsTo ("ControllerPageTables").back().args.i[5], 0u);
    }
}

TEST (PageTable, EveryRelayFallsBackWithoutAHostTable)
{
    AAX_VPageTable table (nullptr);
    using Relay = AAX_Result (AAX_VPageTable::*) (AAX_RelayArg, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg);
    const Relay relays[] = {
        &AAX_VPageTable::RelayV1Slot3, &AAX_VPageTable::RelayV1Slot4, &AAX_VPageTable::RelayV1Slot5, &AAX_VPageTable::RelayV1Slot6,
        &AAX_VPageTable::RelayV1Slot7, &AAX_VPageTable::RelayV1Slot8, &AAX_VPageTable::RelayV1Slot9, &AAX_VPageTable::RelayV1Slot10,
        &AAX_VPageTable::RelayV1Slot11, &AAX_VPageTable::RelayV2Slot12, &AAX_VPageTable::RelayV2Slot13, &AAX_VPageTable::RelayV2Slot14,
        &AAX_VPageTable::RelayV2Slot15, &AAX_VPageTable::RelayV2Slot16, &AAX_VPageTable::RelayV2Slot17, &AAX_VPageTable::RelayV2Slot18,
        &AAX_VPageTable::RelayV2Slot19,
    };

    // A wrapper built on null answers each of the 17 V1 and V2 relays with
    // AAX_ERROR_UNIMPLEMENTED.
    for (auto relay : relays)
        EXPECT_EQ ((table.*relay) (0, 0, 0, 0), AAX_ERROR_UNIMPLEMENTED);
}

TEST (PageTable, RelaysReachTheirSlots)
{
    Host host;
    bool ok = false;
    // The reference from create passes to the wrapper: once the wrapper's scope ends, the count is
    // 0.
    aaxhost::Entity& made = host.create (ids::pageTableClass, ids::pageTableV2, ok);
    ASSERT_TRUE (ok);
    {
        AAX_VPageTable table (asUnknown (made));

        // Slots 3 to 11 answer their own number; slot 12 has no answer set and returns 0, yet its
        // call is still recorded once.
        for (int slot = 3; slot <= 11; ++slot)
            host.answers[{ "PageTable", slot }] = slot;

        EXPECT_EQ (table.RelayV1Slot3 (0, 0, 0, 0), 3);
        EXPECT_EQ (table.RelayV1Slot11 (0, 0, 0, 0), 11);
        EXPECT_EQ (table.RelayV2Slot12 (0, 0, 0, 0), 0);
        EXPECT_EQ (countCalls (host, "PageTable", 12), 1u);
    }
    EXPECT_EQ (made.refs, 0);
}

TEST (ViewContainer, DestructionLeavesTheHostReferences)
{
    Host host;
    aaxhost::Entity& container = host.makeViewContainer();
    {
        AAX_VViewContainer wrapper (asUnknown (container));
        // The count is 4 both while the wrapper exists and after its scope ends, so destroying the
        // wrapper changes nothing on the host side.
        EXPECT_EQ (container.refs, 4);
    }
    EXPECT_EQ (container.refs, 4) << "no Release on the host's container";
}

TEST (ViewContainer, WithoutContainerAnswersQuietly)
{
    // With no host container the kind is 0, the view is null and a size request reports success,
    // while relays report unimplemented.
    AAX_VViewContainer wrapper (nullptr);
    EXPECT_EQ (wrapper.FetchContainerKind(), 0);
    EXPECT_EQ (wrapper.FetchNativeView(), nullptr);
    EXPECT_EQ (wrapper.RequestViewSize ({ 1.0f, 2.0f }), AAX_SUCCESS);
    EXPECT_EQ (wrapper.RelayV1Slot5 (nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (wrapper.RelayV2Slot10(), AAX_ERROR_UNIMPLEMENTED);
}

TEST (RuntimeWrappers, WrappersReleaseWhatTheyHold)
{
    Host host;
    {
        Running r (host);
        // While the wrappers exist the controller holds more than one reference; once they are
        // destroyed, each controller entity is back to exactly 1.
        EXPECT_GT (r.controllerObject.refs, 1);
    }
    // The view container's references stay with the host by design.
    for (aaxhost::Entity* entity : host.entities ("controller"))
        EXPECT_EQ (entity->refs, 1);
}
} // namespace
