#include "tessaly/driver/RunPlan.h"

#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/ReadableSize.h"
#include "common/WorkingFiles.h"
#include "tessaly/driver/ConsenseFolder.h"
#include "tessaly/driver/Dialogue.h"
#include "tessaly/driver/MemoryBudget.h"
#include "tessaly/driver/Progress.h"
#include "tessaly/driver/WorkingFolder.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetScorer.h"
#include "tessaly/random/GlibcRandom.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace tessaly {

namespace {

namespace fs = std::filesystem;

// Tree counts from which the dialogue says what exhaustive mode would take.
constexpr long double ESTIMATE_FROM = 1e5L;

// The data file named by --data, or asked for; returns its name as given.
std::string openDataFile(const Options& options, std::istream& in, std::ostream& out, std::ifstream& data)
{
    if (!options.optionsMode())
        return askForDataFile(in, out, data);
    const std::string& name = *options.data;
    const std::string kind = irregularKind(name);
    if (!kind.empty())
        throw UserError("the data file " + name + " is " + kind + ", not a regular file");
    data.open(name);
    if (!data)
        throw UserError("the data file " + name + " cannot be opened");
    return name;
}

// Exhaustive runs beyond 10^EXHAUSTIVE_POWER trees per data set need --force.
void refuseLargeExhaustiveRuns(const DataFile& file, const std::string& inputName)
{
    const long double limit = std::pow(10.0L, EXHAUSTIVE_POWER);
    for (const DataSet& set : file.dataSets) {
        const int n = static_cast<int>(set.names.size());
        const long double trees = std::stold(exhaustiveTreeCount(n));
        if (trees > limit)
            throw UserError("data set " + std::to_string(set.number) + " of " + inputName +
                            ": exhaustive mode would write " + exhaustiveTreeCount(n) + " trees (" +
                            readableSize(trees * treeLineBytes(n)) +
                            " of intree), more than 10^" + std::to_string(EXHAUSTIVE_POWER) +
                            "; give --force to run it all the same");
    }
}

// Refuses, before any work, a reference tree whose taxa are not those of
// every data set: treedist would compare nothing.
void requireReferenceTaxa(const std::vector<std::string>& referenceTaxa, const ReferenceTree& reference,
                          const DataFile& file)
{
    const std::set<std::string> inTree(referenceTaxa.begin(), referenceTaxa.end());
    for (const DataSet& set : file.dataSets) {
        const std::set<std::string> inSet(set.names.begin(), set.names.end());
        if (inSet == inTree)
            continue;
        std::vector<std::string> missing;
        std::set_symmetric_difference(inSet.begin(), inSet.end(), inTree.begin(), inTree.end(),
                                      std::back_inserter(missing));
        std::string listed;
        for (std::size_t k = 0; k < missing.size() && k < 3; ++k)
            listed += (k > 0 ? ", " : "") + missing[k];
        if (missing.size() > 3)
            listed += " and " + std::to_string(missing.size() - 3) + " more";
        throw WorkingFolderError("the reference tree " + reference.file + " and data set " +
                                 std::to_string(set.number) + " do not hold the same taxa (" + listed +
                                 " only in one of them), so treedist could not compare them");
    }
}

// A scorer beside the invariants that would take beyond a day says so
// before it starts (the invariants' runs say what they always said).
void noteLongScoring(const DataFile& file, const ScoringSettings& scoring, int threads, std::ostream& err)
{
    constexpr double DAY_SECONDS = 24 * 3600;
    if (scoring.isDefault())
        return;
    double seconds = 0;
    long double quartets = 0;
    for (const DataSet& set : file.dataSets) {
        const int n = static_cast<int>(set.names.size());
        seconds += estimatedSeconds(n, set.sequences[0].size(), scoring) / threads;
        quartets += static_cast<long double>(ncr(n, 4));
    }
    if (seconds > DAY_SECONDS)
        err << "tessaly: note: scoring the " << static_cast<unsigned long long>(quartets) << " quartets by "
            << describe(scoring) << " takes about " << readableTime(seconds) << " on " << threads << " thread"
            << (threads == 1 ? "" : "s") << "\n";
}

// Before the mode question: what exhaustive mode would take, from the
// speed of this machine on the first data set's trees, when that is more
// than a moment. Returns the first data set's table when it was filled for
// that, so that the run does not fill it again.
std::optional<QuartetTableFill> estimateExhaustive(const DataSet& first, const NewickTree& reference,
                                                   const ScoringSettings& scoring, WorkerPool& pool, std::ostream& err)
{
    const int n = static_cast<int>(first.names.size());
    const long double trees = std::stold(exhaustiveTreeCount(n));
    if (trees < ESTIMATE_FROM)
        return std::nullopt;
    std::string time;
    std::optional<QuartetTableFill> fill;
    if (n <= 40) {
        const std::optional<ReferenceQuartets> quartets = ReferenceQuartets::of(reference, first.names);
        fill = fillQuartetTable(first.sequences, pool, quartets ? &*quartets : nullptr, scoring);
        stopIfInterrupted("while the speed of exhaustive mode was measured");
        PuzzlingSettings sample;
        sample.orderings = 32;
        GlibcRandom random(1);  // its own generator: the run's draws stay as they are
        std::ostringstream text;
        std::ostringstream console;
        const auto start = std::chrono::steady_clock::now();
        runPuzzling(fill->table, fill->weights ? &*fill->weights : nullptr, sample, pool, random, text, console,
                    "while the speed was measured");
        const long double seconds = std::chrono::duration<long double>(std::chrono::steady_clock::now() - start).count();
        const int threads = pool.size();
        time = ", about " + readableTime(seconds / sample.orderings * trees / threads) + " on " +
               std::to_string(threads) + " thread" + (threads == 1 ? "" : "s");
    }
    err << "tessaly: note: exhaustive mode writes " << exhaustiveTreeCount(n) << " trees for a data set of " << n
        << " taxa: " << readableSize(trees * treeLineBytes(n)) << " of intree" << time << "\n";
    return fill;
}

// A data set's trees that cannot fit the free space of intree's file
// system would fill the disk and stop the run only then: refused before
// the first tree is written. A file system that tells no free space is
// left to the writes, which stop the run at the first that fails.
void refuseTreesBeyondFreeSpace(RunPlan& plan)
{
    const fs::path trees = plan.files.puzzlingTrees();
    std::error_code error;
    const fs::space_info space = fs::space(fs::absolute(trees, error).parent_path(), error);
    if (error)
        return;
    // intree is written anew for each data set: what it holds now is free then.
    const std::uintmax_t held = fs::is_regular_file(trees, error) ? fs::file_size(trees, error) : 0;
    const long double free = static_cast<long double>(space.available) + static_cast<long double>(error ? 0 : held);
    plan.treeSpace = free;
    for (const DataSet& set : plan.dataFile.dataSets) {
        const int n = static_cast<int>(set.names.size());
        const std::string count =
            plan.puzzling.exhaustive ? exhaustiveTreeCount(n) : std::to_string(plan.puzzling.orderings);
        const long double bytes = std::stold(count) * treeLineBytes(n) + 1;
        if (bytes > free)
            throw WorkingFolderError("data set " + std::to_string(set.number) + ": its " + count + " trees take " +
                                     readableSize(bytes) + " of " + plan.files.puzzlingTrees() + ", more than the " +
                                     readableSize(free) + " free on its disk");
    }
}

} // namespace

