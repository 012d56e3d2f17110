#include "simulate/ModelTree.h"

#include "common/Errors.h"
#include "common/PhylipFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tessaly::simulate {

namespace {

void checkTaxa(const ModelTree& tree, const std::string& source)
{
    if (tree.leaves.size() < 4)
        throw ModelTreeError(source + ": at least 4 taxa are needed, the tree has "
                             + std::to_string(tree.leaves.size()));
    std::string duplicates;
    // Gathers the repeated names first, so that one error lists them together.
    for (const std::string& name : repeatedTaxonNames(tree))
        duplicates += (duplicates.empty() ? "" : ", ") + name;
    if (!duplicates.empty())
        throw ModelTreeError(source + ": duplicate taxon names: " + duplicates);
}

} // namespace

ModelTree parseModelTree(std::string_view text, const std::string& source)
{
    ModelTree tree;
    try {
        tree = parseNewickTree(text, true);
    } catch (const NewickError& error) {
        throw ModelTreeError(source + ": " + error.what());
    }
    checkTaxa(tree, source);
    return tree;
}

ModelTree readModelTree(const std::string& path)
{
    // Only a regular file has an end; a device or a pipe may never have one.
    std::error_code ignored;
    // A failed status call is not reported here: a missing file passes both tests below and fails
    // at the open, which gives the reason.
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (std::filesystem::is_directory(status))
        throw ModelTreeError(path + ": is a folder, not a tree file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ModelTreeError(path + ": is a device, a pipe or a socket, not a tree file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ModelTreeError(path + ": cannot open: " + std::strerror(errno));
    std::string text;
    std::array<char, 1 << 16> chunk;
    // The last read comes up short and fails, yet gcount still holds its bytes: 70000 bytes arrive
    // as 65536 and then 4464.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > MODEL_TREE_LIMIT)
            throw ModelTreeError(path + ": more than " + std::to_string(MODEL_TREE_LIMIT >> 20)
                                 + " MiB, too long for a model tree");
    }
    if (in.bad())
        throw ModelTreeError(path + ": cannot read: " + std::strerror(errno));
    return parseModelTree(text, path);
}

double longestLeafPath(const ModelTree& tree)
{
    // Children stand after their parents, so walking the nodes backwards
    // finishes each subtree before its parent: per node the longest way down
    // to a leaf, and the longest path through it from the two longest ways
    // down through different children.
    constexpr double NONE = -std::numeric_limits<double>::infinity();
    std::vector<double> down(tree.nodes.size());
    for (std::size_t node = 0; node < tree.nodes.size(); ++node)
        down[node] = tree.nodes[node].children.empty() ? 0 : NONE;
    double longest = 0;
    // Stops before node 0, since the root has no parent to pass its reach to.
    for (std::size_t node = tree.nodes.size(); node-- > 1;) {
        const double reach = down[node] + tree.nodes[node].length;
        const auto parent = static_cast<std::size_t>(tree.nodes[node].parent);
        // Must come before down[parent] is updated, or a child would be paired with itself. With
        // reaches 3 and 5, the first child meets NONE and adds no path; the second gives 3 + 5 =
        // 8.
        longest = std::max(longest, down[parent] + reach);
        down[parent] = std::max(down[parent], reach);
    }
    return longest;
}

std::vector<std::string> namesTooLongForTreedist(const ModelTree& tree)
{
    std::vector<std::string> names;
    for (const std::string& name : tree.taxonNames()) {
        if (name.size() > TREEDIST_NAME_BYTES)
            names.push_back(name);
    }
    return names;
}

} // namespace tessaly::simulate
