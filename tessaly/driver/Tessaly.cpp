#include "tessaly/driver/Tessaly.h"

#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/OutputFile.h"
#include "common/ReplacingFile.h"
#include "common/Version.h"
#include "common/WorkingFiles.h"
#include "tessaly/evaluation/ConsensusFile.h"
#include "tessaly/evaluation/Evaluation.h"
#include "tessaly/driver/CheckpointLog.h"
#include "tessaly/driver/ConsenseFolder.h"
#include "tessaly/driver/DataSetsInFlight.h"
#include "tessaly/driver/Dialogue.h"
#include "tessaly/driver/FolderLock.h"
#include "tessaly/driver/MemoryLimit.h"
#include "tessaly/driver/Progress.h"
#include "tessaly/driver/RunLog.h"
#include "tessaly/driver/RunPlan.h"
#include "tessaly/driver/RunSummary.h"
#include "tessaly/parallel/Workers.h"
#include "common/PhylipFiles.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/random/GlibcRandom.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {

namespace {

// Tables of up to this size are filled, and their trees puzzled, a data
// set per thread, several data sets side by side.
constexpr unsigned long long SIDE_BY_SIDE_TABLE_BYTES = 1 << 20;

// One data set from its quartet table to its trees in its consense folder;
// `prepared` is its table when that was filled already. What it says goes
// to `out` and `err`. `keepUp` is called between its stages and batches of
// trees, where the data sets before it may be finished.
void puzzleDataSet(DataSetInFlight& flight, const DataSet& set, std::optional<QuartetTableFill> prepared,
                   const RunPlan& plan, WorkerPool& pool, GlibcRandom& random, Progress& progress, std::ostream& out,
                   std::ostream& err, const std::function<void()>& keepUp)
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
    keepUp();
    flight.tied = fill.tied;
    if (fill.errors)
        flight.quartetErrors = RunSummary::QuartetErrors{fill.errors->quartets, fill.errors->tied};
    // Ties are settled by the taxa's order in the file, which a study
    // should know of.
    if (fill.tied > 0)
        err << "tessaly: warning: data set " << set.number << ": " << fill.tied << " of " << ncr(n, 4)
            << " quartets had tied best scores or no gap-free column; the first topology was kept\n";
    progress.startStage(Progress::Stage::trees);
    puzzling.progress = [&progress, &keepUp](std::uint64_t done) {
        keepUp();
        progress.treesDone(done);
    };
    runPuzzling(fill.table, fill.weights ? &*fill.weights : nullptr, puzzling, pool, random, intree.stream(), out,
                where);
    flight.generatorAfter = random.state();
    intree.stream() << "\n";
    intree.close();
    if (!puzzling.exhaustive && puzzling.orderings == 0)
        throw UserError("data set " + std::to_string(set.number) +
                        ": 0 tree orderings give consense no trees to summarise");
}

// The data sets from `first` on that are filled and puzzled side by side,
// one per thread: small ones in random mode, each with the generator where
// those before it leave it; 0 or 1 when the next goes alone.
std::size_t sideBySideCount(const RunPlan& plan, const WorkerPool& pool, std::size_t first, long double treeSpace)
{
    const std::size_t dataSets = plan.dataFile.dataSets.size();
    std::size_t group = 0;
    long double groupBytes = 0;
    while (pool.size() > 1 && !plan.puzzling.exhaustive && first + group < dataSets &&
           static_cast<int>(group) < pool.size() && !(first + group == 0 && plan.firstTable)) {
        const int n = static_cast<int>(plan.dataFile.dataSets[first + group].names.size());
        const long double bytes = plan.puzzling.orderings * treeLineBytes(n);
        const unsigned long long tables =
            QuartetTable::bytesFor(n) + (plan.scoring.weights ? QuartetWeights::bytesFor(n) : 0);
        if (tables > SIDE_BY_SIDE_TABLE_BYTES || groupBytes + bytes > treeSpace)
            break;
        groupBytes += bytes;
        ++group;
    }
    return group;
}

