/*
 * Implements the base of an effect's parameter side. The host's entry points check pointers,
 * finiteness and identifiers, then dispatch to virtual Get/Set/Update hooks. Parameters live in
 * mParameterManager, and values the host applies are marked for mPacketDispatcher and counted in
 * mNumPlugInChanges. Initialize must come first: it creates the host wrappers, wires them in, runs
 * EffectInit and excludes the bypass parameter from state. The controls chunk serialises each
 * non-excluded parameter through mControlsParser; GetChunk refuses data whose size differs from
 * the last measure, and SetChunk checks every value before writing any.
 */
#include "AAX_CEffectParameters.h"

#include "AAX_Assert.h"
#include "AAX_Enums.h"
#include "AAX_HostInput.h"
#include "AAX_TransportTypes.h"
#include "AAX_UIThread.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // This is the longest part of a short name that GetParameterNameOfLength splits into lines.
    // Characters past it are never looked at for the line choice.
    constexpr int32_t kMaxNameLineCharacters = 255;

    // Values the host hands over reach parameters and the processor only when
    // they are numbers.
    bool isUsable (double value) { return std::isfinite (value); }

    // Every parameter's normalised value lies in [0, 1]. JUCE's two-state
    // parameters store what they are given, and JUCE converts the value to a
    // float, which is undefined for a double beyond the float range.
    double clampUnit (double value)
    {
        if (value > 1.0) value = 1.0;
        if (value < 0.0) value = 0.0;
        return value; // NaN passes; the apply step refuses it
    }

    // A larger step moves any value in [0, 1] to the same end of the range.
    double clampDelta (double delta)
    {
        if (delta > 1.0) delta = 1.0;
        if (delta < -1.0) delta = -1.0;
        return delta;
    }

    // Size of the fixed record that JUCE's processor or this base reads from
    // a notification's data; 0 for the types whose data is no such record.
    uint32_t notificationRecordSize (AAX_CTypeID type)
    {
        switch (type)
        {
            case AAX_eNotificationEvent_TransportStateChanged: return sizeof (AAX_TransportStateInfo_V1);
            case AAX_eNotificationEvent_ASProcessingState:     return sizeof (AAX_EProcessingState);
            case kPreviewStateNotification:                    return sizeof (int32_t);
            default:                                           return 0;
        }
    }

    // The host's transport record with its boolean bytes made 0 or 1.
    AAX_TransportStateInfo_V1 transportStateOf (const void* data)
    {
        // Fields are copied one at a time from their offsets, so each boolean byte from the host
        // passes through AAX_BooleanOfHostByte. The caller has already made sure that size covers
        // the whole record.
        const auto* bytes = static_cast<const uint8_t*> (data);
        // Value-initialised, so padding and any field not copied below start at zero.
        AAX_TransportStateInfo_V1 state {};
        std::memcpy (&state.mTransportState, bytes + offsetof (AAX_TransportStateInfo_V1, mTransportState),
                     sizeof state.mTransportState);
        state.mIsRecording = AAX_BooleanOfHostByte (bytes + offsetof (AAX_TransportStateInfo_V1, mIsRecording));
        state.mIsRecordEnabled = AAX_BooleanOfHostByte (bytes + offsetof (AAX_TransportStateInfo_V1, mIsRecordEnabled));
        state.mIsLooping = AAX_BooleanOfHostByte (bytes + offsetof (AAX_TransportStateInfo_V1, mIsLooping));
        return state;
    }
}

// The do/while makes the macro act as one statement, even after an if without braces.
#define AAX_RETURN_IF_NULL(pointer) \
    do { if ((pointer) == nullptr) return AAX_ERROR_NULL_ARGUMENT; } while (false)

// JUCE's overrides hash the identifier without testing it, so one that is
// null or not UTF-8 never reaches them: it names no parameter, and the base
// answers it as it answers every unknown identifier.
#define AAX_DISPATCH_BY_IDENTIFIER(identifier, operation, ...) \
    (! AAX_IsReadableHostText (identifier) ? AAX_CEffectParameters::operation (__VA_ARGS__) : operation (__VA_ARGS__))

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    mChunkExcludedIDs.clear();

    // Parameters withdraw themselves from the automation delegate, so they go
    // before the host wrappers.
    mParameterManager.DeleteAll();
    ReleaseHostWrappers();
}

// All four interface versions are answered by the same object, with a reference added for the
// caller.
ACFRESULT AAX_CEffectParameters::AnswerQuery (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return kACFErrNoInterface;

    if (iid == kEffectParametersIID || iid == kEffectParametersV2IID
        || iid == kEffectParametersV3IID || iid == kEffectParametersV4IID)
    {
        auto* self = static_cast<AAX_IEffectParameters*> (this);
        *out = self;
        self->AddRef();
        return kACFNoError;
    }

    return CACFUnknown::AnswerQuery (iid, out);
}

