// The parameter set as the processor's own code and the editor see it:
// the ZelParamManager getters and setters, their messages and the change
// notices that reach the editor from every thread.
#include "Tarvx_zelAudioProcessor.h"
#include "ProcessorTestSupport.h"
#include <gtest/gtest.h>
#include <thread>

using zeltest::ActionRecorder;

namespace
{
// Gives each test a fresh processor and a recorder listening on its broadcaster; the recorder is
// declared after the processor, so it is built after it.
class ProcessorFixture : public ::testing::Test
{
protected:
    Tarvx_zelAudioProcessor processor;
    ActionRecorder recorder { *processor.getActionBroadcaster() };

    // Looks up a parameter by ID in the processor's value tree state.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.getValueTreeState().getParameter (id); }

    // Lets the change drain and every queued message run.
    juce::StringArray settle()
    {
        // Runs the message loop so pending notices are delivered, returns what the recorder
        // reports as changes, and clears its messages so the next call sees only newer ones.
        zeltest::pumpMessages (60);
        auto result = recorder.changes();
        recorder.messages.clear();
        return result;
    }
};
}

TEST (ParameterTable, FamilyMessages)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Band1Threshold", "BandThreshold" }, { "Band4Bypass", "BandBypass" }, { "Band2Solo", "BandSolo" },
        { "Crossover3", "Crossover" }, { "NumBands", "NumBands" }, { "WetMix", "WetMix" },
        { "InputGain", "InputGain" }, { "OutputGain", "OutputGain" },
    };
    // Per-band and per-crossover IDs lose their index and map to one family message; global IDs
    // are their own message.
    for (auto& [id, family] : cases)
        EXPECT_EQ (zel::familyMessageFor (id), family) << id;
}

