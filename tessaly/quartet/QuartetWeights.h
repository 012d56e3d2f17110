#pragma once

#include "tessaly/quartet/HugePages.h"
#include "tessaly/quartet/PairRows.h"

#include <cstddef>

namespace tessaly {

// The posterior weights of the three topologies of every quartet of a data
// set's n taxa, kept in the form the weighted puzzling reads: for every
// taxon x and every pair {b, c} of the other taxa, a row with four bits per
// taxon a holding the weight of the topology xa | bc (0 where a is x, b or
// c): taxon a in the low half of byte a / 2 for an even a, in the high half
// for an odd one. Each quartet writes twelve such halves, one per topology
// in a row of each of its four taxa; a row takes n / 2 bytes rounded up to
// a word.
//
// A weight is kept as a whole number of LEVELS-ths, so that a step's sums
// of weights are exact and the same in every order of summing; a weight of
// 0 or 1 is kept exactly, as 0 or LEVELS. LEVELS is divisible by three, so
// that three equal weights stay equal. Four bits recover the model trees as
// often as full precision does (README: "Weighted puzzling").
class QuartetWeights {
public:
    static constexpr int LEVELS = 15;

    QuartetWeights() = default;

    // Weights for n taxa, all 0.
    explicit QuartetWeights(int n);

    int taxa() const { return n_; }

    // Memory the weights of n taxa take.
    static unsigned long long bytesFor(int n);

    // The kept form of a weight in [0, 1]: the nearest whole number of
    // LEVELS-ths.
    static int quantise(double weight);

    // Records the posterior weights of the quartet s0 < s1 < s2 < s3:
    // posterior[t] for topology t (0: s0 s1 | s2 s3, 1: s0 s2 | s1 s3,
    // 2: s0 s3 | s1 s2), summing to 1. Any two quartets may be recorded by
    // different threads at the same time: a byte that two quartets share
    // is written by an atomic or.
    void record(const int* s, const double* posterior);

    // The kept weight of the topology xa | bc of four distinct taxa, b and
    // c in any order.
    int weight(int x, int a, int b, int c) const;

    // Bytes a row takes, and the rows of x: the row of x and the pair b < c
    // lies triangleOffset(c) plus columnOffset(b) bytes past rowsOf(x). A
    // 64-byte read from a row's start stays inside the weights; the halves
    // past n are 0.
    std::size_t rowBytes() const { return rows_.rowBytes; }
    const unsigned char* rowsOf(int x) const { return &bytes_[rows_.taxonOffset(x)]; }
    std::size_t triangleOffset(int c) const { return rows_.triangleOffset(c); }
    std::size_t columnOffset(int b) const { return rows_.columnOffset(b); }
    const unsigned char* row(int x, int b, int c) const { return &bytes_[rows_.offset(x, b, c)]; }

private:
    int n_ = 0;
    PairRows rows_;
    ZeroedPages bytes_;
};

} // namespace tessaly
