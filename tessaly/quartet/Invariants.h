#pragma once

// The Jukes-Cantor invariants of a quartet as one template, so that the
// scoring in long double and its double-precision filter are the same
// formula, operation for operation.

#include "tessaly/quartet/SitePatterns.h"

#include <cmath>

namespace tessaly::invariants {

constexpr int TRANSFORMED = 13;
constexpr int INVARIANTS = 49;

// The constants of the transform, as the doubles nearest to them.
constexpr double THIRD = 1.0 / 3;
constexpr double NINTH = 1.0 / 9;
constexpr double TWO_THIRDS = 2.0 / 3;

// q = M p, with the 13 x 15 matrix M whose entries are 1, 0, -1/3, 1/3 and
// 1/9, summed column by column from the first. Written out: a product with
// 1 is the value itself, a product with 0 adds nothing (the frequencies are
// finite, or all of them NaN), and -1/3 p is exactly -(1/3 p), so each sum
// is the one the matrix product forms, to the last bit.
template <typename Real>
void transform(const Real* p, Real* q)
{
    Real third[NUM_CLASSES];
    Real ninth[NUM_CLASSES];
    for (int j = 0; j < NUM_CLASSES; ++j) {
        third[j] = Real(THIRD) * p[j];
        ninth[j] = Real(NINTH) * p[j];
    }
    q[0] = p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7] + p[8] + p[9] + p[10] + p[11] + p[12] + p[13] + p[14];
    q[1] = p[0] - third[1] - third[2] + p[3] - third[4] + p[5] - third[6] - third[7] - third[8] + p[9] - third[10] - third[11] - third[12] + p[13] - third[14];
    q[2] = p[0] - third[1] + p[2] - third[3] - third[4] - third[5] + p[6] - third[7] - third[8] + p[9] - third[10] - third[11] + p[12] - third[13] - third[14];
    q[3] = p[0] + p[1] - third[2] - third[3] - third[4] - third[5] - third[6] - third[7] + p[8] + p[9] + p[10] - third[11] - third[12] - third[13] - third[14];
    q[4] = p[0] - third[1] - third[2] - third[3] + third[4] - third[5] - third[6] + third[7] - third[8] + p[9] - third[10] + third[11] - third[12] - third[13] + third[14];
    q[5] = p[0] - third[1] + p[2] - third[3] - third[4] + p[5] - third[6] - third[7] + p[8] - third[9] - third[10] + p[11] - third[12] - third[13] - third[14];
    q[6] = p[0] + p[1] - third[2] - third[3] - third[4] + p[5] + p[6] + p[7] - third[8] - third[9] - third[10] - third[11] - third[12] - third[13] - third[14];
    q[7] = p[0] - third[1] - third[2] - third[3] + third[4] + p[5] - third[6] - third[7] - third[8] - third[9] + third[10] - third[11] + third[12] - third[13] + third[14];
    q[8] = p[0] + p[1] + p[2] + p[3] + p[4] - third[5] - third[6] - third[7] - third[8] - third[9] - third[10] - third[11] - third[12] - third[13] - third[14];
    q[9] = p[0] - third[1] - third[2] + p[3] - third[4] - third[5] + ninth[6] + ninth[7] + ninth[8] - third[9] + ninth[10] + ninth[11] + ninth[12] - third[13] + ninth[14];
    q[10] = p[0] - third[1] + p[2] - third[3] - third[4] - third[5] - third[6] + third[7] - third[8] - third[9] + third[10] - third[11] - third[12] + third[13] + third[14];
    q[11] = p[0] - third[1] - third[2] - third[3] + third[4] - third[5] + third[6] + third[8] - third[9] + third[13] - third[14];
    q[12] = p[0] + p[1] - third[2] - third[3] - third[4] - third[5] - third[6] - third[7] - third[8] - third[9] - third[10] + third[11] + third[12] + third[13] + third[14];
}

