#pragma once

#include "AAX_CEffectParameters.h"
#include "AAX_Enums.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AaxTestDelegate.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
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

// A host's string object: its text in a heap block of exactly its bytes and
// the terminator, so that AddressSanitizer reports any read past them; a null
// text stands for a host object that hands out no text at all.
class ExactHostText : public AAX_IString
{
public:
    ExactHostText (const char* text) { ReplaceText (text); }
    ExactHostText (const std::string& text) { ReplaceText (text.c_str()); }

    uint32_t TextLength() const override          { return mText != nullptr ? (uint32_t) std::strlen (mText.get()) : 0; }
    uint32_t LengthLimit() const override         { return 0xFFFFFFFEu; }
    const char* TextPointer() const override      { return mText.get(); }
    AAX_IString& AssignText (const char* text) override { ReplaceText (text); return *this; }
    AAX_IString& AssignFrom (const AAX_IString& other) override { ReplaceText (other.TextPointer()); return *this; }

    void ReplaceText (const char* text) override
    {
        mText.reset();

        if (text != nullptr)
        {
            const size_t size = std::strlen (text) + 1;
            mText.reset (new char[size]);
            std::memcpy (mText.get(), text, size);
        }
    }

private:
    std::unique_ptr<char[]> mText;
};

// A TestEffect whose operations under JUCE's names record what reaches them,
// as JUCE's processor would receive it, and then answer as the base does.
class HookedEffect : public TestEffect
{
public:
    using TestEffect::TestEffect;

    struct Notification
    {
        AAX_CTypeID type;
        uint32_t size;
        bool hasData;
        std::vector<uint8_t> bytes;   // the record's bytes; for a track name, its text
    };

    struct Hook
    {
        std::string operation;
        std::string identifier;
        bool hasValue = false;
        double value = 0.0;
        bool hasText = false;
        std::string text;
    };

    std::vector<Notification> notifications;
    mutable std::vector<Hook> hooks;

    // The hooks as "<operation> <identifier> [<value>] [<text>]".
    std::vector<std::string> hookLines() const
    {
        std::vector<std::string> lines;

        for (const auto& h : hooks)
            lines.push_back (h.operation + " " + h.identifier + (h.hasValue ? " " + RecordingAutomationDelegate::text (h.value) : "")
                             + (h.hasText ? " " + h.text : ""));

        return lines;
    }

    AAX_Result NotificationReceived (AAX_CTypeID type, const void* data, uint32_t size) override
    {
        Notification heard { type, size, data != nullptr, {} };

        if (data != nullptr && type == AAX_eNotificationEvent_TrackNameChanged)
        {
            // A string object without a text counts as no data.
            const char* name = static_cast<const AAX_IString*> (data)->TextPointer();
            heard.hasData = name != nullptr;

            if (name != nullptr)
                heard.bytes.assign (name, name + std::strlen (name));
        }
        else if (data != nullptr)
        {
            const auto* bytes = static_cast<const uint8_t*> (data);
            heard.bytes.assign (bytes, bytes + size);
        }

        notifications.push_back (std::move (heard));
        return TestEffect::NotificationReceived (type, data, size);
    }

    AAX_Result GetParameterNormalizedValue (AAX_CParamID id, double* out) const override
    {
        hook ("fetch", id);
        return TestEffect::GetParameterNormalizedValue (id, out);
    }

    AAX_Result UpdateParameterNormalizedValue (AAX_CParamID id, double value, AAX_EUpdateSource source) override
    {
        hook ("apply", id, &value);
        return TestEffect::UpdateParameterNormalizedValue (id, value, source);
    }

    AAX_Result SetParameterNormalizedValue (AAX_CParamID id, double value) override
    {
        hook ("request", id, &value);
        return TestEffect::SetParameterNormalizedValue (id, value);
    }

    AAX_Result SetParameterNormalizedRelative (AAX_CParamID id, double delta) override
    {
        hook ("delta", id, &delta);
        return TestEffect::SetParameterNormalizedRelative (id, delta);
    }

    AAX_Result GetParameterStringFromValue (AAX_CParamID id, double value, AAX_IString* out, int32_t limit) const override
    {
        hook ("format", id, &value);
        return TestEffect::GetParameterStringFromValue (id, value, out, limit);
    }

    AAX_Result GetParameterValueFromString (AAX_CParamID id, double* out, const AAX_IString& text) const override
    {
        hook ("parse", id, nullptr, &text);
        return TestEffect::GetParameterValueFromString (id, out, text);
    }

private:
    void hook (const char* operation, AAX_CParamID id, const double* value = nullptr, const AAX_IString* text = nullptr) const
    {
        Hook h;
        h.operation = operation;
        h.identifier = id != nullptr ? id : "(null)";

        if (value != nullptr)
        {
            h.hasValue = true;
            h.value = *value;
        }

        if (text != nullptr)
        {
            h.hasText = true;
            h.text = text->TextPointer() != nullptr ? text->TextPointer() : "(no text)";
        }

        hooks.push_back (std::move (h));
    }
};

// A chunk record in host memory.
struct ChunkBuffer
{
    std::vector<uint8_t> bytes;

    // guardBytes of 0xEE follow the data: a write past it shows there. With
    // none, the heap block ends with the data and AddressSanitizer reports
    // every read past it.
    explicit ChunkBuffer (size_t dataSize, size_t guardBytes = 8)
        : bytes (offsetof (AAX_SPlugInChunk, fData) + dataSize + guardBytes, 0xEE) {}

    static ChunkBuffer withData (const std::vector<uint8_t>& data, AAX_CTypeID id = 0x656C636B, size_t guardBytes = 8)
    {
        ChunkBuffer buffer (data.size(), guardBytes);
        buffer.record()->fSize = (int32_t) data.size();
        buffer.record()->fVersion = 0;
        buffer.record()->fChunkID = id;
        std::memcpy (buffer.record()->fData, data.data(), data.size());
        return buffer;
    }

    AAX_SPlugInChunk* record() { return reinterpret_cast<AAX_SPlugInChunk*> (bytes.data()); }

    std::vector<uint8_t> data() { return { bytes.begin() + 56, bytes.begin() + 56 + record()->fSize }; }
};
