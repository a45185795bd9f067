// The built VST3 module as a host meets it: description, parameters,
// layouts, programs, audio, state and the start-up update check.
#include "ZelPluginHost.h"
#include "LocalHttpServer.h"
#include "../common/StateBlob.h"
#include "../common/HangWatchdog.h"
#include "zel_engine.h"
#include <gtest/gtest.h>
#include <set>

using zelhost::ZelPluginHost;

namespace
{
// Every load and prepare in these tests uses 48 kHz and 512-frame blocks. engineAlone cuts its
// audio into pieces of the same BLOCK size that the test passes to host.process, so the two
// outputs can be compared sample by sample.
constexpr double RATE = 48000.0;
constexpr int BLOCK = 512;

// Each test gets its own freshly loaded instance of the built bundle. A failed load is a fatal
// failure in SetUp, so googletest skips the test body and reports the loader's error text.
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        ASSERT_TRUE (host.load (ZelPluginHost::builtBundle(), RATE, BLOCK, error)) << error;
    }

    ZelPluginHost host;
};

// The texts a parameter gives at its default and at the ends of its normalised range, 0 and 1, as
// the host reads them.
struct ExpectedParameter
{
    juce::String name, defaultText, minText, maxText;
};

// The order is the host's parameter order, so entry i is checked against parameter i. Bands 1 to 4
// take seven entries each, indices 0 to 27. The globals follow: Input Gain 28, Output Gain 29, #
// of Bands 30, Effect Amount 31, Crossover 1 to 3 at 32 to 34.
std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> expected;
    for (int band = 1; band <= 4; ++band)
    {
        const auto prefix = "Band " + juce::String (band) + " ";
        expected.push_back ({ prefix + "Threshold", "-24.00", "-100.00", "24.00" });
        expected.push_back ({ prefix + "Ratio", "2.00", "1.00", "20.00" });
        expected.push_back ({ prefix + "Gain", "0.00", "-24.00", "24.00" });
        expected.push_back ({ prefix + "Attack", "30.00", "1.00", "999.90" });
        expected.push_back ({ prefix + "Release", "80.00", "1.00", "999.90" });
        expected.push_back ({ prefix + "Solo", "Off", "Off", "On" });
        expected.push_back ({ prefix + "Bypass", "Off", "Off", "On" });
    }
    expected.push_back ({ "Input Gain", "0.00", "-100.00", "24.00" });
    expected.push_back ({ "Output Gain", "0.00", "-100.00", "24.00" });
    expected.push_back ({ "# of Bands", "4", "1", "4" });
    expected.push_back ({ "Effect Amount", "100.00", "0.00", "100.00" });
    expected.push_back ({ "Crossover 1", "200.00", "10.00", "18000.00" });
    expected.push_back ({ "Crossover 2", "2000.00", "10.00", "18000.00" });
    expected.push_back ({ "Crossover 3", "10000.00", "10.00", "18000.00" });
    return expected;
}

