#include "Tarvx_zelAudioProcessor.h"
#include "Tarvx_zelAudioProcessorEditor.h"
#include "FactoryPresets.h"
#include "HostExecutableName.h"
#include "NumberText.h"
#include "SavedStateReader.h"
#include "UpdateReply.h"
#include <cmath>
#include <set>
#include <string_view>

#ifndef ZEL_UPDATE_URL
 #define ZEL_UPDATE_URL "http://update.tarvexa.invalid:8080/pluginInit"
#endif

namespace
{
// Host indices of the globals; band parameter k of band b sits at 7 * b + k.
constexpr int INPUT_GAIN = 28, OUTPUT_GAIN = 29, NUM_BANDS_INDEX = 30, WET_MIX = 31, CROSSOVER_1 = 32;
enum BandSuffix { THRESHOLD, RATIO, GAIN, ATTACK, RELEASE, SOLO, BYPASS };

bool validBand (int band) noexcept { return juce::isPositiveAndBelow (band, zel::NUM_BANDS); }

int bandIndex (int band, int suffix) noexcept { return band * zel::PARAMS_PER_BAND + suffix; }

// The splitter refuses a crossover whose angular frequency 2 pi f / rate lies
// below 3.142e-5 rad per sample, and the engine then stays failed: at 2.4 MHz
// that is anything under 12 Hz, inside the crossover parameters' range. Just
// above that floor its single-precision filters are not reliably stable
// either (a double pole 1 - w away from the unit circle needs w * w well
// above float rounding; at 768 kHz a 31.5 Hz crossover grows without
// bound). Crossovers are raised to a floor clear of both; at 96 kHz and
// below it lies under the parameters' 10 Hz minimum.
constexpr float LOWEST_CROSSOVER_OMEGA = 5.0e-4f;   // rad per sample

void keepWithinEngineLimits (engine_params& params) noexcept
{
    const auto lowestHz = LOWEST_CROSSOVER_OMEGA * (float) params.sample_rate / juce::MathConstants<float>::twoPi;
    for (auto& hz : params.crossover_hz)
        hz = juce::jmax (hz, lowestHz);
}
}

//==============================================================================
Tarvx_zelAudioProcessor::Tarvx_zelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      actionBroadcaster(),
      valueTreeState (*this, nullptr, STATE_TYPE, zel::buildParameterLayout())
{
    const auto& table = zel::parameterTable();
    for (int i = 0; i < zel::NUM_PARAMETERS; ++i)
    {
        parameters[(size_t) i] = valueTreeState.getParameter (table[(size_t) i].id);
        rawValues[(size_t) i] = valueTreeState.getRawParameterValue (table[(size_t) i].id);
        jassert (parameters[(size_t) i] != nullptr && rawValues[(size_t) i] != nullptr);
    }

    zel::buildFactoryPresets (factoryPresets, presetNames);
    currentPreset = 0;

    actionBroadcaster = std::make_unique<juce::ActionBroadcaster>();

    dspEngine.reset (engine_create());

    std::memset (&engineParams, 0, sizeof (engineParams));
    engineParams.max_frames = DEFAULT_MAX_FRAMES;
    engineParams.num_channels = 2;
    engineParams.sample_rate = 48000;
    engineParams.monitoring = 1;
    engineParams.capture_samples = 1;
    engineParams.wet_percent = 100.0f;
    engineParams.num_bands = 4;
    for (auto& band : engineParams.bands)
    {
        band.ratio = 2.0f;
        band.attack_ms = 10.0f;
        band.release_ms = 10.0f;
    }
    engineParams.crossover_hz[0] = 200.0f;
    engineParams.crossover_hz[1] = 2000.0f;
    engineParams.crossover_hz[2] = 10000.0f;
    if (dspEngine != nullptr)
        dspEngine->ops.set_params (dspEngine.get(), &engineParams);

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.addParameterListener (ranged->getParameterID(), this);

    addChangeListener (this);
    startTimer (MONITORING_TIMER_MS);
    postStartupCheck();
}

