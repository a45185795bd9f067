#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelhost
{
/*  The factory description a VST3 module reports, read straight from its
    GetPluginFactory entry point (what a host sees before it creates anything). */
struct FactoryDescription
{
    juce::String vendor, url, email;
    juce::int32 flags = 0;
    juce::String className, category, subCategories, classVendor, version, sdkVersion;
    int numClasses = 0;
};

/*  A headless VST3 host around JUCE's own VST3 hosting, for tests and the
    command-line tool: loads a module by its bundle path, describes it,
    processes buffers, saves and restores state and opens the editor in a
    window. Use on the message thread (the thread that made the JUCE
    initialiser). */
class ZelPluginHost
{
public:
    ZelPluginHost();
    ~ZelPluginHost();

    // Loads the first plug-in of the bundle; false with error set on failure.
    bool load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);
    void unload();

    juce::AudioPluginInstance& plugin() { return *instance; }
    const juce::PluginDescription& description() const { return desc; }

    // Whether the plug-in accepts this many input and output channels on its
    // main buses (0 = bus disabled); nothing is changed.
    bool supportsLayout (int inputChannels, int outputChannels);

    // Applies a mono (1) or stereo (2) layout and prepares for playback.
    bool prepare (int channels, double sampleRate, int blockSize);

    // Processes the whole buffer in place, in host blocks of blockSize.
    void process (juce::AudioBuffer<float>& buffer, int blockSize);

    // The plug-in's own state blob (what its component writes, before the
    // JUCE wrapper's private trailer) and the whole host-side state.
    juce::MemoryBlock getHostState();
    juce::MemoryBlock getComponentState();
    void setComponentState (const juce::MemoryBlock& componentBytes);

    // Normalised values of every host-visible parameter, in host order.
    juce::Array<float> getParameterValues();

    // Opens the plug-in's editor in a desktop window (null when it has none).
    std::unique_ptr<juce::DocumentWindow> openEditorWindow();

    // What the X server shows of a window, child windows included (a VST3
    // editor lives in its own X window inside the host's, which JUCE's own
    // component snapshot cannot see). Invalid image when X cannot give it.
    static juce::Image captureWindow (juce::Component& window);

    // Runs the message loop of this thread for the given time.
    static void pumpMessages (int milliseconds);

    // Reads the factory description through the module's entry point.
    static bool readFactoryDescription (const juce::File& bundle, FactoryDescription& out, juce::String& error);

    // The bundle this build made (empty when built without the module).
    static juce::File builtBundle();

    // The shared library inside a bundle (Contents/x86_64-linux/<name>.so).
    static juce::File moduleBinary (const juce::File& bundle);

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelPluginHost)
};

// The JUCE wrapper appends its private data to the plug-in's state; this is
// the length of the part the plug-in itself wrote (the whole size when no
// trailer is present).
size_t pluginPartOfComponentState (const juce::MemoryBlock& componentBytes);
}
