// Drives one effect instance of a described plug-in the way an AAX host does:
// creates its objects through the registered creation functions, gives them a
// controller (with transport and automation delegate) that answers and records,
// applies the parameter value requests back, runs the registered process
// procedure on audio, delivers posted packets to the data ports, and mounts the
// GUI in an X11 window.
#pragma once

#include "Host.h"
#include "PluginInterfaces.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace aaxhost
{
// A host's string object, handed to the plug-in or filled by it. Its text lies
// in a heap block of exactly its bytes and terminator, so that AddressSanitizer
// reports any access past them. Made from a null text it stands for a host
// object that hands out no text at all; the plug-in's null writes an empty one.
class HostString : public PluginString
{
public:
    HostString()                                    { ReplaceText (""); }
    explicit HostString (const char* text)          { if (text != nullptr) ReplaceText (text); }
    explicit HostString (const std::string& text)   { ReplaceText (text.c_str()); }

    uint32_t TextLength() const override            { return mText != nullptr ? (uint32_t) std::strlen (mText.get()) : 0; }
    uint32_t LengthLimit() const override           { return 0xFFFFFFFEu; }
    const char* TextPointer() const override        { return mText.get(); }
    PluginString& AssignText (const char* text) override { ReplaceText (text); return *this; }
    PluginString& AssignFrom (const PluginString& other) override { ReplaceText (other.TextPointer()); return *this; }

    void ReplaceText (const char* text) override
    {
        if (text == nullptr)
            text = "";

        const size_t size = std::strlen (text) + 1;
        std::unique_ptr<char[]> copy (new char[size]);
        std::memcpy (copy.get(), text, size);
        mText = std::move (copy);
    }

    std::string str() const { return mText != nullptr ? mText.get() : ""; }

private:
    std::unique_ptr<char[]> mText;
};

struct InstanceSettings
{
    float sampleRate = 48000.0f;
    int32_t inputFormat = 0x00010002;    // stereo
    int32_t outputFormat = 0x00010002;
    bool applyValueRequests = true;       // the automation delegate applies requests back at once
    bool audioSuite = false;              // the controller says the effect runs offline (AudioSuite)
    uint8_t trueByte = 1;                 // the byte this host writes for a true boolean
};

class Instance
{
public:
    // Creates the effect through the effect's creation function of kind 0 and
    // picks the component whose stem formats match the settings.
    Instance (Host& host, const EffectRecord& effect, InstanceSettings settings = {});
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool valid() const { return mEffect != nullptr && mComponent != nullptr; }
    EffectParameters& fx() { return *mEffect; }

    int32_t initialize();
    int32_t uninitialize();

    // Parameters, by identifier.
    int32_t count();
    std::string idAt (int32_t index);
    std::string name (const std::string& id);
    double value (const std::string& id);
    double defaultValue (const std::string& id);
    std::string text (const std::string& id, double value, int32_t limit = 32);
    int32_t parse (const std::string& id, const std::string& text, double* value);
    int32_t apply (const std::string& id, double value);

    // Chunks: measures and fills one; the result is the whole record (header and data).
    int32_t fillChunk (uint32_t chunkID, std::vector<uint8_t>& record);
    int32_t setChunk (uint32_t chunkID, const std::vector<uint8_t>& record);
    static std::vector<uint8_t> makeChunk (uint32_t chunkID, const std::vector<uint8_t>& data);
    static std::vector<uint8_t> chunkData (const std::vector<uint8_t>& record);

    // Processes the channels in place through the registered process procedure,
    // in blocks of at most blockSize frames; pending packets are sent before each block.
    void process (std::vector<std::vector<float>>& channels, int blockSize = 512);

    // The last packet posted to each field.
    std::map<int32_t, std::vector<uint8_t>> packets;
    std::vector<std::string> automation;   // what parameters told the automation delegate
    std::vector<ViewSize> viewSizeRequests;
    std::vector<uint32_t> notifications;

    // GUI: created, initialised and mounted in a new X11 window; false without a display.
    bool openEditor();
    void closeEditor();
    EffectGUI* gui() { return mGUI; }
    unsigned long window() const { return mWindow; }
    void* display() const { return mDisplay; }

    Entity& controller() { return *mController; }

private:
    struct ControllerUnknown;

    void installControllerHandlers();
    void* controllerFor (bool forGUI);

    Host& mHost;
    InstanceSettings mSettings;
    const ComponentRecord* mComponent = nullptr;
    EffectParameters* mEffect = nullptr;
    EffectGUI* mGUI = nullptr;
    Entity* mController = nullptr;
    Entity* mViewContainer = nullptr;
    std::unique_ptr<ControllerUnknown> mGuiController;
    bool mInitialized = false;

    std::vector<std::vector<uint8_t>> mPrivateBlocks;
    std::vector<void*> mContext;
    void* mDisplay = nullptr;
    unsigned long mWindow = 0;
};
} // namespace aaxhost