Tarvx_zelAudioProcessor::~Tarvx_zelAudioProcessor()
{
    // First, so that no reply is delivered into a half-destroyed processor
    // and a transfer in flight is cancelled rather than waited for.
    stopPoster();

    stopTimer();
    removeChangeListener (this);
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.removeParameterListener (ranged->getParameterID(), this);
    dspEngine.reset();
}

void Tarvx_zelAudioProcessor::postStartupCheck()
{
    // The executable's file name only: its folder would reveal the user's home.
    const auto host = zel::hostExecutableName();
    const std::map<juce::String, juce::String> fields {
        { "product", "zel" },
        { "version", "Version 1.1.5.0" },
        { "host", host },
    };
    post ("ZelInit", juce::URL (ZEL_UPDATE_URL), fields);
}

//==============================================================================
const juce::String Tarvx_zelAudioProcessor::getName() const { return "Tarvexa Zel"; }

void Tarvx_zelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports no usable rate keeps the last one rather than
    // leaving the engine with settings it refuses.
    if (sampleRate >= 1.0 && sampleRate < 2147483647.0)
        engineParams.sample_rate = (int32_t) sampleRate;
    engineParams.max_frames = juce::jmax (engineParams.max_frames, samplesPerBlock);

    // A failed engine stays failed: one bad preparation (a block it could not
    // get memory for) must not silence the instance for good, so the next
    // preparation starts a new engine, from this preparation's block size.
    if (dspEngine != nullptr && dspEngine->error != 0)
    {
        dspEngine.reset();
        engineParams.max_frames = juce::jmax (DEFAULT_MAX_FRAMES, samplesPerBlock);
    }
    if (dspEngine == nullptr)
        dspEngine.reset (engine_create());

    if (dspEngine != nullptr)
    {
        keepWithinEngineLimits (engineParams);
        dspEngine->ops.set_params (dspEngine.get(), &engineParams);
        dspEngine->ops.reset (dspEngine.get());
    }
}

void Tarvx_zelAudioProcessor::releaseResources() {}

void Tarvx_zelAudioProcessor::refreshEngineParams (int numChannels) noexcept
{
    engineParams.input_gain_db = getInputGain();
    engineParams.output_gain_db = getOutputGain();
    engineParams.num_channels = numChannels;
    engineParams.wet_percent = getWetMix();
    engineParams.num_bands = getNumBands();
    for (int i = 0; i < zel::NUM_CROSSOVERS; ++i)
        engineParams.crossover_hz[i] = getCrossover (i);
    for (int b = 0; b < zel::NUM_BANDS; ++b)
    {
        auto& band = engineParams.bands[b];
        band.threshold_db = getBandThreshold (b);
        band.ratio = getBandRatio (b);
        band.gain_db = getBandGain (b);
        band.attack_ms = getBandAttack (b);
        band.release_ms = getBandRelease (b);
        band.solo = getBandSolo (b) ? 1 : 0;
        band.bypass = getBandBypass (b) ? 1 : 0;
    }
}

void Tarvx_zelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();
    const auto numFrames = buffer.getNumSamples();

    for (auto ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, numFrames);

    if (dspEngine == nullptr || numInputs < 1 || buffer.getNumChannels() < numInputs)
        return;

    refreshEngineParams (numInputs);
    keepWithinEngineLimits (engineParams);
    auto* e = dspEngine.get();
    e->ops.set_params (e, &engineParams);

    // A block longer than the engine was prepared for is processed in
    // pieces rather than refused; each piece sends its own packet.
    const auto maxFrames = juce::jmax (1, engineParams.max_frames);
    int offset = 0;
    do
    {
        const auto frames = juce::jmin (maxFrames, numFrames - offset);
        for (int ch = 0; ch < numInputs; ++ch)
            e->ops.set_channel_buffer (e, ch, buffer.getWritePointer (ch) + offset);
        e->ops.process (e, frames);

        const engine_monitoring_packet* packet = nullptr;
        int32_t size = 0;
        if (e->ops.get_monitoring (e, &packet, &size) == 0 && packet != nullptr && size > 0)
            monitoringFifo.write (packet, size);

        offset += frames;
    }
    while (offset < numFrames);
}

