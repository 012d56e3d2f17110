#include "tessaly/consensus/ReferenceCheck.h"

#include "common/Errors.h"
#include "common/WorkingFiles.h"
#include "tessaly/phylip/Consense.h"

#include <cctype>
#include <filesystem>
#include <optional>

namespace tessaly {

namespace fs = std::filesystem;

// "(A,B); (C" gives one ended tree and an unended one, while blanks after the last ";" change
// nothing. Only the ";" divides the text, so a lone ";" counts as an ended tree and is left to the
// parser.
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

} // namespace tessaly
