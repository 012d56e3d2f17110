/*
 * Simulates the sequences at the leaves of a tree by drawing a base per site at the root and
 * passing it from parent to child. Branch lengths are scaled first; a plain Jukes-Cantor model is
 * then handed over, while other models get a rate per site and a transition matrix built from
 * closed forms or an eigen-decomposition. The gamma functions in the middle supply the site rates,
 * either as class means or as continuous draws. One generator, passed by reference, feeds the
 * draws here, so their number and order are part of the result: one draw more or less changes what
 * follows it for the same seed.
 */
#include "simulate/SubstitutionModel.h"

#include "simulate/JukesCantor.h"
#include "simulate/PortableMath.h"
#include "simulate/SiteLoop.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace tessaly::simulate {

namespace {


// The exchangeability index of bases a != b, in the order AC, AG, AT, CG, CT, GT.
int pairIndex(int a, int b)
{
    // Symmetric, so the order of the two bases does not matter. The diagonal holds -1, which is no
    // valid index into the six rates: callers must skip a == b.
    static const int INDEX[4][4] = {{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}};
    return INDEX[a][b];
}

bool isTransition(int a, int b)
{
    return (a ^ b) == 2;  // A<->G is 0<->2, C<->T is 1<->3
}

std::array<double, 6> exchangeabilities(const SubstitutionModel& model)
{
    if (model.kind == ModelKind::GTR)
        return model.rates;
    // With kappa = 2 this gives {1, 2, 1, 1, 2, 1}: AG and CT are the transitions.
    std::array<double, 6> s{};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            s[pairIndex(a, b)] = isTransition(a, b) ? model.kappa : 1.0;
    return s;
}

// ln Gamma(z), z > 0: Stirling's series after shifting z above 10.
double logGamma(double z)
{
    double shift = 0;
    // Since Gamma(z + 1) = z Gamma(z), each step up adds a logarithm that the result takes off
    // again. For z = 8.5 these are ln 8.5 and ln 9.5, and the series is evaluated at 10.5, where
    // its few terms suffice.
    while (z < 10) {
        shift += portableLog(z);
        z += 1;
    }
    const double inverse = 1 / z;
    const double inverse2 = inverse * inverse;
    const double series =
        inverse
        * (1.0 / 12
           - inverse2
                 * (1.0 / 360
                    - inverse2
                          * (1.0 / 1260
                             - inverse2
                                   * (1.0 / 1680
                                      - inverse2 * (1.0 / 1188 - inverse2 * (691.0 / 360360 - inverse2 / 156))))));
    return (z - 0.5) * portableLog(z) - z + 0.91893853320467274178 + series - shift;
}

double standardNormal(PortableRandom& random)
{
    // Marsaglia's polar method, one value of each accepted pair.
    for (;;) {
        const double u = 2 * random.uniform() - 1;
        const double v = 2 * random.uniform() - 1;
        const double s = u * u + v * v;
        // Keeps points inside the unit circle; s = 0 must go too, as the next line takes its
        // logarithm and divides by it. Each try costs two uniforms, so the number of draws per
        // value varies.
        if (s > 0 && s < 1)
            return u * std::sqrt(-2 * portableLog(s) / s);
    }
}

} // namespace

bool SubstitutionModel::isPlainJukesCantor() const
{
    // The scale is not tested, because simulateModel has already applied it to the branch lengths
    // when it asks.
    return kind == ModelKind::JC && gammaAlpha == 0 && invariant == 0;
}