void AAX_CEffectParameters::DestroySelf()
{
    // The derived processor may own windows and timers of the UI toolkit.
    AAX_RunOnUIThread ([this] { CACFUnknown::DestroySelf(); });
}

// The dispatcher and the manager are detached before the wrappers are deleted, so neither keeps a
// pointer to a freed wrapper. Since every pointer ends null, a second call deletes nothing.
void AAX_CEffectParameters::ReleaseHostWrappers()
{
    mPacketDispatcher.AssignController (nullptr);
    mParameterManager.AssignDelegate (nullptr);

    delete mControllerWrapper;
    mControllerWrapper = nullptr;
    delete mAutomationWrapper;
    mAutomationWrapper = nullptr;
    delete mTransportWrapper;
    mTransportWrapper = nullptr;
}

// A null identifier is never counted as excluded.
bool AAX_CEffectParameters::IsExcluded (AAX_CParamID identifier) const
{
    return identifier != nullptr && mChunkExcludedIDs.count (identifier) != 0;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::Initialize (IACFUnknown* controller)
{
    // A second Initialize starts from a clean state instead of leaking the
    // first one's wrappers and parameters.
    if (mControllerWrapper != nullptr || mAutomationWrapper != nullptr || mTransportWrapper != nullptr)
        Uninitialize();

    // Wrappers are made for any controller, including null, before EffectInit. This lets the
    // derived initialisation reach Controller() and Transport().
    mControllerWrapper = new AAX_VController (controller);
    mAutomationWrapper = new AAX_VAutomationDelegate (controller);
    mTransportWrapper = new AAX_VTransport (controller);

    // The delegate and the controller are assigned before EffectInit, so anything EffectInit does
    // through the manager or the dispatcher already sees them.
    mParameterManager.AssignDelegate (mAutomationWrapper);
    mPacketDispatcher.AssignController (mControllerWrapper);
    mPacketDispatcher.AssignOwner (this);

    const AAX_Result completed = EffectInit();

    // On failure the wrappers stay in place; the next Initialize finds them and calls Uninitialize
    // first.
    if (completed != AAX_SUCCESS)
        return completed;

    // Whatever FetchMasterBypassID reports is added to the excluded set, so a bypass parameter,
    // when present, is never written to or read from the chunk.
    AAX_CString bypassID;
    FetchMasterBypassID (&bypassID);
    mChunkExcludedIDs.insert (bypassID.TextPointer());

    int32_t count = 0;

    // A failed count is only traced, Initialize still reports success, and mNumChunkedParameters
    // keeps its earlier value.
    if (CountParameters (&count) != AAX_SUCCESS)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_ParameterCount,
                       "AAX_CEffectParameters::Initialize - error getting the number of parameters");
    }
    else if (count > 0)
    {
        // For example, 10 parameters with only the bypass excluded give 9. Every ID in the set
        // lowers the count, including one that matches no parameter, and this is how the result
        // can fall below 0.
        mNumChunkedParameters = count - (int32_t) mChunkExcludedIDs.size();

        if (mNumChunkedParameters < 0)
            AAX_ReportAssertion (AAX_AssertionSites::kTooManyExclusions, "mNumChunkedParameters >= 0");
    }

    return AAX_SUCCESS;
}

// Parameters are deleted before the wrappers, for the reason given in the destructor. The excluded
// IDs are kept, so a later Initialize adds to the same set.
AAX_Result AAX_CEffectParameters::Uninitialize()
{
    mParameterManager.DeleteAll();
    ReleaseHostWrappers();
    return AAX_SUCCESS;
}

// Checked here, before JUCE's override or the base reads any of it. What
// cannot be read safely is not passed on, and the host still hears 0: a
// notification asks for no answer.
AAX_Result AAX_CEffectParameters::AcceptNotification (AAX_CTypeID type, const void* data, uint32_t size)
{
    if (type == AAX_eNotificationEvent_TrackNameChanged)
    {
        // The data is the host's string object, whose size hosts report
        // differently: the object and its text are checked instead, and JUCE
        // reads a copy of the text that was checked.
        if (data == nullptr)
            return AAX_SUCCESS;

        const char* text = static_cast<const AAX_IString*> (data)->TextPointer();

        if (! AAX_IsReadableHostText (text))
            return AAX_SUCCESS;

        const AAX_CString name (text);
        // The size passed on is that of the local AAX_CString, not the size the host reported.
        return NotificationReceived (type, &name, sizeof name);
    }

    // A type with a fixed record is dropped when its data is null or shorter than the record, yet
    // the host still gets AAX_SUCCESS. A type with no record size passes through unchecked.
    const uint32_t needed = notificationRecordSize (type);

    if (needed > 0 && (data == nullptr || size < needed))
        return AAX_SUCCESS;

    // The rebuilt local record is handed on in place of the host's bytes, so the hook sees
    // booleans that are only 0 or 1.
    if (type == AAX_eNotificationEvent_TransportStateChanged)
    {
        const AAX_TransportStateInfo_V1 state = transportStateOf (data);
        return NotificationReceived (type, &state, sizeof state);
    }

    return NotificationReceived (type, data, size);
}

