#pragma once

// Base of the host-facing object of one plug-in instance. JUCE's AAX client
// derives its processor from it.
//
// The host calls the interface operations (AAX_IACFEffectParameters). Where
// JUCE's client replaces an operation, the operation checks what the host
// passed and then calls a second virtual under the name JUCE overrides; the
// base's behaviour lives in that second virtual:
//
//   host operation               JUCE-overridable operation
//   AcceptNotification           NotificationReceived
//   FetchParameterName           GetParameterName
//   FetchParameterNameFitting    GetParameterNameOfLength
//   FetchParameterDefault        GetParameterDefaultNormalizedValue
//   ParseParameterText           GetParameterValueFromString
//   FormatParameterValue         GetParameterStringFromValue
//   FetchParameterNormalized     GetParameterNormalizedValue
//   RequestParameterNormalized   SetParameterNormalizedValue
//   RequestParameterDelta        SetParameterNormalizedRelative
//   ApplyParameterNormalized     UpdateParameterNormalizedValue
//   PrepareFieldBlock            ResetFieldData
//   CountChunks                  GetNumberOfChunks
//   FetchChunkID                 GetChunkIDFromIndex
//   MeasureChunk                 GetChunkSize
//   FillChunk                    GetChunk
//   FetchChangeCount             GetNumberOfChanges
//   EvaluateCurve                GetCurveData
//   FetchCurveMeterIDs           GetCurveDataMeterIds
//   FetchCurveRange              GetCurveDataDisplayRange
//   SetChunk, Uninitialize       (overridden under their own names)
//
// Hooks and helpers under JUCE's names: EffectInit (the end of Initialize),
// TouchParameter / ReleaseParameter (BeginParameterChange / EndParameterChange),
// Controller() and Transport() (the host wrappers), mParameterManager (the
// parameter roster), mPacketDispatcher and mNumPlugInChanges (the change count).

#include "AAX_CChunkDataParser.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterRoster.h"
#include "AAX_CString.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_ITransport.h"
#include "CACFUnknown.h"

#include <atomic>
#include <set>
#include <string>

class AAX_IPageTable;
class AAX_VAutomationDelegate;
class AAX_VController;
class AAX_VTransport;

// Identifier of the bypass parameter that JUCE's client adds as the last parameter.
static const char* const cDefaultMasterBypassID = "MasterBypassID";

// The controls chunk: every parameter but the master bypass.
static const AAX_CTypeID kControlsChunkID = 0x656C636B; // 'elck'
static const char* const kControlsChunkName = "Complete Controls State";

// Notification carrying the preview state as a 32-bit integer.
static const AAX_CTypeID kPreviewStateNotification = 0x41535076; // 'ASPv'