TransitionProbabilities::TransitionProbabilities(const SubstitutionModel& model)
    : kind_(model.kind), kappa_(model.kappa), frequencies_(model.frequencies)
{
    if (kind_ == ModelKind::JC || kind_ == ModelKind::K2P) {
        // Overrides whatever frequencies the model carries. The eigenvalues and vectors stay zero,
        // which is harmless because row() returns from a closed form for these two kinds.
        frequencies_ = {0.25, 0.25, 0.25, 0.25};
        return;
    }
    // Q_ij = s_ij pi_j, scaled so that -sum pi_i Q_ii = 1.
    const std::array<double, 6> s = exchangeabilities(model);
    // The rate of substitution before scaling. With equal frequencies and all exchangeabilities 1
    // it is 12 / 16 = 0.75, so each q below becomes 0.25 / 0.75 = 1/3 and each row's rates sum to
    // 1.
    double total = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            if (a != b)
                total += frequencies_[a] * s[pairIndex(a, b)] * frequencies_[b];
    // D^(1/2) Q D^(-1/2) is symmetric: its eigenvectors are orthonormal.
    Eigen::Matrix4d symmetric = Eigen::Matrix4d::Zero();
    for (int a = 0; a < 4; ++a) {
        double out = 0;
        for (int b = 0; b < 4; ++b) {
            if (a == b)
                continue;
            const double q = s[pairIndex(a, b)] * frequencies_[b] / total;
            out += q;
            symmetric(a, b) = std::sqrt(frequencies_[a]) * s[pairIndex(a, b)] * std::sqrt(frequencies_[b]) / total;
        }
        // The change to the symmetric form leaves the diagonal alone, so this is Q's own entry:
        // minus the sum of the row's other rates.
        symmetric(a, a) = -out;
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> solver(symmetric);
    for (int k = 0; k < 4; ++k) {
        eigenvalues_[k] = std::min(solver.eigenvalues()(k), 0.0);  // the zero one may come out a hair above
        for (int a = 0; a < 4; ++a)
            vectors_[a][k] = solver.eigenvectors()(a, k);
    }
}

std::array<double, 4> TransitionProbabilities::row(int from, double length) const
{
    std::array<double, 4> p{};
    if (kind_ == ModelKind::JC) {
        const double stay = jukesCantorStayProbability(length);
        for (int to = 0; to < 4; ++to)
            p[to] = to == from ? stay : (1 - stay) / 3;
        return p;
    }
    if (kind_ == ModelKind::K2P) {
        // Transversions at rate beta each, the transition at kappa beta:
        // (kappa + 2) beta = 1.
        const double beta = 1 / (kappa_ + 2);
        // At length 0 both exponentials are 1, giving 1 for staying and 0 for the rest. With kappa
        // = 1 both exponents are -4/3 of the length, and the three changes become equally likely.
        const double all = portableExp(-4 * beta * length);
        const double transitions = portableExp(-2 * (kappa_ + 1) * beta * length);
        for (int to = 0; to < 4; ++to) {
            if (to == from)
                p[to] = 0.25 + 0.25 * all + 0.5 * transitions;
            else if (isTransition(from, to))
                p[to] = 0.25 + 0.25 * all - 0.5 * transitions;
            else
                p[to] = 0.25 - 0.25 * all;
        }
        return p;
    }
    std::array<double, 4> decay{};
    for (int k = 0; k < 4; ++k)
        decay[k] = portableExp(eigenvalues_[k] * length);
    for (int to = 0; to < 4; ++to) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += vectors_[from][k] * vectors_[to][k] * decay[k];
        // The root of the frequency ratio undoes the symmetric form, so the frequency of `from`
        // must not be 0. Rounding can leave a tiny negative value on short branches, hence the
        // floor at 0; the row is not renormalised, and drawBase copes with a sum slightly off 1.
        p[to] = std::max(0.0, sum * std::sqrt(frequencies_[to] / frequencies_[from]));
    }
    return p;
}

Matrix4 TransitionProbabilities::at(double length) const
{
    Matrix4 p{};
    for (int from = 0; from < 4; ++from)
        p[from] = row(from, length);
    return p;
}

