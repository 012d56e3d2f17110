#include "tessaly/quartet/PairDistances.h"

#include "tessaly/quartet/Nucleotides.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessaly {

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr double UNKNOWN = std::numeric_limits<double>::quiet_NaN();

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

// The logarithms whose ratio gives kappa, -ln(1 - 2Q) = 4 beta t and
// -ln(1 - 2P - Q) = 2 (alpha + beta) t, where both are finite.
struct KappaTerms {
    double transversion = 0;
    double purine = 0;
};

double kimuraPair(const std::vector<unsigned char>& s, const std::vector<unsigned char>& t, KappaTerms* terms)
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
    const double p = static_cast<double>(transitions) / columns;
    const double q = static_cast<double>(transversions) / columns;
    const double distance = kimuraDistance(p, q);
    if (std::isfinite(distance))
        *terms = KappaTerms{-std::log(1 - 2 * q), -std::log(1 - 2 * p - q)};
    return distance;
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
    const std::vector<std::vector<unsigned char>> code =
        model == Model::Kimura2P ? nucleotideCodes(sequence) : std::vector<std::vector<unsigned char>>();
    std::vector<KappaTerms> terms(model == Model::Kimura2P ? n * n : 0);
    // Columns compared per share.
    constexpr std::uint64_t SHARE = 1 << 22;
    const std::uint64_t sites = n == 0 ? 0 : sequence[0].size();
    const int workers = pool.sharesFor(n * (n - 1) / 2 * sites, SHARE);
    pool.run(workers, [&](int worker) {
        for (std::size_t j = static_cast<std::size_t>(worker); j < n; j += static_cast<std::size_t>(workers)) {
            for (std::size_t i = 0; i < j; ++i) {
                const double d = model == Model::Kimura2P ? kimuraPair(code[i], code[j], &terms[i * n + j])
                                                          : jukesCantorPair(sequence[i], sequence[j]);
                distance_[i * n + j] = d;
                distance_[j * n + i] = d;
            }
        }
    });
    if (model != Model::Kimura2P)
        return;
    // Summed in one order, so that kappa is the same for every thread count.
    KappaTerms sum;
    for (const KappaTerms& pair : terms) {
        sum.transversion += pair.transversion;
        sum.purine += pair.purine;
    }
    kappa_ = sum.transversion > 0 ? std::clamp(2 * sum.purine / sum.transversion - 1, KAPPA_LEAST, KAPPA_MOST)
                                  : KAPPA_MOST;
}

unsigned long long PairDistances::bytesFor(int n)
{
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    return taxa * taxa * sizeof(double);
}

} // namespace tessaly
