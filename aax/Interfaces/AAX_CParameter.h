/*
 * Holds one float parameter's identifier and real value, and converts between real, normalised,
 * step and text forms through its own clones of a taper and a display delegate. A value change
 * takes one of two paths. AssignValue, used by the constructor, text and float writes, reset and
 * step assignment, only sends a request when an automation delegate is bound, wrapped in begin and
 * end change. ApplyNormalized stores the value and forwards it to the delegate. With no delegate,
 * AssignValue calls ApplyNormalized directly. mForceUpdate makes the next ApplyNormalized store
 * even an unchanged value.
 */
#pragma once

#include "AAX_Assert.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IParameter.h"

#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>

// Identifier and value of one parameter. Only the float form exists in this
// library: every parameter JUCE's AAX client creates is an AAX_CParameter<float>.
template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue
{
    static_assert (std::is_same<T, float>::value, "only float parameters are supported");

public:
    // The identifier is copied into the fixed buffer, so the caller's string need not outlive this
    // object.
    AAX_CParameterValue (const char* identifier, T value) : mValue (value) { CopyIdentifier (identifier); }

    // Allocates with new a separate value object carrying the same identifier text and float.
    AAX_CParameterValue* Clone() const override { return new AAX_CParameterValue (mIdentifier, mValue); }
    AAX_CParamID IdentifierText() const override { return mIdentifier; }

    // Only ReadAsFloat succeeds; the other reads return false and leave their output untouched.
    bool ReadAsBool (bool*) const override       { return false; }
    bool ReadAsInt32 (int32_t*) const override   { return false; }
    bool ReadAsFloat (float* out) const override { *out = mValue; return true; }
    bool ReadAsDouble (double*) const override   { return false; }
    bool ReadAsText (AAX_IString*) const override { return false; }

    // Identifiers longer than the buffer are cut, so that a wrong one still
    // names the parameter rather than overrunning it.
    void CopyIdentifier (const char* text)
    {
        // A null identifier becomes the empty string rather than being passed to strlen.
        if (text == nullptr)
            text = "";

        size_t length = std::strlen (text);

        // The test is >= because a text exactly as long as the buffer would leave no byte for the
        // terminator written below.
        if (length >= eParameterDefaultMaxIdentifierSize)
        {
            AAX_ReportAssertion (AAX_AssertionSites::kIdentifierTooLong, "len < eParameterDefaultMaxIdentifierSize");
            length = eParameterDefaultMaxIdentifierSize - 1;
        }

        std::memcpy (mIdentifier, text, length);
        mIdentifier[length] = 0;
    }

    T Value() const          { return mValue; }
    void SetValue (T value)  { mValue = value; }

private:
    char mIdentifier[eParameterDefaultMaxIdentifierSize] = {};
    T mValue;
};

// A float parameter whose conversions are delegated to a taper (real <->
// normalised) and a display delegate (real <-> text), and whose changes go
// through the host's automation delegate once one is bound.
template <typename T>
class AAX_CParameter : public AAX_IParameter
{
    static_assert (std::is_same<T, float>::value, "only float parameters are supported");

public:
    // The delegates are cloned, so the caller's taper and display may be destroyed afterwards. The
    // value starts at 0, and AssignValue then stores the default; no delegate is bound yet and
    // mForceUpdate starts true, so a default of 0 is stored too. mDefault is kept as given here,
    // while AssignDefaultNormalized clamps it.
    AAX_CParameter (AAX_CParamID identifier, const AAX_IString& name, T defaultValue,
                    const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                    bool automatable)
        : mName (name),
          mAutomatable (automatable),
          mTaper (taper.Clone()),
          mDisplay (display.Clone()),
          mValue (identifier, T (0)),
          mDefault (defaultValue)
    {
        AssignStepCount (128);
        AssignValue (defaultValue);
    }

    // The parameter withdraws from the host before its taper and display are freed, since
    // IdentifierText still reads mValue.
    ~AAX_CParameter() override
    {
        if (mDelegate != nullptr)
        {
            mDelegate->WithdrawParameter (IdentifierText());
            mDelegate = nullptr;
        }

        delete mTaper;
        delete mDisplay;
    }

