// Runs the fuzzers' seeds and every input a fuzzer once crashed on through
// the same entry points, in the ordinary and the sanitizer builds.
#include "fuzz/FuzzTargets.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace tessaly::fuzz {
namespace {

using namespace test;

// Every file in FOLDER/TARGET, for each target folder; a folder that names
// no target fails.
void replayAll(const std::string& folder)
{
    const fs::path root = fs::path(TESSALY_SOURCE_DIR) / "fuzz" / folder;
    if (!fs::exists(root))
        return;
    for (const fs::directory_entry& targetFolder : fs::directory_iterator(root)) {
        const Target& entry = target(targetFolder.path().filename().string());
        for (const fs::directory_entry& file : fs::directory_iterator(targetFolder)) {
            SCOPED_TRACE(file.path().string());
            try {
                entry.run(readFile(file.path()));
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
}

// The seed folders are the list the fuzz build makes its programs from.
TEST(FuzzReplay, EveryTargetHasASeedFolder)
{
    for (const Target& entry : targets())
        EXPECT_TRUE(fs::is_directory(fs::path(TESSALY_SOURCE_DIR) / "fuzz" / "corpus" / entry.name)) << entry.name;
}

TEST(FuzzReplay, SeedsKeepEveryPromise) { replayAll("corpus"); }

TEST(FuzzReplay, InputsThatOnceBrokeAPromiseNoLongerDo) { replayAll("regressions"); }

} // namespace
} // namespace tessaly::fuzz
