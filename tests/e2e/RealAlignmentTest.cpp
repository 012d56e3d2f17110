// tessaly on alignments as other programs write them, given with nothing
// but --data: the format and the alphabet are found from the content.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tessaly::test {
namespace {

// Names of PHYLIP's 10 characters, which its strict files may glue to
// their sequences.
const std::vector<std::string> LEAVES = {"Homo_sapie", "Pan_troglo", "Gorilla_go",
                                         "Pongo_pygm", "Hylobates_", "Macaca_mul"};

// The data set of every file: lower case and N in it, which only the DNA
// alphabet reads as DNA.
DataSet alignment()
{
    DataSet set = caterpillarData(LEAVES, 400, 7);
    for (std::size_t site = 0; site < 50; ++site)
        set.sequences[1][site] = static_cast<char>(set.sequences[1][site] + ('a' - 'A'));
    for (std::size_t site = 0; site < 400; site += 13)
        set.sequences[2][site] = 'N';
    return set;
}

// `sequence` from `from` on, `count` sites in blocks of ten.
std::string blocks(const std::string& sequence, std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t at = from; at < from + count && at < sequence.size(); at += 10)
        text += (text.empty() ? "" : " ") + sequence.substr(at, std::min<std::size_t>(10, from + count - at));
    return text;
}

struct Written {
    const char* what;
    const char* file;
    const char* format;  // the --format that reads it
    std::string text;
    std::string found;   // the note's description
};

std::vector<Written> writtenForms(const DataSet& set)
{
    const std::size_t n = set.names.size();
    const std::size_t m = set.sequences[0].size();
    const std::string header = std::to_string(n) + " " + std::to_string(m) + "\n";
    std::string strict = header;
    std::string interleaved = header;
    std::string wrapped = header;
    std::string fasta;
    std::string nexus = "#NEXUS\nbegin data;\n  dimensions ntax=" + std::to_string(n) + " nchar=" + std::to_string(m) +
                        ";\n  format datatype=dna missing=? gap=-;\n  matrix\n";
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& sequence = set.sequences[k];
        strict += set.names[k] + sequence + "\n";
        interleaved += set.names[k] + blocks(sequence, 0, 100) + "\n";
        // A first line of 50 sites, then lines of 60 whose first block
        // reads as a name before as many sites.
        wrapped += set.names[k] + " " + blocks(sequence, 0, 50) + "\n";
        for (std::size_t at = 50; at < m; at += 60)
            wrapped += blocks(sequence, at, 60) + "\n";
        fasta += ">" + set.names[k] + "\n";
        for (std::size_t at = 0; at < m; at += 60)
            fasta += sequence.substr(at, 60) + "\n";
        nexus += "    " + set.names[k] + " " + sequence + "\n";
    }
    for (std::size_t at = 100; at < m; at += 100) {
        interleaved += "\n";
        for (std::size_t k = 0; k < n; ++k)
            interleaved += std::string(10, ' ') + blocks(set.sequences[k], at, 100) + "\n";
    }
    nexus += "  ;\nend;\n";
    return {
        {"one line per taxon, which reads as today's format too", "primates.phy", "phylip", dataFileText({set}),
         "reads as sequential PHYLIP and as Tessaly's own format, which read it differently; it is read as the "
         "more specific sequential PHYLIP, of DNA; --format tessaly reads it the other way"},
        {"strict sequential", "strict.phy", "phylip", strict,
         "is read as sequential PHYLIP with names of 10 characters, of DNA; --format and --alphabet choose otherwise"},
        {"strict interleaved", "interleaved.phy", "phylip", interleaved,
         "is read as interleaved PHYLIP with names of 10 characters, of DNA; --format and --alphabet choose otherwise"},
        {"wrapped sequential", "wrapped.phy", "phylip", wrapped,
         "is read as sequential PHYLIP, of DNA; --format and --alphabet choose otherwise"},
        {"FASTA", "primates.fasta", "fasta", fasta, "is read as FASTA, of DNA; --format and --alphabet choose otherwise"},
        {"NEXUS", "primates.nex", "nexus", nexus, "is read as NEXUS, of DNA; --format and --alphabet choose otherwise"},
    };
}

struct RunFiles {
    ProgramResult run;
    std::string consensus;
    std::string support;
};

RunFiles runOn(const std::string& file, const std::string& text, const std::vector<std::string>& more = {})
{
    TempFolder work;
    writeFile(work / file, text);
    writeFile(work / "model.tree", caterpillarTree(LEAVES));
    std::vector<std::string> options = {"--data", file, "--orderings", "30", "--seed", "1", "--reference", "model.tree"};
    options.insert(options.end(), more.begin(), more.end());
    RunFiles files{runProgram(TESSALY_BIN, options, "", work.path()), "", ""};
    if (files.run.status == 0) {
        files.consensus = readFile(work / ("outtree_" + file));
        files.support = readFile(work / ("Support_" + file));
    }
    return files;
}

