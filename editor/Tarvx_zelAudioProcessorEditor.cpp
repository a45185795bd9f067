/*
 * Creates the editor, binds one main panel to the processor through its ZelParamManager interface,
 * and lets that panel fill the window. Construction order matters: the panel is bound first, the
 * initial messages are sent next, and sizing comes last.
 */
#include "Tarvx_zelAudioProcessorEditor.h"

#include "Tarvx_zelAudioProcessor.h"
#include "ZelPanel.h"
#include "ZelParamManager.h"

Tarvx_zelAudioProcessorEditor::Tarvx_zelAudioProcessorEditor (Tarvx_zelAudioProcessor& p)
    : juce::AudioProcessorEditor (&p), zelProcessor (p)
{
    // The second argument asks for JUCE's corner resizer, and it is true only under the AAX
    // wrapper.
    setResizable (true, p.wrapperType == juce::AudioProcessor::wrapperType_AAX);

    mainPanel = std::make_unique<ZelPanel>();

    ZelParamManager& manager = p;
    mainPanel->setParamManager (&manager);
    // Sent after binding, so the panel's listeners are already registered when the messages are
    // delivered.
    sendInitialParameterMessages (manager);

    // Limits are set before the size, so the default 720 x 480 falls within them.
    setResizeLimits (EDITOR_MIN_WIDTH, EDITOR_MIN_HEIGHT, EDITOR_MAX_SIZE, EDITOR_MAX_SIZE);
    setSize (EDITOR_DEFAULT_WIDTH, EDITOR_DEFAULT_HEIGHT);

    mainPanel->setVisible (true);
    addAndMakeVisible (mainPanel.get());
}

Tarvx_zelAudioProcessorEditor::~Tarvx_zelAudioProcessorEditor()
{
    // Destroys the panel before the base editor's destructor runs.
    mainPanel = nullptr;
}

void Tarvx_zelAudioProcessorEditor::resized()
{
    if (mainPanel != nullptr)
        mainPanel->setBounds (mainPanel->getX(), mainPanel->getY(), getWidth(), getHeight());
}

void Tarvx_zelAudioProcessorEditor::sendInitialParameterMessages (ZelParamManager& manager)
{
    static const char* const messages[] = {
        "InputGain", "OutputGain", "NumBands", "WetMix", "Crossover",
        "BandRelease", "BandAttack", "BandGain", "BandThreshold", "BandRatio",
        "BandSolo", "BandBypass", "BypassCenter", "BypassLFE", "BypassOther",
        "LimitOutput", "UseSidechain", "MonitoringOff"
    };

    auto* broadcaster = manager.getActionBroadcaster();
    for (auto* m : messages)
        broadcaster->sendActionMessage (m);
}