double Tarvx_zelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool Tarvx_zelAudioProcessor::acceptsMidi() const { return false; }
bool Tarvx_zelAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* Tarvx_zelAudioProcessor::createEditor()
{
    return new Tarvx_zelAudioProcessorEditor (*this);
}

bool Tarvx_zelAudioProcessor::hasEditor() const { return true; }

bool Tarvx_zelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
int Tarvx_zelAudioProcessor::getNumPrograms()
{
    return wrapperType == wrapperType_VST3 ? 0 : (int) factoryPresets.size();
}

int Tarvx_zelAudioProcessor::getCurrentProgram() { return currentPreset; }

void Tarvx_zelAudioProcessor::setCurrentProgram (int index)
{
    if (index == currentPreset || ! juce::isPositiveAndBelow (index, (int) factoryPresets.size()))
        return;

    // Leaving a program keeps the user's edits in it.
    factoryPresets[(size_t) currentPreset] = snapshotSettings();
    currentPreset = index;

    const auto p = factoryPresets[(size_t) index];
    setWetMix (p.wet_percent);
    setInputGain (p.input_gain_db);
    setOutputGain (p.output_gain_db);
    setNumBands (p.num_bands);
    for (int i = 0; i < zel::NUM_CROSSOVERS; ++i)
        setCrossover (i, p.crossover_hz[i]);
    for (int b = 0; b < zel::NUM_BANDS; ++b)
    {
        setBandThreshold (b, p.bands[b].threshold_db);
        setBandRatio (b, p.bands[b].ratio);
        setBandGain (b, p.bands[b].gain_db);
        setBandAttack (b, p.bands[b].attack_ms);
        setBandRelease (b, p.bands[b].release_ms);
        setBandSolo (b, p.bands[b].solo != 0);
        setBandBypass (b, p.bands[b].bypass != 0);
    }
}

engine_params Tarvx_zelAudioProcessor::snapshotSettings()
{
    engine_params p;
    std::memset (&p, 0, sizeof (p));
    p.wet_percent = getWetMix();
    p.input_gain_db = getInputGain();
    p.output_gain_db = getOutputGain();
    p.num_bands = getNumBands();
    for (int i = 0; i < zel::NUM_CROSSOVERS; ++i)
        p.crossover_hz[i] = getCrossover (i);
    for (int b = 0; b < zel::NUM_BANDS; ++b)
    {
        p.bands[b].threshold_db = getBandThreshold (b);
        p.bands[b].ratio = getBandRatio (b);
        p.bands[b].gain_db = getBandGain (b);
        p.bands[b].attack_ms = getBandAttack (b);
        p.bands[b].release_ms = getBandRelease (b);
        p.bands[b].solo = getBandSolo (b) ? 1 : 0;
        p.bands[b].bypass = getBandBypass (b) ? 1 : 0;
    }
    return p;
}

const juce::String Tarvx_zelAudioProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, (int) presetNames.size()) ? presetNames[(size_t) index] : juce::String();
}

void Tarvx_zelAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void Tarvx_zelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();

    // JUCE would write a number property through an ostream that follows the
    // C++ global locale ("2.000,5" under de_DE): the copy holds texts instead.
    for (auto child : state)
    {
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            if (const auto& value = child.getProperty (name); value.isDouble())
                child.setProperty (name, zel::formatSavedNumber ((double) value), nullptr);
        }
    }
    const auto xml = state.createXml();

    // JUCE's writer starts its own block at offset 0; writing it straight into
    // destData would overwrite the version byte.
    juce::MemoryBlock xmlBlock;
    if (xml != nullptr)
        copyXmlToBinary (*xml, xmlBlock);

    destData.setSize (0);
    destData.append (&STATE_FORMAT_VERSION, 1);
    destData.append (xmlBlock.getData(), xmlBlock.getSize());
}

