#include "simulate/ReferenceWriter.h"

#include "tests/simulate/CaterpillarModel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace tessaly::simulate {
namespace {

struct Case {
    std::string model;
    std::string reference;
};

class ReferenceWriterTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceWriterTest, WritesTheUnrootedTopology)
{
    EXPECT_EQ(referenceTopology(parseModelTree(GetParam().model, "model.nwk")), GetParam().reference);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ReferenceWriterTest,
    ::testing::Values(
        Case{"(a:1,b:1,(c:1,d:1):1);", "(a,b,(c,d));\n"},
        Case{"((a:1,b:1):1,(c:1,d:1):1);", "((a,b),c,d);\n"},
        Case{"(a:1,(b:1,c:1,d:1):1);", "(a,b,c,d);\n"},
        Case{"((a:1,b:1,(c:1,d:1):1):1,e:1);", "(a,b,(c,d),e);\n"},
        Case{"((a:1,b:1)90:1,(c:1,(d:1,e:1)75:0.5):1)root:0;", "((a,b),c,(d,e));\n"},
        Case{"(a:1,b:1,c:1,(d:1,e:1,f:1):1);", "(a,b,c,(d,e,f));\n"},
        Case{"(\n  (alpha:0.1, beta:0.2):0.3,\n  gamma:0.4, delta:0.5\n);\n", "((alpha,beta),gamma,delta);\n"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ReferenceWriter, DeepTreesAreWrittenWithoutRecursion)
{
    constexpr int TAXA = 200000;
    std::string expected = "(t1,t2,";
    for (int taxon = 3; taxon < TAXA; ++taxon)
        expected += "(t" + std::to_string(taxon) + ",";
    expected += "t" + std::to_string(TAXA);
    for (int clade = 1; clade < TAXA - 1; ++clade)
        expected += ")";
    expected += ";\n";
    // The root (t1,rest) is dissolved into rest: (t1,t2,(t3,...)).
    EXPECT_EQ(referenceTopology(parseModelTree(caterpillarModel(TAXA), "deep.nwk")), expected);
}

// Symmetric differences by PHYLIP treedist between every tree of `first`
// and every tree of `second`, keyed by (1-based first, 1-based second).
std::map<std::pair<int, int>, int> treedistDistances(const std::string& first, const std::string& second)
{
    test::TempFolder folder;
    test::writeFile(folder / "intree", first);
    test::writeFile(folder / "intree2", second);
    const test::ProgramResult run =
        test::runProgram(std::string(PHYLIP_DIR) + "/bin/treedist", {}, "d\n2\nl\ns\ny\n", folder.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const int firstCount = test::countOf(first, ";");
    std::map<std::pair<int, int>, int> distances;
    std::istringstream records(test::readFile(folder / "outfile"));
    // treedist lists each pair twice, once from either side.
    for (int i = 0, j = 0, distance = 0; records >> i >> j >> distance;) {
        if (i > firstCount)
            std::swap(i, j);
        distances[{i, j - firstCount}] = distance;
    }
    return distances;
}

TEST(ReferenceWriter, TreedistReadsTheExampleReferencesAndFindsTheShapes)
{
    const std::vector<std::string> models = {"AA", "AB", "BB", "CC", "CD", "DD"};
    std::string references;
    for (const std::string& model : models)
        references += referenceTopology(
            readModelTree(std::string(TESSALY_SOURCE_DIR) + "/examples/models/" + model + ".nwk"));
    // The caterpillar of BB and CC, rooted between t1 and the rest.
    references += referenceTopology(parseModelTree(
caterpillarModel(12), "rooted caterpillar"));

    const auto distances = treedistDistances(references, references);
    ASSERT_EQ(distances.size(), 49u);
    // AA, AB and CD share the balanced shape; BB, CC and the rooted
    // caterpillar the caterpillar; DD stands alone.
    const std::vector<int> shape = {0, 0, 1, 1, 0, 2, 1};
    for (const auto& [pair, distance] : distances) {
        const bool same = shape[pair.first - 1] == shape[pair.second - 1];
        EXPECT_EQ(distance == 0, same) << "trees " << pair.first << " and " << pair.second;
    }
}

} // namespace
} // namespace tessaly::simulate
