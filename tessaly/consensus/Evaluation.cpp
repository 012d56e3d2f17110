#include "tessaly/consensus/Evaluation.h"

#include "common/CommandRunner.h"
#include "tessaly/consensus/Consensus.h"
#include "common/Console.h"
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/WorkingFiles.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include <unistd.h>

namespace tessaly {

namespace fs = std::filesystem;

std::size_t consensusTreeCount(const std::string& fileName)
{
    std::ifstream in(fileName);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            ++lines;
    }
    return lines;
}

std::string chooseReferenceTree(const std::string& dataFileName)
{
    if (dataFileName.size() < 2)
        return "DD.tree";
    const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(dataFileName[1])));
    const bool underscore = dataFileName.size() > 2 && dataFileName[2] == '_';
    switch (second) {
    case 'A':
        return underscore ? "AA.tree" : "AB.tree";
    case 'C':
        return underscore ? "CC.tree" : "CD.tree";
    case 'B':
        return "BB.tree";
    default:
        return "DD.tree";
    }
}

std::vector<long long> readTreedistResults(std::istream& in)
{
    std::vector<long long> distances;
    std::set<std::pair<long long, long long>> pairs;
    long long first = 0;
    long long second = 0;
    long long distance = 0;
    while (in >> first >> second >> distance) {
        if (pairs.emplace(std::min(first, second), std::max(first, second)).second)
            distances.push_back(distance);
    }
    return distances;
}

std::string formatReport(const std::vector<long long>& distances)
{
    int zeros = 0;
    double sum = 0;
    for (long long distance : distances) {
        sum += static_cast<double>(distance);
        if (distance == 0)
            ++zeros;
    }
    const double records = static_cast<double>(distances.size());
    std::ostringstream report;
    report << zeros << " zeros = " << static_cast<double>(zeros) / records * 100 << "%\n\t\t"
           << "average distance of " << sum / records << "\n";
    return report.str();
}

std::string treedistAnswers(const std::string& resultsName)
{
    return "f\n" + resultsName + "\nd\n2\nl\ns\ny\n";
}

TreeCount countTrees(const std::string& text)
{
    TreeCount count;
    bool inTree = false;
    for (char c : text) {
        if (c == ';') {
            ++count.ended;
            inTree = false;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            inTree = true;
        }
    }
    count.unended = inTree;
    return count;
}

ReferenceTree referenceTreeFor(const std::string& dataFileName, const std::optional<std::string>& given)
{
    if (given)
        return {*given, ""};
    return {chooseReferenceTree(dataFileName), dataFileName};
}

std::string requireOneReferenceTree(const ReferenceTree& reference)
{
    const std::string file = "the reference tree file " + reference.file;
    if (!fs::exists(reference.file))
        throw WorkingFolderError(file + (reference.selectedBy.empty()
                                             ? " is missing"
                                             : " that " + reference.selectedBy + " selects is missing in the working folder"));
    requireRegularOrMissing(reference.file);
    const std::optional<std::string> text = readRegularFile(reference.file, MAX_TREE_TEXT);

    if (!text)
        throw WorkingFolderError(file + " cannot be read");
    if (text->size() > MAX_TREE_TEXT)
        throw WorkingFolderError(file + " is longer than " + std::to_string(MAX_TREE_TEXT) + " bytes, more than any tree "
                                 "of the taxa a data file can hold");
    const TreeCount count = countTrees(*text);
    const std::size_t trees = count.ended + (count.unended ? 1 : 0);
    if (trees == 0)
        throw WorkingFolderError(file + " holds no tree");
    if (count.ended == 0)
        throw WorkingFolderError(file + " holds a tree without its closing \";\"");
    if (trees > 1)
        throw WorkingFolderError(file + " holds " + std::to_string(trees) + " trees; it must hold exactly one");
    return *text;
}

std::vector<std::string> leafNames(const std::string& tree)
{
    // A leaf's name follows "(" or ","; a label after ")" names an inner
    // node, and what follows ":" is a branch length. Comments in [] are
    // passed over.
    std::vector<std::string> names;
    char before = '(';
    std::string word;
    int comment = 0;
    auto endWord = [&] {
        if (!word.empty() && (before == '(' || before == ','))
            names.push_back(word);
        word.clear();
    };
    for (char c : tree) {
        if (comment > 0 || c == '[') {
            comment += c == '[' ? 1 : c == ']' ? -1 : 0;
            continue;
        }
        if (c == '(' || c == ')' || c == ',' || c == ':' || c == ';') {
            endWord();
            before = c;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            word += c;
        } else {
            endWord();
            if (before == '(' || before == ',')
                before = ' ';
        }
    }
    return names;
}

