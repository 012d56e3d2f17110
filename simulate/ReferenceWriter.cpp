#include "simulate/ReferenceWriter.h"

namespace tessaly::simulate {

namespace {

// The parts of the outermost parentheses of the unrooted tree.
std::vector<int> unrootedTop(const ModelTree& tree)
{
    const std::vector<int>& top = tree.nodes[0].children;
    if (top.size() != 2)
        return top;
    const bool secondIsClade = !tree.nodes[top[1]].children.empty();
    const int dissolved = secondIsClade ? top[1] : top[0];
    const int kept = secondIsClade ? top[0] : top[1];
    const std::vector<int>& inside = tree.nodes[dissolved].children;
    std::vector<int> parts;
    if (secondIsClade)
        parts.push_back(kept);
    parts.insert(parts.end(), inside.begin(), inside.end());
    if (!secondIsClade)
        parts.push_back(kept);
    return parts;
}

} // namespace

std::string referenceTopology(const ModelTree& tree)
{
    const std::vector<int> top = unrootedTop(tree);
    // A loop over an explicit stack of open clades: no recursion on a tree
    // that came from outside.
    struct OpenClade {
        const std::vector<int>* parts;
        std::size_t next;
    };
    std::vector<OpenClade> open{{&top, 0}};
    std::string text = "(";
    while (!open.empty()) {
        OpenClade& clade = open.back();
        if (clade.next == clade.parts->size()) {
            text += ')';
            open.pop_back();
            continue;
        }
        if (clade.next > 0)
            text += ',';
        const ModelNode& node = tree.nodes[(*clade.parts)[clade.next++]];
        if (node.children.empty()) {
            text += node.name;
        } else {
            text += '(';
            open.push_back({&node.children, 0});
        }
    }
    return text + ";\n";
}

} // namespace tessaly::simulate
