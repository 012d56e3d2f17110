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

} // namespace
} // namespace tessaly::test
