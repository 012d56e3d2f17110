/*
 * Runs an additive feedback generator over a ring of 31 words: the constructor fills the ring from
 * the seed, and next() moves two indices round it. state() writes the front index and the words;
 * fromState() checks them and works out the rear index again.
 */
#include "tessaly/random/GlibcRandom.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace tessaly {

GlibcRandom::GlibcRandom(unsigned seed)
{
    // The C library fills the state with a Lehmer generator (Schrage's
    // method on signed 32-bit words), then throws away 310 outputs.
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    state_[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < DEGREE; ++i) {
        const std::int64_t hi = word / 127773;
        const std::int64_t lo = word % 127773;
        // For word 1, hi is 0 and lo is 1, so the next word is 16807.
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        state_[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = 0; i < 10 * DEGREE; ++i)
        next();
}

int GlibcRandom::next()
{
    // The sum wraps modulo 2^32, and the shift below drops its low bit, so the value fits a
    // non-negative int.
    state_[front_] += state_[rear_];
    const int value = static_cast<int>(state_[front_] >> 1);
    front_ = front_ + 1 == DEGREE ? 0 : front_ + 1;
    rear_ = rear_ + 1 == DEGREE ? 0 : rear_ + 1;
    return value;
}

std::string GlibcRandom::state() const
{
    std::ostringstream text;
    text << front_;
    for (std::uint32_t word : state_)
        text << ' ' << word;
    return text.str();
}

GlibcRandom GlibcRandom::fromState(const std::string& text)
{
    GlibcRandom random;
    std::istringstream in(text);
    in >> random.front_;
    for (std::uint32_t& word : random.state_)
        in >> word;
    // The rear follows the front at a fixed distance.
    if (!in || !(in >> std::ws).eof() || random.front_ < 0 || random.front_ >= DEGREE)
        throw std::invalid_argument("no state of the generator");
    // DEGREE is added so that a front of 0 gives 28 and not a negative index.
    random.rear_ = (random.front_ + DEGREE - SEPARATION) % DEGREE;
    return random;
}

bool GlibcRandom::operator==(const GlibcRandom& other) const
{
    return front_ == other.front_ && rear_ == other.rear_ && std::equal(state_, state_ + DEGREE, other.state_);
}

} // namespace tessaly
