/*
 * Tests of the effect-parameters object as a host drives it through its interface: parameter
 * queries, fitting names to a length, clamped deltas, change counting, refusing non-finite values,
 * checking notification records and host texts, converting text, the preview state, fixed answers
 * from unused operations, and interface versions with reference counting. TestEffect and
 * HookedEffect are built from identifier and value pairs. iface() gives the host-facing interface,
 * host.calls records what reaches the host's automation delegate, and hooks or notifications
 * record what reaches JUCE's handlers. The later tests drive the packet dispatcher and the owner
 * lock directly.
 */
#include "AAX_COwnerLock.h"
#include "AAX_ICollection.h"
#include "AAX_IController.h"
#include "AaxTestEffect.h"
#include "AAX_IACFEffectGUI.h"
#include "CACFUnknown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

// The library's registration entry calls the module's description function;
// these tests register nothing.
AAX_Result GetEffectDescriptions (AAX_ICollection*) { return AAX_SUCCESS; }

namespace
{
    // Copies the text out of an AAX_CString so that EXPECT_EQ compares contents rather than
    // pointers.
    std::string text (const AAX_CString& s) { return s.TextPointer(); }

    // Controller that records posted packets; everything else answers 0.
    class PacketRecorder : public AAX_IController
    {
    public:
        // Each packet keeps its own copy of the bytes, since the caller's data pointer is only
        // read during SendPacket.
        struct Packet { int32_t field; std::vector<uint8_t> bytes; };
        // mutable because SendPacket is const in the interface but must still record what was
        // sent.
        mutable std::vector<Packet> packets;

        AAX_Result SendPacket (AAX_CFieldIndex field, const void* data, uint32_t size) const override
        {
            const auto* p = static_cast<const uint8_t*> (data);
            packets.push_back ({ field, std::vector<uint8_t> (p, p + size) });
            return 0;
        }

// Defines a relay slot override that ignores its four arguments and returns 0; the macro is
// undefined right after its uses.
#define RELAY(name) AAX_Result name (AAX_RelayArg, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg) const override { return 0; }
        RELAY (RelayV1Slot3) RELAY (RelayV1Slot7) RELAY (RelayV1Slot8) RELAY (RelayV1Slot9) RELAY (RelayV1Slot11)
        RELAY (RelayV1Slot13) RELAY (RelayV1Slot14) RELAY (RelayV1Slot15) RELAY (RelayV1Slot18) RELAY (RelayV1Slot16)
        RELAY (RelayV1Slot17) RELAY (RelayV1Slot19) RELAY (RelayV2Slot21) RELAY (RelayV2Slot23) RELAY (RelayV3Slot24)
#undef RELAY
        AAX_Result RelayV2Slot22 (int64_t*, AAX_RelayArg, AAX_RelayArg, AAX_RelayArg) const override { return 0; }
        AAX_Result RelayV3Slot25 (AAX_CBoolean*) const override { return 0; }
        AAX_Result FetchSampleRate (AAX_CSampleRate*) const override { return 0; }
        AAX_Result FetchInputFormat (int32_t*) const override { return 0; }
        AAX_Result FetchOutputFormat (int32_t*) const override { return 0; }
        AAX_Result ReportLatency (int32_t) const override { return 0; }
        AAX_Result PostNotification (AAX_CTypeID) const override { return 0; }
        AAX_Result PostNotification (AAX_CTypeID, const void*, uint32_t) const override { return 0; }
        AAX_IPageTable* MakePageTable1 (uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) const override { return nullptr; }
        AAX_IPageTable* MakePageTable2 (uint64_t, uint64_t, uint32_t, uint32_t) const override { return nullptr; }
        AAX_IPageTable* MakePageTable3 (uint64_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) const override { return nullptr; }
        AAX_IPageTable* MakePageTable4 (uint64_t, uint32_t, uint64_t, uint32_t, uint32_t) const override { return nullptr; }
    };

    const std::vector<uint8_t> kFloatOne { 0x00, 0x00, 0x80, 0x3F };
}

