#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ZelPluginHost.h"
#include "../common/ScreenGrab.h"

/*  The editor end to end: the built VST3 module loaded by the headless host,
    its editor embedded in a real window on the X server, driven by real
    pointer and key events (XTest through xdotool) and observed through the
    host's parameters and the pixels the X server shows.
*/
namespace e2e
{
    // Host order of the parameters the tests touch.
    enum Param
    {
        band1Threshold = 0, band1Ratio = 1,
        band3Threshold = 14, band3Ratio = 15,
        inputGain = 28, outputGain = 29, numBands = 30, wetMix = 31,
        crossover1 = 32, crossover2 = 33, crossover3 = 34
    };

    juce::File bundlePath();

    void pump (int milliseconds);
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    // Runs xdotool with the arguments (real XTest input); true when it worked.
    bool xdotool (const juce::StringArray& args);

    using zeltest::grabScreen;
    bool savePng (const juce::Image& image, const juce::File& file);

    // Feeds the plug-in a steady sine on its own thread, as a host's audio
    // thread does.
    class AudioThread
    {
    public:
        AudioThread (juce::AudioPluginInstance& plugin, int blockSize);
        ~AudioThread();
        void setPeakDb (float db) { peak = juce::Decibels::decibelsToGain (db); }

    private:
        juce::AudioPluginInstance& plugin;
        std::atomic<float> peak { 0.25f };
        std::atomic<bool> running { true };
        std::thread thread;
    };

    class ModuleFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        void openEditor();
        void closeEditor();

        // The plug-in's editor area: host window coordinates and screen.
        juce::Component& editorArea() { return *window->getContentComponent(); }
        juce::Point<int> screenOf (juce::Point<int> inEditor);
        juce::Image grabEditor();

        // Real input at a point of the editor.
        void clickAt (juce::Point<int> p);
        void dragVertically (juce::Point<int> from, int dy);
        void typeKeys (const juce::String& text);
        void pressKey (const char* keyName);

        // Host-side parameter access: normalised values and the plug-in's
        // own text conversion.
        juce::AudioProcessorParameter& param (int index);
        float plain (int index);
        void hostSetPlain (int index, float value);
        float normalisedFor (int index, float plainValue);

        // Host resize of the editor area; returns the size the plug-in accepted.
        juce::Rectangle<int> hostResize (int width, int height);

        zelhost::ZelPluginHost host;
        std::unique_ptr<juce::DocumentWindow> window;
    };
}
