/*
 * Tests ZelSpectrumDrawer's coordinate mapping, band gain bookkeeping, monitoring state, spectrum
 * analysis and grid drawing. Most tests call the drawer's listener callback or
 * computeSpectrumSnapshot directly, with no window. Tests of rendered frames or compiled programs
 * call openWindow first. Expected numbers follow from a W x H of 544 x 248 and bins of 48000 /
 * 4096 Hz.
 */
#include "SpectrumDrawerFixture.h"

#include <thread>

TEST (SpectrumDrawerMapping, EdgesAndKnownPoints)
{
    struct Case { float hz, u; };
    // Any frequency at or below 10 Hz, negative ones included, must map to 0 and never to NaN.
    const Case cases[] { { 10.0f, 0.0f }, { 20000.0f, 1.0f }, { 5.0f, 0.0f }, { 1.0f, 0.0f }, { -50.0f, 0.0f } };

    for (const auto& c : cases)
    {
        const auto u = ZelSpectrumDrawer::frequencyToX (c.hz);
        EXPECT_FALSE (std::isnan (u)) << c.hz << " Hz";
        EXPECT_NEAR (u, c.u, 1.0e-4f) << c.hz << " Hz";
    }

    // xToFrequency must invert frequencyToX inside the range.
    for (float u : { 0.1f, 0.37f, 0.8f })
        EXPECT_NEAR (ZelSpectrumDrawer::frequencyToX (ZelSpectrumDrawer::xToFrequency (u)), u, 1.0e-4f);

    // 20 is the top and 0.002 the bottom, a factor of 10000, or 80 dB. 2 lies 20 dB below the top,
    // so 20 / 80 = 0.25. The amplitude's sign is ignored.
    EXPECT_NEAR (ZelSpectrumDrawer::levelToGridY (20.0f), 0.0f, 1.0e-6f);
    EXPECT_NEAR (ZelSpectrumDrawer::levelToGridY (0.002f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (ZelSpectrumDrawer::levelToGridY (2.0f), 0.25f, 1.0e-5f);
    EXPECT_NEAR (ZelSpectrumDrawer::levelToGridY (-2.0f), 0.25f, 1.0e-5f);
}

TEST_F (SpectrumDrawerTest, StaticGainsFollowSoloBypassAndEffectAmount)
{
    struct Case { const char* name; std::array<bool, 4> solo, bypass; float wet; std::array<float, 4> expected; };
    // Gains scale by wet / 100, so 6 dB at 50% gives 3. Bypass zeroes a band. With a solo, every
    // other band drops to -100, and a soloed band that is also bypassed shows 0.
    const Case cases[] {
        { "plain",            { false, false, false, false }, { false, false, false, false }, 100.0f, { 6.0f, -3.0f, 12.0f, 0.0f } },
        { "half effect",      { false, false, false, false }, { false, false, false, false }, 50.0f,  { 3.0f, -1.5f, 6.0f, 0.0f } },
        { "bypass",           { false, false, false, false }, { true, false, false, false },  100.0f, { 0.0f, -3.0f, 12.0f, 0.0f } },
        { "solo",             { false, true, false, false },  { false, false, false, false }, 100.0f, { -100.0f, -3.0f, -100.0f, -100.0f } },
        { "solo and bypass",  { false, true, false, false },  { false, true, false, false },  100.0f, { -100.0f, 0.0f, -100.0f, -100.0f } },
    };

    for (const auto& c : cases)
    {
        params.gains = { 6.0f, -3.0f, 12.0f, 0.0f };
        params.solo = c.solo;
        params.bypass = c.bypass;
        params.wetMix = c.wet;
        // A single BandSolo message must pick up the solo, bypass and wet values together.
        drawer->actionListenerCallback ("BandSolo");

        for (int b = 0; b < 4; ++b)
            EXPECT_FLOAT_EQ (drawer->getStaticBandGain (b), c.expected[(size_t) b]) << c.name << ", band " << b;
    }
}

TEST_F (SpectrumDrawerTest, MonitoringEndsWithExactlyOneMonitoringOff)
{
    params.sampleRate = 44100;
    params.gainChanges[1] = -7.0f;
    params.send ("Monitoring");
    zeltest::pumpMessages (5);
    EXPECT_TRUE (drawer->isMonitoring());
    EXPECT_FLOAT_EQ (drawer->getDisplaySampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ (drawer->getDisplayBandGain (1), -7.0f);

    // With no further Monitoring messages, monitoring times out within 1 s. After 200 more pumps
    // it must have been announced exactly once, and the display returns to 48000 Hz and 0 dB.
    ASSERT_TRUE (zeltest::pumpUntil ([&] { return log.count ("MonitoringOff") > 0; }, 1000));
    zeltest::pumpMessages (200);
    EXPECT_EQ (log.count ("MonitoringOff"), 1);
    EXPECT_FALSE (drawer->isMonitoring());
    EXPECT_FLOAT_EQ (drawer->getDisplaySampleRate(), 48000.0f);
    EXPECT_FLOAT_EQ (drawer->getDisplayBandGain (1), 0.0f);
}

TEST_F (SpectrumDrawerTest, PacketWithoutSampleRateFallsBackToDefault)
{
    // A sample rate of 0 counts as unknown and shows 48000.
    params.sampleRate = 0;
    params.send ("Monitoring");
    zeltest::pumpMessages (5);
    EXPECT_TRUE (drawer->isMonitoring());
    EXPECT_FLOAT_EQ (drawer->getDisplaySampleRate(), 48000.0f);
}

TEST_F (SpectrumDrawerTest, ShortHistoriesAreIgnored)
{
    juce::Array<float> shortHistory;
    // 100 samples is shorter than the FFT size, so the history is ignored. Vertex 2's amplitude
    // must then be the formula value of its first coordinate alone.
    shortHistory.insertMultiple (0, 1.0f, 100);
    params.setHistories ({ shortHistory });
    drawer->computeSpectrumSnapshot();
    const auto& mesh = drawer->getSpectrumMesh (drawer->getNewestSnapshot());
    EXPECT_NEAR (mesh.getVertices()[2].second, std::sqrt (mesh.getVertices()[2].first / 8000.0f) * 0.00015625f, 1.0e-9f);
}

TEST_F (SpectrumDrawerTest, GridLinesAndLabelsAtTheirPositions)
{
    juce::Image picture (juce::Image::ARGB, 1024, 1024, true, juce::SoftwareImageType());
    drawer->buildGridImage (picture, W, H);   // message thread: labels drawn

    // Horizontal lines have red 26: the +20 dB line at row 19 and the -50 dB line at row 236; row
    // 18 above must be empty.
    EXPECT_EQ (picture.getPixelAt (300, 19).getRed(), 26);
    EXPECT_EQ (picture.getPixelAt (300, 236).getRed(), 26);
    EXPECT_EQ (picture.getPixelAt (300, 18).getRed(), 0);

    for (float hz : { 20.0f, 100.0f, 1000.0f, 10000.0f })
    {
        // floor(x + 0.5) rounds to the line's column; two pixels to the right must be clear.
        const int x = (int) std::floor (ZelSpectrumDrawer::frequencyToX (hz) * W + 0.5f);
        EXPECT_EQ (picture.getPixelAt (x, 120).getRed(), 26) << hz << " Hz";
        EXPECT_EQ (picture.getPixelAt (x + 2, 120).getRed(), 0) << hz << " Hz";
    }

    auto brightestIn = [&] (juce::Rectangle<int> box)
    {
        int best = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                best = juce::jmax (best, (int) picture.getPixelAt (x, y).getRed());
        return best;
    };

    const int x10k = (int) std::floor (ZelSpectrumDrawer::frequencyToX (10000.0f) * W + 0.5f);
    EXPECT_GT (brightestIn ({ x10k + 4, 2, 20, 16 }), 60) << "10k label";
    EXPECT_GT (brightestIn ({ W - 30, 0, 28, 18 }), 60) << "+20 dB label";
    EXPECT_EQ (picture.getPixelAt (W + 10, 10).getRed(), 0) << "outside the drawn region";

    // Without the message thread's lock the render thread draws no labels
    // rather than waiting for it.
    juce::Image unlabelled (juce::Image::ARGB, 1024, 1024, true, juce::SoftwareImageType());
    // A plain std::thread does not hold the message manager's lock, so labels are skipped and the
    // brightest pixel left is a grid line's 26.
    std::thread renderThread ([&] { drawer->buildGridImage (unlabelled, W, H); });
    renderThread.join();
    int brightest = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            brightest = juce::jmax (brightest, (int) unlabelled.getPixelAt (x, y).getRed());
    EXPECT_EQ (brightest, 26);
}

TEST_F (SpectrumDrawerTest, EveryMeshGetsAProgram)
{
    openWindow();
    freshFrame();
    EXPECT_EQ (drawer->countCompiledMeshes(), 42);
}


TEST_F (SpectrumDrawerTest, GridAtDoubleScaleHasTheSameLogicalLayout)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto savedScale = desktop.getGlobalScaleFactor();
    // The scale is restored right after drawing, before any expectation can fail, so later tests
    // keep the original scale.
    desktop.setGlobalScaleFactor (2.0f);

    juce::Image picture (juce::Image::ARGB, 2048, 2048, true, juce::SoftwareImageType());
    drawer->buildGridImage (picture, 2 * W, 2 * H);
    desktop.setGlobalScaleFactor (savedScale);

    for (float hz : { 50.0f, 500.0f, 5000.0f })
    {
        // At scale 2 each logical column doubles and lines are two pixels wide: x and x + 1 are
        // lit and x + 3 is clear.
        const int x = 2 * (int) std::floor (ZelSpectrumDrawer::frequencyToX (hz) * W + 0.5f);
        EXPECT_EQ (picture.getPixelAt (x, 240).getRed(), 26) << hz << " Hz";
        EXPECT_EQ (picture.getPixelAt (x + 1, 240).getRed(), 26) << hz << " Hz";
        EXPECT_EQ (picture.getPixelAt (x + 3, 240).getRed(), 0) << hz << " Hz";
    }

    // Rows double as well: row 19 becomes 38, and the -50 dB line at 236 covers 472 and 473.
    EXPECT_EQ (picture.getPixelAt (600, 2 * 19).getRed(), 26) << "+20 dB line";
    EXPECT_EQ (picture.getPixelAt (600, 2 * 236 + 1).getRed(), 26) << "-50 dB line";
}

TEST_F (SpectrumDrawerTest, OutputGainScaledByTheEffectAmountDividesTheSpectrum)
{
    // The engine applies the output gain times the effect amount to what the
    // display analyses; the display divides it out again.
    params.setHistories ({ sine (1000.0f, 0.5f) });
    // Bins are 48000 / 4096 = 11.72 Hz wide, so 1000 Hz is 85.3 bins, which rounds to bin 85.
    const int bin = (int) std::lround (1000.0f / (48000.0f / 4096.0f));

    auto amplitudeAt = [&] (float outputGain, float wetMix)
    {
        params.outputGain = outputGain;
        params.wetMix = wetMix;
        drawer->actionListenerCallback ("OutputGain");
        drawer->actionListenerCallback ("WetMix");
        drawer->computeSpectrumSnapshot();
        // The test reads vertex 2 * bin as the amplitude at that bin.
        return drawer->getSpectrumMesh (drawer->getNewestSnapshot()).getVertices()[2 * bin].second;
    };

    const float plain = amplitudeAt (0.0f, 100.0f);
    ASSERT_GT (plain, 0.1f);

    struct Case { float gain, wet, dB; };
    // The expected ratio is 10^(-gain * wet / 100 / 20). 12 dB at 50% is 6 dB, about 0.501, and 0%
    // wet leaves a ratio of 1.
    for (const auto& c : { Case { 12.0f, 50.0f, 6.0f }, Case { 12.0f, 100.0f, 12.0f },
                           Case { -6.0f, 100.0f, -6.0f }, Case { 12.0f, 0.0f, 0.0f } })
        EXPECT_NEAR (amplitudeAt (c.gain, c.wet) / plain, std::pow (10.0f, -c.dB / 20.0f), 1.0e-3f)
            << c.gain << " dB at " << c.wet << " %";
}

TEST_F (SpectrumDrawerTest, MonitoringAsksForARedrawOnlyMoreThan45MsAfterTheLastRender)
{
    openWindow();
    // The test clock is nonzero and 100 s ahead of the real counter, so the drawer uses it in
    // place of its own time.
    const juce::uint32 t0 = juce::Time::getMillisecondCounter() + 100000;
    drawer->clock = t0;
    freshFrame();   // a render started at t0
    ASSERT_FALSE (drawer->isDirty());

    // 45 ms after the start of the last render is too soon for a redraw and 46 ms is enough;
    // monitoring turns on either way.
    drawer->clock = t0 + 45;
    drawer->actionListenerCallback ("Monitoring");
    EXPECT_FALSE (drawer->isDirty()) << "45 ms after: no redraw";
    EXPECT_TRUE (drawer->isMonitoring()) << "but monitoring is on";

    drawer->clock = t0 + 46;
    drawer->actionListenerCallback ("Monitoring");
    EXPECT_TRUE (drawer->isDirty()) << "46 ms after";
}