//==============================================================================
TEST (AaxEffectParameters, AnswersParameterQueriesByIdentifierAndIndex)
{
    // Three parameters in index order 0, 1, 2. The one named MasterBypassID is what
    // FetchMasterBypassID is expected to report.
    TestEffect effect { { "Band1Threshold", 0.5f }, { "WetMix", 1.0f }, { "MasterBypassID", 0.0f } };
    auto& fx = effect.iface();

    int32_t count = 0;
    EXPECT_EQ (fx.CountParameters (&count), 0);
    EXPECT_EQ (count, 3);

    AAX_CString id ("junk");
    EXPECT_EQ (fx.FetchParameterIDAt (1, &id), 0);
    EXPECT_EQ (text (id), "WetMix");

    // -1 and 3 lie just outside the valid indices 0 to 2. id is reset to "junk" each time, so an
    // empty result shows that the failing call cleared it.
    for (int32_t bad : { -1, 3 })
    {
        id = "junk";
        EXPECT_EQ (fx.FetchParameterIDAt (bad, &id), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (text (id), "");
    }

    // position starts at 9 so the check that follows shows a failed lookup writes -1.
    int32_t position = 9;
    EXPECT_EQ (fx.FindParameterPosition ("Nope", &position), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (position, -1);
    EXPECT_EQ (fx.FindParameterPosition ("MasterBypassID", &position), 0);
    EXPECT_EQ (position, 2);

    AAX_CString bypass;
    EXPECT_EQ (fx.FetchMasterBypassID (&bypass), 0);
    EXPECT_EQ (text (bypass), "MasterBypassID");

    AAX_CString name ("junk");
    // An unknown identifier is answered with success and an empty name, unlike the other queries
    // here, which return AAX_ERROR_INVALID_PARAMETER_ID.
    EXPECT_EQ (fx.FetchParameterName ("Nope", &name), 0);
    EXPECT_EQ (text (name), "");

    AAX_CBoolean automatable = true;
    EXPECT_EQ (fx.FetchParameterAutomatable ("Nope", &automatable), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_FALSE (automatable);

    int32_t steps = 0;
    EXPECT_EQ (fx.FetchParameterStepCount ("WetMix", &steps), 0);
    EXPECT_EQ (steps, 128);
    // 0x80000000 is one past INT32_MAX. The fetch refuses it with an overflow error and leaves
    // steps at the 128 from the previous call.
    effect.roster().LookupByID ("WetMix")->AssignStepCount (0x80000000u);
    EXPECT_EQ (fx.FetchParameterStepCount ("WetMix", &steps), AAX_ERROR_SIGNED_INT_OVERFLOW);
    EXPECT_EQ (steps, 128) << "a count beyond int32 is not handed out";

    AAX_IParameter* parameter = nullptr;
    EXPECT_EQ (fx.LookupParameter ("Nope", &parameter), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (parameter, nullptr);

    EXPECT_EQ (fx.CountParameters (nullptr), AAX_ERROR_NULL_ARGUMENT);

    // An effect with no parameter of that name still answers with success, giving an empty
    // identifier.
    TestEffect noBypass { { "WetMix", 1.0f } };
    EXPECT_EQ (noBypass.iface().FetchMasterBypassID (&bypass), 0);
    EXPECT_EQ (text (bypass), "");
}

TEST (AaxEffectParameters, FitsNamesToTheLimit)
{
    // Newline-separated lines are alternative names of decreasing or increasing length, and
    // fitting picks among them.
    TestEffect effect { { "Threshold\nThr", 0.0f }, { "Threshold", 0.0f }, { "Thr\nThresh\nThreshold", 0.0f } };

    struct Case { const char* id; int32_t limit; const char* expected; };
    // Traces: "Threshold\nThr" at limit 4 rejects "Threshold" (9 characters) and takes "Thr" (3).
    // At limit 2 no line fits, so the first 2 characters of the name are used. With
    // "Thr\nThresh\nThreshold" at limit 8, both "Thr" and "Thresh" (6) fit, and the longer one
    // wins. An unknown identifier still returns 0, with empty text.
    const Case cases[] = {
        { "Threshold\nThr", 4, "Thr" },
        { "Threshold\nThr", 20, "Threshold" },
        { "Threshold\nThr", 2, "Th" },     // no line fits: the start of the whole name
        { "Thr\nThresh\nThreshold", 8, "Thresh" },   // the longest line that fits, not the first
        { "Thr\nThresh\nThreshold", 40, "Threshold" },
        { "Threshold", 4, "Thre" },
        { "Threshold", 0, "" },
        { "Unknown", 5, "" },
    };

    for (const auto& c : cases)
    {
        AAX_CString out ("junk");
        EXPECT_EQ (effect.iface().FetchParameterNameFitting (c.id, &out, c.limit), 0) << c.id << " " << c.limit;
        EXPECT_EQ (text (out), c.expected) << c.id << " " << c.limit;
    }

    // A null output string is refused with a conversion error rather than a parameter error.
    EXPECT_EQ (effect.iface().FetchParameterNameFitting ("Threshold", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);
}

// A step past an end of the range lands on that end: the parameter, the
// host's automation delegate and the change count all see the end itself.
TEST (AaxEffectParameters, AppliesDeltasClampedToTheRange)
{
    using Told = std::vector<std::string>;
    // request chooses RequestParameterDelta, which goes through the host's automation delegate,
    // rather than ApplyParameterDelta. told lists the delegate calls, and changes is the expected
    // change count afterwards.
    struct Case { double start, delta; bool request; double expected; Told told; int32_t changes; };
    // For example, 0.75 + 0.5 = 1.25 lands on 1, and the host is told 1. 0.0 - 0.25 stays at 0 and
    // 1.0 + 1e300 stays at 1, so neither is a change: no host call, and the count stays 0.
    const Case cases[] = {
        { 0.75, 0.5, false, 1.0, { "current WetMix 1" }, 1 },
        { 0.25, -0.5, false, 0.0, { "current WetMix 0" }, 1 },
        { 0.5, 0.25, false, 0.75, { "current WetMix 0.75" }, 1 },
        { 0.0, -0.25, false, 0.0, {}, 0 },   // a step below the bottom is no change
        { 1.0, 1e300, false, 1.0, {}, 0 },
        { 0.75, 0.5, true, 1.0, { "begin WetMix", "request WetMix 1", "current WetMix 1", "end WetMix" }, 1 },
        { 0.25, -0.5, true, 0.0, { "begin WetMix", "request WetMix 0", "current WetMix 0", "end WetMix" }, 1 },
        { 0.5, -1e300, true, 0.0, { "begin WetMix", "request WetMix 0", "current WetMix 0", "end WetMix" }, 1 },
    };

    for (const auto& c : cases)
    {
        TestEffect effect { { "WetMix", (float) c.start } };
        const auto result = c.request ? effect.iface().RequestParameterDelta ("WetMix", c.delta)
                                      : effect.iface().ApplyParameterDelta ("WetMix", c.delta, AAX_eUpdateSource_Unspecified);
        // Labels each failure message with the start, the path taken and the delta.
        const std::string what = std::to_string (c.start) + (c.request ? " requested + " : " applied + ") + std::to_string (c.delta);
        EXPECT_EQ (result, 0) << what;
        EXPECT_DOUBLE_EQ (effect.value ("WetMix"), c.expected) << what;
        EXPECT_EQ (effect.host.calls, c.told) << what;

        // changes starts at -1 so a fetch that wrote nothing would show.
        int32_t changes = -1;
        effect.iface().FetchChangeCount (&changes);
        EXPECT_EQ (changes, c.changes) << what;
    }

    TestEffect effect { { "WetMix", 0.5f } };
    // An unknown identifier is refused before any delta is worked out.
    EXPECT_EQ (effect.iface().ApplyParameterDelta ("Nope", 0.1, AAX_eUpdateSource_Unspecified), AAX_ERROR_INVALID_PARAMETER_ID);
}

TEST (AaxEffectParameters, CountsOnlyRealChangesButMarksPacketsEveryTime)
{
    TestEffect effect { { "MasterBypassID", 0.0f } };
    PacketRecorder controller;
    // The effect's dispatcher needs both a controller to post to and an owner to read values from.
    // Field 3 carries MasterBypassID.
    effect.dispatcher().AssignController (&controller);
    effect.dispatcher().AssignOwner (&effect);
    effect.dispatcher().RegisterPacket ("MasterBypassID", 3);
    // The first send posts the newly registered payload; clearing it makes the counts below start
    // from zero.
    effect.iface().SendPendingPackets();
    controller.packets.clear();

    int32_t before = -1, after = -1;
    effect.iface().FetchChangeCount (&before);

    // The value is already 0, so the change count must not move, yet the packet is still marked
    // and goes out on the next send.
    EXPECT_EQ (effect.iface().ApplyParameterNormalized ("MasterBypassID", 0.0, AAX_eUpdateSource_Unspecified), 0);
    effect.iface().FetchChangeCount (&after);
    EXPECT_EQ (after, before);
    effect.iface().SendPendingPackets();
    EXPECT_EQ (controller.packets.size(), 1u) << "an unchanged value still marks its packet";

    // Going from 0 to 1 is one real change; the second packet carries field 3 with the new value.
    EXPECT_EQ (effect.iface().ApplyParameterNormalized ("MasterBypassID", 1.0, AAX_eUpdateSource_Unspecified), 0);
    effect.iface().FetchChangeCount (&after);
    EXPECT_EQ (after, before + 1);
    effect.iface().SendPendingPackets();
    ASSERT_EQ (controller.packets.size(), 2u);
    EXPECT_EQ (controller.packets[1].field, 3);
    EXPECT_EQ (controller.packets[1].bytes, kFloatOne);

    EXPECT_EQ (effect.iface().ApplyParameterNormalized ("Nope", 1.0, AAX_eUpdateSource_Unspecified), AAX_ERROR_INVALID_PARAMETER_ID);
}

// Past the largest count the host still sees a count, one that goes on
// changing: never a negative one, which it would take for no count at all.
TEST (AaxEffectParameters, ChangeCountWrapsToZeroPastTheLargestCount)
{
    TestEffect effect { { "WetMix", 0.5f } };
    // The count is set to INT32_MAX, and each apply below is a real change from the value before
    // it: the first wraps the count to 0, the second makes it 1.
    effect.setChangeCount (INT32_MAX);

    int32_t count = -5;
    EXPECT_EQ (effect.iface().FetchChangeCount (&count), 0);
    EXPECT_EQ (count, INT32_MAX);

    const double values[] = { 0.25, 0.75 };

    for (int32_t expected = 0; expected < 2; ++expected)
    {
        EXPECT_EQ (effect.iface().ApplyParameterNormalized ("WetMix", values[expected], AAX_eUpdateSource_Unspecified), 0);
        // count is reset to -5 before each fetch, so the comparison shows the fetch wrote its
        // answer.
        count = -5;
        EXPECT_EQ (effect.iface().FetchChangeCount (&count), 0);
        EXPECT_EQ (count, expected);
    }
}

TEST (AaxEffectParameters, KeepsValuesThatAreNotNumbersAwayFromParameters)
{
    // NaN, positive infinity and negative infinity, each tried against a fresh effect.
    const double bad[] = { std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };

    for (double value : bad)
    {
        TestEffect effect { { "WetMix", 0.5f } };
        auto& fx = effect.iface();
        AAX_CString out;

        // Every entry point that takes a value refuses these values with
        // AAX_ERROR_INVALID_ARGUMENT. The checks after this confirm that the value, the default,
        // the change count and the host delegate were all left untouched.
        EXPECT_EQ (fx.ApplyParameterNormalized ("WetMix", value, AAX_eUpdateSource_Unspecified), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ (fx.ApplyParameterDelta ("WetMix", value, AAX_eUpdateSource_Unspecified), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ (fx.RequestParameterNormalized ("WetMix", value), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ (fx.RequestParameterDelta ("WetMix", value), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ (fx.AssignParameterDefault ("WetMix", value), AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ (fx.FormatParameterValue ("WetMix", value, &out, 8), AAX_ERROR_INVALID_ARGUMENT);

        EXPECT_EQ (effect.value ("WetMix"), 0.5);
        double defaultValue = 0.0;
        fx.FetchParameterDefault ("WetMix", &defaultValue);
        EXPECT_EQ (defaultValue, 0.5);
        int32_t changes = -1;
        fx.FetchChangeCount (&changes);
        EXPECT_EQ (changes, 0);
        EXPECT_TRUE (effect.host.calls.empty());
    }
}

// Values beyond [0, 1] are put on the nearer end before anything sees them:
// JUCE's operations (which store a two-state value as given and turn every
// value into a float), the parameter and the host's automation delegate.
TEST (AaxEffectParameters, KeepsEveryValueFromTheHostWithinTheRange)
{
    using Lines = std::vector<std::string>;
    using Call = std::function<AAX_Result (AAX_IEffectParameters&)>;
    // The value must be put in range while it is still a double, before any conversion to float
    // sees it.
    const double huge = 2.4e198;   // beyond the float range
    const auto source = AAX_eUpdateSource_Unspecified;
    const Lines requestedOne { "begin WetMix", "request WetMix 1", "current WetMix 1", "end WetMix" };
    const Lines requestedZero { "begin WetMix", "request WetMix 0", "current WetMix 0", "end WetMix" };

    // hooked lists what JUCE's operations receive, in order; told lists the calls that reach the
    // host's automation delegate.
    struct Case { const char* what; Call call; Lines hooked; Lines told; double value; };
    // For a delta, the step itself is put in range: huge reaches the delta hook as 1 and -huge as
    // -1. The current value is then fetched, and the request and apply hooks see the result on the
    // end, 1 or 0.
    const Case cases[] = {
        { "apply above", [&] (auto& fx) { return fx.ApplyParameterNormalized ("WetMix", 1.5, source); },
          { "apply WetMix 1" }, { "current WetMix 1" }, 1.0 },
        { "apply below", [&] (auto& fx) { return fx.ApplyParameterNormalized ("WetMix", -3.0, source); },
          { "apply WetMix 0" }, { "current WetMix 0" }, 0.0 },
        { "apply beyond a float", [&] (auto& fx) { return fx.ApplyParameterNormalized ("WetMix", huge, source); },
          { "apply WetMix 1" }, { "current WetMix 1" }, 1.0 },
        { "apply far below", [&] (auto& fx) { return fx.ApplyParameterNormalized ("WetMix", -huge, source); },
          { "apply WetMix 0" }, { "current WetMix 0" }, 0.0 },
        { "request above", [] (auto& fx) { return fx.RequestParameterNormalized ("WetMix", 1.5); },
          { "request WetMix 1", "apply WetMix 1" }, requestedOne, 1.0 },
        { "request below", [] (auto& fx) { return fx.RequestParameterNormalized ("WetMix", -3.0); },
          { "request WetMix 0", "apply WetMix 0" }, requestedZero, 0.0 },
        { "step beyond a float", [&] (auto& fx) { return fx.RequestParameterDelta ("WetMix", huge); },
          { "delta WetMix 1", "fetch WetMix", "request WetMix 1", "apply WetMix 1" }, requestedOne, 1.0 },
        { "step far below", [&] (auto& fx) { return fx.RequestParameterDelta ("WetMix", -huge); },
          { "delta WetMix -1", "fetch WetMix", "request WetMix 0", "apply WetMix 0" }, requestedZero, 0.0 },
    };

    for (const auto& c : cases)
    {
        HookedEffect effect { { "WetMix", 0.5f } };
        EXPECT_EQ (c.call (effect.iface()), 0) << c.what;
        EXPECT_EQ (effect.hookLines(), c.hooked) << c.what;
        EXPECT_EQ (effect.host.calls, c.told) << c.what;
        effect.hooks.clear();
        EXPECT_EQ (effect.value ("WetMix"), c.value) << c.what;
    }

    HookedEffect effect { { "WetMix", 0.5f } };
    AAX_CString text;
    // The formatter is handed 1 rather than huge, and its text comes back as "1.000".
    EXPECT_EQ (effect.iface().FormatParameterValue ("WetMix", huge, &text, 8), 0);
    EXPECT_EQ (effect.hookLines(), (Lines { "format WetMix 1" }));
    EXPECT_EQ (std::string (text.TextPointer()), "1.000");

    double defaultValue = -1.0;
    // A default of -huge is stored as 0 and read back as 0.
    EXPECT_EQ (effect.iface().AssignParameterDefault ("WetMix", -huge), 0);
    EXPECT_EQ (effect.iface().FetchParameterDefault ("WetMix", &defaultValue), 0);
    EXPECT_EQ (defaultValue, 0.0);
}

// A notification's data reaches JUCE's handler only when it can be read as
// the record of its type, with every boolean byte 0 or 1; whatever arrives,
// the host is answered 0.
TEST (AaxEffectParameters, NotificationsPassOnOnlyRecordsTheHandlerCanRead)
{
    using Bytes = std::vector<uint8_t>;
    constexpr AAX_CTypeID transport = AAX_eNotificationEvent_TransportStateChanged;
    constexpr AAX_CTypeID processing = AAX_eNotificationEvent_ASProcessingState;

    // When hasData is false, a null pointer is passed with the stated size. passed says whether
    // the handler was called, and heard is the bytes it received.
    struct Case { const char* what; AAX_CTypeID type; bool hasData; Bytes record; uint32_t size; bool passed; Bytes heard; };
    const Case cases[] = {
        { "transport", transport, true, { 1, 0, 0, 0, 1, 0, 1, 0 }, 8, true, { 1, 0, 0, 0, 1, 0, 1, 0 } },
        { "transport with flags of 255, 2 and 0x80", transport, true, { 2, 0, 0, 0, 255, 2, 0x80, 0 }, 8, true,
          { 2, 0, 0, 0, 1, 1, 1, 0 } },
        { "transport with a longer record", transport, true, { 1, 0, 0, 0, 0, 255, 0, 9, 9, 9, 9, 9 }, 12, true,
          { 1, 0, 0, 0, 0, 1, 0, 0 } },
        { "transport cut short", transport, true, { 1, 0, 0, 0, 1, 0, 1 }, 7, false, {} },
        { "transport without data", transport, false, {}, 8, false, {} },
        { "processing state", processing, true, { 3, 0, 0, 0 }, 4, true, { 3, 0, 0, 0 } },
        { "processing state cut short", processing, true, { 3, 0, 0 }, 3, false, {} },
        { "processing state without data", processing, false, {}, 4, false, {} },
        { "offline mode, which carries no data", AAX_eNotificationEvent_EnteringOfflineMode, false, {}, 0, true, {} },
    };

    for (const auto& c : cases)
    {
        HookedEffect effect { { "WetMix", 0.5f } };
        const Bytes record = c.record;   // a heap block of exactly the record's size
        EXPECT_EQ (effect.iface().AcceptNotification (c.type, c.hasData ? record.data() : nullptr, c.size), 0) << c.what;
        ASSERT_EQ (effect.notifications.size(), c.passed ? 1u : 0u) << c.what;

        if (c.passed)
            EXPECT_EQ (effect.notifications[0].bytes, c.heard) << c.what;
    }
}

// The track name's data is the host's string object, whose size hosts report
// differently: a name reaches JUCE's handler whatever size comes with it, but
// only as well-formed UTF-8. Any other name is dropped.
TEST (AaxEffectParameters, TrackNamesReachTheHandlerOnlyAsUtf8)
{
    struct Case { const char* what; const char* name; bool passed; };
    const Case cases[] = {
        { "ASCII", "Drums", true },
        { "UTF-8", "Ch\xC5\x93ur \xC3\xA0 4 voix", true },
        { "UTF-8 of four bytes", "Bass \xF0\x9F\x8E\xB8", true },
        { "empty", "", true },
        { "Windows-1252", "\xC0 cappella Chor", false },
        { "Windows-1252 quotes", "\x93Lead\x94", false },
        { "Latin-1", "Caf\xE9", false },
        { "UTF-8 cut mid-character at the end", "Caf\xC3", false },
        { "UTF-8 cut mid-character before more text", "\xE2\x82 Euro", false },
        { "over-long form of two bytes", "\xC0\xAF", false },
        { "over-long form of three bytes", "\xE0\x80\xAF", false },
        { "over-long form of four bytes", "\xF0\x80\x80\xAF", false },
        { "surrogate", "\xED\xA0\x80", false },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", false },
        { "no text at all", nullptr, false },
    };

    for (const auto& c : cases)
    {
        // The same name is sent with sizes of 0, 1, a pointer's width and 4096. The result must
        // not depend on the stated size.
        for (uint32_t size : { 0u, 1u, (uint32_t) sizeof (void*), 4096u })
        {
            HookedEffect effect { { "WetMix", 0.5f } };
            // The name is wrapped as the host's string object; the null case gives an object with
            // no text.
            const ExactHostText name (c.name);
            EXPECT_EQ (effect.iface().AcceptNotification (AAX_eNotificationEvent_TrackNameChanged, &name, size), 0) << c.what;
            ASSERT_EQ (effect.notifications.size(), c.passed ? 1u : 0u) << c.what << ", size " << size;

            if (c.passed)
                EXPECT_EQ (std::string (effect.notifications[0].bytes.begin(), effect.notifications[0].bytes.end()), c.name) << c.what;
        }
    }

    HookedEffect effect { { "WetMix", 0.5f } };
    // A null data pointer means there is no string object to read, so nothing is passed on,
    // whatever size is stated.
    EXPECT_EQ (effect.iface().AcceptNotification (AAX_eNotificationEvent_TrackNameChanged, nullptr, 8), 0);
    EXPECT_TRUE (effect.notifications.empty()) << "no string object";
}

// Identifiers and texts from the host reach JUCE's operations only as UTF-8:
// an identifier that is not names no parameter, a text that is not converts
// to nothing.
TEST (AaxEffectParameters, HostTextsReachJucesOperationsOnlyAsUtf8)
{
    HookedEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();
    const auto source = AAX_eUpdateSource_Unspecified;

    // Each identifier fails the UTF-8 check, so every lookup behaves as for an unknown parameter.
    for (const char* id : { "\xC0\xAF", "Wet\xE9Mix", "WetMix\xC3", "\xED\xA0\x80" })
    {
        double value = 7.0;
        AAX_CString text ("junk");
        EXPECT_EQ (fx.FetchParameterNormalized (id, &value), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (fx.FetchParameterDefault (id, &value), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (fx.ApplyParameterNormalized (id, 0.25, source), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (fx.RequestParameterNormalized (id, 0.25), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (fx.RequestParameterDelta (id, 0.25), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (fx.FormatParameterValue (id, 0.25, &text, 8), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (fx.ParseParameterText (id, &value, ExactHostText ("0.25")), AAX_ERROR_INVALID_PARAMETER_ID);
        // None of the refused calls above writes to value.
        EXPECT_EQ (value, 7.0);
        // Naming still answers 0 with empty text, as it does for any unknown identifier.
        EXPECT_EQ (fx.FetchParameterName (id, &text), 0);
        EXPECT_EQ (std::string (text.TextPointer()), "");
    }

    for (const char* bad : { "\xE9", "0.2\xC3", "\xC0\xB0.25", static_cast<const char*> (nullptr) })
    {
        double value = 7.0;
        EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, ExactHostText (bad)), AAX_ERROR_INVALID_STRING_CONVERSION);
        // With an unknown identifier the identifier error is reported, not the text error.
        EXPECT_EQ (fx.ParseParameterText ("Nope", &value, ExactHostText (bad)), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (value, 7.0);
    }

    // No refused call reached any of JUCE's operations.
    EXPECT_TRUE (effect.hooks.empty());
    EXPECT_EQ (effect.value ("WetMix"), 0.5);

    double value = 7.0;
    effect.hooks.clear();
    // A valid text against a valid identifier reaches the parse hook exactly once.
    EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, ExactHostText ("0.25")), 0);
    EXPECT_EQ (effect.hookLines(), (std::vector<std::string> { "parse WetMix 0.25" }));
    EXPECT_EQ (value, 0.25);
}

namespace
{
    // A host's string object that answers its first read with one text and
    // every later read with another, each in a heap block of exactly its
    // bytes, and counts the reads.
    class FickleHostText : public AAX_IString
    {
    public:
        FickleHostText (const char* first, const char* later) : mFirst (first), mLater (later) {}

        // TextLength looks at the same text the next TextPointer call would give, but does not
        // count as a read. Only TextPointer advances reads.
        uint32_t TextLength() const override          { return (reads == 0 ? mFirst : mLater).TextLength(); }
        uint32_t LengthLimit() const override         { return 0xFFFFFFFEu; }
        const char* TextPointer() const override      { return (reads++ == 0 ? mFirst : mLater).TextPointer(); }
        // Writes are ignored; only reading matters to these tests.
        void ReplaceText (const char*) override       {}
        AAX_IString& AssignText (const char*) override { return *this; }
        AAX_IString& AssignFrom (const AAX_IString&) override { return *this; }

        mutable int reads = 0;

    private:
        ExactHostText mFirst, mLater;
    };
}

// The text that was checked is the text JUCE converts: the host's object is
// read once, and JUCE is handed a copy, whatever a host answers when asked
// again.
TEST (AaxEffectParameters, ParsesTheHostTextItChecked)
{
    HookedEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

    struct Case { const char* what; const char* later; };
    // Each later text differs from the first "0.25". Had the effect read the object a second time,
    // it would have parsed one of these or found no text.
    const Case cases[] = {
        { "overlong NUL before ASCII", "\xC0\x80" "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" },
        { "Latin-1 before ASCII", "\xE0" "0.75" },
        { "another number", "0.75" },
        { "no text at all", nullptr },
    };

    for (const auto& c : cases)
    {
        effect.hooks.clear();
        const FickleHostText text ("0.25", c.later);
        double value = 7.0;
        EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, text), 0) << c.what;
        EXPECT_EQ (value, 0.25) << c.what;
        EXPECT_EQ (effect.hookLines(), (std::vector<std::string> { "parse WetMix 0.25" })) << c.what;
        // reads of 1 shows TextPointer was called once; the parse used that first answer.
        EXPECT_EQ (text.reads, 1) << c.what;
    }
}

TEST (AaxEffectParameters, ConvertsTextBothWays)
{
    TestEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

    double value = -1.0;
    EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, AAX_CString ("0.25")), 0);
    EXPECT_DOUBLE_EQ (value, 0.25);
    // "loud" does not parse, and value keeps the 0.25 from the successful call.
    EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, AAX_CString ("loud")), AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_DOUBLE_EQ (value, 0.25);
    EXPECT_EQ (fx.ParseParameterText ("Nope", &value, AAX_CString ("0.1")), AAX_ERROR_INVALID_PARAMETER_ID);

    AAX_CString out;
    // "0.125" is exactly 5 characters, so it fits the limit of 5.
    EXPECT_EQ (fx.FormatParameterValue ("WetMix", 0.125, &out, 5), 0);
    EXPECT_EQ (text (out), "0.125");
    // The limit of 3 is not applied here: the full 5-character "0.500" comes back.
    EXPECT_EQ (fx.FormatParameterCurrent ("WetMix", &out, 3), 0);
    EXPECT_EQ (text (out), "0.500") << "the current text is not cut";
}

namespace
{
    // A preview parameter that takes the bool the preview notification
    // writes (JUCE's float parameters refuse it) and records each one.
    class PreviewParameter : public AAX_CParameter<float>
    {
    public:
        explicit PreviewParameter (std::vector<bool>& written)
            : AAX_CParameter<float> ("PreviewID", AAX_CString ("Preview"), 0.0f, AAX_CLinearTaperDelegate<float, 0>(),
                                     AAX_CNumberDisplayDelegate<float, 3>(), true),
              writes (written)
        {
        }

        // Records each written bool and reports success, so the preview notification's write can
        // be checked.
        bool WriteBool (bool value) override
        {
            writes.push_back (value);
            return true;
        }

        // Refers to the test's vector, which must outlive this parameter.
        std::vector<bool>& writes;
    };
}

TEST (AaxEffectParameters, WritesThePreviewStateOnlyFromAWholeRecord)
{
    std::vector<bool> written;
    TestEffect effect { { "WetMix", 0.5f } };
    effect.roster().AppendParameter (new PreviewParameter (written));
    auto& fx = effect.iface();

    struct Case { const char* what; int32_t state; bool pass; uint32_t size; std::vector<bool> written; };
    // Any non-zero state, such as 2, is written as true. A record longer than 4 bytes is still
    // read. Two bytes, a size of 0, or no data writes nothing, and every case is answered 0.
    const Case cases[] = {
        { "on", 2, true, 4, { true } },
        { "off", 0, true, 4, { false } },
        { "longer than its record", 1, true, 8, { true } },
        { "two bytes", 1, true, 2, {} },
        { "no size", 1, true, 0, {} },
        { "no data", 1, false, 4, {} },
    };

    for (const auto& c : cases)
    {
        written.clear();
        // Two ints make the buffer 8 bytes, so the "longer than its record" case reads inside it.
        const int32_t record[2] = { c.state, 0 };
        EXPECT_EQ (fx.AcceptNotification (kPreviewStateNotification, c.pass ? record : nullptr, c.size), 0) << c.what;
        EXPECT_EQ (written, c.written) << c.what;
    }

    // With no preview parameter the notification is still answered 0.
    TestEffect withoutPreview { { "WetMix", 0.5f } };
    const int32_t on = 1;
    EXPECT_EQ (withoutPreview.iface().AcceptNotification (kPreviewStateNotification, &on, 4), 0);
    EXPECT_EQ (withoutPreview.iface().AcceptNotification (0x41586F6E, nullptr, 0), 0) << "offline mode carries no data";
}

TEST (AaxEffectParameters, AnswersTheUnusedOperationsWithTheirFixedResults)
{
    TestEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

    // out starts at 5 so the check shows the query writes 0 even when it reports
    // AAX_ERROR_UNIMPLEMENTED.
    int32_t out = 5;
    EXPECT_EQ (fx.SpareQueryA (nullptr, nullptr, &out), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (out, 0);
    out = 5;
    EXPECT_EQ (fx.SpareQueryB (nullptr, nullptr, nullptr, &out), 0);
    EXPECT_EQ (out, 0);

    EXPECT_EQ (fx.SpareCallA(), 0);
    EXPECT_EQ (fx.SpareCallE(), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (fx.EvaluateCurve (0, nullptr, 0, nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (fx.FetchCurveMeterIDs (0, nullptr, nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (fx.FetchCurveRange (0, nullptr, nullptr, nullptr, nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (fx.FillPageTable (1, 2, nullptr, nullptr), 0);

    uint8_t block[16];
    // Filling with 0xAB shows that PrepareFieldBlock zeroes all 16 bytes. A null block of size 8
    // is refused.
    std::memset (block, 0xAB, sizeof block);
    EXPECT_EQ (fx.PrepareFieldBlock (4, block, sizeof block), 0);
    for (uint8_t b : block)
        EXPECT_EQ (b, 0);
    EXPECT_EQ (fx.PrepareFieldBlock (4, nullptr, 8), AAX_ERROR_NULL_ARGUMENT);
}

namespace
{
    // A bare subclass, so the base class's interface lookup and lifetime are exercised without a
    // test harness.
    class PlainEffect : public AAX_CEffectParameters {};
}

TEST (AaxEffectParameters, AnswersEachInterfaceVersionAndLivesByItsReferences)
{
    // Baseline for the live object count, so the test checks only the object it creates.
    const int32_t liveBefore = ACFLiveObjectCount();
    auto* effect = new PlainEffect();
    EXPECT_EQ (ACFLiveObjectCount(), liveBefore + 1);

    void* first = nullptr;
    ASSERT_EQ (effect->PrivateUnknownPtr()->QueryInterface (kEffectParametersIID, &first), 0);

    // Each later interface version answers with the same pointer as the first query.
    for (const auto& iid : { kEffectParametersV2IID, kEffectParametersV3IID, kEffectParametersV4IID })
    {
        void* other = nullptr;
        ASSERT_EQ (effect->PrivateUnknownPtr()->QueryInterface (iid, &other), 0);
        EXPECT_EQ (other, first);
    }

    // The count matches the four successful queries above.
    EXPECT_EQ (effect->RefCount(), 4);

    // none starts non-null so the check shows the refused GUI query writes null.
    void* none = reinterpret_cast<void*> (1);
    EXPECT_EQ (effect->PrivateUnknownPtr()->QueryInterface (kEffectGUIIID, &none), kACFErrNoInterface);
    EXPECT_EQ (none, nullptr);

    auto* iface = static_cast<AAX_IACFEffectParameters*> (first);
    EXPECT_EQ (iface->Initialize (nullptr), 0);
    // Three releases leave one reference; Initialize was called but Uninitialize never is.
    for (int i = 0; i < 3; ++i)
        iface->Release();

    // The last release returns 0 and destroys the object, bringing the live count back to the
    // baseline.
    EXPECT_EQ (iface->Release(), 0u); // destroyed without Uninitialize: nothing may leak
    EXPECT_EQ (ACFLiveObjectCount(), liveBefore);
}

//==============================================================================
TEST (AaxPacketDispatcher, PostsNewAndChangedPayloadsOnce)
{
    TestEffect effect { { "MasterBypassID", 1.0f }, { "Other", 0.0f } };
    PacketRecorder controller;
    // A dispatcher of its own, with an owner but no controller yet.
    AAX_CPacketDispatcher dispatcher;
    dispatcher.AssignOwner (&effect);

    dispatcher.RegisterPacket ("MasterBypassID", 3);
    // Without a controller the flush still returns 0. The payload stays pending and goes out at
    // the first flush after a controller is assigned.
    EXPECT_EQ (dispatcher.FlushPackets(), 0) << "without a controller nothing is posted";
    EXPECT_TRUE (controller.packets.empty());

    dispatcher.AssignController (&controller);
    EXPECT_EQ (dispatcher.FlushPackets(), 0);
    ASSERT_EQ (controller.packets.size(), 1u) << "a new payload goes out at the first flush";
    EXPECT_EQ (controller.packets[0].field, 3);
    EXPECT_EQ (controller.packets[0].bytes, kFloatOne);

    // A flush with nothing changed posts nothing.
    EXPECT_EQ (dispatcher.FlushPackets(), 0);
    EXPECT_EQ (controller.packets.size(), 1u);

    // Marking an identifier that has no packet, or a null one, returns 0 and leaves nothing to
    // post.
    EXPECT_EQ (dispatcher.MarkChanged ("Other"), 0);
    EXPECT_EQ (dispatcher.MarkChanged (nullptr), 0);
    dispatcher.FlushPackets();
    EXPECT_EQ (controller.packets.size(), 1u);

    dispatcher.MarkChanged ("MasterBypassID");
    dispatcher.FlushPackets();
    EXPECT_EQ (controller.packets.size(), 2u);
}

TEST (AaxPacketDispatcher, SharedPayloadIsFilledByTheFirstIdentifierAndPostedOnce)
{
    TestEffect effect { { "A", 1.0f }, { "B", 0.0f } };
    PacketRecorder controller;
    AAX_CPacketDispatcher dispatcher;
    dispatcher.AssignOwner (&effect);
    dispatcher.AssignController (&controller);
    // B is registered first, but both share field 5, so marking B leads to one packet.
    dispatcher.RegisterPacket ("B", 5);
    dispatcher.RegisterPacket ("A", 5);
    dispatcher.FlushPackets();
    controller.packets.clear();

    dispatcher.MarkChanged ("B");
    dispatcher.FlushPackets();
    ASSERT_EQ (controller.packets.size(), 1u);
    EXPECT_EQ (controller.packets[0].bytes, kFloatOne) << "A sorts first and fills the payload";
}

namespace
{
    // A handler that marks X again from inside its pack callback and counts its calls; each pack
    // fills a 4-byte payload of 7s.
    struct Remarker
    {
        AAX_CPacketDispatcher* dispatcher = nullptr;
        int calls = 0;

        AAX_Result pack (AAX_CParamID, AAX_CFieldPayload* payload)
        {
            ++calls;
            dispatcher->MarkChanged ("X"); // re-entering on the flushing thread must not wait
            payload->bytes.assign (4, 7);
            payload->byteCount = 4;
            return 0;
        }
    };
}

TEST (AaxPacketDispatcher, HandlersMayReenterAndFailuresAreNotPosted)
{
    PacketRecorder controller;
    AAX_CPacketDispatcher dispatcher;
    dispatcher.AssignController (&controller);

    Remarker remarker { &dispatcher };
    // X's handler packs through Remarker::pack. Y's handler has no callbacks, so nothing is posted
    // for field 2.
    dispatcher.EnrollPacket ("X", 1, AAX_CPacketHandler<Remarker> (&remarker, nullptr, &Remarker::pack));
    dispatcher.EnrollPacket ("Y", 2, AAX_CPacketHandler<Remarker> (&remarker, nullptr, nullptr));

    EXPECT_EQ (dispatcher.FlushPackets(), 0);
    // The re-mark made during the flush does not cause a second pack within the same flush.
    EXPECT_EQ (remarker.calls, 1);
    ASSERT_EQ (controller.packets.size(), 1u) << "the handler without callbacks posts nothing";
    EXPECT_EQ (controller.packets[0].field, 1);

    // The lock was released exactly once: another thread gets it.
    std::atomic<bool> done { false };
    // MarkChanged from another thread would wait forever if the flush had left the lock held;
    // reaching join shows it was released.
    std::thread other ([&] { dispatcher.MarkChanged ("X"); done = true; });
    other.join();
    EXPECT_TRUE (done);

    controller.packets.clear();
    // The re-mark left X pending, so this flush packs it again and posts one packet.
    dispatcher.FlushPackets();
    EXPECT_EQ (controller.packets.size(), 1u);
    EXPECT_EQ (remarker.calls, 2);

    AAX_CFieldPayload payload;
    // Packing needs an owner effect, and a handler with no callbacks answers Invoke with
    // AAX_ERROR_NULL_OBJECT.
    EXPECT_EQ (dispatcher.PackParameterValue ("X", &payload), AAX_ERROR_NULL_OBJECT) << "no owner effect";
    EXPECT_EQ (AAX_CPacketHandler<Remarker> (&remarker, nullptr, nullptr).Invoke ("X", &payload), AAX_ERROR_NULL_OBJECT);
}

TEST (AaxOwnerLock, IsReentrantForItsOwnerAndExcludesOthers)
{
    AAX_COwnerLock* lock = nullptr;
    // Create writes the new lock through its reference argument.
    AAX_COwnerLock::Create (lock);
    ASSERT_NE (lock, nullptr);

    EXPECT_FALSE (AAX_COwnerLock::Acquire (nullptr));
    EXPECT_TRUE (AAX_COwnerLock::Acquire (lock));
    // A second Acquire by the owner returns false without blocking, and it adds no hold: the
    // single Release below is enough to free the lock.
    EXPECT_FALSE (AAX_COwnerLock::Acquire (lock)) << "already held by this thread";
    EXPECT_EQ (lock->OwnerThreadID(), AAX_COwnerLock::CurrentThreadID());

    std::atomic<bool> entered { false };
    std::thread other ([&]
    {
        // This Release comes from a thread that does not own the lock, so it has no effect, and
        // the Acquire after it waits.
        AAX_COwnerLock::Release (lock); // not the owner: no effect
        const bool taken = AAX_COwnerLock::Acquire (lock);
        entered = true;
        // The thread releases only if it actually took the lock.
        if (taken)
            AAX_COwnerLock::Release (lock);
    });

    // 50 ms gives the other thread time to reach Acquire before the test checks that it is still
    // waiting.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (entered) << "the other thread waits while the lock is held";

    AAX_COwnerLock::Release (lock);
    other.join();
    EXPECT_TRUE (entered);
    // Once the lock is released and the other thread has finished, no thread owns it, and the
    // owner reads 0.
    EXPECT_EQ (lock->OwnerThreadID(), 0u);

    // Destroy also sets the caller's pointer to null.
    AAX_COwnerLock::Destroy (lock);
    EXPECT_EQ (lock, nullptr);
}
