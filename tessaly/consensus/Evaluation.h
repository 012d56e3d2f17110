#pragma once

#include <cstddef>
#include <istream>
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

// The answers that drive treedist's menu: results under `resultsName`,
// symmetric difference, first tree file against the second.
std::string treedistAnswers(const std::string& resultsName);

// The name under which treedist writes its results: short, since treedist
// cuts long names; they are then moved to "RESULTS_" + the data file name.
constexpr const char* TREEDIST_RESULTS = "treedistresults.txt";

// How a tree file's text divides into trees: how many end with ";", and
// whether text that is not blank follows the last ";".
struct TreeCount {
    std::size_t ended = 0;
    bool unended = false;
};
TreeCount countTrees(const std::string& text);

// Throws WorkingFolderError unless the reference tree file is a regular
// file that holds exactly one tree.
void requireOneReferenceTree(const std::string& reference, const std::string& dataFileName);

// Run before the first data set, so that nothing is worked on in vain:
// refuses a data file (`dataFile` as typed, `dataFileName` its last path
// component) that is one of the files the run writes over, a data file
// name too long for the names made from it, anything
// but a regular file under the names of the files the run opens, and a
// reference tree file that is not exactly one tree; then removes the links
// among the files the run makes for itself (scratch files, the results and
// the report), so that nothing is written through them.
void prepareWorkingFolder(const std::string& dataFile, const std::string& dataFileName);

// Compares the run's consensus trees with the reference tree through
// treedist and writes the report "Average_" + name; then tells the user and
// waits for two keys. Throws OutsideProgramError, and leaves an earlier
// report as it was, unless treedist gives one distance per consensus tree. `dataFileName` is the data file's last path component.
void evaluateConsensus(const std::string& dataFileName, const std::string& outtreeName,
                       std::istream& in, std::ostream& out);

} // namespace tessaly
