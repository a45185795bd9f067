/*
 * Builds and runs the editor's main panel: per-band ratio, gain, attack, release and threshold
 * controls under a spectrum display, input and output gain meters with text fields, a wet-mix
 * spinner and several toggles. The constructor creates every child at fixed bounds and styles it.
 * Once a ZelParamManager is set, resized lays the children out with FlexBox from theme numbers,
 * and applyThemeStyles re-colours them. User edits pass from slider, spinner, button and
 * text-field callbacks to the manager, with beginChange/endChange wrapped around drags. The
 * manager's named action messages come back through actionListenerCallback to update the controls.
 * Meters are drawn by the shared ZelLookAndFeel from level marks this panel writes on each
 * "Monitoring" message.
 */
#include "ZelPanel.h"

#include <cmath>
#include <limits>

#include "NumberText.h"
#include "SidechainPanel.h"
#include "TextFit.h"
#include "ThemeStore.h"
#include "ValueSpinner.h"
#include "ZelAboutPanel.h"
#include "ZelLogoComponent.h"
#include "ZelParamManager.h"
#include "ZelSpectrumPanel.h"

//==============================================================================
// A plain box that the panel draws itself: the frame around the display column
// and the band selection widget. It lets clicks through to what lies below.
class CustomSubComponent : public juce::Component
{
public:
    CustomSubComponent() = default;

    // The owner is looked up on first paint, not at construction, because the box has no parent
    // until the panel adds it; a parent that is not a ZelPanel leaves the box unpainted.
    void paint (juce::Graphics& g) override
    {
        if (owner == nullptr)
            owner = dynamic_cast<ZelPanel*> (getParentComponent());

        if (owner != nullptr)
            owner->drawThemedBox (*this, g);
    }

private:
    // Cached after the first successful lookup so later paints skip the dynamic_cast.
    ZelPanel* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomSubComponent)
};

//==============================================================================
namespace
{
    // Position across the display (0..1) of a frequency, the inverse of the
    // display's f = 10 + 5000 u^2 + 14990 u^4. Frequencies below 10 Hz would
    // take the root of a negative number, so they map to the left edge.
    float frequencyToPosition (float hz)
    {
        const float f = juce::jmax (10.0f, hz);
        // Solves 14990 x² + 5000 x + (10 − f) = 0 for x = u², then takes the root. For 20000 Hz
        // the square root is 34980, inner is 29980 and u is 1, the right edge. For 1000 Hz, inner
        // is about 4185, giving u ≈ 0.374.
        const float inner = std::sqrt (2.5e7f - (10.0f - f) * 59960.0f) - 5000.0f;
        return std::sqrt (juce::jmax (0.0f, inner) / 29980.0f);
    }

    // Uses the default sans name, which ZelLookAndFeel maps to its embedded Quicksand faces, and
    // picks the weight by style name.
    juce::Font labelFont (float height, const char* style)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain)
                   .withTypefaceStyle (style);
    }

    // Base style for the control labels; applyThemeStyles later replaces colour and font from the
    // theme.
    void setUpLabel (juce::Label& label)
    {
        label.setFont (labelFont (20.0f, "Bold"));
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff323232));
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    // With every edge marked connected, ZelLookAndFeel draws these buttons with four square
    // corners.
    constexpr int allEdges = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                           | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom;
}