// What the module saves with every parameter at its default.
const char* const DEFAULT_STATE_XML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
    "<PARAM id=\"Band1Attack\" value=\"30.0\"/><PARAM id=\"Band1Bypass\" value=\"0.0\"/><PARAM id=\"Band1Gain\" value=\"0.0\"/>"
    "<PARAM id=\"Band1Ratio\" value=\"2.0\"/><PARAM id=\"Band1Release\" value=\"80.0\"/><PARAM id=\"Band1Solo\" value=\"0.0\"/>"
    "<PARAM id=\"Band1Threshold\" value=\"-24.0\"/>"
    "<PARAM id=\"Band2Attack\" value=\"30.0\"/><PARAM id=\"Band2Bypass\" value=\"0.0\"/><PARAM id=\"Band2Gain\" value=\"0.0\"/>"
    "<PARAM id=\"Band2Ratio\" value=\"2.0\"/><PARAM id=\"Band2Release\" value=\"80.0\"/><PARAM id=\"Band2Solo\" value=\"0.0\"/>"
    "<PARAM id=\"Band2Threshold\" value=\"-24.0\"/>"
    "<PARAM id=\"Band3Attack\" value=\"30.0\"/><PARAM id=\"Band3Bypass\" value=\"0.0\"/><PARAM id=\"Band3Gain\" value=\"0.0\"/>"
    "<PARAM id=\"Band3Ratio\" value=\"2.0\"/><PARAM id=\"Band3Release\" value=\"80.0\"/><PARAM id=\"Band3Solo\" value=\"0.0\"/>"
    "<PARAM id=\"Band3Threshold\" value=\"-24.0\"/>"
    "<PARAM id=\"Band4Attack\" value=\"30.0\"/><PARAM id=\"Band4Bypass\" value=\"0.0\"/><PARAM id=\"Band4Gain\" value=\"0.0\"/>"
    "<PARAM id=\"Band4Ratio\" value=\"2.0\"/><PARAM id=\"Band4Release\" value=\"80.0\"/><PARAM id=\"Band4Solo\" value=\"0.0\"/>"
    "<PARAM id=\"Band4Threshold\" value=\"-24.0\"/>"
    "<PARAM id=\"Crossover1\" value=\"200.0\"/><PARAM id=\"Crossover2\" value=\"2000.0\"/><PARAM id=\"Crossover3\" value=\"10000.0\"/>"
    "<PARAM id=\"InputGain\" value=\"0.0\"/><PARAM id=\"NumBands\" value=\"4.0\"/><PARAM id=\"OutputGain\" value=\"0.0\"/>"
    "<PARAM id=\"WetMix\" value=\"100.0\"/></PARAMETERS>";

// Frames XML text as a plug-in state blob: the bytes that
// SavedBytesAreTheVersionByteAndJucesCompactXml expects a default instance to save, and a way to
// feed hand-made XML to a restore.
juce::MemoryBlock blobFor (const juce::String& xml) { return zeltest::stateBlobWithBytes (xml.toStdString()); }

// Each repetition opens one more PARAM that is never closed, so depth 300000 gives a document
// nested 300000 elements deep.
juce::String nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<PARAM id=\"InputGain\" value=\"1\">";
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Keeps only the leading pluginPartOfComponentState bytes of a component state and drops what JUCE
// appends. Comparisons then see only what the plug-in itself wrote.
juce::MemoryBlock pluginPart (const juce::MemoryBlock& componentState)
{
    return { componentState.getData(), zelhost::pluginPartOfComponentState (componentState) };
}

// Random is seeded with 7, so every call gives the same samples. The first sine's frequency grows
// with the channel number, so channels differ. The peak is at most 0.5 + 0.3 + 0.025 = 0.825,
// below full scale.
juce::AudioBuffer<float> testSignal (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random random (7);
    for (int ch = 0; ch < channels; ++ch)
        for (int k = 0; k < frames; ++k)
            audio.setSample (ch, k, 0.5f * std::sin (0.02f * (float) k * (float) (ch + 1)) + 0.3f * std::sin (0.7f * (float) k)
                                        + 0.05f * (random.nextFloat() - 0.5f));
    return audio;
}

// The engine alone with the settings the parameters stand for.
engine_params defaultEngineParams (int channels)
{
    // Every field not set below starts at zero.
    engine_params p {};
    // At least BLOCK, since engineAlone never hands the engine more than BLOCK frames at a time.
    p.max_frames = 1024;
    p.num_channels = channels;
    p.sample_rate = (int32_t) RATE;
    p.monitoring = 1;
    p.capture_samples = 1;
    p.wet_percent = 100.0f;
    p.num_bands = 4;
    for (auto& band : p.bands)
    {
        band.threshold_db = -24.0f;
        band.ratio = 2.0f;
        band.attack_ms = 30.0f;
        band.release_ms = 80.0f;
    }
    p.crossover_hz[0] = 200.0f;
    p.crossover_hz[1] = 2000.0f;
    p.crossover_hz[2] = 10000.0f;
    return p;
}

