#include "SpectrumDrawerFixture.h"

TEST_F (SpectrumDrawerTest, SnapshotOfSilenceAndOfATwoChannelTone)
{
    params.setHistories ({ silence(), silence() });
    params.send ("Monitoring");
    zeltest::pumpMessages (5);
    drawer->computeSpectrumSnapshot();

    const auto& quiet = drawer->getSpectrumMesh (drawer->getNewestSnapshot());
    EXPECT_FLOAT_EQ (quiet.getVertices()[0].first, 10.0f);
    EXPECT_FLOAT_EQ (quiet.getVertices()[1].first, 10.0f);
    EXPECT_FLOAT_EQ (quiet.getVertices()[100].first, 585.9375f);

    for (int k : { 1, 50, 700, 2047 })
    {
        const auto f = quiet.getVertices()[2 * k].first;
        EXPECT_NEAR (quiet.getVertices()[2 * k].second, std::sqrt (f / 8000.0f) * 0.00015625f, 1.0e-9f) << "bin " << k;
        EXPECT_FLOAT_EQ (quiet.getVertices()[2 * k + 1].second, 0.0001f) << "bin " << k;
    }

    // Only the right channel carries the tone: the per-bin maximum shows it
    // at that channel's own level, not summed with the silent left one.
    params.setHistories ({ silence(), sine (3000.0f, 0.5f) });
    drawer->computeSpectrumSnapshot();
    const auto& single = drawer->getSpectrumMesh (drawer->getNewestSnapshot());
    const int toneBin = (int) std::lround (3000.0f / (48000.0f / 4096.0f));
    const auto rightOnly = single.getVertices()[2 * toneBin].second;

    params.setHistories ({ sine (3000.0f, 0.5f), sine (3000.0f, 0.5f) });
    drawer->computeSpectrumSnapshot();
    const auto both = drawer->getSpectrumMesh (drawer->getNewestSnapshot()).getVertices()[2 * toneBin].second;

    EXPECT_GT (rightOnly, 0.1f);
    EXPECT_NEAR (rightOnly, both, both * 1.0e-4f);
}

TEST_F (SpectrumDrawerTest, FlatCurveSitsAtUnityAndABandGainLiftsItsSegment)
{
    openWindow();
    const auto flat = freshFrame();
    const int unityRow = rowFor (1.0f);

    for (float hz : { 50.0f, 600.0f, 5000.0f, 15000.0f })
        EXPECT_NEAR (curveRow (flat, columnFor (hz)), unityRow, 3) << hz << " Hz";

    params.setBandGain (0, 12.0f);
    zeltest::pumpMessages (10);
    const auto lifted = freshFrame();
    const int liftedRow = rowFor (std::pow (10.0f, 12.0f / 20.0f));

    EXPECT_NEAR (curveRow (lifted, columnFor (50.0f)), liftedRow, 3) << "inside band 1";
    EXPECT_NEAR (curveRow (lifted, columnFor (5000.0f)), unityRow, 3) << "band 3 untouched";
    EXPECT_NEAR (curveRow (lifted, columnFor (15000.0f)), unityRow, 3) << "band 4 untouched";
}

TEST_F (SpectrumDrawerTest, EachToneLightsTheColumnOfItsFrequency)
{
    // The bins' frequencies and the spectrum shader's mapping together put a
    // tone's peak where the display's mapping says: a mapping a few percent
    // off moves the peak of the high tones by several columns.
    for (const float hz : { 300.0f, 1000.0f, 4000.0f, 12000.0f })
    {
        SCOPED_TRACE (juce::String (hz) + " Hz");
        restart();
        params.setHistories ({ silence(), silence() });
        const auto before = freshFrame();

        params.setHistories ({ sine (hz, 0.5f), sine (hz, 0.5f) });
        const auto during = freshFrame (true);
        ASSERT_GT (drawer->getSnapshotsDrawn(), 0);

        // The top of the spectrum in each column: the first row, from below
        // the labels down, that the spectra brighten.
        auto topOf = [&] (int x)
        {
            for (int y = 20; y < H; ++y)
                if (zeltest::brightness (during.getPixelAt (x, y)) > zeltest::brightness (before.getPixelAt (x, y)) + 0.05f)
                    return y;
            return H;
        };

        // The peak: the highest top, the middle of a run of equal ones.
        int highest = H, first = -1, last = -1;
        for (int x = 0; x < W; ++x)
        {
            const int top = topOf (x);
            if (top < highest)
            {
                highest = top;
                first = last = x;
            }
            else if (top == highest && last == x - 1)
            {
                last = x;
            }
        }

        ASSERT_LT (highest, H / 2) << "the tone shows";
        EXPECT_NEAR ((first + last) / 2, columnFor (hz), 2);

        // Far from the tone the spectrum stays below the bottom.
        for (const int x : { first - 60, last + 60 })
            if (x >= 0 && x < W)
            {
                EXPECT_EQ (topOf (x), H) << "column " << x;
            }
    }
}

