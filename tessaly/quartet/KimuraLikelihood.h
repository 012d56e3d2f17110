#pragma once

#include "tessaly/quartet/QuartetLikelihood.h"

#include <cstdint>
#include <string>

namespace tessaly {

// Columns of four nucleotides fall into 36 classes under Kimura's two
// parameters: what matters is, for each pair of the four, whether the two
// bases are equal, differ by a transition or by a transversion, up to
// exchanging the two kinds of transversion throughout.
constexpr int KIMURA_CLASSES = 36;

// The class (0 to 35) of a column of four nucleotide codes.
int kimuraClass(unsigned char a, unsigned char b, unsigned char c, unsigned char d);

// Counts the classes of the columns where all four taxa have nucleotides
// (codes as nucleotideCode of Nucleotides.h gives them) into counts[0 .. 35].
void countKimuraClasses(const unsigned char* a, const unsigned char* b, const unsigned char* c,
                        const unsigned char* d, std::size_t sites, std::int64_t* counts);

// The tree ab|cd fitted under Kimura's model with the given
// transition/transversion rate ratio kappa, from the class counts of the
// order a, b, c, d; lengths in expected substitutions per site.
QuartetTreeFit fitKimura(const double* counts, double kappa);

// The log-likelihood of the tree ab|cd at the given branch lengths.
double kimuraLogLikelihood(const double* counts, double kappa, const double* length);

// The three topologies' log-likelihoods from the counts of the order s0,
// s1, s2, s3 (as quartetLogLikelihoods).
void kimuraLogLikelihoods(const std::int64_t* counts, double kappa, double* logLikelihood);

} // namespace tessaly
