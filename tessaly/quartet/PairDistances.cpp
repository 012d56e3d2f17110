#include "tessaly/quartet/PairDistances.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tessaly {

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr double UNKNOWN = std::numeric_limits<double>::quiet_NaN();

// A nucleotide as two bits, purines 0 and 1, pyrimidines 2 and 3, so that
// two of them differ by a transition where their codes differ in the low
// bit alone; NOT_NUCLEOTIDE for everything else.
constexpr std::uint8_t NOT_NUCLEOTIDE = 4;

std::uint8_t nucleotideCode(char c)
{
    switch (c) {
    case 'A': case 'a': return 0;
    case 'G': case 'g': return 1;
    case 'C': case 'c': return 2;
    case 'T': case 't': case 'U': case 'u': return 3;
    default: return NOT_NUCLEOTIDE;
    }
}

double jukesCantorPair(const std::string& s, const std::string& t)
{
    std::size_t compared = 0;
    std::size_t different = 0;
    for (std::size_t column = 0; column < s.size(); ++column) {
        const bool both = s[column] != '-' && t[column] != '-';
        compared += both;
        different += both && s[column] != t[column];
    }
    if (compared == 0)
        return UNKNOWN;
    return jukesCantorDistance(static_cast<double>(different) / static_cast<double>(compared));
}

double kimuraPair(const std::vector<std::uint8_t>& s, const std::vector<std::uint8_t>& t)
{
    std::size_t compared = 0;
    std::size_t transitions = 0;
    std::size_t transversions = 0;
    for (std::size_t column = 0; column < s.size(); ++column) {
        const bool both = s[column] != NOT_NUCLEOTIDE && t[column] != NOT_NUCLEOTIDE;
        const unsigned differ = static_cast<unsigned>(s[column] ^ t[column]);
        compared += both;
        transitions += both && differ == 1;
        transversions += both && differ >= 2;
    }
    if (compared == 0)
        return UNKNOWN;
    const double columns = static_cast<double>(compared);
    return kimuraDistance(static_cast<double>(transitions) / columns, static_cast<double>(transversions) / columns);
}

} // namespace

double jukesCantorDistance(double p)
{
    const double left = 1 - 4.0 / 3 * p;
    return left > 0 ? -0.75 * std::log(left) : INFINITE;
}

double kimuraDistance(double transitions, double transversions)
{
    const double purine = 1 - 2 * transitions - transversions;
    const double transversion = 1 - 2 * transversions;
    if (!(purine > 0 && transversion > 0))
        return INFINITE;
    return -0.5 * std::log(purine) - 0.25 * std::log(transversion);
}

PairDistances::PairDistances(const std::vector<std::string>& sequence, Model model, WorkerPool& pool)
    : n_(static_cast<int>(sequence.size())), distance_(sequence.size() * sequence.size(), 0)
{
    const std::size_t n = sequence.size();
    std::vector<std::vector<std::uint8_t>> code;
    if (model == Model::Kimura2P) {
        for (const std::string& s : sequence) {
            std::vector<std::uint8_t> row(s.size());
            for (std::size_t column = 0; column < s.size(); ++column)
                row[column] = nucleotideCode(s[column]);
            code.push_back(std::move(row));
        }
    }
    // Columns compared per share.
    constexpr std::uint64_t SHARE = 1 << 22;
    const std::uint64_t sites = n == 0 ? 0 : sequence[0].size();
    const int workers = pool.sharesFor(n * (n - 1) / 2 * sites, SHARE);
    pool.run(workers, [&](int worker) {
        for (std::size_t j = static_cast<std::size_t>(worker); j < n; j += static_cast<std::size_t>(workers)) {
            for (std::size_t i = 0; i < j; ++i) {
                const double d = model == Model::Kimura2P ? kimuraPair(code[i], code[j])
                                                          : jukesCantorPair(sequence[i], sequence[j]);
                distance_[i * n + j] = d;
                distance_[j * n + i] = d;
            }
        }
    });
}

unsigned long long PairDistances::bytesFor(int n)
{
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    return taxa * taxa * sizeof(double);
}

} // namespace tessaly
