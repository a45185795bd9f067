// The editor window: its size, limits and theme variants, and the messages it
// sends when it opens.
#include "PanelTestSupport.h"

#include "ThemeStore.h"
#include "ValueSpinner.h"

using namespace paneltest;

namespace
{
    // The editor's full set of action messages, in the order it must send them on opening;
    // receivedInOrder looks for them as a subsequence of what was heard.
    const char* const initialMessages[] = {
        "InputGain", "OutputGain", "NumBands", "WetMix", "Crossover",
        "BandRelease", "BandAttack", "BandGain", "BandThreshold", "BandRatio",
        "BandSolo", "BandBypass", "BypassCenter", "BypassLFE", "BypassOther",
        "LimitOutput", "UseSidechain", "MonitoringOff"
    };

    // Registered on the processor's broadcaster, it keeps every message in arrival order,
    // including notices that are not the editor's.
    struct MessageRecorder : juce::ActionListener
    {
        juce::StringArray received;
        void actionListenerCallback (const juce::String& m) override { received.add (m); }
    };
}

// Gives these tests EditorFixture's editor, panel(), child lookups and message pumping.
class EditorWindow : public EditorFixture {};

TEST_F (EditorWindow, OpensAtDefaultSizeFilledByThePanelWithHostResizeLimits)
{
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 720, 480));

    // The panel is the only child: no resize corner outside the AAX wrapper.
    EXPECT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_TRUE (editor->isResizable());

    auto* limits = editor->getConstrainer();
    // ASSERT ends the test here rather than reading limits through a null pointer.
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 440);
    EXPECT_EQ (limits->getMinimumHeight(), 300);
    EXPECT_EQ (limits->getMaximumWidth(), 4096);
    EXPECT_EQ (limits->getMaximumHeight(), 4096);
}

TEST_F (EditorWindow, HostResizePicksTheVariantFromThePanelSize)
{
    // Each case asks for askW x askH and expects the clamped size w x h and the variant. Width
    // under 700 gives narrow and height under 400 gives short: 699 x 480 is narrow, 700 x 400 is
    // neither, and 400 x 200 is raised to the 440 x 300 minimum, which is both.
    struct Case { int askW, askH, w, h; const char* variant; };
    const Case cases[] = {
        { 699, 480, 699, 480, "narrow_overrides" },
        { 700, 400, 700, 400, "" },                       // both cut-offs are strict
        { 700, 399, 700, 399, "short_overrides" },
        { 699, 399, 699, 399, "narrow_short_overrides" },
        { 400, 200, 440, 300, "narrow_short_overrides" }, // below the minimum
        { 5000, 5000, 4096, 4096, "" },                   // above the maximum
        { 720, 480, 720, 480, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.askW) + " x " + juce::String (c.askH));
        // setBoundsConstrained passes the request through the constrainer, as a host resize would,
        // so the out-of-range cases land on the limits.
        editor->setBoundsConstrained ({ editor->getX(), editor->getY(), c.askW, c.askH });
        // Layout and theme changes are asynchronous; pumping lets them finish before the sizes and
        // themeVariant are read.
        pump (20);

        EXPECT_EQ (editor->getWidth(), c.w);
        EXPECT_EQ (editor->getHeight(), c.h);
        EXPECT_EQ (panel().getWidth(), c.w);
        EXPECT_EQ (panel().getHeight(), c.h);
        EXPECT_EQ (themeVariant, std::string (c.variant));

        // The band controls always sit inside the window.
        auto& release = child<ValueSpinner> ("mReleaseSpinner");
        // The check runs at every size, the 440 x 300 minimum included.
        EXPECT_TRUE (panel().getLocalBounds().contains (release.getBounds()))
            << release.getBounds().toString();
    }
}

TEST_F (EditorWindow, LeftColumnNeverGrowsBeyond300Pixels)
{
    auto& frame = child<juce::Component> ("mDisplayFrame");
    auto& spectrum = child<juce::Component> ("mSpectrumPanel");

    for (int width : { 720, 1400, 4096 })
    {
        SCOPED_TRACE (width);
        editor->setBoundsConstrained ({ editor->getX(), editor->getY(), width, 480 });
        pump (20);

        // margin 16, the left column (80 pixels plus one sixth of the free
        // width, at most 300), a 15-pixel gap, then the display column.
        const int leftColumn = frame.getX() - 16 - 15;
        // At 720 the free width is 720 - 32 - 80 - 15 = 593, giving 80 + 98.8 = 178.8; at 1400 it
        // gives 292.2; at 4096 it gives 741.5, which is capped at 300.
        const float expected = juce::jmin (300.0f, 80.0f + (float) (width - 32 - 80 - 15) / 6.0f);
        EXPECT_LE (leftColumn, 300);
        // The one-pixel tolerance allows for the layout rounding to whole pixels.
        EXPECT_NEAR (leftColumn, expected, 1.0f);
        EXPECT_EQ (spectrum.getX(), frame.getX());
        EXPECT_NEAR (frame.getRight(), width - 16, 1);
    }
}

