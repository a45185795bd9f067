#pragma once

#include "ZelParamManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  Overlay of the main panel for the side-chain exchange with a game-audio
    host: one of five modes, the name of the output game parameter and a text
    that explains the chosen mode. It talks only to ZelParamManager and
    follows the messages "SidechainMode", "SidechainOutputName" and
    "NumBands". The main panel adds it hidden; its close button hides it
    again. Message thread only.
*/
class SidechainPanel : public juce::Component,
                       public juce::ActionListener,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener
{
public:
    SidechainPanel();
    ~SidechainPanel() override;

    // Binds the panel to the processor: it reads and writes the side-chain
    // settings there and listens to its broadcaster from now on.
    void setParamManager (ZelParamManager* manager);

    void updateDescription();

    // The explanation shown for a mode (modes outside 1 to 4 read as 0).
    static juce::String describeMode (int mode, const juce::String& outputName, int numBands);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int NUM_MODES = 5;

private:
    ZelParamManager* paramManager = nullptr;

    juce::ComboBox mSidechainMode;
    juce::Label mSidechainModeLabel;
    juce::Label mOutputParameterLabel;
    juce::TextEditor mOutputParam;
    juce::TextButton mCloseButton;
    juce::Label mDescription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainPanel)
};