TEST(RealAlignments, EveryFormatGivenOnlyByDataGivesTheFilesOfItsFormatAndDna)
{
    for (const Written& written : writtenForms(alignment())) {
        SCOPED_TRACE(written.what);
        const RunFiles found = runOn(written.file, written.text);
        ASSERT_EQ(found.run.status, 0) << found.run.err;
        EXPECT_NE(found.run.err.find(std::string("tessaly: note: ") + written.file + " " + written.found + "\n"),
                  std::string::npos)
            << found.run.err;
        const RunFiles given = runOn(written.file, written.text, {"--format", written.format, "--alphabet", "dna"});
        ASSERT_EQ(given.run.status, 0) << given.run.err;
        EXPECT_EQ(found.consensus, given.consensus);
        EXPECT_EQ(found.support, given.support);
        // Its gzip, under the same name, gives the same files.
        const RunFiles packed = runOn(written.file, gzipped(written.text));
        ASSERT_EQ(packed.run.status, 0) << packed.run.err;
        EXPECT_EQ(packed.consensus, found.consensus);
        EXPECT_EQ(packed.support, found.support);
    }
    const RunFiles bzip2 = runOn("primates.phy.bz2", "BZh91AY&SY\x01\x02\x03");
    EXPECT_EQ(bzip2.run.status, 1);
    EXPECT_EQ(bzip2.run.err, "tessaly: primates.phy.bz2 is compressed with bzip2, which tessaly does not read: "
                             "decompress it first (bunzip2 -k primates.phy.bz2)\n");
}

