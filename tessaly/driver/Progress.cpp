#include "tessaly/driver/Progress.h"

#include <algorithm>
#include <cstdio>

namespace tessaly {

Progress::Progress(std::ostream& err, bool shown, int dataSets, int done)
    : err_(err), shown_(shown), dataSets_(dataSets), done_(done), lastEnd_(std::chrono::steady_clock::now())
{
}

void Progress::startDataSet(int number, long double trees)
{
    clear();
    number_ = number;
    trees_ = trees;
    treesDone_ = 0;
    stage_ = Stage::quartets;
}

void Progress::startStage(Stage stage)
{
    stage_ = stage;
    if (stage == Stage::trees)
        treesStart_ = std::chrono::steady_clock::now();
    show(true);
}

void Progress::treesDone(std::uint64_t done)
{
    treesDone_ = done;
    show(false);
}

void Progress::endDataSet()
{
    // The time between data sets done: the next are started before one is
    // done.
    const auto time = std::chrono::steady_clock::now();
    ++done_;
    ++doneHere_;
    secondsHere_ += std::chrono::duration<long double>(time - lastEnd_).count();
    lastEnd_ = time;
}

void Progress::clear()
{
    if (onScreen_)
        err_ << "\r\033[K" << std::flush;
    onScreen_ = false;
}

void Progress::show(bool stageChange)
{
    if (!shown_)
        return;
    // A new stage shows soon, so that a long one (a large table, consense)
    // is seen; counts at most four times a second.
    const auto time = std::chrono::steady_clock::now();
    if (time - last_ < std::chrono::milliseconds(stageChange ? 50 : 250))
        return;
    last_ = time;
    std::string line;
    if (stage_ == Stage::treedist) {
        line = "treedist on the consensus trees";
    } else {
        line = "data set " + std::to_string(number_) + " of " + std::to_string(dataSets_) + ", ";
        if (stage_ == Stage::quartets) {
            line += "quartets";
        } else if (stage_ == Stage::consense) {
            line += "consense";
        } else {
            const long double seconds = std::chrono::duration<long double>(time - treesStart_).count();
            line += "trees " + wholeCount(treesDone_) + " of " + wholeCount(trees_) + ", " +
                    wholeCount(seconds > 0 ? static_cast<long double>(treesDone_) / seconds : 0.0L) + " trees/s";
        }
        // The whole run's time left, from the data sets this run has done;
        // before the first, nothing is said.
        if (doneHere_ > 0) {
            const long double inThis = std::chrono::duration<long double>(time - lastEnd_).count();
            const long double perDataSet = secondsHere_ / doneHere_;
            line += "; " + readableTime(std::max(0.0L, perDataSet * (dataSets_ - done_) - inThis)) + " left";
        }
    }
    err_ << "\r\033[K" << line << std::flush;
    onScreen_ = true;
}

std::string wholeCount(long double count)
{
    char digits[8192];
    std::snprintf(digits, sizeof digits, "%.0Lf", count);
    const std::string plain = digits;
    std::string grouped;
    for (std::size_t k = 0; k < plain.size(); ++k) {
        if (k > 0 && (plain.size() - k) % 3 == 0)
            grouped += ',';
        grouped += plain[k];
    }
    return grouped;
}

std::string readableTime(long double seconds)
{
    struct Unit {
        const char* name;
        long double seconds;
    };
    const Unit units[] = {{"s", 1}, {"min", 60}, {"h", 3600}, {"days", 86400}, {"years", 365.25L * 86400}};
    const Unit* unit = &units[0];
    for (const Unit& next : units) {
        if (seconds >= next.seconds)
            unit = &next;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2Lg %s", seconds / unit->seconds, unit->name);
    return text;
}

} // namespace tessaly
