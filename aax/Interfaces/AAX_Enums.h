// Enumerations of the AAX binding library. Values that the host sees are fixed;
// the others only need to be distinct.
#pragma once

#include "AAX.h"

// Stem (channel) formats: index in the upper 16 bits, channel count in the lower 16.
enum AAX_EStemFormat : int32_t
{
    // Using the layout described above, Stereo packs index 1 and 2 channels into 0x00010002
    // (65538), and Mono is 0x00000001.
    AAX_eStemFormat_Mono = AAX_STEM_FORMAT (0, 1),
    AAX_eStemFormat_Stereo = AAX_STEM_FORMAT (1, 2),
    AAX_eStemFormat_LCR = AAX_STEM_FORMAT (2, 3),
    AAX_eStemFormat_LCRS = AAX_STEM_FORMAT (3, 4),
    AAX_eStemFormat_Quad = AAX_STEM_FORMAT (4, 4),
    AAX_eStemFormat_5_0 = AAX_STEM_FORMAT (5, 5),
    AAX_eStemFormat_5_1 = AAX_STEM_FORMAT (6, 6),
    AAX_eStemFormat_6_0 = AAX_STEM_FORMAT (7, 6),
    AAX_eStemFormat_6_1 = AAX_STEM_FORMAT (8, 7),
    AAX_eStemFormat_7_0_SDDS = AAX_STEM_FORMAT (9, 7),
    AAX_eStemFormat_7_1_SDDS = AAX_STEM_FORMAT (10, 8),
    AAX_eStemFormat_7_0_DTS = AAX_STEM_FORMAT (11, 7),
    AAX_eStemFormat_7_1_DTS = AAX_STEM_FORMAT (12, 8),
    AAX_eStemFormat_7_0_2 = AAX_STEM_FORMAT (13, 9),
    AAX_eStemFormat_7_1_2 = AAX_STEM_FORMAT (14, 10),
    AAX_eStemFormat_Ambi_1_ACN = AAX_STEM_FORMAT (15, 4),
    AAX_eStemFormat_Ambi_2_ACN = AAX_STEM_FORMAT (16, 9),
    AAX_eStemFormat_Ambi_3_ACN = AAX_STEM_FORMAT (17, 16),
    // The reserved entries keep indexes 18 to 20 with a channel count of 0.
    AAX_eStemFormat_Reserved_1 = AAX_STEM_FORMAT (18, 0),
    AAX_eStemFormat_Reserved_2 = AAX_STEM_FORMAT (19, 0),
    AAX_eStemFormat_Reserved_3 = AAX_STEM_FORMAT (20, 0),
    // A plain count of the indexed entries 0 to 20, not a packed format.
    AAX_eStemFormatNum = 21,

    // Both leave the channel count field at 0. The casts are needed because the unsigned literals
    // exceed INT32_MAX, so the stored values are negative.
    AAX_eStemFormat_None = static_cast<int32_t> (0xFF9C0000u),
    AAX_eStemFormat_Any = static_cast<int32_t> (0xFFFF0000u),
    // The largest int32_t value.
    AAX_eStemFormat_INT32_MAX = 0x7FFFFFFF
};

// Property IDs of property maps.
enum AAX_EProperty : int32_t
{
    // NoID lies outside the range; every listed ID falls strictly between MinProp (10) and MaxProp
    // (401).
    AAX_eProperty_NoID = 0,
    AAX_eProperty_MinProp = 10,
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_PlugInID_TI = 15,
    AAX_eProperty_NativeProcessProc = 36,
    AAX_eProperty_NativeInstanceInitProc = 37,
    AAX_eProperty_NativeBackgroundProc = 38,
    AAX_eProperty_TIDLLFileName = 39,
    AAX_eProperty_TIProcessProc = 40,
    AAX_eProperty_TIInstanceInitProc = 41,
    AAX_eProperty_TIBackgroundProc = 42,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_AudioBufferLength = 54,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSaveRestore = 61,
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,
    AAX_eProperty_Constraint_AlwaysProcess = 302,
    AAX_eProperty_Constraint_DoNotApplyDefaultSettings = 303,
    AAX_eProperty_Constraint_MultiMonoSupport = 304,
    AAX_eProperty_ObservesTransportState = 309,
    AAX_eProperty_MaxProp = 401
};

// Kinds of creation functions appended to an effect descriptor.
enum AAX_EProcPtrID : int32_t
{
    // Only these two kinds are defined.
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1
};

enum AAX_EResourceType : int32_t
{
    AAX_eResourceType_None = 0,
    AAX_eResourceType_PageTable = 1,
    AAX_eResourceType_PageTableDir = 2
};

// Data-port kinds for DeclareDataPort.
enum AAX_EDataInPortType : int32_t
{
    AAX_eDataInPortType_Unbuffered = 0,
    AAX_eDataInPortType_Buffered = 1
};

enum AAX_EPrivateDataOptions : uint32_t
{
    AAX_ePrivateDataOptions_DefaultOptions = 0
};

enum AAX_ESupportLevel : int32_t
{
    // Uninitialized is 0, so zero-initialised storage reads as that level.
    AAX_eSupportLevel_Uninitialized = 0,
    AAX_eSupportLevel_Unsupported = 1,
    AAX_eSupportLevel_Supported = 2,
    AAX_eSupportLevel_Disabled = 3,
    AAX_eSupportLevel_ByProperty = 4
};

