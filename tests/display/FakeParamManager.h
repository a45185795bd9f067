/*
 * Test double for ZelParamManager. It keeps parameter values in public fields that tests set
 * directly, and after each setter it broadcasts the parameter's family name, so listeners react as
 * they would to the processor. Parameters without a field return fixed values and ignore sets.
 * Change gestures are recorded as strings. Sample rate, gain changes and channel histories can be
 * written by a test while another thread reads them, hence the atomics and the lock around the
 * histories.
 */
#pragma once

#include "ZelParamManager.h"

#include <array>
#include <atomic>

/*  Stands in for the processor in the display's tests: keeps plain values,
    broadcasts the family message after each setter like the processor does,
    and records the change gestures. Values are the parameters' defaults.
*/
class FakeParamManager : public ZelParamManager
{
public:
    float getInputGain() override                  { return inputGain; }
    // Each setter stores the value before sending, so a listener that handles the message reads
    // the new value through the getter.
    void setInputGain (float dB) override          { inputGain = dB; send ("InputGain"); }
    float getOutputGain() override                 { return outputGain; }
    void setOutputGain (float dB) override         { outputGain = dB; send ("OutputGain"); }
    int getNumBands() override                     { return numBands; }
    // The band count is clamped to 1..4 to match the four-element arrays: 7 stores 4 and 0 stores
    // 1. The message is sent even if the value did not change.
    void setNumBands (int bands) override          { numBands = juce::jlimit (1, 4, bands); send ("NumBands"); }
    float getWetMix() override                     { return wetMix; }
    void setWetMix (float percent) override        { wetMix = percent; send ("WetMix"); }

    bool getBypassCenter() override                { return false; }
    void setBypassCenter (bool) override           {}
    bool getBypassLFE() override                   { return false; }
    void setBypassLFE (bool) override              {}
    bool getBypassOther() override                 { return false; }
    void setBypassOther (bool) override            {}

    // No bounds check is made: i must be 0..2 for the three crossovers.
    float getCrossover (int i) override            { return crossovers[(size_t) i]; }
    // Clamped to 10..18000 Hz, so 5 Hz stores 10 and 20000 Hz stores 18000.
    void setCrossover (int i, float hz) override   { crossovers[(size_t) i] = juce::jlimit (10.0f, 18000.0f, hz); send ("Crossover"); }

    float getBandThreshold (int) override          { return 0.0f; }
    void setBandThreshold (int, float) override    {}
    float getBandRatio (int) override              { return 1.0f; }
    void setBandRatio (int, float) override        {}
    // b must be 0..3 for the four-band arrays, in all the per-band accessors.
    float getBandGain (int b) override             { return gains[(size_t) b]; }
    void setBandGain (int b, float dB) override    { gains[(size_t) b] = dB; send ("BandGain"); }
    float getBandAttack (int) override             { return 10.0f; }
    void setBandAttack (int, float) override       {}
    float getBandRelease (int) override            { return 100.0f; }
    void setBandRelease (int, float) override      {}
    bool getBandSolo (int b) override              { return solo[(size_t) b]; }
    void setBandSolo (int b, bool on) override     { solo[(size_t) b] = on; send ("BandSolo"); }
    bool getBandBypass (int b) override            { return bypass[(size_t) b]; }
    void setBandBypass (int b, bool on) override   { bypass[(size_t) b] = on; send ("BandBypass"); }

    bool getLimitOutput() override                 { return false; }
    void setLimitOutput (bool) override            {}
    int getSidechainMode() override                { return 0; }
    void setSidechainMode (int) override           {}
    juce::String getSidechainOutputName() override { return {}; }
    void setSidechainOutputName (juce::String) override {}

    // Records "begin <name>" and "end" in call order, so a test can compare the whole gesture
    // sequence.
    void beginChange (const juce::String& name) override { gestures.add ("begin " + name); }
    void endChange() override                      { gestures.add ("end"); }

    // Atomic loads let a test change these values while another thread reads them.
    int getMonitoringSampleRate() override         { return sampleRate.load(); }
    float getBandGainChange (int b) override       { return gainChanges[(size_t) b].load(); }
    // Levels stay fixed at -96 dB.
    float getBandLevel (int) override              { return -96.0f; }
    float getInputLevel() override                 { return -96.0f; }
    float getOutputLevel() override                { return -96.0f; }

    void copyChannelHistories (juce::Array<juce::Array<float>>& dest) override
    {
        // Takes the same lock as setHistories, so dest never gets a half-assigned array.
        const juce::ScopedLock sl (historyLock);
        dest = histories;
    }

    juce::ActionBroadcaster* getActionBroadcaster() override { return &broadcaster; }

    // Test side.
    void setHistories (const juce::Array<juce::Array<float>>& h)
    {
        const juce::ScopedLock sl (historyLock);
        histories = h;
    }

    // Public so tests can send any name, including ones no setter sends, such as "Monitoring".
    void send (const juce::String& message) { broadcaster.sendActionMessage (message); }

    float inputGain = 0.0f, outputGain = 0.0f, wetMix = 100.0f;
    int numBands = 4;
    std::array<float, 3> crossovers { 200.0f, 2000.0f, 10000.0f };
    std::array<float, 4> gains {};
    std::array<bool, 4> solo {}, bypass {};
    // Defaults to 48000 Hz; tests set 0 to simulate a packet that carries no sample rate.
    std::atomic<int> sampleRate { 48000 };
    std::array<std::atomic<float>, 4> gainChanges {};
    juce::StringArray gestures;

private:
    juce::ActionBroadcaster broadcaster;
    juce::CriticalSection historyLock;
    juce::Array<juce::Array<float>> histories;
};

// Collects the messages of a broadcaster.
struct MessageLog : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& m) override { messages.add (m); }
    // Counts exact matches among the received messages; the result is 0 for a name never received.
    int count (const juce::String& m) const { int n = 0; for (auto& s : messages) n += (s == m); return n; }
    juce::StringArray messages;
};