//==============================================================================
ZelPanel::ZelPanel()
{
    // The theme must be loaded before anything below reads it: applyThemeStyles, the meter colours
    // and later layouts all go through themeValue.
    loadTheme();

    selectedBand = 0;
    paramManager = nullptr;
    gestureSource = nullptr;
    escapePressed = false;

    // The shared look-and-feel becomes the Desktop default, so theme font names resolve to the
    // embedded faces in every component, not just this panel's.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel.get());

    lastMeterTime = 0;
    pointerColour = pointerEdgeColour = juce::Colour (0xff000000);

    // Bounds given in the constructor last only until resized lays the panel out, which happens
    // once a param manager is set.
    mLogo.reset (new ZelLogoComponent());
    addAndMakeVisible (mLogo.get());
    mLogo->setName ("mLogo");
    mLogo->setBounds (240, 12, 383, 32);

    mRatioLabel.reset (new juce::Label ("mRatioLabel", TRANS ("Ratio")));
    addAndMakeVisible (mRatioLabel.get());
    setUpLabel (*mRatioLabel);
    mRatioLabel->setBounds (222, 380, 60, 16);

    mAttackLabel.reset (new juce::Label ("mAttackLabel", TRANS ("Attack")));
    addAndMakeVisible (mAttackLabel.get());
    setUpLabel (*mAttackLabel);
    mAttackLabel->setBounds (462, 380, 60, 16);

    mReleaseLabel.reset (new juce::Label ("mReleaseLabel", TRANS ("Release")));
    addAndMakeVisible (mReleaseLabel.get());
    setUpLabel (*mReleaseLabel);
    mReleaseLabel->setBounds (582, 380, 60, 16);

    mThresholdLabel.reset (new juce::Label ("mThresholdLabel", TRANS ("Threshold")));
    addAndMakeVisible (mThresholdLabel.get());
    setUpLabel (*mThresholdLabel);
    mThresholdLabel->setJustificationType (juce::Justification::centredLeft);
    mThresholdLabel->setBounds (176, 344, 88, 16);

    mThresholdSlider.reset (new juce::Slider ("mThresholdSlider"));
    addAndMakeVisible (mThresholdSlider.get());
    // Interval 0 makes the threshold continuous over -80..24 dB; ZelLookAndFeel draws its 10 dB
    // ticks at 20 down to -70.
    mThresholdSlider->setRange (-80.0, 24.0, 0.0);
    mThresholdSlider->setSliderStyle (juce::Slider::LinearHorizontal);
    mThresholdSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    mThresholdSlider->setColour (juce::Slider::thumbColourId, juce::Colour (0xff000000));
    mThresholdSlider->setColour (juce::Slider::trackColourId, juce::Colour (0x7f000000));
    mThresholdSlider->addListener (this);
    mThresholdSlider->setBounds (328, 328, 352, 48);

    mGainLabel.reset (new juce::Label ("mGainLabel", TRANS ("Gain")));
    addAndMakeVisible (mGainLabel.get());
    setUpLabel (*mGainLabel);
    mGainLabel->setBounds (342, 380, 60, 16);

    mSpectrumPanel.reset (new ZelSpectrumPanel());
    addAndMakeVisible (mSpectrumPanel.get());
    mSpectrumPanel->setName ("mSpectrumPanel");
    mSpectrumPanel->setBounds (160, 56, 544, 248);

    // Explicit focus orders set the tab sequence: focus eater 1, wet mix 2, input field 3, output
    // field 4, threshold field 5, ratio 6, gain 7, attack 8, release 9, then the three channel
    // toggles 10 to 12.
    auto makeSpinner = [this] (std::unique_ptr<ValueSpinner>& spinner, const char* name,
                               int focusOrder, juce::Rectangle<int> bounds)
    {
        spinner.reset (new ValueSpinner());
        addAndMakeVisible (spinner.get());
        spinner->setName (name);
        spinner->setExplicitFocusOrder (focusOrder);
        spinner->setBounds (bounds);
    };

    makeSpinner (mRatioSpinner, "mRatioSpinner", 6, { 222, 400, 60, 28 });
    makeSpinner (mAttackSpinner, "mAttackSpinner", 8, { 462, 400, 60, 28 });
    makeSpinner (mReleaseSpinner, "mReleaseSpinner", 9, { 582, 400, 60, 28 });
    makeSpinner (mGainSpinner, "mGainSpinner", 7, { 342, 400, 60, 28 });

    auto makeChannelToggle = [this] (std::unique_ptr<juce::TextButton>& toggle, const char* name,
                                     const juce::String& text, int focusOrder,
                                     juce::Rectangle<int> bounds)
    {
        // These buttons' names contain "toggle", which is what makes ZelLookAndFeel give them the
        // toggle font and outline.
        toggle.reset (new juce::TextButton (name));
        addAndMakeVisible (toggle.get());
        toggle->setExplicitFocusOrder (focusOrder);
        toggle->setButtonText (text);
        toggle->setConnectedEdges (allEdges);
        toggle->addListener (this);
        toggle->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff882020));
        toggle->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffb52a2a));
        toggle->setBounds (bounds);
    };

    makeChannelToggle (mToggleCenter, "mToggleCenter", TRANS ("CENTER"), 10, { 376, 448, 64, 24 });
    makeChannelToggle (mToggleLFE, "mToggleLFE", TRANS ("LFE"), 11, { 504, 448, 32, 24 });
    makeChannelToggle (mToggleOther, "mToggleOther", TRANS ("OTHER"), 12, { 576, 448, 56, 24 });

    // First in the focus order and able to hold keyboard focus, with its text cleared further
    // down; it sits partly outside the panel at x = -8.
    mFocusEater.reset (new juce::Label ("mFocusEater", TRANS ("(focus eater)")));
    addAndMakeVisible (mFocusEater.get());
    mFocusEater->setExplicitFocusOrder (1);
    mFocusEater->setFont (labelFont (8.0f, "Regular"));
    mFocusEater->setJustificationType (juce::Justification::centredLeft);
    mFocusEater->setEditable (false, false, false);
    mFocusEater->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mFocusEater->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    mFocusEater->setBounds (-8, 472, 56, 12);

    auto makeGainSlider = [this] (std::unique_ptr<juce::Slider>& slider, const char* name,
                                  juce::Rectangle<int> bounds)
    {
        slider.reset (new juce::Slider (name));
        addAndMakeVisible (slider.get());
        // The vertical meters run from -100 to 24 dB in 0.1 steps; the painted scale covers -100
        // to 20 dB of that range.
        slider->setRange (-100.0, 24.0, 0.1);
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xff000000));
        slider->setColour (juce::Slider::trackColourId, juce::Colour (0x7f000000));
        slider->addListener (this);
        slider->setBounds (bounds);
    };

    makeGainSlider (mInputGainSlider, "mInputGainSlider", { 9, 199, 60, 265 });

    mInputGainLabel.reset (new juce::Label ("mInputGainLabel", TRANS ("Input")));
    addAndMakeVisible (mInputGainLabel.get());
    setUpLabel (*mInputGainLabel);
    mInputGainLabel->setBounds (9, 151, 60, 16);

    makeGainSlider (mOutputGainSlider, "mOutputGainSlider", { 81, 199, 60, 265 });

    mOutputGainLabel.reset (new juce::Label ("mOutputGainLabel", TRANS ("Output")));
    addAndMakeVisible (mOutputGainLabel.get());
    setUpLabel (*mOutputGainLabel);
    mOutputGainLabel->setBounds (81, 151, 60, 16);

    mWetMixLabel.reset (new juce::Label ("mWetMixLabel", TRANS ("Effect Amount")));
    addAndMakeVisible (mWetMixLabel.get());
    setUpLabel (*mWetMixLabel);
    mWetMixLabel->setBounds (9, 12, 132, 16);

    makeSpinner (mWetMixSpinner, "mWetMixSpinner", 2, { 24, 32, 102, 32 });

    auto makeBlueToggle = [this] (std::unique_ptr<juce::TextButton>& toggle, const char* name,
                                  const juce::String& text, juce::Rectangle<int> bounds)
    {
        toggle.reset (new juce::TextButton (name));
        addAndMakeVisible (toggle.get());
        toggle->setButtonText (text);
        toggle->setConnectedEdges (allEdges);
        toggle->addListener (this);
        // The colours given here are replaced by the theme's active and inactive toggle colours in
        // applyThemeStyles.
        toggle->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff272727));
        toggle->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4691ff));
        toggle->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff4691ff));
        toggle->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff272727));
        toggle->setBounds (bounds);
    };

    makeBlueToggle (mLimitToggle, "mLimitToggle", TRANS ("LIMIT"), { 24, 80, 102, 24 });
    makeBlueToggle (mSidechainToggle, "mSidechainToggle", TRANS ("SIDECHAIN"), { 24, 114, 102, 24 });

    mProcessChannelsLabel.reset (new juce::Label ("mProcessChannelsLabel", TRANS ("Process Channels\n")));
    addAndMakeVisible (mProcessChannelsLabel.get());
    mProcessChannelsLabel->setFont (labelFont (15.0f, "Regular"));
    mProcessChannelsLabel->setJustificationType (juce::Justification::centred);
    mProcessChannelsLabel->setEditable (false, false, false);
    mProcessChannelsLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mProcessChannelsLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    mProcessChannelsLabel->setBounds (208, 448, 150, 24);

    auto makeTextField = [this] (std::unique_ptr<juce::TextEditor>& field, const char* name,
                                 int focusOrder, juce::Rectangle<int> bounds)
    {
        // Single-line fields that show a gain or threshold as text; they commit only when they
        // lose focus, never on each keystroke.
        field.reset (new juce::TextEditor (name));
        addAndMakeVisible (field.get());
        field->setExplicitFocusOrder (focusOrder);
        field->setMultiLine (false);
        field->setReturnKeyStartsNewLine (false);
        field->setReadOnly (false);
        field->setScrollbarsShown (true);
        field->setCaretVisible (true);
        field->setPopupMenuEnabled (true);
        field->setText (juce::String());
        field->addListener (this);
        field->setBounds (bounds);
    };

    makeTextField (mInputGainEditor, "mInputGainEditor", 3, { 16, 176, 48, 24 });
    makeTextField (mOutputGainEditor, "mOutputGainEditor", 4, { 88, 176, 48, 24 });
    makeTextField (mThresholdEditor, "mThresholdEditor", 5, { 544, 312, 48, 24 });

    // Not added as a child: it only receives bounds from the layout, which paint reads to draw the
    // left panel's rounded border.
    mLeftPanelArea.reset (new juce::Component ("mLeftPanelArea"));

    // Added after the spectrum panel so it paints above it, and it ignores clicks so the display
    // beneath still gets them.
    mDisplayFrame.reset (new CustomSubComponent());
    mDisplayFrame->setName ("mDisplayFrame");
    addAndMakeVisible (mDisplayFrame.get());
    mDisplayFrame->setInterceptsMouseClicks (false, false);

    // Also geometry only: paint fills its bounds with the selected band's pointer colour, and the
    // pointer widget is placed on its top edge.
    mBandControlsArea.reset (new juce::Component ("mBandControlsArea"));

    // A pointer over the spectrum that shows which band the controls below apply to; it lets
    // clicks through like the frame.
    mBandSelectionWidget.reset (new CustomSubComponent());
    mBandSelectionWidget->setName ("mBandSelectionWidget");
    addAndMakeVisible (mBandSelectionWidget.get());
    mBandSelectionWidget->setInterceptsMouseClicks (false, false);

    // Geometry only: the top line is filled as a separator in paint, and both act as
    // minimum-height spacers around the meters in the layout.
    mMeterTopLine.reset (new juce::Component ("mMeterTopLine"));
    mMeterBottomGap.reset (new juce::Component ("mMeterBottomGap"));

    // Created here but made a child only when showAboutPanel runs.
    mAboutPanel.reset (new ZelAboutPanel());

    // This first resize lays out nothing, because resized returns while no param manager is set.
    setSize (720, 480);

    mInputGainSlider->setTextValueSuffix ("dB");
    mOutputGainSlider->setTextValueSuffix ("dB");
    // A double-click resets the meters to 0 dB and the threshold to -24 dB.
    mInputGainSlider->setDoubleClickReturnValue (true, 0.0);
    mOutputGainSlider->setDoubleClickReturnValue (true, 0.0);
    mThresholdSlider->setDoubleClickReturnValue (true, -24.0);

    for (auto* spinner : { mRatioSpinner.get(), mAttackSpinner.get(), mReleaseSpinner.get(),
                           mGainSpinner.get(), mWetMixSpinner.get() })
        spinner->addChangeListener (this);

    for (auto* field : { mInputGainEditor.get(), mOutputGainEditor.get(), mThresholdEditor.get() })
        field->addListener (this);

    // Per-spinner unit suffix, range, drag sensitivity, log scaling and double-click value. For
    // example, ratio runs 1 to 20 on a log scale and resets to 2; wet mix runs 0 to 100 % linearly
    // and resets to 100.
    struct SpinnerUnits { ValueSpinner* spinner; const char* suffix; double lo, hi, sensitivity; bool log; double reset; };
    const SpinnerUnits units[] = {
        { mRatioSpinner.get(),   ":1", 1.0,   20.0,  0.005, true,  2.0 },
        { mAttackSpinner.get(),  "ms", 1.0,   999.9, 0.01,  true,  30.0 },
        { mReleaseSpinner.get(), "ms", 1.0,   999.9, 0.01,  true,  80.0 },
        { mGainSpinner.get(),    "dB", -24.0, 24.0,  0.1,   false, 0.0 },
        { mWetMixSpinner.get(),  "%",  0.0,   100.0, 0.25,  false, 100.0 },
    };

    for (auto& u : units)
    {
        u.spinner->setSuffix (u.suffix);
        u.spinner->setRange (u.lo, u.hi, u.sensitivity, u.log, u.reset);
        u.spinner->setValue (u.spinner->getValue());
    }

    // Spectrum messages arrive at the same actionListenerCallback as the manager's, so names like
    // "SelectBand2" work from either source.
    mSpectrumPanel->addActionListener (this);

    // Clicking a slider leaves keyboard focus where it is instead of moving it onto the slider.
    mThresholdSlider->setMouseClickGrabsKeyboardFocus (false);
    mInputGainSlider->setMouseClickGrabsKeyboardFocus (false);
    mOutputGainSlider->setMouseClickGrabsKeyboardFocus (false);

    // The buttons flip their own state on click, so buttonClicked reads the new state.
    mToggleCenter->setClickingTogglesState (true);
    mToggleLFE->setClickingTogglesState (true);
    mToggleOther->setClickingTogglesState (true);
    mFocusEater->setText (juce::String(), juce::dontSendNotification);
    mFocusEater->setWantsKeyboardFocus (true);
    mLimitToggle->setClickingTogglesState (true);

    // Stays hidden until the sidechain toggle is clicked.
    mSidechainPanel.reset (new SidechainPanel());
    addChildComponent (mSidechainPanel.get());

    // Creates the meter and threshold marks with their theme colours. Its closing resized call
    // still does nothing until a param manager is set.
    applyThemeStyles();

    startTimer (1000);

    // When OpenGL rendering is requested the panel attaches its context here; the destructor
    // detaches it before any child is released.
    if (OpenGLManager::openGLRequested())
        attachContextTo (*this);

    // Needed so globalFocusChanged can put the bare number into a gain or threshold field as it
    // gains focus.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    mSidechainToggle->setVisible (false);
    mLimitToggle->setVisible (false);
    mToggleCenter->setVisible (false);
    mToggleLFE->setVisible (false);
    mToggleOther->setVisible (false);
    mProcessChannelsLabel->setVisible (false);

    // Each trail mark starts at -100 dB, the bottom of the meter range. With every mark there,
    // drawLinearSliderBackground finds no forward span to fill until levels arrive.
    for (int i = 0; i < METER_HISTORY_MARKS; ++i)
    {
        lookAndFeel->getMark (mInputGainSlider.get(), i).value = -100.0f;
        mInputGainSlider->repaint();
        lookAndFeel->getMark (mOutputGainSlider.get(), i).value = -100.0f;
        mOutputGainSlider->repaint();
    }
}

