/*
 * Tests the helpers around the evaluation of a result: choosing a reference tree from a name,
 * counting the trees in a text, and wording the report on a list of distances. They are called
 * directly on literals, so no reference file is needed.
 */
#include "tessaly/consensus/ReferenceCheck.h"
#include "tessaly/consensus/ReferenceChoice.h"
#include "tessaly/consensus/Report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaly {
namespace {

TEST(ChooseReferenceTree, SecondAndThirdCharacterSelectTheFile)
{
    // An underscore in third place turns xA_1 to AA.tree, while xAb and the shorter xA go to
    // AB.tree. Names with another second character, or none, fall to DD.tree.
    const std::pair<const char*, const char*> cases[] = {
        {"xA_1", "AA.tree"}, {"xa_1", "AA.tree"}, {"xAb", "AB.tree"}, {"xA", "AB.tree"},
        {"xC_", "CC.tree"},  {"xcx", "CD.tree"},  {"xB", "BB.tree"},  {"xb_", "BB.tree"},
        {"xZ_", "DD.tree"},  {"A", "DD.tree"},    {"", "DD.tree"},
    };
    for (const auto& [name, reference] : cases)
        EXPECT_EQ(chooseReferenceTree(name), reference) << name;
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
        {"", 0, false},
    };
    for (const auto& c : cases) {
        const TreeCount count = countTrees(c.text);
        EXPECT_EQ(count.ended, c.ended) << c.text;
        EXPECT_EQ(count.unended, c.unended) << c.text;
    }
}

TEST(FormatReport, WritesZerosPercentageAndMeanInShortestForm)
{
    // Zeros count in the mean too: 0, 2, 0, 4 gives 2 of 4 = 50% and 6 / 4 = 1.5.
    EXPECT_EQ(formatReport({0, 2, 0, 4}), "2 zeros = 50%\n\t\taverage distance of 1.5\n");
    EXPECT_EQ(formatReport({0, 2, 2}), "1 zeros = 33.3333%\n\t\taverage distance of 1.33333\n");
    EXPECT_EQ(formatReport({0, 0, 0}), "3 zeros = 100%\n\t\taverage distance of 0\n");
}

} // namespace
} // namespace tessaly
