/*
 * Shared helpers for the editor tests: a message-loop pump with a polling wait, real pointer and
 * key input through xdotool, PNG saving, a thread that feeds the plug-in audio, and the
 * ModuleFixture around the loaded module. SetUp loads and prepares the module at 48 kHz with
 * 256-sample blocks. openEditor must run before any editor-area helper, because those helpers
 * dereference the window. Every input helper pumps messages afterwards so the editor has handled
 * the event before the test looks. TearDown closes the window before unloading the module.
 */
#include "E2eSupport.h"

#include <cmath>
#include <set>

#ifndef ZEL_VST3_BINARY_DIR
 #error "the tests need the folder of the built VST3 module"
#endif

namespace e2e
{
    // The module's binary sits in <bundle>/Contents/x86_64-linux.
    juce::File bundlePath() { return juce::File (ZEL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory(); }

    void pump (int milliseconds) { zelhost::ZelPluginHost::pumpMessages (milliseconds); }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        // The deadline is fixed once. The condition is tested before the clock, so a condition
        // that is already true returns true even with a zero timeout.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump (10);
        }
        return true;
    }

    bool xdotool (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        juce::ChildProcess process;
        // Flags of 0 mean neither of the child's output streams is read.
        if (! process.start (command, 0))
            return false;
        // A process still running after ten seconds counts as failure, as does any nonzero exit
        // code.
        return process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
    }

    bool savePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file, so the old file is removed first to get a
        // fresh PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    //==============================================================================
    AudioThread::AudioThread (juce::AudioPluginInstance& p, int blockSize)
        : plugin (p)
    {
        thread = std::thread ([this, blockSize] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (running)
            {
                // The peak is read once per block, so a setPeakDb call takes effect only at the
                // next block boundary.
                const float a = peak;
                for (int i = 0; i < blockSize; ++i)
                {
                    const float s = a * (float) std::sin (phase);
                    // The step is 2π·1000/48000, about 0.131 rad per sample: a 1 kHz tone at 48
                    // kHz, the rate every test loads with.
                    phase += juce::MathConstants<double>::twoPi * 1000.0 / 48000.0;
                    buffer.setSample (0, i, s);
                    buffer.setSample (1, i, s);
                }
                plugin.processBlock (buffer, midi);
                // The thread sleeps one block's duration, for example 256·1000000/48000 = 5333 µs
                // after integer division. This keeps it near real time, plus the time processBlock
                // takes.
                std::this_thread::sleep_for (std::chrono::microseconds (blockSize * 1000000 / 48000));
            }
        });
    }

    AudioThread::~AudioThread()
    {
        // The loop finishes its current block before seeing the flag, and join waits for that
        // block.
        running = false;
        thread.join();
    }

    //==============================================================================
    void ModuleFixture::SetUp()
    {
        juce::String error;
        ASSERT_TRUE (host.load (bundlePath(), 48000.0, 256, error)) << error;
        ASSERT_TRUE (host.prepare (2, 48000.0, 256));
    }

    void ModuleFixture::TearDown()
    {
        // The editor window goes first so the editor is destroyed while the module is still
        // loaded.
        closeEditor();
        host.unload();
        pump (20);
    }

    void ModuleFixture::openEditor()
    {
        window = host.openEditorWindow();
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return window->isShowing(); }));

        // The editor draws through OpenGL (software rendering here): wait for
        // its first frame rather than for a fixed time.
        ASSERT_TRUE (pumpUntil ([this] {
            // Samples every ninth pixel of the lower three quarters and stops once nine distinct
            // colours appear. A blank or flat frame never passes.
            const auto image = grabScreen (editorArea().getScreenBounds());
            std::set<juce::uint32> colours;
            for (int y = image.getHeight() / 4; y < image.getHeight() && colours.size() <= 8; y += 9)
                for (int x = 0; x < image.getWidth(); x += 9)
                    colours.insert (image.getPixelAt (x, y).getARGB());
            return colours.size() > 8;
        }, 15000)) << "the editor never drew";
        pump (200);
    }

    void ModuleFixture::closeEditor()
    {
        // Resetting the pointer destroys the host window and the editor inside it.
        window = nullptr;
        pump (50);
    }

    juce::Point<int> ModuleFixture::screenOf (juce::Point<int> inEditor)
    {
        return editorArea().localPointToGlobal (inEditor);
    }

    juce::Image ModuleFixture::grabEditor()
    {
        // Pending repaints are pumped onto the screen before the grab.
        pump (150);
        return grabScreen (editorArea().getScreenBounds());
    }

    void ModuleFixture::clickAt (juce::Point<int> p)
    {
        // A synced move waits for the pointer to move: when an earlier test
        // left it on this very point it would wait in vain, so step off first.
        const auto s = screenOf (p);
        ASSERT_TRUE (xdotool ({ "mousemove", juce::String (s.x + 3), juce::String (s.y + 3) }));
        ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (s.x), juce::String (s.y) }));
        pump (30);
        ASSERT_TRUE (xdotool ({ "click", "1" }));
        pump (100);
    }

    void ModuleFixture::dragVertically (juce::Point<int> from, int dy)
    {
        const auto s = screenOf (from);
        ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (s.x), juce::String (s.y) }));
        pump (30);
        ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
        pump (30);

        // Each step moves dy/steps pixels with integer division. A dy of 95 moves 90 in total, and
        // any |dy| under 10 moves nothing.
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
        {
            // The "--" stops a negative offset from being read as an option; the same holds for
            // typed text starting with a dash.
            ASSERT_TRUE (xdotool ({ "mousemove_relative", "--", "0", juce::String (dy / steps) }));
            pump (30);
        }

        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
        pump (100);
    }

    void ModuleFixture::typeKeys (const juce::String& text)
    {
        ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "--", text }));
        pump (100);
    }

    void ModuleFixture::pressKey (const char* keyName)
    {
        ASSERT_TRUE (xdotool ({ "key", keyName }));
        pump (100);
    }

    juce::AudioProcessorParameter& ModuleFixture::param (int index)
    {
        return *host.plugin().getParameters()[index];
    }

    float ModuleFixture::plain (int index)
    {
        auto& p = param (index);
        // Reads the value through the plug-in's own text. getFloatValue takes the leading number,
        // so any unit text after it is ignored.
        return p.getText (p.getValue(), 64).getFloatValue();
    }

    float ModuleFixture::normalisedFor (int index, float plainValue)
    {
        // The value is formatted to four decimals, for example 1.5 becomes "1.5000", then parsed
        // by the plug-in.
        return param (index).getValueForText (juce::String (plainValue, 4));
    }

    void ModuleFixture::hostSetPlain (int index, float value)
    {
        auto& p = param (index);
        // The change is bracketed in a gesture, as host automation does.
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalisedFor (index, value));
        p.endChangeGesture();
    }

    juce::Rectangle<int> ModuleFixture::hostResize (int width, int height)
    {
        editorArea().setSize (width, height);
        pump (200);
        // The bounds are read after pumping, so they show the size the plug-in kept, which may
        // differ from the size asked for.
        return editorArea().getLocalBounds();
    }
}