ZelPanel::~ZelPanel()
{
    // Removed first, so no focus or timer callback reaches a panel whose children are going away.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();

    // Neither broadcaster may keep a pointer to this panel after it is gone.
    mSpectrumPanel->removeActionListener (this);
    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->removeActionListener (this);

    // The render thread paints this tree and the drawer's image: stop it
    // before any child goes.
    if (getOpenGLContext().isAttached())
        detachContext();

    // The shared look-and-feel outlives this panel; a later slider at the
    // same address must not inherit these meters.
    for (auto* slider : { mInputGainSlider.get(), mOutputGainSlider.get(), mThresholdSlider.get() })
        lookAndFeel->removeMarks (slider);

    mLogo = nullptr;
    mRatioLabel = nullptr;
    mAttackLabel = nullptr;
    mReleaseLabel = nullptr;
    mThresholdLabel = nullptr;
    mThresholdSlider = nullptr;
    mGainLabel = nullptr;
    mSpectrumPanel = nullptr;
    mRatioSpinner = nullptr;
    mAttackSpinner = nullptr;
    mReleaseSpinner = nullptr;
    mGainSpinner = nullptr;
    mToggleCenter = nullptr;
    mToggleLFE = nullptr;
    mToggleOther = nullptr;
    mFocusEater = nullptr;
    mInputGainSlider = nullptr;
    mInputGainLabel = nullptr;
    mOutputGainSlider = nullptr;
    mOutputGainLabel = nullptr;
    mWetMixLabel = nullptr;
    mWetMixSpinner = nullptr;
    mLimitToggle = nullptr;
    mSidechainToggle = nullptr;
    mProcessChannelsLabel = nullptr;
    mInputGainEditor = nullptr;
    mOutputGainEditor = nullptr;
    mThresholdEditor = nullptr;

    mSidechainPanel = nullptr;
    mAboutPanel = nullptr;
    mMeterBottomGap = nullptr;
    mMeterTopLine = nullptr;
    mBandSelectionWidget = nullptr;
    mBandControlsArea = nullptr;
    mDisplayFrame = nullptr;
    mLeftPanelArea = nullptr;
}

//==============================================================================
void ZelPanel::setParamManager (ZelParamManager* manager)
{
    // The manager must not be null: it is dereferenced below. Layout still waits for the next
    // resized call.
    paramManager = manager;
    mSpectrumPanel->setParamManager (manager);
    mSidechainPanel->setParamManager (manager);
    manager->getActionBroadcaster()->addActionListener (this);
}

void ZelPanel::showAboutPanel()
{
    // The about card offers an update link only when the manager reports a latest version; without
    // a manager the empty text hides it.
    mAboutPanel->setUpdateVersion (paramManager != nullptr ? paramManager->getLatestVersion()
                                                           : juce::String());
    // The overlay keeps its position but takes the panel's full size. resized keeps it matching
    // when the panel changes size.
    mAboutPanel->setBounds (mAboutPanel->getX(), mAboutPanel->getY(), getWidth(), getHeight());
    mAboutPanel->setVisible (true);
    addAndMakeVisible (mAboutPanel.get());
    // Brought above every other child without taking keyboard focus.
    mAboutPanel->toFront (false);
}

