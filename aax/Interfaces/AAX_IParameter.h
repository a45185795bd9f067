/*
 * Declares the parameter interfaces: a size constant for identifiers, a value object that a
 * parameter copies itself into, and the parameter itself. The parameter keeps a normalised value
 * with a default and a step count, converts between that value and bool, int32, float, double and
 * text in both directions, and reads and writes in those types. Taper and display delegates arrive
 * through their non-template bases, so one virtual accepts a delegate of any value type.
 */
#pragma once

#include "AAX.h"
#include "AAX_CString.h"
#include "AAX_Enums.h"
#include "AAX_IDisplayDelegate.h"
#include "AAX_ITaperDelegate.h"

class AAX_IAutomationDelegate;

// Room for a parameter identifier and its terminating NUL.
enum { eParameterDefaultMaxIdentifierSize = 32 };

// A parameter's identifier and value, copied out of a parameter.
class AAX_IParameterValue
{
public:
    virtual ~AAX_IParameterValue() = default;

    virtual AAX_IParameterValue* Clone() const = 0;
    virtual AAX_CParamID IdentifierText() const = 0;
    // These five ReadAs forms mirror AAX_IParameter's own, so code reading a copied value and code
    // reading a live parameter look alike.
    virtual bool ReadAsBool (bool* out) const = 0;
    virtual bool ReadAsInt32 (int32_t* out) const = 0;
    virtual bool ReadAsFloat (float* out) const = 0;
    virtual bool ReadAsDouble (double* out) const = 0;
    virtual bool ReadAsText (AAX_IString* out) const = 0;
};

// One host-visible parameter. The virtual operations are the parameter's
// whole behaviour; the inline ones below them are the names JUCE's AAX client
// calls, each forwarding to its virtual operation.
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    virtual AAX_IParameterValue* CopyValueObject() const = 0;
    virtual AAX_CParamID IdentifierText() const = 0;
    virtual void Rename (const AAX_CString& name) = 0;
    virtual const AAX_CString& NameString() const = 0;
    virtual void AppendShortName (const AAX_CString& name) = 0;
    virtual const AAX_CString& PickShortName (int32_t limit) const = 0;
    virtual void DropShortNames() = 0;
    virtual bool CanAutomate() const = 0;
    virtual void BindAutomationDelegate (AAX_IAutomationDelegate* delegate) = 0;
    virtual void BeginChange() = 0;
    virtual void EndChange() = 0;
    virtual void AssignNormalized (double normalized) = 0;
    virtual double FetchNormalized() const = 0;
    virtual void AssignDefaultNormalized (double normalized) = 0;
    virtual double FetchDefaultNormalized() const = 0;
    virtual void ResetToDefault() = 0;
    // NormalizedOfStep and StepOfNormalized convert between a step index and a normalised value,
    // and FetchStep takes no argument and reads a step index from the parameter itself.
    virtual void AssignStepCount (uint32_t steps) = 0;
    virtual uint32_t FetchStepCount() const = 0;
    virtual uint32_t FetchStep() const = 0;
    virtual double NormalizedOfStep (uint32_t step) const = 0;
    virtual uint32_t StepOfNormalized (double normalized) const = 0;
    virtual void AssignStep (uint32_t step) = 0;
    virtual bool DisplayText (int32_t lengthLimit, AAX_CString* out) const = 0;
    virtual bool DisplayText (AAX_CString* out) const = 0;
    // All eleven conversions from here are const: they map between a value and its normalised form
    // without changing the parameter, return a bool for success and write the result through the
    // pointer.
    virtual bool NormalizedOfBool (bool value, double* out) const = 0;
    virtual bool NormalizedOfInt32 (int32_t value, double* out) const = 0;
    virtual bool NormalizedOfFloat (float value, double* out) const = 0;
    virtual bool NormalizedOfDouble (double value, double* out) const = 0;
    virtual bool NormalizedOfText (const AAX_CString& text, double* out) const = 0;
    virtual bool BoolOfNormalized (double normalized, bool* out) const = 0;
    virtual bool Int32OfNormalized (double normalized, int32_t* out) const = 0;
    virtual bool FloatOfNormalized (double normalized, float* out) const = 0;
    virtual bool DoubleOfNormalized (double normalized, double* out) const = 0;
    virtual bool TextOfNormalized (double normalized, int32_t lengthLimit, AAX_CString* out) const = 0;
    virtual bool TextOfNormalized (double normalized, AAX_CString* out) const = 0;
    // Unlike the const conversions above, this one is non-const, so it can change the stored
    // value.
    virtual bool AssignFromText (const AAX_CString& text) = 0;
    // Reads are const and writes are not; ReadAsText fills an AAX_IString and WriteText takes one,
    // so either side can use any string implementing that interface.
    virtual bool ReadAsBool (bool* out) const = 0;
    virtual bool ReadAsInt32 (int32_t* out) const = 0;
    virtual bool ReadAsFloat (float* out) const = 0;
    virtual bool ReadAsDouble (double* out) const = 0;
    virtual bool ReadAsText (AAX_IString* out) const = 0;
    virtual bool WriteBool (bool value) = 0;
    virtual bool WriteInt32 (int32_t value) = 0;
    virtual bool WriteFloat (float value) = 0;
    virtual bool WriteDouble (double value) = 0;
    virtual bool WriteText (const AAX_IString& text) = 0;
    virtual void AssignKind (AAX_EParameterType kind) = 0;
    virtual AAX_EParameterType FetchKind() const = 0;
    virtual void AssignOrientation (AAX_EParameterOrientation orientation) = 0;
    virtual AAX_EParameterOrientation FetchOrientation() const = 0;
    // Takes the non-template base, so one slot accepts a taper of any value type; keepRealValue
    // travels with it as a flag.
    virtual void ReplaceTaper (const AAX_ITaperDelegateBase& taper, bool keepRealValue) = 0;
    virtual void ReplaceDisplay (const AAX_IDisplayDelegateBase& display) = 0;
    virtual void ApplyNormalized (double normalized) = 0;

    // JUCE's names.
    const AAX_CString& Name() const                        { return NameString(); }
    void SetName (const AAX_CString& name)                 { Rename (name); }
    void AddShortenedName (const AAX_CString& name)        { AppendShortName (name); }
    AAX_EParameterType GetType() const                     { return FetchKind(); }
    void SetType (AAX_EParameterType kind)                 { AssignKind (kind); }
    uint32_t GetNumberOfSteps() const                      { return FetchStepCount(); }
    void SetNumberOfSteps (uint32_t steps)                 { AssignStepCount (steps); }
    double GetNormalizedDefaultValue() const               { return FetchDefaultNormalized(); }
    void SetNormalizedDefaultValue (double normalized)     { AssignDefaultNormalized (normalized); }
    void SetOrientation (AAX_EParameterOrientation value)  { AssignOrientation (value); }
    bool SetValueWithFloat (float value)                   { return WriteFloat (value); }
};