    // Copying is deleted because the object owns raw taper and display pointers; a copy would
    // delete them twice.
    AAX_CParameter (const AAX_CParameter&) = delete;
    AAX_CParameter& operator= (const AAX_CParameter&) = delete;

    AAX_IParameterValue* CopyValueObject() const override { return mValue.Clone(); }
    AAX_CParamID IdentifierText() const override { return mValue.IdentifierText(); }

    // The delegate is notified even when the new name equals the old one.
    void Rename (const AAX_CString& name) override
    {
        if (&name != &mName)
            mName = name;

        if (mDelegate != nullptr)
            mDelegate->ForwardNameChange (IdentifierText());
    }

    const AAX_CString& NameString() const override { return mName; }

    // Short names are keyed by their length, so a later name of the same length replaces the
    // earlier one.
    void AppendShortName (const AAX_CString& name) override { mShortNames[name.TextLength()] = name; }

    // Example with short names of lengths 4 and 8 and a full name of length 12. A limit of 6 makes
    // upper_bound point at 8, and prev gives the 4-length name. A limit of 3 makes upper_bound
    // return begin, so the 4-length name is returned although it exceeds the limit. A limit of 12
    // or more, or a negative one, gives the full name.
    const AAX_CString& PickShortName (int32_t limit) const override
    {
        if (limit < 0 || mShortNames.empty() || (uint32_t) limit >= mName.TextLength())
            return mName;

        auto fitting = mShortNames.upper_bound ((uint32_t) limit);

        if (fitting == mShortNames.begin())
            return mShortNames.begin()->second; // every short name is too long: the shortest

        return std::prev (fitting)->second;
    }

    void DropShortNames() override { mShortNames.clear(); }
    bool CanAutomate() const override { return mAutomatable; }

    // The old delegate is told to withdraw before the switch; passing null just unbinds.
    void BindAutomationDelegate (AAX_IAutomationDelegate* delegate) override
    {
        if (mDelegate != nullptr)
            mDelegate->WithdrawParameter (IdentifierText());

        mDelegate = delegate;

        if (mDelegate != nullptr)
            mDelegate->AnnounceParameter (IdentifierText());
    }

    void BeginChange() override { if (mDelegate != nullptr) mDelegate->ForwardBeginChange (IdentifierText()); }
    void EndChange() override   { if (mDelegate != nullptr) mDelegate->ForwardEndChange (IdentifierText()); }

    // Non-finite input is ignored. The value goes through AssignValue, so with a delegate bound
    // this is only a request to the host.
    void AssignNormalized (double normalized) override
    {
        if (std::isfinite (normalized))
            AssignValue (mTaper->ToReal (normalized));
    }
    double FetchNormalized() const override { return mTaper->ToNormalized (mValue.Value()); }

    // The default is clamped by the taper; the current value is left as it is.
    void AssignDefaultNormalized (double normalized) override
    {
        if (std::isfinite (normalized))
            mDefault = mTaper->ClampReal (mTaper->ToReal (normalized));
    }

    double FetchDefaultNormalized() const override { return mTaper->ToNormalized (mDefault); }
    void ResetToDefault() override { AssignValue (mDefault); }

    // A zero count is reported and the previous count is kept.
    void AssignStepCount (uint32_t steps) override
    {
        if (steps == 0)
        {
            AAX_ReportAssertion (AAX_AssertionSites::kZeroStepCount, "0 < numSteps");
            return;
        }

        mSteps = steps;
    }

    uint32_t FetchStepCount() const override { return mSteps; }
    uint32_t FetchStep() const override { return StepOfNormalized (FetchNormalized()); }

    // Example with mSteps = 5: step 2 gives 2 * 0.25 = 0.5, and step 7 gives 1.75, clamped to 1.0.
    // With fewer than two steps every step maps to 0.
    double NormalizedOfStep (uint32_t step) const override
    {
        if (mSteps < 2)
            return 0.0;

        const double value = (double) step * (1.0 / (double) (mSteps - 1));
        return value > 1.0 ? 1.0 : (value < 0.0 ? 0.0 : value);
    }