//==============================================================================
void ZelPanel::resized()
{
    // Until a manager exists, layout is skipped and children keep their constructor bounds.
    if (paramManager == nullptr)
        return;

    // applyThemeStyles ends by calling resized again, so this nests one level. It stops only if
    // setThemeVariant reports no change for a variant already set.
    if (setThemeVariant (themeVariantForSize (getWidth(), getHeight())))
        applyThemeStyles();   // lays out again with the new numbers

    const float L  = themeNumber (themeValue ("labels", "height"));
    const float SH = themeNumber (themeValue ("spinners", "height"));
    const float SW = themeNumber (themeValue ("spinners", "width"));
    const float EH = themeNumber (themeValue ("gain_editors", "height"));
    const float EW = themeNumber (themeValue ("gain_editors", "width"));

    using juce::FlexBox;
    using juce::FlexItem;

    // The component receives the item's bounds, and the nested box is then laid out inside those
    // bounds. This is how the geometry-only areas get rectangles that paint can read.
    auto area = [] (juce::Component& c, FlexBox& box)
    {
        FlexItem item (c);
        item.associatedFlexBox = &box;
        return item;
    };

    auto column = [] { FlexBox b; b.flexDirection = FlexBox::Direction::column; return b; };
    auto row    = [] { FlexBox b; b.flexDirection = FlexBox::Direction::row; return b; };

    const float G = themeNumber (themeValue ("gain_meter_width"));

    // Each meter column stacks its label, the centred text field and the slider, which takes all
    // remaining height at width G.
    auto gainColumn = [&] (juce::Label& label, juce::TextEditor& field, juce::Slider& slider)
    {
        FlexBox b = column();
        b.items.add (FlexItem (label).withHeight (L));
        b.items.add (FlexItem (field).withAlignSelf (FlexItem::AlignSelf::center).withWidth (EW).withHeight (EH));
        b.items.add (FlexItem (slider).withFlex (1.0f).withAlignSelf (FlexItem::AlignSelf::center).withWidth (G));
        return b;
    };

    FlexBox inputColumn = gainColumn (*mInputGainLabel, *mInputGainEditor, *mInputGainSlider);
    FlexBox outputColumn = gainColumn (*mOutputGainLabel, *mOutputGainEditor, *mOutputGainSlider);

    // A small flexible spacer, basis 20, separates the two meter columns; drawMeterScale draws its
    // labels in that gap.
    FlexBox metersRow = row();
    metersRow.items.add (FlexItem (inputColumn).withFlex (1.0f));
    metersRow.items.add (FlexItem().withFlex (0.3f).withWidth (20.0f));
    metersRow.items.add (FlexItem (outputColumn).withFlex (1.0f));

    FlexBox leftColumn = column();
    leftColumn.items.add (FlexItem().withHeight (10.0f));
    leftColumn.items.add (FlexItem (*mWetMixLabel).withHeight (L));
    leftColumn.items.add (FlexItem().withHeight (10.0f));
    leftColumn.items.add (FlexItem (*mWetMixSpinner).withAlignSelf (FlexItem::AlignSelf::center).withWidth (SW).withHeight (SH));
    leftColumn.items.add (FlexItem().withHeight (10.0f));
    leftColumn.items.add (FlexItem (*mMeterTopLine).withMinHeight (1.0f));
    // The meters take the rest of the left column, with a 10-pixel margin on every side.
    leftColumn.items.add (FlexItem (metersRow).withFlex (1.0f).withHeight (80.0f).withMargin (10.0f));
    leftColumn.items.add (FlexItem (*mMeterBottomGap).withMinHeight (1.0f));

    const float BM = themeNumber (themeValue ("band_controls_margin"));

    FlexBox thresholdRow = row();
    // spaceBetween puts the threshold label at the left end and its text field at the right end.
    thresholdRow.justifyContent = FlexBox::JustifyContent::spaceBetween;
    thresholdRow.items.add (FlexItem (*mThresholdLabel).withAlignSelf (FlexItem::AlignSelf::center).withWidth (100.0f).withHeight (L));
    thresholdRow.items.add (FlexItem (*mThresholdEditor).withAlignSelf (FlexItem::AlignSelf::center).withWidth (EW).withHeight (EH));

    auto bandControl = [&] (juce::Label& label, ValueSpinner& spinner)
    {
        FlexBox b = column();
        b.items.add (FlexItem (label).withMinHeight (L));
        b.items.add (FlexItem().withMinHeight (6.0f));
        b.items.add (FlexItem (spinner).withMinHeight (SH));
        return b;
    };

    FlexBox ratioColumn = bandControl (*mRatioLabel, *mRatioSpinner);
    FlexBox gainColumnBox = bandControl (*mGainLabel, *mGainSpinner);
    FlexBox attackColumn = bandControl (*mAttackLabel, *mAttackSpinner);
    FlexBox releaseColumn = bandControl (*mReleaseLabel, *mReleaseSpinner);

    FlexBox spinnerRow = row();
    spinnerRow.justifyContent = FlexBox::JustifyContent::spaceBetween;
    for (auto* box : { &ratioColumn, &gainColumnBox, &attackColumn, &releaseColumn })
        spinnerRow.items.add (FlexItem (*box).withWidth (SW).withHeight (L + 6.0f + SH));

    const float BT = themeNumber (themeValue ("below_threshold_margin"));

    FlexBox bandColumn = column();
    bandColumn.items.add (FlexItem (thresholdRow).withHeight (themeNumber (themeValue ("above_threshold_height")))
                                                 .withMargin ({ 0.0f, BM, 0.0f, BM }));
    // The threshold slider's side margins are 10 smaller than the row's, so it reaches 10 pixels
    // further out on each side; with BM = 40 its margins are 30.
    bandColumn.items.add (FlexItem (*mThresholdSlider).withHeight (G).withMargin ({ 0.0f, BM - 10.0f, 0.0f, BM - 10.0f }));
    bandColumn.items.add (FlexItem (spinnerRow).withFlex (1.0f).withMargin ({ BT, BM, 4.0f, BM }));

    FlexBox displayColumn = column();
    // The spectrum takes all height the band controls leave, but never less than 32 pixels.
    displayColumn.items.add (FlexItem (*mSpectrumPanel).withFlex (1.0f).withMinHeight (32.0f));
    displayColumn.items.add (area (*mBandControlsArea, bandColumn).withHeight (themeNumber (themeValue ("band_controls_height"))));

    FlexBox mainRow = row();
    // The left panel grows at one fifth the rate of the display, starting from 80 pixels and
    // capped at 300.
    mainRow.items.add (area (*mLeftPanelArea, leftColumn).withFlex (1.0f).withWidth (80.0f).withMaxWidth (300.0f));
    mainRow.items.add (FlexItem().withWidth (15.0f));
    mainRow.items.add (area (*mDisplayFrame, displayColumn).withFlex (5.0f));

    FlexBox root = column();
    root.items.add (FlexItem (*mLogo).withHeight (48.0f));
    root.items.add (FlexItem (mainRow).withFlex (1.0f).withMargin (themeNumber (themeValue ("margin"))));

    root.performLayout (juce::Rectangle<float> ((float) getX(), (float) getY(),
                                                (float) getWidth(), (float) getHeight()));

    // Must follow the layout: the pointer's place comes from the new spectrum and band-area
    // bounds.
    updateBandSelectionWidget();

    // The fields may have changed width, so their text is fitted again.
    for (auto* field : { mInputGainEditor.get(), mOutputGainEditor.get(), mThresholdEditor.get() })
        TextFit::fitEditorText (*field, fieldFont);

    mAboutPanel->setBounds (mAboutPanel->getX(), mAboutPanel->getY(), getWidth(), getHeight());
}

