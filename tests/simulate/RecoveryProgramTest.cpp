// The whole chain a study runs: simulate on a model tree, set up, analyse,
// and see the model tree recovered.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

TEST(Recovery, LongSequencesOnBalancedAndCaterpillarModelsRecoverTheModelTree)
{
    // A balanced and a caterpillar model; 4000 sites resolve their inner branches.
    for (const std::string model : {"AA", "BB"}) {
        TempFolder folder;
        const std::string dataFile = "x" + std::string(1, model[0]) + "_long.txt";
        ASSERT_EQ(runProgram(TESSALY_SIMULATE_BIN,
                             {"--tree", std::string(TESSALY_SOURCE_DIR) + "/examples/models/" + model + ".nwk",
                              "--sites", "4000", "--datasets", "4", "--seed", "3", "--output", dataFile,
                              "--reference", model + ".tree"},
                             "", folder.path())
                      .status,
                  0);
        ASSERT_EQ(runProgram(TESSALY_SETUP_BIN, {}, std::string(PHYLIP_DIR) + "\n\n", folder.path()).status, 0);

        ProgramResult run = runProgram(TESSALY_BIN, {}, dataFile + "\nn\n30\n\n\n", folder.path(),
                                       {{"TESSALY_SEED", "1"}});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(folder / ("Average_" + dataFile)), "4 zeros = 100%\n\t\taverage distance of 0\n") << model;
        EXPECT_EQ(linesOf(readFile(folder / ("outtree_" + dataFile))).size(), 4u);
    }
}

TEST(Recovery, TheWeightedLikelihoodRecoversTheFelsensteinZoneAtAThousandSites)
{
    // The model tree CD (four long branches in the Felsenstein zone) at
    // 1,000 sites, the taxa of each data set in a random order: quartet
    // likelihood with its posterior weights in the puzzling recovers it in
    // about 98 % of data sets; 40 data sets leave a margin of 20 points.
    TempFolder folder;
    ASSERT_EQ(runProgram(TESSALY_SIMULATE_BIN,
                         {"--tree", std::string(TESSALY_SOURCE_DIR) + "/examples/models/CD.nwk", "--sites", "1000",
                          "--datasets", "40", "--seed", "26", "--shuffle", "--output", "cd.txt", "--reference",
                          "CD.tree"},
                         "", folder.path())
                  .status,
              0);
    const ProgramResult run =
        runProgram(TESSALY_BIN,
                   {"--data", "cd.txt", "--reference", "CD.tree", "--phylip", PHYLIP_DIR, "--orderings", "500",
                    "--seed", "1", "--scorer", "ml", "--weights", "--quiet"},
                   "", folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string average = readFile(folder / "Average_cd.txt");
    const int zeros = std::stoi(average.substr(0, average.find(' ')));
    EXPECT_GE(zeros, 32) << average;
}

} // namespace
} // namespace tessaly::test
