#include "tessaly/quartet/FourPointCondition.h"

#include <cmath>
#include <initializer_list>

namespace tessaly {

namespace {

// A pairing's length: its saturated distances, then its finite ones. A
// length with an unknown distance compares as a NaN does: never less,
// never equal.
struct PairingLength {
    int saturated;
    double finite;

    bool known() const { return !std::isnan(finite); }
    bool operator<(const PairingLength& other) const
    {
        return known() && other.known() &&
               (saturated < other.saturated || (saturated == other.saturated && finite < other.finite));
    }
    bool operator==(const PairingLength& other) const
    {
        return saturated == other.saturated && finite == other.finite;
    }
};

PairingLength lengthOf(double x, double y)
{
    PairingLength length{0, 0};
    for (double d : {x, y}) {
        if (std::isinf(d))
            ++length.saturated;
        else
            length.finite += d;
    }
    return length;
}

} // namespace

TopologyChoice fourPointTopology(const QuartetDistances& d)
{
    const double sum[3] = {d.d01 + d.d23, d.d02 + d.d13, d.d03 + d.d12};
    if (std::isfinite(sum[0]) && std::isfinite(sum[1]) && std::isfinite(sum[2]))
        return lowestScore(sum);
    const PairingLength length[3] = {lengthOf(d.d01, d.d23), lengthOf(d.d02, d.d13), lengthOf(d.d03, d.d12)};
    return lowestScore(length);
}

} // namespace tessaly