void Tarvx_zelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Outside bytes never reach a general XML parser: the reader accepts
    // only the spellings of the tree that getStateInformation writes.
    const auto saved = zel::readSavedState (data, sizeInBytes);
    if (! saved.has_value())
        return;

    auto restored = restoredState (*saved);
    if (restored.isValid())
        valueTreeState.replaceState (restored);
}

juce::ValueTree Tarvx_zelAudioProcessor::restoredState (const std::vector<zel::SavedParameter>& saved) const
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
    auto textOf = [] (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); };

    // An id named more than once counts where it comes last, with what it
    // holds there: the tree state, too, applies its children in order, so
    // the last one wins. Walking back from the end, an id already met is
    // one that a later entry replaces.
    std::vector<bool> replaced (saved.size(), false);
    std::set<std::string_view> later;
    for (size_t i = saved.size(); i-- > 0;)
        replaced[i] = ! later.insert (saved[i].id).second;

    // Every parameter gets a value in the new tree, so that the next save is
    // complete: the saved one when it reads as a number, else the current
    // one, which is also what the tree state keeps for a parameter the blob
    // does not name. The type is this class's constant, never read from the
    // tree another restore may be replacing.
    juce::ValueTree tree (STATE_TYPE);
    std::array<bool, zel::NUM_PARAMETERS> named {};
    for (size_t i = 0; i < saved.size(); ++i)
    {
        if (replaced[i])
            continue;
        const auto& entry = saved[i];
        juce::ValueTree child (paramType);
        const auto id = textOf (entry.id);
        child.setProperty (idKey, id, nullptr);

        const auto index = zel::parameterIndex (id);
        if (index < 0)
        {
            // Unknown to this version: kept as the tree state keeps it. JUCE's
            // writer saves any character of it as itself or as a reference,
            // which restore decodes, so the next load reads it back the same.
            if (entry.value.has_value())
                child.setProperty (valueKey, textOf (*entry.value), nullptr);
        }
        else
        {
            named[(size_t) index] = true;

            // On the parameter's grid, as the parameter itself will hold it:
            // a value between steps would otherwise stay in the tree and be
            // saved as it was read, whatever the parameter holds.
            const auto& spec = zel::parameterTable()[(size_t) index];
            const auto& range = parameters[(size_t) index]->getNormalisableRange();
            const auto number = entry.value.has_value() ? zel::readSavedNumber (*entry.value) : std::nullopt;
            const auto value = number.has_value() ? (double) range.snapToLegalValue ((float) juce::jlimit ((double) spec.minimum, (double) spec.maximum, *number))
                                                  : (double) getValue (index);
            child.setProperty (valueKey, value, nullptr);
        }
        tree.appendChild (child, nullptr);
    }

    for (const auto index : zel::parameterIndicesById())
    {
        if (named[(size_t) index])
            continue;
        juce::ValueTree child (paramType);
        child.setProperty (idKey, zel::parameterTable()[(size_t) index].id, nullptr);
        child.setProperty (valueKey, (double) getValue (index), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

//==============================================================================
float Tarvx_zelAudioProcessor::getValue (int index) const noexcept
{
    return rawValues[(size_t) index]->load (std::memory_order_relaxed);
}

void Tarvx_zelAudioProcessor::setValue (int index, float plainValue)
{
    // NaN or infinity has no place on the range; the message still goes out.
    if (! std::isfinite (plainValue))
        return;
    auto* parameter = parameters[(size_t) index];
    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

void Tarvx_zelAudioProcessor::setBool (int index, bool on)
{
    parameters[(size_t) index]->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

float Tarvx_zelAudioProcessor::getBandFloat (int band, int suffix) const noexcept
{
    return validBand (band) ? getValue (bandIndex (band, suffix)) : 0.0f;
}

void Tarvx_zelAudioProcessor::setBandFloat (int band, int suffix, float value)
{
    if (validBand (band))
        setValue (bandIndex (band, suffix), value);
}

bool Tarvx_zelAudioProcessor::getBandBool (int band, int suffix) const noexcept
{
    return validBand (band) && getValue (bandIndex (band, suffix)) >= 0.5f;
}

void Tarvx_zelAudioProcessor::setBandBool (int band, int suffix, bool on)
{
    if (validBand (band))
        setBool (bandIndex (band, suffix), on);
}

void Tarvx_zelAudioProcessor::announce (const juce::String& message)
{
    actionBroadcaster->sendActionMessage (message);
}

float Tarvx_zelAudioProcessor::getInputGain() { return getValue (INPUT_GAIN); }
void Tarvx_zelAudioProcessor::setInputGain (float dB) { setValue (INPUT_GAIN, dB); announce ("InputGain"); }
float Tarvx_zelAudioProcessor::getOutputGain() { return getValue (OUTPUT_GAIN); }
void Tarvx_zelAudioProcessor::setOutputGain (float dB) { setValue (OUTPUT_GAIN, dB); announce ("OutputGain"); }
int Tarvx_zelAudioProcessor::getNumBands() { return juce::roundToInt (getValue (NUM_BANDS_INDEX)); }
void Tarvx_zelAudioProcessor::setNumBands (int bands) { setValue (NUM_BANDS_INDEX, (float) bands); announce ("NumBands"); }
float Tarvx_zelAudioProcessor::getWetMix() { return getValue (WET_MIX); }
void Tarvx_zelAudioProcessor::setWetMix (float percent) { setValue (WET_MIX, percent); announce ("WetMix"); }

bool Tarvx_zelAudioProcessor::getBypassCenter() { return false; }
void Tarvx_zelAudioProcessor::setBypassCenter (bool) {}
bool Tarvx_zelAudioProcessor::getBypassLFE() { return false; }
void Tarvx_zelAudioProcessor::setBypassLFE (bool) {}
bool Tarvx_zelAudioProcessor::getBypassOther() { return false; }
void Tarvx_zelAudioProcessor::setBypassOther (bool) {}

float Tarvx_zelAudioProcessor::getCrossover (int index)
{
    return juce::isPositiveAndBelow (index, zel::NUM_CROSSOVERS) ? getValue (CROSSOVER_1 + index) : 0.0f;
}

void Tarvx_zelAudioProcessor::setCrossover (int index, float hz)
{
    if (juce::isPositiveAndBelow (index, zel::NUM_CROSSOVERS))
        setValue (CROSSOVER_1 + index, hz);
    announce ("Crossover");
}

float Tarvx_zelAudioProcessor::getBandThreshold (int band) { return getBandFloat (band, THRESHOLD); }
void Tarvx_zelAudioProcessor::setBandThreshold (int band, float dB) { setBandFloat (band, THRESHOLD, dB); announce ("BandThreshold"); }
float Tarvx_zelAudioProcessor::getBandRatio (int band) { return getBandFloat (band, RATIO); }
void Tarvx_zelAudioProcessor::setBandRatio (int band, float ratio) { setBandFloat (band, RATIO, ratio); announce ("BandRatio"); }
float Tarvx_zelAudioProcessor::getBandGain (int band) { return getBandFloat (band, GAIN); }
void Tarvx_zelAudioProcessor::setBandGain (int band, float dB) { setBandFloat (band, GAIN, dB); announce ("BandGain"); }
float Tarvx_zelAudioProcessor::getBandAttack (int band) { return getBandFloat (band, ATTACK); }
void Tarvx_zelAudioProcessor::setBandAttack (int band, float ms) { setBandFloat (band, ATTACK, ms); announce ("BandAttack"); }
float Tarvx_zelAudioProcessor::getBandRelease (int band) { return getBandFloat (band, RELEASE); }
void Tarvx_zelAudioProcessor::setBandRelease (int band, float ms) { setBandFloat (band, RELEASE, ms); announce ("BandRelease"); }
bool Tarvx_zelAudioProcessor::getBandSolo (int band) { return getBandBool (band, SOLO); }
void Tarvx_zelAudioProcessor::setBandSolo (int band, bool on) { setBandBool (band, SOLO, on); announce ("BandSolo"); }
bool Tarvx_zelAudioProcessor::getBandBypass (int band) { return getBandBool (band, BYPASS); }
void Tarvx_zelAudioProcessor::setBandBypass (int band, bool on) { setBandBool (band, BYPASS, on); announce ("BandBypass"); }

bool Tarvx_zelAudioProcessor::getLimitOutput() { return false; }
void Tarvx_zelAudioProcessor::setLimitOutput (bool) {}
int Tarvx_zelAudioProcessor::getSidechainMode() { return 0; }
void Tarvx_zelAudioProcessor::setSidechainMode (int) {}
juce::String Tarvx_zelAudioProcessor::getSidechainOutputName() { return {}; }
void Tarvx_zelAudioProcessor::setSidechainOutputName (juce::String) {}
void Tarvx_zelAudioProcessor::beginChange (const juce::String&) {}
void Tarvx_zelAudioProcessor::endChange() {}

int Tarvx_zelAudioProcessor::getMonitoringSampleRate() { return monitoring.getSampleRate(); }
float Tarvx_zelAudioProcessor::getBandGainChange (int band) { return monitoring.getBandGainChange (band); }
float Tarvx_zelAudioProcessor::getBandLevel (int band) { return monitoring.getBandLevel (band); }
float Tarvx_zelAudioProcessor::getInputLevel() { return monitoring.getInputLevel(); }
float Tarvx_zelAudioProcessor::getOutputLevel() { return monitoring.getOutputLevel(); }

void Tarvx_zelAudioProcessor::copyChannelHistories (juce::Array<juce::Array<float>>& dest)
{
    monitoring.copyChannelHistories (dest);
}

juce::ActionBroadcaster* Tarvx_zelAudioProcessor::getActionBroadcaster() { return actionBroadcaster.get(); }

juce::String Tarvx_zelAudioProcessor::getLatestVersion() { return HttpPoster::getLatestVersionText(); }

//==============================================================================
void Tarvx_zelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    parameterNotices.markChanged (parameterID);

    // Off the message thread (host automation on the audio thread, a state
    // restore on the host's thread) posting a message would take a lock;
    // the timer forwards those changes instead.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
}

void Tarvx_zelAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    parameterNotices.drain ([this] (const juce::String& id) { announce (zel::familyMessageFor (id)); });
}

void Tarvx_zelAudioProcessor::timerCallback()
{
    if (parameterNotices.takeWakeUp())
        sendChangeMessage();
    drainMonitoring();
}

void Tarvx_zelAudioProcessor::drainMonitoring()
{
    while (monitoringFifo.read (packetBuffer))
        monitoring.applyPacket (packetBuffer.getData(), packetBuffer.getSize(), actionBroadcaster.get());
}

//==============================================================================
std::optional<juce::String> Tarvx_zelAudioProcessor::versionFromReply (const HttpResponse& response)
{
    if (response.result.failed())
        return std::nullopt;
    return zel::versionToOffer (response.statusCode, response.json, VERSION_CODE);
}

void Tarvx_zelAudioProcessor::handleResponse (const HttpResponse& response)
{
    if (const auto version = versionFromReply (response))
        HttpPoster::setLatestVersionText (*version);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tarvx_zelAudioProcessor();
}