// The audio is taken by value, processed in place and returned, so the caller's buffer stays the
// untouched input. Channel pointers are moved to each offset before each process call. jmin
// shortens the last piece; 10240 frames give exactly 20 pieces of 512.
juce::AudioBuffer<float> engineAlone (const engine_params& params, juce::AudioBuffer<float> audio)
{
    // Callers first check that engine_create gives an engine at all; the audio test probes this
    // and skips when it does not.
    auto* e = engine_create();
    e->ops.set_params (e, &params);
    e->ops.reset (e);
    for (int offset = 0; offset < audio.getNumSamples(); offset += BLOCK)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            e->ops.set_channel_buffer (e, ch, audio.getWritePointer (ch) + offset);
        e->ops.process (e, juce::jmin (BLOCK, audio.getNumSamples() - offset));
    }
    e->ops.destroy (e);
    return audio;
}
}

// Reads the factory description straight from the bundle, without the fixture's loaded instance,
// and checks each field verbatim.
TEST (Vst3Module, FactoryDescription)
{
    zelhost::FactoryDescription factory;
    juce::String error;
    ASSERT_TRUE (ZelPluginHost::readFactoryDescription (ZelPluginHost::builtBundle(), factory, error)) << error;
    EXPECT_EQ (factory.vendor, "Tarvexa");
    EXPECT_TRUE (factory.url.startsWith ("https://"));
    EXPECT_TRUE (factory.email.contains ("@"));
    EXPECT_EQ (factory.flags, 16);
    EXPECT_EQ (factory.className, "Tarvexa Zel");
    EXPECT_EQ (factory.category, "Audio Module Class");
    EXPECT_EQ (factory.subCategories, "Fx|Dynamics|Mastering");
    EXPECT_EQ (factory.classVendor, "Tarvexa");
    EXPECT_EQ (factory.version, "1.1.5");
    EXPECT_EQ (factory.sdkVersion, "VST 3.7.2");   // the SDK inside Debian's JUCE 7.0.5
}

TEST_F (ModuleFixture, DescriptionLayoutsAndPrograms)
{
    const auto& d = host.description();
    EXPECT_EQ (d.name, "Tarvexa Zel");
    EXPECT_EQ (d.manufacturerName, "Tarvexa");
    EXPECT_EQ (d.version, "1.1.5");
    EXPECT_EQ (d.category, "Fx|Dynamics|Mastering");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    // Only matching mono and stereo are accepted; mismatched counts and six channels are refused.
    struct Case { int in, out; bool accepted; };
    // (A disabled main input cannot be put to a VST3 plug-in through JUCE's
    // host; the in-process tests cover it.)
    const Case cases[] = { { 2, 2, true }, { 1, 1, true }, { 1, 2, false }, { 6, 6, false }, { 2, 1, false } };
    for (const auto& c : cases)
        EXPECT_EQ (host.supportsLayout (c.in, c.out), c.accepted) << c.in << " in, " << c.out << " out";

    // A host relies on these three: no programs to list, no delay to compensate and no tail to
    // keep rendering.
    EXPECT_EQ (host.plugin().getNumPrograms(), 0);
    EXPECT_EQ (host.plugin().getLatencySamples(), 0);
    EXPECT_EQ (host.plugin().getTailLengthSeconds(), 0.0);
}

TEST_F (ModuleFixture, ParametersWithNamesDefaultsRangesAndTexts)
{
    const auto parameters = host.plugin().getParameters();
    const auto expected = expectedParameters();
    ASSERT_EQ (parameters.size(), 36);   // 35 and the host's own bypass

    // Only the module's own 35 are compared with the table; the host's bypass at index 35 is
    // checked by name alone.
    for (int i = 0; i < 35; ++i)
    {
        auto* p = parameters[i];
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.name.toStdString());
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 32), e.defaultText);
        // The current value shows the default text too, so a fresh instance starts at every
        // default.
        EXPECT_EQ (p->getText (p->getValue(), 32), e.defaultText);
        EXPECT_EQ (p->getText (0.0f, 32), e.minText);
        EXPECT_EQ (p->getText (1.0f, 32), e.maxText);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), "");
    }
    EXPECT_EQ (parameters[16]->getName (100), "Band 3 Gain");
    EXPECT_EQ (parameters[31]->getName (100), "Effect Amount");
    // Linear ranges: 0.5 of Input Gain's -100..24 dB is -38, and 0.5 of Crossover 1's 10..18000 Hz
    // is 9005.
    EXPECT_EQ (parameters[28]->getText (0.5f, 32), "-38.00");
    EXPECT_EQ (parameters[32]->getText (0.5f, 32), "9005.00");
    EXPECT_EQ (parameters[35]->getName (100), "Bypass");
}

