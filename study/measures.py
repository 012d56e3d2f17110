"""The accuracy measures of one cell of the study (one model tree, tree
depth and sequence length) for one method, from the symmetric differences
between the method's trees and the model tree, one per data set."""

import math
from dataclasses import dataclass

# The 0.975 quantile of the standard normal distribution: 95 % intervals.
Z_95 = 1.959963984540054


def wilson_interval(successes, trials, z=Z_95):
    """The Wilson score interval of a binomial proportion. Unlike the normal
    approximation it stays inside [0, 1] and is not empty at 0 or all
    successes, which are common here."""
    if trials <= 0:
        raise ValueError("a proportion needs at least one trial")
    if not 0 <= successes <= trials:
        raise ValueError(f"{successes} successes in {trials} trials")
    p = successes / trials
    z2 = z * z
    centre = (p + z2 / (2 * trials)) / (1 + z2 / trials)
    half = z / (1 + z2 / trials) * math.sqrt(p * (1 - p) / trials + z2 / (4 * trials * trials))
    # Rounding must not take a bound past the proportion it brackets.
    return max(0.0, min(p, centre - half)), min(1.0, max(p, centre + half))


def mean_and_standard_error(values):
    """The mean, and its standard error from the sample standard deviation
    (n - 1); the error is None for a single value."""
    n = len(values)
    if n == 0:
        raise ValueError("a mean needs at least one value")
    mean = sum(values) / n
    if n == 1:
        return mean, None
    variance = sum((value - mean) ** 2 for value in values) / (n - 1)
    return mean, math.sqrt(variance / n)


def largest_distance(taxa):
    """The largest symmetric difference between two unrooted binary trees of
    `taxa` taxa: each has taxa - 3 inner splits, none of them shared."""
    return 2 * (taxa - 3)


@dataclass
class Measures:
    datasets: int
    taxa: int
    zeros: int
    proportion: float
    low: float
    high: float
    mean: float
    standard_error: object  # float, or None for one data set
    normalised: float
    # counts[d]: data sets at distance d, for d = 0 .. largest_distance(taxa).
    # Odd distances occur where a method leaves a split unresolved.
    counts: list


def measure(distances, taxa):
    """The measures of one cell and method; distances are non-negative
    whole numbers, at most the largest distance of `taxa` taxa."""
    if taxa < 4:
        raise ValueError(f"{taxa} taxa: a tree needs at least 4 to have an inner split")
    largest = largest_distance(taxa)
    counts = [0] * (largest + 1)
    for distance in distances:
        if distance != int(distance) or not 0 <= distance <= largest:
            raise ValueError(f"distance {distance} between trees of {taxa} taxa")
        counts[int(distance)] += 1
    zeros = counts[0]
    low, high = wilson_interval(zeros, len(distances))
    mean, error = mean_and_standard_error(distances)
    return Measures(
        datasets=len(distances),
        taxa=taxa,
        zeros=zeros,
        proportion=zeros / len(distances),
        low=low,
        high=high,
        mean=mean,
        standard_error=error,
        normalised=mean / largest,
        counts=counts,
    )


# --- paired comparisons -----------------------------------------------------
# Every method sees the same data sets of a cell, so two methods are
# compared data set by data set.


def binomial_two_sided(k, n):
    """The exact two-sided p-value of k successes in n trials with p = 1/2:
    twice the smaller tail, at most 1 (1 for n = 0)."""
    if n == 0:
        return 1.0
    k = min(k, n - k)
    tail = sum(math.comb(n, i) for i in range(k + 1)) / 2**n
    return min(1.0, 2 * tail)


def mcnemar_exact(first, second):
    """McNemar's exact test of two methods' per-data-set outcomes (True:
    recovered): the discordant data sets split as a fair coin would."""
    if len(first) != len(second):
        raise ValueError("paired outcomes of different lengths")
    only_first = sum(1 for a, b in zip(first, second) if a and not b)
    only_second = sum(1 for a, b in zip(first, second) if b and not a)
    return binomial_two_sided(only_first, only_first + only_second)


