// zel_vst3host: loads a VST3 module through JUCE's own VST3 hosting and
// describes it, runs audio through it, or shows its editor.
//
//   zel_vst3host describe [--bundle B]
//   zel_vst3host process  [--bundle B] [--in file.wav] [--out file.wav] [--block N]
//   zel_vst3host editor   [--bundle B] [--seconds S] [--snapshot file.png]
#include "XlibSetup.h"
#include "ZelPluginHost.h"
#include "DemoSignal.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <iostream>

namespace
{
struct Options
{
    juce::String command;
    // The default bundle comes from the host's own build, so the tool runs with no arguments
    // beyond the command.
    juce::File bundle { zelhost::ZelPluginHost::builtBundle() };
    juce::File input, output;
    int block = 512;
    double seconds = 2.0;
    juce::File snapshot;
};

int usage()
{
    std::cerr << "usage: zel_vst3host describe|process|editor [--bundle B] [--in in.wav] [--out out.wav]"
                 " [--block N] [--seconds S] [--snapshot out.png]\n";
    return 2;
}

// Returns false for a missing command or an unknown argument, and main then prints usage. The
// command itself is checked only in main.
bool parse (int argc, char** argv, Options& o)
{
    if (argc < 2)
        return false;
    o.command = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // next advances i past the value it consumes, so that value is never read again as an
        // option. A trailing option with no value gets an empty string.
        auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        auto file = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

        if (arg == "--bundle") o.bundle = file (next());
        else if (arg == "--in") o.input = file (next());
        else if (arg == "--out") o.output = file (next());
        else if (arg == "--block") o.block = juce::jlimit (1, 65536, next().getIntValue());
        else if (arg == "--seconds") o.seconds = next().getDoubleValue();
        else if (arg == "--snapshot") o.snapshot = file (next());
        else if (! o.input.exists() && arg.endsWithIgnoreCase (".wav")) o.input = file (arg);
        else return false;
    }
    return true;
}

int describe (const Options& o)
{
    zelhost::FactoryDescription factory;
    juce::String error;
    // The factory description is printed only when it can be read. A failure here does not stop
    // the load below.
    if (zelhost::ZelPluginHost::readFactoryDescription (o.bundle, factory, error))
    {
        std::cout << "factory: vendor \"" << factory.vendor << "\", url \"" << factory.url << "\", e-mail \""
                  << factory.email << "\", flags " << factory.flags << ", " << factory.numClasses << " classes\n"
                  << "class:   \"" << factory.className << "\" (" << factory.category << ", " << factory.subCategories
                  << "), version " << factory.version << ", " << factory.sdkVersion << "\n";
    }

    zelhost::ZelPluginHost host;
    if (! host.load (o.bundle, 48000.0, 512, error))
    {
        std::cerr << "cannot load: " << error << "\n";
        return 1;
    }

    const auto& d = host.description();
    std::cout << d.name << " " << d.version << " by " << d.manufacturerName << " (" << d.pluginFormatName << ", "
              << d.category << ")\n"
              << "mono in/out: " << (host.supportsLayout (1, 1) ? "yes" : "no")
              << ", stereo in/out: " << (host.supportsLayout (2, 2) ? "yes" : "no")
              << ", programs: " << host.plugin().getNumPrograms() << "\n";

    const auto params = host.plugin().getParameters();
    std::cout << params.size() << " parameters:\n";
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = params[i];
        // The parameter values here are normalised, so the texts for 0 and 1 show the ends of each
        // parameter's range.
        std::cout << juce::String (i).paddedLeft (' ', 4) << "  " << p->getName (64).paddedRight (' ', 20)
                  << " default " << p->getText (p->getDefaultValue(), 32).paddedLeft (' ', 9)
                  << "  range " << p->getText (0.0f, 32) << " .. " << p->getText (1.0f, 32) << "\n";
    }
    return 0;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The cap of 86,400,000 frames (30 minutes at 48 kHz) keeps the length within the int that
    // setSize and read take.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > 48000LL * 60 * 30)
        return false;

    const auto channels = (int) juce::jmin (2u, reader->numChannels);
    audio.setSize (channels, (int) reader->lengthInSamples);
    // At most two channels are read. A mono file fills only channel 0, because the right-channel
    // flag is false.
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, channels > 1);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.getParentDirectory().createDirectory();
    // The old file is deleted first, because JUCE's output stream appends to an existing file.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The stream is released only once the writer exists, since the writer then owns and deletes
    // it. If the writer cannot be made, the unique_ptr still frees the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String dB (float gain)
{
    // Silence is shown as -120 dB, not minus infinity, and values are padded to seven characters
    // to fit the meter columns.
    return juce::String (juce::Decibels::gainToDecibels (gain, -120.0f), 1).paddedLeft (' ', 7);
}

