#include "tessaly/driver/Progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace tessaly {
namespace {

TEST(Progress, RewritesOneLineAtMostFourTimesASecondAndOnlyWhenShown)
{
    std::ostringstream shown;
    Progress progress(shown, true);
    progress.startDataSet(2, 5, 1000);
    progress.treesDone(10);  // too soon after the start
    EXPECT_EQ(shown.str(), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.treesDone(500);
    EXPECT_EQ(shown.str().rfind("\r\033[Kdata set 2 of 5: 500 of 1000 trees, ", 0), 0u) << shown.str();
    EXPECT_NE(shown.str().find(" left"), std::string::npos);
    progress.endDataSet();
    EXPECT_EQ(shown.str().substr(shown.str().size() - 4), "\r\033[K");

    std::ostringstream hidden;
    Progress quiet(hidden, false);
    quiet.startDataSet(1, 1, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    quiet.treesDone(5);
    quiet.endDataSet();
    EXPECT_EQ(hidden.str(), "");
}

TEST(Progress, TimesAndTreeLinesAsPeopleReadThem)
{
    EXPECT_EQ(readableTime(40), "40 s");
    // 210 / 60 = 3.5 minutes and 7560 / 3600 = 2.1 hours. Very long times go over to powers of
    // ten.
    EXPECT_EQ(readableTime(210), "3.5 min");
    EXPECT_EQ(readableTime(7560), "2.1 h");
    EXPECT_EQ(readableTime(1e20L), "3.2e+12 years");
    // ((0:1,1:1):1,(2:1,3:1));\n is 25 characters.
    EXPECT_EQ(treeLineBytes(4), 25);
}

} // namespace
} // namespace tessaly