    // Rounds to the nearest step. With mSteps = 5, 0.6 gives 0.6 / 0.25 + 0.5 = 2.9, truncated to
    // 2; 0.63 gives 3.02, truncated to 3. Input above 1 clamps to 4, and negative input clamps to
    // 0.
    uint32_t StepOfNormalized (double normalized) const override
    {
        if (mSteps < 2)
            return 0;

        const double last = (double) (mSteps - 1);
        double step = normalized / (1.0 / last) + 0.5;

        if (! (step >= 0.0)) step = 0.0; // NaN included
        if (step > last)     step = last;

        return (uint32_t) step;
    }

    // Ignored when there are fewer than two steps, matching NormalizedOfStep's zero result.
    void AssignStep (uint32_t step) override
    {
        if (mSteps >= 2)
            AssignNormalized (NormalizedOfStep (step));
    }

    // The limit is accepted and not applied: the host gets the whole text.
    bool DisplayText (int32_t, AAX_CString* out) const override { return mDisplay->FormatNumber (mValue.Value(), out); }
    bool DisplayText (AAX_CString* out) const override { return mDisplay->FormatNumber (mValue.Value(), out); }

    bool NormalizedOfBool (bool, double*) const override    { return false; }
    bool NormalizedOfInt32 (int32_t, double*) const override { return false; }
    bool NormalizedOfFloat (float value, double* out) const override { *out = mTaper->ToNormalized (value); return true; }
    bool NormalizedOfDouble (double, double*) const override { return false; }

    // The output is written only when the display delegate parses the text.
    bool NormalizedOfText (const AAX_CString& text, double* out) const override
    {
        T parsed {};

        if (! mDisplay->ParseNumber (text, &parsed))
            return false;

        *out = mTaper->ToNormalized (parsed);
        return true;
    }

    bool BoolOfNormalized (double, bool*) const override       { return false; }
    bool Int32OfNormalized (double, int32_t*) const override   { return false; }
    // No finiteness check here, unlike AssignNormalized.
    bool FloatOfNormalized (double normalized, float* out) const override { *out = mTaper->ToReal (normalized); return true; }
    bool DoubleOfNormalized (double, double*) const override   { return false; }

    // The text is written before the range test, so false can come back with out already filled. A
    // real value the taper maps above UpperBound gives text and false. A NaN real passes, because
    // both comparisons are false.
    bool TextOfNormalized (double normalized, int32_t lengthLimit, AAX_CString* out) const override
    {
        const T real = mTaper->ToReal (normalized);

        if (! mDisplay->FormatNumber (real, lengthLimit, out))
            return false;

        return ! (real > mTaper->UpperBound() || real < mTaper->LowerBound());
    }

    bool TextOfNormalized (double normalized, AAX_CString* out) const override
    {
        const T real = mTaper->ToReal (normalized);

        if (! mDisplay->FormatNumber (real, out))
            return false;

        return ! (real > mTaper->UpperBound() || real < mTaper->LowerBound());
    }

    // A true result means only that the text parsed; AssignValue still drops a value whose
    // normalised form is not finite.
    bool AssignFromText (const AAX_CString& text) override
    {
        T parsed {};

        if (! mDisplay->ParseNumber (text, &parsed))
            return false;

        AssignValue (parsed);
        return true;
    }

    bool ReadAsBool (bool* out) const override       { return mValue.ReadAsBool (out); }
    bool ReadAsInt32 (int32_t* out) const override   { return mValue.ReadAsInt32 (out); }
    bool ReadAsFloat (float* out) const override     { return mValue.ReadAsFloat (out); }
    bool ReadAsDouble (double* out) const override   { return mValue.ReadAsDouble (out); }

    // The current value is formatted through DisplayText; out is assigned only when formatting
    // succeeds.
    bool ReadAsText (AAX_IString* out) const override
    {
        if (out == nullptr)
            return false;

        AAX_CString text;
        const bool made = DisplayText (&text);

        if (made)
            out->AssignFrom (text);

        return made;
    }

    bool WriteBool (bool) override     { return false; }
    bool WriteInt32 (int32_t) override { return false; }

    // A value that is not a number never reaches the host or the processor.
    bool WriteFloat (float value) override
    {
        if (! std::isfinite (value))
            return false;

        AssignValue (value);
        return true;
    }