// Without a reference tree the run infers and summarises, and compares
// nothing: trees, support and summary, no treedist and no report.
TEST(RealAlignments, WithoutAReferenceTheRunWritesTreesSupportAndSummary)
{
    const Written primates = writtenForms(alignment())[2];
    const std::string data = primates.file;
    const std::vector<std::string> run = {"--data", data, "--orderings", "30", "--seed", "1"};
    // The tree the name chooses (DD.tree) is not there; --no-reference
    // asks for none even where it is.
    for (const bool chosenThere : {false, true}) {
        SCOPED_TRACE(chosenThere ? "--no-reference" : "no tree chosen");
        TempFolder work;
        writeFile(work / data, primates.text);
        std::vector<std::string> options = run;
        if (chosenThere) {
            writeFile(work / "DD.tree", caterpillarTree(LEAVES));
            options.push_back("--no-reference");
        }
        const ProgramResult result = runProgram(TESSALY_BIN, options, "", work.path());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(linesOf(readFile(work / ("outtree_" + data))).size(), 1u);
        EXPECT_EQ(linesOf(readFile(work / ("Support_" + data))).size(), 1u);
        EXPECT_NE(readFile(work / ("Summary_" + data)).find("\"reference\": null"), std::string::npos);
        for (const std::string& absent : {"Average_" + data, "RESULTS_" + data, std::string("intree2")})
            EXPECT_FALSE(fs::exists(work / absent)) << absent;
        const std::string note = "tessaly: note: no reference tree: DD.tree, which the data file name " + data +
                                 " chooses, is not here, so the consensus trees are compared with none and no "
                                 "report is written; --reference TREE compares them\n";
        EXPECT_EQ(result.err.find(note) != std::string::npos, !chosenThere) << result.err;
        // The log holds the command line, the format read, each data set
        // and what stood on standard error, the closing line naming the
        // files written too.
        const std::string log = readFile(work / ("Log_" + data));
        for (const std::string& line :
             {"tessaly 0.9.0\ncommand: tessaly --data " + data + " --orderings 30 --seed 1",
              std::string("\nread as: phylip, alphabet dna\n"), std::string("\ndata set 1: 6 taxa, 400 sites, "),
              std::string("\nno report: no reference tree\n"),
              "\ntessaly: note: written: outtree_" + data + ", Support_" + data + ", Summary_" + data + ", Resume_" +
                  data + ", Log_" + data + ", phylip.log\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(result.err.find("tessaly: note: written: outtree_" + data), std::string::npos) << result.err;
    }
}

// A finished run's trees compared afterwards give the report that one run
// with the reference gives, without a table filled again.
TEST(RealAlignments, CompareGivesTheReportOfARunWithTheReference)
{
    const Written primates = writtenForms(alignment())[2];
    const std::string data = primates.file;
    const std::vector<std::string> run = {"--data", data, "--orderings", "30", "--seed", "1"};
    TempFolder once;
    writeFile(once / data, primates.text);
    writeFile(once / "model.tree", caterpillarTree(LEAVES));
    std::vector<std::string> withReference = run;
    withReference.insert(withReference.end(), {"--reference", "model.tree"});
    ASSERT_EQ(runProgram(TESSALY_BIN, withReference, "", once.path()).status, 0);

    TempFolder later;
    writeFile(later / data, primates.text);
    writeFile(later / "model.tree", caterpillarTree(LEAVES));
    ASSERT_EQ(runProgram(TESSALY_BIN, run, "", later.path()).status, 0);
    const std::string checkpoint = readFile(later / ("Resume_" + data));
    const ProgramResult compared =
        runProgram(TESSALY_BIN, {"--data", data, "--reference", "model.tree", "--compare"}, "", later.path());
    ASSERT_EQ(compared.status, 0) << compared.err;
    EXPECT_EQ(readFile(later / ("Average_" + data)), readFile(once / ("Average_" + data)));
    EXPECT_EQ(readFile(later / ("RESULTS_" + data)), readFile(once / ("RESULTS_" + data)));
    EXPECT_EQ(readFile(later / ("outtree_" + data)), readFile(once / ("outtree_" + data)));
    EXPECT_EQ(readFile(later / ("Resume_" + data)), checkpoint);
    const std::string summary = readFile(later / ("Summary_" + data));
    EXPECT_NE(summary.find("\"quartet_errors\": \"not counted: the trees were compared after the run, by "
                           "--compare\""),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("\"reference\": \"model.tree\""), std::string::npos) << summary;

    // Nothing to compare, or nothing to compare with.
    TempFolder empty;
    writeFile(empty / data, primates.text);
    writeFile(empty / "model.tree", caterpillarTree(LEAVES));
    const ProgramResult none =
        runProgram(TESSALY_BIN, {"--data", data, "--reference", "model.tree", "--compare"}, "", empty.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("tessaly: --compare: outtree_" + data + " holds no consensus trees to compare"),
              std::string::npos)
        << none.err;
    const ProgramResult noTree = runProgram(TESSALY_BIN, {"--data", data, "--compare"}, "", later.path());
    EXPECT_EQ(noTree.status, 1);
    EXPECT_NE(noTree.err.find("tessaly: --compare needs a reference tree: give --reference TREE"), std::string::npos)
        << noTree.err;
}

// Every file of a run in its --out folder: two runs on two files of one
// folder, at once, each into its own, give the files each gives alone.
TEST(RealAlignments, RunsIntoTheirOwnFoldersRunAtOnce)
{
    const std::vector<Written> forms = writtenForms(alignment());
    const Written& first = forms[1];
    const Written& second = forms[4];
    auto options = [](const Written& written, const std::string& out) {
        return std::vector<std::string>{"--data", written.file, "--orderings", "30", "--seed", "1", "--reference",
                                        "model.tree", "--out", out};
    };
    auto prepare = [&](const TempFolder& work) {
        writeFile(work / first.file, first.text);
        writeFile(work / second.file, second.text);
        writeFile(work / "model.tree", caterpillarTree(LEAVES));
    };
    TempFolder alone;
    prepare(alone);
    ASSERT_EQ(runProgram(TESSALY_BIN, options(first, "one"), "", alone.path()).status, 0);
    ASSERT_EQ(runProgram(TESSALY_BIN, options(second, "two"), "", alone.path()).status, 0);

    TempFolder together;
    prepare(together);
    ProgramResult results[2];
    std::thread other([&] { results[1] = runProgram(TESSALY_BIN, options(second, "two"), "", together.path()); });
    results[0] = runProgram(TESSALY_BIN, options(first, "one"), "", together.path());
    other.join();
    for (const ProgramResult& result : results)
        ASSERT_EQ(result.status, 0) << result.err;
    for (const char* folder : {"one", "two"}) {
        auto files = folderContents(together / folder);
        auto expected = folderContents(alone / folder);
        for (auto* contents : {&files, &expected}) {
            for (auto entry = contents->begin(); entry != contents->end();) {
                // The times, and the data file's time and checksum.
                const bool varies = entry->first.rfind("Summary_", 0) == 0 || entry->first.rfind("Resume_", 0) == 0 ||
                                    entry->first.rfind("Log_", 0) == 0;
                entry = varies ? contents->erase(entry) : std::next(entry);
            }
        }
        EXPECT_EQ(files, expected) << folder;
        EXPECT_TRUE(fs::exists(together / folder / ("Average_" + std::string(folder == std::string("one")
                                                                                  ? first.file
                                                                                  : second.file))));
    }
    // Nothing of the runs in the folder they were started in.
    EXPECT_EQ(std::distance(fs::directory_iterator(together.path()), fs::directory_iterator{}), 5);

    // --fresh works on the folder: the earlier files go aside there.
    const ProgramResult fresh = runProgram(TESSALY_BIN, [&] {
        auto again = options(first, "one");
        again.push_back("--fresh");
        return again;
    }(), "", together.path());
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_TRUE(fs::exists(together / "one" / ("outtree_" + std::string(first.file) + ".1")));
}

} // namespace
} // namespace tessaly::test
