/*
 * A ZelParamManager whose gains, band count, wet mix, side-chain mode and output name are public
 * fields that the tests set directly. Every other getter returns a fixed value, and its setter
 * does nothing. The two side-chain setters never change the fields their getters read; they only
 * append to modesSet and namesSet, so a test can tell what the panel wrote apart from what it
 * shows. Listeners get messages through the owned ActionBroadcaster that getActionBroadcaster
 * returns, and a test drives it with sendActionMessage.
 */
#pragma once

// A ZelParamManager for editor tests: plain fields, its own broadcaster, and
// a record of the side-chain calls it received.

#include "ZelParamManager.h"

#include <vector>

class FakeParamManager : public ZelParamManager
{
public:
    float getInputGain() override { return inputGain; }
    void setInputGain (float dB) override { inputGain = dB; }
    float getOutputGain() override { return outputGain; }
    void setOutputGain (float dB) override { outputGain = dB; }
    int getNumBands() override { return numBands; }
    void setNumBands (int bands) override { numBands = bands; }
    float getWetMix() override { return wetMix; }
    void setWetMix (float percent) override { wetMix = percent; }

    bool getBypassCenter() override { return false; }
    void setBypassCenter (bool) override {}
    bool getBypassLFE() override { return false; }
    void setBypassLFE (bool) override {}
    bool getBypassOther() override { return false; }
    void setBypassOther (bool) override {}

    float getCrossover (int) override { return 1000.0f; }
    void setCrossover (int, float) override {}

    float getBandThreshold (int) override { return 0.0f; }
    void setBandThreshold (int, float) override {}
    float getBandRatio (int) override { return 2.0f; }
    void setBandRatio (int, float) override {}
    float getBandGain (int) override { return 0.0f; }
    void setBandGain (int, float) override {}
    float getBandAttack (int) override { return 30.0f; }
    void setBandAttack (int, float) override {}
    float getBandRelease (int) override { return 80.0f; }
    void setBandRelease (int, float) override {}
    bool getBandSolo (int) override { return false; }
    void setBandSolo (int, bool) override {}
    bool getBandBypass (int) override { return false; }
    void setBandBypass (int, bool) override {}

    bool getLimitOutput() override { return false; }
    void setLimitOutput (bool) override {}
    int getSidechainMode() override { return sidechainMode; }
    // Recording instead of storing keeps getSidechainMode at the value the test set, so a mode the
    // panel echoes back cannot feed into the next message it handles.
    void setSidechainMode (int mode) override { modesSet.push_back (mode); }
    juce::String getSidechainOutputName() override { return sidechainOutputName; }
    // Like the mode, the name is only recorded; getSidechainOutputName keeps returning
    // sidechainOutputName.
    void setSidechainOutputName (juce::String name) override { namesSet.push_back (name); }

    void beginChange (const juce::String&) override {}
    void endChange() override {}

    int getMonitoringSampleRate() override { return 48000; }
    float getBandGainChange (int) override { return 0.0f; }
    float getBandLevel (int) override { return -100.0f; }
    float getInputLevel() override { return -100.0f; }
    float getOutputLevel() override { return -100.0f; }
    // Clears dest, so callers always get no channel histories.
    void copyChannelHistories (juce::Array<juce::Array<float>>& dest) override { dest.clear(); }

    juce::ActionBroadcaster* getActionBroadcaster() override { return &broadcaster; }

    float inputGain = 0.0f, outputGain = 0.0f, wetMix = 100.0f;
    int numBands = 4;
    // Read by getSidechainMode; only the test changes it.
    int sidechainMode = 0;
    juce::String sidechainOutputName;
    std::vector<int> modesSet;
    std::vector<juce::String> namesSet;
    juce::ActionBroadcaster broadcaster;
};