// Puzzles `count` data sets from `first` on side by side, each alone on a
// thread with the generator where those before it leave it, and puts them
// in flight in order.
void startSideBySide(DataSetsInFlight& flights, std::size_t first, std::size_t count, const RunPlan& plan,
                     WorkerPool& pool, GlibcRandom& random, Progress& progress, std::ostream& err)
{
    std::vector<std::unique_ptr<DataSetInFlight>> started;
    std::vector<GlibcRandom> generators;
    long double bytes = 0;
    for (std::size_t g = 0; g < count; ++g) {
        started.push_back(flights.make(first + g));
        bytes += started.back()->treeBytes;
        generators.push_back(random);
        skipPuzzlingDraws(static_cast<int>(plan.dataFile.dataSets[first + g].names.size()),
                          plan.puzzling.orderings, random);
    }
    flights.makeRoom(count, bytes);
    std::vector<std::exception_ptr> failures(count);
    pool.run(static_cast<int>(count), [&](int g) {
        DataSetInFlight& flight = *started[static_cast<std::size_t>(g)];
        WorkerPool alone(1);
        Progress unseen(err, false, 0);
        try {
            puzzleDataSet(flight, plan.dataFile.dataSets[flight.index], std::nullopt, plan, alone,
                          generators[static_cast<std::size_t>(g)], unseen, flight.out, flight.err, [] {});
        } catch (...) {
            failures[static_cast<std::size_t>(g)] = std::current_exception();
        }
    });
    for (std::size_t g = 0; g < count; ++g) {
        if (failures[g])
            flights.failStart(*started[g], failures[g]);
        progress.startDataSet(plan.dataFile.dataSets[first + g].number, started[g]->trees);
        flights.push(std::move(started[g]));
    }
}

// Puzzles data set `index` with all the threads and puts it in flight;
// what it says is said at once when the data sets before it are finished.
void startAlone(DataSetsInFlight& flights, std::size_t index, RunPlan& plan, WorkerPool& pool, GlibcRandom& random,
                Progress& progress, std::ostream& out, std::ostream& err)
{
    auto flight = flights.make(index);
    flights.makeRoom(1, flight->treeBytes);
    std::optional<QuartetTableFill> prepared;
    if (index == 0)
        prepared = std::move(plan.firstTable);
    // A data set before it that fails while it is at work fails the run as
    // it would have before this one started.
    bool earlierFailed = false;
    const auto keepUp = [&flights, &earlierFailed] {
        try {
            flights.keepUp();
        } catch (...) {
            earlierFailed = true;
            throw;
        }
    };
    try {
        const bool first = flights.empty();
        puzzleDataSet(*flight, plan.dataFile.dataSets[index], std::move(prepared), plan, pool, random, progress,
                      first ? out : flight->out, first ? err : flight->err, keepUp);
    } catch (...) {
        if (earlierFailed)
            throw;
        flights.failStart(*flight, std::current_exception());
    }
    flights.push(std::move(flight));
}

// The settings the checkpoint and the summary record.
RecordedSettings recordedSettings(const RunPlan& plan)
{
    RecordedSettings settings;
    settings.exhaustive = plan.puzzling.exhaustive;
    settings.orderings = plan.puzzling.orderings;
    settings.seed = plan.seed;
    settings.seedFromClock = plan.seedFromClock;
    settings.reference = plan.reference.file;
    settings.referenceChecksum = plan.reference.used() ? referenceChecksum(plan.reference.file) : std::string();
    settings.format = plan.dataFile.format;
    settings.alphabet = plan.dataFile.alphabet;
    settings.scoring = plan.scoring;
    return settings;
}

RunSummary summaryOf(const RunPlan& plan, const RecordedSettings& settings, int threads)
{
    RunSummary summary;
    summary.dataFile = plan.files.data;
    summary.settings = settings;
    summary.referenceByName = !plan.reference.selectedBy.empty();
    summary.threads = threads;
    summary.optionsMode = plan.optionsMode;
    for (const DataSet& set : plan.dataFile.dataSets)
        summary.characters.push_back(set.characters);
    return summary;
}

// The notes on what the run chose by itself: a study that names its files
// freely should know which tree the letters of the name chose, and a seed
// from the clock is shown, so that any run can be repeated.
void noteChoices(const RunPlan& plan, const RecordedSettings& settings, bool resumed, std::ostream& err)
{
    if (!plan.reference.missing.empty())
        err << "tessaly: note: no reference tree: " << plan.reference.missing << ", which the data file name "
            << plan.reference.selectedBy << " chooses, is not here, so the consensus trees are compared with none "
            << "and no report is written; --reference TREE compares them\n";
    if (plan.optionsMode && plan.reference.used() && !plan.reference.selectedBy.empty())
        err << "tessaly: note: the reference tree is " << plan.reference.file << ", which the data file name "
            << plan.reference.selectedBy << " chooses by its second and third characters; --reference names another\n";
    if (settings.seedFromClock && !resumed)
        err << "tessaly: note: seed " << settings.seed << " (from the clock; --seed " << settings.seed
            << " repeats this run)\n";
    if (!settings.scoring.isDefault())
        err << "tessaly: note: the quartets are scored by " << describe(settings.scoring) << "\n";
}

