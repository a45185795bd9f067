/*
 * Builds a fixed-layout overlay whose combo box, text editor and description mirror the side-chain
 * settings kept in ZelParamManager. Nothing is read or written until setParamManager binds a
 * manager. The combo box and text editor write their values into the manager. Messages from the
 * manager's broadcaster update the controls and the description. Combo item ids are the manager's
 * mode plus one, so id 1 ("Off") is mode 0.
 */
#include "SidechainPanel.h"

namespace
{
void setUpLabel (juce::Label& label)
{
    // Every panel label shares this 15-point regular sans-serif font, left aligned and not
    // editable.
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}
} // namespace

SidechainPanel::SidechainPanel()
    : mSidechainMode ("mSidechainMode"),
      mSidechainModeLabel ("mSidechainModeLabel", TRANS ("Sidechain mode\n")),
      mOutputParameterLabel ("mOutputParameterLabel", TRANS ("Output parameter")),
      mOutputParam ("mOutputParam"),
      mCloseButton ("mCloseButton"),
      mDescription ("mDescription", TRANS ("label text"))
{
    mSidechainMode.setEditableText (false);
    mSidechainMode.setJustificationType (juce::Justification::centredLeft);
    mSidechainMode.addItem (TRANS ("Off"), 1);
    mSidechainMode.addItem (TRANS ("Read single level"), 2);
    mSidechainMode.addItem (TRANS ("Write single level"), 3);
    mSidechainMode.addItem (TRANS ("Read multiple levels"), 4);
    mSidechainMode.addItem (TRANS ("Write multiple levels"), 5);
    mSidechainMode.addListener (this);
    addAndMakeVisible (mSidechainMode);
    // Bounds are absolute and lie inside the box that paint fills; resized does not move them.
    mSidechainMode.setBounds (336, 120, 208, 24);

    setUpLabel (mSidechainModeLabel);
    addAndMakeVisible (mSidechainModeLabel);
    mSidechainModeLabel.setBounds (176, 120, 150, 24);

    setUpLabel (mOutputParameterLabel);
    addAndMakeVisible (mOutputParameterLabel);
    mOutputParameterLabel.setBounds (176, 168, 150, 24);

    mOutputParam.setMultiLine (false);
    mOutputParam.setReturnKeyStartsNewLine (false);
    mOutputParam.setReadOnly (false);
    mOutputParam.setScrollbarsShown (false);
    mOutputParam.setCaretVisible (true);
    mOutputParam.setPopupMenuEnabled (false);
    mOutputParam.setText (TRANS ("Zel_Output_Level"));
    addAndMakeVisible (mOutputParam);
    mOutputParam.setBounds (336, 168, 208, 24);

    mCloseButton.setButtonText (TRANS ("X"));
    mCloseButton.addListener (this);
    addAndMakeVisible (mCloseButton);
    mCloseButton.setBounds (520, 88, 20, 20);

    setUpLabel (mDescription);
    mDescription.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (mDescription);
    mDescription.setBounds (176, 216, 360, 80);

    setSize (720, 480);
    // Id 1 is mode 0. No notification is sent, so comboBoxChanged does not write a mode while the
    // panel is being built.
    mSidechainMode.setSelectedId (1, juce::dontSendNotification);

    // Each edit writes the whole text to the manager as the output name. Edits are dropped while
    // no manager is bound.
    mOutputParam.onTextChange = [this]
    {
        if (paramManager != nullptr)
            paramManager->setSidechainOutputName (mOutputParam.getText());
    };
}

SidechainPanel::~SidechainPanel()
{
    // Stops the manager's broadcaster from calling into a destroyed panel.
    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->removeActionListener (this);

    mOutputParam.onTextChange = nullptr;
    mCloseButton.removeListener (this);
    mSidechainMode.removeListener (this);
}

void SidechainPanel::setParamManager (ZelParamManager* manager)
{
    // The old broadcaster is left before the new one is joined, so the panel listens to at most
    // one. Passing null unbinds it.
    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->removeActionListener (this);

    paramManager = manager;

    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->addActionListener (this);
}

// The mode is the manager's value, 0 to 4, not the combo id. For mode 4 with name
// "Zel_Output_Level" and 4 bands the text names 'Zel_Output_Level1' through 'Zel_Output_Level4'.
juce::String SidechainPanel::describeMode (int mode, const juce::String& name, int numBands)
{
    switch (mode)
    {
        case 1:
            return juce::String ("This plugin will read an overall sidechain input level from ")
                 + "its 'SidechainLevel' parameter. Use another Zel instance or "
                 + "a meter plugin to drive this value.";
        case 2:
            return juce::String ("This plugin will write an overall output level to the game ")
                 + "parameter named '" + name + "'. Make sure this parameter exists!";
        case 3:
            return juce::String ("This plugin will read a separate sidechain input level for ")
                 + "each frequency band from its parameters named "
                 + "'Band1SidechainLevel' through 'Band4SidechainLevel'.";
        case 4:
            return juce::String ("This plugin will write sidechain output levels per band to the ")
                 + " game parameters named '" + name + "1' through '" + name + juce::String (numBands)
                 + "'. Make sure these parameters " + "exist!";
        default:
            return "No sidechain features will be applied.";
    }
}

void SidechainPanel::updateDescription()
{
    // Before a manager is bound, the description keeps its placeholder text.
    if (paramManager == nullptr)
        return;

    const auto name = paramManager->getSidechainOutputName();
    const int bands = paramManager->getNumBands();
    const int mode = paramManager->getSidechainMode();
    mDescription.setText (describeMode (mode, name, bands), juce::dontSendNotification);
}

void SidechainPanel::actionListenerCallback (const juce::String& message)
{
    if (paramManager == nullptr)
        return;

    if (message == "SidechainMode")
    {
        const int mode = paramManager->getSidechainMode();
        // The asynchronous notification later runs comboBoxChanged, which writes the same mode
        // back to the manager.
        mSidechainMode.setSelectedId (mode + 1, juce::sendNotificationAsync);
        updateDescription();
        // The output name is only used by the two writing modes, 2 and 4.
        mOutputParam.setEnabled (mode == 2 || mode == 4);
    }
    else if (message == "NumBands")
    {
        updateDescription();
    }
    else if (message == "SidechainOutputName")
    {
        // Passing false sends no change notification, so onTextChange does not write the name
        // straight back.
        mOutputParam.setText (paramManager->getSidechainOutputName(), false);
        updateDescription();
    }
}

void SidechainPanel::comboBoxChanged (juce::ComboBox* comboBox)
{
    // An id without an item (a mode the processor reported out of range)
    // reads as 0 here; it is not echoed back as a mode.
    const int id = mSidechainMode.getSelectedId();

    // For example, choosing "Write single level" (id 3) sets mode 2.
    if (comboBox == &mSidechainMode && paramManager != nullptr && id >= 1 && id <= NUM_MODES)
        paramManager->setSidechainMode (id - 1);
}

void SidechainPanel::buttonClicked (juce::Button* button)
{
    if (button == &mCloseButton)
        setVisible (false);
}

void SidechainPanel::paint (juce::Graphics& g)
{
    // Translucent black dims everything under the overlay; the opaque box behind it holds the
    // controls.
    g.fillAll (juce::Colour (0x60000000));
    g.setColour (juce::Colour (0xff719dff));
    g.fillRect (117, 76, 440, 252);
}

void SidechainPanel::resized()
{
    // The layout is fixed.
}
