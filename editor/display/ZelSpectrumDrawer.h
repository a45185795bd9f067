#pragma once

#include "OpenGLDynamicImage.h"
#include "ShaderMesh.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <zel_engine.h>

#include <array>
#include <atomic>

class ZelParamManager;

/*  Draws the picture behind the band editor with OpenGL: a dark background,
    the combined gain curve of the bands filled with the band colours, a
    fading history of measured output spectra and the frequency/level grid.

    The message thread caches what the render thread needs (band count,
    static band gains, crossovers, effect amount, output gain, band colours)
    in atomics; while "Monitoring" messages arrive the render thread also
    reads the live gain changes, the sample rate and the output histories
    through ZelParamManager. The spectrum panel owns it as an invisible child
    and paints the image; redrawing means marking the image dirty and
    repainting that parent.
*/
class ZelSpectrumDrawer : public juce::Component,
                          public OpenGLDynamicImage,
                          public juce::ActionListener,
                          private juce::Timer
{
public:
    static constexpr int SPECTRUM_HISTORY_SIZE = 40;
    static constexpr juce::uint32 SPECTRUM_SNAPSHOT_INTERVAL_MS = 45;
    static constexpr float SPECTRUM_FADE_SECONDS = 2.0f;
    static constexpr int SPECTRUM_FFT_SIZE = 4096;
    static constexpr int SPECTRUM_BIN_COUNT = SPECTRUM_FFT_SIZE / 2;
    static constexpr int SPECTRUM_WINDOW_LENGTH = 1024;
    static constexpr int MONITORING_TIMEOUT_TICKS = 5;
    static constexpr int TIMER_PERIOD_MS = 20;
    static constexpr int ENVELOPE_VERTEX_COUNT = 3150;
    static constexpr float DEFAULT_DISPLAY_SAMPLE_RATE = 48000.0f;
    static constexpr float INACTIVE_CROSSOVER_HZ = 40000.0f;
    static constexpr float LOWEST_DISPLAY_HZ = 10.0f;

    ZelSpectrumDrawer();
    ~ZelSpectrumDrawer() override;

    void setParamManager (ZelParamManager* newManager);

    void setSelectedBand (int band);
    void setHoveredBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }
    int getHoveredBand() const noexcept  { return hoveredBand; }
    void updateBandColours();
    void requestRedraw();

    bool isMonitoring() const noexcept { return monitoringCountdown.load() > 0; }
    float getDisplayBandGain (int band) const;
    float getDisplaySampleRate() const;
    float getStaticBandGain (int band) const noexcept { return displayBandGains[(size_t) band].load(); }

    // u (0..1 of the width) to Hz and back, and amplitude to the fraction of
    // the height below the top. Frequencies below 10 Hz map to the left edge.
    static float xToFrequency (float u) noexcept;
    static float frequencyToX (float hz) noexcept;
    static float levelToGridY (float amplitude) noexcept;

    void actionListenerCallback (const juce::String& message) override;

    // OpenGLDynamicImage, render thread.
    void contextCreated() override;
    void contextClosing() override;
    void render() override;

    // Render thread.
    void computeSpectrumSnapshot();
    void buildGridImage (juce::Image& picture, int pixelWidth, int pixelHeight);

    // The grid's lines (Hz) and levels (dB), and the labels buildGridImage
    // draws for them over a picture of w x h logical pixels. Message thread,
    // or a thread that holds the message-manager lock.
    static constexpr int GRID_FREQUENCIES[] { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000 };
    static constexpr int GRID_LEVELS[] { 20, 10, 0, -10, -20, -30, -40, -50, -60 };
    static void drawGridLabels (juce::Graphics& g, int w, int h);

    // For the display's own checks: how many meshes have a linked program,
    // and how many spectrum snapshots the last render drew.
    int countCompiledMeshes() const;
    int getSnapshotsDrawn() const noexcept { return snapshotsDrawn.load(); }
    int getNewestSnapshot() const noexcept { return newestSnapshot; }
    const ShaderMesh& getSpectrumMesh (int index) const { return *spectrumMeshes[index]; }

protected:
    // JUCE's millisecond counter: the clock of the redraw throttle, the
    // snapshot interval and the snapshots' ages (render and message thread).
    virtual juce::uint32 currentTime() const;

private:
    void timerCallback() override;
    void updateCachedBandValues();
    void setCurveUniforms (int pictureHeight);

    ShaderMesh envelopeMesh;
    juce::OwnedArray<ShaderMesh> spectrumMeshes;
    int newestSnapshot = 0;
    std::array<juce::uint32, SPECTRUM_HISTORY_SIZE> snapshotTimes {};
    juce::uint32 lastSnapshotTime = 0;
    ShaderMesh gridMesh;
    std::atomic<juce::uint32> lastRenderTime { 0 };
    std::atomic<int> snapshotsDrawn { 0 };
    ZelParamManager* paramManager = nullptr;
    juce::Array<juce::Array<float>> historyCopy;
    juce::HeapBlock<float> fftOutput;
    fft_context* fft = nullptr;
    fft_transform* fftTransform = nullptr;
    std::atomic<int> monitoringCountdown { 0 };
    crossover* curveSplitter = nullptr;
    int hoveredBand = 0;   // the constructor's setHoveredBand (-1) then sets the colours
    int selectedBand = 0;
    juce::Image gridImage;
    int gridImageWidth = 0, gridImageHeight = 0;
    bool gridLabelsMissing = false;

    std::atomic<int> displayNumBands { 4 };
    std::array<std::atomic<float>, 4> displayBandGains {};
    std::array<std::atomic<float>, 3> displayCrossovers {};
    std::atomic<float> wetMixCache { 0.0f };
    std::atomic<float> outputGainCache { 0.0f };
    // Band colours as ARGB, set on the message thread and sent as uniforms by render.
    std::array<std::atomic<juce::uint32>, 4> bandColours {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelSpectrumDrawer)
};
