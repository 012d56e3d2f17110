#include "tessaly/phylip/Treedist.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/NewickTokens.h"
#include "common/PhylipFiles.h"
#include "common/WorkingFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <set>
#include <utility>

namespace tessaly {

namespace fs = std::filesystem;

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

std::string treedistAnswers(const std::string& resultsName)
{
    return "f\n" + resultsName + "\nd\n2\nl\ns\ny\n";
}

namespace {

bool treedistReads(std::string_view name)
{
    return name.size() <= TREEDIST_NAME_BYTES &&
           std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// The trees of `text`, one a line, each leaf name replaced by what `rename`
// makes of it; branch lengths are kept, inner labels and comments dropped.
std::string renameLeaves(std::string_view text, const std::function<std::string(std::string_view)>& rename)
{
    NewickTokenizer tokens(text);
    std::string renamed;
    NewickToken before;
    before.kind = NewickToken::Semicolon;  // a tree starts as after the one before it
    for (NewickToken token = tokens.next(); token.kind != NewickToken::End; token = tokens.next()) {
        if (token.kind == NewickToken::Comment)
            continue;
        if (token.kind != NewickToken::Word)
            renamed += token.text;
        else if (before.kind == NewickToken::Colon)
            renamed += token.text;
        else if (before.kind == NewickToken::Open || before.kind == NewickToken::Comma ||
                 before.kind == NewickToken::Semicolon)
            renamed += rename(token.text);
        if (token.kind == NewickToken::Semicolon)
            renamed += "\n";
        before = token;
    }
    return renamed;
}

// The text of a regular file of the working folder, whole.
std::string wholeFile(const std::string& name)
{
    std::optional<std::string> text = readRegularFile(name, std::numeric_limits<std::size_t>::max() - 1);
    if (!text)
        throw WorkingFolderError("cannot read " + name + " in the working folder");
    return std::move(*text);
}

// Puts the trees where treedist reads them: as they are, or, when a name
// is one that treedist cannot read (too long, or not printable ASCII), with
// every name replaced by a short code, the same in both files.
void stageTrees(const TreedistComparison& comparison)
{
    const std::string intree = inFolder(comparison.folder, PHYLIP_INTREE);
    const std::string intree2 = inFolder(comparison.folder, PHYLIP_INTREE2);
    const std::string trees = wholeFile(comparison.treesFile);
    const std::string reference = wholeFile(comparison.referenceFile);
    bool readable = true;
    auto check = [&readable](std::string_view name) {
        readable = readable && treedistReads(name);
        return std::string(name);
    };
    renameLeaves(reference, check);
    renameLeaves(trees, check);
    if (readable) {
        copyFile(comparison.treesFile, intree);
        copyFile(comparison.referenceFile, intree2);
        return;
    }
    std::map<std::string, std::string, std::less<>> codes;
    auto code = [&codes](std::string_view name) {
        auto found = codes.find(name);
        if (found == codes.end())
            found = codes.emplace(std::string(name), "T" + std::to_string(codes.size() + 1)).first;
        return found->second;
    };
    // The reference first: its taxa get the same codes whatever trees the
    // consensus file holds.
    const std::string codedReference = renameLeaves(reference, code);
    writeWholeFile(intree, renameLeaves(trees, code));
    writeWholeFile(intree2, codedReference);
}

// Runs treedist with its answers and leaves its distances in the
// comparison's results file; returns its status.
int runTreedist(const TreedistComparison& comparison)
{
    const std::string& resultsName = comparison.resultsName;
    const std::string shortResults = inFolder(comparison.folder, TREEDIST_RESULTS);
    // treedist asks before it replaces a file, which would put the answers
    // out of step, and it cuts long file names: it writes under a short
    // name of our own, moved to resultsName afterwards. The results must
    // come from this run alone. Its first answer is the one to the
    // question about an existing "outfile".
    for (const std::string& results : {resultsName, shortResults}) {
        removeFile(results);
        if (fs::exists(results))
            throw WorkingFolderError("the earlier results file " + results + " cannot be removed (it is a folder), "
                                     "so treedist could not write this run's distances");
    }
    const std::string outfile = inFolder(comparison.folder, PHYLIP_OUTFILE);
    if (!fs::exists(outfile))
        writeWholeFile(outfile, "");
    removeFile(comparison.answersFile);
    writeWholeFile(comparison.answersFile, treedistAnswers(TREEDIST_RESULTS));
    requireStartable(comparison.command, "treedist", comparison.commandFile);
    const int status = runCommand(comparison.command, comparison.screenLog, comparison.folder);
    removeFile(comparison.answersFile);
    stopIfInterrupted("while treedist ran");

    std::error_code error;
    if (fs::exists(fs::symlink_status(shortResults, error))) {
        fs::rename(shortResults, resultsName, error);
        if (error)
            throw WorkingFolderError("cannot move treedist's results from " + shortResults + " to " + resultsName +
                                     ": " + error.message());
    }
    return status;
}

// The distances of treedist's results, one per tree, or an
// OutsideProgramError that says what is missing.
std::vector<long long> distancesOfEveryTree(const TreedistComparison& comparison, int status)
{
    const std::string& resultsName = comparison.resultsName;
    std::vector<long long> distances;
    if (irregularKind(resultsName).empty()) {
        std::ifstream results(resultsName);
        distances = readTreedistResults(results);
    }
    const std::string statusNote = " (it ended with status " + std::to_string(status) + "), so no report was written";
    if (distances.empty())
        throw OutsideProgramError("treedist wrote no distances to " + resultsName + statusNote +
                                  "; the consensus trees and " + comparison.referenceFile +
                                  " must hold the same taxon names");
    if (distances.size() != comparison.trees)
        throw OutsideProgramError("treedist wrote distances for " + std::to_string(distances.size()) + " of the " +
                                  std::to_string(comparison.trees) + " consensus trees of " + comparison.treesFile +
                                  " to " + resultsName + statusNote);
    return distances;
}

} // namespace

std::vector<long long> compareWithTreedist(const TreedistComparison& comparison)
{
    stageTrees(comparison);
    const int status = runTreedist(comparison);
    return distancesOfEveryTree(comparison, status);
}

} // namespace tessaly
