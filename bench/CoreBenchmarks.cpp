// Benchmarks of the two stages that take a run's time: scoring every
// quartet of a data set, and building its puzzled trees, on alignments
// simulated under Jukes-Cantor on a random tree. Each reports quartets or
// trees per second; the straightforward forms run beside the engine where
// they finish in reasonable time.
#include "tests/reference/RandomWeights.h"
#include "tests/reference/ReferencePuzzling.h"
#include "tests/reference/SearchedTable.h"
#include "tests/support/TestSupport.h"
#include "format/DataFileWriter.h"
#include "format/Formats.h"
#include "tessaly/driver/Checkpoint.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTableFill.h"
#include "tessaly/quartet/ReferenceQuartets.h"
#include "tessaly/random/GlibcRandom.h"

#include "simulate/JukesCantor.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The benchmarks' model tree of n taxa (taxon k named tk): random clades
// joined, each branch 0.02 to 0.2 long. Not one of tessaly-simulate's random
// trees (simulate/RandomTree.h), whose ultrametric lengths would change the
// alignments every figure so far was measured on.
std::string benchmarkTree(int n, tessaly::simulate::PortableRandom& random)
{
    std::vector<std::string> clades;
    for (int k = 0; k < n; ++k)
        clades.push_back("t" + std::to_string(k));
    auto length = [&random] { return ":" + std::to_string(0.02 + 0.18 * random.uniform()); };
    // Join two random clades until one is left.
    while (clades.size() > 1) {
        const std::size_t a = random.below(clades.size());
        std::string first = clades[a];
        clades.erase(clades.begin() + static_cast<std::ptrdiff_t>(a));
        const std::size_t b = random.below(clades.size());
        clades[b] = "(" + first + length() + "," + clades[b] + length() + ")";
    }
    return clades[0] + ";";
}

const std::vector<std::string>& alignment(int n, int sites)
{
    static std::map<std::pair<int, int>, std::vector<std::string>> made;
    auto& sequences = made[{n, sites}];
    if (sequences.empty()) {
        tessaly::simulate::PortableRandom random(static_cast<std::uint64_t>(n) * 1000 + static_cast<std::uint64_t>(sites));
        const auto tree = tessaly::simulate::parseModelTree(benchmarkTree(n, random), "benchmark tree");
        sequences = tessaly::simulate::simulateJukesCantor(tree, static_cast<std::size_t>(sites), random).sequences;
    }
    return sequences;
}

int allCores()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// One pool per thread count, made once as a run makes it.
tessaly::WorkerPool& poolOf(int threads)
{
    static std::map<int, std::unique_ptr<tessaly::WorkerPool>> made;
    auto& pool = made[threads];
    if (!pool)
        pool = std::make_unique<tessaly::WorkerPool>(threads);
    return *pool;
}

const tessaly::QuartetTable& table(int n, int sites)
{
    static std::map<std::pair<int, int>, tessaly::QuartetTable> made;
    auto found = made.find({n, sites});
    if (found == made.end())
        found = made.emplace(std::make_pair(n, sites), tessaly::fillQuartetTable(alignment(n, sites), poolOf(allCores())).table).first;
    return found->second;
}

// The table a benchmark of the puzzling of n taxa reads: past 100 taxa
// fewer sites keep the filling short; a tree's cost does not depend on them.
const tessaly::QuartetTable& puzzlingTable(int n)
{
    return table(n, n <= 100 ? 500 : 60);
}

