#include "simulate/PortableMath.h"

#include <cmath>
#include <limits>

namespace tessaly::simulate {

double portableExp(double x)
{
    if (x < -746.0)
        return 0.0;  // below the smallest double
    // x = n ln 2 + r with |r| <= ln 2 / 2; ln 2 in two parts, the first
    // with zero low bits so that n * LN2_HI is exact.
    constexpr double LOG2_E = 1.4426950408889634;
    constexpr double LN2_HI = 6.93147180369123816490e-01;
    constexpr double LN2_LO = 1.90821492927058770002e-10;
    const double n = std::floor(x * LOG2_E + 0.5);
    const double r = (x - n * LN2_HI) - n * LN2_LO;
    double sum = 1.0;  // Taylor series of e^r; 20 terms are far below an ulp
    for (int k = 20; k >= 1; --k)
        sum = 1.0 + sum * r / k;
    return std::ldexp(sum, static_cast<int>(n));
}

double portableLog(double x)
{
    if (x <= 0)
        return -std::numeric_limits<double>::infinity();
    // x = m 2^e with sqrt(1/2) <= m < sqrt(2); ln m = 2 atanh(s),
    // s = (m - 1) / (m + 1), |s| < 0.172: 20 odd terms are below an ulp.
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double sum = 0;
    for (int k = 41; k >= 1; k -= 2)
        sum = 1.0 / k + s2 * sum;
    constexpr double LN2_HI = 6.93147180369123816490e-01;
    constexpr double LN2_LO = 1.90821492927058770002e-10;
    return (e * LN2_HI + 2 * s * sum) + e * LN2_LO;
}

} // namespace tessaly::simulate
