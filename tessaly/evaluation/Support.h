#pragma once

#include "tessaly/phylip/Consense.h"

#include <string>
#include <vector>

namespace tessaly {

// A consensus tree with the support of its splits: every inner branch
// labelled with the percentage of the data set's trees that hold it.
struct SupportTree {
    std::string line;        // Newick with taxon names and labels, ";" and the line end
    int splits = 0;          // splits with at least two taxa on either side
    double meanSupport = 0;  // their mean percentage; 0 without splits
};

// The support tree of consense's tree of `taxa` taxa, whose branch lengths
// are the number of the `trees` trees that hold each clade. Only a
// clade of at least two taxa whose complement has at least two is an inner
// branch; the two clades beside a root of two children are one split, each
// labelled, counted once.
SupportTree supportTree(const ConsenseTree& consensus, int taxa, long double trees);

} // namespace tessaly
