#include "simulate/ModelTree.h"

#include "format/DataSet.h"
#include "common/Errors.h"
#include "common/NewickTokens.h"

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

using Token = NewickToken;

bool isControl(char c)
{
    auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

std::string describe(const Token& token)
{
    if (token.kind == Token::End)
        return "the end of the text";
    return "'" + std::string(token.text) + "'";
}

// The Newick tokens of a model tree, refused where they hold what a taxon
// name cannot carry into a data file.
class Lexer {
public:
    Lexer(std::string_view text, const std::string& source) : tokens_(text), source_(source) {}

    Token next()
    {
        const Token token = tokens_.next();
        if (token.kind == Token::Comment)
            fail("comments in brackets are not accepted", token);
        if (token.kind != Token::Word)
            return token;
        for (std::size_t k = 0; k < token.text.size(); ++k) {
            const char c = token.text[k];
            Token at = token;
            at.column += static_cast<int>(k);
            if (c == ']')
                fail("']' without a matching '['", at);
            if (c == '\'' || c == '"')
                fail("quoted names are not accepted: a taxon name cannot hold quotes", at);
            if (isControl(c))
                fail("control character (code " + std::to_string(static_cast<unsigned char>(c)) + ")", at);
        }
        return token;
    }

    [[noreturn]] void fail(const std::string& problem, const Token& where) const
    {
        throw ModelTreeError(source_ + ": " + problem + " (line " + std::to_string(where.line)
                             + ", column " + std::to_string(where.column) + ")");
    }

private:
    NewickTokenizer tokens_;
    const std::string& source_;
};

double branchLength(const Token& number, const Lexer& lexer)
{
    double value = 0;
    const char* end = number.text.data() + number.text.size();
    auto [stop, error] = std::from_chars(number.text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        lexer.fail(describe(number) + " is not a branch length", number);
    if (value < 0)
        lexer.fail("negative branch length " + describe(number), number);
    return value;
}

int addNode(ModelTree& tree, const std::vector<int>& open)
{
    const int index = static_cast<int>(tree.nodes.size());
    ModelNode node;
    if (!open.empty()) {
        node.parent = open.back();
        tree.nodes[open.back()].children.push_back(index);
    }
    tree.nodes.push_back(std::move(node));
    return index;
}

void checkTaxa(const ModelTree& tree, const std::string& source)
{
    if (tree.leaves.size() < 4)
        throw ModelTreeError(source + ": at least 4 taxa are needed, the tree has "
                             + std::to_string(tree.leaves.size()));
    std::vector<std::string> names = tree.taxonNames();
    std::sort(names.begin(), names.end());
    std::string duplicates;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == names[i - 1] && (i == 1 || names[i] != names[i - 2]))
            duplicates += (duplicates.empty() ? "" : ", ") + names[i];
    }
    if (!duplicates.empty())
        throw ModelTreeError(source + ": duplicate taxon names: " + duplicates);
}

} // namespace

std::vector<std::string> ModelTree::taxonNames() const
{
    std::vector<std::string> names;
    for (int leaf : leaves)
        names.push_back(nodes[leaf].name);
    return names;
}

ModelTree parseModelTree(std::string_view text, const std::string& source)
{
    Lexer lexer(text, source);
    ModelTree tree;
    // The clades whose ')' is still to come; its size is the depth. Deep
    // trees from outside cost heap, never stack.
    std::vector<int> open;
    // The subtree just finished, which may still take a label and a length;
    // -1 where a subtree has to begin.
    int last = -1;
    Token lastEnd;          // the name or ')' that finished it
    bool labelled = false;  // it has its name or inner label
    bool hasLength = false;

    auto requireLength = [&] {
        if (!hasLength)
            lexer.fail("missing branch length after " + describe(lastEnd), lastEnd);
    };

    for (;;) {
        const Token token = lexer.next();
        if (token.kind == Token::End) {
            if (tree.nodes.empty())
                throw ModelTreeError(source + ": no tree in the file");
            if (!open.empty())
                lexer.fail("the text ends with " + std::to_string(open.size()) + " '(' not closed", token);
            lexer.fail("missing ';' at the end of the tree", token);
        }
        if (last < 0) {
            if (token.kind == Token::Open) {
                open.push_back(addNode(tree, open));
                continue;
            }
            if (token.kind == Token::Word) {
                last = addNode(tree, open);
                tree.nodes[last].name = std::string(token.text);
                tree.leaves.push_back(last);
                lastEnd = token;
                labelled = true;
                hasLength = false;
                continue;
            }
            if (token.kind == Token::Comma || token.kind == Token::Close)
                lexer.fail("a leaf without a taxon name before " + describe(token), token);
            lexer.fail(describe(token) + " where a taxon name or '(' was expected", token);
        }
        switch (token.kind) {
        case Token::Word:
            if (hasLength)
                lexer.fail(describe(token) + " after a branch length", token);
            if (labelled)
                lexer.fail(describe(token) + " follows " + describe(lastEnd)
                               + ": a taxon name cannot hold white space",
                           token);
            labelled = true;  // an inner node's label, such as a support value
            lastEnd = token;
            continue;
        case Token::Colon: {
            if (hasLength)
                lexer.fail("a second branch length", token);
            const Token number = lexer.next();
            if (number.kind != Token::Word)
                lexer.fail("':' is followed by " + describe(number) + " instead of a branch length", number);
            tree.nodes[last].length = branchLength(number, lexer);
            hasLength = true;
            continue;
        }
        case Token::Comma:
            if (open.empty())
                lexer.fail("',' outside the parentheses", token);
            requireLength();
            last = -1;
            continue;
        case Token::Close:
            if (open.empty())
                lexer.fail("')' without a matching '('", token);
            requireLength();
            last = open.back();
            open.pop_back();
            if (tree.nodes[last].children.size() < 2)
                lexer.fail("a clade with only one member", token);
            lastEnd = token;
            labelled = false;
            hasLength = false;
            continue;
        case Token::Semicolon: {
            if (!open.empty())
                lexer.fail(std::to_string(open.size()) + " '(' not closed before ';'", token);
            const Token after = lexer.next();
            if (after.kind != Token::End)
                lexer.fail(describe(after) + " after the ';' that ends the tree", after);
            checkTaxa(tree, source);
            return tree;
        }
        case Token::Open:
            lexer.fail("'(' where ',' or ')' was expected", token);
        case Token::End:
        case Token::Comment:
            break;  // handled above, and refused by the lexer
        }
    }
}

ModelTree readModelTree(const std::string& path)
{
    // Only a regular file has an end; a device or a pipe may never have one.
    std::error_code ignored;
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
    for (std::size_t node = tree.nodes.size(); node-- > 1;) {
        const double reach = down[node] + tree.nodes[node].length;
        const auto parent = static_cast<std::size_t>(tree.nodes[node].parent);
        longest = std::max(longest, down[parent] + reach);
        down[parent] = std::max(down[parent], reach);
    }
    return longest;
}

std::vector<std::string> namesTooLongForTreedist(const ModelTree& tree)
{
    std::vector<std::string> names;
    for (const std::string& name : tree.taxonNames()) {
        if (name.size() >= TREEDIST_NAME_LIMIT)
            names.push_back(name);
    }
    return names;
}

} // namespace tessaly::simulate
