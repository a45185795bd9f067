/*
 * Hosts one VST3 plug-in through JUCE's VST3 format and adds probes that work below it. load keeps
 * the first description the bundle yields and creates the instance that every non-static member
 * except unload dereferences, so those calls need a successful load first. Component state travels
 * as Base64 in the IComponent child of the binary XML state the instance returns and accepts. The
 * static helpers need no instance: they capture X windows, drive the message loop and query a
 * module's factory directly through dlopen.
 */
#include "ZelPluginHost.h"

// The SDK's own headers do not build quietly under JUCE's warning set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop
#include <dlfcn.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace juce
{
// JUCE's own one-message step of the Linux event loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelhost
{
namespace
{
// Marker the JUCE wrapper writes at the very end of a component state; compared without its
// terminating NUL.
constexpr const char* JUCE_PRIVATE_DATA_MAGIC = "JUCEPrivateData";

// Reads at most capacity bytes, so an SDK char field filled to its end with no NUL still converts;
// e.g. a full 64-byte field gives 64 characters.
juce::String fromSdkString (const char* text, size_t capacity)
{
    return juce::String::fromUTF8 (text, (int) ::strnlen (text, capacity));
}
}

ZelPluginHost::ZelPluginHost()
{
    formats.addFormat (new juce::VST3PluginFormat());
}

ZelPluginHost::~ZelPluginHost()
{
    unload();
}

juce::File ZelPluginHost::builtBundle()
{
   #ifdef ZEL_VST3_BINARY_DIR
    // The module's binary sits in Contents/x86_64-linux inside the bundle.
    return juce::File (ZEL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
   #else
    return {};
   #endif
}

juce::File ZelPluginHost::moduleBinary (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

bool ZelPluginHost::load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    // Any earlier instance is released first, so a failed load leaves the host empty rather than
    // holding the old plug-in.
    unload();

    if (! bundle.isDirectory())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "the bundle describes no plug-in: " + bundle.getFullPathName();
        return false;
    }

    // Only the first description is used, even when the bundle declares several classes.
    desc = *found[0];
    instance = formats.createPluginInstance (desc, sampleRate, blockSize, error);
    return instance != nullptr;
}

void ZelPluginHost::unload()
{
    // Does nothing when nothing is loaded, so both load and the destructor can call it; resources
    // go before the instance.
    if (instance != nullptr)
    {
        instance->releaseResources();
        instance.reset();
    }
}

bool ZelPluginHost::supportsLayout (int inputChannels, int outputChannels)
{
    auto setFor = [] (int channels)
    {
        // Zero maps to a disabled bus; e.g. (1, 2) asks for a mono input bus and a stereo output
        // bus.
        return channels == 0 ? juce::AudioChannelSet::disabled()
                             : juce::AudioChannelSet::canonicalChannelSet (channels);
    };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (setFor (inputChannels));
    layout.outputBuses.add (setFor (outputChannels));
    return instance->checkBusesLayoutSupported (layout);
}

bool ZelPluginHost::prepare (int channels, double sampleRate, int blockSize)
{
    // Input and output get the same set, so prepare cannot express differing in and out counts.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // Resources are released before the layout change; a rejected layout returns false and leaves
    // the instance unprepared.
    instance->releaseResources();
    if (! instance->setBusesLayout (layout))
        return false;

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return true;
}

void ZelPluginHost::process (juce::AudioBuffer<float>& buffer, int blockSize)
{
    // The scratch block covers the wider of the input and output sides, so a mono-in, stereo-out
    // plug-in still gets two channels.
    const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);

    // The buffer is cut into host blocks and the last may be short; e.g. 1000 samples at blockSize
    // 256 run as 256, 256, 256 and 232.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // Shrinks the scratch block to n samples without reallocating; clearing makes channels the
        // caller's buffer lacks enter as silence.
        block.setSize (channels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < juce::jmin (channels, buffer.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, buffer, ch, start, n);

        // Emptied before each block so MIDI the plug-in wrote last time is not fed back in.
        midi.clear();
        instance->processBlock (block, midi);

        for (int ch = 0; ch < juce::jmin (channels, buffer.getNumChannels()); ++ch)
            buffer.copyFrom (ch, start, block, ch, 0, n);
    }
}

juce::MemoryBlock ZelPluginHost::getHostState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

juce::MemoryBlock ZelPluginHost::getComponentState()
{
    const auto hostState = getHostState();
    // The state is parsed as JUCE binary XML whose IComponent child holds Base64 text; any failed
    // step yields an empty block.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock bytes;
            if (bytes.fromBase64Encoding (component->getAllSubText()))
                return bytes;
        }
    }
    return {};
}

