#pragma once

#include "AAX.h"
#include "AAX_Errors.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AAX_COwnerLock;
class AAX_IController;
class AAX_IEffectParameters;

// The bytes posted to one private-data field of the processing context.
struct AAX_CFieldPayload
{
    int32_t fieldIndex = 0;
    bool dirty = true;
    int32_t byteCount = 0;
    std::vector<uint8_t> bytes = std::vector<uint8_t> (8, 0);
};

// Rebuilds a payload from the current state of a parameter.
class AAX_IPacketHandler
{
public:
    virtual ~AAX_IPacketHandler() = default;
    virtual AAX_IPacketHandler* MakeCopy() const = 0;
    virtual AAX_Result Invoke (AAX_CParamID identifier, AAX_CFieldPayload* payload) const = 0;
};

// A handler that calls one of two member callbacks of its owner.
template <typename TOwner>
class AAX_CPacketHandler : public AAX_IPacketHandler
{
public:
    using PacketCallback = AAX_Result (TOwner::*) (AAX_CFieldPayload*);
    using IdentifiedPacketCallback = AAX_Result (TOwner::*) (AAX_CParamID, AAX_CFieldPayload*);

    AAX_CPacketHandler (TOwner* owner, PacketCallback callback, IdentifiedPacketCallback identifiedCallback)
        : mOwner (owner), mCallback (callback), mIdentifiedCallback (identifiedCallback) {}

    AAX_IPacketHandler* MakeCopy() const override { return new AAX_CPacketHandler (*this); }

    AAX_Result Invoke (AAX_CParamID identifier, AAX_CFieldPayload* payload) const override
    {
        if (mOwner != nullptr && mIdentifiedCallback != nullptr)
            return (mOwner->*mIdentifiedCallback) (identifier, payload);

        if (mOwner != nullptr && mCallback != nullptr)
            return (mOwner->*mCallback) (payload);

        return AAX_ERROR_NULL_OBJECT;
    }

private:
    TOwner* mOwner;
    PacketCallback mCallback;
    IdentifiedPacketCallback mIdentifiedCallback;
};

// Keeps one payload per field index and the registrations that fill them;
// marks payloads changed when their parameters change and posts the changed
// ones to the host when it asks for pending packets. All of it runs under
// the dispatcher's owner lock.
class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher();
    ~AAX_CPacketDispatcher();

    AAX_CPacketDispatcher (const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator= (const AAX_CPacketDispatcher&) = delete;

    void AssignController (AAX_IController* controller);
    void AssignOwner (AAX_IEffectParameters* owner);

    AAX_Result EnrollPacket (AAX_CParamID identifier, AAX_CFieldIndex fieldIndex, const AAX_IPacketHandler& handler);
    AAX_Result MarkChanged (AAX_CParamID identifier);
    AAX_Result FlushPackets();
    AAX_Result PackParameterValue (AAX_CParamID identifier, AAX_CFieldPayload* payload);

    // JUCE's name: enrols a parameter whose packet is its own value.
    AAX_Result RegisterPacket (AAX_CParamID identifier, AAX_CFieldIndex fieldIndex);

private:
    std::map<int32_t, AAX_CFieldPayload*> mPayloadsByField;
    std::multimap<std::string, std::pair<AAX_CFieldPayload*, AAX_IPacketHandler*>> mRegistrations;
    AAX_IController* mControllerIface = nullptr;
    AAX_IEffectParameters* mOwnerEffect = nullptr;
    AAX_COwnerLock* mLock = nullptr;
};
