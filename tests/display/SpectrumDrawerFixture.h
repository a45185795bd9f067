/*
 * Shared fixture for the spectrum drawer tests. CapturingDrawer wraps ZelSpectrumDrawer so each
 * render also reads the viewport back into a software image, and it can run on a clock the test
 * sets. SpectrumDrawerTest gives each test a W x H drawer fed by a FakeParamManager. openWindow
 * puts the drawer in a DisplayHost with an attached context and resends the parameter messages, so
 * the drawer reads current values. freshFrame waits for two renders after redraw requests, so the
 * picture reflects every message sent before it.
 */
#pragma once

#include "DisplayHost.h"
#include "DisplayTestSupport.h"
#include "FakeParamManager.h"
#include "ThemeStore.h"
#include "ZelSpectrumDrawer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace drawertest
{
    constexpr int W = 544, H = 248;

    // Keeps a copy of every picture it renders, read back from the framebuffer,
    // and runs on a clock of the test's when one is set.
    struct CapturingDrawer : public ZelSpectrumDrawer
    {
        juce::uint32 currentTime() const override
        {
            // A clock of 0 means unset and falls back to the drawer's own time, so a test cannot
            // choose time 0 itself.
            const auto t = clock.load();
            return t != 0 ? t : ZelSpectrumDrawer::currentTime();
        }

        std::atomic<juce::uint32> clock { 0 };

        void render() override
        {
            ZelSpectrumDrawer::render();
            // This runs on the render thread with the context current, right after the drawer
            // draws; storing the frame under the lock lets frame() on the message thread receive a
            // whole image.
            auto picture = zeltest::readViewport();
            const juce::ScopedLock sl (lock);
            lastFrame = picture;
            ++frames;
        }

        juce::Image frame() const
        {
            const juce::ScopedLock sl (lock);
            return lastFrame;
        }

        int frameCount() const
        {
            const juce::ScopedLock sl (lock);
            return frames;
        }

        juce::CriticalSection lock;
        juce::Image lastFrame;
        int frames = 0;
    };

    // Rounds to a pixel column: 10 Hz maps to 0, so column 0, and 20 kHz maps to 1, so column 544.
    inline int columnFor (float hz) { return (int) std::lround (ZelSpectrumDrawer::frequencyToX (hz) * W); }
    inline int rowFor (float amplitude) { return (int) std::lround (ZelSpectrumDrawer::levelToGridY (amplitude) * H); }

    // The first row from below the frequency labels down where the curve's
    // light grey line shows.
    inline int curveRow (const juce::Image& frame, int x)
    {
        // The scan starts at row 20, below the frequency labels, and returns -1 if nothing in the
        // column is brighter than 0.45.
        for (int y = 20; y < frame.getHeight(); ++y)
            if (zeltest::brightness (frame.getPixelAt (x, y)) > 0.45f)
                return y;

        return -1;
    }

    inline float columnBrightness (const juce::Image& frame, int x, int fromRow, int toRow)
    {
        float sum = 0.0f;
        for (int y = fromRow; y < toRow; ++y)
            sum += zeltest::brightness (frame.getPixelAt (x, y));
        // Mean over rows fromRow up to but not including toRow; toRow must exceed fromRow.
        return sum / (float) (toRow - fromRow);
    }

    inline juce::Array<float> sine (float hz, float amplitude)
    {
        juce::Array<float> samples;
        for (int n = 0; n < ZelSpectrumDrawer::SPECTRUM_FFT_SIZE; ++n)
            samples.add (amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * hz * (float) n / 48000.0f));
        return samples;
    }

    inline juce::Array<float> silence()
    {
        juce::Array<float> samples;
        samples.insertMultiple (0, 0.0f, ZelSpectrumDrawer::SPECTRUM_FFT_SIZE);
        return samples;
    }
}

using namespace drawertest;

class SpectrumDrawerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { loadTheme(); }

    void SetUp() override
    {
        makeDrawer();
        params.getActionBroadcaster()->addActionListener (&log);
    }

    void makeDrawer()
    {
        drawer = std::make_unique<CapturingDrawer>();
        // Sets the image size through the OpenGLDynamicImage base, which fixes its framebuffer
        // side.
        drawer->OpenGLDynamicImage::setSize (W, H);
        drawer->setParamManager (&params);
    }

    // A new drawer in a new window: no snapshots of earlier pictures.
    void restart()
    {
        if (host != nullptr)
            host->detachContext();

        // The context is detached first so rendering stops before the drawer it draws is
        // destroyed.
        drawer.reset();
        host.reset();

        // Messages already posted to the old drawer would reach a new one
        // made at the same address: let them go to nobody first.
        zeltest::pumpMessages (50);
        makeDrawer();
        openWindow();
    }

    void TearDown() override
    {
        // The log is removed before the broadcaster's owner outlives the test, so no message
        // reaches a finished test's log.
        params.getActionBroadcaster()->removeActionListener (&log);

        if (host != nullptr)
            host->detachContext();

        drawer.reset();
        host.reset();
    }

    void openWindow()
    {
        host = std::make_unique<DisplayHost> (W, H);
        host->addChildComponent (*drawer);
        drawer->registerWithManager (host.get());
        host->attachContextTo (*host);
        // Each name makes the drawer reread that value from params, as it would after a real
        // parameter change.
        for (auto* m : { "NumBands", "Crossover", "BandGain", "WetMix", "OutputGain" })
            params.send (m);
        zeltest::pumpMessages (20);
    }

    // A picture rendered after everything sent so far was handled.
    juce::Image freshFrame (bool keepMonitoring = false)
    {
        // A render already running at the first request may predate some messages; the render that
        // follows the second request is surely later.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto before = drawer->frameCount();
            drawer->requestRedraw();
            const bool rendered = zeltest::pumpUntil ([&]
            {
                // keepMonitoring keeps sending Monitoring while waiting, so monitoring cannot
                // lapse before the frame arrives.
                if (keepMonitoring)
                    params.send ("Monitoring");
                return drawer->frameCount() > before;
            });
            EXPECT_TRUE (rendered);
        }

        return drawer->frame();
    }

    FakeParamManager params;
    MessageLog log;
    std::unique_ptr<DisplayHost> host;
    std::unique_ptr<CapturingDrawer> drawer;
};

