// The level meters: slider marks that follow the processor's monitoring.
#include "PanelTestSupport.h"

#include "ZelLookAndFeel.h"

using namespace paneltest;

class PanelMeters : public EditorFixture
{
protected:
    float markValue (const char* slider, int index)
    {
        return lookAndFeel->getMark (&child<juce::Slider> (slider), index).value;
    }

    bool markVisible (const char* slider, int index)
    {
        return lookAndFeel->getMark (&child<juce::Slider> (slider), index).visible;
    }

    // Feeds audio in real time-ish steps so that the meters update.
    void runAudio (float peakDb, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            processSine (peakDb, 1);
            pump (10);
        }
    }

    juce::SharedResourcePointer<ZelLookAndFeel> lookAndFeel;
};

TEST_F (PanelMeters, StartAtMinusHundredBeforeAnyMonitoring)
{
    for (auto* slider : { "mInputGainSlider", "mOutputGainSlider" })
        for (int i = 0; i < ZelPanel::METER_HISTORY_MARKS; ++i)
            EXPECT_EQ (markValue (slider, i), -100.0f) << slider << " mark " << i;
}

TEST_F (PanelMeters, FollowASteadyInputLevelAndHoldThePeakWhenItDrops)
{
    hostSet ("InputGain", 0.0f);
    runAudio (-12.0f, 2500);   // well over 40 meter updates of 46 ms

    const float level = processor->getInputLevel();
    ASSERT_GT (level, -20.0f);
    ASSERT_LT (level, -3.0f);

    for (int i = 0; i < ZelPanel::METER_HISTORY_MARKS; ++i)
        EXPECT_NEAR (markValue ("mInputGainSlider", i), level, 0.5f) << "mark " << i;
    EXPECT_TRUE (markVisible ("mInputGainSlider", 0));
    EXPECT_NEAR (markValue ("mOutputGainSlider", 0), processor->getOutputLevel(), 0.5f);
    EXPECT_TRUE (markVisible ("mThresholdSlider", 0));
    EXPECT_TRUE (markVisible ("mThresholdSlider", 1));
    EXPECT_NEAR (markValue ("mThresholdSlider", 1), processor->getBandLevel (0), 0.5f);

    // A sudden drop: the level mark falls at the theme's rate (200 dB/s) while
    // the trail marks hold the old peak for a while.
    runAudio (-60.0f, 150);
    const float fallen = markValue ("mInputGainSlider", 0);
    EXPECT_LT (fallen, level - 5.0f);
    EXPECT_NEAR (markValue ("mInputGainSlider", 39), level, 0.5f);
    for (int i = 1; i < ZelPanel::METER_HISTORY_MARKS; ++i)
        EXPECT_GE (markValue ("mInputGainSlider", i), markValue ("mInputGainSlider", i - 1)) << "mark " << i;
}

TEST_F (PanelMeters, UpdatesCloserThan46MsApartAreIgnored)
{
    runAudio (-12.0f, 300);
    juce::Thread::sleep (50);
    panel().actionListenerCallback ("Monitoring");
    const float first = markValue ("mInputGainSlider", 0);

    // A much lower level arrives at once: ignored, too soon after the last.
    processSine (-40.0f, 40);
    processor->drainMonitoring();
    panel().actionListenerCallback ("Monitoring");
    EXPECT_EQ (markValue ("mInputGainSlider", 0), first);

    // Later it goes through and the mark falls.
    juce::Thread::sleep (50);
    panel().actionListenerCallback ("Monitoring");
    EXPECT_LT (markValue ("mInputGainSlider", 0), first - 5.0f);
}

TEST_F (PanelMeters, MonitoringOffHidesTheMetersUntilTheNextUpdate)
{
    runAudio (-12.0f, 300);
    const float value = markValue ("mInputGainSlider", 0);

    processor->getActionBroadcaster()->sendActionMessage ("MonitoringOff");
    ASSERT_TRUE (pumpUntil ([this] { return ! markVisible ("mInputGainSlider", 0); }));
    EXPECT_FALSE (markVisible ("mOutputGainSlider", 0));
    EXPECT_FALSE (markVisible ("mThresholdSlider", 0));
    EXPECT_FALSE (markVisible ("mThresholdSlider", 1));
    EXPECT_EQ (markValue ("mInputGainSlider", 0), value) << "values stay";

    runAudio (-12.0f, 200);
    EXPECT_TRUE (markVisible ("mInputGainSlider", 0));
    EXPECT_TRUE (markVisible ("mThresholdSlider", 1));
}

TEST_F (PanelMeters, AnUpdateThatRecreatesTheMarksGivesEveryTrailMarkTheLevel)
{
    // With a slider's marks gone from the store, each lookup of the update
    // inserts one: no mark may be written through a reference taken before.
    processSine (6.0f, 20);
    processor->drainMonitoring();
    const float level = processor->getInputLevel();
    ASSERT_GT (level, 1.0f) << "above the 0 dB a new mark starts at";

    auto& input = child<juce::Slider> ("mInputGainSlider");
    lookAndFeel->removeMarks (&input);
    juce::Thread::sleep (50);
    panel().actionListenerCallback ("Monitoring");

    for (int i = 0; i < ZelPanel::METER_HISTORY_MARKS; ++i)
        EXPECT_FLOAT_EQ (markValue ("mInputGainSlider", i), level) << "mark " << i;
}

TEST_F (PanelMeters, FadeColoursOfTheTrail)
{
    auto colour = [this] (int i) { return juce::Colour (lookAndFeel->getMark (&child<juce::Slider> ("mInputGainSlider"), i).colour); };

    EXPECT_EQ (colour (0), juce::Colour (0xff428bf4));
    // "meter_fade_color" is white at alpha 204, fading by 1/40 per mark.
    EXPECT_EQ (colour (1).getARGB(), 0xccffffffu);
    EXPECT_EQ (colour (39).getAlpha(), 10);
    EXPECT_EQ (colour (21).getAlpha(), 102);
}
