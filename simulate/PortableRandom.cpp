#include "simulate/PortableRandom.h"

namespace tessaly::simulate {

double PortableRandom::uniform()
{
    constexpr double TWO_TO_MINUS_53 = 1.0 / 9007199254740992.0;
    return static_cast<double>(bits() >> 11) * TWO_TO_MINUS_53;
}

std::uint64_t PortableRandom::below(std::uint64_t count)
{
    // 2^64 mod count: the outputs below it would make the low residues
    // more likely; the rest is a whole number of rounds of count values.
    const std::uint64_t rejected = (0 - count) % count;
    for (;;) {
        const std::uint64_t value = bits();
        if (value >= rejected)
            return value % count;
    }
}

} // namespace tessaly::simulate
