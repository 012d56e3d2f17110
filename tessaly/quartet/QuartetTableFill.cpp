// Filling the quartet table: every quartet is scored once and recorded at
// once in the rows of its four taxa. The quartets are shared out among
// threads in tasks that no two write the same byte of (QuartetTable::record).
#include "tessaly/quartet/QuartetTableFill.h"

#include "tessaly/quartet/ClassCounts.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetScorer.h"
#include "tessaly/quartet/SitePatterns.h"

#include "common/Interrupt.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tessaly {

namespace {

constexpr int BLOCK = QuartetTable::RECORD_BLOCK;

// Quartets scored together.
constexpr int BATCH = 64;

// First taxa of the quartets taken together (see fillTask).
constexpr int FIRST_CHUNK = 32;

// Quartet-words (quartets times the words of a mask) that make a share
// worth a thread: about a millisecond of work.
constexpr std::uint64_t SHARE = 1 << 15;

// The quartets s0 < s1 < s2 < s3 whose s3 lies in block `high` and whose s2
// lies in block `third`.
struct Task {
    int high;
    int third;
    std::int64_t quartets;
};

std::vector<Task> tasksOf(int n)
{
    std::vector<Task> tasks;
    const int blocks = (n + BLOCK - 1) / BLOCK;
    for (int high = 0; high < blocks; ++high) {
        for (int third = 0; third <= high; ++third) {
            Task task{high, third, 0};
            for (int s3 = high * BLOCK; s3 < std::min(n, high * BLOCK + BLOCK); ++s3)
                for (int s2 = third * BLOCK; s2 < std::min(s3, third * BLOCK + BLOCK); ++s2)
                    task.quartets += ncr(s2, 2);
            if (task.quartets > 0)
                tasks.push_back(task);
        }
    }
    // The largest first, so that the last to be claimed are short.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const Task& a, const Task& b) { return a.quartets > b.quartets; });
    return tasks;
}

// What one task counts: ties, and the quartets that differ from the
// reference tree's with the ties among them.
struct TaskCounts {
    std::uint64_t tied = 0;
    std::uint64_t errors = 0;
    std::uint64_t errorTies = 0;
};

// Scores and records the quartets of one task, BATCH at a time.
TaskCounts fillTask(const Task& task, int n, const QuartetScorer& scorer, const ColumnMasks* masks,
                    QuartetTable& table, QuartetWeights* weights, const ReferenceQuartets* reference)
{
    double posterior[BATCH][3];
    int quartet[BATCH][4];
    std::int64_t counts[BATCH * NUM_CLASSES] = {};
    std::int64_t counted[BATCH] = {};
    TopologyChoice choice[BATCH];
    int topology[BATCH];
    // The batch's runs of quartets that differ in s0 alone: where each
    // begins in the batch.
    int runStart[BATCH + 1];
    int runs = 0;
    int held = 0;
    TaskCounts found;
    auto flush = [&] {
        scorer.choose(quartet, counts, counted, held, choice, weights != nullptr ? posterior : nullptr);
        for (int q = 0; q < held; ++q) {
            topology[q] = choice[q].topology;
            found.tied += choice[q].tied ? 1 : 0;
        }
        runStart[runs] = held;
        for (int r = 0; r < runs; ++r) {
            const int* s = quartet[runStart[r]];
            table.recordRun(s[0], runStart[r + 1] - runStart[r], s[1], s[2], s[3], &topology[runStart[r]]);
        }
        if (weights != nullptr) {
            for (int q = 0; q < held; ++q)
                weights->record(quartet[q], posterior[q]);
        }
        if (reference != nullptr) {
            for (int q = 0; q < held; ++q) {
                const int truth = reference->topology(quartet[q]);
                if (truth >= 0 && truth != choice[q].topology) {
                    ++found.errors;
                    found.errorTies += choice[q].tied ? 1 : 0;
                }
            }
        }
        held = 0;
        runs = 0;
    };
    std::vector<std::uint64_t> triple(masks != nullptr ? TRIPLE_MASKS * masks->words() : 0);
    const int highEnd = std::min(n, task.high * BLOCK + BLOCK);
    const int thirdEnd = std::min(highEnd - 1, task.third * BLOCK + BLOCK);
    // The first taxa a chunk at a time: the rows of the chunk's taxa, and
    // those of the task's third and fourth taxa with a taxon of the chunk,
    // where most of the task's bits go, stay in the cache while the second
    // taxon steps through; the second taxon's rows while the third and
    // fourth step through their blocks. A triple's masks serve the chunk.
    for (int from = 0; from < thirdEnd; from += FIRST_CHUNK) {
        for (int s1 = from + 1; s1 < thirdEnd && pendingSignal() == 0; ++s1) {
            const int to = std::min(from + FIRST_CHUNK, s1);
            // The rows that the next second taxon's quartets write and none
            // before them did: those of its pairs with the task's third and
            // fourth taxa, at the chunk's columns.
            if (s1 + 1 < thirdEnd) {
                const int next = s1 + 1;
                const int nextTo = std::min(from + FIRST_CHUNK, next);
                for (int s = std::max(task.third * BLOCK, next + 1); s < highEnd; ++s) {
                    if (s >= thirdEnd && s < task.high * BLOCK)
                        continue;
                    table.prefetchColumns(s, next, from, nextTo);
                    table.prefetchColumns(next, s, from, nextTo);
                }
            }
            for (int s3 = task.high * BLOCK; s3 < highEnd; ++s3) {
                for (int s2 = std::max(task.third * BLOCK, s1 + 1); s2 < std::min(s3, thirdEnd); ++s2) {
                    if (masks != nullptr)
                        masks->combineTriple(s1, s2, s3, triple.data());
                    for (int s0 = from; s0 < to;) {
                        const int run = std::min(to - s0, BATCH - held);
                        runStart[runs++] = held;
                        if (masks != nullptr)
                            masks->countClassesBelow(triple.data(), s1, s2, s3, s0, s0 + run,
                                                     &counts[held * NUM_CLASSES], &counted[held]);
                        for (int q = 0; q < run; ++q) {
                            int* s = quartet[held + q];
                            s[0] = s0 + q;
                            s[1] = s1;
                            s[2] = s2;
                            s[3] = s3;
                        }
                        s0 += run;
                        held += run;
                        if (held == BATCH)
                            flush();
                    }
                }
            }
        }
    }
    flush();
    return found;
}

} // namespace

