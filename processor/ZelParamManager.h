#pragma once

#include <juce_events/juce_events.h>

/*  The only door between the editor and the processor.

    Values are plain values in each parameter's own units (dB, ratio, ms, Hz,
    percent, band count), never normalised. Bands count 0..3 and crossovers
    0..2 here; the parameter IDs count from 1.

    Every setter clamps and snaps the value to its parameter's range, notifies
    the host, then broadcasts its family message on getActionBroadcaster()
    (also when nothing changed). Editor code never writes a control after
    calling a setter: the message comes back and its handler shows the value.

    Threads: everything may be called on the message thread. The parameter
    getters are also called on the audio thread; getMonitoringSampleRate,
    getBandGainChange and copyChannelHistories on the OpenGL render thread.
*/
class ZelParamManager
{
public:
    virtual ~ZelParamManager() = default;

    virtual float getInputGain() = 0;
    virtual void setInputGain (float dB) = 0;
    virtual float getOutputGain() = 0;
    virtual void setOutputGain (float dB) = 0;
    virtual int getNumBands() = 0;
    virtual void setNumBands (int bands) = 0;
    virtual float getWetMix() = 0;
    virtual void setWetMix (float percent) = 0;

    // Channel bypasses, output limiting and side-chain: kept by no processor
    // of this product; the getters answer fixed values.
    virtual bool getBypassCenter() = 0;
    virtual void setBypassCenter (bool bypass) = 0;
    virtual bool getBypassLFE() = 0;
    virtual void setBypassLFE (bool bypass) = 0;
    virtual bool getBypassOther() = 0;
    virtual void setBypassOther (bool bypass) = 0;

    virtual float getCrossover (int index) = 0;
    virtual void setCrossover (int index, float hz) = 0;

    virtual float getBandThreshold (int band) = 0;
    virtual void setBandThreshold (int band, float dB) = 0;
    virtual float getBandRatio (int band) = 0;
    virtual void setBandRatio (int band, float ratio) = 0;
    virtual float getBandGain (int band) = 0;
    virtual void setBandGain (int band, float dB) = 0;
    virtual float getBandAttack (int band) = 0;
    virtual void setBandAttack (int band, float ms) = 0;
    virtual float getBandRelease (int band) = 0;
    virtual void setBandRelease (int band, float ms) = 0;
    virtual bool getBandSolo (int band) = 0;
    virtual void setBandSolo (int band, bool on) = 0;
    virtual bool getBandBypass (int band) = 0;
    virtual void setBandBypass (int band, bool on) = 0;

    virtual bool getLimitOutput() = 0;
    virtual void setLimitOutput (bool limit) = 0;
    virtual int getSidechainMode() = 0;
    virtual void setSidechainMode (int mode) = 0;
    virtual juce::String getSidechainOutputName() = 0;
    virtual void setSidechainOutputName (juce::String name) = 0;

    // Named change gestures around a drag ("Change Crossover", ...).
    virtual void beginChange (const juce::String& gestureName) = 0;
    virtual void endChange() = 0;

    // Meters: the header values of the last monitoring packet.
    virtual int getMonitoringSampleRate() = 0;
    virtual float getBandGainChange (int band) = 0;
    virtual float getBandLevel (int band) = 0;
    virtual float getInputLevel() = 0;
    virtual float getOutputLevel() = 0;

    // Deep copy of the per-channel output histories (4096 samples each,
    // oldest first; empty before the first packet), taken under the lock.
    virtual void copyChannelHistories (juce::Array<juce::Array<float>>& dest) = 0;

    virtual juce::ActionBroadcaster* getActionBroadcaster() = 0;

    // The version text of the last update reply that named another version.
    virtual juce::String getLatestVersion() { return {}; }
};
