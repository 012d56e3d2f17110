#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace tessaly {

// How far the run is, on standard error while it is a terminal: the data
// set, the trees done of its total, the rate and the time left, rewritten
// in place at most four times a second. Nothing of it reaches a file.
class Progress {
public:
    Progress(std::ostream& err, bool shown);

    void startDataSet(int number, int dataSets, long double trees);
    void treesDone(std::uint64_t done);
    void endDataSet();

private:
    std::ostream& err_;
    bool shown_;
    int number_ = 0;
    int dataSets_ = 0;
    long double trees_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// A span of seconds as people read it: "40 s", "3.5 min", "2.1 h", "12 days",
// "3.4e+20 years".
std::string readableTime(long double seconds);

// The length of the line a tree of n taxa takes in "intree".
long double treeLineBytes(int n);

} // namespace tessaly
