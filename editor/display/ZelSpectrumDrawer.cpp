/*
 * Renders the band editor's background on the OpenGL render thread from values the message thread
 * caches. The constructor builds every mesh's vertices and uniform names, the crossover splitter
 * that yields the curve's biquad coefficients, and the real FFT. contextCreated compiles the
 * meshes and contextClosing releases them. Action messages from the parameter manager refresh the
 * atomic caches and ask for a redraw, and a 20 ms timer counts down after each "Monitoring"
 * message and sends "MonitoringOff" when it lapses. Each render draws the gain curve; while
 * monitoring it adds a spectrum snapshot to a ring of 40 meshes whenever more than 45 ms have
 * passed and draws the young ones; last it blends the grid picture over everything.
 */
#include "ZelSpectrumDrawer.h"

#include "EmbeddedResource.h"
#include "ThemeStore.h"
#include "ZelParamManager.h"

#include <cmath>

using namespace juce::gl;

namespace
{
    // Returns the UTF-8 text of an embedded file, or an empty string when no resource has that
    // name.
    juce::String embeddedText (const char* fileName)
    {
        int size = 0;
        const auto* data = findEmbeddedResource (fileName, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    juce::Image embeddedImage (const char* fileName)
    {
        int size = 0;
        const auto* data = findEmbeddedResource (fileName, size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    constexpr float TWO_PI = 6.2831855f;
    constexpr int COEFFICIENTS_PER_BAND = 9;   // three sections of three
}

ZelSpectrumDrawer::ZelSpectrumDrawer()
    : envelopeMesh (embeddedText ("envelope.vsh"), embeddedText ("envelope.fsh"), "envelope"),
      gridMesh (embeddedText ("grid.vsh"), embeddedText ("grid.fsh"), "grid")
{
    const auto spectrumVertex = embeddedText ("spectrum.vsh");
    const auto spectrumFragment = embeddedText ("spectrum.fsh");

    // Every snapshot mesh gets the same shader text. Their times start at construction, so each
    // slot's age counts from then until it is first refilled.
    for (int i = 0; i < SPECTRUM_HISTORY_SIZE; ++i)
    {
        spectrumMeshes.add (new ShaderMesh (spectrumVertex, spectrumFragment, "spectrum"));
        snapshotTimes[(size_t) i] = juce::Time::getMillisecondCounter();
    }

    // The splitter is given four bands and fixed omegas before any draw; setCurveUniforms sets the
    // band count and omegas again on every render.
    curveSplitter = crossover_create (nullptr);

    if (curveSplitter != nullptr)
    {
        crossover_params initial {};
        initial.num_bands = 4;
        initial.block_size = CROSSOVER_INITIAL_BLOCK_SIZE;
        initial.omega[0] = 0.01f;
        initial.omega[1] = 0.1f;
        initial.omega[2] = 1.0f;
        curveSplitter->ops.set_params (curveSplitter, &initial);
    }

    // frequency is the first float of each vertex pair and edgeSign the second, matching the pairs
    // written below.
    envelopeMesh.addAttribute ("frequency", 0);
    envelopeMesh.addAttribute ("edgeSign", 4);

    for (auto* name : { "bandGains", "bandCrossovers", "sampleRate", "height",
                        "band0Color", "band1Color", "band2Color", "band3Color" })
        envelopeMesh.addUniform (name);

    // Names run from biquad0_b0 to biquad2_a2, section then coefficient. These are the names
    // setCurveUniforms fills with four values each, one per band.
    for (int section = 0; section < 3; ++section)
        for (auto* coefficient : { "b0", "b1", "b2", "a0", "a1", "a2" })
            envelopeMesh.addUniform (("biquad" + juce::String (section) + "_" + coefficient).toRawUTF8());

    envelopeMesh.setNumVertices (ENVELOPE_VERTEX_COUNT);
    auto* envelope = envelopeMesh.getVertices();
    // Vertices come in pairs that share one frequency, with edgeSign +1 then -1. With 3150
    // vertices there are 1575 pairs and lastStep is 1574, so pair p sits at 10 × 2400^(p/1574) Hz:
    // pair 0 at 10 Hz, pair 787 near 490 Hz, the last at 24 kHz, evenly spaced on a log scale.
    const auto lastStep = (float) (ENVELOPE_VERTEX_COUNT / 2 - 1);

    for (int j = 0; j < ENVELOPE_VERTEX_COUNT; ++j)
    {
        envelope[j].first = 10.0f * std::pow (2400.0f, (float) (j / 2) / lastStep);
        envelope[j].second = (j % 2 == 0) ? 1.0f : -1.0f;
    }

    for (auto* mesh : spectrumMeshes)
    {
        mesh->addAttribute ("frequency", 0);
        mesh->addAttribute ("amplitude", 4);
        mesh->addUniform ("age");
        mesh->setNumVertices (SPECTRUM_FFT_SIZE);
        auto* v = mesh->getVertices();

        // There are two vertices per FFT bin, first holding the bin's index for now, so 4096
        // vertices cover the 2048 bins. computeSpectrumSnapshot replaces the first value with Hz
        // and the second with a level.
        for (int j = 0; j < SPECTRUM_FFT_SIZE; ++j)
            v[j] = { (float) (j / 2), 0.000001f };
    }

    gridMesh.addAttribute ("x", 0);
    gridMesh.addAttribute ("y", 4);
    gridMesh.addUniform ("uvScale");
    gridMesh.setUniform ("uvScale", { 1.0f, 1.0f });
    gridMesh.addTexture ("spectrum_grid", embeddedImage ("spectrum_grid.png"));
    gridMesh.setNumVertices (4);
    auto* quad = gridMesh.getVertices();
    // The four corners of the full -1..1 square, one quad for the grid picture.
    quad[0] = { -1.0f, -1.0f };
    quad[1] = { -1.0f, 1.0f };
    quad[2] = { 1.0f, -1.0f };
    quad[3] = { 1.0f, 1.0f };

    fft = fft_context_create();

    // The transform is created only when the context exists and its SIMD install returns 0. If the
    // 4096-point real setup then fails, the transform is destroyed and left null, and
    // computeSpectrumSnapshot skips every channel, leaving each snapshot at its floor.
    if (fft != nullptr && fft_install_simd (fft) == 0)
        fftTransform = fft->table->create_transform (fft, FFT_BACKEND_SLOT);

    if (fftTransform != nullptr)
    {
        const fft_setup setup { FFT_KIND_REAL, SPECTRUM_FFT_SIZE };

        if (fftTransform->ops->setup (fftTransform, &setup) != 0)
        {
            fftTransform->ops->destroy_transform (fftTransform);
            fftTransform = nullptr;
        }
    }

    // 4096 floats: computeSpectrumSnapshot reads bins 0..2047 as pairs at 2k and 2k+1.
    fftOutput.calloc ((size_t) SPECTRUM_FFT_SIZE);

    // The redraw this asks for only marks the image dirty, as there is no parent yet.
    setHoveredBand (-1);
    startTimer (TIMER_PERIOD_MS);
}

ZelSpectrumDrawer::~ZelSpectrumDrawer()
{
    // The timer stops first so its callback cannot send messages while the rest is torn down. The
    // transform is destroyed before the fft context that created it.
    stopTimer();

    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->removeActionListener (this);

    if (fftTransform != nullptr)
        fftTransform->ops->destroy_transform (fftTransform);

    if (fft != nullptr)
        fft->table->destroy (fft);

    if (curveSplitter != nullptr)
        curveSplitter->ops.destroy (curveSplitter);

    gridImage = {};
}

juce::uint32 ZelSpectrumDrawer::currentTime() const
{
    return juce::Time::getMillisecondCounter();
}

void ZelSpectrumDrawer::setParamManager (ZelParamManager* newManager)
{
    // Adds this drawer as a listener of the new manager's broadcaster; the destructor removes it
    // from whichever manager is current at that time.
    paramManager = newManager;

    if (paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->addActionListener (this);
}

//==============================================================================
float ZelSpectrumDrawer::xToFrequency (float u) noexcept
{
    // Maps u in 0..1 to 14990 u^4 + 5000 u^2 + 10 Hz: u = 0 gives 10 Hz, u = 0.5 gives about 937 +
    // 1250 + 10 ≈ 2197 Hz, and u = 1 gives 20 kHz.
    const auto u2 = u * u;
    return 14990.0f * u2 * u2 + 5000.0f * u2 + 10.0f;
}

float ZelSpectrumDrawer::frequencyToX (float hz) noexcept
{
    // Below 10 Hz the inverse would take the root of a negative number.
    const auto f = juce::jmax (LOWEST_DISPLAY_HZ, hz);
    // Solves 14990 s^2 + 5000 s + 10 - f = 0 for s = u^2 with the quadratic formula, clamps s at 0
    // and returns its root. For 20000 Hz the inner root is 34980, so s = 1 and u = 1; for 1000 Hz
    // s ≈ 0.1396 and u ≈ 0.374.
    const auto inner = std::sqrt (2.5e7f - (10.0f - f) * 59960.0f);
    return std::sqrt (juce::jmax (0.0f, (inner - 5000.0f) / 29980.0f));
}

float ZelSpectrumDrawer::levelToGridY (float amplitude) noexcept
{
    // Amplitude 20 maps to 0 (the top) and 0.002 to 1 (the bottom), and each factor of 10 lower
    // moves down a quarter of the height. Amplitude 1 (0 dB) gives ln 0.05 / ln 0.0001 ≈ 0.325.
    return std::log (std::abs (amplitude) / 20.0f) / std::log (0.0001f);
}

//==============================================================================
void ZelSpectrumDrawer::setSelectedBand (int band)
{
    // Colours change only when the band differs, so repeated events over the same band cause no
    // redraw.
    if (band != selectedBand)
    {
        selectedBand = band;
        updateBandColours();
    }
}

void ZelSpectrumDrawer::setHoveredBand (int band)
{
    if (band != hoveredBand)
    {
        hoveredBand = band;
        updateBandColours();
    }
}

void ZelSpectrumDrawer::updateBandColours()
{
    for (int i = 0; i < 4; ++i)
    {
        const bool hovered = i == hoveredBand;
        const bool selected = i == selectedBand;
        // Hovered and selected together take their own theme key, separate from either state
        // alone.
        const char* key = hovered && selected ? "hover_selected"
                        : hovered             ? "hover"
                        : selected            ? "selected"
                                              : "idle";
        bandColours[(size_t) i].store (themeColour (bandThemeValue (i, key)).getARGB());
    }

    requestRedraw();
}

void ZelSpectrumDrawer::requestRedraw()
{
    // Marking the image dirty is not enough on its own: the picture reaches the screen only when
    // the parent panel paints it, hence the parent repaint.
    setDirty();

    if (auto* parent = getParentComponent())
        parent->repaint();
}

float ZelSpectrumDrawer::getDisplayBandGain (int band) const
{
    // While monitoring, the curve follows the manager's live gain change for the band; otherwise
    // it uses the cached static gain. Both are treated as dB by setCurveUniforms.
    if (isMonitoring() && paramManager != nullptr)
        return paramManager->getBandGainChange (band);

    return displayBandGains[(size_t) band].load();
}

float ZelSpectrumDrawer::getDisplaySampleRate() const
{
    // A packet without a rate would divide by zero in the curve and the bins.
    if (isMonitoring() && paramManager != nullptr)
        if (const auto rate = paramManager->getMonitoringSampleRate(); rate > 0)
            return (float) rate;

    return DEFAULT_DISPLAY_SAMPLE_RATE;
}

//==============================================================================
void ZelSpectrumDrawer::actionListenerCallback (const juce::String& message)
{
    if (message == "Monitoring")
    {
        // A monitoring packet triggers a redraw only when the last render is more than 45 ms old,
        // so a stream of packets redraws no faster than snapshots are taken. Each packet restarts
        // the countdown of 5 timer ticks.
        if (currentTime() - lastRenderTime.load() > SPECTRUM_SNAPSHOT_INTERVAL_MS)
            requestRedraw();

        monitoringCountdown.store (MONITORING_TIMEOUT_TICKS);
    }
    else if (message == "BandGain" || message == "Crossover" || message == "NumBands"
             || message == "BandBypass" || message == "BandSolo" || message == "WetMix")
    {
        if (paramManager == nullptr)
            return;

        // The cached gains are recomputed for any of these messages, because solo, bypass, wet mix
        // and the count all feed each band's displayed gain.
        updateCachedBandValues();

        // wetMixCache feeds only the spectrum's divisor; updateCachedBandValues already read the
        // wet mix directly.
        if (message == "WetMix")
            wetMixCache.store (paramManager->getWetMix());

        requestRedraw();
    }
    else if (message == "OutputGain")
    {
        // No redraw here: the output gain only scales the samples of the next snapshot.
        if (paramManager != nullptr)
            outputGainCache.store (paramManager->getOutputGain());
    }
    else if (message == "MonitoringOff")
    {
        // timerCallback sends this message when the countdown lapses. isMonitoring is false by
        // then, so the redraw leaves the spectra out.
        requestRedraw();
    }
}

void ZelSpectrumDrawer::updateCachedBandValues()
{
    // The manager's count is clamped to 1..4 before it sizes the arrays below.
    const auto numBands = juce::jlimit (1, 4, paramManager->getNumBands());
    displayNumBands.store (numBands);

    bool anySolo = false;

    // Solo wins over bypass. When any active band is soloed, every other band shows -100 dB; a
    // bypassed band shows 0 dB; otherwise the gain is scaled by the wet-mix percentage, so 6 dB at
    // 50 % shows 3 dB. Bands past numBands keep their last values.
    for (int i = 0; i < numBands; ++i)
        anySolo = anySolo || paramManager->getBandSolo (i);

    for (int i = 0; i < numBands; ++i)
    {
        float gain;

        if (anySolo && ! paramManager->getBandSolo (i))
            gain = -100.0f;
        else if (paramManager->getBandBypass (i))
            gain = 0.0f;
        else
            gain = paramManager->getBandGain (i) * paramManager->getWetMix() / 100.0f;

        displayBandGains[(size_t) i].store (gain);

        // Only the numBands - 1 active crossovers are refreshed, so with 2 bands only crossover 0
        // is.
        if (i < numBands - 1)
            displayCrossovers[(size_t) i].store (paramManager->getCrossover (i));
    }
}

void ZelSpectrumDrawer::timerCallback()
{
    // Only the message thread writes the countdown; the render thread reads it.
    const auto ticksLeft = monitoringCountdown.load();

    // With 5 ticks of 20 ms, monitoring ends 80 to 100 ms after the last packet. The tick that
    // takes the count from 1 to 0 sends MonitoringOff, and later ticks return here.
    if (ticksLeft <= 0)
        return;

    monitoringCountdown.store (ticksLeft - 1);

    if (ticksLeft == 1 && paramManager != nullptr)
        if (auto* broadcaster = paramManager->getActionBroadcaster())
            broadcaster->sendActionMessage ("MonitoringOff");
}

//==============================================================================
void ZelSpectrumDrawer::contextCreated()
{
    auto* current = juce::OpenGLContext::getCurrentContext();

    // Compiling needs a context current on this thread; when there is none, no mesh is compiled.
    if (current == nullptr)
        return;

    // A swap interval of 1 ties buffer swaps to the display refresh.
    if (current->getRawContext() != nullptr)
        current->setSwapInterval (1);

    envelopeMesh.compile (*current);

    for (auto* mesh : spectrumMeshes)
        mesh->compile (*current);

    gridMesh.compile (*current);
}

void ZelSpectrumDrawer::contextClosing()
{
    envelopeMesh.release();

    for (auto* mesh : spectrumMeshes)
        mesh->release();

    gridMesh.release();
}

int ZelSpectrumDrawer::countCompiledMeshes() const
{
    // The count is at most 42: the envelope, the grid and the 40 spectrum meshes.
    int count = (envelopeMesh.hasProgram() ? 1 : 0) + (gridMesh.hasProgram() ? 1 : 0);

    for (auto* mesh : spectrumMeshes)
        count += mesh->hasProgram() ? 1 : 0;

    return count;
}

void ZelSpectrumDrawer::setCurveUniforms (int pictureHeight)
{
    // Each cached value is read once per render. Bands past numBands still get a gain, but their
    // filter coefficients below are zero.
    const auto numBands = displayNumBands.load();
    const auto sampleRate = getDisplaySampleRate();

    float gains[4];
    // dB to linear gain: -6 dB gives about 0.501, and 0 dB gives 1.
    for (int k = 0; k < 4; ++k)
        gains[k] = std::pow (10.0f, getDisplayBandGain (k) / 20.0f);

    envelopeMesh.setUniform ("bandGains", { gains[0], gains[1], gains[2], gains[3] });

    float crossovers[3];
    // Unused crossovers are placed at 40 kHz, above the envelope's highest frequency of 24 kHz.
    for (int i = 0; i < 3; ++i)
        crossovers[i] = i < numBands - 1 ? displayCrossovers[(size_t) i].load() : INACTIVE_CROSSOVER_HZ;

    envelopeMesh.setUniform ("bandCrossovers", { crossovers[0], crossovers[1], crossovers[2] });

    double b[4][COEFFICIENTS_PER_BAND] {};
    double a[4][COEFFICIENTS_PER_BAND] {};

    if (curveSplitter != nullptr)
    {
        crossover_params params {};
        params.num_bands = numBands;
        params.block_size = CROSSOVER_INITIAL_BLOCK_SIZE;

        // Crossover Hz become radians per sample: 1000 Hz at 48 kHz gives 1000 × 2π / 48000 ≈
        // 0.131. Omegas past numBands - 1 stay 0.
        for (int i = 0; i < numBands - 1; ++i)
            params.omega[i] = displayCrossovers[(size_t) i].load() * TWO_PI / sampleRate;

        curveSplitter->ops.set_params (curveSplitter, &params);
    }

    // Each band has three biquad sections of b0 b1 b2 and a0 a1 a2. An active band takes as many
    // whole sections as the splitter returns, with the count rounded down to a multiple of 3 (7
    // becomes 6). The remaining sections pass the signal unchanged, with b = a = 1, 0, 0, and a
    // failed or missing splitter leaves all three that way. Inactive bands get b = 0 in every
    // section, so their filters output zero.
    for (int k = 0; k < 4; ++k)
    {
        int32_t count = 0;

        if (k < numBands)
        {
            count = COEFFICIENTS_PER_BAND;

            if (curveSplitter == nullptr
                || curveSplitter->ops.get_coefficients (curveSplitter, k, b[k], a[k], &count) != 0)
                count = 0;

            count = juce::jlimit (0, COEFFICIENTS_PER_BAND, (int) count) / 3 * 3;

            for (int m = count; m < COEFFICIENTS_PER_BAND; m += 3)
            {
                b[k][m] = a[k][m] = 1.0;
                b[k][m + 1] = a[k][m + 1] = 0.0;
                b[k][m + 2] = a[k][m + 2] = 0.0;
            }
        }
        else
        {
            for (int m = 0; m < COEFFICIENTS_PER_BAND; m += 3)
            {
                b[k][m] = b[k][m + 1] = b[k][m + 2] = 0.0;
                a[k][m] = 1.0;
                a[k][m + 1] = a[k][m + 2] = 0.0;
            }
        }
    }

    // Uniforms are sent per coefficient across the bands: index m goes to section m / 3 and
    // position m % 3, so m = 4 fills biquad1_b1 and biquad1_a1 with the four bands' values.
    for (int m = 0; m < COEFFICIENTS_PER_BAND; ++m)
    {
        const auto prefix = "biquad" + juce::String (m / 3);
        const auto position = juce::String (m % 3);
        envelopeMesh.setUniform (prefix + "_b" + position,
                                 { (float) b[0][m], (float) b[1][m], (float) b[2][m], (float) b[3][m] });
        envelopeMesh.setUniform (prefix + "_a" + position,
                                 { (float) a[0][m], (float) a[1][m], (float) a[2][m], (float) a[3][m] });
    }

    envelopeMesh.setUniform ("sampleRate", { sampleRate });
    envelopeMesh.setUniform ("height", { (float) pictureHeight });

    for (int i = 0; i < 4; ++i)
    {
        const juce::Colour c (bandColours[(size_t) i].load());
        envelopeMesh.setUniform ("band" + juce::String (i) + "Color",
                                 { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
    }
}

void ZelSpectrumDrawer::render()
{
    const auto now = currentTime();
    // The render time is published first so that actionListenerCallback can throttle redraws on
    // it.
    lastRenderTime.store (now);

    const auto w = getImageWidth();
    const auto h = getImageHeight();
    const auto side = getImage().getHeight();

    // The grid picture is rebuilt only when the image size changes or when its labels could not be
    // drawn last time.
    if (w != gridImageWidth || h != gridImageHeight || gridLabelsMissing)
    {
        gridImageWidth = w;
        gridImageHeight = h;

        // The picture is square, with its side equal to the image's height, and is kept while that
        // side stays the same. uvScale passes the ratio of the w x h area to the side.
        if (gridImage.isNull() || gridImage.getWidth() != side)
            gridImage = juce::Image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());

        gridMesh.setUniform ("uvScale", { (float) w / (float) side, (float) h / (float) side });
        buildGridImage (gridImage, w, h);
        gridMesh.setTextureImage ("spectrum_grid", gridImage);
    }

    // An opaque dark clear, then ordinary alpha blending for the filled curve.
    glClearColor (0.1f, 0.1f, 0.1f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    setCurveUniforms (h);
    envelopeMesh.draw();

    if (isMonitoring())
    {
        // A new snapshot takes the slot before the newest in the ring, wrapping from 0 to 39, so
        // slot newest + i is i snapshots older. Its time is stored only after its data is
        // computed.
        if (now - lastSnapshotTime > SPECTRUM_SNAPSHOT_INTERVAL_MS)
        {
            lastSnapshotTime = now;
            newestSnapshot = newestSnapshot == 0 ? SPECTRUM_HISTORY_SIZE - 1 : newestSnapshot - 1;
            computeSpectrumSnapshot();
            snapshotTimes[(size_t) newestSnapshot] = now;
        }

        // With GL_DST_COLOR, GL_ONE the result is dst × (1 + src): spectra brighten what is
        // already drawn and leave black areas black. Drawing a mesh twice applies that twice.
        glBlendFunc (GL_DST_COLOR, GL_ONE);
        int drawn = 0;

        for (int i = 0; i < SPECTRUM_HISTORY_SIZE; ++i)
        {
            auto& mesh = *spectrumMeshes[(newestSnapshot + i) % SPECTRUM_HISTORY_SIZE];
            // The age in seconds is measured against the newest snapshot, not against now, and
            // snapshots 2 s or older are skipped. 40 slots taken more than 45 ms apart span about
            // 1.8 s.
            const auto age = (float) (lastSnapshotTime - snapshotTimes[(size_t) ((newestSnapshot + i) % SPECTRUM_HISTORY_SIZE)]) * 0.001f;

            if (age >= 0.0f && age < SPECTRUM_FADE_SECONDS)
            {
                mesh.setUniform ("age", { age });
                mesh.draw();
                mesh.draw();
                ++drawn;
            }
        }

        snapshotsDrawn.store (drawn);
    }
    else
    {
        snapshotsDrawn.store (0);
    }

    // GL_ONE, GL_ONE_MINUS_SRC_COLOR is a screen blend: the grid's black background leaves the
    // picture unchanged, and its light lines and labels lighten it.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    gridMesh.draw();
    glDisable (GL_BLEND);
}

//==============================================================================
void ZelSpectrumDrawer::computeSpectrumSnapshot()
{
    // The histories are copied so the FFT can window them in place. Without a manager there are no
    // channels, and the snapshot stays at its floor.
    if (paramManager != nullptr)
        paramManager->copyChannelHistories (historyCopy);
    else
        historyCopy.clearQuick();

    auto& mesh = *spectrumMeshes[newestSnapshot];
    auto* v = mesh.getVertices();

    // Every bin starts at the 0.0001 floor. Channels can only raise it, so the loudest channel
    // wins in each bin.
    for (int j = 0; j < SPECTRUM_FFT_SIZE; ++j)
        v[j].second = 0.0001f;

    const auto binWidth = getDisplaySampleRate() / (float) SPECTRUM_FFT_SIZE;

    // Bin frequencies are rewritten only when bin 50 (vertex 100) is not already at 50 × binWidth,
    // that is, on the first snapshot or after a rate change. At 48 kHz binWidth is 11.71875 Hz and
    // bin 50 sits at 585.9375 Hz; bin 0 is clamped to 10 Hz.
    if (v[100].first != 50.0f * binWidth)
        for (int j = 0; j < SPECTRUM_FFT_SIZE; ++j)
            v[j].first = juce::jmax (LOWEST_DISPLAY_HZ, (float) (j / 2) * binWidth);

    // Removes the output gain, scaled by the wet mix, from the samples: 6 dB at 100 % gives a
    // divisor of about 2. Both caches start at 0, which gives a divisor of 1 until messages
    // arrive.
    const auto divisor = std::pow (10.0f, outputGainCache.load() * wetMixCache.load() / 100.0f / 20.0f);
    const auto windowStart = SPECTRUM_FFT_SIZE - SPECTRUM_WINDOW_LENGTH;

    for (auto& channel : historyCopy)
    {
        // A history of any other length would be read past its end.
        if (channel.size() != SPECTRUM_FFT_SIZE || fftTransform == nullptr)
            continue;

        auto* x = channel.getRawDataPointer();

        // Only the newest 1024 of the 4096 samples are kept, and the rest become zero padding.
        // Over them n·π/512 runs from 6π to nearly 8π, so the window is one full raised-cosine
        // period: 0 at sample 3072 and 1 at 3584.
        for (int n = 0; n < windowStart; ++n)
            x[n] = 0.0f;

        for (int n = windowStart; n < SPECTRUM_FFT_SIZE; ++n)
            x[n] = (0.5f - 0.5f * std::cos ((float) n * 3.1415927f / 512.0f)) * x[n] / divisor;

        if (fftTransform->ops->forward (fftTransform, x, fftOutput.get()) != 0)
            continue;

        // The loop reads each bin k as the pair at 2k and 2k+1; zeroing index 1 leaves bin 0's
        // power to index 0 alone.
        fftOutput[1] = 0.0f;

        for (int k = 0; k < SPECTRUM_BIN_COUNT; ++k)
        {
            const auto power = fftOutput[2 * k] * fftOutput[2 * k] + fftOutput[2 * k + 1] * fftOutput[2 * k + 1];

            if (power > v[2 * k].second)
                v[2 * k].second = power;
        }
    }

    // Power becomes amplitude: sqrt(power / 4096) times sqrt(f / 8000). That tilt is 1 at 8 kHz
    // and rises 3 dB per octave, so 2 kHz is halved and 16 kHz is multiplied by √2.
    for (int k = 0; k < SPECTRUM_BIN_COUNT; ++k)
        v[2 * k].second = std::sqrt (v[2 * k].first / 8000.0f) * std::sqrt (v[2 * k].second / (float) SPECTRUM_FFT_SIZE);

    // For each bin this walks from the new snapshot back through the older ones, carrying the
    // running maximum. Each older snapshot's odd vertex gets the loudest level of all newer
    // snapshots at that bin, and its even vertex is raised to the loudest of itself and the newer
    // ones, so its two vertices differ only by how far that snapshot exceeds the newer ones.
    for (int k = 0; k < SPECTRUM_BIN_COUNT; ++k)
    {
        auto running = v[2 * k].second;

        for (int m = 1; m < SPECTRUM_HISTORY_SIZE; ++m)
        {
            auto* older = spectrumMeshes[(newestSnapshot + m) % SPECTRUM_HISTORY_SIZE]->getVertices();
            older[2 * k + 1].second = running;

            if (older[2 * k].second > running)
                running = older[2 * k].second;
            else
                older[2 * k].second = running;
        }
    }
}

// Lines are drawn in logical pixels under the desktop scale, so a 1088 x 496 picture at scale 2 is
// drawn as 544 x 248. Each frequency line is one pixel wide at the rounded x: 1000 Hz at w = 544
// lands at 203.
void ZelSpectrumDrawer::buildGridImage (juce::Image& picture, int pixelWidth, int pixelHeight)
{
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (0xff000000));

    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto w = (int) ((float) pixelWidth / scale);
    const auto h = (int) ((float) pixelHeight / scale);
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setColour (juce::Colours::white.withMultipliedBrightness (0.1f));

    for (auto f : GRID_FREQUENCIES)
        g.fillRect ((int) std::floor (frequencyToX ((float) f) * (float) w + 0.5f), 0, 1, h);

    for (auto dB : GRID_LEVELS)
        g.fillRect (0, (int) std::floor (levelToGridY (std::pow (10.0f, (float) dB / 20.0f)) * (float) h + 0.5f), w, 1);

    // The labels need the theme and the font machinery, which belong to the
    // message thread. JUCE holds the message-manager lock on the render thread
    // while it repaints the attached components, which is when the drawer is
    // redrawn; without it the lines are drawn now and the labels next time,
    // rather than blocking the render thread on the message thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    gridLabelsMissing = mm == nullptr || ! mm->currentThreadHasLockedMessageManager();

    if (gridLabelsMissing)
        return;

    drawGridLabels (g, w, h);
}

void ZelSpectrumDrawer::drawGridLabels (juce::Graphics& g, int w, int h)
{
    // Frequency labels sit 4 px right of their line at the top, written as 1k, 2k and so on from
    // 1000 Hz. Level labels are right-aligned just above their line at the right edge.
    g.setFont (themeFont (themeValue ("grid_label_font")));
    g.setColour (juce::Colours::white.withMultipliedBrightness (0.5f));

    for (auto f : GRID_FREQUENCIES)
    {
        const auto x = (int) std::floor (frequencyToX ((float) f) * (float) w + 0.5f);
        const auto text = f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k";
        g.drawText (text, juce::Rectangle<int> (x + 4, 2, 100, 16), juce::Justification::topLeft, false);
    }

    for (auto dB : GRID_LEVELS)
    {
        const auto y = (int) std::floor (levelToGridY (std::pow (10.0f, (float) dB / 20.0f)) * (float) h + 0.5f);
        g.drawText (juce::String (dB), juce::Rectangle<int> (w - 102, y - 18, 100, 16),
                    juce::Justification::bottomRight, false);
    }
}
