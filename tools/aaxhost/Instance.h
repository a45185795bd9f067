// Drives one effect instance of a described plug-in the way an AAX host does:
// creates its objects through the registered creation functions, gives them a
// controller (with transport and automation delegate) that answers and records,
// applies the parameter value requests back, runs the registered process
// procedure on audio, delivers posted packets to the data ports, and mounts the
// GUI in an X11 window.
#pragma once

#include "Host.h"
#include "PluginInterfaces.h"

#include <string>
#include <vector>

namespace aaxhost
{
// A string the plug-in fills.
class HostString : public PluginString
{
public:
    HostString() = default;
    explicit HostString (std::string text) : mText (std::move (text)) {}

    uint32_t TextLength() const override            { return (uint32_t) mText.size(); }
    uint32_t LengthLimit() const override           { return 0xFFFFFFFEu; }
    const char* TextPointer() const override        { return mText.c_str(); }
    void ReplaceText (const char* text) override    { mText = text != nullptr ? text : ""; }
    PluginString& AssignText (const char* text) override { ReplaceText (text); return *this; }
    PluginString& AssignFrom (const PluginString& other) override { ReplaceText (other.TextPointer()); return *this; }

    const std::string& str() const { return mText; }

private:
    std::string mText;
};

struct InstanceSettings
{
    float sampleRate = 48000.0f;
    int32_t inputFormat = 0x00010002;    // stereo
    int32_t outputFormat = 0x00010002;
    bool applyValueRequests = true;       // the automation delegate applies requests back at once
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
