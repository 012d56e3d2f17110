#include "tessaly/driver/DataSetsInFlight.h"

#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/WorkingFiles.h"
#include "tessaly/evaluation/Support.h"
#include "tessaly/driver/MemoryBudget.h"
#include "common/PhylipFiles.h"
#include "tessaly/quartet/Counting.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <utility>

namespace tessaly {

namespace {

// Estimated bytes of puzzled trees that the data sets in flight may hold
// in their scratch folders together, at most the disk's free space; one
// data set alone may hold more.
constexpr long double IN_FLIGHT_TREE_BYTES = 1024.0L * 1024 * 1024;

// Room kept on the disk beside the data sets in flight for what the run
// writes while they are at work: its consensus and support lines, the
// checkpoint, the log, consense's screen output.
constexpr long double DISK_RESERVE_BYTES = 256.0L * 1024;

// Starts the data set's consense in its folder.
void startConsense(DataSetInFlight& flight, const RunPlan& plan, Progress& progress)
{
    // PHYLIP's own screen output, in the dialogue, takes the line instead.
    if (plan.screenLog.empty())
        progress.clear();
    else
        progress.startStage(Progress::Stage::consense);
    flight.consense.emplace(plan.phylip.consense, flight.folder->path(), flight.folder->screenLog());
}

// Passes on what the data set said and was held back.
void passOn(DataSetInFlight& flight, std::ostream& out, std::ostream& err)
{
    out << flight.out.str() << std::flush;
    err << flight.err.str();
    flight.out.str("");
    flight.err.str("");
}

// Passes on its consense's screen output, to the run's screen log or shown.
void passOnScreen(const DataSetInFlight& flight, const RunPlan& plan, std::ostream& out)
{
    std::ifstream log(flight.folder->screenLog(), std::ios::binary);
    std::ostringstream screen;
    screen << log.rdbuf();
    if (plan.screenLog.empty()) {
        out << screen.str() << std::flush;
        return;
    }
    std::ofstream file(plan.screenLog, std::ios::app | std::ios::binary);
    file << screen.str();
    if (!file.flush())
        throw WorkingFolderError("cannot append to " + plan.screenLog);
}

// The data set's consense awaited and its lines in the consensus and
// support files.
RunSummary::DataSetFigures finishDataSet(DataSetInFlight& flight, const RunPlan& plan, std::ostream& out,
                                         std::ostream& err)
{
    const DataSet& set = plan.dataFile.dataSets[flight.index];
    const int n = static_cast<int>(set.names.size());
    // What it said comes before consense's failure, as it would have.
    ConsenseTree consensus;
    std::exception_ptr failure;
    try {
        consensus = flight.consense->finish(plan.files.phylipFolder, set.names, set.number);
    } catch (...) {
        failure = std::current_exception();
    }
    passOn(flight, out, err);
    passOnScreen(flight, plan, out);
    if (failure)
        std::rethrow_exception(failure);
    const SupportTree support = supportTree(consensus, n, flight.trees);
    appendWhole(plan.files.consensus, consensus.line);
    appendWhole(plan.files.support, support.line);
    RunSummary::DataSetFigures figures{set.number, n, set.sequences[0].size(), flight.tied, support.splits,
                                       support.meanSupport};
    figures.quartetErrors = flight.quartetErrors;
    return figures;
}

} // namespace

DataSetsInFlight::DataSetsInFlight(const RunPlan& plan, int threads, CheckpointLog& checkpoint, Progress& progress,
                                   std::ostream& out, std::ostream& err, std::ostream& log)
    : plan_(plan), threads_(threads), checkpoint_(checkpoint), progress_(progress), out_(out), err_(err), log_(log),
      // consense runs as a process of its own beside the pool's threads, so
      // with several threads a group's puzzling overlaps the consense of
      // the group before it; one thread means one data set at a time.
      limit_(threads > 1 ? 2 * static_cast<std::size_t>(threads) : 1),
      treeSpace_(plan.treeSpace > 0 ? std::min(plan.treeSpace, IN_FLIGHT_TREE_BYTES) : IN_FLIGHT_TREE_BYTES)
{
}

std::unique_ptr<DataSetInFlight> DataSetsInFlight::make(std::size_t index) const
{
    const int n = static_cast<int>(plan_.dataFile.dataSets[index].names.size());
    auto flight = std::make_unique<DataSetInFlight>();
    flight->index = index;
    flight->trees = plan_.puzzling.exhaustive ? std::stold(exhaustiveTreeCount(n))
                                              : static_cast<long double>(plan_.puzzling.orderings);
    flight->treeBytes = flight->trees * treeLineBytes(n);
    return flight;
}

void DataSetsInFlight::finishEnded()
{
    while (!inFlight_.empty() && inFlight_.front()->consense->hasEnded())
        finishOldest();
}

void DataSetsInFlight::keepUp()
{
    while (!inFlight_.empty() && inFlight_.front()->consense->hasEnded())
        finishOldest(true);
}

void DataSetsInFlight::makeRoom(std::size_t sets, long double bytes)
{
    while (!inFlight_.empty() &&
           (inFlight_.size() + sets > limit_ || treeBytes_ + bytes > treeSpace_ || bytes > diskRoom()))
        finishOldest();
}

long double DataSetsInFlight::treeSpace() const
{
    return std::min(treeSpace_, diskRoom() + treeBytes_);
}

long double DataSetsInFlight::diskRoom() const
{
    std::error_code error;
    const std::filesystem::space_info space =
        std::filesystem::space(std::filesystem::absolute(plan_.files.puzzlingTrees(), error).parent_path(), error);
    if (error)
        return IN_FLIGHT_TREE_BYTES;
    // A data set's consense writes about as much again as its trees
    // (outfile, outtree), those in flight included; what they hold now is
    // free once they are finished.
    return (static_cast<long double>(space.available) - DISK_RESERVE_BYTES - treeBytes_) / 2;
}

void DataSetsInFlight::push(std::unique_ptr<DataSetInFlight> flight)
{
    startConsense(*flight, plan_, progress_);
    // Under a process limit a consense may start only once one in flight
    // has ended; with none left in flight, its finish says why it did not.
    while (!flight->consense->startFailure().empty() && !inFlight_.empty()) {
        finishOldest();
        startConsense(*flight, plan_, progress_);
    }
    treeBytes_ += flight->treeBytes;
    inFlight_.push_back(std::move(flight));
    if (inFlight_.size() == 1)
        passOn(*inFlight_.front(), out_, err_);
}

void DataSetsInFlight::failStart(DataSetInFlight& flight, std::exception_ptr failure)
{
    // The start's own failure says where the run stopped, after a signal
    // too.
    while (!inFlight_.empty())
        finishOldest(true);
    if (flight.folder)
        movePhylipFile(PHYLIP_INTREE, flight.folder->path(), plan_.files.phylipFolder);
    passOn(flight, out_, err_);
    const DataSet& set = plan_.dataFile.dataSets[flight.index];
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        const int n = static_cast<int>(set.names.size());
        throw UserError("data set " + std::to_string(set.number) + ": not enough memory for " + std::to_string(n) +
                        " taxa of " + std::to_string(set.sequences[0].size()) + " sites, which need about " +
                        std::to_string(workingBytes(n, set.sequences[0].size(), threads_, plan_.scoring) >> 20) + " MiB");
    }
}

