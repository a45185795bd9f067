/*
 * Runs one effect of the recorded description the way a host would at run time. The constructor
 * picks the component whose input and output formats match the settings, creates the parameters
 * object from a type-0 creator and builds a controller whose handlers answer from the settings and
 * log automation and packets. initialize must succeed before process: it hands the controller to
 * the plug-in and lays out the processing context from the component's field list. process fills
 * the audio and length fields of that context and calls the native process procedure block by
 * block. openEditor creates an X window, a view container and a GUI object from a type-1 creator,
 * and closeEditor and the destructor tear these down in the opposite order.
 */
#include "Instance.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace aaxhost
{
namespace
{
    constexpr int32_t kNoInterface = static_cast<int32_t> (0x80000004u);
    constexpr int32_t kNativeProcessProcProperty = 36;
    constexpr int32_t kInputFormatProperty = 51;
    constexpr int32_t kOutputFormatProperty = 52;
    constexpr int32_t kViewContainerKindNative = 3;

    // Status codes go back through uint32_t so a negative code fills only the low 32 bits of the
    // returned register.
    uintptr_t result (int32_t value) { return static_cast<uintptr_t> (static_cast<uint32_t> (value)); }

    template <typename T>
    void write (const Args& a, int n, T value)
    {
        // A null out pointer is skipped, so a plug-in that passes none for an optional result gets
        // no write.
        if (auto* out = a.ptr<T> (n))
            *out = value;
    }

    std::string number (double value)
    {
        std::ostringstream s;
        s << value;
        return s.str();
    }

    // Xlib's default handler ends the process on any error; a bare X server
    // without a window manager answers some of a toolkit's requests with
    // harmless ones (BadAtom for window-manager atoms), which a host ignores.
    int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

    using ProcessProc = void (*) (void* const instancesBegin[], const void* const instancesEnd);
    using CreateProc = void* (*)();

    std::vector<std::string> words (const std::string& text)
    {
        std::istringstream s (text);
        std::vector<std::string> out;
        for (std::string w; s >> w;)
            out.push_back (w);
        return out;
    }
}

// The controller as the GUI receives it: the host's controller object, which
// also hands out the effect's parameters interface.
struct Instance::ControllerUnknown : PluginUnknown
{
    // Reference counting goes to the controller entity, so the GUI's references show up in the
    // host's reference balance.
    ControllerUnknown (Entity& c, EffectParameters* e) : controller (c), effect (e) {}

    int32_t QueryInterface (const void* iid, void** out) override
    {
        if (out == nullptr)
            return kNoInterface;

        // Only the parameters interface is taken from the effect object; every other ID, including
        // unknown, is answered by the controller entity.
        if (*static_cast<const Guid*> (iid) == ids::effectParameters && effect != nullptr)
            return effect->QueryInterface (iid, out);

        return controller.query (*static_cast<const Guid*> (iid), out);
    }

    uint32_t AddRef() override  { return controller.addRef(); }
    uint32_t Release() override { return controller.release(); }

    Entity& controller;
    EffectParameters* effect;
};

Instance::Instance (Host& host, const EffectRecord& effect, InstanceSettings settings)
    : mHost (host), mSettings (settings)
{
    // Both format properties must be present and must match the settings. When several components
    // match, the last one is kept.
    for (const auto& component : effect.components)
    {
        const auto in = component.properties.find (kInputFormatProperty);
        const auto out = component.properties.find (kOutputFormatProperty);

        if (in != component.properties.end() && out != component.properties.end()
            && in->second == settings.inputFormat && out->second == settings.outputFormat)
            mComponent = &component;
    }

    for (const auto& creator : effect.creators)
    {
        // Only creators of type 0 make the parameters object here; type 1 is used for the GUI in
        // openEditor.
        if (creator.second != 0)
            continue;

        auto* made = static_cast<PluginUnknown*> (reinterpret_cast<CreateProc> (const_cast<void*> (creator.first))());
        void* iface = nullptr;

        if (made != nullptr && made->QueryInterface (&ids::effectParameters, &iface) == 0)
            mEffect = static_cast<EffectParameters*> (iface);
    }

    mController = &host.makeController();
    installControllerHandlers();
}

Instance::~Instance()
{
    closeEditor();

    if (mInitialized)
        uninitialize();

    if (mEffect != nullptr)
        mEffect->Release();
}

void Instance::installControllerHandlers()
{
    auto facet = [this] (const std::string& name) -> Facet& {
        for (auto& f : mController->facets)
            if (f->name == name)
                return *f;
        // A facet name the controller lacks falls back to its first facet, so those handlers would
        // land there.
        return *mController->facets.front();
    };

    Facet& controller = facet ("Controller");
    controller.slots[4] = [this] (Args& a) -> uintptr_t { write (a, 0, mSettings.sampleRate); return 0; };
    controller.slots[5] = [this] (Args& a) -> uintptr_t { write (a, 0, mSettings.inputFormat); return 0; };
    controller.slots[6] = [this] (Args& a) -> uintptr_t { write (a, 0, mSettings.outputFormat); return 0; };
    controller.slots[12] = [this] (Args& a) -> uintptr_t {
        const auto* bytes = a.ptr<const uint8_t> (1);
        // The packet is copied with the length from the third argument and stored under its ID; a
        // later packet with the same ID replaces it, and a null pointer stores an empty packet.
        packets[a.i32 (0)] = bytes != nullptr ? std::vector<uint8_t> (bytes, bytes + a.u32 (2)) : std::vector<uint8_t>();
        return 0;
    };
    controller.slots[20] = [this] (Args& a) -> uintptr_t { notifications.push_back (a.u32 (0)); return 0; };
    controller.slots[22] = [] (Args& a) -> uintptr_t { write<int64_t> (a, 0, 0); return 0; };
    controller.slots[25] = [this] (Args& a) -> uintptr_t {
        // The byte written for true comes from the settings rather than being fixed at 1.
        write<uint8_t> (a, 0, mSettings.audioSuite ? mSettings.trueByte : 0);
        return 0;
    };

    Facet& automationDelegate = facet ("AutomationDelegate");
    auto logged = [this] (const char* what) {
        return [this, what] (Args& a) -> uintptr_t { automation.push_back (std::string (what) + " " + a.str (0)); return 0; };
    };
    automationDelegate.slots[3] = logged ("announce");
    automationDelegate.slots[4] = logged ("withdraw");
    automationDelegate.slots[7] = logged ("begin");
    automationDelegate.slots[8] = logged ("end");
    // The request is logged with its normalized value, and when the settings allow it, it is
    // applied to the effect before the slot returns.
    automationDelegate.slots[5] = [this] (Args& a) -> uintptr_t {
        automation.push_back ("request " + a.str (0) + " " + number (a.x[0]));

        // A host applies what a parameter asks for; this one does so at once.
        if (mSettings.applyValueRequests && mEffect != nullptr)
            mEffect->ApplyParameterNormalized (a.ptr<const char> (0), a.x[0], 0);

        return 0;
    };
    automationDelegate.slots[6] = [this] (Args& a) -> uintptr_t {
        automation.push_back ("current " + a.str (0) + " " + number (a.x[0]));
        return 0;
    };

    Facet& transport = facet ("Transport");
    // The transport answers fixed values: a tempo of 120, a 4/4 meter, not playing, and zero for
    // every position and count.
    transport.slots[3] = [] (Args& a) -> uintptr_t { write (a, 0, 120.0); return 0; };
    transport.slots[4] = [] (Args& a) -> uintptr_t { write<int32_t> (a, 0, 4); write<int32_t> (a, 1, 4); return 0; };
    transport.slots[5] = [] (Args& a) -> uintptr_t { write (a, 0, false); return 0; };
    transport.slots[6] = [] (Args& a) -> uintptr_t { write<int64_t> (a, 0, 0); return 0; };
    transport.slots[7] = [] (Args& a) -> uintptr_t {
        write (a, 0, false); write<int64_t> (a, 1, 0); write<int64_t> (a, 2, 0); return 0;
    };
    transport.slots[8] = [] (Args& a) -> uintptr_t { write<int64_t> (a, 0, 0); return 0; };
    transport.slots[9] = [] (Args& a) -> uintptr_t { write<int64_t> (a, 0, 0); return 0; };
    transport.slots[10] = [] (Args& a) -> uintptr_t {
        write<int32_t> (a, 0, 1); write<int32_t> (a, 1, 1); write<int64_t> (a, 2, 0); return 0;
    };
    transport.slots[13] = [] (Args& a) -> uintptr_t { write<int64_t> (a, 0, 0); return 0; };
    transport.slots[14] = [] (Args& a) -> uintptr_t { write<int32_t> (a, 0, 0); write<int32_t> (a, 1, 0); return 0; };
    transport.slots[17] = [] (Args& a) -> uintptr_t { write<int32_t> (a, 0, 0); write<int64_t> (a, 1, 0); return 0; };
}

int32_t Instance::initialize()
{
    if (! valid())
        return -1;

    // The plug-in receives the controller's first facet as its host context.
    const int32_t initialized = mEffect->Initialize (mController->facets.front().get());

    if (initialized != 0)
        return initialized;

    mInitialized = true;

    // The processing context: one pointer-sized field per declared field.
    mContext.assign (16, nullptr);
    mPrivateBlocks.clear();
    mPrivateBlocks.reserve (16);

    for (const auto& field : mComponent->fields)
    {
        const auto w = words (field);

        if (w.size() < 2)
            continue;

        // A field such as "PrivateData 4 8 0" gives the words PrivateData, 4, 8, 0, so index 4
        // gets a zeroed block of 8 bytes.
        const int index = std::stoi (w[1]);

        if (index < 0 || index >= (int) mContext.size())
            continue;

        if (w[0] == "PrivateData" || w[0] == "DataInPort" || w[0] == "SideChainIn" || w[0] == "Meters")
        {
            // Only private data and data-in ports take a size from the third word. Side-chain and
            // meter fields and fields without a size get 8 bytes, and every block has at least 8
            // bytes, which covers the 8-byte packet copy in process.
            const size_t size = (w[0] == "PrivateData" || w[0] == "DataInPort") && w.size() > 2 ? (size_t) std::stoul (w[2]) : 8;
            mPrivateBlocks.emplace_back (std::max<size_t> (size, 8), 0);
            mContext[(size_t) index] = mPrivateBlocks.back().data();

            // Only private-data blocks are handed to the effect to prepare, with the size as
            // declared rather than the 8-byte minimum.
            if (w[0] == "PrivateData")
                mEffect->PrepareFieldBlock (index, mPrivateBlocks.back().data(), (uint32_t) size);
        }
    }

    return 0;
}

int32_t Instance::uninitialize()
{
    // The flag is cleared even when no effect exists, so process stops calling the procedure from
    // this point.
    mInitialized = false;
    return mEffect != nullptr ? mEffect->Uninitialize() : -1;
}

int32_t Instance::count()
{
    // The -1 stays when the plug-in writes nothing, so an unset count shows up as negative.
    int32_t n = -1;
    mEffect->CountParameters (&n);
    return n;
}

std::string Instance::idAt (int32_t index)
{
    HostString s;
    mEffect->FetchParameterIDAt (index, &s);
    return s.str();
}

std::string Instance::name (const std::string& id)
{
    HostString s;
    mEffect->FetchParameterName (id.c_str(), &s);
    return s.str();
}

double Instance::value (const std::string& id)
{
    // As with count, -1 is left when the plug-in writes no value.
    double v = -1.0;
    mEffect->FetchParameterNormalized (id.c_str(), &v);
    return v;
}

double Instance::defaultValue (const std::string& id)
{
    double v = -1.0;
    mEffect->FetchParameterDefault (id.c_str(), &v);
    return v;
}

std::string Instance::text (const std::string& id, double v, int32_t limit)
{
    HostString s;
    mEffect->FormatParameterValue (id.c_str(), v, &s, limit);
    return s.str();
}

int32_t Instance::parse (const std::string& id, const std::string& text, double* v)
{
    const HostString s (text);
    return mEffect->ParseParameterText (id.c_str(), v, s);
}

int32_t Instance::apply (const std::string& id, double v)
{
    return mEffect->ApplyParameterNormalized (id.c_str(), v, 0);
}

//==============================================================================
int32_t Instance::fillChunk (uint32_t chunkID, std::vector<uint8_t>& record)
{
    uint32_t size = 0;
    const int32_t measured = mEffect->MeasureChunk (chunkID, &size);

    if (measured != 0)
        return measured;

    // Room past the measured size shows whether the plug-in stays inside it.
    record.assign (sizeof (ChunkHeader) + size + 16, 0xEE);
    auto* header = reinterpret_cast<ChunkHeader*> (record.data());
    header->chunkID = chunkID;
    const int32_t filled = mEffect->FillChunk (chunkID, header);

    // The record is trimmed to the size the plug-in reports only on success and when that size
    // lies between 0 and the measured size; otherwise the full padded buffer is kept for
    // inspection.
    if (filled == 0 && header->size >= 0 && (uint32_t) header->size <= size)
        record.resize (sizeof (ChunkHeader) + (size_t) header->size);

    return filled;
}

int32_t Instance::setChunk (uint32_t chunkID, const std::vector<uint8_t>& record)
{
    return mEffect->SetChunk (chunkID, reinterpret_cast<const ChunkHeader*> (record.data()));
}

std::vector<uint8_t> Instance::makeChunk (uint32_t chunkID, const std::vector<uint8_t>& data)
{
    // The header is zeroed and then given the size and ID, with the data copied directly after it.
    std::vector<uint8_t> record (sizeof (ChunkHeader) + data.size(), 0);
    auto* header = reinterpret_cast<ChunkHeader*> (record.data());
    header->size = (int32_t) data.size();
    header->chunkID = chunkID;
    std::copy (data.begin(), data.end(), record.begin() + sizeof (ChunkHeader));
    return record;
}

std::vector<uint8_t> Instance::chunkData (const std::vector<uint8_t>& record)
{
    // A record shorter than a header yields no data.
    if (record.size() < sizeof (ChunkHeader))
        return {};

    return { record.begin() + sizeof (ChunkHeader), record.end() };
}

//==============================================================================
void Instance::process (std::vector<std::vector<float>>& channels, int blockSize)
{
    ProcessProc proc = nullptr;

    // An entry in the native-procedure list wins over the pointer property for the native process
    // procedure.
    if (! mComponent->nativeProcs.empty())
        proc = reinterpret_cast<ProcessProc> (const_cast<void*> (mComponent->nativeProcs.front()));
    else if (auto found = mComponent->pointerProperties.find (kNativeProcessProcProperty); found != mComponent->pointerProperties.end())
        proc = reinterpret_cast<ProcessProc> (const_cast<void*> (found->second));

    if (proc == nullptr || ! mInitialized || channels.empty())
        return;

    // All channels are taken to have the length of the first one.
    const size_t frames = channels.front().size();
    std::vector<std::vector<float>> output (channels.size(), std::vector<float> ((size_t) blockSize));
    std::vector<float*> inputs (channels.size()), outputs (channels.size());
    int32_t blockFrames = 0;

    for (const auto& field : mComponent->fields)
    {
        const auto w = words (field);
        const int index = w.size() > 1 ? std::stoi (w[1]) : -1;

        if (index < 0 || index >= (int) mContext.size())
            continue;

        // Input and output fields get the per-channel pointer arrays, and the length field gets
        // blockFrames. These are refreshed before each block, so the addresses stay fixed across
        // the loop.
        if (w[0] == "AudioIn")                mContext[(size_t) index] = inputs.data();
        else if (w[0] == "AudioOut")          mContext[(size_t) index] = outputs.data();
        else if (w[0] == "AudioBufferLength") mContext[(size_t) index] = &blockFrames;
    }

    for (size_t start = 0; start < frames; start += (size_t) blockSize)
    {
        // For example, 1000 frames with a block size of 256 give blocks of 256, 256, 256 and 232
        // frames.
        blockFrames = (int32_t) std::min (frames - start, (size_t) blockSize);

        // Packets posted since the last block arrive in their data ports.
        mEffect->SendPendingPackets();

        for (const auto& field : mComponent->fields)
        {
            const auto w = words (field);

            if (w[0] != "DataInPort")
                continue;

            const int index = std::stoi (w[1]);
            const auto packet = packets.find (index);

            // At most 8 bytes of the latest packet for that port are copied in, and the packet
            // stays stored, so the same value is written again on each later block.
            if (packet != packets.end() && mContext[(size_t) index] != nullptr)
                std::memcpy (mContext[(size_t) index], packet->second.data(), std::min<size_t> (packet->second.size(), 8));
        }

        for (size_t c = 0; c < channels.size(); ++c)
        {
            inputs[c] = channels[c].data() + start;
            // Output goes to scratch buffers of one block, so the plug-in writes into separate
            // memory even when it reads the inputs in place.
            outputs[c] = output[c].data();
        }

        void* const instances[] = { mContext.data() };
        // The procedure gets an array of one instance, whose only entry is the context.
        proc (instances, instances + 1);

        for (size_t c = 0; c < channels.size(); ++c)
            std::copy (output[c].begin(), output[c].begin() + blockFrames, channels[c].begin() + (long) start);
    }
}

//==============================================================================
bool Instance::openEditor()
{
    // A second call while a GUI is open succeeds without creating anything.
    if (mGUI != nullptr)
        return true;

    // The handler is installed before the display opens, so errors from this host's own requests
    // are ignored as well.
    XSetErrorHandler (ignoreXErrors);
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    mDisplay = display;
    mWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 700, 0, 0, 0);
    XMapWindow (display, mWindow);
    // XSync waits until the server has created and mapped the window before its ID is handed to
    // the plug-in.
    XSync (display, False);

    mViewContainer = &mHost.makeViewContainer();
    Facet& container = *mViewContainer->facets.front();
    // The container reports a native view and hands out the X window ID as the parent, and it
    // records every size request it receives.
    container.slots[3] = [] (Args&) -> uintptr_t { return (uintptr_t) kViewContainerKindNative; };
    container.slots[4] = [this] (Args&) -> uintptr_t { return (uintptr_t) mWindow; };
    container.slots[6] = [this] (Args& a) -> uintptr_t {
        if (auto* size = a.ptr<const ViewSize> (0))
            viewSizeRequests.push_back (*size);
        return 0;
    };

    mGuiController = std::make_unique<ControllerUnknown> (*mController, mEffect);

    // The GUI's creation function also comes from the description.
    for (const auto& effect : mHost.description().effects)
        for (const auto& creator : effect.creators)
            if (creator.second == 1 && mGUI == nullptr)
            {
                auto* made = static_cast<PluginUnknown*> (reinterpret_cast<CreateProc> (const_cast<void*> (creator.first))());
                void* iface = nullptr;

                if (made != nullptr && made->QueryInterface (&ids::effectGUI, &iface) == 0)
                    mGUI = static_cast<EffectGUI*> (iface);
            }

    if (mGUI == nullptr)
        return false;

    // The GUI gets the wrapper rather than the bare controller, so it can reach the parameters
    // interface through the controller.
    if (mGUI->Initialize (mGuiController.get()) != 0)
        return false;

    return mGUI->BindViewContainer (mViewContainer->facets.front().get()) == 0;
}

void Instance::closeEditor()
{
    if (mGUI != nullptr)
    {
        // The GUI is detached from the container before it is uninitialised and released, and the
        // window is destroyed only after that.
        mGUI->BindViewContainer (nullptr);
        mGUI->Uninitialize();
        mGUI->Release();
        mGUI = nullptr;
    }

    if (mDisplay != nullptr)
    {
        auto* display = static_cast<Display*> (mDisplay);
        XDestroyWindow (display, mWindow);
        XCloseDisplay (display);
        mDisplay = nullptr;
        // Clearing the display and window lets openEditor start over and makes a second close do
        // nothing.
        mWindow = 0;
    }
}
} // namespace aaxhost