// Mean absolute value of the 49 invariants at the frequencies p and their
// transform q. Every product is formed left to right and every term is
// kept, repeats included, so the value does not depend on how a compiler
// would regroup it.
template <typename Real>
Real meanAbsoluteInvariant(const Real* p, const Real* q)
{
    const Real term[INVARIANTS] = {
        p[6] * Real(TWO_THIRDS) + p[14] * Real(THIRD) - p[7] * Real(THIRD) - p[12] * Real(THIRD),
        p[8] * Real(TWO_THIRDS) + p[14] * Real(THIRD) - p[11] * Real(THIRD) - p[10] * Real(THIRD),
        q[6] * q[11] - q[7] * q[12],
        q[3] * q[11] - q[4] * q[12],
        q[7] * q[10] - q[5] * q[11],
        q[6] * q[10] - q[5] * q[12],
        q[4] * q[10] - q[2] * q[11],
        q[3] * q[10] - q[2] * q[12],
        q[1] * q[8] - q[0] * q[9],
        q[4] * q[6] - q[3] * q[7],
        q[4] * q[5] - q[2] * q[7],
        q[3] * q[5] - q[2] * q[6],
        q[8] * q[11] * q[11] - q[9] * q[10] * q[12],
        q[6] * q[9] * q[10] - q[7] * q[8] * q[11],
        q[3] * q[9] * q[10] - q[4] * q[8] * q[11],
        q[1] * q[6] * q[10] - q[0] * q[7] * q[11],
        q[1] * q[3] * q[10] - q[0] * q[4] * q[11],
        q[4] * q[7] * q[9] - q[1] * q[11] * q[11],
        q[4] * q[6] * q[9] - q[1] * q[11] * q[12],
        q[3] * q[6] * q[9] - q[1] * q[12] * q[12],
        q[4] * q[5] * q[9] - q[1] * q[10] * q[11],
        q[2] * q[5] * q[9] - q[1] * q[10] * q[10],
        q[7] * q[7] * q[8] - q[5] * q[6] * q[9],
        q[4] * q[7] * q[8] - q[0] * q[11] * q[11],
        q[4] * q[7] * q[8] - q[1] * q[10] * q[12],
        q[4] * q[7] * q[8] - q[3] * q[5] * q[9],
        q[4] * q[6] * q[8] - q[0] * q[11] * q[12],
        q[3] * q[6] * q[8] - q[0] * q[12] * q[12],
        q[4] * q[5] * q[8] - q[0] * q[10] * q[11],
        q[3] * q[5] * q[8] - q[0] * q[10] * q[12],
        q[2] * q[5] * q[8] - q[0] * q[10] * q[10],
        q[4] * q[4] * q[8] - q[2] * q[3] * q[9],
        q[1] * q[5] * q[6] - q[0] * q[7] * q[7],
        q[1] * q[3] * q[5] - q[0] * q[4] * q[7],
        q[1] * q[2] * q[3] - q[0] * q[4] * q[4],
        q[8] * q[2] * q[7] - q[0] * q[10] * q[11],
        q[8] * q[2] * q[6] - q[0] * q[10] * q[12],
        q[12] * q[10] * q[1] - q[0] * q[11] * q[11],
        q[7] * q[3] * q[8] - q[0] * q[11] * q[12],
        q[12] * q[2] * q[1] - q[0] * q[11] * q[4],
        q[1] * q[6] * q[2] - q[0] * q[7] * q[4],
        q[12] * q[5] * q[1] - q[0] * q[11] * q[7],
        q[2] * q[9] * q[7] - q[10] * q[1] * q[11],
        q[12] * q[10] * q[1] - q[6] * q[2] * q[9],
        q[12] * q[10] * q[1] - q[3] * q[5] * q[9],
        q[3] * q[9] * q[7] - q[12] * q[1] * q[11],
        q[2] * q[9] * q[12] - q[4] * q[8] * q[11],
        q[4] * q[7] * q[8] - q[2] * q[6] * q[9],
        q[5] * q[9] * q[12] - q[7] * q[8] * q[11],
    };
    using std::fabs;
    Real sum = fabs(term[0]);
    for (int t = 1; t < INVARIANTS; ++t)
        sum += fabs(term[t]);
    return sum / Real(49);
}

} // namespace tessaly::invariants
