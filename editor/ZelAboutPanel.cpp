/*
 * A fixed-size about overlay that dims what lies behind it and draws a centred card holding
 * labels, link buttons and a close button. The constructor builds every child with fixed fonts and
 * texts. The update link stays hidden until setUpdateVersion receives a non-empty version. Layout
 * is fixed offsets from the horizontal centre, and the close button only detaches the panel from
 * its parent.
 */
#include "ZelAboutPanel.h"

namespace
{
    juce::Font defaultSans (float height, const char* style)
    {
        // The platform's default sans-serif name, with the style applied by name.
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain)
                   .withTypefaceStyle (style);
    }

    void setUpCentredLabel (juce::Label& label, juce::Font font)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        // Not editable by a single click or a double-click.
        label.setEditable (false, false, false);
    }
}

ZelAboutPanel::ZelAboutPanel()
{
    mNameLabel.reset (new juce::Label ("mNameLabel", TRANS ("Tarvexa Zel")));
    addAndMakeVisible (mNameLabel.get());
    setUpCentredLabel (*mNameLabel, defaultSans (20.0f, "Bold"));

    mVersionLabel.reset (new juce::Label ("mVersionLabel", TRANS ("Version ?.?.?")));
    addAndMakeVisible (mVersionLabel.get());
    setUpCentredLabel (*mVersionLabel, defaultSans (16.0f, "Regular"));

    mCopyrightLabel.reset (new juce::Label ("mCopyrightLabel",
        juce::String::fromUTF8 ("\xc2\xa9 2017-2026 Tarvexa\nAll rights reserved.")));
    addAndMakeVisible (mCopyrightLabel.get());
    setUpCentredLabel (*mCopyrightLabel, defaultSans (14.0f, "Regular"));

    mManualLink.reset (new juce::HyperlinkButton (TRANS ("View User's Manual"), juce::URL (MANUAL_URL)));
    addAndMakeVisible (mManualLink.get());
    mManualLink->setName ("mManualLink");
    mManualLink->setTooltip (MANUAL_URL);

    mCloseButton.reset (new juce::TextButton ("mCloseButton"));
    addAndMakeVisible (mCloseButton.get());
    mCloseButton->setButtonText (TRANS ("X"));
    // Connected on every edge, which gives the button square corners.
    mCloseButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                     | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    mCloseButton->addListener (this);

    mOrsolanLabel.reset (new juce::Label ("mOrsolanLabel", TRANS ("Additional Presets by Ilka Orsolan, ")));
    addAndMakeVisible (mOrsolanLabel.get());
    setUpCentredLabel (*mOrsolanLabel, defaultSans (16.0f, "Regular"));

    mCreditLink.reset (new juce::HyperlinkButton ("Orsolan Sound", juce::URL (CREDIT_URL)));
    addAndMakeVisible (mCreditLink.get());
    mCreditLink->setName ("mCreditLink");
    mCreditLink->setTooltip (CREDIT_URL);

    mUpdateLink.reset (new juce::HyperlinkButton (TRANS ("Update to ?.?.?"), juce::URL (UPDATE_URL)));
    // Added hidden.
    addChildComponent (mUpdateLink.get());
    mUpdateLink->setName ("mUpdateLink");
    mUpdateLink->setTooltip (UPDATE_URL);

    // Replaces the placeholder version text.
    mVersionLabel->setText (VERSION_TEXT, juce::dontSendNotification);

    setSize (720, 480);
}

ZelAboutPanel::~ZelAboutPanel()
{
    // The children are owned by unique pointers and destroyed after this.
    mCloseButton->removeListener (this);
}

void ZelAboutPanel::setUpdateVersion (const juce::String& version)
{
    if (version.isNotEmpty())
    {
        // Built here without TRANS.
        mUpdateLink->setButtonText ("Update to version " + version);
        mUpdateLink->setVisible (true);
    }
    else
    {
        mUpdateLink->setVisible (false);
    }
}

void ZelAboutPanel::paint (juce::Graphics& g)
{
    const int cx = getWidth() / 2;
    // The card spans 320 by 298 pixels; every child that resized places falls inside it.
    const juce::Rectangle<int> card (cx - 160, 14, 320, 298);

    g.fillAll (juce::Colour (0x60000000));
    g.setColour (juce::Colour (0xffe4b88b));
    g.fillRect (card);
    g.setColour (juce::Colour (0x3e000000));
    g.drawRect (card, 2);
}

void ZelAboutPanel::resized()
{
    const int cx = getWidth() / 2;

    mNameLabel->setBounds (cx - 100, 32, 200, 24);
    mVersionLabel->setBounds (cx - 100, 64, 200, 20);
    mUpdateLink->setBounds (cx - 100, 92, 200, 24);
    mManualLink->setBounds (cx - 100, 140, 200, 24);
    mOrsolanLabel->setBounds (cx - 130, 180, 260, 44);
    mCreditLink->setBounds (cx - 130, 208, 260, 24);
    mCopyrightLabel->setBounds (cx - 130, 256, 260, 44);
    mCloseButton->setBounds (cx + 128, 24, 20, 20);
}

void ZelAboutPanel::buttonClicked (juce::Button* button)
{
    if (button != mCloseButton.get())
        return;

    // Removing the panel from its parent does not delete it.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