TEST_F (ProcessorFixture, NormalisedValuesMapLinearlyOntoTheRanges)
{
    struct Case { const char* id; float normalised; float plain; };
    // Plain = min + normalised × (max - min): InputGain at 0.5 gives -100 + 0.5 × 124 = -38, and
    // WetMix at 0.25 gives 25.
    const Case cases[] = {
        { "InputGain", 0.5f, -38.0f }, { "Crossover1", 0.5f, 9005.0f }, { "Band1Attack", 1.0f, 999.9f },
        { "WetMix", 0.25f, 25.0f }, { "Band3Ratio", 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        parameter (c.id).setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (processor.getValueTreeState().getRawParameterValue (c.id)->load(), c.plain, 0.005f) << c.id;
    }

    // Every normalised value, in steps of 0.05, must put NumBands on a whole number from 1 to 4.
    for (float normalised = 0.0f; normalised <= 1.0f; normalised += 0.05f)
    {
        parameter ("NumBands").setValueNotifyingHost (normalised);
        const auto bands = processor.getValueTreeState().getRawParameterValue ("NumBands")->load();
        EXPECT_EQ (bands, std::round (bands)) << normalised;
        EXPECT_GE (bands, 1.0f);
        EXPECT_LE (bands, 4.0f);
    }
}

TEST_F (ProcessorFixture, SettersClampAndSnapAndAlwaysAnnounce)
{
    // Setters take zero-based indexes, so setCrossover (1) is Crossover2 and setBandThreshold (2)
    // is Band3Threshold; out-of-range values clamp, 30 to 24 and 0 bands to 1, and the crossover
    // snaps to 1234.57.
    processor.setInputGain (30.0f);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 24.0f);
    processor.setNumBands (0);
    EXPECT_EQ (processor.getNumBands(), 1);
    processor.setCrossover (1, 1234.567f);
    EXPECT_NEAR (processor.getCrossover (1), 1234.57f, 1e-3f);
    processor.setBandThreshold (2, -100.004f);
    EXPECT_FLOAT_EQ (processor.getBandThreshold (2), -100.0f);
    // NaN is refused, so Band4Release keeps 80.
    processor.setBandRelease (3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (processor.getBandRelease (3), 80.0f);

    // Each setter's own message, then one drain message per changed ID in
    // ascending ID order; the NaN left Band4Release unchanged.
    EXPECT_EQ (settle(), juce::StringArray ({ "InputGain", "NumBands", "Crossover", "BandThreshold", "BandRelease",
                                               "BandThreshold", "Crossover", "InputGain", "NumBands" }));
}

TEST_F (ProcessorFixture, ASetterThatChangesNothingSendsOnlyItsOwnMessage)
{
    // The first call changes Band3Solo, so its own message is followed by a drain message; the
    // second call changes nothing and sends only its own.
    processor.setBandSolo (2, true);
    EXPECT_TRUE (processor.getBandSolo (2));
    EXPECT_TRUE (parameter ("Band3Solo").getValue() > 0.5f);
    EXPECT_EQ (settle(), juce::StringArray ({ "BandSolo", "BandSolo" }));

    processor.setBandSolo (2, true);
    EXPECT_EQ (settle(), juce::StringArray ({ "BandSolo" }));
}

TEST_F (ProcessorFixture, OneDrainSendsEachChangedIdOnceInAscendingOrder)
{
    // Five changes to Band1Gain collapse into one notice; the drain orders by ID (Band1Gain,
    // Band2Solo, Band3Gain, Crossover2, WetMix) and then maps each to its family.
    parameter ("WetMix").setValueNotifyingHost (0.3f);
    parameter ("Band2Solo").setValueNotifyingHost (1.0f);
    parameter ("Crossover2").setValueNotifyingHost (0.7f);
    for (int i = 0; i < 5; ++i)
        parameter ("Band1Gain").setValueNotifyingHost (0.1f * (float) i + 0.2f);
    parameter ("Band3Gain").setValueNotifyingHost (0.9f);

    EXPECT_EQ (settle(), juce::StringArray ({ "BandGain", "BandSolo", "BandGain", "Crossover", "WetMix" }));
}

TEST_F (ProcessorFixture, ChangesFromOtherThreadsReachTheMessageThreadAsTheSameMessages)
{
    // Host automation and a state restore on two other threads at once.
    std::thread audio ([this] { for (int i = 0; i < 2000; ++i) parameter ("Band4Ratio").setValueNotifyingHost ((float) (i % 100) / 100.0f); });
    std::thread host ([this] { for (int i = 0; i < 2000; ++i) parameter ("InputGain").setValueNotifyingHost ((float) (i % 50) / 50.0f); });
    // Meanwhile the message thread calls a setter directly, so notices come from three threads at
    // once.
    for (int i = 0; i < 200; ++i)
        processor.setOutputGain ((float) (i % 10));
    audio.join();
    host.join();

    // After both threads join, pumping delivers whatever they left pending; however the changes
    // interleaved, only these three families may appear.
    zeltest::pumpMessages (100);
    const auto messages = recorder.changes();
    EXPECT_TRUE (messages.contains ("BandRatio"));
    EXPECT_TRUE (messages.contains ("InputGain"));
    EXPECT_TRUE (messages.contains ("OutputGain"));
    for (auto& m : messages)
        EXPECT_TRUE (m == "BandRatio" || m == "InputGain" || m == "OutputGain") << m;

    // Once drained, nothing is pending any more.
    recorder.messages.clear();
    EXPECT_TRUE (settle().isEmpty());
}

TEST_F (ProcessorFixture, OperationsWithoutEffectKeepNothing)
{
    // These setters and the change gesture calls leave every stored value at its default and send
    // no message.
    processor.setLimitOutput (true);
    processor.setBypassCenter (true);
    processor.setBypassLFE (true);
    processor.setBypassOther (true);
    processor.setSidechainMode (2);
    processor.setSidechainOutputName ("X");
    processor.beginChange ("Change Input Gain");
    processor.endChange();

    EXPECT_FALSE (processor.getLimitOutput());
    EXPECT_FALSE (processor.getBypassCenter());
    EXPECT_FALSE (processor.getBypassLFE());
    EXPECT_FALSE (processor.getBypassOther());
    EXPECT_EQ (processor.getSidechainMode(), 0);
    EXPECT_TRUE (processor.getSidechainOutputName().isEmpty());
    EXPECT_TRUE (settle().isEmpty());
}

TEST_F (ProcessorFixture, MetersBeforeTheFirstPacket)
{
    // Before any monitoring packet arrives, the levels read -96, the sample rate reads 0 and every
    // band value reads 0.
    EXPECT_EQ (processor.getInputLevel(), -96.0f);
    EXPECT_EQ (processor.getOutputLevel(), -96.0f);
    EXPECT_EQ (processor.getMonitoringSampleRate(), 0);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (processor.getBandGainChange (b), 0.0f);
        EXPECT_EQ (processor.getBandLevel (b), 0.0f);
    }
    juce::Array<juce::Array<float>> histories;
    histories.add ({ 1.0f });
    // copyChannelHistories replaces the destination, so the pre-filled entry is gone while there
    // are no histories yet.
    processor.copyChannelHistories (histories);
    EXPECT_TRUE (histories.isEmpty());
    EXPECT_NE (processor.getActionBroadcaster(), nullptr);
}

TEST_F (ProcessorFixture, IndexesOutsideTheInterfaceAreIgnored)
{
    // Band indexes 4 and -1 and crossover index 3 fall outside the zero-based ranges; the setters
    // ignore them and the getters answer 0.
    processor.setBandGain (4, 6.0f);
    processor.setBandGain (-1, 6.0f);
    processor.setCrossover (3, 500.0f);
    EXPECT_EQ (processor.getBandGain (4), 0.0f);
    EXPECT_EQ (processor.getCrossover (-1), 0.0f);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (processor.getBandGain (b), 0.0f);
    EXPECT_EQ (processor.getBandGainChange (7), 0.0f);
}
