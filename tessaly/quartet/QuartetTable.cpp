#include "QuartetTable.h"

#include "Combination.h"
#include "Interrupt.h"
#include "TopologyScore.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tessaly {

void QuartetTable::resize(int quartets)
{
    count = quartets;
    combinations.assign(4 * static_cast<std::size_t>(quartets), 0);
    lookup.assign(4 * static_cast<std::size_t>(quartets), 0);
}

namespace {

void scoreRows(const std::vector<std::string>& sequence, QuartetTable& table, int first, int last)
{
    int result[4];
    for (int row = first; row < last; ++row) {
        // A large table takes a while: leave early when asked to stop; the
        // caller reports the interruption.
        if (row % 4096 == 0 && pendingSignal() != 0)
            return;
        const int* quartet = &table.combinations[4 * static_cast<std::size_t>(row)];
        bestOfCounted(sequence, quartet[3], quartet[2], quartet[1], quartet[0], result);
        int* answer = &table.lookup[4 * static_cast<std::size_t>(row)];
        answer[0] = result[3];
        answer[1] = result[2];
        answer[2] = result[1];
        answer[3] = result[0];
    }
}

} // namespace

void fillQuartetTable(const std::vector<std::string>& sequence, int n, QuartetTable& table, int threads)
{
    Combination enumerator(n, 4);
    int quartet[4];
    enumerator.next(quartet, n, 4);
    for (int row = 0; row < table.count; ++row) {
        int* stored = &table.combinations[4 * static_cast<std::size_t>(row)];
        stored[0] = quartet[3];
        stored[1] = quartet[2];
        stored[2] = quartet[1];
        stored[3] = quartet[0];
        enumerator.next(quartet, -1, -1);
    }

    // Each row is scored on its own, so the rows can be shared out freely.
    int workers = std::max(1, std::min(threads, table.count / 64));
    if (workers == 1) {
        scoreRows(sequence, table, 0, table.count);
        return;
    }
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w) {
        int first = static_cast<int>(static_cast<long long>(table.count) * w / workers);
        int last = static_cast<int>(static_cast<long long>(table.count) * (w + 1) / workers);
        pool.emplace_back(scoreRows, std::cref(sequence), std::ref(table), first, last);
    }
    for (std::thread& worker : pool)
        worker.join();
}

int compare(const int* table, int row, int k0, int k1, int k2, int k3)
{
    const int* r = table + 4 * static_cast<std::size_t>(row);
    const int key[4] = {k0, k1, k2, k3};
    for (int e = 0; e < 4; ++e) {
        if (r[e] < key[e])
            return -1;
        if (r[e] > key[e])
            return 1;
    }
    return 0;
}

int binarySearch(const int* table, int k0, int k1, int k2, int k3, int lo, int hi)
{
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int order = compare(table, mid, k0, k1, k2, k3);
        if (order == 0)
            return mid;
        if (order > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

void bestOf(int a, int b, int c, int d, int* best, const QuartetTable& table)
{
    if (b < a)
        std::swap(a, b);
    if (c < a) {
        std::swap(c, b);
        std::swap(b, a);
    } else if (c < b) {
        std::swap(c, b);
    }
    if (d < a) {
        std::swap(d, c);
        std::swap(c, b);
        std::swap(b, a);
    } else if (d < b) {
        std::swap(d, c);
        std::swap(c, b);
    } else if (d < c) {
        std::swap(d, c);
    }
    int row = binarySearch(table.combinations.data(), d, c, b, a, 0, table.count - 1);
    if (row < 0)
        throw std::logic_error("quartet lookup of taxa outside the table");
    const int* answer = &table.lookup[4 * static_cast<std::size_t>(row)];
    best[0] = answer[3];
    best[1] = answer[2];
    best[2] = answer[1];
    best[3] = answer[0];
}

} // namespace tessaly