//==============================================================================
void ZelPanel::paint (juce::Graphics& g)
{
    // Order matters here: background, meter scale, left border, separator line, band-area fill,
    // its top edge, and the threshold scale last.
    g.fillAll (themeColour (themeValue ("background_color")));

    drawMeterScale (g);

    g.setColour (themeColour (themeValue ("border_color")));
    g.drawRoundedRectangle (mLeftPanelArea->getBounds().toFloat(),
                            themeNumber (themeValue ("border_rounding")),
                            themeNumber (themeValue ("border_width")));
    // The separator is filled in the border colour, which is still set from the border call above.
    g.fillRect (mMeterTopLine->getBounds());

    const auto areaBounds = mBandControlsArea->getBounds();
    g.setColour (pointerColour);
    g.fillRect (areaBounds);

    // The edge is the area's top row itself: a line centred on a whole-pixel
    // y would spread over two rows at half strength.
    const auto widget = mBandSelectionWidget->getBounds();
    g.setColour (pointerEdgeColour);
    // The top edge is drawn only on either side of the pointer widget, leaving a gap exactly under
    // the triangle's base. The filled triangle and the band-area fill therefore read as one shape.
    if (widget.getX() > areaBounds.getX())
        g.fillRect (areaBounds.getX(), areaBounds.getY(), widget.getX() - areaBounds.getX(), 1);
    if (widget.getRight() < areaBounds.getRight())
        g.fillRect (widget.getRight(), areaBounds.getY(), areaBounds.getRight() - widget.getRight(), 1);

    // Over the band-area fill, so the scale shows; still under the slider,
    // which paints after its parent.
    drawThresholdScale (g);
}

void ZelPanel::drawMeterScale (juce::Graphics& g)
{
    const auto I = mInputGainSlider->getBounds();
    const auto O = mOutputGainSlider->getBounds();

    // A rectangle under 1 pixel in either direction is left out of the union, so a collapsed meter
    // does not pull the scale's top to its origin.
    auto counts = [] (juce::Rectangle<int> r) { return r.getWidth() >= 1 && r.getHeight() >= 1; };
    juce::Rectangle<int> both;
    if (counts (I)) both = I;
    if (counts (O)) both = both.isEmpty() ? O : both.getUnion (O);

    const float top = (float) both.getY();
    const float left = (float) I.getRight();
    const float right = (float) O.getX();
    const float centre = (left + right) / 2.0f;
    // Each tick spans half the gap between the meters less 18 pixels. A 100-pixel gap gives
    // 32-pixel ticks; the 12-pixel gap of the constructor bounds gives a negative length and no
    // ticks.
    const int tick = (int) ((right - left) * 0.5f - 18.0f);

    g.setFont (themeFont (themeValue ("meter_font")));
    // The step is held to at least 1 dB so the loop below always ends.
    const double step = juce::jmax (1.0, (double) themeNumber (themeValue ("meter_db_spacing")));

    const auto borderColour = themeColour (themeValue ("border_color"));
    const auto textColour = themeColour (themeValue ("labels", "color"));

    // With a 10 dB step this visits -100, -90, …, 20, thirteen lines. Every value uses the input
    // slider's mapping, so both meters are taken to share one range and height.
    for (double v = -100.0; v <= 20.0; v += step)
    {
        const int y = (int) (top + mInputGainSlider->getPositionOfValue (v) + 0.5f);
        // The 0 dB line is longer and thicker only when the step reaches 0 exactly: 10 and 12.5
        // do, 7 does not.
        const bool zero = (v == 0.0);

        if (tick >= 1)
        {
            const int length = zero ? tick + 2 : tick;
            const int thickness = zero ? 2 : 1;
            g.setColour (borderColour);
            g.fillRect ((int) (left + 6.5f), y, length, thickness);
            g.fillRect ((int) (right - 6.5f - (float) length), y, length, thickness);
        }

        g.setColour (textColour);
        // The bottom value gets a fixed symbol text instead of its number.
        const juce::String text = (v == -100.0) ? juce::String::fromUTF8 ("-\xe2\x88\x9e")
                                                : juce::String ((int) v);
        // A 40 by 20 box centred between the meters and on the line's y; text that does not fit is
        // cut with an ellipsis.
        g.drawText (text, (int) (centre - 19.5f), y - 10, 40, 20, juce::Justification::centred, true);
    }
}

void ZelPanel::drawThresholdScale (juce::Graphics& g)
{
    const auto T = mThresholdSlider->getBounds();
    auto x = [&] (double v) { return (int) ((float) T.getX() + mThresholdSlider->getPositionOfValue (v) + 0.5f); };

    // Long lines every 10 dB from -70 to 20, with 0 dB drawn darker. The short lines below fall on
    // the odd fives between them. Positions are rounded to the nearest pixel.
    for (int v = -70; v <= 20; v += 10)
    {
        g.setColour (juce::Colour (v == 0 ? 0x60000000u : 0x30000000u));
        g.fillRect (x (v), T.getY() + T.getHeight() / 2 - 15, 2, 30);
    }

    g.setColour (juce::Colour (0x30000000u));
    for (int v = -75; v <= 15; v += 10)
        g.fillRect (x (v), T.getY() + T.getHeight() / 2 - 10, 1, 20);
}

void ZelPanel::drawThemedBox (CustomSubComponent& box, juce::Graphics& g)
{
    // One paint routine serves both boxes; which one is drawn is chosen by comparing addresses.
    if (&box == mDisplayFrame.get())
    {
        const float w = (float) box.getWidth();
        const float h = (float) box.getHeight();
        const float r = themeNumber (themeValue ("border_rounding"));
        // JUCE arc angles run clockwise from twelve o'clock. The top-left arc goes from the top
        // (0) to the left (−π/2), so the filled piece is the wedge between the square corner and
        // the rounded edge.
        const float k = juce::MathConstants<float>::halfPi;

        // Corner pieces in the background colour round off the display and
        // band controls that lie square beneath the frame.
        juce::Path topCorners;
        topCorners.startNewSubPath (0.0f, 0.0f);
        topCorners.lineTo (r, 0.0f);
        topCorners.addCentredArc (r, r, r, r, 0.0f, 0.0f, -k);
        topCorners.lineTo (0.0f, 0.0f);
        topCorners.closeSubPath();
        topCorners.startNewSubPath (w, 0.0f);
        topCorners.lineTo (w, r);
        topCorners.addCentredArc (w - r, r, r, r, 0.0f, k, 0.0f);
        topCorners.lineTo (w, 0.0f);
        topCorners.closeSubPath();

        juce::Path bottomCorners;
        bottomCorners.startNewSubPath (0.0f, h);
        bottomCorners.lineTo (0.0f, h - r);
        bottomCorners.addCentredArc (r, h - r, r, r, 0.0f, -k, -2.0f * k);
        bottomCorners.lineTo (0.0f, h);
        bottomCorners.closeSubPath();
        bottomCorners.startNewSubPath (w, h);
        bottomCorners.lineTo (w - r, h);
        bottomCorners.addCentredArc (w - r, h - r, r, r, 0.0f, 2.0f * k, k);
        bottomCorners.lineTo (w, h);
        bottomCorners.closeSubPath();

        g.setColour (themeColour (themeValue ("background_color")));
        g.fillPath (topCorners);
        g.fillPath (bottomCorners);

        g.setColour (themeColour (themeValue ("border_color")));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, r, themeNumber (themeValue ("border_width")));
    }
    else if (&box == mBandSelectionWidget.get())
    {
        const float w = (float) box.getWidth();
        const float h = (float) box.getHeight();

        juce::Graphics::ScopedSaveState state (g);
        // The pointer is clipped to the spectrum's rectangle, converted into this box's
        // coordinates, so it never spills past the display's sides.
        g.reduceClipRegion (mSpectrumPanel->getBounds() - box.getPosition());

        juce::Path triangle;
        // Apex at the top centre, base along the bottom edge. Only the two sloped sides get the
        // edge line, so the base joins the band-area fill below.
        triangle.addTriangle (w / 2.0f, 0.0f, 0.0f, h, w, h);
        g.setColour (pointerColour);
        g.fillPath (triangle);

        g.setColour (pointerEdgeColour);
        g.drawLine (0.0f, h, w / 2.0f, 0.0f, 1.0f);
        g.drawLine (w, h, w / 2.0f, 0.0f, 1.0f);
    }
}