// Arguments: taxa, sites, threads (0: all cores).
void BM_FillQuartetTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto& sequence = alignment(n, static_cast<int>(state.range(1)));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    tessaly::WorkerPool& pool = poolOf(threads);
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::fillQuartetTable(sequence, pool).tied);
    state.SetItemsProcessed(state.iterations() * tessaly::ncr(n, 4));
    state.counters["threads"] = threads;
}
BENCHMARK(BM_FillQuartetTable)
    ->Args({12, 1000, 1})->Args({40, 500, 1})->Args({40, 500, 0})->Args({100, 500, 1})->Args({100, 500, 0})
    ->Args({300, 500, 1})->Args({300, 500, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// The largest data set's fill, once each: on one thread it takes minutes, and
// the table 3 GB; the two figures' ratio is the fill's scaling.
BENCHMARK(BM_FillQuartetTable)
    ->Args({477, 500, 1})->Args({477, 500, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MeasureProcessCPUTime();

// Each scorer's fill, with the time per quartet. Arguments: scorer (0
// invariants, 1 four-point, 2 ml, 3 ml with weights, 4 four-point under
// k2p, 5 ml under k2p), taxa, sites, threads (0: all cores).
void BM_FillQuartetTableByScorer(benchmark::State& state)
{
    constexpr tessaly::ScoringSettings SCORINGS[] = {
        {tessaly::Scorer::Invariants, tessaly::Model::JukesCantor, false},
        {tessaly::Scorer::FourPoint, tessaly::Model::JukesCantor, false},
        {tessaly::Scorer::Likelihood, tessaly::Model::JukesCantor, false},
        {tessaly::Scorer::Likelihood, tessaly::Model::JukesCantor, true},
        {tessaly::Scorer::FourPoint, tessaly::Model::Kimura2P, false},
        {tessaly::Scorer::Likelihood, tessaly::Model::Kimura2P, false}};
    const tessaly::ScoringSettings& scoring = SCORINGS[state.range(0)];
    const int n = static_cast<int>(state.range(1));
    const auto& sequence = alignment(n, static_cast<int>(state.range(2)));
    const int threads = state.range(3) == 0 ? allCores() : static_cast<int>(state.range(3));
    tessaly::WorkerPool& pool = poolOf(threads);
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::fillQuartetTable(sequence, pool, nullptr, scoring).tied);
    state.SetLabel(tessaly::describe(scoring));
    state.counters["per_quartet"] = benchmark::Counter(static_cast<double>(state.iterations()) * tessaly::ncr(n, 4),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_FillQuartetTableByScorer)
    ->ArgsProduct({{0, 1, 2}, {40}, {500}, {1, 0}})
    ->ArgsProduct({{0, 1}, {100}, {500}, {1, 0}})
    ->Args({2, 100, 500, 0})->Args({3, 40, 500, 0})->Args({4, 40, 500, 1})->Args({5, 40, 500, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// The likelihood at 100 taxa on one thread takes most of a minute.
BENCHMARK(BM_FillQuartetTableByScorer)->Args({2, 100, 500, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the quartets' errors against a reference tree counted
// during the fill (a caterpillar of the taxa). Arguments: taxa, sites,
// threads (0: all cores).
void BM_FillQuartetTableWithReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto& sequence = alignment(n, static_cast<int>(state.range(1)));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    tessaly::WorkerPool& pool = poolOf(threads);
    std::vector<std::string> names;
    std::string tree = "t0";
    for (int k = 0; k < n; ++k) {
        names.push_back("t" + std::to_string(k));
        if (k > 0)
            tree = "(" + tree + ",t" + std::to_string(k) + ")";
    }
    const auto reference = tessaly::ReferenceQuartets::of(tessaly::parseNewickTree(tree + ";", false), names);
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::fillQuartetTable(sequence, pool, &*reference).errors);
    state.SetItemsProcessed(state.iterations() * tessaly::ncr(n, 4));
    state.counters["threads"] = threads;
}
BENCHMARK(BM_FillQuartetTableWithReference)
    ->Args({40, 500, 1})->Args({100, 500, 1})->Args({100, 500, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The three-pass scoring into the searched table. Arguments: taxa, sites.
void BM_FillSearchedTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto& sequence = alignment(n, static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::reference::fillSearchedTable(sequence).count);
    state.SetItemsProcessed(state.iterations() * tessaly::ncr(n, 4));
}
BENCHMARK(BM_FillSearchedTable)->Args({12, 1000})->Args({40, 500})->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds every tree of a data set, with the weighted step where `weights`
// is given. Arguments: taxa, random orderings (0: exhaustive mode), threads
// (0: all cores).
void puzzleTrees(benchmark::State& state, const tessaly::QuartetWeights* weights)
{
    const int n = static_cast<int>(state.range(0));
    const tessaly::QuartetTable& quartets = puzzlingTable(n);
    tessaly::PuzzlingSettings settings;
    settings.exhaustive = state.range(1) == 0;
    settings.orderings = static_cast<int>(state.range(1));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    tessaly::WorkerPool& pool = poolOf(threads);
    std::size_t trees = 0;
    for (auto _ : state) {
        tessaly::GlibcRandom random(1);
        std::ostringstream text;
        std::ostringstream console;
        tessaly::runPuzzling(quartets, weights, settings, pool, random, text, console, "in a benchmark");
        const std::string written = text.str();
        trees = static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n'));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(trees));
    state.counters["per_tree"] = benchmark::Counter(static_cast<double>(state.iterations() * trees),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["threads"] = threads;
}

void BM_Puzzling(benchmark::State& state)
{
    puzzleTrees(state, nullptr);
}
BENCHMARK(BM_Puzzling)
    ->Args({12, 1000, 1})->Args({40, 1000, 1})->Args({40, 1000, 0})->Args({100, 1000, 1})->Args({100, 1000, 0})
    ->Args({60, 10000, 1})->Args({60, 10000, 0})->Args({9, 0, 1})->Args({9, 0, 0})
    ->Args({150, 100, 1})->Args({200, 100, 1})->Args({300, 20, 1})->Args({300, 300, 0})->Args({477, 5, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The weighted step against the posterior weights of every quartet (their
// values do not change a tree's cost). Arguments as BM_Puzzling's.
void BM_WeightedPuzzling(benchmark::State& state)
{
    static std::map<int, tessaly::QuartetWeights> made;
    const int n = static_cast<int>(state.range(0));
    auto found = made.find(n);
    if (found == made.end())
        found = made.emplace(n, tessaly::reference::randomWeights(n, 1, poolOf(allCores()))).first;
    puzzleTrees(state, &found->second);
}
BENCHMARK(BM_WeightedPuzzling)
    ->Args({12, 1000, 1})->Args({40, 1000, 1})->Args({40, 1000, 0})->Args({100, 1000, 1})->Args({100, 1000, 0})
    ->Args({200, 100, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The straightforward puzzling on the searched table. Arguments: taxa, orderings.
void BM_StraightforwardPuzzling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto searched = tessaly::reference::fillSearchedTable(alignment(n, 500));
    const int orderings = static_cast<int>(state.range(1));
    for (auto _ : state) {
        tessaly::GlibcRandom random(1);
        benchmark::DoNotOptimize(tessaly::reference::puzzlingRuns(searched, n, false, orderings, random));
    }
    state.SetItemsProcessed(state.iterations() * orderings);
    state.counters["per_tree"] = benchmark::Counter(static_cast<double>(state.iterations() * orderings),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StraightforwardPuzzling)->Args({12, 1000})->Args({40, 10})->Unit(benchmark::kMillisecond)->UseRealTime();

// The checkpoint line a run appends after each data set, after 99 data sets
// of 12 taxa: against a data set of 12 taxa and 1,000 orderings
// (BM_FillQuartetTable/12/1000 plus BM_Puzzling/12/1000, and consense).
void BM_WriteCheckpoint(benchmark::State& state)
{
    char folder[] = "/tmp/tessaly-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/Resume_xA_bench";
    tessaly::Checkpoint checkpoint;
    checkpoint.data = {"xA_bench", 780000, 1798193353015082772, "7e6541ac93df07ae"};
    checkpoint.settings = {false, 1000, 1, false, "AA.tree"};
    checkpoint.dataSets = 100;
    for (int k = 1; k <= static_cast<int>(state.range(0)); ++k)
        checkpoint.done.push_back({k, 12, 600, 0, 9, 94.8888888});
    checkpoint.generator = tessaly::GlibcRandom(1).state();
    tessaly::writeCheckpoint(file, checkpoint);
    for (auto _ : state) {
        // The file grows by a line each time, as over a run of many data sets.
        tessaly::appendToCheckpoint(file, checkpoint);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteCheckpoint)->Arg(99)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading a data file of 100 taxa of 20,000 sites written by the
// simulator's writer in each format; today's format (argument 0) is the
// measure of the others. Arguments: the format, the alphabet (0 bytes,
// 1 dna).
void BM_ReadData(benchmark::State& state)
{
    const auto format = static_cast<tessaly::Format>(state.range(0));
    tessaly::DataSet set;
    set.sequences = alignment(100, 20000);
    for (int k = 0; k < 100; ++k)
        set.names.push_back("t" + std::to_string(k));
    std::ostringstream written;
    tessaly::DataSetWriter(written, format).write(set);
    const std::string text = written.str();
    tessaly::Reading reading;
    reading.format = format;
    reading.alphabet = state.range(1) == 0 ? tessaly::Alphabet::Bytes : tessaly::Alphabet::Dna;
    for (auto _ : state) {
        std::istringstream in(text);
        benchmark::DoNotOptimize(tessaly::readData(in, "bench", reading).dataSets.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetLabel(tessaly::formatName(format) + (state.range(1) == 0 ? "" : ", dna"));
}
BENCHMARK(BM_ReadData)
    ->ArgsProduct({{static_cast<int>(tessaly::Format::Tessaly), static_cast<int>(tessaly::Format::Phylip),
                    static_cast<int>(tessaly::Format::Fasta), static_cast<int>(tessaly::Format::Nexus)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Reading a data file of n taxa of m sites (arguments) from the disk as it
// is and gzip-compressed (by gzip -6's level), in turn: the time of each and
// the median of the pairs' ratios (gzip_over_plain), so that a drift of
// the machine's speed counts for both. The third argument: 0 reads today's
// format as the dialogue does, 1 finds the format as options mode does
// (PHYLIP and today's format both read).
void BM_ReadGzipAgainstPlain(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    tessaly::DataSet set;
    set.sequences = alignment(n, static_cast<int>(state.range(1)));
    for (int k = 0; k < n; ++k)
        set.names.push_back("t" + std::to_string(k));
    std::ostringstream written;
    tessaly::DataSetWriter(written, tessaly::Format::Tessaly).write(set);
    const std::string text = written.str();
    const std::string packed = tessaly::test::gzipped(text);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tessaly-bench-gzip-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string plainFile = (folder / "data.txt").string();
    const std::string gzipFile = (folder / "data.txt.gz").string();
    std::ofstream(plainFile, std::ios::binary) << text;
    std::ofstream(gzipFile, std::ios::binary) << packed;
    tessaly::Reading reading;
    if (state.range(2) == 1)
        reading.format = tessaly::Format::Auto;
    auto seconds = [&reading](const std::string& file) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream in(file, std::ios::binary);
        benchmark::DoNotOptimize(tessaly::readData(in, file, reading).dataSets.size());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    double plainSeconds = 0;
    double gzipSeconds = 0;
    for (auto _ : state) {
        const double plain = seconds(plainFile);
        const double gzip = seconds(gzipFile);
        state.SetIterationTime(plain + gzip);
        plainSeconds += plain;
        gzipSeconds += gzip;
        ratios.push_back(gzip / plain);
    }
    std::filesystem::remove_all(folder);
    std::sort(ratios.begin(), ratios.end());
    state.counters["plain_ms"] = 1000 * plainSeconds / static_cast<double>(ratios.size());
    state.counters["gzip_ms"] = 1000 * gzipSeconds / static_cast<double>(ratios.size());
    state.counters["gzip_over_plain"] = ratios[ratios.size() / 2];
    state.SetLabel(std::to_string(text.size() >> 20) + " MiB, " + std::to_string(packed.size() >> 20) + " MiB gzip");
}
BENCHMARK(BM_ReadGzipAgainstPlain)
    ->ArgsProduct({{40}, {1000}, {0, 1}})
    ->ArgsProduct({{477}, {100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