TEST_F (ModuleFixture, AudioIsCompressedExactlyAsTheEngineAloneCompressesIt)
{
    // Tells apart an engine library that gives no engine from a failure of the plug-in itself.
    auto* probe = engine_create();
    if (probe == nullptr)
        GTEST_SKIP() << "the engine library is not built yet";
    probe->ops.destroy (probe);

    // Stereo first, then the same instance prepared again for mono.
    for (int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        ASSERT_TRUE (host.prepare (channels, RATE, BLOCK));
        // Index 7 is Band 2 Threshold, so the engine's matching setting is bands[1].
        auto params = defaultEngineParams (channels);

        // A threshold set by the host: 0.5 of -100..24 dB.
        host.plugin().getParameters()[7]->setValueNotifyingHost (0.5f);
        params.bands[1].threshold_db = -38.0f;

        const auto input = testSignal (channels, BLOCK * 20);
        auto processed = input;
        host.process (processed, BLOCK);

        const auto expected = engineAlone (params, input);
        for (int ch = 0; ch < channels; ++ch)
            for (int k = 0; k < input.getNumSamples(); ++k)
                ASSERT_EQ (processed.getSample (ch, k), expected.getSample (ch, k)) << "channel " << ch << " frame " << k;
        EXPECT_GT (processed.getMagnitude (0, 0, processed.getNumSamples()) - input.getMagnitude (0, 0, input.getNumSamples()), -20.0f);
    }
}

TEST_F (ModuleFixture, SavedBytesAreTheVersionByteAndJucesCompactXml)
{
    // A fresh instance saves every parameter at its default.
    const auto component = host.getComponentState();
    EXPECT_EQ (pluginPart (component), blobFor (DEFAULT_STATE_XML));
}