// By default only the preview-state notification has an effect: nonzero data turns the parameter
// with ID "PreviewID" on, and zero turns it off. Other types, and data that is null or short, are
// ignored.
AAX_Result AAX_CEffectParameters::NotificationReceived (AAX_CTypeID type, const void* data, uint32_t size)
{
    if (type == kPreviewStateNotification && data != nullptr && size >= notificationRecordSize (type))
    {
        // memcpy reads the int32 without relying on the alignment of the host's data.
        int32_t state = 0;
        std::memcpy (&state, data, sizeof state);

        if (auto* preview = mParameterManager.LookupByID ("PreviewID"))
            preview->WriteBool (state != 0);
    }

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::CountParameters (int32_t* out) const
{
    AAX_RETURN_IF_NULL (out);
    *out = mParameterManager.ParameterCount();
    return AAX_SUCCESS;
}

// The default bypass ID is reported only when a parameter with that ID exists; otherwise the
// output is set to empty text. Either way the result is success.
AAX_Result AAX_CEffectParameters::FetchMasterBypassID (AAX_IString* out) const
{
    AAX_RETURN_IF_NULL (out);
    const bool present = mParameterManager.LookupByID (cDefaultMasterBypassID) != nullptr;
    out->AssignFrom (AAX_CString (present ? cDefaultMasterBypassID : ""));
    return AAX_SUCCESS;
}

// The output is set to false before the lookup, so an unknown identifier leaves false rather than
// the caller's old value.
AAX_Result AAX_CEffectParameters::FetchParameterAutomatable (AAX_CParamID identifier, AAX_CBoolean* out) const
{
    AAX_RETURN_IF_NULL (out);
    *out = false;
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *out = parameter->CanAutomate();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterStepCount (AAX_CParamID identifier, int32_t* out) const
{
    AAX_RETURN_IF_NULL (out);
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // The step count is unsigned, and a count above INT32_MAX, such as 0x80000000, would turn
    // negative when cast. It is reported as overflow instead, with the output left untouched.
    const uint32_t steps = parameter->FetchStepCount();

    if (steps > (uint32_t) INT32_MAX)
        return AAX_ERROR_SIGNED_INT_OVERFLOW;

    *out = (int32_t) steps;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterName (AAX_CParamID identifier, AAX_IString* out) const
{
    AAX_RETURN_IF_NULL (out);
    return AAX_DISPATCH_BY_IDENTIFIER (identifier, GetParameterName, identifier, out);
}

// An unknown identifier gets empty text and still reports success.
AAX_Result AAX_CEffectParameters::GetParameterName (AAX_CParamID identifier, AAX_IString* out) const
{
    if (const auto* parameter = mParameterManager.LookupByID (identifier))
        out->AssignFrom (parameter->NameString());
    else
        out->AssignText ("");

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterNameFitting (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const
{
    if (out == nullptr)
        return AAX_ERROR_INVALID_STRING_CONVERSION;

    return AAX_DISPATCH_BY_IDENTIFIER (identifier, GetParameterNameOfLength, identifier, out, limit);
}

// Picks the longest line of the short name that fits within limit characters. For example,
// "Frequency\nFreq\nF" with limit 5 has lines of 9, 4 and 1 characters, so "Freq" is written. When
// no line fits, the first limit characters of the name are used instead.
AAX_Result AAX_CEffectParameters::GetParameterNameOfLength (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const
{
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
    {
        out->ReplaceText ("");
        return AAX_SUCCESS;
    }

    // Only the first 255 characters are split into lines, but the fallback below cuts from the
    // whole name.
    const std::string name = parameter->PickShortName (limit).TextPointer();
    const std::string head = name.substr (0, (size_t) kMaxNameLineCharacters);

    std::vector<std::string> lines;

    for (size_t start = 0; start < head.size();)
    {
        const size_t end = head.find ('\n', start);
        lines.push_back (head.substr (start, end == std::string::npos ? std::string::npos : end - start));

        if (end == std::string::npos)
            break;

        start = end + 1;
    }

    // best stays 0 when no non-empty line fits, and that selects the truncation fallback.
    size_t best = 0;

    for (const auto& line : lines)
    {
        // limit >= 0 is tested before the cast, so a negative limit never becomes a huge size_t.
        if (line.size() > best && limit >= 0 && line.size() <= (size_t) limit)
        {
            best = line.size();
            out->ReplaceText (line.c_str());
        }
    }

    // An empty name gives no lines and leaves the output as it was.
    if (best > 0 || lines.empty())
        return AAX_SUCCESS;

    // A limit of 0 or below gets empty text, because no character can fit.
    if (limit < 1)
        out->ReplaceText ("");
    else
        out->ReplaceText (name.substr (0, (size_t) limit).c_str());

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterDefault (AAX_CParamID identifier, double* out) const
{
    AAX_RETURN_IF_NULL (out);
    return AAX_DISPATCH_BY_IDENTIFIER (identifier, GetParameterDefaultNormalizedValue, identifier, out);
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue (AAX_CParamID identifier, double* out) const
{
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *out = parameter->FetchDefaultNormalized();
    return AAX_SUCCESS;
}

// The identifier is checked before the value, so an unknown identifier paired with NaN reports the
// identifier error. A finite default is passed on unclamped.
AAX_Result AAX_CEffectParameters::AssignParameterDefault (AAX_CParamID identifier, double normalized)
{
    auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    if (! isUsable (normalized))
        return AAX_ERROR_INVALID_ARGUMENT;

    parameter->AssignDefaultNormalized (normalized);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterKind (AAX_CParamID identifier, AAX_EParameterType* out) const
{
    AAX_RETURN_IF_NULL (out);
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *out = parameter->FetchKind();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterOrientation (AAX_CParamID identifier, AAX_EParameterOrientation* out) const
{
    AAX_RETURN_IF_NULL (out);
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *out = parameter->FetchOrientation();
    return AAX_SUCCESS;
}

// The manager's own pointer is handed out, and the output is null exactly when the identifier is
// unknown.
AAX_Result AAX_CEffectParameters::LookupParameter (AAX_CParamID identifier, AAX_IParameter** out)
{
    AAX_RETURN_IF_NULL (out);
    *out = mParameterManager.LookupByID (identifier);
    return *out == nullptr ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FindParameterPosition (AAX_CParamID identifier, int32_t* out) const
{
    AAX_RETURN_IF_NULL (out);
    *out = mParameterManager.PositionOf (identifier);
    return *out < 0 ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
}

// For an index outside the list, the output is set to empty text along with the error.
AAX_Result AAX_CEffectParameters::FetchParameterIDAt (int32_t index, AAX_IString* out) const
{
    AAX_RETURN_IF_NULL (out);

    if (const auto* parameter = mParameterManager.ParameterAt (index))
    {
        out->AssignText (parameter->IdentifierText());
        return AAX_SUCCESS;
    }

    out->AssignText ("");
    return AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::SpareQueryA (const void*, const void*, int32_t* out) const
{
    if (out != nullptr)
        *out = 0;

    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::ParseParameterText (AAX_CParamID identifier, double* out, const AAX_IString& text) const
{
    AAX_RETURN_IF_NULL (out);

    // JUCE and the base both read the host's text: only well-formed UTF-8
    // converts, and an unknown identifier is still named first. They read a
    // copy of the text that was checked, as a host's object may answer
    // differently when asked again.
    const char* hostText = text.TextPointer();

    if (! AAX_IsReadableHostText (hostText))
        return mParameterManager.LookupByID (identifier) == nullptr ? AAX_ERROR_INVALID_PARAMETER_ID
                                                                   : AAX_ERROR_INVALID_STRING_CONVERSION;

    const AAX_CString checked (hostText);
    return AAX_DISPATCH_BY_IDENTIFIER (identifier, GetParameterValueFromString, identifier, out, checked);
}

// The output changes only when the parameter converts the text. The converter reads its own copy
// of the given text.
AAX_Result AAX_CEffectParameters::GetParameterValueFromString (AAX_CParamID identifier, double* out, const AAX_IString& text) const
{
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    const AAX_CString copy (text.TextPointer());
    double value = 0.0;

    if (! parameter->NormalizedOfText (copy, &value))
        return AAX_ERROR_INVALID_STRING_CONVERSION;

    *out = value;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FormatParameterValue (AAX_CParamID identifier, double normalized, AAX_IString* out, int32_t limit) const
{
    AAX_RETURN_IF_NULL (out);

    // NaN and infinities are refused. Finite values outside [0, 1] are clamped, so 1.7 is
    // formatted as 1.0.
    if (! isUsable (normalized))
        return AAX_ERROR_INVALID_ARGUMENT;

    return AAX_DISPATCH_BY_IDENTIFIER (identifier, GetParameterStringFromValue, identifier, clampUnit (normalized), out, limit);
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue (AAX_CParamID identifier, double normalized, AAX_IString* out, int32_t limit) const
{
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    AAX_CString text;

    if (! parameter->TextOfNormalized (normalized, limit, &text))
        return AAX_ERROR_INVALID_STRING_CONVERSION;

    out->AssignFrom (text);
    return AAX_SUCCESS;
}

// Formats the parameter's current value straight from the parameter, with no derived hook in
// between.
AAX_Result AAX_CEffectParameters::FormatParameterCurrent (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const
{
    AAX_RETURN_IF_NULL (out);
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    AAX_CString text;
    parameter->DisplayText (limit, &text);
    out->AssignFrom (text);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchParameterNormalized (AAX_CParamID identifier, double* out) const
{
    AAX_RETURN_IF_NULL (out);
    return AAX_DISPATCH_BY_IDENTIFIER (identifier, GetParameterNormalizedValue, identifier, out);
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue (AAX_CParamID identifier, double* out) const
{
    const auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    *out = parameter->FetchNormalized();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::RequestParameterNormalized (AAX_CParamID identifier, double normalized)
{
    if (! isUsable (normalized))
        return AAX_ERROR_INVALID_ARGUMENT;

    // The value is clamped before the hook, so -0.2 reaches SetParameterNormalizedValue as 0.0.
    return AAX_DISPATCH_BY_IDENTIFIER (identifier, SetParameterNormalizedValue, identifier, clampUnit (normalized));
}

// This only hands the value to the parameter through AssignNormalized. It marks no packet and
// counts no change.
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue (AAX_CParamID identifier, double normalized)
{
    auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    parameter->AssignNormalized (normalized);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::RequestParameterDelta (AAX_CParamID identifier, double delta)
{
    if (! isUsable (delta))
        return AAX_ERROR_INVALID_ARGUMENT;

    // The delta is limited to [-1, 1] first, so 5.0 becomes 1.0. That delta then ends at 1.0 from
    // any current value once the sum is clamped.
    return AAX_DISPATCH_BY_IDENTIFIER (identifier, SetParameterNormalizedRelative, identifier, clampDelta (delta));
}

// The current value is read through the public path, so the identifier check and any override
// apply. For example, current 0.8 plus delta 0.3 requests 1.0, which the request path checks and
// clamps again.
AAX_Result AAX_CEffectParameters::SetParameterNormalizedRelative (AAX_CParamID identifier, double delta)
{
    double current = 0.0;
    const AAX_Result fetched = FetchParameterNormalized (identifier, &current);

    if (fetched != AAX_SUCCESS)
        return fetched;

    return RequestParameterNormalized (identifier, clampUnit (current + delta));
}

AAX_Result AAX_CEffectParameters::BeginParameterChange (AAX_CParamID identifier)
{
    auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    parameter->BeginChange();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::EndParameterChange (AAX_CParamID identifier)
{
    auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    parameter->EndChange();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ApplyParameterNormalized (AAX_CParamID identifier, double normalized, AAX_EUpdateSource source)
{
    if (! isUsable (normalized))
        return AAX_ERROR_INVALID_ARGUMENT;

    return AAX_DISPATCH_BY_IDENTIFIER (identifier, UpdateParameterNormalizedValue, identifier, clampUnit (normalized), source);
}

// The value is applied, and the identifier is marked so that the next SendPendingPackets carries
// it. A change is counted only when the value differs, and the result is the marking's result.
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue (AAX_CParamID identifier, double normalized, AAX_EUpdateSource)
{
    auto* parameter = mParameterManager.LookupByID (identifier);

    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    const double previous = parameter->FetchNormalized();
    parameter->ApplyNormalized (normalized);
    // The marking happens even when the value is unchanged, so the packet is still queued.
    const AAX_Result marked = mPacketDispatcher.MarkChanged (identifier);

    if (! (previous == normalized))
        ++mNumPlugInChanges; // an atomic increment wraps; the count is read without the sign

    return marked;
}

// Here the delta itself is not limited, but the sum is clamped: current 0.5 with delta -2 applies
// 0.0 through ApplyParameterNormalized.
AAX_Result AAX_CEffectParameters::ApplyParameterDelta (AAX_CParamID identifier, double delta, AAX_EUpdateSource source)
{
    if (! isUsable (delta))
        return AAX_ERROR_INVALID_ARGUMENT;

    double current = 0.0;
    const AAX_Result fetched = FetchParameterNormalized (identifier, &current);

    if (fetched != AAX_SUCCESS)
        return fetched;

    return ApplyParameterNormalized (identifier, clampUnit (current + delta), source);
}

// Sends what UpdateParameterNormalizedValue marked since the last flush.
AAX_Result AAX_CEffectParameters::SendPendingPackets()
{
    return mPacketDispatcher.FlushPackets();
}

// A null block is allowed only with size 0, which lets ResetFieldData call memset without its own
// null check.
AAX_Result AAX_CEffectParameters::PrepareFieldBlock (AAX_CFieldIndex field, void* block, uint32_t size) const
{
    if (block == nullptr && size > 0)
        return AAX_ERROR_NULL_ARGUMENT;

    return ResetFieldData (field, block, size);
}

AAX_Result AAX_CEffectParameters::ResetFieldData (AAX_CFieldIndex, void* block, uint32_t size) const
{
    if (size > 0)
        std::memset (block, 0, size);

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::FetchChangeCount (int32_t* out) const
{
    AAX_RETURN_IF_NULL (out);
    return GetNumberOfChanges (out);
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges (int32_t* out) const
{
    // Increments past the largest count (the base's and JUCE's own) wrap the
    // stored count; read without its sign bit it goes on from 0 instead of
    // turning negative, which a host would take for no count at all.
    *out = mNumPlugInChanges.load() & INT32_MAX;
    return AAX_SUCCESS;
}

// Each curve query forwards to a hook, and the base hooks report unimplemented.
AAX_Result AAX_CEffectParameters::EvaluateCurve (AAX_CTypeID curve, const float* in, uint32_t count, float* out) const
{
    return GetCurveData (curve, in, count, out);
}

AAX_Result AAX_CEffectParameters::GetCurveData (AAX_CTypeID, const float*, uint32_t, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::SpareQueryB (const void*, const void*, const void*, int32_t* out) const
{
    if (out != nullptr)
        *out = 0;

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchCurveMeterIDs (AAX_CTypeID curve, uint32_t* xMeter, uint32_t* yMeter) const
{
    return GetCurveDataMeterIds (curve, xMeter, yMeter);
}

AAX_Result AAX_CEffectParameters::GetCurveDataMeterIds (AAX_CTypeID, uint32_t*, uint32_t*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::FetchCurveRange (AAX_CTypeID curve, float* xMin, float* xMax, float* yMin, float* yMax) const
{
    return GetCurveDataDisplayRange (curve, xMin, xMax, yMin, yMax);
}

AAX_Result AAX_CEffectParameters::GetCurveDataDisplayRange (AAX_CTypeID, float*, float*, float*, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

// The host's table is wrapped only for this call. The hook runs only when the wrapper reports its
// first version; otherwise the call reports success with nothing filled.
AAX_Result AAX_CEffectParameters::FillPageTable (uint32_t a, uint32_t b, const void*, IACFUnknown* hostPageTable) const
{
    AAX_VPageTable table (hostPageTable);
    return table.HasFirstVersion() ? PageTableHook (a, b, &table) : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::PageTableHook (uint32_t, uint32_t, AAX_IPageTable*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

//==============================================================================
AAX_IController* AAX_CEffectParameters::Controller()             { return mControllerWrapper; }
const AAX_IController* AAX_CEffectParameters::Controller() const { return mControllerWrapper; }
AAX_ITransport* AAX_CEffectParameters::Transport()               { return mTransportWrapper; }
const AAX_ITransport* AAX_CEffectParameters::Transport() const   { return mTransportWrapper; }

// Null is ignored. An exclusion takes effect at once in BuildChunkData, SetChunk and
// CompareActiveChunk, but mNumChunkedParameters is computed only in Initialize.
void AAX_CEffectParameters::ExcludeParameterFromChunk (const char* identifier)
{
    if (identifier != nullptr)
        mChunkExcludedIDs.insert (identifier);
}

//==============================================================================
// The controls chunk.

AAX_Result AAX_CEffectParameters::CountChunks (int32_t* out) const
{
    AAX_RETURN_IF_NULL (out);
    return GetNumberOfChunks (out);
}

// There is always exactly one chunk, the controls chunk at index 0.
AAX_Result AAX_CEffectParameters::GetNumberOfChunks (int32_t* out) const
{
    *out = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FetchChunkID (int32_t index, AAX_CTypeID* out) const
{
    AAX_RETURN_IF_NULL (out);
    return GetChunkIDFromIndex (index, out);
}

// Any index but 0 clears the output and reports an error.
AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex (int32_t index, AAX_CTypeID* out) const
{
    if (index != 0)
    {
        *out = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }

    *out = kControlsChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::MeasureChunk (AAX_CTypeID chunkID, uint32_t* out) const
{
    AAX_RETURN_IF_NULL (out);
    return GetChunkSize (chunkID, out);
}

AAX_Result AAX_CEffectParameters::GetChunkSize (AAX_CTypeID chunkID, uint32_t* out) const
{
    // An unknown chunk ID sets the size to 0 along with the error.
    if (chunkID != kControlsChunkID)
    {
        *out = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }

    // The data is built from the current values, and its size is kept in mMeasuredChunkSize for
    // GetChunk to compare against. A negative measure is stored as well and reported as an error.
    BuildChunkData();
    const int32_t size = mControlsParser.MeasureChunkData();
    mMeasuredChunkSize = size;

    if (size < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    *out = (uint32_t) size;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::FillChunk (AAX_CTypeID chunkID, AAX_SPlugInChunk* record) const
{
    AAX_RETURN_IF_NULL (record);
    return GetChunk (chunkID, record);
}

AAX_Result AAX_CEffectParameters::GetChunk (AAX_CTypeID chunkID, AAX_SPlugInChunk* record) const
{
    if (chunkID != kControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;

    // The data is rebuilt rather than reused, so a value change since the measure that alters the
    // size, such as longer text, is refused.
    BuildChunkData();
    const int32_t size = mControlsParser.MeasureChunkData();

    // The host sized the record from the last measure; anything else would
    // write past its end.
    if (mMeasuredChunkSize == 0 || size != mMeasuredChunkSize)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    record->fVersion = mControlsParser.Version();
    // The name field is zeroed, and at most its size minus one characters are copied, so it always
    // ends in a NUL.
    std::memset (record->fName, 0, sizeof record->fName);
    std::strncpy (record->fName, kControlsChunkName, sizeof record->fName - 1);

    return mControlsParser.GetChunkData (record);
}

// Resets the parser and appends each non-excluded parameter under its identifier. The type is
// chosen by the first read that succeeds, in the order float, int32, bool, double, text. Floats
// are stored as doubles and bools as int32 0 or 1. A failed count leaves the parser empty.
void AAX_CEffectParameters::BuildChunkData() const
{
    mControlsParser.ResetItems();
    int32_t count = 0;

    if (CountParameters (&count) != AAX_SUCCESS)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_ParameterCount,
                       "AAX_CEffectParameters::BuildChunkData - error getting the number of parameters");
        return;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        const AAX_IParameter* parameter = mParameterManager.ParameterAt (i);

        if (parameter == nullptr)
        {
            AAX_ReportAssertion (AAX_AssertionSites::kChunkBuildMissing, "NULL != parameter");
            continue;
        }

        const AAX_CParamID identifier = parameter->IdentifierText();

        if (IsExcluded (identifier))
            continue;

        float asFloat = 0.0f;
        int32_t asInt = 0;
        bool asBool = false;
        double asDouble = 0.0;
        AAX_CString asText;

        // readChunkValue and CompareActiveChunk probe in this same order, so each parameter is
        // read back as the type it was written with. A parameter that no read accepts is left out.
        if (parameter->ReadAsFloat (&asFloat))        mControlsParser.AppendDouble (identifier, (double) asFloat);
        else if (parameter->ReadAsInt32 (&asInt))     mControlsParser.AppendInt32 (identifier, asInt);
        else if (parameter->ReadAsBool (&asBool))     mControlsParser.AppendInt32 (identifier, asBool ? 1 : 0);
        else if (parameter->ReadAsDouble (&asDouble)) mControlsParser.AppendDouble (identifier, asDouble);
        else if (parameter->ReadAsText (&asText))     mControlsParser.AppendText (identifier, asText);
    }
}

namespace
{
    // One value read from a chunk for one parameter, by the parameter's own type.
    struct ChunkValue
    {
        AAX_IParameter* parameter = nullptr;
        // type picks the Write call that SetChunk makes. number holds Float and Double values, and
        // integer holds Int32 and Bool values.
        enum { Float, Int32, Bool, Double, Text } type = Float;
        double number = 0.0;
        int32_t integer = 0;
        AAX_CString text;
    };

    // Reads the chunk's value for the parameter; false when the chunk has none
    // of the parameter's type.
    bool readChunkValue (const AAX_CChunkDataParser& parser, AAX_IParameter& parameter, ChunkValue& value)
    {
        // The asX locals only probe the parameter's type; the value itself comes from the parser.
        const AAX_CParamID identifier = parameter.IdentifierText();
        float asFloat = 0.0f;
        int32_t asInt = 0;
        bool asBool = false;
        double asDouble = 0.0;
        AAX_CString asText;

        value.parameter = &parameter;

        // A float parameter keeps the parsed double, and narrowing to float happens only when the
        // value is checked and written.
        if (parameter.ReadAsFloat (&asFloat))
        {
            value.type = ChunkValue::Float;
            return parser.LookupDouble (identifier, &value.number);
        }

        if (parameter.ReadAsInt32 (&asInt))
        {
            value.type = ChunkValue::Int32;
            return parser.LookupInt32 (identifier, &value.integer);
        }

        if (parameter.ReadAsBool (&asBool))
        {
            value.type = ChunkValue::Bool;
            return parser.LookupInt32 (identifier, &value.integer);
        }

        if (parameter.ReadAsDouble (&asDouble))
        {
            value.type = ChunkValue::Double;
            return parser.LookupDouble (identifier, &value.number);
        }

        if (parameter.ReadAsText (&asText))
        {
            value.type = ChunkValue::Text;
            return parser.LookupText (identifier, &value.text);
        }

        return false;
    }

    // A float value must be finite both as a double and after narrowing; for example, 1e300 is
    // finite as a double but becomes infinity as a float. Double values must be finite, and
    // integer, bool and text values always pass.
    bool isNumberUsable (const ChunkValue& value)
    {
        if (value.type == ChunkValue::Float)
            return std::isfinite (value.number) && std::isfinite ((float) value.number);

        return value.type != ChunkValue::Double || std::isfinite (value.number);
    }
}

AAX_Result AAX_CEffectParameters::SetChunk (AAX_CTypeID chunkID, const AAX_SPlugInChunk* record)
{
    // The chunk ID is checked before the record pointer, so an unknown ID with a null record
    // reports the ID error.
    if (chunkID != kControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;

    AAX_RETURN_IF_NULL (record);

    // A parse failure returns before any parameter is touched.
    if (! mControlsParser.ParseChunk (record))
        return AAX_ERROR_MALFORMED_CHUNK;

    int32_t count = 0;
    const AAX_Result counted = CountParameters (&count);

    if (counted != AAX_SUCCESS)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_ParameterCount,
                       "AAX_CEffectParameters::SetChunk - error getting the number of parameters");
        return counted;
    }

    // Every value is read and checked before any is written, so that a chunk
    // with one bad value changes nothing at all.
    std::vector<ChunkValue> values;

    for (int32_t i = 0; i < count; ++i)
    {
        AAX_IParameter* parameter = mParameterManager.ParameterAt (i);

        if (parameter == nullptr || IsExcluded (parameter->IdentifierText()))
            continue;

        ChunkValue value;

        // A parameter whose type has no value in the chunk is skipped and keeps its current value.
        if (! readChunkValue (mControlsParser, *parameter, value))
            continue;

        if (! isNumberUsable (value))
            return AAX_ERROR_MALFORMED_CHUNK;

        values.push_back (std::move (value));
    }

    for (const auto& value : values)
    {
        switch (value.type)
        {
            // Narrowing happens only here, after isNumberUsable has made sure the float result
            // stays finite.
            case ChunkValue::Float:  value.parameter->WriteFloat ((float) value.number); break;
            case ChunkValue::Int32:  value.parameter->WriteInt32 (value.integer); break;
            case ChunkValue::Bool:   value.parameter->WriteBool (value.integer != 0); break;
            case ChunkValue::Double: value.parameter->WriteDouble (value.number); break;
            case ChunkValue::Text:   value.parameter->WriteText (value.text); break;
        }
    }

    return AAX_SUCCESS;
}

// Any chunk other than the controls chunk compares as equal. For the controls chunk, the answer
// stays false until every non-excluded parameter matches; a parse failure, a missing value or a
// mismatch ends the call early with success and false.
AAX_Result AAX_CEffectParameters::CompareActiveChunk (const AAX_SPlugInChunk* record, AAX_CBoolean* equal) const
{
    AAX_RETURN_IF_NULL (record);
    AAX_RETURN_IF_NULL (equal);

    // The record's own chunk ID decides this; no separate ID is passed in.
    if (record->fChunkID != kControlsChunkID)
    {
        *equal = true;
        return AAX_SUCCESS;
    }

    *equal = false;

    if (! mControlsParser.ParseChunk (record))
        return AAX_SUCCESS;

    int32_t count = 0;
    const AAX_Result counted = CountParameters (&count);

    if (counted != AAX_SUCCESS)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_ParameterCount,
                       "AAX_CEffectParameters::CompareActiveChunk - error getting the number of parameters");
        return counted;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        AAX_IParameter* parameter = mParameterManager.ParameterAt (i);

        if (parameter == nullptr)
        {
            AAX_ReportAssertion (AAX_AssertionSites::kChunkCompareMissing, "NULL != parameter");
            continue;
        }

        if (IsExcluded (parameter->IdentifierText()))
            continue;

        float asFloat = 0.0f;
        int32_t asInt = 0;
        bool asBool = false;
        double asDouble = 0.0;
        AAX_CString asText;
        ChunkValue value;
        const bool found = readChunkValue (mControlsParser, *parameter, value);
        bool same = false;

        // Float and double values are compared after narrowing to float, so two doubles that
        // differ only below float precision count as equal. The probe order matches
        // BuildChunkData.
        if (parameter->ReadAsFloat (&asFloat))
            same = found && (float) value.number == asFloat;
        else if (parameter->ReadAsInt32 (&asInt))
            same = found && value.integer == asInt;
        else if (parameter->ReadAsBool (&asBool))
            same = found && (value.integer != 0) == asBool;
        else if (parameter->ReadAsDouble (&asDouble))
            same = found && (float) value.number == (float) asDouble;
        else if (parameter->ReadAsText (&asText))
            same = found && value.text == asText;
        else
            same = true; // a parameter no value can be read from has nothing to compare

        if (! same)
            return AAX_SUCCESS;
    }

    *equal = true;
    return AAX_SUCCESS;
}
