/*
 * Declares a JUCE audio processor that also serves the editor through ZelParamManager and sends
 * its own update request through HttpPoster. Parameters live in valueTreeState, and their atomics
 * are cached in rawValues so the audio thread can read them without a lookup. The audio thread
 * writes meters into monitoringFifo, and drainMonitoring, run from the timer, copies them into the
 * monitoring snapshot that the editor's level getters read. Listener callbacks are inherited
 * privately, so only the processor itself can be registered through them.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "zel_engine.h"
#include "ZelParamManager.h"
#include "ZelParameterTable.h"
#include "MessageFifo.h"
#include "MonitoringSnapshot.h"
#include "ParameterNotices.h"
#include "HttpPoster.h"
#include "SavedStateReader.h"
#include <memory>
#include <vector>

/*  The plug-in as the host sees it: buses, the 35 parameters, the engine fed
    block by block, state, programs, change notices and monitoring for the
    editor, and the start-up update check.

    Audio thread: processBlock only reads parameter atomics, drives the
    engine and writes into monitoringFifo; it takes no lock and allocates
    nothing once prepared.
*/
class Tarvx_zelAudioProcessor : public juce::AudioProcessor,
                                public ZelParamManager,
                                private juce::AudioProcessorValueTreeState::Listener,
                                public juce::ChangeBroadcaster,
                                private juce::ChangeListener,
                                private juce::Timer,
                                public HttpPoster
{
public:
    // Capacity of monitoringFifo in bytes. It bounds how much meter data can build up between two
    // drains of the 10 ms timer.
    static constexpr unsigned MONITORING_FIFO_BYTES = 131072;
    // Period of the timer that runs drainMonitoring.
    static constexpr int MONITORING_TIMER_MS = 10;
    static constexpr juce::uint8 STATE_FORMAT_VERSION = 1;
    static constexpr const char* STATE_TYPE = "PARAMETERS";   // the tree state's type and the saved root
    // 1 * 65536 + 1 * 256 + 5 = 65797. Minor and patch must each stay below 256, or two versions
    // could share one code.
    static constexpr int VERSION_CODE = 65797;   // 1.1.5 as major * 65536 + minor * 256 + patch
    static constexpr int DEFAULT_MAX_FRAMES = 1024;

    Tarvx_zelAudioProcessor();
    ~Tarvx_zelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    float getInputGain() override;
    void setInputGain (float dB) override;
    float getOutputGain() override;
    void setOutputGain (float dB) override;
    int getNumBands() override;
    void setNumBands (int bands) override;
    float getWetMix() override;
    void setWetMix (float percent) override;
    bool getBypassCenter() override;
    void setBypassCenter (bool bypass) override;
    bool getBypassLFE() override;
    void setBypassLFE (bool bypass) override;
    bool getBypassOther() override;
    void setBypassOther (bool bypass) override;
    float getCrossover (int index) override;
    void setCrossover (int index, float hz) override;
    float getBandThreshold (int band) override;
    void setBandThreshold (int band, float dB) override;
    float getBandRatio (int band) override;
    void setBandRatio (int band, float ratio) override;
    float getBandGain (int band) override;
    void setBandGain (int band, float dB) override;
    float getBandAttack (int band) override;
    void setBandAttack (int band, float ms) override;
    float getBandRelease (int band) override;
    void setBandRelease (int band, float ms) override;
    bool getBandSolo (int band) override;
    void setBandSolo (int band, bool on) override;
    bool getBandBypass (int band) override;
    void setBandBypass (int band, bool on) override;
    bool getLimitOutput() override;
    void setLimitOutput (bool limit) override;
    int getSidechainMode() override;
    void setSidechainMode (int mode) override;
    juce::String getSidechainOutputName() override;
    void setSidechainOutputName (juce::String name) override;
    void beginChange (const juce::String& gestureName) override;
    void endChange() override;
    int getMonitoringSampleRate() override;
    float getBandGainChange (int band) override;
    float getBandLevel (int band) override;
    float getInputLevel() override;
    float getOutputLevel() override;
    void copyChannelHistories (juce::Array<juce::Array<float>>& dest) override;
    juce::ActionBroadcaster* getActionBroadcaster() override;
    juce::String getLatestVersion() override;

    //==============================================================================
    void handleResponse (const HttpResponse& response) override;

    // The version text a reply stores, or nothing when the reply must be
    // ignored (failed, not 2xx, wrong types, same version, odd version text).
    static std::optional<juce::String> versionFromReply (const HttpResponse& response);

    // Hands out the live tree state, so the editor's attachments bind to the same parameters the
    // audio thread reads.
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    const engine_params& getEngineParams() const noexcept { return engineParams; }
    // Uses at(), so an index outside factoryPresets throws std::out_of_range; with three presets,
    // index 3 throws rather than reading past the end.
    const engine_params& getFactoryPreset (int index) const { return factoryPresets.at ((size_t) index); }

    // Empties monitoringFifo into the snapshot (the 10 ms timer's work).
    void drainMonitoring();

private:
    // Frees the engine through the destroy entry in its own ops table rather than with delete. The
    // null check matters only when the deleter is called directly, since unique_ptr never passes
    // it null.
    struct EngineDeleter
    {
        void operator() (engine* e) const noexcept
        {
            if (e != nullptr)
                e->ops.destroy (e);
        }
    };

    // The tree state calls this after a parameter changes, and it may do so on the audio thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    float getValue (int index) const noexcept;
    void setValue (int index, float plainValue);
    void setBool (int index, bool on);
    float getBandFloat (int band, int suffix) const noexcept;
    void setBandFloat (int band, int suffix, float value);
    bool getBandBool (int band, int suffix) const noexcept;
    void setBandBool (int band, int suffix, bool on);
    void announce (const juce::String& message);
    // Marked noexcept so it can run inside the audio callback; numChannels is passed in rather
    // than read from the processor.
    void refreshEngineParams (int numChannels) noexcept;
    engine_params snapshotSettings();
    // Builds a tree from saved entries without touching the live state; the caller decides whether
    // to apply it.
    juce::ValueTree restoredState (const std::vector<zel::SavedParameter>& saved) const;
    void postStartupCheck();

    std::unique_ptr<juce::ActionBroadcaster> actionBroadcaster;
    // Members are constructed in the order they are declared and destroyed in reverse. Moving this
    // line changes what already exists when the tree state is built.
    juce::AudioProcessorValueTreeState valueTreeState;
    // Single byte buffer of fixed size: the audio thread writes into it and the timer empties it,
    // so nothing is allocated during playback.
    MessageFifo monitoringFifo { MONITORING_FIFO_BYTES };
    MonitoringSnapshot monitoring;
    std::unique_ptr<engine, EngineDeleter> dspEngine;
    // The empty braces value-initialise every field, so the engine sees zeros until
    // refreshEngineParams fills it in.
    engine_params engineParams {};
    ParameterNotices parameterNotices;
    std::vector<engine_params> factoryPresets;
    std::vector<juce::String> presetNames;
    // Index into both factoryPresets and presetNames, which must stay the same length.
    int currentPreset = 0;

    // Looked up once: the parameters in host order and their atomic values.
    std::array<juce::RangedAudioParameter*, zel::NUM_PARAMETERS> parameters {};
    // Entry i here and entry i in parameters refer to the same parameter. The pointed-to atomics
    // belong to valueTreeState and stay valid as long as it does.
    std::array<std::atomic<float>*, zel::NUM_PARAMETERS> rawValues {};
    juce::MemoryBlock packetBuffer;

    // Deletes copying and adds JUCE's leak counter, which reports instances still alive at
    // shutdown in debug builds.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarvx_zelAudioProcessor)
};