int process (const Options& o)
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
    juce::String source;
    if (o.input != juce::File())
    {
        if (! readWav (o.input, audio, sampleRate))
        {
            std::cerr << "cannot read " << o.input.getFullPathName() << " as WAV\n";
            return 1;
        }
        source = o.input.getFullPathName();
    }
    else
    {
        zelhost::makeDemoSignal (audio, sampleRate);
        source = "test signal (80 Hz, 1 kHz and 6 kHz tones, loud and quiet bursts)";
    }

    zelhost::ZelPluginHost host;
    juce::String error;
    if (! host.load (o.bundle, sampleRate, o.block, error) || ! host.prepare (audio.getNumChannels(), sampleRate, o.block))
    {
        std::cerr << "cannot load or prepare: " << error << "\n";
        return 1;
    }

    // The unprocessed copy is kept because processing happens in place and the meters compare
    // input with output.
    const juce::AudioBuffer<float> original (audio);
    host.process (audio, o.block);

    auto output = o.output;
    if (output == juce::File())
        output = juce::File::getCurrentWorkingDirectory().getChildFile ("zel-output.wav");
    if (! writeWav (output, audio, sampleRate))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    const auto& d = host.description();
    std::cout << "plug-in: " << d.name << " " << d.version << " by " << d.manufacturerName << " (VST3, default settings)\n"
              << "input:   " << source << "\n"
              << "         " << audio.getNumChannels() << " ch, " << (int) sampleRate << " Hz, "
              << juce::String (audio.getNumSamples() / sampleRate, 2) << " s, blocks of " << o.block << "\n"
              << "meters (dBFS)     in peak   in RMS  out peak  out RMS   change\n";
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto n = audio.getNumSamples();
        const auto inRms = original.getRMSLevel (ch, 0, n), outRms = audio.getRMSLevel (ch, 0, n);
        std::cout << "  channel " << ch + 1 << "      " << dB (original.getMagnitude (ch, 0, n)) << "  " << dB (inRms)
                  << "  " << dB (audio.getMagnitude (ch, 0, n)) << "  " << dB (outRms) << "  "
                  << juce::String (juce::Decibels::gainToDecibels (outRms, -120.0f) - juce::Decibels::gainToDecibels (inRms, -120.0f), 1)
                         .paddedLeft (' ', 7)
                  << "\n";
    }
    std::cout << "output:  " << output.getFullPathName() << "\n";
    return 0;
}

int editor (const Options& o)
{
    zelhost::ZelPluginHost host;
    juce::String error;
    if (! host.load (o.bundle, 48000.0, 512, error) || ! host.prepare (2, 48000.0, 512))
    {
        std::cerr << "cannot load: " << error << "\n";
        return 1;
    }

    auto window = host.openEditorWindow();
    if (window == nullptr)
    {
        std::cerr << "the plug-in has no editor\n";
        return 1;
    }

    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
    zelhost::makeDemoSignal (audio, sampleRate);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (o.seconds * 1000.0);
    int position = 0;
    // The counter is 32-bit and wraps. Casting the difference to a signed value keeps the test
    // right across a wrap. For example, end 100 and now 4294967200 give 196, which is still
    // positive.
    while ((juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
    {
        // Keep audio flowing so meters and displays move while the window is up.
        juce::AudioBuffer<float> block (audio.getNumChannels(), 512);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, audio, ch, position, 512);
        // The modulus is length minus 512, so a block never reads past the end. For the
        // 288000-frame demo the largest position is 287487, and 287487 + 512 = 287999.
        position = (position + 512) % (audio.getNumSamples() - 512);
        host.process (block, 512);
        // Runs the message loop between blocks so the editor can repaint and handle events while
        // audio flows.
        zelhost::ZelPluginHost::pumpMessages (10);
    }

    if (o.snapshot != juce::File())
    {
        // The capture is taken before the window is reset, while its content is still on screen.
        const auto image = zelhost::ZelPluginHost::captureWindow (*window);
        o.snapshot.deleteFile();
        juce::FileOutputStream out (o.snapshot);
        juce::PNGImageFormat png;
        if (image.isValid() && out.openedOk() && png.writeImageToStream (image, out))
            std::cout << "snapshot: " << o.snapshot.getFullPathName() << "\n";
    }
    std::cout << "editor: " << window->getContentComponent()->getWidth() << " x "
              << window->getContentComponent()->getHeight() << "\n";
    // The editor window is closed explicitly before the host goes out of scope with the plug-in.
    window.reset();
    return 0;
}
}

int main (int argc, char** argv)
{
    // This runs before the JUCE GUI initialiser, so the Xlib setup is in place before JUCE makes
    // any X connection.
    zelhost::installXlibThreadingAndErrorHandler();

    Options options;
    if (! parse (argc, argv, options))
        return usage();

    // The GUI is initialised only after arguments parse, so a usage error returns without starting
    // JUCE.
    juce::ScopedJuceInitialiser_GUI juce;
    if (options.command == "describe") return describe (options);
    if (options.command == "process") return process (options);
    if (options.command == "editor") return editor (options);
    return usage();
}
