#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace tessaly {

// How far the whole run is, on standard error while it is a terminal: the
// data set of all, its stage (the quartet table, the trees with their
// count and rate, consense, then treedist at the end) and the time the
// run has left, from the data sets it has done; rewritten in place, the
// counts at most four times a second, a new stage soon. Nothing of it
// reaches a file.
class Progress {
public:
    enum class Stage { quartets, trees, consense, treedist };

    // `done` of the `dataSets` are done before the run starts (a run that
    // goes on after a stop).
    Progress(std::ostream& err, bool shown, int dataSets, int done = 0);

    // Clears the line, so that what the run writes next starts a line of
    // its own; the data set's first stage, its quartet table, follows.
    void startDataSet(int number, long double trees);
    void startStage(Stage stage);
    void treesDone(std::uint64_t done);
    void endDataSet();
    void clear();

private:
    void show(bool stageChange);

    std::ostream& err_;
    bool shown_;
    int dataSets_;
    int done_;                   // data sets done
    int doneHere_ = 0;           // of those, the ones this run timed
    long double secondsHere_ = 0;  // and the time they took
    int number_ = 0;
    Stage stage_ = Stage::quartets;
    long double trees_ = 0;
    std::uint64_t treesDone_ = 0;
    std::chrono::steady_clock::time_point lastEnd_;  // of the last data set done, or of the start
    std::chrono::steady_clock::time_point treesStart_;
    std::chrono::steady_clock::time_point last_;
    bool onScreen_ = false;
};

// A whole number with its thousands marked: "20,000".
std::string wholeCount(long double count);

// A span of seconds as people read it: "40 s", "3.5 min", "2.1 h", "12 days",
// "3.4e+20 years".
std::string readableTime(long double seconds);

} // namespace tessaly
