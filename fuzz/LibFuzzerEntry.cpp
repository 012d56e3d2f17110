// The libFuzzer entry of one target, named by TESSALY_FUZZ_TARGET when this
// file is compiled. A BrokenPromise escapes and counts as a crash.
#include "fuzz/FuzzTargets.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const tessaly::fuzz::Target& target = tessaly::fuzz::target(TESSALY_FUZZ_TARGET);
    target.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
