// Files that are valid but unusual, as editors and other programs write
// them: each format reads them as it reads the plain form.
#include "format/Formats.h"

#include "tests/format/ReadText.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using Sequences = std::vector<std::string>;

const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";

TEST(OddInput, AByteOrderMarkAtTheStartIsSkippedWithAWarningInEveryFormat)
{
    const struct {
        Format format;
        std::string text;
    } cases[] = {
        {Format::Tessaly, "4 2\na AC\nb AG\nc CC\nd GT\n"},
        {Format::Phylip, "4 2\na AC\nb AG\nc CC\nd GT\n"},
        {Format::PhylipInterleaved, "4 2\na A\nb A\nc C\nd G\nC\nG\nC\nT\n"},
        {Format::Fasta, ">a\nAC\n>b\nAG\n>c\nCC\n>d\nGT\n"},
        {Format::Nexus, "#NEXUS\nbegin data; dimensions ntax=4 nchar=2; format datatype=dna;\n"
                        "matrix a AC b AG c CC d GT;\nend;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatName(c.format));
        const DataFile plain = read(c.text, c.format);
        DataFile marked;
        ASSERT_NO_THROW(marked = read(BYTE_ORDER_MARK + c.text, c.format)) << refusal(BYTE_ORDER_MARK + c.text, c.format);
        ASSERT_EQ(marked.dataSets.size(), 1u);
        EXPECT_EQ(marked.dataSets[0].names, plain.dataSets[0].names);
        EXPECT_EQ(marked.dataSets[0].sequences, plain.dataSets[0].sequences);
        EXPECT_EQ(marked.warnings, (std::vector<std::string>{
                                       "data.txt: line 1 starts with a UTF-8 byte order mark, which is skipped"}));
    }
    // Refusals and the look at other formats count from after it.
    EXPECT_EQ(refusal(BYTE_ORDER_MARK + "four 2\n", Format::Tessaly),
              "data.txt: data set 1, line 1: the taxon count 'four' is not a whole number");
    std::istringstream nexus(BYTE_ORDER_MARK + "#NEXUS\nbegin data;\n");
    try {
        readData(nexus, "data.txt", Reading{});
        ADD_FAILURE() << "read a NEXUS file as today's format";
    } catch (const DataFileError& error) {
        EXPECT_NE(std::string(error.what()).find("; this looks like NEXUS;"), std::string::npos)
            << error.what();
    }
}

TEST(OddInput, APhylipFileOfZeroOneCharactersReadsItsDigitsAsSites)
{
    const std::string binary = "4 6\na 001101\nb 011101\nc 110000\nd 1100?0\n";
    DataFile file;
    ASSERT_NO_THROW(file = read(binary, Format::Phylip)) << refusal(binary, Format::Phylip);
    ASSERT_EQ(file.dataSets.size(), 1u);
    EXPECT_EQ(file.dataSets[0].sequences, (Sequences{"001101", "011101", "110000", "1100?0"}));
    ASSERT_EQ(file.warnings.size(), 1u);
    EXPECT_NE(file.warnings[0].find("; these look like 0/1 characters, not DNA;"), std::string::npos) << file.warnings[0];
    // Strict names, and pars' interleaved form.
    EXPECT_EQ(read("4 6\nalpha     001101\nbeta      011101\ngamma     110000\ndelta     110010\n", Format::Phylip)
                  .dataSets[0].sequences[3], "110010");
    EXPECT_EQ(read("4 6\na 001\nb 011\nc 110\nd 110\n101\n101\n000\n0?0\n", Format::Phylip).dataSets[0].sequences[3],
              "1100?0");
    // Under the DNA alphabet, the digit is what is refused.
    EXPECT_EQ(refusal(binary, Format::Phylip, Alphabet::Dna),
              "data.txt: data set 1, line 2: the character '0' at column 3 is not IUPAC DNA");
    // Digits beside DNA letters stay site numbers.
    EXPECT_EQ(read("4 6\na ACG\n  TAC 6\nb ACG\n  TAA 6\nc ACG\n  TCC 6\nd ACG\n  TTT 6\n", Format::Phylip)
                  .dataSets[0].sequences[0], "ACGTAC");
}

TEST(OddInput, NexusMatchcharSitesCountAsTheCharactersTheyStandFor)
{
    const DataFile file = read("#NEXUS\nbegin data; dimensions ntax=4 nchar=4; format datatype=dna matchchar=.;\n"
                               "matrix a ACNN b ..NN c .... d AC..;\nend;\n",
                               Format::Nexus);
    ASSERT_EQ(file.dataSets.size(), 1u);
    EXPECT_EQ(file.dataSets[0].characters.missing, 8u);
    ASSERT_EQ(file.warnings.size(), 1u);
    EXPECT_NE(file.warnings[0].find("the sequences hold 8 of N ? .;"), std::string::npos) << file.warnings[0];
}

// Commands that would leave sites or taxa out of what the MATRIX holds are
// not applied; a file that gives one is refused rather than compared whole.
TEST(OddInput, NexusCommandsThatLeaveSitesOutOrNameOtherTaxaAreRefused)
{
    const std::string matrix = "matrix a ACGT b ACGA c ACCA d TCCA;\nend;\n";
    const std::string data = "#NEXUS\nbegin data; dimensions ntax=4 nchar=4; format datatype=dna;\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {data + "eliminate 1-2;\n" + matrix,
         "data.txt: data set 1, line 3: ELIMINATE is not applied, and tessaly compares every site of the MATRIX: "
         "leave those sites out of the MATRIX and NCHAR, or remove the command"},
        {data + matrix + "begin assumptions; exset * unwanted = 3 4; end;\n",
         "data.txt: data set 2, line 5: EXSET * is not applied, and tessaly compares every site of the MATRIX: "
         "leave those sites out of the MATRIX and NCHAR, or remove the '*'"},
        {data + matrix + "begin assumptions; exset *unwanted = 3 4; end;\n",
         "data.txt: data set 2, line 5: EXSET * is not applied"},
        {"#NEXUS\nbegin taxa; dimensions ntax=4; taxlabels a b 'c c' e; end;\n"
         "begin characters; dimensions nchar=4; format datatype=dna;\nmatrix a ACGT b ACGA 'c c' ACCA d TCCA;\nend;\n",
         "data.txt: data set 1, line 4: the row of 'd' names no taxon of the TAXA block's TAXLABELS"},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.text, Format::Nexus);
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.text;
    }
    // An EXSET without '*' only defines a set; TAXLABELS that name the
    // rows' taxa, in any order, are what the rows say.
    EXPECT_EQ(read(data + matrix + "begin assumptions; exset unwanted = 3 4; end;\n", Format::Nexus).dataSets.size(), 1u);
    const DataFile labelled = read("#NEXUS\nbegin taxa; dimensions ntax=4; taxlabels d c b a; end;\n"
                                   "begin characters; dimensions nchar=4; format datatype=dna;\n" + matrix,
                                   Format::Nexus);
    ASSERT_EQ(labelled.dataSets.size(), 1u);
    EXPECT_EQ(labelled.dataSets[0].names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

} // namespace
} // namespace tessaly
