#pragma once

// The double-precision scores of up to eight quartets in each of their three
// taxon orders, one lane per quartet: the formula of Invariants.h evaluated
// for 8 x 3 values at once, each value exactly as a double alone computes
// it. Included by one kernel file per instruction set, each instantiating
// it for its own; the lanes' type carries the instruction set, so that no
// two kernels share a compiled function.

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/quartet/Invariants.h"
#include "tessaly/quartet/SitePatterns.h"

#include <cstdint>

namespace tessaly::kernel {

constexpr int LANES = 8;

typedef double DoubleLanes __attribute__((vector_size(LANES * sizeof(double))));
typedef std::int64_t IntegerLanes __attribute__((vector_size(LANES * sizeof(double))));

// The three orders side by side, so that each step of the formula is three
// independent operations: the long chains of sums run together.
template <InstructionSet SET>
struct OrderLanes {
    DoubleLanes order[3];

    OrderLanes() = default;
    explicit OrderLanes(double value)
    {
        for (DoubleLanes& lanes : order)
            lanes = DoubleLanes{} + value;
    }
};

#define TESSALY_LANE_OPERATOR(op)                                                                           \
    template <InstructionSet SET>                                                                           \
    __attribute__((always_inline)) inline OrderLanes<SET> operator op(const OrderLanes<SET>& a,             \
                                                                      const OrderLanes<SET>& b)             \
    {                                                                                                       \
        OrderLanes<SET> r;                                                                                  \
        for (int t = 0; t < 3; ++t)                                                                         \
            r.order[t] = a.order[t] op b.order[t];                                                          \
        return r;                                                                                           \
    }
TESSALY_LANE_OPERATOR(+)
TESSALY_LANE_OPERATOR(-)
TESSALY_LANE_OPERATOR(*)
TESSALY_LANE_OPERATOR(/)
#undef TESSALY_LANE_OPERATOR

template <InstructionSet SET>
__attribute__((always_inline)) inline OrderLanes<SET>& operator+=(OrderLanes<SET>& a, const OrderLanes<SET>& b)
{
    return a = a + b;
}

// The sign bit cleared, as std::fabs does.
template <InstructionSet SET>
__attribute__((always_inline)) inline OrderLanes<SET> fabs(const OrderLanes<SET>& a)
{
    OrderLanes<SET> r;
    for (int t = 0; t < 3; ++t)
        r.order[t] = reinterpret_cast<DoubleLanes>(reinterpret_cast<IntegerLanes>(a.order[t]) & INT64_MAX);
    return r;
}

// score[t][q] for quartet q < count in taxon order t, from its class counts
// in the order a, b, c, d at counts[q * NUM_CLASSES] and its columns at
// counted[q] (frequencies of 0 where it has none); lanes past `count` score
// frequencies of 0.
template <InstructionSet SET>
__attribute__((always_inline)) inline void scoreOrdersIn(const std::int64_t* counts, const std::int64_t* counted,
                                                         int count, double (*score)[LANES])
{
    IntegerLanes columns = {};
    for (int q = 0; q < count; ++q)
        columns[q] = counted[q] > 0 ? counted[q] : 1;
    const DoubleLanes divisor = __builtin_convertvector(columns, DoubleLanes);
    OrderLanes<SET> p[NUM_CLASSES];
    for (int k = 0; k < NUM_CLASSES; ++k) {
        IntegerLanes classCount = {};
        for (int q = 0; q < count; ++q)
            classCount[q] = counts[q * NUM_CLASSES + k];
        const DoubleLanes frequency = __builtin_convertvector(classCount, DoubleLanes) / divisor;
        for (int t = 0; t < 3; ++t)
            p[classInOrder(t, k) - 1].order[t] = frequency;
    }
    OrderLanes<SET> q[invariants::TRANSFORMED];
    invariants::transform(p, q);
    const OrderLanes<SET> scores = invariants::meanAbsoluteInvariant(p, q);
    for (int t = 0; t < 3; ++t)
        for (int lane = 0; lane < count; ++lane)
            score[t][lane] = scores.order[t][lane];
}

// One kernel per instruction set.
void scoreOrdersPlain(const std::int64_t* counts, const std::int64_t* counted, int count, double (*score)[LANES]);
void scoreOrdersAvx2(const std::int64_t* counts, const std::int64_t* counted, int count, double (*score)[LANES]);
void scoreOrdersAvx512(const std::int64_t* counts, const std::int64_t* counted, int count, double (*score)[LANES]);

inline void scoreOrders(InstructionSet set, const std::int64_t* counts, const std::int64_t* counted, int count,
                        double (*score)[LANES])
{
#ifdef TESSALY_X86_KERNELS
    if (set == InstructionSet::avx512)
        return scoreOrdersAvx512(counts, counted, count, score);
    if (set == InstructionSet::avx2)
        return scoreOrdersAvx2(counts, counted, count, score);
#endif
    (void)set;
    scoreOrdersPlain(counts, counted, count, score);
}

} // namespace tessaly::kernel
