#include "tessaly/driver/Progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace tessaly {
namespace {

TEST(Progress, ShowsTheDataSetOfAllItsStageAndTheWholeRunsTimeLeftOnlyWhenShown)
{
    std::ostringstream shown;
    Progress progress(shown, true, 5, 1);  // data set 1 was done before
    progress.startDataSet(2, 20000);
    EXPECT_EQ(shown.str(), "");
    progress.startStage(Progress::Stage::quartets);
    // Before this run has done a data set, its time left is not known, and
    // not said.
    const std::string quartets = "\r\033[Kdata set 2 of 5, quartets";
    EXPECT_EQ(shown.str(), quartets);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.startStage(Progress::Stage::trees);
    progress.treesDone(10);  // too soon after the last line
    EXPECT_EQ(shown.str().rfind("\r\033[Kdata set 2 of 5, trees 0 of 20,000, "), quartets.size()) << shown.str();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.treesDone(9984);
    const std::string trees = shown.str().substr(shown.str().rfind('\r'));
    EXPECT_EQ(trees.rfind("\r\033[Kdata set 2 of 5, trees 9,984 of 20,000, ", 0), 0u) << trees;
    EXPECT_EQ(trees.substr(trees.size() - 8), " trees/s") << trees;
    progress.endDataSet();

    progress.startDataSet(3, 1000);
    EXPECT_EQ(shown.str().substr(shown.str().size() - 4), "\r\033[K");  // a line of its own for what follows
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.startStage(Progress::Stage::consense);
    const std::string consense = shown.str().substr(shown.str().rfind('\r'));
    EXPECT_EQ(consense.rfind("\r\033[Kdata set 3 of 5, consense; ", 0), 0u) << consense;
    EXPECT_EQ(consense.find("?"), std::string::npos) << consense;
    progress.startStage(Progress::Stage::treedist);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.startStage(Progress::Stage::treedist);
    EXPECT_EQ(shown.str().substr(shown.str().rfind('\r')), "\r\033[Ktreedist on the consensus trees");

    std::ostringstream hidden;
    Progress quiet(hidden, false, 1);
    quiet.startDataSet(1, 10);
    quiet.startStage(Progress::Stage::trees);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    quiet.treesDone(5);
    quiet.endDataSet();
    quiet.clear();
    EXPECT_EQ(hidden.str(), "");
}

TEST(Progress, TimesAndCountsAsPeopleReadThem)
{
    EXPECT_EQ(wholeCount(0), "0");
    EXPECT_EQ(wholeCount(999), "999");
    EXPECT_EQ(wholeCount(9984), "9,984");
    EXPECT_EQ(wholeCount(1234567.4L), "1,234,567");
    EXPECT_EQ(readableTime(40), "40 s");
    EXPECT_EQ(readableTime(210), "3.5 min");
    EXPECT_EQ(readableTime(7560), "2.1 h");
    EXPECT_EQ(readableTime(1e20L), "3.2e+12 years");
}

} // namespace
} // namespace tessaly
