#include "tessaly/evaluation/ReferenceCheck.h"
#include "tessaly/evaluation/ReferenceChoice.h"
#include "tessaly/evaluation/Report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaly {
namespace {

TEST(ChooseReferenceTree, SecondAndThirdCharacterSelectTheFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"xA_1", "AA.tree"}, {"xa_1", "AA.tree"}, {"xAb", "AB.tree"}, {"xA", "AB.tree"},
        {"xC_", "CC.tree"},  {"xcx", "CD.tree"},  {"xB", "BB.tree"},  {"xb_", "BB.tree"},
        {"xZ_", "DD.tree"},  {"A", "DD.tree"},    {"", "DD.tree"},
    };
    for (const auto& [name, reference] : cases)
        EXPECT_EQ(chooseReferenceTree(name), reference) << name;
}

TEST(FormatReport, WritesZerosPercentageAndMeanInShortestForm)
{
    EXPECT_EQ(formatReport({0, 2, 0, 4}), "2 zeros = 50%\n\t\taverage distance of 1.5\n");
    EXPECT_EQ(formatReport({0, 2, 2}), "1 zeros = 33.3333%\n\t\taverage distance of 1.33333\n");
    EXPECT_EQ(formatReport({0, 0, 0}), "3 zeros = 100%\n\t\taverage distance of 0\n");
}

} // namespace
} // namespace tessaly