TEST_F (SpectrumDrawerTest, SnapshotsFadeWithAgeAndAreGoneAtTwoSeconds)
{
    openWindow();
    const int x = columnFor (1000.0f), from = H / 2, to = H - 4;
    const auto background = columnBrightness (freshFrame(), x, from, to);

    // The test's clock, far from the real one, so the ring's unused entries
    // (stamped when the drawer was made) are too old to be drawn.
    const juce::uint32 t0 = juce::Time::getMillisecondCounter() + 100000;
    auto snapshotAt = [&] (juce::uint32 t, const juce::Array<float>& samples)
    {
        params.setHistories ({ samples });
        drawer->clock = t;
        return freshFrame (true);
    };

    const auto newTone = snapshotAt (t0, sine (1000.0f, 0.5f));
    EXPECT_EQ (drawer->getSnapshotsDrawn(), 1);
    const auto fresh = columnBrightness (newTone, x, from, to);

    // A quieter snapshot later: the tone's stays as a fading band above it.
    const auto oneSecond = columnBrightness (snapshotAt (t0 + 1000, silence()), x, from, to);
    EXPECT_EQ (drawer->getSnapshotsDrawn(), 2);
    EXPECT_LT (oneSecond, fresh - 0.02f) << "faded";
    EXPECT_GT (oneSecond, background + 0.01f) << "still there";

    snapshotAt (t0 + 1999, silence());
    EXPECT_EQ (drawer->getSnapshotsDrawn(), 3) << "1.999 s old is still drawn";

    // The tone's snapshot is 3 s old and the second exactly 2 s: both gone.
    const auto gone = columnBrightness (snapshotAt (t0 + 3000, silence()), x, from, to);
    EXPECT_EQ (drawer->getSnapshotsDrawn(), 2);
    EXPECT_NEAR (gone, background, 0.01f);
}

TEST_F (SpectrumDrawerTest, AQuieterSnapshotLeavesThePeakAsATrailALouderOneHidesIt)
{
    openWindow();
    const int bin = (int) std::lround (1000.0f / (48000.0f / 4096.0f));
    const juce::uint32 t0 = juce::Time::getMillisecondCounter() + 100000;
    auto snapshotAt = [&] (juce::uint32 t, float amplitude)
    {
        params.setHistories ({ sine (1000.0f, amplitude) });
        drawer->clock = t;
        freshFrame (true);
        return drawer->getNewestSnapshot();
    };
    auto top = [&] (int entry) { return drawer->getSpectrumMesh (entry).getVertices()[2 * bin].second; };
    auto floor = [&] (int entry) { return drawer->getSpectrumMesh (entry).getVertices()[2 * bin + 1].second; };

    const int loud = snapshotAt (t0, 0.5f);
    const float loudPeak = top (loud);
    const int quiet = snapshotAt (t0 + 100, 0.05f);
    ASSERT_NE (quiet, loud);
    EXPECT_NEAR (top (quiet), loudPeak / 10.0f, loudPeak * 1e-3f);
    EXPECT_FLOAT_EQ (floor (quiet), 0.0001f) << "the newest is filled to the bottom";
    EXPECT_FLOAT_EQ (floor (loud), top (quiet)) << "the older one starts at the newer curve";
    EXPECT_FLOAT_EQ (top (loud), loudPeak) << "and keeps its own peak";

    const int louder = snapshotAt (t0 + 200, 0.5f);
    EXPECT_FLOAT_EQ (top (quiet), top (louder));
    EXPECT_FLOAT_EQ (floor (quiet), top (louder)) << "hidden: no height";
    EXPECT_FLOAT_EQ (top (loud), floor (loud)) << "hidden: no height";
}

TEST_F (SpectrumDrawerTest, BandFillsChangeColourAtTheCrossoversAndFollowHoverAndSelection)
{
    openWindow();
    const int row = (int) (0.76f * H);   // below the curve, between two level lines

    auto colourAt = [&] (const juce::Image& frame, float hz) { return frame.getPixelAt (columnFor (hz), row); };
    auto expectBand = [&] (juce::Colour actual, int band, const char* key)
    {
        const auto expected = themeColour (bandThemeValue (band, key));
        EXPECT_LE (juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                               std::abs (actual.getBlue() - expected.getBlue())), 2)
            << "band " << band << " " << key << ": " << actual.toDisplayString (false);
    };

    // Each band's colour runs from its own crossover (inclusive) to the next:
    // three pixels either side of each of 200, 2000 and 10000 Hz.
    const auto plain = freshFrame();
    struct Side { float hz; int band; };
    for (const auto& side : { Side { 150.0f, 0 }, Side { 260.0f, 1 }, Side { 1750.0f, 1 }, Side { 2300.0f, 2 },
                              Side { 9400.0f, 2 }, Side { 10700.0f, 3 } })
    {
        SCOPED_TRACE (juce::String (side.hz) + " Hz");
        expectBand (colourAt (plain, side.hz), side.band, side.band == 0 ? "selected" : "idle");
    }
    for (const float hz : { 200.0f, 2000.0f, 10000.0f })
    {
        EXPECT_NE (plain.getPixelAt (columnFor (hz) - 3, row), plain.getPixelAt (columnFor (hz) + 3, row)) << hz << " Hz";
        EXPECT_EQ (plain.getPixelAt (columnFor (hz) + 3, row), plain.getPixelAt (columnFor (hz) + 12, row)) << hz << " Hz";
    }

    struct Case { int hovered, selected; const char* band0; const char* band1; };
    const Case cases[] = {
        { -1, 0, "selected",       "idle" },
        { 0,  0, "hover_selected", "idle" },
        { 0,  1, "hover",          "selected" },
        { 1,  2, "idle",           "hover" },
        { 1,  1, "idle",           "hover_selected" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hovered) + " hovered, " + juce::String (c.selected) + " selected");
        drawer->setHoveredBand (c.hovered);
        drawer->setSelectedBand (c.selected);
        const auto frame = freshFrame();
        expectBand (colourAt (frame, 70.0f), 0, c.band0);
        expectBand (colourAt (frame, 700.0f), 1, c.band1);
    }
}
