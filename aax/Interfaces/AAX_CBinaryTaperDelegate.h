/*
 * Maps a two-state value between its real form (0 or 1) and its normalised form; any non-zero real
 * value counts as 1.
 */
#pragma once

#include "AAX_ITaperDelegate.h"

// Two-state taper: normalised values from 0.5 up are "on" (1), below are "off" (0).
template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CBinaryTaperDelegate* Clone() const override { return new AAX_CBinaryTaperDelegate (*this); }
    T UpperBound() const override { return T (1); }
    T LowerBound() const override { return T (0); }
    T ClampReal (T value) const override { return value != T (0) ? T (1) : T (0); }
    // The threshold is inclusive: 0.49 gives 0 and 0.5 gives 1.
    T ToReal (double normalized) const override { return normalized >= 0.5 ? T (1) : T (0); }
    double ToNormalized (T value) const override { return value != T (0) ? 1.0 : 0.0; }
};