QuartetTableFill fillQuartetTable(const std::vector<std::string>& sequence, WorkerPool& pool,
                                  const ReferenceQuartets* reference, const ScoringSettings& scoring)
{
    const int n = static_cast<int>(sequence.size());
    const QuartetScorer scorer(sequence, scoring, pool);
    std::optional<ColumnMasks> masks;
    if (scorer.needsClasses())
        masks.emplace(sequence, pool);
    const std::size_t words = masks ? masks->words() : 0;
    QuartetTableFill fill;
    fill.table = QuartetTable(n);
    if (scorer.weighs())
        fill.weights.emplace(n);
    const std::vector<Task> tasks = tasksOf(n);
    std::atomic<std::size_t> nextTask{0};
    std::atomic<std::uint64_t> tied{0};
    std::atomic<std::uint64_t> errors{0};
    std::atomic<std::uint64_t> errorTies{0};
    const int shares =
        pool.sharesFor(static_cast<std::uint64_t>(ncr(n, 4)) * std::max<std::uint64_t>(quartetWork(scoring, words), 1),
                       SHARE);
    pool.run(shares, [&](int) {
        TaskCounts own;
        for (std::size_t k = nextTask++; k < tasks.size() && pendingSignal() == 0; k = nextTask++) {
            const TaskCounts found = fillTask(tasks[k], n, scorer, masks ? &*masks : nullptr, fill.table,
                                              fill.weights ? &*fill.weights : nullptr, reference);
            own.tied += found.tied;
            own.errors += found.errors;
            own.errorTies += found.errorTies;
        }
        tied += own.tied;
        errors += own.errors;
        errorTies += own.errorTies;
    });
    fill.table.mirror();
    fill.tied = tied;
    if (reference != nullptr)
        fill.errors = QuartetTableFill::Errors{errors, errorTies};
    return fill;
}

} // namespace tessaly
