#include "PuzzlingRuns.h"

#include "Combination.h"
#include "Interrupt.h"
#include "NewickTree.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <thread>

namespace tessaly {

void randomize(int* order, int n)
{
    const int exchanges = n + std::rand() % 100;
    for (int e = 0; e < exchanges; ++e) {
        const int a = std::rand() % n;
        const int b = std::rand() % n;
        std::swap(order[a], order[b]);
    }
}

void puzzleStep(NewickTree& tree, int x, const QuartetTable& table, Combination& triples, int draw)
{
    int triple[3];
    int best[4];
    const int size = static_cast<int>(tree.leaves.size());
    bool more = triples.next(triple, size, 3);
    while (more) {
        bestOf(tree.leaves[triple[0]], tree.leaves[triple[1]], tree.leaves[triple[2]], x, best, table);
        if (x == best[0] || x == best[1])
            tree.findPath(best[2], best[3]);
        else
            tree.findPath(best[0], best[1]);
        more = triples.next(triple, -1, -1);
    }
    tree.linkWithDraw(x, draw);
    tree.resetWeights();
}

namespace {

// One tree to build: its first four taxa are the start quartet, the rest are
// inserted in order, each with its own draw for the tie-break of link.
struct TreeJob {
    std::vector<int> order;
    std::vector<int> draws;
    std::string text;
};

void buildTree(TreeJob& job, const QuartetTable& table, Combination& triples)
{
    int best[4];
    bestOf(job.order[0], job.order[1], job.order[2], job.order[3], best, table);
    NewickTree tree(best);
    for (std::size_t p = 4; p < job.order.size(); ++p)
        puzzleStep(tree, job.order[p], table, triples, job.draws[p - 4]);
    job.text = tree.tostring(NewickTree::printWeights);
    job.text += ";\n";
}

// Builds a batch of jobs on `threads` threads, each with its own enumerator,
// and writes them in batch order.
class TreeWriter {
public:
    TreeWriter(const QuartetTable& table, int n, const PuzzlingSettings& settings, std::ostream& trees,
               std::ostream& console, const std::string& where)
        : table_(table), n_(n), settings_(settings), trees_(trees), console_(console), where_(where)
    {
        batchSize_ = static_cast<std::size_t>(std::max(1, settings.threads)) * 32;
    }

    void add(const int* order)
    {
        TreeJob job;
        job.order.assign(order, order + n_);
        job.draws.resize(static_cast<std::size_t>(n_ - 4));
        for (int& draw : job.draws)
            draw = std::rand();
        batch_.push_back(std::move(job));
        if (batch_.size() == batchSize_)
            flush();
    }

    void flush()
    {
        build();
        for (const TreeJob& job : batch_) {
            trees_ << job.text;
            ++treeCount_;
            if (settings_.exhaustive && treeCount_ % 1000 == 0)
                console_ << treeCount_ << "\n";
        }
        batch_.clear();
        stopIfInterrupted(where_.c_str());
    }

private:
    void build()
    {
        const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, settings_.threads)), batch_.size());
        auto work = [this, workers](std::size_t first) {
            Combination triples(n_, 3);
            for (std::size_t j = first; j < batch_.size(); j += workers)
                buildTree(batch_[j], table_, triples);
        };
        if (workers <= 1) {
            work(0);
            return;
        }
        std::vector<std::thread> pool;
        for (std::size_t w = 0; w < workers; ++w)
            pool.emplace_back(work, w);
        for (std::thread& worker : pool)
            worker.join();
    }

    const QuartetTable& table_;
    int n_;
    const PuzzlingSettings& settings_;
    std::ostream& trees_;
    std::ostream& console_;
    const std::string& where_;
    std::size_t batchSize_;
    std::vector<TreeJob> batch_;
    unsigned long long treeCount_ = 0;
};

} // namespace

void runPuzzling(const QuartetTable& table, int n, const PuzzlingSettings& settings,
                 std::ostream& trees, std::ostream& console, const std::string& where)
{
    TreeWriter writer(table, n, settings, trees, console, where);
    std::vector<int> seqOrder(static_cast<std::size_t>(n));
    if (settings.exhaustive) {
        for (int row = 0; row < table.count; ++row) {
            const int* quartet = &table.combinations[4 * static_cast<std::size_t>(row)];
            // The start quartet ascending, then the other taxa in ascending
            // order, stepped through every permutation.
            seqOrder = {quartet[3], quartet[2], quartet[1], quartet[0]};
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
        for (int k = 0; k < settings.orderingCount; ++k) {
            randomize(seqOrder.data(), n);
            writer.add(seqOrder.data());
        }
    }
    writer.flush();
}

} // namespace tessaly