void ZelPluginHost::setComponentState (const juce::MemoryBlock& componentBytes)
{
    // The rebuilt state holds only an IComponent child, so no controller state goes with it.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentBytes.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::Array<float> ZelPluginHost::getParameterValues()
{
    juce::Array<float> values;
    for (auto* parameter : instance->getParameters())
        values.add (parameter->getValue());
    return values;
}

std::unique_ptr<juce::DocumentWindow> ZelPluginHost::openEditorWindow()
{
    auto* editor = instance->createEditorIfNeeded();
    if (editor == nullptr)
        return {};

    auto window = std::make_unique<juce::DocumentWindow> (desc.name, juce::Colours::black, 0, true);
    window->setUsingNativeTitleBar (false);
    // The window owns the editor and the caller owns the window, so the window has to be destroyed
    // before the instance is unloaded, since JUCE requires an editor to go before its processor.
    window->setContentOwned (editor, true);
    window->setTopLeftPosition (40, 40);
    window->setVisible (true);
    return window;
}

juce::Image ZelPluginHost::captureWindow (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};

    // A connection of our own, so JUCE's is left alone.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    // The peer's native handle carries the X window id, converted through a pointer-sized integer.
    const auto handle = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
    XWindowAttributes attributes {};
    juce::Image result;
    // Makes the server finish pending requests before attributes and pixels are read.
    XSync (display, False);
    if (XGetWindowAttributes (display, handle, &attributes) != 0 && attributes.width > 0 && attributes.height > 0)
    {
        if (auto* image = XGetImage (display, handle, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
            const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    // Each pixel is split as 8-bit channels at bits 16, 8 and 0; e.g. 0xFF8040
                    // gives red 0xFF, green 0x80, blue 0x40.
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & image->red_mask) >> 16),
                                                               (juce::uint8) ((p & image->green_mask) >> 8),
                                                               (juce::uint8) (p & image->blue_mask)));
                }
            XDestroyImage (image);
        }
    }
    XCloseDisplay (display);
    return result;
}

void ZelPluginHost::pumpMessages (int milliseconds)
{
    // Negative durations count as zero, and the do-while still dispatches once. The end test uses
    // a signed difference that survives counter wraparound: end 10 against counter 4294967290
    // gives 16, so the loop continues; an empty queue costs a 1 ms sleep instead of spinning.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    while ((juce::int32) (end - juce::Time::getMillisecondCounter()) > 0);
}

bool ZelPluginHost::readFactoryDescription (const juce::File& bundle, FactoryDescription& out, juce::String& error)
{
    const auto binary = moduleBinary (bundle);
    // RTLD_NOW resolves every symbol at once, so a missing dependency fails here; RTLD_LOCAL keeps
    // the module's symbols out of the global namespace.
    auto* handle = ::dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = "cannot open " + binary.getFullPathName() + ": " + juce::String (::dlerror());
        return false;
    }

    using EntryFn = bool (*) (void*);
    using FactoryFn = Steinberg::IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<EntryFn> (::dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()> (::dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (::dlsym (handle, "GetPluginFactory"));

    bool ok = false;
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
    {
        error = "the module lacks ModuleEntry, ModuleExit or GetPluginFactory";
    }
    else if (! moduleEntry (handle))
    {
        error = "ModuleEntry failed";
    }
    else
    {
        // Reached only after ModuleEntry succeeded, which is why ModuleExit below runs on this
        // branch alone.
        if (auto* factory = getFactory())
        {
            Steinberg::PFactoryInfo info {};
            if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
            {
                out.vendor = fromSdkString (info.vendor, sizeof (info.vendor));
                out.url = fromSdkString (info.url, sizeof (info.url));
                out.email = fromSdkString (info.email, sizeof (info.email));
                out.flags = info.flags;
            }
            out.numClasses = factory->countClasses();

            Steinberg::IPluginFactory2* factory2 = nullptr;
            if (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)) == Steinberg::kResultOk
                && factory2 != nullptr)
            {
                for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
                {
                    Steinberg::PClassInfo2 classInfo {};
                    if (factory2->getClassInfo2 (i, &classInfo) != Steinberg::kResultOk)
                        continue;
                    const auto category = fromSdkString (classInfo.category, sizeof (classInfo.category));
                    // Only audio-processor classes are kept; when several match, the last one's
                    // fields end up in out.
                    if (category != "Audio Module Class")
                        continue;
                    out.className = fromSdkString (classInfo.name, sizeof (classInfo.name));
                    out.category = category;
                    out.subCategories = fromSdkString (classInfo.subCategories, sizeof (classInfo.subCategories));
                    out.classVendor = fromSdkString (classInfo.vendor, sizeof (classInfo.vendor));
                    out.version = fromSdkString (classInfo.version, sizeof (classInfo.version));
                    out.sdkVersion = fromSdkString (classInfo.sdkVersion, sizeof (classInfo.sdkVersion));
                }
                factory2->release();
                // Success depends only on IPluginFactory2 being available; out keeps its old class
                // fields when no audio module class is found.
                ok = true;
            }
            else
            {
                error = "the factory offers no IPluginFactory2";
            }
            factory->release();
        }
        else
        {
            error = "GetPluginFactory returned nothing";
        }
        moduleExit();
    }

    ::dlclose (handle);
    return ok;
}

size_t pluginPartOfComponentState (const juce::MemoryBlock& componentBytes)
{
    const auto size = componentBytes.getSize();
    const auto magicLength = std::strlen (JUCE_PRIVATE_DATA_MAGIC);
    // A trailer needs the marker plus two 8-byte fields; blocks under 31 bytes cannot hold one and
    // count wholly as plug-in data.
    if (size < magicLength + 2 * sizeof (juce::uint64))
        return size;

    const auto* bytes = static_cast<const char*> (componentBytes.getData());
    if (std::memcmp (bytes + size - magicLength, JUCE_PRIVATE_DATA_MAGIC, magicLength) != 0)
        return size;

    juce::uint64 privateSize = 0;
    // The private data size sits just before the marker, copied out in host byte order since that
    // offset need not be aligned.
    std::memcpy (&privateSize, bytes + size - magicLength - sizeof (juce::uint64), sizeof (privateSize));
    const auto trailer = privateSize + magicLength + 2 * sizeof (juce::uint64);
    // The trailer is the private data, the size field, one further 8-byte field and the marker;
    // e.g. 100 bytes with privateSize 20 give 20 + 15 + 16 = 51, leaving 49. A claimed trailer
    // longer than the block yields the whole size.
    return trailer <= size ? (size_t) (size - trailer) : size;
}
}