TEST_F (ModuleFixture, StateRoundTripThroughASecondInstance)
{
    auto parameters = host.plugin().getParameters();
    // Band 1 Threshold, Band 1 Solo on, Band 3 Attack, Input Gain, # of Bands at its minimum and
    // Crossover 2, so the round trip carries changes of every kind of parameter.
    const std::pair<int, float> changes[] = { { 0, 0.25f }, { 5, 1.0f }, { 17, 0.8f }, { 28, 0.1f }, { 30, 0.0f }, { 33, 0.3f } };
    for (auto [index, value] : changes)
        parameters[index]->setValueNotifyingHost (value);
    juce::AudioBuffer<float> audio (2, BLOCK);
    audio.clear();
    host.prepare (2, RATE, BLOCK);
    host.process (audio, BLOCK);   // hands the changes to the plug-in

    const auto saved = host.getComponentState();
    const auto values = host.getParameterValues();

    ZelPluginHost other;
    juce::String error;
    ASSERT_TRUE (other.load (ZelPluginHost::builtBundle(), RATE, BLOCK, error)) << error;
    // A second instance that was never changed, so values that match must have come from the blob.
    other.setComponentState (saved);
    const auto restored = other.getParameterValues();
    ASSERT_EQ (restored.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_NEAR (restored[i], values[i], 1e-6f) << "parameter " << i;
    // Beyond equal values, the second instance must save the very same plug-in bytes.
    EXPECT_EQ (pluginPart (other.getComponentState()), pluginPart (saved));
}

TEST_F (ModuleFixture, CorruptBlobsAreIgnoredWithNothingChanged)
{
    // Input Gain is moved off its default so that a corrupt blob which resets parameters shows as
    // a change.
    host.plugin().getParameters()[28]->setValueNotifyingHost (0.9f);
    // After one save and restore, good and before describe the state as a restore leaves it, so
    // every case below is compared with that.
    host.setComponentState (host.getComponentState());
    const auto good = pluginPart (host.getComponentState());
    const auto before = host.getParameterValues();
    const juce::String xml (DEFAULT_STATE_XML);

    // A copy of good with n bytes overwritten at offset. The cases use byte 0 as the version,
    // bytes 1 to 4 as the magic and bytes 5 to 8 as the XML length, with the XML after them;
    // "short" keeps just those 9 bytes.
    auto patched = [&good] (size_t offset, const void* bytes, size_t n)
    {
        auto b = good;
        std::memcpy (static_cast<char*> (b.getData()) + offset, bytes, n);
        return b;
    };
    const juce::uint8 zero = 0, two = 2;
    // Paired with a blob cut to half its size, so the declared length runs far past the bytes that
    // are there.
    const juce::int32 noLength = 0, hugeLength = 0x7fffffff;
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "wrong version byte 0", patched (0, &zero, 1) },
        { "wrong version byte 2", patched (0, &two, 1) },
        { "short", juce::MemoryBlock (good.getData(), 9) },
        { "bad magic", patched (1, "VC3!", 4) },
        { "zero length", patched (5, &noLength, 4) },
        { "huge length, XML cut", juce::MemoryBlock (patched (5, &hugeLength, 4).getData(), good.getSize() / 2) },
        { "truncated XML", juce::MemoryBlock (good.getData(), good.getSize() - 40) },
        { "other root", blobFor (xml.replace ("PARAMETERS", "PRESET")) },
        { "NaN values", blobFor (xml.replace ("value=\"", "value=\"nan")) },
        // JUCE's XML parser never returns from the first two and overflows
        // its stack on the third: none of them may reach it.
        { "processing instruction before text", blobFor (xml.replace ("<PARAMETERS>", "<PARAMETERS><?" "?>x")) },
        { "DTD entity next to bare ampersands", blobFor (xml.replace ("?> <PARAMETERS>", "?><!DOCTYPE PARAMETERS [<!ENTITY e \"ee;&e;\">]><PARAMETERS>")
                                                            .replace ("value=\"0.0\"", "value=\"&e;&&\"")) },
        { "300,000 nested elements", blobFor (xml.replace ("<PARAMETERS>", "<PARAMETERS>" + nested (300000))) },
    };
    // The watchdog's scope covers only the restore, so a hang in it is reported with the case's
    // name.
    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        {
            const zeltest::HangWatchdog watchdog (std::string ("Restoring \"") + name + "\"");
            host.setComponentState (blob);
        }
        // Each case must change no parameter and leave the saved bytes equal to good, the same
        // reference every time.
        EXPECT_EQ (host.getParameterValues(), before);
        EXPECT_EQ (pluginPart (host.getComponentState()), good);
    }
}

TEST_F (ModuleFixture, RandomMutationsOfAValidBlobNeverCrash)
{
    const auto component = host.getComponentState();
    const auto pluginBytes = zelhost::pluginPartOfComponentState (component);
    // A fixed seed makes every run try the same 300 mutations.
    juce::Random random (0xc0ffee);

    for (int round = 0; round < 300; ++round)
    {
        // Only the plug-in's own part is mutated; JUCE's trailer stays intact.
        auto mutated = component;
        // Each round starts again from the unmutated state, so changes never pile up across
        // rounds. Between 1 and 6 bytes, each drawn from [0, pluginBytes), get random values.
        auto* bytes = static_cast<juce::uint8*> (mutated.getData());
        for (int i = 0, n = 1 + random.nextInt (6); i < n; ++i)
            bytes[random.nextInt ((int) pluginBytes)] = (juce::uint8) random.nextInt (256);
        host.setComponentState (mutated);

        // The host reads normalised values, so each must be finite and within 0..1 whatever the
        // blob held.
        for (auto value : host.getParameterValues())
        {
            ASSERT_TRUE (std::isfinite (value)) << "round " << round;
            ASSERT_GE (value, 0.0f);
            ASSERT_LE (value, 1.0f);
        }
    }

    // Still alive and still processing.
    juce::AudioBuffer<float> audio (2, BLOCK);
    audio.clear();
    // The instance must still prepare and process after every mutated restore.
    ASSERT_TRUE (host.prepare (2, RATE, BLOCK));
    host.process (audio, BLOCK);
}

