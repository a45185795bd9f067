#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <functional>

#include "Tarvx_zelAudioProcessor.h"
#include "Tarvx_zelAudioProcessorEditor.h"
#include "ZelPanel.h"
#include "../common/MessagePump.h"

namespace paneltest
{
    inline void pump (int milliseconds) { zeltest::pumpMessages (milliseconds); }
    using zeltest::pumpUntil;

    // The first component below root (root included) with this name.
    juce::Component* findNamed (juce::Component& root, const juce::String& name);

    template <typename T>
    T& child (juce::Component& root, const juce::String& name)
    {
        auto* c = dynamic_cast<T*> (findNamed (root, name));
        if (c == nullptr)
            throw std::runtime_error (("no child " + name).toStdString());
        return *c;
    }

    // Mouse and keys through the window's peer, as the X event loop sends them.
    // Positions are relative to target.
    void mouseMove (juce::Component& target, juce::Point<float> p);
    void mouseDown (juce::Component& target, juce::Point<float> p);
    void mouseDrag (juce::Component& target, juce::Point<float> p);
    void mouseUp (juce::Component& target, juce::Point<float> p);
    void click (juce::Component& target, juce::Point<float> p);
    void clickCentre (juce::Component& target);
    void typeText (juce::Component& anyInWindow, const juce::String& text);
    void pressKey (juce::Component& anyInWindow, const juce::KeyPress& key);

    // The real processor, also recording the change gestures the editor
    // opens and closes (which the processor itself ignores).
    class GestureRecordingProcessor : public Tarvx_zelAudioProcessor
    {
    public:
        void beginChange (const juce::String& name) override { gestures.add ("begin " + name); Tarvx_zelAudioProcessor::beginChange (name); }
        void endChange() override                          { gestures.add ("end"); Tarvx_zelAudioProcessor::endChange(); }
        juce::StringArray gestures;
    };

    // A processor prepared for stereo at 48 kHz with its own editor in a
    // window on the X server.
    class EditorFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        void openEditor();
        void closeEditor();

        ZelPanel& panel() { return *editor->getMainPanel(); }
        template <typename T> T& child (const juce::String& name) { return paneltest::child<T> (*editor, name); }

        // The plain value of a parameter as the host sees it.
        float hostValue (const juce::String& paramId);
        // Sets a parameter the way a host's automation does.
        void hostSet (const juce::String& paramId, float plainValue);

        // Runs blocks of a steady sine with the given peak level (dBFS).
        void processSine (float peakDb, int blocks);

        std::unique_ptr<GestureRecordingProcessor> processor;
        std::unique_ptr<Tarvx_zelAudioProcessorEditor> editor;
    };

    // The same, with the OpenGL renderer switched off (TARVX_ZEL_OPENGL=0):
    // the editor paints on the message thread, where a test may paint it too.
    class SoftwarePaintedEditorFixture : public EditorFixture
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // Resizes the editor as a host does and lets the layout settle.
        void resizeEditor (int width, int height);

        // The main panel's own paint, without its children.
        juce::Image paintPanelOnly();
        // The whole editor as it paints itself.
        juce::Image paintEditor();

    private:
        std::string savedSetting;
        bool hadSetting = false;
    };
}
