#pragma once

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

// Compares the run's consensus trees with the reference tree through
// treedist and writes the report "Average_" + name; then tells the user and
// waits for two keys. `dataFileName` is the data file's last path component.
void evaluateConsensus(const std::string& dataFileName, const std::string& outtreeName,
                       std::istream& in, std::ostream& out);

} // namespace tessaly