double incompleteGamma(double a, double x)
{
    if (x <= 0)
        return 0;
    // x^a e^-x / Gamma(a), put together as logarithms so that large a and x do not overflow on the
    // way.
    const double front = portableExp(a * portableLog(x) - x - logGamma(a));
    // Each expansion is used where it converges quickly. For a = 1, x = 1 the series gives 1 + 1/2
    // + 1/6 + ... = 1.71828, times e^-1 = 0.63212.
    if (x < a + 1) {
        // The series sum x^n / (a (a+1) ... (a+n)).
        double term = 1 / a;
        double sum = term;
        for (int n = 1; n < 1000 && term > sum * 1e-17; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return std::min(1.0, front * sum);
    }
    // The upper tail by its continued fraction (modified Lentz).
    constexpr double TINY = 1e-300;
    double b = x + 1 - a;
    double c = 1 / TINY;
    double d = 1 / b;
    double fraction = d;
    for (int n = 1; n < 1000; ++n) {
        const double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        // A zero denominator is replaced by a tiny number, so that the divisions by c and d stay
        // finite.
        if (std::fabs(d) < TINY)
            d = TINY;
        c = b + an / c;
        if (std::fabs(c) < TINY)
            c = TINY;
        d = 1 / d;
        const double step = d * c;
        fraction *= step;
        if (std::fabs(step - 1) < 1e-16)
            break;
    }
    return std::max(0.0, 1 - front * fraction);
}

std::vector<double> discreteGammaRates(double alpha, int categories)
{
    // Category boundaries: quantiles of Gamma(alpha, rate alpha) by bisection.
    auto quantile = [alpha](double p) {
        double low = 0;
        double high = 1;
        // Doubles the upper end until it encloses the quantile; bisection needs p to lie between
        // its two ends.
        while (incompleteGamma(alpha, alpha * high) < p)
            high *= 2;
        for (int step = 0; step < 200 && high - low > 1e-15 * high; ++step) {
            const double middle = 0.5 * (low + high);
            (incompleteGamma(alpha, alpha * middle) < p ? low : high) = middle;
        }
        return 0.5 * (low + high);
    };
    // The mean of the category between b1 and b2 is
    // K (P(alpha + 1, alpha b2) - P(alpha + 1, alpha b1)).
    std::vector<double> rates(categories);
    double below = 0;
    double sum = 0;
    for (int k = 0; k < categories; ++k) {
        // The last class reaches to infinity, where P is 1, so no quantile is sought for it. For
        // alpha = 1 and two classes the boundary is 0.6931 and `above` is 0.1534, giving the rates
        // 0.3069 and 1.6931.
        const double above = k + 1 == categories ? 1.0 : incompleteGamma(alpha + 1, alpha * quantile((k + 1.0) / categories));
        rates[k] = categories * (above - below);
        sum += rates[k];
        below = above;
    }
    for (double& rate : rates)
        rate *= categories / sum;  // the mean exactly 1
    return rates;
}

double gammaDraw(double alpha, PortableRandom& random)
{
    if (alpha < 1) {
        // Gamma(alpha) = Gamma(alpha + 1) U^(1 / alpha).
        const double boost = portableExp(portableLog(random.uniform()) / alpha);
        // The inner draw has mean 1, so alpha + 1 restores its plain gamma scale and the division
        // by alpha sets the mean to 1 again. The recursion goes one level deep, as alpha + 1 is at
        // least 1.
        return gammaDraw(alpha + 1, random) * (alpha + 1) / alpha * boost;
    }
    const double d = alpha - 1.0 / 3;
    const double c = 1 / std::sqrt(9 * d);
    for (;;) {
        const double x = standardNormal(random);
        double v = 1 + c * x;
        // Must come before the logarithm of v below; a try refused here uses no uniform for u.
        if (v <= 0)
            continue;
        v = v * v * v;
        const double u = random.uniform();
        const double x2 = x * x;
        // The first test accepts most tries without a logarithm; the second is the exact one.
        if (u < 1 - 0.0331 * x2 * x2 || portableLog(u) < 0.5 * x2 + d * (1 - v + portableLog(v)))
            return d * v / alpha;
    }
}

std::vector<double> drawSiteRates(const SubstitutionModel& model, std::size_t sites, PortableRandom& random)
{
    // With a proportion of 0.2 the others run at 1.25, and 0.8 * 1.25 = 1. The proportion must be
    // below 1.
    const double variable = 1 / (1 - model.invariant);
    std::vector<double> categories;
    if (model.gammaAlpha > 0 && model.gammaCategories > 0)
        categories = discreteGammaRates(model.gammaAlpha, model.gammaCategories);
    std::vector<double> rates(sites, variable);
    for (std::size_t site = 0; site < sites; ++site) {
        stopIfInterruptedAtSite(site);
        double& rate = rates[site];
        // Without invariant sites the uniform is not drawn at all, because && stops at the first
        // test.
        if (model.invariant > 0 && random.uniform() < model.invariant) {
            rate = 0;
            continue;
        }
        if (!categories.empty())
            rate *= categories[random.below(categories.size())];
        else if (model.gammaAlpha > 0)
            rate *= gammaDraw(model.gammaAlpha, random);
    }
    return rates;
}

namespace {

// The base whose cumulative probability first exceeds u; the last takes
// what rounding leaves.
char drawBase(const std::array<double, 4>& p, double u)
{
    // For p = {0.1, 0.2, 0.3, 0.4} and u = 0.35 the sums run 0.1, 0.3, 0.6, so base 2 is returned.
    // The result is the number 0..3, not a letter.
    double cumulative = 0;
    for (int base = 0; base < 3; ++base) {
        cumulative += p[base];
        if (u < cumulative)
            return static_cast<char>(base);
    }
    return 3;
}

} // namespace

DataSet simulateModel(const SubstitutionModel& model, const ModelTree& tree, std::size_t sites,
                        PortableRandom& random)
{
    ModelTree scaled = tree;
    // Far past saturation a longer branch changes nothing, and an infinite
    // one would turn the eigenvalue 0 into a NaN.
    constexpr double SATURATED = 1e6;
    for (ModelNode& node : scaled.nodes)
        node.length = std::min(node.length * model.scale, SATURATED);
    if (model.isPlainJukesCantor())
        return simulateJukesCantor(scaled, sites, random);

    const TransitionProbabilities probabilities(model);
    const std::vector<double> rates = drawSiteRates(model, sites, random);
    // True when the rates come from a small set. Continuous gamma gives nearly every site its own
    // rate, so caching would store a matrix per site; there a single row is computed instead.
    const bool discrete = model.gammaAlpha == 0 || model.gammaCategories > 0;
    std::vector<std::string> states(scaled.nodes.size());
    states[0].resize(sites);
    for (char& base : states[0])
        base = drawBase(model.kind == ModelKind::JC || model.kind == ModelKind::K2P
                            ? std::array<double, 4>{0.25, 0.25, 0.25, 0.25}
                            : model.frequencies,
                        random.uniform());
    // Node 0 is the root, and a parent must have a lower index than its children, since its states
    // are read here.
    for (std::size_t node = 1; node < scaled.nodes.size(); ++node) {
        const double length = scaled.nodes[node].length;
        // Few distinct rates: each row computed once per branch.
        std::vector<std::pair<double, Matrix4>> cache;
        auto matrixFor = [&](double rate) -> const Matrix4& {
            // Comparing doubles exactly works because equal classes get their rate from the same
            // multiplication. The returned reference holds until the next insertion, so it must be
            // used at once.
            for (const auto& entry : cache)
                if (entry.first == rate)
                    return entry.second;
            cache.emplace_back(rate, probabilities.at(rate * length));
            return cache.back().second;
        };
        const std::string& from = states[scaled.nodes[node].parent];
        std::string& to = states[node];
        to.resize(sites);
        for (std::size_t site = 0; site < sites; ++site) {
            stopIfInterruptedAtSite(site);
            const int base = from[site];
            if (rates[site] == 0) {
                to[site] = static_cast<char>(base);
                continue;
            }
            const double u = random.uniform();
            to[site] = discrete ? drawBase(matrixFor(rates[site])[base], u)
                                : drawBase(probabilities.row(base, rates[site] * length), u);
        }
        const int parent = scaled.nodes[node].parent;
        // Frees the parent's sequence after its last child, which keeps memory down on large
        // trees. This needs the children listed in index order: a child visited later would read
        // an empty string. Leaves are no one's parent, so their states last until the alignment is
        // built.
        if (scaled.nodes[parent].children.back() == static_cast<int>(node))
            std::string().swap(states[parent]);
    }
    return leafAlignment(scaled, states);
}

} // namespace tessaly::simulate
