#pragma once

#include "tessaly/driver/CheckpointLog.h"
#include "tessaly/driver/ConsenseFolder.h"
#include "tessaly/driver/Progress.h"
#include "tessaly/driver/RunPlan.h"
#include "tessaly/driver/RunSummary.h"
#include "tessaly/parallel/Workers.h"
#include "tessaly/phylip/Consense.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace tessaly {

// A data set whose trees are puzzled and whose consense runs while the next
// data sets are worked on. What it says while data sets before it are
// still unfinished is held back in `out` and `err`.
struct DataSetInFlight {
    std::size_t index = 0;  // in the plan's data sets
    std::ostringstream out;
    std::ostringstream err;
    long double trees = 0;
    long double treeBytes = 0;
    std::uint64_t tied = 0;
    std::optional<RunSummary::QuartetErrors> quartetErrors;  // with the reference tree
    std::string generatorAfter;  // the generator's state after its draws
    std::optional<ConsenseFolder> folder;
    std::optional<ConsenseRun> consense;  // ended before its folder goes
};

// The puzzled data sets awaiting their consense, each in its consense
// folder, finished in data-set order: each gives its lines to the
// consensus and support files and the checkpoint, then the next passes on
// what it held back, so that the output is that of a run of one data set at
// a time. How many are in flight is bounded by the threads and by the
// space their trees take.
class DataSetsInFlight {
public:
    // Each data set finished gets a line with its time in `log`.
    DataSetsInFlight(const RunPlan& plan, int threads, CheckpointLog& checkpoint, Progress& progress,
                     std::ostream& out, std::ostream& err, std::ostream& log);
    DataSetsInFlight(const DataSetsInFlight&) = delete;
    DataSetsInFlight& operator=(const DataSetsInFlight&) = delete;

    // Data set `index` of the plan, not started, with the size of its trees.
    std::unique_ptr<DataSetInFlight> make(std::size_t index) const;

    // Finishes, oldest first, those whose consense has ended, so that the
    // files and the checkpoint keep up with the work.
    void finishEnded();

    // The same while a data set that is not in flight yet is at work: the
    // run's checks between its stages say when a signal stops it.
    void keepUp();

    // Finishes the oldest until `sets` more, whose trees take `bytes`, fit,
    // on the disk too.
    void makeRoom(std::size_t sets, long double bytes);

    // Starts the consense of a puzzled data set and puts it in flight; the
    // oldest says what it held back.
    void push(std::unique_ptr<DataSetInFlight> flight);

    // A data set whose start failed: those before it finish first (after a
    // signal, each whose consense ends well still counts), then its
    // trees so far stand where one at a time leaves them, it says what it
    // said, and the failure goes on (a lack of memory as a UserError
    // naming the data set's size).
    [[noreturn]] void failStart(DataSetInFlight& flight, std::exception_ptr failure);

    void finishAll();

    bool empty() const { return inFlight_.empty(); }

    // The most bytes of trees the data sets in flight may hold together,
    // once those in flight now have made room.
    long double treeSpace() const;

private:
    // The oldest finished; then, unless `goOn`, a pending signal stops the
    // run once those in flight behind it are finished too.
    void finishOldest(bool goOn = false);

    // The bytes of trees that more data sets may write beside those in
    // flight before the disk is full.
    long double diskRoom() const;

    const RunPlan& plan_;
    int threads_;
    CheckpointLog& checkpoint_;
    Progress& progress_;
    std::ostream& out_;
    std::ostream& err_;
    std::ostream& log_;
    std::chrono::steady_clock::time_point lastFinished_ = std::chrono::steady_clock::now();
    std::deque<std::unique_ptr<DataSetInFlight>> inFlight_;
    std::size_t limit_;
    long double treeSpace_;
    long double treeBytes_ = 0;  // of those in flight
};

} // namespace tessaly
