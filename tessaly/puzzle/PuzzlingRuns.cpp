#include "tessaly/puzzle/PuzzlingRuns.h"

#include "tessaly/parallel/Workers.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/PuzzleTree.h"
#include "tessaly/puzzle/WeightedPuzzleStep.h"
#include "tessaly/quartet/Counting.h"

#include "common/Interrupt.h"

#include <algorithm>
#include <numeric>

namespace tessaly {

std::size_t treesPerBatch(int n, int threads)
{
    const std::size_t taxa = static_cast<std::size_t>(std::max(n, 8));
    return static_cast<std::size_t>(std::max(threads, 1)) * std::max<std::size_t>(64, 2000000 / (taxa * taxa * taxa));
}

unsigned long long puzzlingBytes(int n, int threads, bool weighted)
{
    // A tree of a batch, and one under construction, take a few dozen bytes
    // per taxon each.
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    const unsigned long long threadCount = static_cast<unsigned long long>(threads);
    const unsigned long long trees = treesPerBatch(n, threads) + threadCount;
    const unsigned long long scratch = weighted ? WeightedPuzzleScratch::bytesFor(n) : PuzzleScratch::bytesFor(n);
    return trees * 48 * taxa + threadCount * scratch;
}

long double treeLineBytes(int n)
{
    return PuzzleTree::newickBytes(n) + 2;  // and ";\n"
}

void randomize(int* order, int n, GlibcRandom& random)
{
    const int exchanges = n + random.next() % 100;
    for (int e = 0; e < exchanges; ++e) {
        const int a = random.next() % n;
        const int b = random.next() % n;
        std::swap(order[a], order[b]);
    }
}

void skipPuzzlingDraws(int n, int orderings, GlibcRandom& random)
{
    for (int k = 0; k < orderings; ++k) {
        const int exchanges = n + random.next() % 100;
        for (int e = 0; e < 2 * exchanges + n - 4; ++e)
            random.next();
    }
}

namespace {

// Table rows (times 6) that make a share worth a thread: some 0.1 ms (64
// trees of 12 taxa).
constexpr std::uint64_t TREE_ROWS_PER_SHARE = 1 << 17;

// One tree to build: its first four taxa are the start quartet, the rest are
// inserted in order, each with its own draw for the choice among the
// least-penalised edges.
struct TreeJob {
    std::vector<int> order;
    std::vector<int> draws;
    std::string text;
};

// A thread's tree and working storage, kept from tree to tree.
struct TreeBuilder {
    PuzzleTree tree{FIRST_FOUR};
    PuzzleScratch scratch;
    WeightedPuzzleScratch weightedScratch;
    static constexpr int FIRST_FOUR[4] = {0, 1, 2, 3};
};

void buildTree(TreeJob& job, const QuartetTable& table, const QuartetWeights* weights, TreeBuilder& builder)
{
    int best[4];
    table.bestOf(job.order[0], job.order[1], job.order[2], job.order[3], best);
    PuzzleTree& tree = builder.tree;
    tree.restart(best);
    if (weights) {
        for (std::size_t p = 4; p < job.order.size(); ++p)
            weightedPuzzleStep(tree, job.order[p], *weights, job.draws[p - 4], builder.weightedScratch);
    } else {
        puzzleSteps(tree, job.order.data() + 4, job.draws.data(), job.draws.size(), table, builder.scratch);
    }
    job.text.clear();
    tree.appendNewick(job.text);
    job.text += ";\n";
}

// Builds the trees in batches on the pool's threads, each with its own
// scratch, and writes them in batch order.
class TreeWriter {
public:
    TreeWriter(const QuartetTable& table, const QuartetWeights* weights, const PuzzlingSettings& settings,
               WorkerPool& pool, GlibcRandom& random, std::ostream& trees, std::ostream& console,
               const std::string& where)
        : table_(table), weights_(weights), settings_(settings), random_(random), trees_(trees), console_(console), where_(where),
          pool_(pool), builders_(static_cast<std::size_t>(pool.size()))
    {
        batchSize_ = treesPerBatch(table.taxa(), pool_.size());
    }

