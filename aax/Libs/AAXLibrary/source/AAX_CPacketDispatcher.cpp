/*
 * Sends parameter data to the host controller in per-field packets. EnrollPacket maps an
 * identifier to a shared payload for its field index plus its own copy of a packing handler.
 * MarkChanged flags the payloads of an identifier as dirty. FlushPackets has each dirty payload
 * filled by its handler and posts it. Every method takes mLock, and AssignController and
 * AssignOwner must have run before anything can be posted or packed.
 */
#include "AAX_CPacketDispatcher.h"

#include "AAX_COwnerLock.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_IParameter.h"

#include <cstring>

AAX_CPacketDispatcher::AAX_CPacketDispatcher()
{
    AAX_COwnerLock::Create (mLock);
}

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    {
        AAX_StLock_Guard guard (mLock);

        // Payloads are owned by mPayloadsByField and may be shared by several registrations, so
        // they are deleted here once; each registration owns only its handler copy.
        for (auto& entry : mPayloadsByField)
            delete entry.second;

        for (auto& entry : mRegistrations)
            delete entry.second.second;

        mPayloadsByField.clear();
        mRegistrations.clear();
    }

    AAX_COwnerLock::Destroy (mLock);
}

void AAX_CPacketDispatcher::AssignController (AAX_IController* controller)
{
    AAX_StLock_Guard guard (mLock);
    mControllerIface = controller;
}

void AAX_CPacketDispatcher::AssignOwner (AAX_IEffectParameters* owner)
{
    AAX_StLock_Guard guard (mLock);
    mOwnerEffect = owner;
}

AAX_Result AAX_CPacketDispatcher::EnrollPacket (AAX_CParamID identifier, AAX_CFieldIndex fieldIndex,
                                                const AAX_IPacketHandler& handler)
{
    AAX_StLock_Guard guard (mLock);

    // operator[] inserts a null entry for a new field, so one payload is made per field index and
    // every identifier enrolled on that field shares it.
    auto& payload = mPayloadsByField[fieldIndex];

    if (payload == nullptr)
    {
        payload = new AAX_CFieldPayload();
        payload->fieldIndex = fieldIndex;
    }

    // A null identifier is stored as an empty string; the stored handler is the copy returned by
    // MakeCopy, which the destructor deletes.
    mRegistrations.emplace (identifier != nullptr ? identifier : "",
                            std::make_pair (payload, handler.MakeCopy()));
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID identifier, AAX_CFieldIndex fieldIndex)
{
    // The default handler packs the owner's current value of the parameter.
    const AAX_CPacketHandler<AAX_CPacketDispatcher> handler (this, nullptr, &AAX_CPacketDispatcher::PackParameterValue);
    return EnrollPacket (identifier, fieldIndex, handler);
}

AAX_Result AAX_CPacketDispatcher::MarkChanged (AAX_CParamID identifier)
{
    if (identifier == nullptr)
        return AAX_SUCCESS;

    AAX_StLock_Guard guard (mLock);
    // Sets dirty on every payload registered under this identifier; since payloads are shared per
    // field, this flags the field for all its identifiers.
    const auto range = mRegistrations.equal_range (identifier);

    for (auto it = range.first; it != range.second; ++it)
        it->second.first->dirty = true;

    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::FlushPackets()
{
    AAX_StLock_Guard guard (mLock);
    AAX_Result result = AAX_SUCCESS;

    // Without a controller there is nowhere to post; dirty payloads wait for one.
    if (mControllerIface == nullptr)
        return result;

    for (auto& entry : mRegistrations)
    {
        AAX_CFieldPayload* payload = entry.second.first;

        if (! payload->dirty)
            continue;

        // A failed pack sends nothing but still clears dirty below, so that change is dropped
        // rather than retried; result keeps only the last send's outcome.
        if (entry.second.second->Invoke (entry.first.c_str(), payload) == AAX_SUCCESS)
            result = mControllerIface->SendPacket (payload->fieldIndex, payload->bytes.data(),
                                                   (uint32_t) payload->byteCount);

        payload->dirty = false;
    }

    return result;
}

AAX_Result AAX_CPacketDispatcher::PackParameterValue (AAX_CParamID identifier, AAX_CFieldPayload* payload)
{
    AAX_StLock_Guard guard (mLock);
    AAX_IParameter* parameter = nullptr;

    if (mOwnerEffect == nullptr || payload == nullptr
        || mOwnerEffect->LookupParameter (identifier, &parameter) != AAX_SUCCESS || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool asBool = false;
    float asFloat = 0.0f;
    int32_t asInt = 0;
    double asDouble = 0.0;
    uint8_t value[8] = {};
    size_t size = 0;

    // Types are tried in this order and the first readable one wins: bool becomes a 4-byte word of
    // 1 or 0, float and int32 take 4 bytes, double 8. For example, a float 0.5 yields its 4 bytes
    // and byteCount 4.
    if (parameter->ReadAsBool (&asBool))
    {
        const uint32_t word = asBool ? 1u : 0u;
        std::memcpy (value, &word, size = 4);
    }
    else if (parameter->ReadAsFloat (&asFloat))   { std::memcpy (value, &asFloat, size = 4); }
    else if (parameter->ReadAsInt32 (&asInt))     { std::memcpy (value, &asInt, size = 4); }
    else if (parameter->ReadAsDouble (&asDouble)) { std::memcpy (value, &asDouble, size = 8); }
    else
        return AAX_ERROR_NULL_OBJECT;

    // The previous bytes are replaced, and byteCount always matches their new size.
    payload->bytes.assign (value, value + size);
    payload->byteCount = (int32_t) size;
    return AAX_SUCCESS;
}