// No fixture here: the server has to listen before any instance loads, and two instances in one
// process must still send a single request.
TEST (Vst3Module, StartUpUpdateCheckGoesOnceToTheConfiguredLocalService)
{
    const juce::URL configured (ZEL_TEST_UPDATE_URL);
    ASSERT_EQ (configured.getDomain(), "127.0.0.1") << "tests must only ever post to this machine";
    LocalHttpServer server (configured.getPort());
    ASSERT_TRUE (server.isListening()) << "port " << configured.getPort() << " is taken";

    ZelPluginHost first, second;
    juce::String error;
    ASSERT_TRUE (first.load (ZelPluginHost::builtBundle(), RATE, BLOCK, error)) << error;
    ASSERT_TRUE (second.load (ZelPluginHost::builtBundle(), RATE, BLOCK, error)) << error;
    // After the first request arrives, the extra wait leaves time for a second one from this
    // process to show.
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    juce::Thread::sleep (300);

    const auto executable = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName();
    int mine = 0;
    // Only requests whose body names this test executable as host are counted; others are skipped.
    for (auto& r : server.getRequests())
    {
        if (! r.body.toString().contains ("\"host\": \"" + executable + "\""))
            continue;
        ++mine;
        EXPECT_EQ (r.method, "POST");
        EXPECT_EQ (r.target, "/pluginInit/");
        EXPECT_EQ (r.headers["Content-Type"], "application/json");
        // The body is compared byte for byte, including CRLF line ends, two-space indent and key
        // order.
        EXPECT_EQ (r.body.toString(), "{\r\n  \"host\": \"" + executable + "\",\r\n  \"product\": \"zel\",\r\n  \"version\": \"Version 1.1.5.0\"\r\n}");
    }
    EXPECT_EQ (mine, 1);
}

TEST_F (ModuleFixture, EditorOpensInAWindow)
{
    ASSERT_TRUE (host.prepare (2, RATE, BLOCK));
    auto window = host.openEditorWindow();
    ASSERT_NE (window, nullptr);
    ZelPluginHost::pumpMessages (200);
    EXPECT_GT (window->getContentComponent()->getWidth(), 0);
    EXPECT_GT (window->getContentComponent()->getHeight(), 0);

    // The editor's own X window shows something, not one flat colour. It
    // draws through OpenGL, whose first frame can take a while on a loaded
    // machine with software rendering.
    std::set<juce::uint32> colours;
    // At most 50 captures, with 100 message pumps between them, until more than three distinct
    // colours appear. Sampling every 7th pixel, starting a quarter of the way down, keeps each
    // capture quick.
    for (int attempt = 0; attempt < 50 && colours.size() <= 3u; ++attempt)
    {
        const auto shot = ZelPluginHost::captureWindow (*window);
        ASSERT_TRUE (shot.isValid());
        colours.clear();
        for (int y = shot.getHeight() / 4; y < shot.getHeight(); y += 7)
            for (int x = 0; x < shot.getWidth(); x += 7)
                colours.insert (shot.getPixelAt (x, y).getARGB());
        if (colours.size() <= 3u)
            ZelPluginHost::pumpMessages (100);
    }
    EXPECT_GT (colours.size(), 3u);
    // The window is closed and messages pumped so the editor's teardown runs while this test is
    // still the one running.
    window.reset();
    ZelPluginHost::pumpMessages (50);
}
