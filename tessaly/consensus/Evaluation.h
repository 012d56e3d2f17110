#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {

// The reference tree file that the data file name selects, by its second
// character (upper-cased) and its third: "A_" AA.tree, "A" otherwise
// AB.tree, "C_" CC.tree, "C" otherwise CD.tree, "B" BB.tree, anything else
// (or a name shorter than two characters) DD.tree.
std::string chooseReferenceTree(const std::string& dataFileName);

// The distances of treedist's results: records of three integers, the
// third the distance of one pair of trees. Reading stops at the first record
// that is not whole. treedist lists every pair of a two-file comparison
// twice, once as "i j d" and once mirrored as "j i d": each pair counts once.
std::vector<long long> readTreedistResults(std::istream& in);

// The two-line report: "Z zeros = P%\n\t\taverage distance of M\n", the
// numbers in the default stream form (%g, six significant digits).
std::string formatReport(const std::vector<long long>& distances);

// The trees of a consensus file: every line that holds text is one.
std::size_t consensusTreeCount(const std::string& fileName);

// The answers that drive treedist's menu: results under `resultsName`,
// symmetric difference, first tree file against the second.
std::string treedistAnswers(const std::string& resultsName);

// The name under which treedist writes its results: short, since treedist
// cuts long names; they are then moved to "RESULTS_" + the data file name.
constexpr const char* TREEDIST_RESULTS = "treedistresults.txt";

// Where PHYLIP's screen output goes when it is not to be shown.
constexpr const char* PHYLIP_LOG = "phylip.log";

// How a tree file's text divides into trees: how many end with ";", and
// whether text that is not blank follows the last ";".
struct TreeCount {
    std::size_t ended = 0;
    bool unended = false;
};
TreeCount countTrees(const std::string& text);

// The reference tree file of a run, and the data file name that selected
// it (empty when it was given by name).
struct ReferenceTree {
    std::string file;
    std::string selectedBy;
};

// The given reference tree file, or the one the data file name selects.
ReferenceTree referenceTreeFor(const std::string& dataFileName, const std::optional<std::string>& given);

// Returns the text of the reference tree file; throws WorkingFolderError
// unless it is a regular file that holds exactly one tree.
std::string requireOneReferenceTree(const ReferenceTree& reference);

// The names of a Newick tree's leaves, in text order.
std::vector<std::string> leafNames(const std::string& tree);

// Run before the first data set, so that nothing is worked on in vain:
// refuses a data file (`dataFile` as typed, `dataFileName` its last path
// component) that is one of the files the run writes over, a data file
// name too long for the names made from it, anything but a regular file
// under the names of the files the run opens, and a reference tree file
// that is not exactly one tree; then removes the links among the files the
// run makes for itself (scratch files, the results and the report), so that
// nothing is written through them. Returns the reference tree's taxa.
std::vector<std::string> prepareWorkingFolder(const std::string& dataFile, const std::string& dataFileName,
                                              const ReferenceTree& reference);

// Compares the run's consensus trees with the reference tree through
// treedist, writes the report "Average_" + name and returns the distance of
// every consensus tree. Throws OutsideProgramError, and leaves an earlier
// report as it was, unless treedist gives one distance per consensus tree.
// `dataFileName` is the data file's last path component; with a
// `screenLog`, treedist's screen output is appended to that file.
std::vector<long long> evaluateConsensus(const std::string& dataFileName, const std::string& outtreeName,
                                         const ReferenceTree& reference, const std::string& screenLog);

// Tells the user where the report is and waits for two keys.
void closingPrompt(const std::string& reportName, std::istream& in, std::ostream& out);

} // namespace tessaly