// PHYLIP's files of the run made anew, and what a killed run left removed.
void prepareFiles(const RunPlan& plan)
{
    if (!plan.screenLog.empty())
        writeWholeFile(plan.screenLog, "");
    writeConsenseAnswers(plan.phylip, plan.files.consenseAnswers);
    removeLeftOverConsenseFolders(plan.leftOverConsenseFolders);
    for (const std::string& file : plan.files.ownFiles())
        removeLeftOverReplacements(file);
}

// Where a run speaks: standard error (and, in options mode, the log with
// it), the screen alone (the progress line) and the log alone.
struct RunVoices {
    std::ostream& err;
    std::ostream& screen;
    std::ostream& log;
    RunLog* file = nullptr;  // opened once the run is sure to start, so that a refused one touches nothing
};

// What the log alone holds of the settings.
void logSettings(const RunPlan& plan, const RecordedSettings& settings, int threads, std::ostream& log)
{
    log << "read as: " << formatName(plan.dataFile.format) << ", alphabet " << alphabetName(plan.dataFile.alphabet)
        << "\nsettings: " << (settings.exhaustive ? std::string("exhaustive mode")
                                                   : "orderings " + std::to_string(settings.orderings))
        << ", seed " << settings.seed << (settings.seedFromClock ? " (from the clock)" : "") << ", threads "
        << threads << ", reference " << (settings.reference.empty() ? std::string("none") : settings.reference)
        << ", scorer " << describe(plan.scoring) << std::endl;
}

// The files a run has written, in one line.
std::string filesWritten(const RunPlan& plan)
{
    std::vector<std::string> files = {plan.files.consensus, plan.files.support, plan.files.summary,
                                      plan.files.checkpoint, plan.files.log};
    if (plan.reference.used())
        files.insert(files.begin() + 2, {plan.files.report, plan.files.results});
    if (!plan.screenLog.empty())
        files.push_back(plan.screenLog);
    std::string line;
    for (const std::string& file : files)
        line += (line.empty() ? "" : ", ") + file;
    return line;
}

// Carries the plan out: every data set, the evaluation and the summary.
// After each data set the checkpoint records where the run stands, so that
// a stopped run can go on from there.
void runPlan(RunPlan& plan, WorkerPool& pool, std::istream& in, std::ostream& out, const RunVoices& voices)
{
    std::ostream& err = voices.err;
    const std::size_t dataSets = plan.dataFile.dataSets.size();
    CheckpointLog checkpoint(plan.files, plan.dataStamp, recordedSettings(plan), static_cast<int>(dataSets));
    const bool resumed = checkpoint.start({plan.optionsMode, plan.append, plan.fresh}, err);
    RunSummary summary = summaryOf(plan, checkpoint.settings(), pool.size());
    GlibcRandom random = checkpoint.generator();
    if (voices.file != nullptr)
        voices.file->open(plan.files.log);
    prepareFiles(plan);
    noteChoices(plan, checkpoint.settings(), resumed, err);
    logSettings(plan, checkpoint.settings(), pool.size(), voices.log);

    // The "Working on tree" lines, and exhaustive mode's counts, only where
    // they are wanted.
    std::ostream silenced(nullptr);
    std::ostream& shown = plan.silent ? silenced : out;
    Progress progress(voices.screen, plan.showProgress, static_cast<int>(dataSets),
                      static_cast<int>(checkpoint.done().size()));
    DataSetsInFlight flights(plan, pool.size(), checkpoint, progress, shown, err, voices.log);
    for (std::size_t k = checkpoint.done().size(); k < dataSets;) {
        flights.finishEnded();
        const std::size_t group = sideBySideCount(plan, pool, k, flights.treeSpace());
        if (group > 1) {
            startSideBySide(flights, k, group, plan, pool, random, progress, err);
            k += group;
        } else {
            startAlone(flights, k, plan, pool, random, progress, shown, err);
            ++k;
        }
    }
    flights.finishAll();

    if (plan.screenLog.empty())
        progress.clear();
    else
        progress.startStage(Progress::Stage::treedist);
    if (plan.reference.used())
        summary.distances = evaluateConsensus(
            plan.files, treedistLine(plan.phylip, plan.files.treedistLocation, plan.files.treedistAnswers),
            plan.reference, plan.screenLog);
    progress.clear();
    summary.dataSets = checkpoint.done();
    writeRunSummary(plan.files.summary, summary);
    checkpoint.recordFinished(random.state());
    if (plan.reference.used()) {
        std::ifstream report(plan.files.report, std::ios::binary);
        voices.log << "report (" << plan.files.report << "):\n" << report.rdbuf() << std::flush;
    } else {
        voices.log << "no report: no reference tree" << std::endl;
    }
    if (plan.optionsMode && !plan.silent)
        err << "tessaly: note: written: " << filesWritten(plan) << "\n";
    if (plan.closingPrompt)
        closingPrompt(plan.files.report, in, out);
}