    void add(const int* order)
    {
        const int n = table_.taxa();
        if (batch_.size() == used_)
            batch_.emplace_back();
        TreeJob& job = batch_[used_++];
        job.order.assign(order, order + n);
        job.draws.resize(static_cast<std::size_t>(n - 4));
        for (int& draw : job.draws)
            draw = random_.next();
        if (used_ == batchSize_)
            flush();
    }

    void flush()
    {
        build();
        for (std::size_t j = 0; j < used_; ++j) {
            trees_ << batch_[j].text;
            ++treeCount_;
            if (settings_.exhaustive && treeCount_ % 1000 == 0)
                console_ << treeCount_ << "\n";
        }
        used_ = 0;
        if (settings_.progress)
            settings_.progress(treeCount_);
        stopIfInterrupted(where_.c_str());
    }

private:
    void build()
    {
        // A tree reads about n^3 / 6 table rows.
        const std::uint64_t taxa = static_cast<std::uint64_t>(table_.taxa());
        const int shares = pool_.sharesFor(used_ * taxa * taxa * taxa, TREE_ROWS_PER_SHARE);
        const std::size_t workers = static_cast<std::size_t>(shares);
        pool_.run(shares, [this, workers](int worker) {
            for (std::size_t j = static_cast<std::size_t>(worker); j < used_; j += workers)
                buildTree(batch_[j], table_, weights_, builders_[static_cast<std::size_t>(worker)]);
        });
    }

    const QuartetTable& table_;
    const QuartetWeights* weights_;
    const PuzzlingSettings& settings_;
    GlibcRandom& random_;
    std::ostream& trees_;
    std::ostream& console_;
    const std::string& where_;
    WorkerPool& pool_;
    std::vector<TreeBuilder> builders_;
    std::size_t batchSize_;
    std::vector<TreeJob> batch_;  // kept between batches, so that their storage is reused
    std::size_t used_ = 0;
    unsigned long long treeCount_ = 0;
};

} // namespace

void runPuzzling(const QuartetTable& table, const PuzzlingSettings& settings, WorkerPool& pool,
                 GlibcRandom& random, std::ostream& trees, std::ostream& console, const std::string& where)
{
    runPuzzling(table, nullptr, settings, pool, random, trees, console, where);
}

void runPuzzling(const QuartetTable& table, const QuartetWeights* weights, const PuzzlingSettings& settings,
                 WorkerPool& pool, GlibcRandom& random, std::ostream& trees, std::ostream& console,
                 const std::string& where)
{
    const int n = table.taxa();
    TreeWriter writer(table, weights, settings, pool, random, trees, console, where);
    std::vector<int> seqOrder(static_cast<std::size_t>(n));
    if (settings.exhaustive) {
        // Every start quartet in colexicographic order, its taxa ascending,
        // then the other taxa stepped through every permutation from
        // ascending order.
        int quartet[4] = {0, 1, 2, 3};
        for (std::int64_t start = 0; start < ncr(n, 4); ++start, nextQuartet(quartet)) {
            seqOrder.assign(quartet, quartet + 4);
            for (int taxon = 0; taxon < n; ++taxon) {
                if (std::find(quartet, quartet + 4, taxon) == quartet + 4)
                    seqOrder.push_back(taxon);
            }
            do {
                writer.add(seqOrder.data());
            } while (std::next_permutation(seqOrder.begin() + 4, seqOrder.end()));
        }
    } else {
        std::iota(seqOrder.begin(), seqOrder.end(), 0);
        for (int k = 0; k < settings.orderings; ++k) {
            randomize(seqOrder.data(), n, random);
            writer.add(seqOrder.data());
        }
    }
    writer.flush();
}

} // namespace tessaly
