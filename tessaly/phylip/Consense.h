#pragma once

#include "common/CommandRunner.h"

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// A tree text from an outside program that cannot be used.
class TreeTextError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The most text of consense's outtree that is read. A consensus tree of
// the largest data set accepted (477 taxa) takes some 20 KB.
constexpr std::size_t MAX_TREE_TEXT = 1024 * 1024;

// A clade of a tree that relabelTree copied: where its ")" ends in the
// copy, how many taxa it holds, how many parentheses enclose it, and the
// length of its branch (consense writes there how many of the trees hold
// the clade; NaN when the branch has no length).
struct CladeLength {
    std::size_t end = 0;
    int taxa = 0;
    int depth = 0;
    double length = 0;
};

// Copies the first tree of `text` to `out` up to (not including) its ";",
// with every taxon number k replaced by sequenceName[k] and every branch
// length (":" with digits and points, which may be broken by blanks) and
// every blank and line break dropped. A word of digits that does not
// follow a colon is a taxon number, also right after ")". Returns the taxon
// numbers in the order met; with `clades`, also every clade in the order
// its ")" comes. Throws TreeTextError when the text ends before ";", a
// parenthesis is unmatched, or a number lies outside the data set.
std::vector<int> relabelTree(std::string_view text, std::ostream& out, const std::vector<std::string>& sequenceName,
                             std::vector<CladeLength>* clades = nullptr);

// What consense made of one data set's trees.
struct ConsenseTree {
    std::string line;                 // relabelled, as the consensus file's line: ";" and the line end
    std::vector<CladeLength> clades;  // with how many of the trees hold each
};

// Moves PHYLIP's file `name` from one folder to another, in place of the
// one there; when `from` has none, the one in `to` goes too.
void movePhylipFile(const std::string& name, const std::string& from, const std::string& to);

// consense started in `folder` on the trees of its intree and not yet
// waited for, so that the consense of several data sets can run side by
// side, each in a folder of its own. With a `screenLog`, consense's screen
// output is appended to that file. One that goes unfinished is ended.
class ConsenseRun {
public:
    ConsenseRun(const std::string& consenseCommand, const std::string& folder, const std::string& screenLog);

    // Waits for consense, moves PHYLIP's files (intree, outfile, outtree)
    // from its folder to `resultFolder` when that is another, and returns
    // the tree, relabelled, with its clades. Throws OutsideProgramError
    // naming the data set when consense leaves no whole tree of all the data
    // set's taxa (or more text than MAX_TREE_TEXT), and Interrupted when a
    // signal ended consense; one that ended well counts, signal or not.
    ConsenseTree finish(const std::string& resultFolder, const std::vector<std::string>& sequenceName,
                        int dataSetNumber);

    // Whether consense has ended, so that finish() waits no more.
    bool hasEnded() const { return command_.hasEnded(); }

    // Why consense could not be started; empty when it was. finish() then
    // throws OutsideProgramError saying so.
    const std::string& startFailure() const { return command_.startFailure(); }

private:
    std::string folder_;
    StartedCommand command_;
};

} // namespace tessaly
