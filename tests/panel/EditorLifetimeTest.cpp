// Editors opened and closed many times while the audio thread runs: nothing
// may outlive its editor (listeners, marks, OpenGL work, posted messages).
// Also run in the sanitizer build.
#include "PanelTestSupport.h"

#include "ZelLookAndFeel.h"

#include <atomic>
#include <thread>

using namespace paneltest;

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
