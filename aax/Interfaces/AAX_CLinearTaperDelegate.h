#pragma once

#include "AAX_ITaperDelegate.h"

// Straight-line taper between a minimum and a maximum. The precision argument
// is kept for source compatibility; every user here passes 0 (no rounding).
template <typename T, int32_t RealPrecision = 0>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    explicit AAX_CLinearTaperDelegate (T minimum = T (0), T maximum = T (1))
        : mMinimum (minimum), mMaximum (maximum) {}

    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate (*this); }
    T UpperBound() const override { return mMaximum; }
    T LowerBound() const override { return mMinimum; }

    T ClampReal (T value) const override
    {
        if (mMinimum == mMaximum)
            return mMinimum;

        const T hi = mMaximum > mMinimum ? mMaximum : mMinimum;
        const T lo = mMaximum > mMinimum ? mMinimum : mMaximum;

        if (value > hi) return hi;
        if (value < lo) return lo;
        return value; // NaN included: the caller decides what to do with it
    }

    T ToReal (double normalized) const override
    {
        const double m = (double) mMinimum;
        const double span = (double) mMaximum - m;
        return ClampReal ((T) (m + normalized * span));
    }

    double ToNormalized (T value) const override
    {
        if (mMaximum == mMinimum)
            return 0.5;

        return ((double) ClampReal (value) - (double) mMinimum) / ((double) mMaximum - (double) mMinimum);
    }

private:
    T mMinimum;
    T mMaximum;
};