class AAX_CEffectParameters : public AAX_IEffectParameters, public CACFUnknown
{
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    AAX_CEffectParameters (const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator= (const AAX_CEffectParameters&) = delete;

    ACF_DELEGATE_UNKNOWN_TO_CONTROLLER

    // CACFUnknown
    ACFRESULT AnswerQuery (const acfIID& iid, void** out) override;
    void DestroySelf() override;

    // Host interface.
    AAX_Result Initialize (IACFUnknown* controller) override;
    AAX_Result Uninitialize() override;
    AAX_Result AcceptNotification (AAX_CTypeID type, const void* data, uint32_t size) override;
    AAX_Result CountParameters (int32_t* out) const override;
    AAX_Result FetchMasterBypassID (AAX_IString* out) const override;
    AAX_Result FetchParameterAutomatable (AAX_CParamID identifier, AAX_CBoolean* out) const override;
    AAX_Result FetchParameterStepCount (AAX_CParamID identifier, int32_t* out) const override;
    AAX_Result FetchParameterName (AAX_CParamID identifier, AAX_IString* out) const override;
    AAX_Result FetchParameterNameFitting (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const override;
    AAX_Result FetchParameterDefault (AAX_CParamID identifier, double* out) const override;
    AAX_Result AssignParameterDefault (AAX_CParamID identifier, double normalized) override;
    AAX_Result FetchParameterKind (AAX_CParamID identifier, AAX_EParameterType* out) const override;
    AAX_Result FetchParameterOrientation (AAX_CParamID identifier, AAX_EParameterOrientation* out) const override;
    AAX_Result LookupParameter (AAX_CParamID identifier, AAX_IParameter** out) override;
    AAX_Result FindParameterPosition (AAX_CParamID identifier, int32_t* out) const override;
    AAX_Result FetchParameterIDAt (int32_t index, AAX_IString* out) const override;
    AAX_Result SpareQueryA (const void*, const void*, int32_t* out) const override;
    AAX_Result ParseParameterText (AAX_CParamID identifier, double* out, const AAX_IString& text) const override;
    AAX_Result FormatParameterValue (AAX_CParamID identifier, double normalized, AAX_IString* out, int32_t limit) const override;
    AAX_Result FormatParameterCurrent (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const override;
    AAX_Result FetchParameterNormalized (AAX_CParamID identifier, double* out) const override;
    AAX_Result RequestParameterNormalized (AAX_CParamID identifier, double normalized) override;
    AAX_Result RequestParameterDelta (AAX_CParamID identifier, double delta) override;
    AAX_Result BeginParameterChange (AAX_CParamID identifier) override;
    AAX_Result EndParameterChange (AAX_CParamID identifier) override;
    AAX_Result SpareCallA() override { return AAX_SUCCESS; }
    AAX_Result ApplyParameterNormalized (AAX_CParamID identifier, double normalized, AAX_EUpdateSource source) override;
    AAX_Result ApplyParameterDelta (AAX_CParamID identifier, double delta, AAX_EUpdateSource source) override;
    AAX_Result SendPendingPackets() override;
    AAX_Result PrepareFieldBlock (AAX_CFieldIndex field, void* block, uint32_t size) const override;
    AAX_Result CountChunks (int32_t* out) const override;
    AAX_Result FetchChunkID (int32_t index, AAX_CTypeID* out) const override;
    AAX_Result MeasureChunk (AAX_CTypeID chunkID, uint32_t* out) const override;
    AAX_Result FillChunk (AAX_CTypeID chunkID, AAX_SPlugInChunk* record) const override;
    AAX_Result SetChunk (AAX_CTypeID chunkID, const AAX_SPlugInChunk* record) override;
    AAX_Result CompareActiveChunk (const AAX_SPlugInChunk* record, AAX_CBoolean* equal) const override;
    AAX_Result FetchChangeCount (int32_t* out) const override;
    AAX_Result SpareCallB() override { return AAX_SUCCESS; }
    AAX_Result EvaluateCurve (AAX_CTypeID curve, const float* in, uint32_t count, float* out) const override;
    AAX_Result SpareQueryB (const void*, const void*, const void*, int32_t* out) const override;
    AAX_Result SpareCallC() override { return AAX_SUCCESS; }
    AAX_Result SpareCallD() override { return AAX_SUCCESS; }
    AAX_Result SpareCallE() override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result SpareCallF() override { return AAX_SUCCESS; }
    AAX_Result SpareCallG() override { return AAX_SUCCESS; }
    AAX_Result FetchCurveMeterIDs (AAX_CTypeID curve, uint32_t* xMeter, uint32_t* yMeter) const override;
    AAX_Result FetchCurveRange (AAX_CTypeID curve, float* xMin, float* xMax, float* yMin, float* yMax) const override;
    AAX_Result FillPageTable (uint32_t a, uint32_t b, const void* ignored, IACFUnknown* hostPageTable) const override;

    // Operations a derived class may replace (JUCE's names).
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }
    virtual AAX_Result NotificationReceived (AAX_CTypeID type, const void* data, uint32_t size);
    virtual AAX_Result GetParameterName (AAX_CParamID identifier, AAX_IString* out) const;
    virtual AAX_Result GetParameterNameOfLength (AAX_CParamID identifier, AAX_IString* out, int32_t limit) const;
    virtual AAX_Result GetParameterDefaultNormalizedValue (AAX_CParamID identifier, double* out) const;
    virtual AAX_Result GetParameterValueFromString (AAX_CParamID identifier, double* out, const AAX_IString& text) const;
    virtual AAX_Result GetParameterStringFromValue (AAX_CParamID identifier, double normalized, AAX_IString* out, int32_t limit) const;
    virtual AAX_Result GetParameterNormalizedValue (AAX_CParamID identifier, double* out) const;
    virtual AAX_Result SetParameterNormalizedValue (AAX_CParamID identifier, double normalized);
    virtual AAX_Result SetParameterNormalizedRelative (AAX_CParamID identifier, double delta);
    virtual AAX_Result UpdateParameterNormalizedValue (AAX_CParamID identifier, double normalized, AAX_EUpdateSource source);
    virtual AAX_Result ResetFieldData (AAX_CFieldIndex field, void* block, uint32_t size) const;
    virtual AAX_Result GetNumberOfChunks (int32_t* out) const;
    virtual AAX_Result GetChunkIDFromIndex (int32_t index, AAX_CTypeID* out) const;
    virtual AAX_Result GetChunkSize (AAX_CTypeID chunkID, uint32_t* out) const;
    virtual AAX_Result GetChunk (AAX_CTypeID chunkID, AAX_SPlugInChunk* record) const;
    virtual AAX_Result GetNumberOfChanges (int32_t* out) const;
    virtual AAX_Result GetCurveData (AAX_CTypeID curve, const float* in, uint32_t count, float* out) const;
    virtual AAX_Result GetCurveDataMeterIds (AAX_CTypeID curve, uint32_t* xMeter, uint32_t* yMeter) const;
    virtual AAX_Result GetCurveDataDisplayRange (AAX_CTypeID curve, float* xMin, float* xMax, float* yMin, float* yMax) const;
    virtual AAX_Result PageTableHook (uint32_t a, uint32_t b, AAX_IPageTable* table) const;

    AAX_Result TouchParameter (AAX_CParamID identifier)   { return BeginParameterChange (identifier); }
    AAX_Result ReleaseParameter (AAX_CParamID identifier) { return EndParameterChange (identifier); }

    AAX_IController* Controller();
    const AAX_IController* Controller() const;
    AAX_ITransport* Transport();
    const AAX_ITransport* Transport() const;

    void ExcludeParameterFromChunk (const char* identifier);

    // Rebuilds the parser's entries from the parameters; used by the chunk operations.
    void BuildChunkData() const;

protected:
    std::atomic<int32_t> mNumPlugInChanges { 0 };
    mutable int32_t mMeasuredChunkSize = 0;
    mutable AAX_CChunkDataParser mControlsParser;
    int32_t mNumChunkedParameters = 0;
    AAX_CPacketDispatcher mPacketDispatcher;
    AAX_CParameterRoster mParameterManager;
    std::set<std::string> mChunkExcludedIDs;
    AAX_VController* mControllerWrapper = nullptr;
    AAX_VTransport* mTransportWrapper = nullptr;
    AAX_VAutomationDelegate* mAutomationWrapper = nullptr;

private:
    void ReleaseHostWrappers();
    bool IsExcluded (AAX_CParamID identifier) const;
};