def sign_test(first, second):
    """The paired sign test of two methods' per-data-set distances; ties
    are left out."""
    if len(first) != len(second):
        raise ValueError("paired distances of different lengths")
    below = sum(1 for a, b in zip(first, second) if a < b)
    above = sum(1 for a, b in zip(first, second) if a > b)
    return binomial_two_sided(below, below + above)


def holm(p_values):
    """Holm's step-down adjustment of a family of p-values, in their order:
    a test is significant at level a when its adjusted value is < a."""
    order = sorted(range(len(p_values)), key=lambda at: p_values[at])
    adjusted = [0.0] * len(p_values)
    running = 0.0
    for rank, at in enumerate(order):
        running = max(running, min(1.0, (len(p_values) - rank) * p_values[at]))
        adjusted[at] = running
    return adjusted


# --- effect sizes -----------------------------------------------------------


def paired_proportion_difference(both, first_only, second_only, neither, z=Z_95):
    """The difference p1 - p2 of two proportions on the same trials, p1 =
    (both + first_only) / n, with the 95 % interval of Newcombe (1998,
    Statistics in Medicine 17:2635, method 10): the Wilson intervals of
    the two proportions, combined with their correlation phi."""
    n = both + first_only + second_only + neither
    if n <= 0:
        raise ValueError("a difference needs at least one trial")
    p1, p2 = (both + first_only) / n, (both + second_only) / n
    l1, u1 = wilson_interval(both + first_only, n, z)
    l2, u2 = wilson_interval(both + second_only, n, z)
    margins = (both + first_only) * (second_only + neither) * (both + second_only) * (first_only + neither)
    phi = 0.0 if margins == 0 else (both * neither - first_only * second_only) / math.sqrt(margins)
    below = math.sqrt(max(0.0, (p1 - l1) ** 2 - 2 * phi * (p1 - l1) * (u2 - p2) + (u2 - p2) ** 2))
    above = math.sqrt(max(0.0, (u1 - p1) ** 2 - 2 * phi * (u1 - p1) * (p2 - l2) + (p2 - l2) ** 2))
    return p1 - p2, p1 - p2 - below, p1 - p2 + above


def recovery_difference(baseline, other):
    """A method's recovery minus the baseline's on the same data sets (each
    a list of True where the tree is the model tree), with its interval."""
    if len(baseline) != len(other):
        raise ValueError("paired outcomes of different lengths")
    pairs = list(zip(other, baseline))
    return paired_proportion_difference(
        sum(1 for a, b in pairs if a and b), sum(1 for a, b in pairs if a and not b),
        sum(1 for a, b in pairs if b and not a), sum(1 for a, b in pairs if not a and not b),
    )


# Where the expansion is off: Student's t's 0.975 quantiles, 1 to 3 degrees
# of freedom.
T_975_SMALL = {1: 12.7062, 2: 4.3027, 3: 3.1824}


def t_quantile_975(freedom):
    """The 0.975 quantile of Student's t with `freedom` degrees of freedom,
    by the Cornish-Fisher expansion about the normal one (Abramowitz and
    Stegun 26.7.5), within 1e-3 from 4 degrees of freedom on; below, the
    tabulated values."""
    if freedom < 1:
        raise ValueError("Student's t needs at least one degree of freedom")
    if freedom in T_975_SMALL:
        return T_975_SMALL[freedom]
    z = Z_95
    v = float(freedom)
    return (z + (z**3 + z) / (4 * v) + (5 * z**5 + 16 * z**3 + 3 * z) / (96 * v**2)
            + (3 * z**7 + 19 * z**5 + 17 * z**3 - 15 * z) / (384 * v**3)
            + (79 * z**9 + 776 * z**7 + 1482 * z**5 - 1920 * z**3 - 945 * z) / (92160 * v**4))


def mean_difference(baseline, other):
    """The mean of other - baseline over paired values, with its 95 % t
    interval; (mean, None, None) for one pair."""
    if len(baseline) != len(other) or not baseline:
        raise ValueError("paired values of different lengths, or none")
    mean, error = mean_and_standard_error([b - a for a, b in zip(baseline, other)])
    if error is None:
        return mean, None, None
    half = t_quantile_975(len(baseline) - 1) * error
    return mean, mean - half, mean + half