RunPlan planRun(std::istream& in, std::ostream& out, std::ostream& err, RunSettings settings, const Options& options,
                WorkerPool& pool)
{
    RunPlan plan;
    plan.optionsMode = options.optionsMode();
    plan.seedFromClock = !settings.seed;
    plan.seed = settings.seed ? *settings.seed : static_cast<unsigned>(std::time(nullptr));
    plan.fresh = options.fresh;
    plan.append = options.append;
    plan.showProgress = !options.quiet && isatty(STDERR_FILENO);
    plan.silent = options.quiet && options.optionsMode();
    plan.closingPrompt = !options.optionsMode();
    plan.scoring = settings.scoring;

    plan.phylip = findPhylipPrograms(options.phylip, options.optionsMode());
    if (!plan.phylip.note.empty())
        err << "tessaly: note: " << plan.phylip.note << "\n";

    std::ifstream data;
    plan.files = runFilesFor(openDataFile(options, in, out, data), options.out.value_or("."));
    // The lines made here read consense's answers where the run writes them.
    if (!plan.phylip.folder.empty())
        plan.phylip.consense = withInput(plan.phylip.consense, plan.files.consenseAnswers);
    if (options.optionsMode() || options.quiet)
        plan.screenLog = plan.files.phylipLog;

    // The whole file is read and checked, once, before anything is asked
    // or written.
    MemoryBudget budget(plan.files.data, settings.memoryBytes, pool.size(), settings.scoring);
    // Options mode asks the content and its format for what the file is;
    // the dialogue reads today's format of bytes, as it always has.
    plan.reading.format = settings.format ? settings.format
                                          : options.optionsMode() ? std::optional<Format>(Format::Auto) : std::nullopt;
    plan.reading.alphabet = settings.alphabet ? settings.alphabet
                                              : options.optionsMode() ? std::nullopt
                                                                  : std::optional<Alphabet>(Alphabet::Bytes);
    plan.reading.choose = options.optionsMode() ? "give --format " : "set TESSALY_FORMAT=";
    // Stamped before it is read: a file changed meanwhile is not taken for
    // the one worked on.
    plan.dataStamp = stampDataFile(plan.files.data);
    plan.dataFile =
        readData(data, plan.files.data, plan.reading, [&budget](const DataSet& set) { budget.admit(set); });
    data.close();
    const DataFile& file = plan.dataFile;
    if (!options.quiet) {
        for (const std::string& note : file.notes)
            err << "tessaly: note: " << note << "\n";
    }
    for (const std::string& warning : file.warnings)
        err << "tessaly: warning: " << warning << "\n";
    if (file.dataSets.empty())
        err << "tessaly: warning: " << plan.files.data << " holds no data set; only earlier consensus trees in "
            << plan.files.consensus << " can be evaluated\n";
    if (options.optionsMode()) {
        plan.puzzling.exhaustive = options.exhaustive;
        plan.puzzling.orderings = options.orderings.value_or(0);
        if (options.exhaustive && !options.force)
            refuseLargeExhaustiveRuns(file, plan.files.data);
    }
    // Options mode infers trees without a reference where none is given or
    // chosen; the dialogue always compares.
    plan.reference = referenceTreeFor(plan.files.dataName, {options.reference, options.noReference, options.optionsMode()});
    plan.referenceTree = prepareWorkingFolder(plan.files, plan.reference);
    plan.leftOverConsenseFolders = findLeftOverConsenseFolders(
        plan.files, {{plan.files.data, "the data file"}, {plan.reference.file, "the reference tree"}},
        file.dataSets.size(), err);
    if (plan.reference.used())
        requireReferenceTaxa(plan.referenceTree.taxonNames(), plan.reference, file);
    noteLongScoring(file, plan.scoring, pool.size(), err);

    if (!options.optionsMode() && !file.dataSets.empty()) {
        plan.firstTable = estimateExhaustive(file.dataSets[0], plan.referenceTree, plan.scoring, pool, err);
        plan.puzzling = askForMode(in, out, static_cast<int>(file.dataSets[0].names.size()));
    }
    refuseTreesBeyondFreeSpace(plan);
    return plan;
}

} // namespace tessaly