enum AAX_EMeterType : int32_t
{
    AAX_eMeterType_Input = 0,
    AAX_eMeterType_Output = 1,
    AAX_eMeterType_CLGain = 2,
    AAX_eMeterType_EGGain = 3,
    AAX_eMeterType_Analysis = 4,
    AAX_eMeterType_Other = 5
};

enum AAX_EMeterOrientation : int32_t
{
    AAX_eMeterOrientation_Default = 0,
    AAX_eMeterOrientation_TopRight = 1
};

enum AAX_EViewContainer_Type : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3
};

// Bit flags combined with |; for example, Shift | Command is 1 + 8 = 9.
enum AAX_EModifiers : uint32_t
{
    AAX_eModifiers_None = 0,
    AAX_eModifiers_Shift = 1u << 0,
    AAX_eModifiers_Control = 1u << 1,
    AAX_eModifiers_Option = 1u << 2,
    AAX_eModifiers_Command = 1u << 3,
    AAX_eModifiers_SecondaryButton = 1u << 4,
    // Alt is the same bit as Option (4), so the two cannot be told apart.
    AAX_eModifiers_Alt = AAX_eModifiers_Option
};

enum AAX_EHighlightColor : int32_t
{
    AAX_eHighlightColor_Red = 0,
    AAX_eHighlightColor_Blue = 1,
    AAX_eHighlightColor_Green = 2,
    AAX_eHighlightColor_Yellow = 3,
    // Num counts the four colours before it and is not a colour itself.
    AAX_eHighlightColor_Num = 4
};

// Notification types (four-character codes).
enum AAX_ENotificationEvent : AAX_CTypeID
{
    // Each code packs four characters with the first in the highest byte, matching the
    // annotations.
    AAX_eNotificationEvent_InsertPositionChanged = 0x41586970,       // 'AXip'
    AAX_eNotificationEvent_TrackNameChanged = 0x4158746E,            // 'AXtn'
    AAX_eNotificationEvent_EnteringOfflineMode = 0x41586F6E,         // 'AXon'
    AAX_eNotificationEvent_ExitingOfflineMode = 0x41586F66,          // 'AXof'
    AAX_eNotificationEvent_SideChainBeingConnected = 0x41587363,     // 'AXsc'
    AAX_eNotificationEvent_SideChainBeingDisconnected = 0x41587364,  // 'AXsd'
    AAX_eNotificationEvent_ASProcessingState = 0x41587073,           // 'AXps'
    AAX_eNotificationEvent_TransportStateChanged = 0x41587473,       // 'AXts'
    AAX_eNotificationEvent_ParameterNameChanged = 0x4158706E,        // 'AXpn'
    AAX_eNotificationEvent_ASPreviewState = 0x41535076               // 'ASPv'
};

enum AAX_EProcessingState : int32_t
{
    AAX_eProcessingState_None = 0,
    AAX_eProcessingState_StartPass = 1,
    AAX_eProcessingState_EndPass = 2,
    AAX_eProcessingState_BeginPassGroup = 3,
    AAX_eProcessingState_EndPassGroup = 4
};

enum AAX_EFrameRate : int32_t
{
    AAX_eFrameRate_Undeclared = 0
};

// Largest block as a power of two: 1 << 10 = 1024 samples.
enum AAX_EAudioBufferLength : int32_t
{
    AAX_eAudioBufferLength_Max = 10
};

// Curve types of the curve-data operations (four-character codes).
enum AAX_ECurveType : AAX_CTypeID
{
    // None is 0 and is not a four-character code.
    AAX_eCurveType_None = 0,
    AAX_eCurveType_EQ = 0x41584571,          // 'AXEq'
    AAX_eCurveType_Dynamics = 0x41584479,    // 'AXDy'
    AAX_eCurveType_Reduction = 0x41585264    // 'AXRd'
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3
};

// Parameter kinds: 0 discrete, 1 continuous.
enum AAX_EParameterType : int32_t
{
    // AAX_CParameter starts every parameter as Continuous until AssignKind is called.
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1
};

// Parameter orientation flags; JUCE combines them to 0 (normal) or 19 (inverted).
enum AAX_EParameterOrientationBits : int32_t
{
    // Each zero-valued name is the default on its axis, so several names alias 0. The non-zero
    // flags 1, 2, 4, 8 and 16 are distinct bits. The inverted 19 is 16 + 2 + 1:
    // RotaryRightMinLeftMax, RightMinLeftMax and TopMinBottomMax.
    AAX_eParameterOrientation_Default = 0,
    AAX_eParameterOrientation_BottomMinTopMax = 0,
    AAX_eParameterOrientation_TopMinBottomMax = 1,
    AAX_eParameterOrientation_LeftMinRightMax = 0,
    AAX_eParameterOrientation_RightMinLeftMax = 2,
    AAX_eParameterOrientation_RotarySingleDotMode = 0,
    AAX_eParameterOrientation_RotaryBoostCutMode = 4,
    AAX_eParameterOrientation_RotaryWrapMode = 8,
    AAX_eParameterOrientation_RotaryLeftMinRightMax = 0,
    AAX_eParameterOrientation_RotaryRightMinLeftMax = 16
};
// A plain int32_t, so combinations such as 19 that no enumerator names can be held; AAX_CParameter
// stores and returns it unchanged.
typedef int32_t AAX_EParameterOrientation;

// Who changed a parameter value.
enum AAX_EUpdateSource : int32_t
{
    // Unspecified is 0, so zero-initialised storage reads as no known source.
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3
};

// ---- Enumerations added for the effect-parameters and GUI classes go below. ----