void ZelPanel::updateBandSelectionWidget()
{
    const auto spectrum = mSpectrumPanel->getBounds();
    int left = spectrum.getX();
    int right = spectrum.getRight();
    // Without a manager four bands are assumed, but no crossover moves the ends, so the pointer
    // centres on the whole spectrum.
    const int numBands = paramManager != nullptr ? paramManager->getNumBands() : 4;

    if (paramManager != nullptr)
    {
        // A band starts at the crossover below it. For example, with the spectrum at x 160, width
        // 544, and crossover 0 at 1000 Hz, band 0 spans 160 to 363 and the pointer centres at 261.
        if (selectedBand > 0)
            left += (int) (frequencyToPosition (paramManager->getCrossover (selectedBand - 1))
                           * (float) spectrum.getWidth());

        if (selectedBand < numBands - 1)
            right = spectrum.getX() + (int) (frequencyToPosition (paramManager->getCrossover (selectedBand))
                                             * (float) spectrum.getWidth());
    }

    const int h = mBandSelectionWidget->getHeight();
    // The centre sits h/2 above the band area's top, so the widget's bottom edge rests exactly on
    // that top edge.
    mBandSelectionWidget->setCentrePosition ((int) ((float) (left + right) * 0.5f),
                                             mBandControlsArea->getY() - h / 2);

    pointerColour = themeColour (bandThemeValue (selectedBand, "selection_widget"));
    pointerEdgeColour = themeColour (themeValue ("border_color"));

    // paint fills the band area with pointerColour, so that area must be repainted along with the
    // widget.
    repaint (mBandControlsArea->getBounds());
    mBandSelectionWidget->repaint();
}

//==============================================================================
void ZelPanel::applyThemeStyles()
{
    // Re-applies every theme-driven style; it runs at construction and again whenever resized
    // switches theme variant.
    for (auto* spinner : { mRatioSpinner.get(), mAttackSpinner.get(), mReleaseSpinner.get(),
                           mGainSpinner.get(), mWetMixSpinner.get() })
        spinner->applyTheme();

    const auto meterColour = themeColour (themeValue ("meter_color"));
    const auto fadeColour = themeColour (themeValue ("meter_fade_color"));
    const float fadeAlpha = (float) fadeColour.getAlpha();

    for (int i = 0; i < METER_HISTORY_MARKS; ++i)
    {
        juce::Colour c = meterColour;
        if (i > 0)
        {
            // Mark 0 takes the full meter colour; trail marks fade linearly from the fade colour's
            // alpha. With alpha 200, mark 1 gets 200, mark 11 gets 150 and mark 41 gets 0.
            const float alpha = fadeAlpha * (1.0f - (float) (i - 1) / 40.0f);
            c = fadeColour.withAlpha ((juce::uint8) juce::jmin (255.0f, std::nearbyint (alpha)));
        }

        // getMark creates the mark if it does not exist yet, so this is where the meter marks
        // first appear.
        lookAndFeel->getMark (mInputGainSlider.get(), i).colour = c.getARGB();
        mInputGainSlider->repaint();
        lookAndFeel->getMark (mOutputGainSlider.get(), i).colour = c.getARGB();
        mOutputGainSlider->repaint();
    }

    const auto labelColour = themeColour (themeValue ("labels", "color"));
    const auto labelOutline = themeColour (themeValue ("labels", "outline"));
    const auto labelFontValue = themeFont (themeValue ("labels", "font"));

    for (auto* label : { mRatioLabel.get(), mAttackLabel.get(), mReleaseLabel.get(), mThresholdLabel.get(),
                         mGainLabel.get(), mProcessChannelsLabel.get(), mInputGainLabel.get(),
                         mOutputGainLabel.get(), mWetMixLabel.get() })
    {
        label->setColour (juce::Label::textColourId, labelColour);
        label->setFont (labelFontValue);
        label->setColour (juce::Label::outlineColourId, labelOutline);
    }

    const auto activeColour = themeColour (themeValue ("toggles", "active_color"));
    const auto inactiveColour = themeColour (themeValue ("toggles", "inactive_color"));

    // Off and on swap fill and text colours: an off toggle shows active-coloured text on the
    // inactive fill, an on toggle the reverse.
    for (auto* toggle : { mLimitToggle.get(), mSidechainToggle.get(), mToggleCenter.get(),
                          mToggleLFE.get(), mToggleOther.get() })
    {
        toggle->setColour (juce::TextButton::buttonColourId, inactiveColour);
        toggle->setColour (juce::TextButton::buttonOnColourId, activeColour);
        toggle->setColour (juce::TextButton::textColourOffId, activeColour);
        toggle->setColour (juce::TextButton::textColourOnId, inactiveColour);
    }

    const auto fieldBackground = themeColour (themeValue ("gain_editors", "background"));
    const auto fieldText = themeColour (themeValue ("gain_editors", "text"));
    const auto fieldHighlight = themeColour (themeValue ("spinners", "highlight_color"));
    // Kept as a member because every later fitEditorText call in this panel fits field text to
    // this font.
    fieldFont = themeFont (themeValue ("gain_editors", "font"));

    for (auto* field : { mInputGainEditor.get(), mOutputGainEditor.get(), mThresholdEditor.get() })
    {
        field->setColour (juce::TextEditor::backgroundColourId, fieldBackground);
        field->setColour (juce::TextEditor::textColourId, fieldText);
        field->setColour (juce::CaretComponent::caretColourId, fieldText);
        field->setColour (juce::TextEditor::highlightColourId, fieldHighlight);
        field->setJustification (juce::Justification::centred);
        // A transparent focused outline keeps the field looking the same while it has focus.
        field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
        field->setSelectAllWhenFocused (true);
        TextFit::fitEditorText (*field, fieldFont);
    }

    applyBandColours();

    mSpectrumPanel->applyTheme();

    // Sized before resized runs, so updateBandSelectionWidget places the widget with its new
    // height.
    mBandSelectionWidget->setSize ((int) themeNumber (themeValue ("band_pointer_width")),
                                   (int) themeNumber (themeValue ("band_pointer_height")));

    resized();
    repaint();
}

// Everything coloured by the selected band: the two threshold meter marks, the band spinners and
// the threshold field. selectBand calls it again on each band change.
void ZelPanel::applyBandColours()
{
    auto band = [this] (const char* key) -> Json::Value& { return bandThemeValue (selectedBand, key); };

    // Mark 0 is the gain-adjusted level and mark 1 the raw band level; updateMeters writes their
    // values.
    lookAndFeel->getMark (mThresholdSlider.get(), 0).colour = themeColour (band ("meter")).getARGB();
    mThresholdSlider->repaint();
    lookAndFeel->getMark (mThresholdSlider.get(), 1).colour = themeColour (band ("meter_reduced")).getARGB();
    mThresholdSlider->repaint();

    const auto spinnerBackground = themeColour (band ("spinners"));
    for (auto* spinner : { mRatioSpinner.get(), mAttackSpinner.get(), mReleaseSpinner.get(), mGainSpinner.get() })
        spinner->setColour (juce::TextEditor::backgroundColourId, spinnerBackground);

    mThresholdEditor->setColour (juce::TextEditor::backgroundColourId, themeColour (band ("meter")));

    mThresholdSlider->repaint();
    for (auto* spinner : { mRatioSpinner.get(), mAttackSpinner.get(), mReleaseSpinner.get(), mGainSpinner.get() })
        spinner->repaint();
    mThresholdEditor->repaint();
}

