#include "tessaly/driver/Tessaly.h"

#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/OutputFile.h"
#include "common/ReplacingFile.h"
#include "common/WorkingFiles.h"
#include "tessaly/consensus/ConsensusFile.h"
#include "tessaly/consensus/Support.h"
#include "tessaly/consensus/Evaluation.h"
#include "tessaly/driver/ConsenseFolder.h"
#include "tessaly/driver/Dialogue.h"
#include "tessaly/driver/FolderLock.h"
#include "tessaly/driver/MemoryBudget.h"
#include "tessaly/driver/Progress.h"
#include "tessaly/driver/Resume.h"
#include "tessaly/driver/RunPlan.h"
#include "tessaly/driver/RunSummary.h"
#include "tessaly/parallel/Workers.h"
#include "tessaly/phylip/Consense.h"
#include "common/PhylipFiles.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/random/GlibcRandom.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {

namespace {

namespace fs = std::filesystem;

// Estimated bytes of puzzled trees that the data sets in flight may hold
// in their scratch folders together, at most the disk's free space; one
// data set alone may hold more.
constexpr long double IN_FLIGHT_TREE_BYTES = 1024.0L * 1024 * 1024;

// A data set whose trees are puzzled and whose consense runs while the next
// data sets are worked on. What it says while data sets before it are
// still unfinished is held back, and passed on once they are, so that the
// output is that of a run of one data set at a time.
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

// Tables of up to this size are filled, and their trees puzzled, a data
// set per thread, several data sets side by side.
constexpr unsigned long long SIDE_BY_SIDE_TABLE_BYTES = 1 << 20;

// One data set from its quartet table to its trees in its consense folder;
// `prepared` is its table when that was filled already. What it says goes
// to `out` and `err`.
void puzzleDataSet(DataSetInFlight& flight, const DataSet& set, std::optional<QuartetTableFill> prepared,
                   const RunPlan& plan, WorkerPool& pool, GlibcRandom& random, Progress& progress, std::ostream& out,
                   std::ostream& err)
{
    const int n = static_cast<int>(set.names.size());
    PuzzlingSettings puzzling = plan.puzzling;
    progress.startDataSet(set.number, flight.trees);
    // The trees of the data set before, replaced whatever happens next: the
    // disk holds the trees of the data sets in flight alone.
    removeFile(plan.files.puzzlingTrees());
    const ConsenseFolder& folder = flight.folder.emplace(plan.files, set.number);
    OutputFile intree(inFolder(folder.path(), PHYLIP_INTREE), "cannot write the trees of data set " +
                                                                  std::to_string(set.number) + " to " +
                                                                  plan.files.puzzlingTrees());
    out << "Working on tree " << set.number << " for " << plan.files.data << std::endl;
    progress.startStage(Progress::Stage::quartets);

    const std::string where = "during data set " + std::to_string(set.number);
    const std::optional<ReferenceQuartets> reference = ReferenceQuartets::of(plan.referenceTree, set.names);
    const QuartetTableFill fill =
        prepared ? std::move(*prepared) : fillQuartetTable(set.sequences, pool, reference ? &*reference : nullptr,
                                                                   plan.scoring);
    stopIfInterrupted(where.c_str());
    flight.tied = fill.tied;
    if (fill.errors)
        flight.quartetErrors = RunSummary::QuartetErrors{fill.errors->quartets, fill.errors->tied};
    // Ties are settled by the taxa's order in the file, which a study
    // should know of.
    if (fill.tied > 0)
        err << "tessaly: warning: data set " << set.number << ": " << fill.tied << " of " << ncr(n, 4)
            << " quartets had tied best scores or no gap-free column; the first topology was kept\n";
    progress.startStage(Progress::Stage::trees);
    puzzling.progress = [&progress](std::uint64_t done) { progress.treesDone(done); };
    runPuzzling(fill.table, fill.weights ? &*fill.weights : nullptr, puzzling, pool, random, intree.stream(), out,
                where);
    flight.generatorAfter = random.state();
    intree.stream() << "\n";
    intree.close();
    if (!puzzling.exhaustive && puzzling.orderingCount == 0)
        throw UserError("data set " + std::to_string(set.number) +
                        ": 0 tree orderings give consense no trees to summarise");

}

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

// The files that --fresh moves aside, each to NAME.k with the smallest k
// that none of them has yet, so that the files of one run stay together.
void moveAside(const std::vector<std::string>& files, std::ostream& err)
{
    std::error_code error;
    int k = 1;
    auto taken = [&](int suffix) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
            return fs::exists(fs::symlink_status(file + "." + std::to_string(suffix), error));
        });
    };
    while (taken(k))
        ++k;
    for (const std::string& file : files) {
        if (!fs::exists(fs::symlink_status(file, error)))
            continue;
        const std::string aside = file + "." + std::to_string(k);
        fs::rename(file, aside, error);
        if (error)
            throw WorkingFolderError("cannot move " + file + " aside to " + aside + ": " + error.message());
        err << "tessaly: note: " << file << " of an earlier run moved to " << aside << "\n";
    }
}

