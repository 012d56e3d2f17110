// Benchmarks of the two stages that take a run's time: scoring every
// quartet of a data set, and building its puzzled trees.
#include "Counting.h"
#include "PuzzlingRuns.h"
#include "QuartetTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> randomAlignment(int taxa, int sites)
{
    std::mt19937 generator(42);
    std::vector<std::string> sequence(static_cast<std::size_t>(taxa));
    for (std::string& s : sequence)
        for (int i = 0; i < sites; ++i)
            s += "ACGT"[generator() % 4];
    return sequence;
}

// Arguments: taxa, sites, threads.
void BM_FillQuartetTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto sequence = randomAlignment(n, static_cast<int>(state.range(1)));
    tessaly::QuartetTable table;
    table.resize(tessaly::ncr(n, 4));
    for (auto _ : state)
        tessaly::fillQuartetTable(sequence, n, table, static_cast<int>(state.range(2)));
    state.SetItemsProcessed(state.iterations() * table.count);
}
BENCHMARK(BM_FillQuartetTable)->Args({12, 1000, 1})->Args({30, 1000, 1})->Args({30, 1000, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: taxa, random orderings, threads.
void BM_RandomPuzzling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto sequence = randomAlignment(n, 500);
    tessaly::QuartetTable table;
    table.resize(tessaly::ncr(n, 4));
    tessaly::fillQuartetTable(sequence, n, table, 1);
    tessaly::PuzzlingSettings settings;
    settings.orderingCount = static_cast<int>(state.range(1));
    settings.threads = static_cast<int>(state.range(2));
    for (auto _ : state) {
        std::srand(1);
        std::ostringstream trees;
        std::ostringstream console;
        tessaly::runPuzzling(table, n, settings, trees, console, "in a benchmark");
        benchmark::DoNotOptimize(trees.str());
    }
    state.SetItemsProcessed(state.iterations() * settings.orderingCount);
}
BENCHMARK(BM_RandomPuzzling)->Args({12, 1000, 1})->Args({30, 100, 1})->Args({30, 100, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
