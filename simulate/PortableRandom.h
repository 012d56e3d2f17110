#pragma once

#include <cstdint>
#include <random>

namespace tessaly::simulate {

// Random draws that are the same on every machine for the same seed. The
// engine's output is fixed by the C++ standard; the standard distributions
// are not (each library computes them its own way), so every draw here is
// made from the raw 64-bit outputs by arithmetic of our own.
class PortableRandom {
public:
    explicit PortableRandom(std::uint64_t seed) : engine_(seed) {}

    // The next raw 64-bit output.
    std::uint64_t bits() { return engine_(); }

    // Uniform on [0, 1) with 53 random bits: exact in a double.
    double uniform();

    // Uniform on {0, ..., count - 1}, exactly (rejection of the biased top).
    // count must be at least 1.
    std::uint64_t below(std::uint64_t count);

private:
    std::mt19937_64 engine_;
};

} // namespace tessaly::simulate