// Compares the consensus trees a finished run left with the reference
// tree, inferring nothing: the report, and the summary with the data sets
// the checkpoint records (their quartet errors not counted: that needs the
// tables). The checkpoint stays as the run left it.
void compareRun(RunPlan& plan, WorkerPool& pool, const RunVoices& voices)
{
    std::ostream& err = voices.err;
    if (!plan.reference.used())
        throw UserError("--compare needs a reference tree: give --reference TREE (" + plan.reference.missing +
                        ", which the data file name " + plan.reference.selectedBy + " chooses, is not here)");
    if (consensusTreeCount(plan.files.consensus) == 0)
        throw UserError("--compare: " + plan.files.consensus + " holds no consensus trees to compare; run tessaly "
                        "--data " + plan.files.data + " with --orderings N or --exhaustive first");
    if (voices.file != nullptr)
        voices.file->open(plan.files.log);
    const RecordedSettings settings = recordedSettings(plan);
    RunSummary summary = summaryOf(plan, settings, pool.size());
    summary.compared = true;
    if (const std::optional<Checkpoint> run = readCheckpoint(plan.files.checkpoint)) {
        summary.settings = run->settings;
        summary.settings.reference = plan.reference.file;
        summary.settings.referenceChecksum = settings.referenceChecksum;
        summary.dataSets = run->done;
        for (RunSummary::DataSetFigures& figures : summary.dataSets)
            figures.quartetErrors = std::nullopt;
    }
    noteChoices(plan, summary.settings, true, err);
    if (!plan.screenLog.empty())
        writeWholeFile(plan.screenLog, "");
    summary.distances = evaluateConsensus(
        plan.files, treedistLine(plan.phylip, plan.files.treedistLocation, plan.files.treedistAnswers), plan.reference,
        plan.screenLog);
    writeRunSummary(plan.files.summary, summary);
}

} // namespace

void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, RunSettings settings, const Options& options)
{
    // The run holds the folder its files go to, made if missing.
    const std::string folder = options.out.value_or(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw WorkingFolderError("cannot make the output folder " + folder + ": " + error.message());
    const FolderLock lock(folder);
    // The run's threads, made once and used by every step; their stacks
    // take memory the work cannot have.
    WorkerPool pool(threadsWithin(settings.threads, addressSpaceLeft()));
    settings.memoryBytes = availableMemoryBytes();
    if (!options.optionsMode()) {
        std::ostream unlogged(nullptr);
        RunPlan plan = planRun(in, out, err, std::move(settings), options, pool);
        runPlan(plan, pool, in, out, {err, err, unlogged});
        return;
    }
    // Options mode keeps a log; a run refused before it starts writes none.
    RunLog log(err);
    log.only() << "tessaly " << TESSALY_VERSION << "\ncommand: " << options.commandLine << std::endl;
    try {
        RunPlan plan = planRun(in, out, log.err(), std::move(settings), options, pool);
        if (options.quiet) {
            for (const std::string& note : plan.dataFile.notes)
                log.only() << "tessaly: note: " << note << "\n";
        }
        if (options.compare)
            compareRun(plan, pool, {log.err(), err, log.only(), &log});
        else
            runPlan(plan, pool, in, out, {log.err(), err, log.only(), &log});
    } catch (const std::exception& error) {
        log.only() << "tessaly: " << error.what() << std::endl;
        throw;
    }
}

} // namespace tessaly