void DataSetsInFlight::finishAll()
{
    while (!inFlight_.empty())
        finishOldest();
}

void DataSetsInFlight::finishOldest(bool goOn)
{
    DataSetInFlight& flight = *inFlight_.front();
    progress_.clear();
    const RunSummary::DataSetFigures figures = finishDataSet(flight, plan_, out_, err_);
    progress_.endDataSet();
    checkpoint_.recordDataSet(figures, flight.generatorAfter);
    // Data sets overlap: the time between finishes is each one's share.
    const auto now = std::chrono::steady_clock::now();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", std::chrono::duration<double>(now - lastFinished_).count());
    lastFinished_ = now;
    log_ << "data set " << figures.number << ": " << figures.taxa << " taxa, " << figures.sites << " sites, "
         << figures.splits << " splits of " << figures.meanSupport << "% mean support, " << seconds << " s" << std::endl;
    int number = plan_.dataFile.dataSets[flight.index].number;
    treeBytes_ -= flight.treeBytes;
    inFlight_.pop_front();
    if (!inFlight_.empty())
        passOn(*inFlight_.front(), out_, err_);
    if (goOn || pendingSignal() == 0)
        return;
    // The run stops, but not before the data sets in flight whose consense
    // ends well are kept too: the signal ends the others.
    while (!inFlight_.empty()) {
        number = plan_.dataFile.dataSets[inFlight_.front()->index].number;
        finishOldest(true);
    }
    stopIfInterrupted(("after data set " + std::to_string(number)).c_str());
}

} // namespace tessaly
