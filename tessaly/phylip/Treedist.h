#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace tessaly {

// The distances of treedist's results: records of three integers, the
// third the distance of one pair of trees. Reading stops at the first record
// that is not whole. treedist lists every pair of a two-file comparison
// twice, once as "i j d" and once mirrored as "j i d": each pair counts once.
std::vector<long long> readTreedistResults(std::istream& in);

// The answers that drive treedist's menu: results under `resultsName`,
// symmetric difference, first tree file against the second.
std::string treedistAnswers(const std::string& resultsName);

// What treedist compares and where: each of the `trees` trees of
// `treesFile` with the one tree of `referenceFile`, treedist started by
// `command` (from `commandFile`, for messages) in `folder` on the answers
// in `answersFile`, its results kept in `resultsName` (replaced).
struct TreedistComparison {
    std::string command;
    std::string commandFile;
    std::string answersFile;
    std::string folder = ".";
    std::string treesFile;
    std::size_t trees = 0;
    std::string referenceFile;
    std::string resultsName;
    std::string screenLog;  // with a name, treedist's screen output is appended there
};

// Runs the comparison and returns the distance of every tree. Throws
// OutsideProgramError unless treedist gives one distance per tree, and
// WorkingFolderError when its files cannot be put in place.
std::vector<long long> compareWithTreedist(const TreedistComparison& comparison);

} // namespace tessaly
