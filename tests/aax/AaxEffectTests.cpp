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
#include <limits>
#include <thread>

// The library's registration entry calls the module's description function;
// these tests register nothing.
AAX_Result GetEffectDescriptions (AAX_ICollection*) { return AAX_SUCCESS; }

namespace
{
    std::string text (const AAX_CString& s) { return s.TextPointer(); }

    // Controller that records posted packets; everything else answers 0.
    class PacketRecorder : public AAX_IController
    {
    public:
        struct Packet { int32_t field; std::vector<uint8_t> bytes; };
        mutable std::vector<Packet> packets;

        AAX_Result SendPacket (AAX_CFieldIndex field, const void* data, uint32_t size) const override
        {
            const auto* p = static_cast<const uint8_t*> (data);
            packets.push_back ({ field, std::vector<uint8_t> (p, p + size) });
            return 0;
        }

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
    TestEffect effect { { "Band1Threshold", 0.5f }, { "WetMix", 1.0f }, { "MasterBypassID", 0.0f } };
    auto& fx = effect.iface();

    int32_t count = 0;
    EXPECT_EQ (fx.CountParameters (&count), 0);
    EXPECT_EQ (count, 3);

    AAX_CString id ("junk");
    EXPECT_EQ (fx.FetchParameterIDAt (1, &id), 0);
    EXPECT_EQ (text (id), "WetMix");

