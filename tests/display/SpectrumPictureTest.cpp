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

TEST_F (SpectrumDrawerTest, OneKilohertzToneLightsItsColumnOnly)
{
    openWindow();
    const auto before = freshFrame();

    params.setHistories ({ sine (1000.0f, 0.5f), sine (1000.0f, 0.5f) });
    const auto snapshotBefore = drawer->getNewestSnapshot();
    const auto during = freshFrame (true);
    EXPECT_NE (drawer->getNewestSnapshot(), snapshotBefore) << "a snapshot was taken";

    const int from = (int) (0.5f * H), to = H - 4;
    const int x1k = columnFor (1000.0f), x100 = columnFor (100.0f);

    EXPECT_GT (columnBrightness (during, x1k, from, to), columnBrightness (before, x1k, from, to) + 0.05f)
        << "1 kHz column at x " << x1k;
    EXPECT_NEAR (columnBrightness (during, x100, from, to), columnBrightness (before, x100, from, to), 0.01f)
        << "100 Hz column at x " << x100;
}
