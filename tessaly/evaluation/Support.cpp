#include "tessaly/evaluation/Support.h"

#include "common/NewickTokens.h"

#include <cmath>
#include <sstream>

namespace tessaly {

namespace {

// How many children the root has: the commas directly inside the outermost
// parentheses, and one.
int rootChildren(const std::string& tree)
{
    NewickTokenizer tokens(tree, false);
    int depth = 0;
    int commas = 0;
    for (NewickToken token = tokens.next(); token.kind != NewickToken::End; token = tokens.next()) {
        depth += token.kind == NewickToken::Open ? 1 : token.kind == NewickToken::Close ? -1 : 0;
        commas += token.kind == NewickToken::Comma && depth == 1;
    }
    return commas + 1;
}

} // namespace

SupportTree supportTree(const ConsenseTree& consensus, int taxa, long double trees)
{
    const std::string relabelled = consensus.line.substr(0, consensus.line.rfind(';'));
    SupportTree support;
    const bool twoSidedRoot = rootChildren(relabelled) == 2;
    bool rootSplitCounted = false;
    long double total = 0;
    std::size_t copied = 0;
    for (const CladeLength& clade : consensus.clades) {
        if (clade.taxa < 2 || taxa - clade.taxa < 2 || std::isnan(clade.length))
            continue;
        const long double percent = clade.length / trees * 100;
        std::ostringstream label;
        label << static_cast<double>(percent);
        support.line += relabelled.substr(copied, clade.end - copied) + label.str();
        copied = clade.end;
        if (twoSidedRoot && clade.depth == 1) {
            if (rootSplitCounted)
                continue;
            rootSplitCounted = true;
        }
        ++support.splits;
        total += percent;
    }
    support.line += relabelled.substr(copied) + ";\n";
    if (support.splits > 0)
        support.meanSupport = static_cast<double>(total / support.splits);
    return support;
}

} // namespace tessaly
