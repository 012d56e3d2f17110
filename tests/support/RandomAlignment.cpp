/*
 * Draws the rows one after another from a single seeded generator, so the same arguments repeat
 * the same alignment within one build.
 */
#include "tests/support/RandomAlignment.h"

#include <random>

namespace tessaly::test {

std::vector<std::string> randomAlignment(int n, int sites, unsigned seed, const std::string& alphabet, double sameness)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::string> sequence(static_cast<std::size_t>(n));
    for (std::string& s : sequence) {
        for (int i = 0; i < sites; ++i) {
            // For the first row `unit` is not drawn, as the address test fails first.
            const bool copy = &s != &sequence[0] && unit(generator) < sameness;
            s += copy ? sequence[0][static_cast<std::size_t>(i)] : alphabet[generator() % alphabet.size()];
        }
    }
    return sequence;
}

} // namespace tessaly::test
