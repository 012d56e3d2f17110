#include "tessaly/phylip/Consense.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/NewickTokens.h"
#include "common/WholeNumber.h"
#include "common/WorkingFiles.h"
#include "common/PhylipFiles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace tessaly {

namespace {

// The words after a ":" that make up a branch length: digits and points,
// which consense may break over lines.
bool isLengthPart(std::string_view word)
{
    // A word with a sign or an exponent fails here, and so ends the length that relabelTree is
    // gathering.
    return std::all_of(word.begin(), word.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// consense's files of an earlier run go first: its tree must come from this
// run alone.
StartedCommand startConsense(const std::string& consenseCommand, const std::string& folder,
                             const std::string& screenLog)
{
    removeFile(inFolder(folder, PHYLIP_OUTFILE));
    removeFile(inFolder(folder, PHYLIP_OUTTREE));
    return StartedCommand(consenseCommand, screenLog, folder);
}

} // namespace

std::vector<int> relabelTree(std::string_view text, std::ostream& out, const std::vector<std::string>& sequenceName,
                             std::vector<CladeLength>* clades)
{
    const long long taxa = static_cast<long long>(sequenceName.size());
    std::vector<int> labels;
    long long depth = 0;
    // For the clades: the labels met before each open parenthesis, the
    // characters written, and whether the last thing written closed a clade.
    std::vector<std::size_t> opened;
    std::size_t written = 0;
    bool afterClade = false;

    NewickTokenizer tokens(text, false);
    NewickToken token = tokens.next();
    if (token.kind == NewickToken::End)
        throw TreeTextError("is empty");
    while (token.kind != NewickToken::Semicolon) {
        if (token.kind == NewickToken::End)
            throw TreeTextError("ends before its \";\"");
        if (token.kind == NewickToken::Colon) {
            std::string length;
            for (token = tokens.next(); token.kind == NewickToken::Word && isLengthPart(token.text);
                 token = tokens.next())
                length += token.text;
            if (clades && afterClade)
                clades->back().length = length.empty() ? std::nan("") : std::strtod(length.c_str(), nullptr);
            afterClade = false;
            continue;  // the token after the length is looked at as any other
        }
        afterClade = false;
        if (token.kind == NewickToken::Word && isWholeNumber(token.text)) {
            const std::optional<unsigned long long> number = parseWholeNumber(token.text, INT_MAX);
            if (!number)
                throw TreeTextError("holds a taxon number too large for any data set");
            const auto k = static_cast<long long>(*number);
            if (k >= taxa)
                throw TreeTextError("names taxon " + std::to_string(k) + ", but the data set has " +
                                    std::to_string(taxa) + " taxa");
            labels.push_back(static_cast<int>(k));
            out << sequenceName[static_cast<std::size_t>(k)];
            written += sequenceName[static_cast<std::size_t>(k)].size();
        } else {
            if (token.kind == NewickToken::Open) {
                ++depth;
                opened.push_back(labels.size());
            } else if (token.kind == NewickToken::Close) {
                if (--depth < 0)
                    throw TreeTextError("closes a parenthesis it never opened");
                if (clades) {
                    clades->push_back({written + 1, static_cast<int>(labels.size() - opened.back()),
                                       static_cast<int>(depth), std::nan("")});
                    afterClade = true;
                }
                opened.pop_back();
            }
            out << token.text;
            written += token.text.size();
        }
        token = tokens.next();
    }
    if (depth != 0)
        throw TreeTextError("leaves a parenthesis open");
    return labels;
}

void movePhylipFile(const std::string& name, const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    const std::string source = inFolder(from, name);
    const std::string target = inFolder(to, name);
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder is not taken for a folder;
    // only a real one is removed with its contents.
    if (fs::is_directory(fs::symlink_status(target, error)))
        fs::remove_all(target, error);
    else
        removeFile(target);
    // The old target has been dealt with by now, so a program that wrote no file cannot seem to
    // have left an earlier run's file as its own.
    if (!fs::exists(fs::symlink_status(source, error)))
        return;
    // A rename does not cross file systems, so both folders must lie on the same one.
    fs::rename(source, target, error);
    if (error)
        throw WorkingFolderError("cannot move " + source + " to " + target + ": " + error.message());
}

ConsenseRun::ConsenseRun(const std::string& consenseCommand, const std::string& folder, const std::string& screenLog)
    : folder_(folder), command_(startConsense(consenseCommand, folder, screenLog))
{
}

ConsenseTree ConsenseRun::finish(const std::string& resultFolder, const std::vector<std::string>& sequenceName,
                                 int dataSetNumber)
{
    const int status = command_.wait();
    if (resultFolder != folder_) {
        for (const char* name : {PHYLIP_INTREE, PHYLIP_OUTFILE, PHYLIP_OUTTREE})
            movePhylipFile(name, folder_, resultFolder);
    }
    // A consense that ended well before the signal came left its whole
    // tree, which is kept; one the signal ended left none.
    if (status != 0)
        stopIfInterrupted(("while consense ran for data set " + std::to_string(dataSetNumber)).c_str());

    const std::string outtreeFile = inFolder(resultFolder, PHYLIP_OUTTREE);

    const std::string failed = "data set " + std::to_string(dataSetNumber) + ": ";
    if (!command_.startFailure().empty())
        throw OutsideProgramError(failed + "consense could not be started: " + command_.startFailure());
    const std::string statusNote = " (consense ended with status " + std::to_string(status) + ")";
    const std::string left = " consense left in " + outtreeFile;
    // A full disk, not consense, is to blame for a tree it could not write:
    // less room left than a block or two of its files.
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(resultFolder, error);
    const bool diskFull = !error && space.available < 64 * 1024;
    const auto noTree = [&](const std::string& what) {
        return OutsideProgramError(failed + (diskFull ? "consense could not write its tree to " + outtreeFile +
                                                            ": the disk is full"
                                                      : what) +
                                   statusNote);
    };
    // Anything but a regular file (a folder, a pipe that would block the
    // open) holds no tree; a text beyond the bound is no tree of consense.
    const std::optional<std::string> text = readRegularFile(outtreeFile, MAX_TREE_TEXT);
    if (!text)
        throw noTree("consense left no tree in " + outtreeFile);
    if (text->size() > MAX_TREE_TEXT)
        throw OutsideProgramError(failed + "the text" + left + " is longer than " +
                                  std::to_string(MAX_TREE_TEXT) + " bytes, more than any consensus tree" + statusNote);
    std::ostringstream line;
    std::vector<int> labels;
    ConsenseTree tree;
    try {
        labels = relabelTree(*text, line, sequenceName, &tree.clades);
    } catch (const TreeTextError& textError) {
        throw noTree("the tree" + left + " " + textError.what());
    }
    std::vector<int> seen(sequenceName.size(), 0);
    for (int taxon : labels)
        ++seen[static_cast<std::size_t>(taxon)];
    for (std::size_t taxon = 0; taxon < seen.size(); ++taxon) {
        if (seen[taxon] != 1)
            throw OutsideProgramError(failed + "the tree" + left + " holds taxon " + std::to_string(taxon) + " " +
                                      std::to_string(seen[taxon]) + " times instead of once" + statusNote);
    }
    line << ";\n";
    tree.line = line.str();
    return tree;
}

} // namespace tessaly
