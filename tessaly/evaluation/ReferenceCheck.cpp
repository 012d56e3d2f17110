#include "tessaly/evaluation/ReferenceCheck.h"

#include "common/Errors.h"
#include "common/NewickTokens.h"
#include "common/NewickTree.h"
#include "common/WorkingFiles.h"

#include <filesystem>
#include <optional>

namespace tessaly {

namespace fs = std::filesystem;

// The most text of a reference tree file that is read: far more than a
// tree of MAX_TAXA taxa takes with names treedist reads and long lengths.
constexpr std::size_t MAX_REFERENCE_TEXT = 1024 * 1024;

NewickTree requireOneReferenceTree(const ReferenceTree& reference)
{
    const std::string file = "the reference tree file " + reference.file;
    // A link loop or a folder that may not be searched is no missing file.
    std::error_code error;
    const bool exists = fs::exists(reference.file, error);
    if (error)
        throw WorkingFolderError(file + " cannot be read: " + error.message());
    if (!exists)
        throw WorkingFolderError(file + (reference.selectedBy.empty()
                                             ? " is missing"
                                             : " that " + reference.selectedBy + " selects is missing in the working folder"));
    requireRegularOrMissing(reference.file);
    const std::optional<std::string> text = readRegularFile(reference.file, MAX_REFERENCE_TEXT);

    if (!text)
        throw WorkingFolderError(file + " cannot be read");
    if (text->size() > MAX_REFERENCE_TEXT)
        throw WorkingFolderError(file + " is longer than " + std::to_string(MAX_REFERENCE_TEXT) + " bytes, more than any tree "
                                 "of the taxa a data file can hold");
    const TreeCount count = countTrees(*text);
    const std::size_t trees = count.trees();
    if (trees == 0)
        throw WorkingFolderError(file + " holds no tree");
    if (count.ended == 0)
        throw WorkingFolderError(file + " holds a tree without its closing \";\"");
    if (trees > 1)
        throw WorkingFolderError(file + " holds " + std::to_string(trees) + " trees; it must hold exactly one");
    NewickTree tree;
    try {
        tree = parseNewickTree(*text, false);
    } catch (const NewickError& error) {
        throw WorkingFolderError(file + " is no tree that treedist can read: " + error.what());
    }
    const std::vector<std::string> repeated = repeatedTaxonNames(tree);
    if (!repeated.empty())
        throw WorkingFolderError(file + " holds taxon " + repeated[0] + " more than once" +
                                 (repeated.size() > 1 ? " (and " + std::to_string(repeated.size() - 1) + " more)" : "") +
                                 "; treedist needs each taxon once");
    return tree;
}

} // namespace tessaly
