#include "tessaly/phylip/PhylipPrograms.h"

#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "tests/setup/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

using namespace test;

// A PHYLIP folder whose programs are in bin/, as in Debian's.
std::string fakePhylip(const TempFolder& folder)
{
    for (const char* program : {"consense", "treedist"})
        writeScript(folder / "phylip" / "bin" / program, "exit 0\n");
    return (folder / "phylip").string();
}

std::string refusal(const std::optional<std::string>& folder, bool optionsMode, const std::string& package,
                    const std::string& searchPath = "/nowhere")
{
    try {
        findPhylipPrograms(folder, optionsMode, package, searchPath);
    } catch (const WorkingFolderError& error) {
        return error.what();
    }
    return "";
}

TEST(PhylipPrograms, FromTheGivenFolderSetUpOrTheDebianFolderInThatOrder)
{
    TempFolder work;
    const InFolder in(work.path());
    const std::string phylip = fakePhylip(work);
    const std::string none = (work / "none").string();

    // Without set-up, options mode takes the package folder; the dialogue
    // needs set-up.
    const PhylipPrograms found = findPhylipPrograms(std::nullopt, true, phylip);
    EXPECT_EQ(found.consense, phylip + "\"\\\\exe\\\\consense.exe < yes.txt");
    EXPECT_EQ(found.folder, phylip);
    EXPECT_EQ(treedistLine(found, TREEDIST_LOCATION, TREEDIST_ANSWERS), phylip + "\"\\\\exe\\\\treedist.exe < treedistanswers.txt");
    EXPECT_EQ(refusal(std::nullopt, true, none),
              "PHYLIP is not set up in this folder, there is no PHYLIP in " + none + ", and consense and treedist are "
              "not both on the PATH (/nowhere): give --phylip DIR (the PHYLIP folder, with consense in its exe/ or "
              "bin/ (Debian's phylip package: /usr/lib/phylip)), or run tessaly-setup here first");
    EXPECT_EQ(refusal(std::nullopt, false, phylip),
              "consenseLocation.txt is missing or empty: run tessaly-setup in this folder first");
    EXPECT_FALSE(fs::exists(work / "yes.txt"));
    writeConsenseAnswers(found, CONSENSE_ANSWERS);
    EXPECT_EQ(readFile(work / "yes.txt"), "y\n");

    // The given folder, its bin/ standing for it, wins over set-up's lines.
    writeFile(work / "consenseLocation.txt", phylip + "/bin/consense < yes.txt\n");
    writeFile(work / "treedistLocation.txt", "recorded treedist\n");
    EXPECT_EQ(findPhylipPrograms(phylip + "/bin", true, none).folder, phylip);
    EXPECT_EQ(refusal(none, true, phylip).rfind("--phylip " + none + ": consense and treedist cannot be started "
                                                "from there; expected the PHYLIP folder",
                                                0),
              0u);
    const PhylipPrograms recorded = findPhylipPrograms(std::nullopt, true, none);
    EXPECT_EQ(recorded.consense, phylip + "/bin/consense < yes.txt");
    EXPECT_EQ(recorded.folder, "");
    EXPECT_EQ(treedistLine(recorded, TREEDIST_LOCATION, TREEDIST_ANSWERS), "recorded treedist");
    fs::remove(work / "yes.txt");
    writeConsenseAnswers(recorded, CONSENSE_ANSWERS);  // set-up writes its own
    EXPECT_FALSE(fs::exists(work / "yes.txt"));
}

// A conda or source install puts consense and treedist in a folder on the
// PATH of any name; each is the first of its name there, after Debian's.
TEST(PhylipPrograms, ThePathAfterTheDebianFolder)
{
    TempFolder work;
    const InFolder in(work.path());
    const std::string none = (work / "none").string();
    const std::string tools = (work / "my tools").string();
    const std::string other = (work / "other").string();
    writeScript(work / "my tools" / "consense", "exit 0\n");
    writeScript(work / "other" / "treedist", "exit 0\n");
    writeScript(work / "other" / "consense", "exit 0\n");
    fs::create_directories(work / "plain");
    writeFile(work / "plain" / "treedist", "not a program\n");
    const std::string searchPath = (work / "plain").string() + ":" + tools + ":" + other;

    const PhylipPrograms found = findPhylipPrograms(std::nullopt, true, none, searchPath);
    EXPECT_EQ(found.consense, tools + "/consense < yes.txt");
    EXPECT_EQ(treedistLine(found, TREEDIST_LOCATION, TREEDIST_ANSWERS), other + "/treedist < treedistanswers.txt");
    EXPECT_EQ(found.note, "PHYLIP is not set up in this folder and not in /usr/lib/phylip; " + tools +
                              "/consense and " + other + "/treedist on the PATH are used");
    writeConsenseAnswers(found, CONSENSE_ANSWERS);
    EXPECT_EQ(readFile(work / "yes.txt"), "y\n");
    // Debian's folder, when it has both, comes first and says nothing.
    const std::string debian = fakePhylip(work);
    EXPECT_EQ(findPhylipPrograms(std::nullopt, true, debian, searchPath).note, "");
    // consense alone is not enough.
    EXPECT_NE(refusal(std::nullopt, true, none, tools).find("not both on the PATH (" + tools + ")"), std::string::npos);
}

} // namespace
} // namespace tessaly
