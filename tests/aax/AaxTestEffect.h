#pragma once

#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AaxTestDelegate.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

// An effect with float parameters and a recording automation delegate that
// applies every value request back, as a host does; no host controller.
class TestEffect : public AAX_CEffectParameters
{
public:
    RecordingAutomationDelegate host;

    TestEffect (std::initializer_list<std::pair<const char*, float>> parameters)
    {
        host.applyRequest = [this] (AAX_CParamID id, double value)
        {
            static_cast<AAX_IACFEffectParameters*> (this)->ApplyParameterNormalized (id, value, AAX_eUpdateSource_Unspecified);
        };

        mParameterManager.AssignDelegate (&host);

        for (const auto& p : parameters)
            mParameterManager.AppendParameter (new AAX_CParameter<float> (p.first, AAX_CString (p.first), p.second,
                                                                          AAX_CLinearTaperDelegate<float, 0>(),
                                                                          AAX_CNumberDisplayDelegate<float, 3>(), true));

        ExcludeParameterFromChunk (cDefaultMasterBypassID);
        host.calls.clear();
    }

    ~TestEffect() override
    {
        mParameterManager.DeleteAll(); // while the delegate still exists
    }

    AAX_IEffectParameters& iface() { return *this; }

    double value (const char* id)
    {
        double v = -1.0;
        iface().FetchParameterNormalized (id, &v);
        return v;
    }

    AAX_CParameterRoster& roster() { return mParameterManager; }
    void setChangeCount (int32_t count) { mNumPlugInChanges = count; }
    AAX_CPacketDispatcher& dispatcher() { return mPacketDispatcher; }
};

// A chunk record in host memory.
struct ChunkBuffer
{
    std::vector<uint8_t> bytes;

    explicit ChunkBuffer (size_t dataSize) : bytes (offsetof (AAX_SPlugInChunk, fData) + dataSize + 8, 0xEE) {}

    static ChunkBuffer withData (const std::vector<uint8_t>& data, AAX_CTypeID id = 0x656C636B)
    {
        ChunkBuffer buffer (data.size());
        buffer.record()->fSize = (int32_t) data.size();
        buffer.record()->fVersion = 0;
        buffer.record()->fChunkID = id;
        std::memcpy (buffer.record()->fData, data.data(), data.size());
        return buffer;
    }

    AAX_SPlugInChunk* record() { return reinterpret_cast<AAX_SPlugInChunk*> (bytes.data()); }

    std::vector<uint8_t> data() { return { bytes.begin() + 56, bytes.begin() + 56 + record()->fSize }; }
};
