/*
 * Declares taper delegates: a non-template base that AAX_IParameter::ReplaceTaper accepts for any
 * value type, and a typed template that clones itself, reports its bounds, clamps a real value and
 * maps between real and normalised values.
 */
#pragma once

// Converts between a parameter's real value and the normalised value (0 to 1)
// that the host automates.
class AAX_ITaperDelegateBase
{
public:
    virtual ~AAX_ITaperDelegateBase() = default;

protected:
    // Protected, so the base exists only inside a derived delegate.
    AAX_ITaperDelegateBase() = default;
    AAX_ITaperDelegateBase (const AAX_ITaperDelegateBase&) = default;
    AAX_ITaperDelegateBase& operator= (const AAX_ITaperDelegateBase&) = default;
};

template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase
{
public:
    ~AAX_ITaperDelegate() override = default;

    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T UpperBound() const = 0;
    virtual T LowerBound() const = 0;
    virtual T ClampReal (T value) const = 0;
    virtual T ToReal (double normalized) const = 0;
    virtual double ToNormalized (T value) const = 0;

protected:
    AAX_ITaperDelegate() = default;
    AAX_ITaperDelegate (const AAX_ITaperDelegate&) = default;
    AAX_ITaperDelegate& operator= (const AAX_ITaperDelegate&) = default;
};