std::vector<std::string> prepareWorkingFolder(const std::string& dataFile, const std::string& dataFileName,
                                              const ReferenceTree& reference)
{
    const std::string consensusFile = "outtree_" + dataFileName;
    const long maxName = pathconf(".", _PC_NAME_MAX);
    if (maxName > 0 && consensusFile.size() > static_cast<std::size_t>(maxName))
        throw WorkingFolderError("the data file name has " + std::to_string(dataFileName.size()) +
                                 " characters, but the files named after it (outtree_, RESULTS_ or Average_ and the "
                                 "name) can have at most " + std::to_string(maxName) + ", so the name at most " +
                                 std::to_string(maxName - 8));
    // The files the run makes for itself: a link there is removed, so that
    // nothing is written through it; anything else but a regular file is
    // refused. The files it reads or appends to may be links.
    const std::string ownFiles[] = {"intree", "intree2", "outfile", "outtree", "treedistanswers.txt", TREEDIST_RESULTS,
                                    PHYLIP_LOG, "RESULTS_" + dataFileName, "Average_" + dataFileName,
                                    "Summary_" + dataFileName};
    std::error_code error;
    // The data file must not be one of them: the run would overwrite it.
    const fs::path data = fs::absolute(dataFile, error).lexically_normal();
    for (const std::string& name : ownFiles) {
        const fs::path own = fs::absolute(name, error).lexically_normal();
        if (data == own || fs::equivalent(dataFile, name, error))
            throw WorkingFolderError("the data file " + dataFile + " is the working folder's " + name +
                                     ", which the run writes over: rename it or run in another folder");
    }
    for (const std::string& name : ownFiles) {
        if (!fs::is_symlink(fs::symlink_status(name, error)))
            requireRegularOrMissing(name);
    }
    requireRegularOrMissing(consensusFile);
    requireRegularOrMissing("treedistLocation.txt");
    const std::vector<std::string> taxa = leafNames(requireOneReferenceTree(reference));
    for (const std::string& name : ownFiles)
        removeLink(name);
    return taxa;
}

namespace {

// Copies the consensus trees to "intree" and the reference tree to
// "intree2", where treedist reads them; returns the number of trees.
std::size_t stageTrees(const std::string& outtreeName, const ReferenceTree& reference)
{
    requireRegularOrMissing(outtreeName);
    if (!fs::exists(outtreeName))
        throw WorkingFolderError("there are no consensus trees to evaluate: " + outtreeName + " is missing");
    const std::size_t trees = consensusTreeCount(outtreeName);
    copyFile(outtreeName, "intree");
    requireOneReferenceTree(reference);
    copyFile(reference.file, "intree2");
    return trees;
}

// Runs treedist with its answers and leaves its distances in resultsName;
// returns its status.
int runTreedist(const std::string& resultsName, const std::string& screenLog)
{
    const std::string treedistCommand = readCommandLine("treedistLocation.txt");
    // treedist asks before it replaces a file, which would put the answers
    // out of step, and it cuts long file names: it writes under a short
    // name of our own, moved to resultsName afterwards. The results must
    // come from this run alone. Its first answer is the one to the
    // question about an existing "outfile".
    for (const std::string& results : {resultsName, std::string(TREEDIST_RESULTS)}) {
        removeFile(results);
        if (fs::exists(results))
            throw WorkingFolderError("the earlier results file " + results + " cannot be removed (it is a folder), "
                                     "so treedist could not write this run's distances");
    }
    if (!fs::exists("outfile"))
        writeWholeFile("outfile", "");
    removeFile("treedistanswers.txt");
    writeWholeFile("treedistanswers.txt", treedistAnswers(TREEDIST_RESULTS));
    requireStartable(treedistCommand, "treedist", "treedistLocation.txt");
    const int status = runCommand(treedistCommand, screenLog);
    removeFile("treedistanswers.txt");
    stopIfInterrupted("while treedist ran");

    std::error_code error;
    if (fs::exists(fs::symlink_status(TREEDIST_RESULTS, error))) {
        fs::rename(TREEDIST_RESULTS, resultsName, error);
        if (error)
            throw WorkingFolderError(std::string("cannot move treedist's results from ") + TREEDIST_RESULTS + " to " +
                                     resultsName + ": " + error.message());
    }
    return status;
}

// The distances of treedist's results, one per consensus tree, or an
// OutsideProgramError that says what is missing.
std::vector<long long> distancesOfEveryTree(const std::string& resultsName, std::size_t trees, int status,
                                            const std::string& outtreeName, const std::string& reference)
{
    std::vector<long long> distances;
    if (irregularKind(resultsName).empty()) {
        std::ifstream results(resultsName);
        distances = readTreedistResults(results);
    }
    const std::string statusNote = " (it ended with status " + std::to_string(status) + "), so no report was written";
    if (distances.empty())
        throw OutsideProgramError("treedist wrote no distances to " + resultsName + statusNote +
                                  "; the consensus trees and " + reference +
                                  " must hold the same taxon names, each shorter than 20 characters");
    if (distances.size() != trees)
        throw OutsideProgramError("treedist wrote distances for " + std::to_string(distances.size()) + " of the " +
                                  std::to_string(trees) + " consensus trees of " + outtreeName + " to " + resultsName +
                                  statusNote);
    return distances;
}

} // namespace

std::vector<long long> evaluateConsensus(const std::string& dataFileName, const std::string& outtreeName,
                                         const ReferenceTree& reference, const std::string& screenLog)
{
    const std::size_t trees = stageTrees(outtreeName, reference);
    const std::string resultsName = "RESULTS_" + dataFileName;
    const int status = runTreedist(resultsName, screenLog);
    std::vector<long long> distances = distancesOfEveryTree(resultsName, trees, status, outtreeName, reference.file);
    writeWholeFile("Average_" + dataFileName, formatReport(distances));
    return distances;
}

void closingPrompt(const std::string& reportName, std::istream& in, std::ostream& out)
{
    runCommand("cls");
    out << "Output written to " << reportName << "\n\nPress any key to exit. " << std::flush;
    waitForKeys(in, 2);
}

} // namespace tessaly
