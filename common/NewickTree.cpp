#include "common/NewickTree.h"

#include "common/NewickTokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessaly {

namespace {

using Token = NewickToken;

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be negative
// and count as control characters.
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

[[noreturn]] void fail(const std::string& problem, const Token& where)
{
    throw NewickError(problem + " (line " + std::to_string(where.line) + ", column " + std::to_string(where.column) +
                      ")");
}

// The Newick tokens of a tree, refused where they hold what a taxon name
// cannot carry into a data file.
class Lexer {
public:
    explicit Lexer(std::string_view text) : tokens_(text) {}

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
            // The message points at the offending byte, not at the word: in "ab]c" starting at
            // column 5, the ']' is reported at column 7.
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

private:
    NewickTokenizer tokens_;
};

// The whole word has to be a number: from_chars stops at the 'x' of "0.1x", and it takes no
// leading '+'. It does read "inf" and "nan", which the isfinite test turns away.
double branchLength(const Token& number)
{
    double value = 0;
    const char* end = number.text.data() + number.text.size();
    auto [stop, error] = std::from_chars(number.text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        fail(describe(number) + " is not a branch length", number);
    if (value < 0)
        fail("negative branch length " + describe(number), number);
    return value;
}

// The tree built token by token, with the clades still open.
class TreeBuilder {
public:
    TreeBuilder(std::string_view text, bool lengthsRequired) : lexer_(text), lengthsRequired_(lengthsRequired) {}

    NewickTree build()
    {
        for (;;) {
            const Token token = lexer_.next();
            if (token.kind == Token::End)
                endsEarly(token);
            if (last_ < 0)
                beginSubtree(token);
            else if (afterSubtree(token))
                return std::move(tree_);
        }
    }

private:
    [[noreturn]] void endsEarly(const Token& token)
    {
        if (tree_.nodes.empty())
            throw NewickError("no tree in the file");
        if (!open_.empty())
            fail("the text ends with " + std::to_string(open_.size()) + " '(' not closed", token);
        fail("missing ';' at the end of the tree", token);
    }

    // The index is the node count before the node is added. "((a,b),c);" gives 0 to the root, 1 to
    // the inner clade, and 2, 3 and 4 to a, b and c, which is pre-order.
    int addNode()
    {
        const int index = static_cast<int>(tree_.nodes.size());
        NewickNode node;
        if (!open_.empty()) {
            node.parent = open_.back();
            tree_.nodes[open_.back()].children.push_back(index);
        }
        tree_.nodes.push_back(std::move(node));
        return index;
    }

    // Where a subtree has to begin: a '(' or a leaf's name.
    void beginSubtree(const Token& token)
    {
        if (token.kind == Token::Open) {
            // addNode runs before the push, so the new clade gets the enclosing one as its parent,
            // not itself. last_ stays -1, because the clade's first member has to begin next.
            open_.push_back(addNode());
            return;
        }
        if (token.kind == Token::Word) {
            last_ = addNode();
            tree_.nodes[last_].name = std::string(token.text);
            tree_.leaves.push_back(last_);
            lastEnd_ = token;
            labelled_ = true;
            hasLength_ = false;
            return;
        }
        if (token.kind == Token::Comma || token.kind == Token::Close)
            fail("a leaf without a taxon name before " + describe(token), token);
        fail(describe(token) + " where a taxon name or '(' was expected", token);
    }

    // Called at ',' and ')' but not at ';', which leaves the root's length optional. The flag is
    // needed because a length of 0 may also have been given in the text.
    void requireLength() const
    {
        if (lengthsRequired_ && !hasLength_)
            fail("missing branch length after " + describe(lastEnd_), lastEnd_);
    }

    // After a finished subtree, which may still take a label and a length;
    // true at the ';' that ends the tree.
    bool afterSubtree(const Token& token)
    {
        switch (token.kind) {
        case Token::Word:
            if (hasLength_)
                fail(describe(token) + " after a branch length", token);
            // A leaf is labelled from the start, so "Homo sapiens" fails at its second word; after
            // a ')' one label is accepted, as in "(a,b)95:0.1".
            if (labelled_)
                fail(describe(token) + " follows " + describe(lastEnd_) + ": a taxon name cannot hold white space",
                     token);
            labelled_ = true;  // an inner node's label, such as a support value
            lastEnd_ = token;
            return false;
        case Token::Colon: {
            if (hasLength_)
                fail("a second branch length", token);
            // The number is fetched here and not by build, so a text that ends after ':' gets the
            // message below instead of one from endsEarly.
            const Token number = lexer_.next();
            if (number.kind != Token::Word)
                fail("':' is followed by " + describe(number) + " instead of a branch length", number);
            tree_.nodes[last_].length = branchLength(number);
            hasLength_ = true;
            return false;
        }
        case Token::Comma:
            if (open_.empty())
                fail("',' outside the parentheses", token);
            requireLength();
            last_ = -1;
            return false;
        case Token::Close:
            if (open_.empty())
                fail("')' without a matching '('", token);
            requireLength();
            // The closed clade becomes the finished subtree, so that a label or length after the
            // ')' belongs to it.
            last_ = open_.back();
            open_.pop_back();
            // "(a)" fails here, and so does "((a,b))", whose outer clade has just one child.
            if (tree_.nodes[last_].children.size() < 2)
                fail("a clade with only one member", token);
            lastEnd_ = token;
            labelled_ = false;
            hasLength_ = false;
            return false;
        case Token::Semicolon: {
            if (!open_.empty())
                fail(std::to_string(open_.size()) + " '(' not closed before ';'", token);
            // Reading one token further refuses a second tree in the same text; blanks alone give
            // End.
            const Token after = lexer_.next();
            if (after.kind != Token::End)
                fail(describe(after) + " after the ';' that ends the tree", after);
            return true;
        }
        case Token::Open:
            fail("'(' where ',' or ')' was expected", token);
        case Token::End:
        case Token::Comment:
            break;  // handled by build, and refused by the lexer
        }
        return false;
    }

    Lexer lexer_;
    bool lengthsRequired_;
    NewickTree tree_;
    // The clades whose ')' is still to come; its size is the depth.
    std::vector<int> open_;
    // The subtree just finished; -1 where a subtree has to begin.
    int last_ = -1;
    Token lastEnd_;           // the name or ')' that finished it
    bool labelled_ = false;   // it has its name or inner label
    bool hasLength_ = false;
};

} // namespace

std::vector<std::string> NewickTree::taxonNames() const
{
    std::vector<std::string> names;
    for (int leaf : leaves)
        names.push_back(nodes[leaf].name);
    return names;
}

NewickTree parseNewickTree(std::string_view text, bool lengthsRequired)
{
    // Some editors begin a text file so; treedist reads it as part of a name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        throw NewickError("a UTF-8 byte order mark at its start, which is no part of Newick: "
                          "save the file without it (line 1, column 1)");
    return TreeBuilder(text, lengthsRequired).build();
}

std::vector<std::string> repeatedTaxonNames(const NewickTree& tree)
{
    std::vector<std::string> names = tree.taxonNames();
    std::sort(names.begin(), names.end());
    std::vector<std::string> repeated;
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Equal names are neighbours after sorting. With a, a, a, b the second a is recorded and
        // the third is skipped, because it is already the last entry of repeated.
        if (names[i] == names[i - 1] && (repeated.empty() || repeated.back() != names[i]))
            repeated.push_back(names[i]);
    }
    return repeated;
}

} // namespace tessaly
