#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "OpenGLManager.h"
#include "ZelLookAndFeel.h"

class ZelParamManager;
class ZelLogoComponent;
class ZelAboutPanel;
class ZelSpectrumPanel;
class ValueSpinner;
class SidechainPanel;
class CustomSubComponent;

/*  The editor's main view: logo, effect amount, input and output gain with
    their meters and text fields, the spectrum display with its band editor,
    and the threshold, ratio, gain, attack and release of the selected band.

    The panel learns every change from action messages and reads the values
    through ZelParamManager; user actions call the manager's setters and never
    write a control directly (the setter's message comes back and shows it).
    Layout and colours come from the theme; the panel's own size picks the
    theme's size variant, which is process-wide.
*/
class ZelPanel : public juce::Component,
                 public OpenGLManager,
                 public juce::ActionListener,
                 public juce::ChangeListener,
                 public juce::Timer,
                 public juce::TextEditor::Listener,
                 public juce::FocusChangeListener,
                 public juce::Slider::Listener,
                 public juce::Button::Listener
{
public:
    // A "Monitoring" message closer than this to the last one used is ignored.
    static constexpr juce::uint32 METER_UPDATE_INTERVAL_MS = 46;
    // Marks per gain slider: mark 0 is the level, 1..39 the falling peak trail.
    static constexpr int METER_HISTORY_MARKS = 40;
    // Gain values below this (dB) read as minus infinity in the text fields.
    static constexpr float GAIN_TEXT_FLOOR_DB = -99.94f;

    ZelPanel();
    ~ZelPanel() override;

    // Binds the whole panel tree to the processor; called once, right after
    // construction. Until then the panel lays nothing out.
    void setParamManager (ZelParamManager* manager);

    // Opens the about overlay over the whole panel (the logo's click).
    void showAboutPanel();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    void actionListenerCallback (const juce::String& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    void selectBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    // Draws the display frame or the band selection widget.
    void drawThemedBox (CustomSubComponent& box, juce::Graphics& g);
    void updateBandSelectionWidget();
    void applyThemeStyles();
    void applyBandColours();

    // One decimal, fixed notation, never "-0.0".
    static juce::String formatDecibelText (double value);

    // The number a gain or threshold text field commits: blanks and leading
    // plus signs dropped, then the leading run of digits, points, commas and
    // minus signs read as a decimal number (no number reads as 0).
    static double parseDecibelText (const juce::String& text);

    // A typed number as the float a setter takes: beyond float's range it
    // becomes the largest float of its sign, which the parameter's range
    // then clamps (an infinite value would be dropped instead).
    static float typedValueAsFloat (double typed);

    ZelAboutPanel* getAboutPanel() const noexcept { return mAboutPanel.get(); }

private:
    // The dB scale between the gain sliders, and the ticks under the
    // threshold slider.
    void drawMeterScale (juce::Graphics& g);
    void drawThresholdScale (juce::Graphics& g);
    void updateMeters();
    void hideMeters();
    void updateSpinnerGesture (ValueSpinner& spinner, const juce::String& what);
    void commitTextField (juce::TextEditor& editor);
    juce::TextEditor* gainOrThresholdField (juce::Component* c) const noexcept;

    juce::SharedResourcePointer<ZelLookAndFeel> lookAndFeel;
    int selectedBand = 0;
    ZelParamManager* paramManager = nullptr;
    juce::Component* gestureSource = nullptr;
    juce::uint32 lastMeterTime = 0;
    juce::Colour pointerColour { 0xff000000 };
    juce::Colour pointerEdgeColour { 0xff000000 };
    bool escapePressed = false;
    juce::Font fieldFont;   // the gain and threshold fields' theme font; texts may show narrower

    // Children, in creation order.
    std::unique_ptr<ZelLogoComponent> mLogo;
    std::unique_ptr<juce::Label> mRatioLabel;
    std::unique_ptr<juce::Label> mAttackLabel;
    std::unique_ptr<juce::Label> mReleaseLabel;
    std::unique_ptr<juce::Label> mThresholdLabel;
    std::unique_ptr<juce::Slider> mThresholdSlider;
    std::unique_ptr<juce::Label> mGainLabel;
    std::unique_ptr<ZelSpectrumPanel> mSpectrumPanel;
    std::unique_ptr<ValueSpinner> mRatioSpinner;
    std::unique_ptr<ValueSpinner> mAttackSpinner;
    std::unique_ptr<ValueSpinner> mReleaseSpinner;
    std::unique_ptr<ValueSpinner> mGainSpinner;
    std::unique_ptr<juce::TextButton> mToggleCenter;
    std::unique_ptr<juce::TextButton> mToggleLFE;
    std::unique_ptr<juce::TextButton> mToggleOther;
    std::unique_ptr<juce::Label> mFocusEater;
    std::unique_ptr<juce::Slider> mInputGainSlider;
    std::unique_ptr<juce::Label> mInputGainLabel;
    std::unique_ptr<juce::Slider> mOutputGainSlider;
    std::unique_ptr<juce::Label> mOutputGainLabel;
    std::unique_ptr<juce::Label> mWetMixLabel;
    std::unique_ptr<ValueSpinner> mWetMixSpinner;
    std::unique_ptr<juce::TextButton> mLimitToggle;
    std::unique_ptr<juce::TextButton> mSidechainToggle;
    std::unique_ptr<juce::Label> mProcessChannelsLabel;
    std::unique_ptr<juce::TextEditor> mInputGainEditor;
    std::unique_ptr<juce::TextEditor> mOutputGainEditor;
    std::unique_ptr<juce::TextEditor> mThresholdEditor;
    std::unique_ptr<juce::Component> mLeftPanelArea;
    std::unique_ptr<CustomSubComponent> mDisplayFrame;
    std::unique_ptr<juce::Component> mBandControlsArea;
    std::unique_ptr<CustomSubComponent> mBandSelectionWidget;
    std::unique_ptr<juce::Component> mMeterTopLine;
    std::unique_ptr<juce::Component> mMeterBottomGap;
    std::unique_ptr<ZelAboutPanel> mAboutPanel;
    std::unique_ptr<SidechainPanel> mSidechainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelPanel)
};
