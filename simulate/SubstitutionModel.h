#pragma once

#include "format/DataSet.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tessaly::simulate {

enum class ModelKind { JC, K2P, HKY, GTR };

// A substitution model with its among-site rate variation. Bases are
// 0..3 for A, C, G, T; exchangeabilities in the order AC, AG, AT, CG, CT, GT.
struct SubstitutionModel {
    ModelKind kind = ModelKind::JC;
    double kappa = 1;                                    // K2P, HKY: transition/transversion rate ratio
    std::array<double, 4> frequencies{0.25, 0.25, 0.25, 0.25};  // HKY, GTR
    std::array<double, 6> rates{1, 1, 1, 1, 1, 1};       // GTR
    double gammaAlpha = 0;                               // 0: one rate for all sites
    int gammaCategories = 4;                             // 0: continuous gamma
    double invariant = 0;                                // proportion of invariant sites
    double scale = 1;                                    // multiplies every branch length

    // Plain Jukes-Cantor: simulated by simulateJukesCantor, draw for draw.
    bool isPlainJukesCantor() const;
};

using Matrix4 = std::array<std::array<double, 4>, 4>;

// The model's P(t) for a rate matrix normalised to one expected substitution
// per site per unit of t. Closed forms for JC and K2P; otherwise from the
// eigen-decomposition of the matrix made symmetric by the frequencies.
class TransitionProbabilities {
public:
    explicit TransitionProbabilities(const SubstitutionModel& model);
    Matrix4 at(double length) const;
    // Only row `from` of P(length).
    std::array<double, 4> row(int from, double length) const;

private:
    ModelKind kind_;
    double kappa_;
    std::array<double, 4> frequencies_;
    std::array<double, 4> eigenvalues_{};
    Matrix4 vectors_{};  // columns: eigenvectors of the symmetric matrix
};

// Regularised lower incomplete gamma P(a, x).
double incompleteGamma(double a, double x);

// The mean rates of `categories` equally likely classes of a gamma
// distribution of shape `alpha` and mean 1, each the mean over its quantile
// interval. For an `alpha` up to 10000, as the options allow: beyond it the
// series of the incomplete gamma function stop short of the quantiles.
std::vector<double> discreteGammaRates(double alpha, int categories);

// A gamma draw of shape `alpha` and mean 1 (Marsaglia and Tsang).
double gammaDraw(double alpha, PortableRandom& random);

// The rate of each site: 0 for an invariant site (with probability
// model.invariant), otherwise a gamma rate (or 1), divided by
// 1 - model.invariant so that the mean over all sites stays 1.
std::vector<double> drawSiteRates(const SubstitutionModel& model, std::size_t sites, PortableRandom& random);

// Evolves `sites` sites down the tree, its branch lengths times model.scale:
// plain Jukes-Cantor as simulateJukesCantor does; otherwise the site rates
// first, then the root's bases from the frequencies, then each further node
// in tree order, one draw per site that is not invariant.
DataSet simulateModel(const SubstitutionModel& model, const ModelTree& tree, std::size_t sites,
                        PortableRandom& random);

} // namespace tessaly::simulate