    bool WriteDouble (double) override { return false; }

    // The host string is copied into an AAX_CString because AssignFromText takes that type.
    bool WriteText (const AAX_IString& text) override
    {
        const AAX_CString copy (text);
        return AssignFromText (copy);
    }

    // Kind and orientation are only stored and returned; no conversion in this class reads them.
    void AssignKind (AAX_EParameterType kind) override { mKind = kind; }
    AAX_EParameterType FetchKind() const override { return mKind; }
    void AssignOrientation (AAX_EParameterOrientation orientation) override { mOrientation = orientation; }
    AAX_EParameterOrientation FetchOrientation() const override { return mOrientation; }

    // A taper of another value type is ignored without any report. The normalised position is read
    // under the old taper before the swap. keepRealValue re-asserts the real value under the new
    // taper; otherwise the old position is reapplied, which can change the real value.
    // mForceUpdate makes the next ApplyNormalized forward even an equal value.
    void ReplaceTaper (const AAX_ITaperDelegateBase& taper, bool keepRealValue) override
    {
        auto* typed = dynamic_cast<const AAX_ITaperDelegate<T>*> (&taper);

        if (typed == nullptr)
            return;

        const double normalized = FetchNormalized();
        auto* old = mTaper;
        mTaper = typed->Clone();
        delete old;
        mForceUpdate = true;

        if (keepRealValue)
            AssignValue (mValue.Value());
        else
            ApplyNormalized (normalized);
    }

    // The value is unchanged, but its normalised form is pushed to the host again so the host can
    // refresh the displayed text.
    void ReplaceDisplay (const AAX_IDisplayDelegateBase& display) override
    {
        auto* typed = dynamic_cast<const AAX_IDisplayDelegate<T>*> (&display);

        if (typed == nullptr)
            return;

        auto* old = mDisplay;
        mDisplay = typed->Clone();
        delete old;

        if (mDelegate != nullptr)
            mDelegate->ForwardCurrentValue (IdentifierText(), FetchNormalized());
    }

    // The host's setter: the value the host has accepted becomes current.
    void ApplyNormalized (double normalized) override
    {
        // Non-finite values are dropped before the taper sees them.
        if (! std::isfinite (normalized))
            return;

        const T real = mTaper->ToReal (normalized);

        // An equal value is skipped unless forced; the force is cleared only after a store, so a
        // skipped call keeps it pending.
        if (! mForceUpdate && real == mValue.Value())
            return;

        mValue.SetValue (real);

        if (mDelegate != nullptr)
            mDelegate->ForwardCurrentValue (IdentifierText(), normalized);

        mForceUpdate = false;
    }

    // The parameter's own setter: with a host attached it only asks the host
    // for the value, which comes back through ApplyNormalized.
    void AssignValue (T real)
    {
        // The value is converted first, so a real value the taper cannot map finitely never
        // reaches the host.
        const double normalized = mTaper->ToNormalized (real);

        if (! std::isfinite (normalized))
            return;

        // With a host bound, mValue is left unchanged; the host answers through ApplyNormalized.
        if (mDelegate != nullptr)
        {
            BeginChange();
            mDelegate->ForwardValueRequest (IdentifierText(), normalized);
            EndChange();
            return;
        }

        // Without a host, forcing makes ApplyNormalized store the value even when it equals the
        // current one.
        mForceUpdate = true;
        ApplyNormalized (normalized);
    }

private:
    AAX_CString mName;
    // A std::map orders the keys by ascending length, which PickShortName's upper_bound search
    // relies on.
    std::map<uint32_t, AAX_CString> mShortNames;
    bool mAutomatable;
    // Stays 0 only until the constructor sets 128.
    uint32_t mSteps = 0;
    AAX_EParameterType mKind = AAX_eParameterType_Continuous;
    AAX_EParameterOrientation mOrientation = 0;
    AAX_ITaperDelegate<T>* mTaper;
    AAX_IDisplayDelegate<T>* mDisplay;
    AAX_IAutomationDelegate* mDelegate = nullptr;
    bool mForceUpdate = true;
    AAX_CParameterValue<T> mValue;
    // Held as a real value; it is converted to normalised form on each fetch.
    T mDefault;
};