//==============================================================================
juce::String ZelPanel::formatDecibelText (double value)
{
    // Not juce::String (value, 1): it follows the C++ global locale ("-12,5").
    const auto text = zel::formatFixed (value, 1);
    // Small negatives round to "-0.0"; for example -0.04 becomes "0.0" instead of showing a minus
    // sign.
    return text == "-0.0" ? juce::String ("0.0") : text;
}

double ZelPanel::parseDecibelText (const juce::String& text)
{
    // Leading plus signs and spaces are dropped, then parsing stops at the first character other
    // than a digit, '.', ',' or '-'. "+ 12.5dB" gives 12.5, and text with no leading number, such
    // as "abc", gives 0.
    auto t = text.trim();
    while (t.startsWithChar ('+'))
        t = t.substring (1).trim();

    return t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();
}

float ZelPanel::typedValueAsFloat (double typed)
{
    // A number beyond float's range would become infinite, which the
    // parameter ignores; the largest finite float is clamped to its range.
    constexpr double largest = (double) std::numeric_limits<float>::max();
    // For example, a typed 1e40 becomes the largest finite float, about 3.4e38.
    return (float) juce::jlimit (-largest, largest, typed);
}

// Refreshes the controls from the manager for one named change, always for the selected band.
// selectBand and escape handling also call it directly to reload values.
void ZelPanel::actionListenerCallback (const juce::String& message)
{
    if (paramManager == nullptr)
        return;

    auto& pm = *paramManager;
    const int b = selectedBand;

    auto showGain = [this] (juce::Slider& slider, juce::TextEditor& field, float v)
    {
        // The async notification makes sliderValueChanged later send the same value back to the
        // manager. Values below GAIN_TEXT_FLOOR_DB show a fixed symbol text instead of a number.
        slider.setValue (v, juce::sendNotificationAsync);
        field.setText (v < GAIN_TEXT_FLOOR_DB ? juce::String::fromUTF8 ("-\xe2\x88\x9e dB")
                                              : formatDecibelText (v) + "dB");
        TextFit::fitEditorText (field, fieldFont);
    };

    if (message == "Monitoring")              updateMeters();
    else if (message == "MonitoringOff")      hideMeters();
    else if (message == "InputGain")          showGain (*mInputGainSlider, *mInputGainEditor, pm.getInputGain());
    else if (message == "OutputGain")         showGain (*mOutputGainSlider, *mOutputGainEditor, pm.getOutputGain());
    else if (message == "BandThreshold")
    {
        const float v = pm.getBandThreshold (b);
        mThresholdSlider->setValue (v, juce::sendNotificationAsync);
        mThresholdEditor->setText (formatDecibelText (v) + "dB");
        TextFit::fitEditorText (*mThresholdEditor, fieldFont);
    }
    else if (message == "BandRatio")          mRatioSpinner->setValue (pm.getBandRatio (b));
    else if (message == "BandGain")           mGainSpinner->setValue (pm.getBandGain (b));
    else if (message == "BandAttack")         mAttackSpinner->setValue (pm.getBandAttack (b));
    else if (message == "BandRelease")        mReleaseSpinner->setValue (pm.getBandRelease (b));
    else if (message == "SelectBand0")        selectBand (0);
    else if (message == "SelectBand1")        selectBand (1);
    else if (message == "SelectBand2")        selectBand (2);
    else if (message == "SelectBand3")        selectBand (3);
    else if (message == "NumBands")
    {
        const int n = pm.getNumBands();
        // When the band count shrinks past the selection, the last band is selected; for example,
        // going from 4 bands to 2 with band 3 selected selects band 1.
        if (n <= b)
            selectBand (n - 1);
        updateBandSelectionWidget();
    }
    else if (message == "Crossover")          updateBandSelectionWidget();
    else if (message == "WetMix")             mWetMixSpinner->setValue (pm.getWetMix());
    else if (message == "BypassCenter")       mToggleCenter->setToggleState (! pm.getBypassCenter(), juce::dontSendNotification);
    else if (message == "BypassLFE")          mToggleLFE->setToggleState (! pm.getBypassLFE(), juce::dontSendNotification);
    else if (message == "BypassOther")        mToggleOther->setToggleState (! pm.getBypassOther(), juce::dontSendNotification);
    else if (message == "LimitOutput")        mLimitToggle->setToggleState (pm.getLimitOutput(), juce::dontSendNotification);
    else if (message == "SidechainMode")      mSidechainToggle->setToggleState (pm.getSidechainMode() != 0, juce::dontSendNotification);
}

void ZelPanel::updateMeters()
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction survives the millisecond counter wrapping: with last = 0xFFFFFFF0 and
    // now = 5 the difference is 21.
    if (now - lastMeterTime < METER_UPDATE_INTERVAL_MS)
        return;

    // Elapsed time is held to 0..1 second. The first call, with lastMeterTime still 0, counts as a
    // full second.
    const double elapsed = juce::jlimit (0.0, 1.0, (double) (juce::int32) (now - lastMeterTime) * 0.001);
    lastMeterTime = now;

    // Decay in dB for this interval; a rate of 20 per second over 50 ms gives 1 dB.
    const float fall = themeNumber (themeValue ("meter_fall_rate")) * (float) elapsed;

    auto runMeter = [this, fall] (juce::Slider& s, float level)
    {
        auto& laf = *lookAndFeel;
        // The peak falls by the decay but jumps up to any higher level. For example, a mark at -10
        // dB with 1 dB of decay and a level of -20 dB becomes -11.
        const float newest = juce::jmax (laf.getMark (&s, 0).value - fall, level);

        // Each trail mark takes the value its predecessor had before this
        // update, so mark i holds the highest of the last i + 1 levels. A
        // lookup may insert into the store, so no mark reference is held
        // across another lookup.
        for (int i = METER_HISTORY_MARKS - 1; i >= 1; --i)
        {
            // Walking from the last index down means mark i − 1 still holds its old value when it
            // is copied up.
            const float value = juce::jmax (laf.getMark (&s, i - 1).value, newest);
            laf.getMark (&s, i).value = value;
            s.repaint();
        }

        laf.getMark (&s, 0).visible = true;
        s.repaint();
        laf.getMark (&s, 0).value = newest;
        s.repaint();
    };

    runMeter (*mInputGainSlider, paramManager->getInputLevel());
    runMeter (*mOutputGainSlider, paramManager->getOutputLevel());

    auto& laf = *lookAndFeel;
    auto* T = mThresholdSlider.get();
    const int b = selectedBand;

    laf.getMark (T, 0).visible = true;
    T->repaint();
    laf.getMark (T, 1).visible = true;
    T->repaint();

    const float level = paramManager->getBandLevel (b);
    // For example, gain change -4, wet mix 100, band gain 2 and level -10 give mark 0 at -16, with
    // mark 1 at -10.
    laf.getMark (T, 0).value = paramManager->getBandGainChange (b)
                             - paramManager->getWetMix() * paramManager->getBandGain (b) / 100.0f
                             + level;
    T->repaint();
    laf.getMark (T, 1).value = level;
    T->repaint();
}

