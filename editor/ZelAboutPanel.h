#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The about overlay: a translucent layer over the whole main panel with a
    card naming the product, its version, the manual, the preset credits and,
    when the update check found another release, a link to it. The main panel
    owns it and adds it as a child when the logo is clicked; its close button
    only removes it from the panel again.
*/
class ZelAboutPanel : public juce::Component,
                      public juce::Button::Listener
{
public:
    // Version text of this build, as the update check reports it too.
    static constexpr const char* VERSION_TEXT = "Version 1.1.5.0";

    static constexpr const char* MANUAL_URL = "https://www.tarvexa.example/zel/manual";
    static constexpr const char* UPDATE_URL = "https://www.tarvexa.example/zel/update";
    static constexpr const char* CREDIT_URL = "https://www.orsolan-sound.example";

    ZelAboutPanel();
    ~ZelAboutPanel() override;

    // Shows the update link for a non-empty version text, hides it otherwise.
    void setUpdateVersion (const juce::String& version);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    std::unique_ptr<juce::Label> mNameLabel;
    std::unique_ptr<juce::Label> mVersionLabel;
    std::unique_ptr<juce::Label> mCopyrightLabel;
    std::unique_ptr<juce::HyperlinkButton> mManualLink;
    std::unique_ptr<juce::TextButton> mCloseButton;
    std::unique_ptr<juce::Label> mOrsolanLabel;
    std::unique_ptr<juce::HyperlinkButton> mCreditLink;
    std::unique_ptr<juce::HyperlinkButton> mUpdateLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAboutPanel)
};
