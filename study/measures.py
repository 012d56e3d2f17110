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
