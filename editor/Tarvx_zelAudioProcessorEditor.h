#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Tarvx_zelAudioProcessor;
class ZelPanel;
class ZelParamManager;

/*  The plug-in's editor window. It draws nothing itself: its one child, the
    main panel, fills it. The host may resize it between 440 x 300 and
    4096 x 4096; it opens at 720 x 480. Only under the AAX wrapper does it show
    JUCE's resize corner.
*/
class Tarvx_zelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int EDITOR_DEFAULT_WIDTH = 720;
    static constexpr int EDITOR_DEFAULT_HEIGHT = 480;
    static constexpr int EDITOR_MIN_WIDTH = 440;
    static constexpr int EDITOR_MIN_HEIGHT = 300;
    static constexpr int EDITOR_MAX_SIZE = 4096;

    explicit Tarvx_zelAudioProcessorEditor (Tarvx_zelAudioProcessor& processor);
    ~Tarvx_zelAudioProcessorEditor() override;

    void resized() override;

    // Sends the messages through which every view of every open editor of
    // this processor reads its current values.
    static void sendInitialParameterMessages (ZelParamManager& manager);

    ZelPanel* getMainPanel() const noexcept { return mainPanel.get(); }

private:
    Tarvx_zelAudioProcessor& zelProcessor;
    std::unique_ptr<ZelPanel> mainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarvx_zelAudioProcessorEditor)
};
