#pragma once

#include <cstddef>
#include <string_view>

namespace tessaly {

// One piece of a Newick text, and where it stands (for messages).
struct NewickToken {
    enum Kind { Open, Close, Comma, Colon, Semicolon, Comment, Word, End };
    Kind kind = End;
    std::string_view text;  // "(", ")", ... as in the text; a comment with its brackets
    std::size_t offset = 0;
    int line = 1;
    int column = 1;  // in bytes, from 1
};

// Splits a Newick text into tokens, one at a time, skipping blanks
// (common/Text.h: isBlank) between them. A word is a run
// of anything else but ( ) , : ; and, when brackets are comments, "[";
// what a word may hold is for the reader to decide. A comment runs from
// "[" to the next "]", or to the end of the text when there is none.
class NewickTokenizer {
public:
    explicit NewickTokenizer(std::string_view text, bool bracketsAreComments = true);

    NewickToken next();

private:
    void advance();

    std::string_view text_;
    bool bracketsAreComments_;
    std::size_t at_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// How a tree text divides into trees: how many end with ";", and whether
// a token follows the last ";". Brackets are no comments here, as to
// treedist. A text read in pieces is counted piece by piece, each count
// taking the one before it, when the pieces part at blanks (lines).
struct TreeCount {
    std::size_t ended = 0;
    bool unended = false;

    std::size_t trees() const { return ended + (unended ? 1 : 0); }
};
TreeCount countTrees(std::string_view text, TreeCount before = {});

} // namespace tessaly