    for (int32_t bad : { -1, 3 })
    {
        id = "junk";
        EXPECT_EQ (fx.FetchParameterIDAt (bad, &id), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ (text (id), "");
    }

    int32_t position = 9;
    EXPECT_EQ (fx.FindParameterPosition ("Nope", &position), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (position, -1);
    EXPECT_EQ (fx.FindParameterPosition ("MasterBypassID", &position), 0);
    EXPECT_EQ (position, 2);

    AAX_CString bypass;
    EXPECT_EQ (fx.FetchMasterBypassID (&bypass), 0);
    EXPECT_EQ (text (bypass), "MasterBypassID");

    AAX_CString name ("junk");
    EXPECT_EQ (fx.FetchParameterName ("Nope", &name), 0);
    EXPECT_EQ (text (name), "");

    AAX_CBoolean automatable = true;
    EXPECT_EQ (fx.FetchParameterAutomatable ("Nope", &automatable), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_FALSE (automatable);

    int32_t steps = 0;
    EXPECT_EQ (fx.FetchParameterStepCount ("WetMix", &steps), 0);
    EXPECT_EQ (steps, 128);
    effect.roster().LookupByID ("WetMix")->AssignStepCount (0x80000000u);
    EXPECT_EQ (fx.FetchParameterStepCount ("WetMix", &steps), AAX_ERROR_SIGNED_INT_OVERFLOW);
    EXPECT_EQ (steps, 128) << "a count beyond int32 is not handed out";

    AAX_IParameter* parameter = nullptr;
    EXPECT_EQ (fx.LookupParameter ("Nope", &parameter), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (parameter, nullptr);

    EXPECT_EQ (fx.CountParameters (nullptr), AAX_ERROR_NULL_ARGUMENT);

    TestEffect noBypass { { "WetMix", 1.0f } };
    EXPECT_EQ (noBypass.iface().FetchMasterBypassID (&bypass), 0);
    EXPECT_EQ (text (bypass), "");
}

TEST (AaxEffectParameters, FitsNamesToTheLimit)
{
    TestEffect effect { { "Threshold\nThr", 0.0f }, { "Threshold", 0.0f }, { "Thr\nThresh\nThreshold", 0.0f } };

    struct Case { const char* id; int32_t limit; const char* expected; };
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

    EXPECT_EQ (effect.iface().FetchParameterNameFitting ("Threshold", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);
}

TEST (AaxEffectParameters, AppliesDeltasClampedToTheRange)
{
    struct Case { double start, delta, expected; bool request; };
    const Case cases[] = {
        { 0.75, 0.5, 1.0, false }, { 0.25, -0.5, 0.0, false }, { 0.5, 0.25, 0.75, false },
        { 0.75, 0.5, 1.0, true },  { 0.25, -0.5, 0.0, true },
    };

    for (const auto& c : cases)
    {
        TestEffect effect { { "WetMix", (float) c.start } };
        const auto result = c.request ? effect.iface().RequestParameterDelta ("WetMix", c.delta)
                                      : effect.iface().ApplyParameterDelta ("WetMix", c.delta, AAX_eUpdateSource_Unspecified);
        EXPECT_EQ (result, 0);
        EXPECT_DOUBLE_EQ (effect.value ("WetMix"), c.expected) << c.start << " + " << c.delta;
    }

    TestEffect effect { { "WetMix", 0.5f } };
    EXPECT_EQ (effect.iface().ApplyParameterDelta ("Nope", 0.1, AAX_eUpdateSource_Unspecified), AAX_ERROR_INVALID_PARAMETER_ID);
}

TEST (AaxEffectParameters, CountsOnlyRealChangesButMarksPacketsEveryTime)
{
    TestEffect effect { { "MasterBypassID", 0.0f } };
    PacketRecorder controller;
    effect.dispatcher().AssignController (&controller);
    effect.dispatcher().AssignOwner (&effect);
    effect.dispatcher().RegisterPacket ("MasterBypassID", 3);
    effect.iface().SendPendingPackets();
    controller.packets.clear();

    int32_t before = -1, after = -1;
    effect.iface().FetchChangeCount (&before);

    EXPECT_EQ (effect.iface().ApplyParameterNormalized ("MasterBypassID", 0.0, AAX_eUpdateSource_Unspecified), 0);
    effect.iface().FetchChangeCount (&after);
    EXPECT_EQ (after, before);
    effect.iface().SendPendingPackets();
    EXPECT_EQ (controller.packets.size(), 1u) << "an unchanged value still marks its packet";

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
    effect.setChangeCount (INT32_MAX);

    int32_t count = -5;
    EXPECT_EQ (effect.iface().FetchChangeCount (&count), 0);
    EXPECT_EQ (count, INT32_MAX);

    const double values[] = { 0.25, 0.75 };

    for (int32_t expected = 0; expected < 2; ++expected)
    {
        EXPECT_EQ (effect.iface().ApplyParameterNormalized ("WetMix", values[expected], AAX_eUpdateSource_Unspecified), 0);
        count = -5;
        EXPECT_EQ (effect.iface().FetchChangeCount (&count), 0);
        EXPECT_EQ (count, expected);
    }
}

TEST (AaxEffectParameters, KeepsValuesThatAreNotNumbersAwayFromParameters)
{
    const double bad[] = { std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };

    for (double value : bad)
    {
        TestEffect effect { { "WetMix", 0.5f } };
        auto& fx = effect.iface();
        AAX_CString out;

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

TEST (AaxEffectParameters, ConvertsTextBothWays)
{
    TestEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

    double value = -1.0;
    EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, AAX_CString ("0.25")), 0);
    EXPECT_DOUBLE_EQ (value, 0.25);
    EXPECT_EQ (fx.ParseParameterText ("WetMix", &value, AAX_CString ("loud")), AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_DOUBLE_EQ (value, 0.25);
    EXPECT_EQ (fx.ParseParameterText ("Nope", &value, AAX_CString ("0.1")), AAX_ERROR_INVALID_PARAMETER_ID);

    AAX_CString out;
    EXPECT_EQ (fx.FormatParameterValue ("WetMix", 0.125, &out, 5), 0);
    EXPECT_EQ (text (out), "0.125");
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

        bool WriteBool (bool value) override
        {
            writes.push_back (value);
            return true;
        }

        std::vector<bool>& writes;
    };
}

TEST (AaxEffectParameters, WritesThePreviewStateOnlyFromAWholeRecord)
{
    std::vector<bool> written;
    TestEffect effect { { "WetMix", 0.5f } };
    effect.roster().AppendParameter (new PreviewParameter (written));
    auto& fx = effect.iface();

    struct Case { const char* what; int32_t state; bool pass; uint32_t size; int32_t result; std::vector<bool> written; };
    const Case cases[] = {
        { "on", 2, true, 4, 0, { true } },
        { "off", 0, true, 4, 0, { false } },
        { "longer than its record", 1, true, 8, 0, { true } },
        { "two bytes", 1, true, 2, AAX_ERROR_INVALID_ARGUMENT, {} },
        { "no size", 1, true, 0, AAX_ERROR_INVALID_ARGUMENT, {} },
        { "no data", 1, false, 4, AAX_ERROR_INVALID_ARGUMENT, {} },
    };

    for (const auto& c : cases)
    {
        written.clear();
        const int32_t record[2] = { c.state, 0 };
        EXPECT_EQ (fx.AcceptNotification (kPreviewStateNotification, c.pass ? record : nullptr, c.size), c.result) << c.what;
        EXPECT_EQ (written, c.written) << c.what;
    }

    TestEffect withoutPreview { { "WetMix", 0.5f } };
    const int32_t on = 1;
    EXPECT_EQ (withoutPreview.iface().AcceptNotification (kPreviewStateNotification, &on, 4), 0);
    EXPECT_EQ (withoutPreview.iface().AcceptNotification (0x41586F6E, nullptr, 0), 0) << "offline mode carries no data";
}

TEST (AaxEffectParameters, AnswersTheUnusedOperationsWithTheirFixedResults)
{
    TestEffect effect { { "WetMix", 0.5f } };
    auto& fx = effect.iface();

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
    std::memset (block, 0xAB, sizeof block);
    EXPECT_EQ (fx.PrepareFieldBlock (4, block, sizeof block), 0);
    for (uint8_t b : block)
        EXPECT_EQ (b, 0);
    EXPECT_EQ (fx.PrepareFieldBlock (4, nullptr, 8), AAX_ERROR_NULL_ARGUMENT);
}

namespace
{
    class PlainEffect : public AAX_CEffectParameters {};
}

TEST (AaxEffectParameters, AnswersEachInterfaceVersionAndLivesByItsReferences)
{
    const int32_t liveBefore = ACFLiveObjectCount();
    auto* effect = new PlainEffect();
    EXPECT_EQ (ACFLiveObjectCount(), liveBefore + 1);

    void* first = nullptr;
    ASSERT_EQ (effect->PrivateUnknownPtr()->QueryInterface (kEffectParametersIID, &first), 0);

    for (const auto& iid : { kEffectParametersV2IID, kEffectParametersV3IID, kEffectParametersV4IID })
    {
        void* other = nullptr;
        ASSERT_EQ (effect->PrivateUnknownPtr()->QueryInterface (iid, &other), 0);
        EXPECT_EQ (other, first);
    }

    EXPECT_EQ (effect->RefCount(), 4);

    void* none = reinterpret_cast<void*> (1);
    EXPECT_EQ (effect->PrivateUnknownPtr()->QueryInterface (kEffectGUIIID, &none), kACFErrNoInterface);
    EXPECT_EQ (none, nullptr);

    auto* iface = static_cast<AAX_IACFEffectParameters*> (first);
    EXPECT_EQ (iface->Initialize (nullptr), 0);
    for (int i = 0; i < 3; ++i)
        iface->Release();

    EXPECT_EQ (iface->Release(), 0u); // destroyed without Uninitialize: nothing may leak
    EXPECT_EQ (ACFLiveObjectCount(), liveBefore);
}

//==============================================================================
TEST (AaxPacketDispatcher, PostsNewAndChangedPayloadsOnce)
{
    TestEffect effect { { "MasterBypassID", 1.0f }, { "Other", 0.0f } };
    PacketRecorder controller;
    AAX_CPacketDispatcher dispatcher;
    dispatcher.AssignOwner (&effect);

    dispatcher.RegisterPacket ("MasterBypassID", 3);
    EXPECT_EQ (dispatcher.FlushPackets(), 0) << "without a controller nothing is posted";
    EXPECT_TRUE (controller.packets.empty());

    dispatcher.AssignController (&controller);
    EXPECT_EQ (dispatcher.FlushPackets(), 0);
    ASSERT_EQ (controller.packets.size(), 1u) << "a new payload goes out at the first flush";
    EXPECT_EQ (controller.packets[0].field, 3);
    EXPECT_EQ (controller.packets[0].bytes, kFloatOne);

    EXPECT_EQ (dispatcher.FlushPackets(), 0);
    EXPECT_EQ (controller.packets.size(), 1u);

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
    dispatcher.EnrollPacket ("X", 1, AAX_CPacketHandler<Remarker> (&remarker, nullptr, &Remarker::pack));
    dispatcher.EnrollPacket ("Y", 2, AAX_CPacketHandler<Remarker> (&remarker, nullptr, nullptr));

    EXPECT_EQ (dispatcher.FlushPackets(), 0);
    EXPECT_EQ (remarker.calls, 1);
    ASSERT_EQ (controller.packets.size(), 1u) << "the handler without callbacks posts nothing";
    EXPECT_EQ (controller.packets[0].field, 1);

    // The lock was released exactly once: another thread gets it.
    std::atomic<bool> done { false };
    std::thread other ([&] { dispatcher.MarkChanged ("X"); done = true; });
    other.join();
    EXPECT_TRUE (done);

    controller.packets.clear();
    dispatcher.FlushPackets();
    EXPECT_EQ (controller.packets.size(), 1u);
    EXPECT_EQ (remarker.calls, 2);

    AAX_CFieldPayload payload;
    EXPECT_EQ (dispatcher.PackParameterValue ("X", &payload), AAX_ERROR_NULL_OBJECT) << "no owner effect";
    EXPECT_EQ (AAX_CPacketHandler<Remarker> (&remarker, nullptr, nullptr).Invoke ("X", &payload), AAX_ERROR_NULL_OBJECT);
}

TEST (AaxOwnerLock, IsReentrantForItsOwnerAndExcludesOthers)
{
    AAX_COwnerLock* lock = nullptr;
    AAX_COwnerLock::Create (lock);
    ASSERT_NE (lock, nullptr);

    EXPECT_FALSE (AAX_COwnerLock::Acquire (nullptr));
    EXPECT_TRUE (AAX_COwnerLock::Acquire (lock));
    EXPECT_FALSE (AAX_COwnerLock::Acquire (lock)) << "already held by this thread";
    EXPECT_EQ (lock->OwnerThreadID(), AAX_COwnerLock::CurrentThreadID());

    std::atomic<bool> entered { false };
    std::thread other ([&]
    {
        AAX_COwnerLock::Release (lock); // not the owner: no effect
        const bool taken = AAX_COwnerLock::Acquire (lock);
        entered = true;
        if (taken)
            AAX_COwnerLock::Release (lock);
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (entered) << "the other thread waits while the lock is held";

    AAX_COwnerLock::Release (lock);
    other.join();
    EXPECT_TRUE (entered);
    EXPECT_EQ (lock->OwnerThreadID(), 0u);

    AAX_COwnerLock::Destroy (lock);
    EXPECT_EQ (lock, nullptr);
}