// Says how many consensus trees of earlier runs the report will count too.
void noteEarlierTrees(const std::string& consensusFile, std::ostream& err)
{
    const std::size_t trees = consensusTreeCount(consensusFile);
    if (trees > 0)
        err << "tessaly: note: " << consensusFile << " holds " << trees
            << " consensus trees of earlier runs; the report counts them together with this run's\n";
}

// Carries the plan out: every data set, the evaluation and the summary.
// After each data set a checkpoint records where the run stands, so that a
// stopped run can go on from there.
void runPlan(RunPlan& plan, WorkerPool& pool, std::istream& in, std::ostream& out, std::ostream& err)
{
    Checkpoint checkpoint;
    checkpoint.data = plan.dataStamp;
    checkpoint.settings = {plan.puzzling.exhaustive, plan.puzzling.orderingCount, plan.seed, plan.seedFromClock,
                           plan.reference.file, formatName(plan.reading.format.value_or(Format::Tessaly)),
                           alphabetName(plan.reading.alphabet), referenceChecksum(plan.reference.file)};
    checkpoint.dataSets = static_cast<int>(plan.dataFile.dataSets.size());
    const std::optional<Checkpoint> resumed =
        plan.fresh ? std::nullopt
                   : findResumePoint(plan.files, checkpoint.data, checkpoint.settings,
                                     {plan.askedByOptions, plan.append}, err);
    plan.seed = checkpoint.settings.seed;
    plan.seedFromClock = checkpoint.settings.seedFromClock;

    RunSummary summary;
    summary.optionsMode = plan.askedByOptions;
    summary.seedFromClock = plan.seedFromClock;
    summary.seed = plan.seed;
    summary.threads = pool.size();
    summary.dataFile = plan.files.data;
    summary.reference = plan.reference.file;
    summary.referenceByName = !plan.reference.selectedBy.empty();
    summary.exhaustive = plan.puzzling.exhaustive;
    summary.orderings = plan.puzzling.orderingCount;
    summary.format = checkpoint.settings.format;
    summary.alphabet = plan.reading.alphabet;
    for (const DataSet& set : plan.dataFile.dataSets)
        summary.characters.push_back(set.characters);

    GlibcRandom random(plan.seed);
    if (resumed) {
        rewindTo(*resumed, plan.files);
        random = GlibcRandom::fromState(resumed->generator);
        summary.dataSets = resumed->done;
        err << "tessaly: note: going on with the run of " << plan.files.data << " after data set "
            << resumed->done.size() << " of " << resumed->dataSets << " (" << plan.files.checkpoint << ")\n";
    } else if (plan.fresh) {
        moveAside(plan.files.earlierResults(), err);
    } else if (consensusTreeCount(plan.files.consensus) == 0) {
        // Support trees and a checkpoint without the consensus trees they
        // go with are an earlier run's: they would not match this run's.
        moveAside({plan.files.support, plan.files.checkpoint}, err);
    } else {
        noteEarlierTrees(plan.files.consensus, err);
    }
    if (!plan.screenLog.empty())
        writeWholeFile(plan.screenLog, "");
    writeConsenseAnswers(plan.phylip);
    // A study that names its files freely should know which tree the
    // letters of the name chose.
    if (plan.askedByOptions && !plan.reference.selectedBy.empty())
        err << "tessaly: note: the reference tree is " << plan.reference.file << ", which the data file name "
            << plan.reference.selectedBy << " chooses by its second and third characters; --reference names another\n";
    // A seed from the clock is shown, so that any run can be repeated.
    if (plan.seedFromClock && !resumed)
        err << "tessaly: note: seed " << plan.seed << " (from the clock; --seed " << plan.seed
            << " repeats this run)\n";

    // The first checkpoint of a run is written whole, the later ones append.
    bool checkpointWritten = false;
    auto recordCheckpoint = [&](const std::string& generator) {
        checkpoint.done = summary.dataSets;
        checkpoint.generator = generator;
        recordFileSizes(checkpoint, plan.files);
        if (checkpointWritten)
            appendToCheckpoint(plan.files.checkpoint, checkpoint);
        else
            writeCheckpoint(plan.files.checkpoint, checkpoint);
        checkpointWritten = true;
    };
    // The "Working on tree" lines, and exhaustive mode's counts, only where
    // they are wanted.
    std::ostream silenced(nullptr);
    std::ostream& shown = plan.silent ? silenced : out;
    Progress progress(err, plan.showProgress, static_cast<int>(plan.dataFile.dataSets.size()),
                      static_cast<int>(summary.dataSets.size()));

    // Up to one data set in flight per thread, each with its consense
    // folder; they are finished in data-set order, and a data set that fails
    // to start lets those before it finish first, as one at a time would.
    removeLeftOverConsenseFolders(plan.leftOverConsenseFolders);
    for (const std::string& file : plan.files.ownFiles())
        removeLeftOverReplacements(file);
    std::deque<std::unique_ptr<DataSetInFlight>> inFlight;
    // consense runs as a process of its own beside the pool's threads, so
    // with several threads a group's puzzling overlaps the consense of the
    // group before it; one thread means one data set at a time.
    const std::size_t inFlightLimit = pool.size() > 1 ? 2 * static_cast<std::size_t>(pool.size()) : 1;
    const long double treeSpace =
        plan.treeSpace > 0 ? std::min(plan.treeSpace, IN_FLIGHT_TREE_BYTES) : IN_FLIGHT_TREE_BYTES;
    long double treeBytes = 0;
    auto finishOldest = [&] {
        DataSetInFlight& flight = *inFlight.front();
        progress.clear();
        summary.dataSets.push_back(finishDataSet(flight, plan, shown, err));
        progress.endDataSet();
        recordCheckpoint(flight.generatorAfter);
        const int number = plan.dataFile.dataSets[flight.index].number;
        treeBytes -= flight.treeBytes;
        inFlight.pop_front();
        if (!inFlight.empty())
            passOn(*inFlight.front(), shown, err);
        stopIfInterrupted(("after data set " + std::to_string(number)).c_str());
    };
    const std::size_t dataSets = plan.dataFile.dataSets.size();
    auto newFlight = [&](std::size_t k) {
        const int n = static_cast<int>(plan.dataFile.dataSets[k].names.size());
        auto flight = std::make_unique<DataSetInFlight>();
        flight->index = k;
        flight->trees = plan.puzzling.exhaustive ? std::stold(exhaustiveTreeCount(n))
                                                 : static_cast<long double>(plan.puzzling.orderingCount);
        flight->treeBytes = flight->trees * treeLineBytes(n);
        return flight;
    };
    // A data set whose start failed: those before it finish first, then its
    // trees so far stand where one at a time leaves them, and it says what
    // it said.
    auto failedStart = [&](DataSetInFlight& flight, std::exception_ptr failure) {
        while (!inFlight.empty())
            finishOldest();
        if (flight.folder)
            movePhylipFile(PHYLIP_INTREE, flight.folder->path(), plan.files.phylipFolder);
        passOn(flight, shown, err);
        const DataSet& set = plan.dataFile.dataSets[flight.index];
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            const int n = static_cast<int>(set.names.size());
            throw UserError("data set " + std::to_string(set.number) + ": not enough memory for " +
                            std::to_string(n) + " taxa of " + std::to_string(set.sequences[0].size()) +
                            " sites, which need about " +
                            std::to_string(workingBytes(n, set.sequences[0].size(), pool.size(), plan.scoring.weights) >> 20) +
                            " MiB");
        }
    };
    auto pushFlight = [&](std::unique_ptr<DataSetInFlight> flight) {
        startConsense(*flight, plan, progress);
        treeBytes += flight->treeBytes;
        inFlight.push_back(std::move(flight));
        // The oldest unfinished data set says what it held back.
        if (inFlight.size() == 1)
            passOn(*inFlight.front(), shown, err);
    };
    // Finishes the oldest until `sets` more, whose trees take `bytes`, fit.
    auto makeRoom = [&](std::size_t sets, long double bytes) {
        while (!inFlight.empty() && (inFlight.size() + sets > inFlightLimit || treeBytes + bytes > treeSpace))
            finishOldest();
    };
    for (std::size_t k = summary.dataSets.size(); k < dataSets;) {
        // Those whose consense is done are finished at once, so that their
        // lines and the checkpoint keep up with the work.
        while (!inFlight.empty() && inFlight.front()->consense->hasEnded())
            finishOldest();
        // Small data sets in random mode are filled and puzzled side by
        // side, one per thread, each with the generator where the data sets
        // before it leave it.
        std::size_t group = 0;
        long double groupBytes = 0;
        while (pool.size() > 1 && !plan.puzzling.exhaustive && k + group < dataSets &&
               static_cast<int>(group) < pool.size() && !(k + group == 0 && plan.firstTable)) {
            const DataSet& set = plan.dataFile.dataSets[k + group];
            const int n = static_cast<int>(set.names.size());
            const long double bytes = plan.puzzling.orderingCount * treeLineBytes(n);
            const unsigned long long tables =
                QuartetTable::bytesFor(n) + (plan.scoring.weights ? QuartetWeights::bytesFor(n) : 0);
            if (tables > SIDE_BY_SIDE_TABLE_BYTES || groupBytes + bytes > treeSpace)
                break;
            groupBytes += bytes;
            ++group;
        }
        if (group > 1) {
            makeRoom(group, groupBytes);
            std::vector<std::unique_ptr<DataSetInFlight>> flights;
            std::vector<GlibcRandom> generators;
            for (std::size_t g = 0; g < group; ++g) {
                flights.push_back(newFlight(k + g));
                generators.push_back(random);
                skipPuzzlingDraws(static_cast<int>(plan.dataFile.dataSets[k + g].names.size()),
                                  plan.puzzling.orderingCount, random);
            }
            std::vector<std::exception_ptr> failures(group);
            pool.run(static_cast<int>(group), [&](int g) {
                DataSetInFlight& flight = *flights[static_cast<std::size_t>(g)];
                WorkerPool alone(1);
                Progress unseen(err, false, 0);
                try {
                    puzzleDataSet(flight, plan.dataFile.dataSets[flight.index], std::nullopt, plan, alone,
                                  generators[static_cast<std::size_t>(g)], unseen, flight.out, flight.err);
                } catch (...) {
                    failures[static_cast<std::size_t>(g)] = std::current_exception();
                }
            });
            for (std::size_t g = 0; g < group; ++g) {
                if (failures[g])
                    failedStart(*flights[g], failures[g]);
                progress.startDataSet(plan.dataFile.dataSets[k + g].number, flights[g]->trees);
                pushFlight(std::move(flights[g]));
            }
            k += group;
            continue;
        }
        const DataSet& set = plan.dataFile.dataSets[k];
        auto flight = newFlight(k);
        makeRoom(1, flight->treeBytes);
        std::optional<QuartetTableFill> prepared;
        if (k == 0)
            prepared = std::move(plan.firstTable);
        try {
            // Said at once when the data sets before it are finished.
            const bool first = inFlight.empty();
            puzzleDataSet(*flight, set, std::move(prepared), plan, pool, random, progress,
                          first ? shown : flight->out, first ? err : flight->err);
        } catch (...) {
            failedStart(*flight, std::current_exception());
        }
        pushFlight(std::move(flight));
        ++k;
    }
    while (!inFlight.empty())
        finishOldest();

    if (plan.screenLog.empty())
        progress.clear();
    else
        progress.startStage(Progress::Stage::treedist);
    summary.distances = evaluateConsensus(plan.files, treedistLine(plan.phylip), plan.reference, plan.screenLog);
    progress.clear();
    writeRunSummary(plan.files.summary, summary);
    checkpoint.finished = true;
    recordCheckpoint(random.state());
    if (plan.closingPrompt)
        closingPrompt(plan.files.report, in, out);
}

} // namespace

void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, RunSettings settings, const Options& options)
{
    const FolderLock lock(".");
    // The run's threads, made once and used by every step.
    WorkerPool pool(settings.threads);
    RunPlan plan = planRun(in, out, err, std::move(settings), options, pool);
    runPlan(plan, pool, in, out, err);
}

} // namespace tessaly
