#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// The pseudo-random sequence of the GNU C library's srand()/rand() (its
// additive feedback generator of degree 31), reproduced here so that a seed
// gives the same trees on every platform and no stage draws from a global
// generator. A seed of 0 gives the sequence of seed 1, as in the C library.
class GlibcRandom {
public:
    static constexpr int MAX = 2147483647;  // RAND_MAX of the C library

    explicit GlibcRandom(unsigned seed = 1);

    // The next value, 0 to MAX, as rand() would return it.
    int next();

    // The whole state as one line of numbers, and the generator of such a
    // line, so that a run stopped between data sets goes on with the very
    // draws it would have made. fromState throws std::invalid_argument for
    // a text that is no state.
    std::string state() const;
    static GlibcRandom fromState(const std::string& text);

    bool operator==(const GlibcRandom& other) const;
    bool operator!=(const GlibcRandom& other) const { return !(*this == other); }

private:
    static constexpr int DEGREE = 31;
    static constexpr int SEPARATION = 3;

    std::uint32_t state_[DEGREE];
    int front_ = SEPARATION;  // the element that is added to and returned
    int rear_ = 0;
};

} // namespace tessaly