TEST_F (EditorWindow, SendsTheInitialMessagesInOrderOnEveryOpening)
{
    // Closing first lets the recorder be attached before openEditor, so it hears the whole set
    // from its start.
    closeEditor();
    pump (50);

    MessageRecorder recorder;
    processor->getActionBroadcaster()->addActionListener (&recorder);

    // The processor's own notices and the display's "MonitoringOff" may come
    // in between; the editor's set must arrive whole and in order.
    auto receivedInOrder = [&recorder]
    {
        // next counts the matched entries; a message advances it only if it equals the next
        // expected one, so interleaved notices are skipped.
        int next = 0;
        for (auto& m : recorder.received)
            if (next < (int) std::size (initialMessages) && m == initialMessages[next])
                ++next;
        return next == (int) std::size (initialMessages);
    };

    openEditor();
    EXPECT_TRUE (pumpUntil (receivedInOrder)) << recorder.received.joinIntoString (", ");

    // A second editor on the same processor sends the set again; the first
    // shows the same values as the second.
    recorder.received.clear();
    // The ratio is set before the second editor exists, and the recorder is cleared again
    // afterwards, so only messages sent after this change are checked.
    hostSet ("Band1Ratio", 6.0f);
    pump (50);
    recorder.received.clear();
    // Made straight from the processor, outside the fixture, so this test must call
    // editorBeingDeleted and free it itself.
    std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
    EXPECT_TRUE (pumpUntil (receivedInOrder)) << recorder.received.joinIntoString (", ");
    pump (50);

    auto& firstRatio = child<ValueSpinner> ("mRatioSpinner");
    auto& secondRatio = paneltest::child<ValueSpinner> (*second, "mRatioSpinner");
    EXPECT_EQ (firstRatio.getText(), "6.0:1");
    EXPECT_EQ (secondRatio.getText(), "6.0:1");

    processor->editorBeingDeleted (second.get());
    second = nullptr;
    // The broadcaster keeps a plain pointer to the recorder, which must be removed before the
    // recorder leaves scope.
    processor->getActionBroadcaster()->removeActionListener (&recorder);
}

TEST_F (EditorWindow, ShowsTheProcessorsValuesWhenItOpens)
{
    closeEditor();

    // All values are set while no editor exists, so the editor that opens next can only show them
    // by reading the processor's state.
    hostSet ("InputGain", -100.0f);
    hostSet ("OutputGain", -3.5f);
    hostSet ("WetMix", 50.0f);
    hostSet ("Band1Threshold", -30.0f);
    hostSet ("Band1Ratio", 4.0f);
    hostSet ("Band1Gain", -6.0f);
    hostSet ("Band1Attack", 12.0f);
    hostSet ("Band1Release", 250.0f);
    pump (50);

    openEditor();

    const std::pair<const char*, const char*> shown[] = {
        { "mInputGainEditor", "-\xe2\x88\x9e dB" },
        { "mOutputGainEditor", "-3.5dB" },
        { "mWetMixSpinner", "50.0%" },
        { "mThresholdEditor", "-30.0dB" },
        { "mRatioSpinner", "4.0:1" },
        { "mGainSpinner", "-6.0dB" },
        { "mAttackSpinner", "12.0ms" },
        { "mReleaseSpinner", "250.0ms" },
    };

    for (auto& [name, text] : shown)
        EXPECT_EQ (child<juce::TextEditor> (name).getText(), juce::String::fromUTF8 (text)) << name;

    // The sliders are checked as well, since each must agree with its text field.
    EXPECT_NEAR (child<juce::Slider> ("mInputGainSlider").getValue(), -100.0, 1e-6);
    EXPECT_NEAR (child<juce::Slider> ("mThresholdSlider").getValue(), -30.0, 1e-4);
}

TEST_F (EditorWindow, ControlsOfInertProcessorFeaturesStayHidden)
{
    for (auto* name : { "mToggleCenter", "mToggleLFE", "mToggleOther", "mLimitToggle",
                        "mSidechainToggle", "mProcessChannelsLabel" })
    {
        auto& c = child<juce::Component> (name);
        EXPECT_FALSE (c.isVisible()) << name;
    }

    auto* sidechain = findNamed (panel(), "mSidechainMode");
    ASSERT_NE (sidechain, nullptr);
    // isShowing is also false when an ancestor is hidden, so this holds whether the mode control
    // itself or a container of it is hidden.
    EXPECT_FALSE (sidechain->isShowing());

    // Keyboard focus starts at the invisible focus eater, then the effect
    // amount and the three text fields.
    auto& eater = child<juce::Component> ("mFocusEater");
    EXPECT_EQ (eater.getExplicitFocusOrder(), 1);
    EXPECT_TRUE (eater.getWantsKeyboardFocus());
    // The focus eater is a Label with no text, so holding the focus shows nothing.
    EXPECT_EQ (child<juce::Label> ("mFocusEater").getText(), juce::String());
}

// A plain test without the fixture, since the wrapper type must be set before the processor is
// built.
TEST (EditorWindowUnderAax, ShowsJucesResizeCornerOnlyThere)
{
    struct Case { juce::AudioProcessor::WrapperType wrapper; int children; };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_AAX, 2 },    // the panel and the corner
        { juce::AudioProcessor::wrapperType_VST3, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.wrapper);
        // As JUCE's plug-in clients do before they create the processor.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        Tarvx_zelAudioProcessor processor;
        // The type is reset at once so later processors in the run do not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.wrapperType, c.wrapper);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getNumChildComponents(), c.children);
        EXPECT_TRUE (editor->isResizable());
        EXPECT_EQ (editor->getWidth(), 720);
        EXPECT_EQ (editor->getHeight(), 480);

        if (c.children == 2)
        {
            // At the bottom right, over the panel.
            auto* corner = editor->getChildComponent (1);
            EXPECT_EQ (corner->getRight(), 720);
            EXPECT_EQ (corner->getBottom(), 480);
        }

        // The processor is told first, then the editor is freed while the processor still exists.
        processor.editorBeingDeleted (editor.get());
        editor = nullptr;
        pump (20);
    }
}
