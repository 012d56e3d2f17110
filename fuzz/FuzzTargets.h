#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tessaly::fuzz {

// An input made the code under test break one of its promises. The fuzzers
// let it escape, so that it counts as a crash; the replay test reports it.
class BrokenPromise : public std::logic_error {
    using std::logic_error::logic_error;
};

// One entry point for outside text: runs `input` through the code as the
// programs do, absorbs the refusals the code is meant to give, and throws
// BrokenPromise when anything else comes out. The name is also the folder
// of the target's seeds (fuzz/corpus/NAME) and kept crashes
// (fuzz/regressions/NAME).
struct Target {
    const char* name;
    void (*run)(const std::string& input);
};

const std::vector<Target>& targets();

// The target of that name; throws std::invalid_argument for any other.
const Target& target(const std::string& name);

} // namespace tessaly::fuzz
