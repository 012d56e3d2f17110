// What tessaly does with the layout of a data file; files it refuses are
// in the fault tests.
#include "tests/e2e/E2eSupport.h"

#include "format/DataFileWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

namespace tessaly::test {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(E2eDataFile, FileWithoutDataSetsAsksNothingAndHasNothingToEvaluate)
{
    for (const std::string text : {"", " \n\n\t\r\n"}) {
        TempFolder work;
        prepareWorkFolder(work, "xA_1", text, "((t0,t1),(t2,t3));\n");

        const ProgramResult run = runTessaly(work, "xA_1\ny\n");

        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, FILE_PROMPT);
        EXPECT_EQ(messageLines(run.err),
                  (std::vector<std::string>{"tessaly: warning: xA_1 holds no data set; only earlier consensus trees "
                                            "in outtree_xA_1 can be evaluated",
                                            "tessaly: there are no consensus trees to evaluate: outtree_xA_1 is missing"}));
        EXPECT_FALSE(fs::exists(work / "intree"));
    }
}

TEST(E2eDataFile, LayoutOfTheFileDoesNotMatter)
{
    const auto leaves = taxonNames(6);
    const std::string plain = dataFileText({caterpillarData(leaves, 500, 1), caterpillarData(leaves, 500, 2)});
    std::string loose = replaced(plain, " ", "\n\n\t");
    loose.pop_back();
    const std::string layouts[] = {
        plain,
        replaced(plain, "\n", "\r\n"),
        // Every token on one line.
        replaced(plain, "\n", " "),
        // Every token on a line of its own, with blank lines and tabs
        // between, and no line end at the end of the file.
        loose,
    };
    std::vector<std::map<std::string, std::string>> results;
    for (const std::string& text : layouts) {
        TempFolder work;
        prepareWorkFolder(work, "xA_1", text, caterpillarTree(leaves));
        keepConsenseInputs(work);
        const ProgramResult run = runTessaly(work, "xA_1\nn\n30\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        auto files = folderContents(work.path());
        files.erase("xA_1");
        files.erase("consenseLocation.txt");  // names the folder
        files.erase("Summary_xA_1");          // holds the time
        files.erase("Resume_xA_1");           // stamps the data file
        results.push_back(files);
    }
    for (std::size_t layout = 1; layout < results.size(); ++layout)
        EXPECT_EQ(results[layout], results[0]) << "layout " << layout;
}

TEST(E2eDataFile, EveryFormatGivesTheFilesOfTodaysFormat)
{
    const auto leaves = taxonNames(6);
    const std::vector<DataSet> sets = {caterpillarData(leaves, 400, 3), caterpillarData(leaves, 400, 4)};
    // The files of a run on the data sets written in `format`, read as the
    // dialogue reads it by TESSALY_FORMAT.
    auto filesOf = [&leaves](const std::vector<DataSet>& written, Format format, const char* name) {
        std::ostringstream text;
        DataSetWriter writer(text, format);
        for (const DataSet& set : written) {
            tessaly::DataSet held;
            held.names = set.names;
            held.sequences = set.sequences;
            writer.write(held);
        }
        TempFolder work;
        prepareWorkFolder(work, "xA_1", text.str(), caterpillarTree(leaves));
        keepConsenseInputs(work);
        const ProgramResult run = runTessaly(work, "xA_1\nn\n30\n", {{"TESSALY_FORMAT", name}});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(run.err, "") << name;
        auto files = folderContents(work.path());
        files.erase("xA_1");
        files.erase("consenseLocation.txt");  // names the folder
        files.erase("Summary_xA_1");          // holds the time and the format
        files.erase("Resume_xA_1");           // holds the data file's size and time
        return files;
    };
    const auto both = filesOf(sets, Format::Tessaly, "tessaly");
    EXPECT_EQ(filesOf(sets, Format::Phylip, "phylip"), both);
    EXPECT_EQ(filesOf(sets, Format::Phylip, "phylip-sequential"), both);
    EXPECT_EQ(filesOf(sets, Format::Nexus, "nexus"), both);
    // FASTA holds one data set per file.
    EXPECT_EQ(filesOf({sets[0]}, Format::Fasta, "fasta"), filesOf({sets[0]}, Format::Tessaly, "tessaly"));
}

TEST(E2eDataFile, TheDnaAlphabetReadsAmbiguityAsGapsAndCaseAsNone)
{
    const auto leaves = taxonNames(6);
    const DataSet plain = caterpillarData(leaves, 400, 5);
    // The same data sets with every seventh site of three taxa missing, as
    // '-' and as N ? . and ambiguity codes, and the second copy in lower case.
    DataSet gaps = plain;
    DataSet coded = plain;
    const std::string codes = "N?.RYSWKMBDHVn";
    for (std::size_t taxon = 0; taxon < 3; ++taxon) {
        for (std::size_t site = taxon; site < 400; site += 7) {
            gaps.sequences[taxon][site] = '-';
            coded.sequences[taxon][site] = codes[site % codes.size()];
        }
    }
    DataSet lower = coded;
    for (std::string& sequence : lower.sequences) {
        for (char& c : sequence)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto run = [&leaves](const DataSet& set, const char* alphabet, std::string& err) {
        TempFolder work;
        prepareWorkFolder(work, "xA_1", dataFileText({set, set}), caterpillarTree(leaves));
        const ProgramResult result = runTessaly(work, "xA_1\nn\n30\n", {{"TESSALY_ALPHABET", alphabet}});
        EXPECT_EQ(result.status, 0) << result.err;
        err = result.err;
        auto files = folderContents(work.path());
        files.erase("xA_1");
        files.erase("consenseLocation.txt");
        files.erase("Summary_xA_1");
        files.erase("Resume_xA_1");
        return files;
    };
    std::string err;
    const auto withGaps = run(gaps, "bytes", err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(run(coded, "dna", err), withGaps);
    EXPECT_EQ(err, "");
    EXPECT_EQ(run(lower, "dna", err), withGaps);
    // Under the bytes alphabet the codes are states of their own, and said
    // so once per data set.
    EXPECT_NE(run(coded, "bytes", err), withGaps);
    const auto lines = messageLines(err);
    ASSERT_EQ(lines.size(), 2u) << err;
    EXPECT_EQ(lines[0].rfind("tessaly: warning: xA_1: data set 1, line 1: besides A C G T -, the sequences hold ", 0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("tessaly: warning: xA_1: data set 2, line 8: ", 0), 0u) << lines[1];
}

} // namespace
} // namespace tessaly::test
