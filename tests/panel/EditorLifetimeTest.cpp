// Editors opened and closed many times while the audio thread runs: nothing
// may outlive its editor (listeners, marks, OpenGL work, posted messages).
// Also run in the sanitizer build.
#include "PanelTestSupport.h"

#include "ZelLookAndFeel.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace paneltest;

namespace
{
    // A window that JUCE's shared render thread draws only when asked. It
    // paints no components, so its frames need nothing from the message thread.
    struct WindowDrawnOnRequest : public juce::Component, private juce::OpenGLRenderer
    {
        WindowDrawnOnRequest()
        {
            context.setRenderer (this);
            context.setComponentPaintingEnabled (false);
            context.setContinuousRepainting (false);
            setBounds (780, 40, 160, 120);
            addToDesktop (0);
            setVisible (true);
            context.attachTo (*this);
        }

        ~WindowDrawnOnRequest() override { context.detach(); }

        void newOpenGLContextCreated() override {}
        void renderOpenGL() override { ++frames; }
        void openGLContextClosing() override {}

        juce::OpenGLContext context;
        std::atomic<int> frames { 0 };
    };

    // Waits without delivering messages, so meanwhile no thread can take the
    // message-manager lock.
    bool waitWithoutMessages (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }
}

TEST (EditorLifetime, OpenAndCloseManyTimesWhileAudioRuns)
{
    auto processor = std::make_unique<Tarvx_zelAudioProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
            processor->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 25; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
        first->addToDesktop (0);
        first->setVisible (true);

        // Every other round a second editor on the same processor, closed
        // before or after the first.
        std::unique_ptr<juce::AudioProcessorEditor> second;
        if (round % 2 == 1)
        {
            second.reset (processor->createEditor());
            second->addToDesktop (0);
            second->setVisible (true);
        }

        pump (40 + (round % 3) * 30);

        if (round % 4 == 1)
        {
            processor->editorBeingDeleted (second.get());
            second = nullptr;
        }

        processor->editorBeingDeleted (first.get());
        first = nullptr;

        if (second != nullptr)
        {
            pump (10);
            processor->editorBeingDeleted (second.get());
            second = nullptr;
        }

        // Messages already posted to a closed editor's listeners arrive now.
        pump (round % 2 == 0 ? 0 : 20);
    }

    pump (100);

    // The last editor released the shared look-and-feel: this pointer is the
    // only holder, and it made a fresh one.
    {
        juce::SharedResourcePointer<ZelLookAndFeel> laf;
        EXPECT_EQ (laf.getReferenceCount(), 1);
    }

    running = false;
    audio.join();
    processor->releaseResources();
    processor = nullptr;
    pump (50);
}

// The render thread creates an editor's context, then waits for the message
// thread to paint the editor's components; the editor closes before it gets
// that lock. The next frame the render thread draws, for another window of the
// process, must find no trace of the closed editor's context.
TEST (EditorLifetime, AnEditorClosedBeforeItsFirstFrameLeavesTheRenderThreadWorking)
{
    // Keeps the shared render thread alive after the editor has gone.
    WindowDrawnOnRequest other;
    ASSERT_TRUE (pumpUntil ([&] { return other.frames.load() > 0; }, 30000));

    auto processor = std::make_unique<Tarvx_zelAudioProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& context = dynamic_cast<Tarvx_zelAudioProcessorEditor&> (*editor).getMainPanel()->getOpenGLContext();
    editor->addToDesktop (0);
    editor->setVisible (true);

    // With no messages delivered, the render thread creates the context and
    // then waits for the lock to paint the editor's components.
    ASSERT_TRUE (waitWithoutMessages ([&] { return context.getRawContext() != nullptr; }, 30000));

    processor->editorBeingDeleted (editor.get());
    editor = nullptr;

    const auto framesBefore = other.frames.load();
    other.context.triggerRepaint();
    EXPECT_TRUE (waitWithoutMessages ([&] { return other.frames.load() > framesBefore; }, 30000));

    processor->releaseResources();
    processor = nullptr;
    pump (50);
}
