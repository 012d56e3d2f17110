#include "common/NewickTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// Each token as KIND:text@line.column.
std::string tokens(const std::string& text, bool bracketsAreComments = true)
{
    const char* kinds = "(),:;CWE";
    NewickTokenizer tokenizer(text, bracketsAreComments);
    std::string out;
    for (;;) {
        const NewickToken token = tokenizer.next();
        out += std::string(1, kinds[token.kind]) + ":" + std::string(token.text) + "@" + std::to_string(token.line) +
               "." + std::to_string(token.column) + " ";
        if (token.kind == NewickToken::End)
            return out;
    }
}

TEST(NewickTokenizer, SplitsAtPunctuationAndBlanksAndKnowsWhereEachTokenStands)
{
    const std::pair<const char*, const char*> cases[] = {
        {"(a,b:1.5);", "(:(@1.1 W:a@1.2 ,:,@1.3 W:b@1.4 :::@1.5 W:1.5@1.6 ):)@1.9 ;:;@1.10 E:@1.11 "},
        {" (\n  a\r\n,\tb)", "(:(@1.2 W:a@2.3 ,:,@3.1 W:b@3.3 ):)@3.4 E:@3.5 "},
        {"(a[x,y]b);", "(:(@1.1 W:a@1.2 C:[x,y]@1.3 W:b@1.8 ):)@1.9 ;:;@1.10 E:@1.11 "},
        {"a[open", "W:a@1.1 C:[open@1.2 E:@1.7 "},  // a comment without its end runs to the end
        {"a'b\"]c", "W:a'b\"]c@1.1 E:@1.7 "},     // what a word may hold is the reader's to judge
        {"", "E:@1.1 "},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tokens(text), expected) << text;
    // Without comments a bracket is part of a word.
    EXPECT_EQ(tokens("(a[2J,b);", false), "(:(@1.1 W:a[2J@1.2 ,:,@1.6 W:b@1.7 ):)@1.8 ;:;@1.9 E:@1.10 ");
}

TEST(CountTrees, CountsTheTreesEndedBySemicolonsAndNoticesTextAfterTheLast)
{
    const struct {
        const char* text;
        std::size_t ended;
        bool unended;
    } cases[] = {
        {"(a,b,(c,d));\n", 1, false},
        {"(a,b,\r\n(c,d));", 1, false},
        {"(a,b,(c,d));\n(a,c,(b,d));\n", 2, false},
        {"(a,b,(c,d));(a,c", 1, true},
        {"(a,b,(c,d))\n", 0, true},
        {" \t\r\n", 0, false},
        // Every blank of the tokenizer is one here: a vertical tab or a
        // form feed after the ";" starts no second tree.
        {"((a,b),(c,d));\v", 1, false},
        {"\f((a,b),(c,d));\f\n", 1, false},
        // A bracket is no comment: the ";" in it ends a tree, as to treedist.
        {"(a,b,(c,d))[x;y];", 2, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        const TreeCount count = countTrees(c.text);
        EXPECT_EQ(count.ended, c.ended) << c.text;
        EXPECT_EQ(count.unended, c.unended) << c.text;
    }
}

TEST(CountTrees, CountsATextReadInPiecesAsAWhole)
{
    const char* const pieces[] = {"(a,b,", "(c,d));", "(a,c,(b,d));", "(a,d"};
    TreeCount count;
    for (const char* piece : pieces)
        count = countTrees(piece, count);
    EXPECT_EQ(count.ended, 2u);
    EXPECT_TRUE(count.unended);
    EXPECT_EQ(count.trees(), 3u);
    EXPECT_EQ(countTrees("", count).trees(), 3u);
}

} // namespace
} // namespace tessaly