void ZelPanel::hideMeters()
{
    auto& laf = *lookAndFeel;

    // Hiding mark 0 is enough: drawLinearSliderBackground stops at the first hidden mark, so the
    // whole trail disappears with it.
    laf.getMark (mInputGainSlider.get(), 0).visible = false;
    mInputGainSlider->repaint();
    laf.getMark (mOutputGainSlider.get(), 0).visible = false;
    mOutputGainSlider->repaint();
    laf.getMark (mThresholdSlider.get(), 0).visible = false;
    mThresholdSlider->repaint();
    laf.getMark (mThresholdSlider.get(), 1).visible = false;
    mThresholdSlider->repaint();
}

void ZelPanel::selectBand (int band)
{
    if (band == selectedBand)
        return;

    // The selection is held to bands 0 to 3.
    selectedBand = juce::jlimit (0, 3, band);

    applyBandColours();

    mSpectrumPanel->setSelectedBand (selectedBand);

    // Replays the per-band messages so the threshold, spinners and field show the new band's
    // values.
    for (auto* m : { "BandRatio", "BandThreshold", "BandAttack", "BandRelease", "BandGain" })
        actionListenerCallback (m);

    updateBandSelectionWidget();
}

//==============================================================================
void ZelPanel::sliderValueChanged (juce::Slider* slider)
{
    if (paramManager == nullptr)
        return;

    const float value = (float) slider->getValue();

    // Sliders without a branch here are ignored.
    if (slider == mThresholdSlider.get())          paramManager->setBandThreshold (selectedBand, value);
    else if (slider == mInputGainSlider.get())     paramManager->setInputGain (value);
    else if (slider == mOutputGainSlider.get())    paramManager->setOutputGain (value);
}

void ZelPanel::sliderDragStarted (juce::Slider* slider)
{
    const char* gesture = slider == mInputGainSlider.get()  ? "Change Input Gain"
                        : slider == mOutputGainSlider.get() ? "Change Output Gain"
                        : slider == mThresholdSlider.get()  ? "Change Band Threshold"
                                                            : nullptr;
    if (gesture == nullptr || paramManager == nullptr)
        return;

    paramManager->beginChange (gesture);
    // Remembered so that only the slider that opened the gesture ends it.
    gestureSource = slider;
}

void ZelPanel::sliderDragEnded (juce::Slider* slider)
{
    if (slider == gestureSource && paramManager != nullptr)
        paramManager->endChange();
}

void ZelPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (paramManager == nullptr)
        return;

    auto& pm = *paramManager;
    const int b = selectedBand;

    if (source == mRatioSpinner.get())
    {
        // The gesture is updated before the value is set, so the change lands inside the open
        // gesture.
        updateSpinnerGesture (*mRatioSpinner, "Band Ratio");
        pm.setBandRatio (b, (float) mRatioSpinner->getValue());
    }
    else if (source == mAttackSpinner.get())
    {
        updateSpinnerGesture (*mAttackSpinner, "Band Attack");
        pm.setBandAttack (b, (float) mAttackSpinner->getValue());
    }
    else if (source == mReleaseSpinner.get())
    {
        updateSpinnerGesture (*mReleaseSpinner, "Band Release");
        pm.setBandRelease (b, (float) mReleaseSpinner->getValue());
    }
    else if (source == mGainSpinner.get())
    {
        updateSpinnerGesture (*mGainSpinner, "Band Gain");
        pm.setBandGain (b, (float) mGainSpinner->getValue());
    }
    else if (source == mWetMixSpinner.get())
    {
        updateSpinnerGesture (*mWetMixSpinner, "% Wet");
        pm.setWetMix ((float) mWetMixSpinner->getValue());
    }
}

void ZelPanel::updateSpinnerGesture (ValueSpinner& spinner, const juce::String& what)
{
    // A gesture opens on the first change seen while the spinner is being dragged. It closes on
    // the first change reported after the drag has stopped.
    if (gestureSource != &spinner && spinner.isDragging())
    {
        paramManager->beginChange ("Change " + what);
        gestureSource = &spinner;
    }
    else if (gestureSource == &spinner && ! spinner.isDragging())
    {
        paramManager->endChange();
        gestureSource = nullptr;
    }
}

void ZelPanel::buttonClicked (juce::Button* button)
{
    if (paramManager == nullptr)
        return;

    const bool state = button->getToggleState();

    // Channel toggles mean "process", so their state is inverted into the manager's bypass flags.
    // The sidechain toggle only reveals its panel.
    if (button == mToggleCenter.get())          paramManager->setBypassCenter (! state);
    else if (button == mToggleLFE.get())        paramManager->setBypassLFE (! state);
    else if (button == mToggleOther.get())      paramManager->setBypassOther (! state);
    else if (button == mLimitToggle.get())      paramManager->setLimitOutput (state);
    else if (button == mSidechainToggle.get())  mSidechainPanel->setVisible (true);
}

//==============================================================================
juce::TextEditor* ZelPanel::gainOrThresholdField (juce::Component* c) const noexcept
{
    if (c == nullptr)
        return nullptr;

    for (auto* field : { mInputGainEditor.get(), mOutputGainEditor.get(), mThresholdEditor.get() })
        if (c == field)
            return field;

    return nullptr;
}

void ZelPanel::globalFocusChanged (juce::Component* focusedComponent)
{
    auto* field = gainOrThresholdField (focusedComponent);
    if (field == nullptr || paramManager == nullptr)
        return;

    // On focus the field shows the bare number without "dB", all selected, so typing replaces it.
    const float value = field == mInputGainEditor.get()  ? paramManager->getInputGain()
                      : field == mOutputGainEditor.get() ? paramManager->getOutputGain()
                                                         : paramManager->getBandThreshold (selectedBand);

    field->setText (formatDecibelText (value), juce::dontSendNotification);
    TextFit::fitEditorText (*field, fieldFont);
    field->selectAll();
}

void ZelPanel::textEditorTextChanged (juce::TextEditor& editor)
{
    // Every text a field shows or is typed into fits its width.
    if (gainOrThresholdField (&editor) != nullptr)
        TextFit::fitEditorText (editor, fieldFont);
}

void ZelPanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Leaving the field commits it: textEditorFocusLost does the work.
    juce::Component::unfocusAllComponents();
}

void ZelPanel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The flag tells textEditorFocusLost to discard the typed text instead of committing it.
    escapePressed = true;
    juce::Component::unfocusAllComponents();
}

void ZelPanel::textEditorFocusLost (juce::TextEditor& editor)
{
    if (gainOrThresholdField (&editor) == nullptr || paramManager == nullptr)
        return;

    const char* family = &editor == mInputGainEditor.get()  ? "InputGain"
                       : &editor == mOutputGainEditor.get() ? "OutputGain"
                                                            : "BandThreshold";

    // The escape path reloads the field from the manager by replaying its family message, then
    // clears the flag for the next edit.
    if (escapePressed)
    {
        escapePressed = false;
        actionListenerCallback (family);
        return;
    }

    commitTextField (editor);
}

void ZelPanel::commitTextField (juce::TextEditor& editor)
{
    // Clears the selection, then sends the clamped value to the manager; the field's display text
    // is not set here.
    const float value = typedValueAsFloat (parseDecibelText (editor.getText()));
    editor.setHighlightedRegion ({ 0, 0 });

    if (&editor == mInputGainEditor.get())        paramManager->setInputGain (value);
    else if (&editor == mOutputGainEditor.get())  paramManager->setOutputGain (value);
    else                                          paramManager->setBandThreshold (selectedBand, value);
}

void ZelPanel::mouseDown (const juce::MouseEvent&)
{
    // A click on the panel's background removes focus from any open field, which commits it.
    juce::Component::unfocusAllComponents();
}

void ZelPanel::timerCallback()
{
}
