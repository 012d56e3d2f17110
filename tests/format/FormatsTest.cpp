#include "format/Formats.h"

#include "tests/format/ReadText.h"

#include "format/DataFileWriter.h"

#include "common/Errors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using test::gzipped;

// CRs already in the text are not looked for, so the input has to use plain LF; a CR LF would come
// out as CR CR LF.
std::string crlf(std::string text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

using Names = std::vector<std::string>;
using Sequences = std::vector<std::string>;

// Two data sets of today's format, and the same data sets in each other
// format as other programs write them.
const std::string TESSALY = "4 12\n"
                            "alpha ACGTACGTACGT\n"
                            "beta ACGTACGTACGA\n"
                            "gamma_ray ACGTACG-ACGC\n"
                            "delta_ten_ ACGTACGTAC?G\n"
                            "4 3\n"
                            "alpha AAA\n"
                            "beta CCC\n"
                            "gamma_ray GGG\n"
                            "delta_ten_ TT-\n";

struct Case {
    const char* what;
    Format format;
    std::string text;
    int dataSets;  // the first this many of TESSALY's
};

// TESSALY must stay defined above, since the first entry copies it while the file's constants are
// set up in order. The name delta_ten_ fills all ten strict columns, so its sequence can start
// right after it. The 12 that ends the numbered continuation lines is the count of sites so far
// and must not reach the sequence. In the last text '.' repeats alpha's site, '*' is the gap and N
// is missing, so over alpha's GTACGT the piece .*...C becomes G-ACGC and ....NG becomes GTAC?G.
const Case SAME_AS_TESSALY[] = {
    {"today's format as relaxed PHYLIP", Format::Phylip, TESSALY, 2},
    {"strict names, one line per taxon, names glued", Format::Phylip,
     "  4   12\n"
     "alpha     ACGTACGTACGT\n"
     "beta      ACGTACGTACGA\n"
     "gamma_ray ACGTACG-ACGC\n"
     "delta_ten_ACGTACGTAC?G\n"
     "4 3\n"
     "alpha     AAA\n"
     "beta      CCC\n"
     "gamma_ray GGG\n"
     "delta_ten_TT-\n",
     2},
    {"seqboot's interleaved form, blocks of ten", Format::Phylip,
     "    4    12\n"
     "alpha      ACGTACGTAC\n"
     "beta       ACGTACGTAC\n"
     "gamma_ray  ACGTACG-AC\n"
     "delta_ten_ ACGTACGTAC\n"
     "\n"
     "           GT\n"
     "           GA\n"
     "           GC\n"
     "           ?G\n"
     "    4     3\n"
     "alpha      AAA\n"
     "beta       CCC\n"
     "gamma_ray  GGG\n"
     "delta_ten_ TT-\n",
     2},
    {"seqboot's sequential form, continuation lines indented and numbered", Format::Phylip,
     "4 12\n"
     "alpha      ACGTACG\n"
     "           TACGT 12\n"
     "beta       ACGTACG\n"
     "           TACGA 12\n"
     "gamma_ray  ACGTACG\n"
     "           -ACGC 12\n"
     "delta_ten_ ACGTACG\n"
     "           TAC?G 12\n",
     1},
    {"relaxed interleaved, forced", Format::PhylipInterleaved,
     "4 12\nalpha ACGTAC\nbeta ACGTAC\ngamma_ray ACGTAC\ndelta_ten_ ACGTAC\nGTACGT\nGTACGA\nG-ACGC\nGTAC?G\n", 1},
    {"relaxed sequential over two lines", Format::PhylipSequential,
     "4 12\nalpha ACGTAC\nGTACGT\nbeta ACGTAC\nGTACGA\ngamma_ray ACGTAC\nG-ACGC\ndelta_ten_ ACGTAC\nGTAC?G\n", 1},
    {"FASTA over lines of five", Format::Fasta,
     ";a comment\n>alpha\nACGTA\nCGTAC\nGT\n>beta\nACGTACGTACGA\n> gamma_ray \nACGTACG-ACGC\n\n>delta_ten_\nACGTACGTAC?G\n",
     1},
    {"NEXUS, two DATA blocks, comments, a TAXA block and another block between", Format::Nexus,
     "#NEXUS\n[written by hand]\nbegin taxa; dimensions ntax=4; taxlabels alpha beta gamma_ray delta_ten_; end;\n"
     "BEGIN DATA;\n  DIMENSIONS NTAX=4 NCHAR=12;\n  FORMAT DATATYPE=DNA MISSING=? GAP=-;\n  MATRIX\n"
     "  alpha       ACGTACGTACGT\n  beta        ACGTAC GTACGA [a comment]\n"
     "  'gamma ray'  ACGTACG-ACGC\n  delta_ten_  ACGTACGTAC?G\n  ;\nEND;\n"
     "begin trees; tree t = (a,(b,c),d); end;\n"
     "begin characters; dimensions nchar=3; format datatype=dna; matrix\n"
     "alpha AAA beta CCC gamma_ray GGG delta_ten_ TT-; end;\n",
     2},
    {"NEXUS interleaved with MATCHCHAR, other GAP and MISSING, quoted names", Format::Nexus,
     "#NEXUS\nBegin Data;\nDimensions ntax=4 nchar=12;\nFormat datatype=nucleotide matchchar=. gap=* missing=N "
     "interleave;\nMatrix\n"
     "alpha ACGTAC\nbeta ......\n'gamma ray' ...... \ndelta_ten_ ......\n\n"
     "alpha GTACGT\nbeta .....A\n'gamma ray' .*...C\ndelta_ten_ ....NG\n;\nEnd;\n",
     1},
};

TEST(Formats, EveryFormatGivesTheDataSetsOfTodaysFormat)
{
    const DataFile expected = read(TESSALY, Format::Tessaly);
    ASSERT_EQ(expected.dataSets.size(), 2u);
    for (const Case& c : SAME_AS_TESSALY) {
        // Each text is read twice, with LF and with CRLF; a CR left at a line end would show up in
        // a name or a sequence.
        for (const std::string& text : {c.text, crlf(c.text)}) {
            SCOPED_TRACE(std::string(c.what) + (text == c.text ? "" : ", CRLF"));
            DataFile file;
            ASSERT_NO_THROW(file = read(text, c.format)) << refusal(text, c.format);
            ASSERT_EQ(file.dataSets.size(), static_cast<std::size_t>(c.dataSets));
            for (int k = 0; k < c.dataSets; ++k) {
                EXPECT_EQ(file.dataSets[k].number, k + 1);
                EXPECT_EQ(file.dataSets[k].names, expected.dataSets[k].names);
                EXPECT_EQ(file.dataSets[k].sequences, expected.dataSets[k].sequences);
            }
        }
    }
}

TEST(Formats, AGzipFileReadsAsItsTextWithTheSameMessages)
{
    for (const Case& c : SAME_AS_TESSALY) {
        SCOPED_TRACE(c.what);
        const DataFile plain = read(c.text, c.format);
        // One member, and the text cut in two members one after the other.
        const std::size_t half = c.text.size() / 2;
        for (const std::string& packed :
             {gzipped(c.text), gzipped(c.text.substr(0, half)) + gzipped(c.text.substr(half))}) {
            const DataFile file = read(packed, c.format);
            ASSERT_EQ(file.dataSets.size(), plain.dataSets.size());
            for (std::size_t k = 0; k < plain.dataSets.size(); ++k) {
                EXPECT_EQ(file.dataSets[k].names, plain.dataSets[k].names);
                EXPECT_EQ(file.dataSets[k].sequences, plain.dataSets[k].sequences);
            }
            EXPECT_EQ(file.warnings, plain.warnings);
        }
    }
    const std::string bad = "4 4\nalpha AC\nbeta  AC\ngamma AC\ndelta AC\n      GT\n      GT\n      GT\n      GT\n";
    for (const std::optional<Format> format : {std::optional<Format>(), std::optional<Format>(Format::Nexus)})
        EXPECT_EQ(refusal(gzipped(bad), format), refusal(bad, format));

    EXPECT_EQ(refusal("BZh91AY&SY\x01\x02", std::nullopt),
              "data.txt is compressed with bzip2, which tessaly does not read: decompress it first (bunzip2 -k "
              "data.txt)");
    EXPECT_EQ(refusal(std::string("\xfd" "7zXZ\0\0", 8), Format::Phylip),
              "data.txt is compressed with xz, which tessaly does not read: decompress it first (unxz -k data.txt)");
    const std::string packed = gzipped(TESSALY);
    EXPECT_EQ(refusal(packed.substr(0, packed.size() - 6), std::nullopt),
              "data.txt: the gzip data are cut short after byte " + std::to_string(packed.size() - 6) +
                  "; gzip -t data.txt tells more");
    std::string damaged = packed;
    damaged[damaged.size() / 2] ^= 0x55;
    EXPECT_NE(refusal(damaged, std::nullopt).find("data.txt: the gzip data are damaged before byte "), std::string::npos)
        << refusal(damaged, std::nullopt);
    // "BZh" without its block size is text, read as such.
    EXPECT_EQ(refusal("BZh x\n", std::nullopt), "data.txt: data set 1, line 1: the taxon count 'BZh' is not a whole number");
}

DataFile found(const std::string& text)
{
    std::istringstream in(text);
    Reading reading;
    reading.format = Format::Auto;
    return readData(in, "data.txt", reading);
}

std::string refusalFound(const std::string& text)
{
    try {
        found(text);
    } catch (const DataFileError& error) {
        return error.what();
    }
    return "";
}

TEST(Formats, AutoFindsTheFormatAndReadsItsCharactersAsTheFormatMeansThem)
{
    for (const Case& c : SAME_AS_TESSALY) {
        // Forced layouts aside, each file gives today's data sets.
        if (c.format == Format::PhylipInterleaved || c.format == Format::PhylipSequential)
            continue;
        SCOPED_TRACE(c.what);
        const DataFile file = found(c.text);
        const DataFile given = read(c.text, c.format, Alphabet::Dna);
        ASSERT_EQ(file.dataSets.size(), given.dataSets.size());
        for (std::size_t k = 0; k < file.dataSets.size(); ++k)
            EXPECT_EQ(file.dataSets[k].sequences, given.dataSets[k].sequences);
        // Today's text holds a '?', which the two formats read differently.
        EXPECT_EQ(file.format, c.format);
        EXPECT_EQ(file.alphabet, Alphabet::Dna);
        EXPECT_EQ(file.notes.size(), 1u);
    }
    // Read alike, it stays today's, of bytes, without a word.
    const DataFile alike = found("4 4\na ACGT\nb ACGA\nc AGGT\nd ACTT\n");
    EXPECT_EQ(alike.format, Format::Tessaly);
    EXPECT_EQ(alike.alphabet, Alphabet::Bytes);
    EXPECT_TRUE(alike.notes.empty());
    // Lower case makes the two readings differ: PHYLIP, of DNA, with a note.
    const DataFile lower = found("4 4\na acgt\nb ACGA\nc AGGT\nd ACTT\n");
    EXPECT_EQ(lower.format, Format::Phylip);
    EXPECT_EQ(lower.dataSets[0].sequences[0], "ACGT");
    EXPECT_EQ(lower.notes, (std::vector<std::string>{
                               "data.txt reads as sequential PHYLIP and as Tessaly's own format, which read it "
                               "differently; it is read as the more specific sequential PHYLIP, of DNA; --format "
                               "tessaly reads it the other way"}));
    // Only today's format reads names and sequences on lines of their own.
    const DataFile todays = found("4 4\na\nACGT\nb\nACGA\nc\nAGGT\nd\nACTT\n");
    EXPECT_EQ(todays.format, Format::Tessaly);
    EXPECT_TRUE(todays.notes.empty());
    // A file neither reads gets the refusal of the reading that came further.
    EXPECT_EQ(refusalFound("4 4\na ACGT\nb ACGA\nc AGGT\nd ACTT\n4 4\na ACGT\n"),
              "data.txt: data set 2, line 7: the file ends after 1 of 4 taxa");
}

TEST(Formats, StrictNamesMayHoldBlanksWhichBecomeUnderscores)
{
    // Taken by words, the first line would give the name Homo and ten characters for five sites,
    // so the name has to be cut after column ten. Trailing blanks go, as in Gorilla, inner ones
    // become underscores, and the blank in ACG TG is dropped.
    const DataFile file = read("4 5\nHomo sapieACGTA\nPan troglo ACGTT\nGorilla   ACGTC\nPongo pygmACG TG\n",
                               Format::Phylip);
    ASSERT_EQ(file.dataSets.size(), 1u);
    EXPECT_EQ(file.dataSets[0].names, (Names{"Homo_sapie", "Pan_troglo", "Gorilla", "Pongo_pygm"}));
    EXPECT_EQ(file.dataSets[0].sequences, (Sequences{"ACGTA", "ACGTT", "ACGTC", "ACGTG"}));
}

// Files that read one way in their first lines and only another way as a
// whole: the other reading is tried where the first fails.
TEST(Formats, PhylipNamesAndLayoutAreDecidedByTheWholeDataSet)
{
    struct Case {
        const char* what;
        std::string text;
        Names names;
        std::string firstSequence;
    };
    const std::string block = "ACGTACGTAC";
    const Case cases[] = {
        {"strict interleaved, names of 10 followed at once by blocks of 10",
         "4 30\n"
         "alpha_ten_" + block + " " + block + "\nbeta_ten__" + block + " " + block + "\n"
         "gamma_ten_" + block + " " + block + "\ndelta_ten_" + block + " " + block + "\n\n" +
             block + "\n" + block + "\n" + block + "\n" + block + "\n",
         {"alpha_ten_", "beta_ten__", "gamma_ten_", "delta_ten_"}, block + block + block},
        {"relaxed interleaved whose first two names have 10 characters",
         "4 8\nabcdefghij ACGT\nklmnopqrst ACGT\nlonger_name_x ACGA\nu ACGG\nACGT\nACGT\nACGT\nACGT\n",
         {"abcdefghij", "klmnopqrst", "longer_name_x", "u"}, "ACGTACGT"},
        {"relaxed sequential, an 11-character name and a last line of one site",
         "4 21\nabcdefghijk " + block + "\n" + block + "\nA\nb " + block + "\n" + block + "\nC\n"
         "c " + block + "\n" + block + "\nG\nd " + block + "\n" + block + "\nT\n",
         {"abcdefghijk", "b", "c", "d"}, block + block + "A"},
        {"wrapped sequential whose second line reads as a name line of as many sites",
         "4 50\nalpha     " + block + " " + block + "\n" + block + " " + block + " " + block + "\n"
         "beta      " + block + " " + block + "\n" + block + " " + block + " " + block + "\n"
         "gamma     " + block + " " + block + "\n" + block + " " + block + " " + block + "\n"
         "delta     " + block + " " + block + "\n" + block + " " + block + " " + block + "\n",
         {"alpha", "beta", "gamma", "delta"}, block + block + block + block + block},
    };
    for (const Case& c : cases) {
        for (const Alphabet alphabet : {Alphabet::Bytes, Alphabet::Dna}) {
            SCOPED_TRACE(std::string(c.what) + (alphabet == Alphabet::Dna ? ", dna" : ""));
            const std::string refused = refusal(c.text, Format::Phylip, alphabet);
            EXPECT_EQ(refused, "");
            if (!refused.empty())
                continue;
            const DataFile file = read(c.text, Format::Phylip, alphabet);
            ASSERT_EQ(file.dataSets.size(), 1u);
            EXPECT_EQ(file.dataSets[0].names, c.names);
            EXPECT_EQ(file.dataSets[0].sequences[0], c.firstSequence);
        }
    }
    // A file that fails both ways names both readings, the other with the
    // format that forces it.
    const std::string shortWrapped = "4 50\nalpha     " + block + " " + block + "\n" + block + " " + block + " " +
                                     block + "\nbeta      " + block + " " + block + "\n" + block + " " + block +
                                     " " + block + "\ngamma     " + block + "\n";
    EXPECT_EQ(refusal(shortWrapped, Format::Phylip),
              "data.txt: data set 1, line 5: the taxon name 'ACGTACGTAC' appears twice (lines 3 and 5) (read as "
              "interleaved PHYLIP); read as sequential PHYLIP (--format phylip-sequential), line 6: the file ends "
              "within the sequence of 'gamma', after 10 of 50 sites");
}

TEST(Formats, BadFilesAreRefusedWithTheirFileDataSetAndLine)
{
    struct Bad {
        Format format;
        std::string text;
        std::string message;
    };
    const std::string good = "4 2\na AC\nb AC\nc AC\nd AC\n";
    // The line in a message depends on the fault. A file that ends early is reported on its last
    // line, FASTA's unequal length on the line of the '>' name, and a MATRIX short of taxa on the
    // line of the word MATRIX, not of its rows. Columns count from 1, so the '.' in 'a .C' is at
    // 3.
    const Bad cases[] = {
        {Format::Phylip, good + "4 x\n", "data.txt: data set 2, line 6: the sequence length 'x' is not a whole number"},
        {Format::Phylip, good + "4\n", "data.txt: data set 2, line 6: the header line ends before the sequence length"},
        {Format::Phylip, "3 2\na AC\nb AC\nc AC\n",
         "data.txt: data set 1, line 1: the taxon count 3 is less than 4: a quartet needs four taxa"},
        {Format::Phylip, "4 2\na AC\nb AC\nc AC\n", "data.txt: data set 1, line 4: the file ends after 3 of 4 taxa"},
        {Format::Phylip, "4 2\na AC\nb ACG\nc AC\nd AC\n",
         "data.txt: data set 1, line 3: the sequence of 'b' reaches 3 sites on this line, more than the 2 of the header"},
        {Format::Phylip, "4 2\na AC\na AC\nc AC\nd AC\n",
         "data.txt: data set 1, line 3: the taxon name 'a' appears twice (lines 2 and 3)"},
        {Format::Phylip, "4 2\na:b AC\nb AC\nc AC\nd AC\n",
         "data.txt: data set 1, line 2: the taxon name 'a:b' holds one of ( ) , : ; [ ] ' \" that a Newick tree"},
        {Format::PhylipInterleaved, "4 4\na AC\nb AC\nc AC\nd AC\nAC\nAC\nAC\n",
         "data.txt: data set 1, line 8: the file ends within the sequences, after 2 of 4 sites of 'd'"},
        {Format::Fasta, "ACGT\n>a\nAC\n", "data.txt: data set 1, line 1: the line 'ACGT' comes before the first '>'"},
        {Format::Fasta, ">a\nAC\n>b\nACG\n>c\nAC\n>d\nAC\n",
         "data.txt: data set 1, line 3: the sequence of 'b' has 3 sites instead of 2"},
        {Format::Fasta, ">a\nAC\n>b\nAC\n>c\nAC\n", "data.txt: data set 1, line 6: 3 taxa are fewer than 4"},
        {Format::Fasta, ">a\n>b\n>c\n>d\n", "data.txt: data set 1, line 1: the sequence of 'a' has no site"},
        {Format::Nexus, "begin data;", "data.txt: data set 1, line 1: a NEXUS file starts with #NEXUS, not 'begin'"},
        {Format::Nexus, "#NEXUS\nbegin data; dimensions ntax=4 nchar=2; format datatype=dna; matrix\na AC b AC c AC;\nend;",
         "data.txt: data set 1, line 2: the MATRIX holds 3 taxa, not the 4 of NTAX"},
        {Format::Nexus, "#NEXUS\nbegin data; dimensions ntax=4 nchar=2; format datatype=dna; matrix\na AC\nb A",
         "data.txt: data set 1, line 4: the file ends within the MATRIX"},
        {Format::Nexus, "#NEXUS\nbegin data; dimensions ntax=4 nchar=2; format datatype=dna matchchar=.;\nmatrix\n"
                        "a .C b AC c AC d AC;\nend;",
         "data.txt: data set 1, line 4: the character '.' at column 3 stands for the first taxon's site"},
        {Format::Nexus, "#NEXUS\n[never closed\nbegin data;", "data.txt: data set 1, line 2: the comment that starts"},
    };
    for (const Bad& c : cases) {
        const std::string message = refusal(c.text, c.format);
        // Only the start is compared, so an entry may leave out the rest of a long message. A text
        // that was accepted gives an empty string here and fails.
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.text;
    }
}

TEST(Formats, AFileThatFailsTodaysFormatSaysWhichFormatItLooksLike)
{
    struct Look {
        std::string text;
        std::string ending;
    };
    // The last two texts are not whole files of the format they are said to resemble: one has a
    // single taxon, the other an unfinished block. The suggestion therefore does not require that
    // the named format could read the file. Lower case #nexus is recognised too.
    const Look cases[] = {
        {"4 4\nalpha AC\nbeta  AC\ngamma AC\ndelta AC\n      GT\n      GT\n      GT\n      GT\n",
         "; this looks like interleaved PHYLIP; give --format phylip"},
        {"4 4\nHomo sapieACGT\nPan troglo ACGT\nGorilla   ACGT\nPongo pygmACGT\n",
         "; this looks like sequential PHYLIP with names of 10 characters; give --format phylip"},
        {">a\nACGT\n", "; this looks like FASTA; give --format fasta"},
        {"#nexus\nbegin data;\n", "; this looks like NEXUS; give --format nexus"},
    };
    for (const Look& c : cases) {
        const std::string message = refusal(c.text, std::nullopt);
        // Without this the subtraction below could wrap around in its unsigned type, and substr
        // would throw instead of showing the message.
        ASSERT_GE(message.size(), c.ending.size()) << message;
        EXPECT_EQ(message.substr(message.size() - c.ending.size()), c.ending) << message;
    }
    // Chosen formats, and files bad in every format, say nothing more.
    EXPECT_EQ(refusal(">a\nACGT\n", Format::Tessaly),
              "data.txt: data set 1, line 1: the taxon count '>a' is not a whole number");
    EXPECT_EQ(refusal("4 2\na AC\nb AC\nc AC\n", std::nullopt), "data.txt: data set 1, line 4: the file ends after 3 of 4 taxa");
    // A character the alphabet refuses is no sign of another format, though
    // a file of one line per taxon also reads as sequential PHYLIP.
    EXPECT_EQ(refusal("4 2\na AC\nb AE\nc AC\nd AC\n", std::nullopt, Alphabet::Dna),
              "data.txt: data set 1, line 3: the character 'E' at column 4 is not IUPAC DNA");
    // Nor does the refusal of the caller's check (the memory budget).
    std::istringstream in("4 2\na AC\nb AC\nc AC\nd AC\n");
    // The text itself is valid and only the check throws. EXPECT_THROW would not show whether the
    // message arrived unchanged, hence the catch; ADD_FAILURE covers a refusal that was swallowed.
    try {
        readData(in, "data.txt", Reading{}, [](const DataSet&) { throw DataFileError("data.txt: refused"); });
        ADD_FAILURE() << "the check's refusal did not come through";
    } catch (const DataFileError& error) {
        EXPECT_STREQ(error.what(), "data.txt: refused");
    }
}

TEST(Formats, TheBytesAlphabetKeepsEveryByteAndCountsWhatIsNotACGT)
{
    const DataFile file = read("4 6\na ACGTNN\nb acgt?.\nc ACGURY\nd ACGTEQ\n", Format::Tessaly);
    ASSERT_EQ(file.dataSets.size(), 1u);
    EXPECT_EQ(file.dataSets[0].sequences, (Sequences{"ACGTNN", "acgt?.", "ACGURY", "ACGTEQ"}));
    // The 24 bytes fall into one class each: acgt gives 4 lower case, U is one, NN and ?. are four
    // missing, R and Y two ambiguity codes, E and Q two other letters. The remaining 11, plain A C
    // G T, are in none of these counts.
    const CharacterCounts& counts = file.dataSets[0].characters;
    EXPECT_EQ(counts.lowerCase, 4u);
    EXPECT_EQ(counts.u, 1u);
    EXPECT_EQ(counts.missing, 4u);
    EXPECT_EQ(counts.ambiguity, 2u);
    EXPECT_EQ(counts.otherLetters, 2u);
    EXPECT_FALSE(counts.looksLikeProtein);
    ASSERT_EQ(file.warnings.size(), 1u);
    EXPECT_EQ(file.warnings[0], "data.txt: data set 1, line 1: besides A C G T -, the sequences hold 4 lower case, "
                                "1 U, 4 of N ? ., 2 other IUPAC codes, 2 other letters; each byte but - is "
                                "compared as a state of its own (--alphabet dna reads IUPAC DNA)");
    // Only A C G T -: no word.
    EXPECT_TRUE(read("4 2\na AC\nb G-\nc TT\nd AA\n", Format::Tessaly).warnings.empty());

    const DataFile protein = read("4 6\na MKVLAA\nb MKVLEA\nc MRVLAA\nd MKILAA\n", Format::Tessaly);
    ASSERT_EQ(protein.warnings.size(), 1u);
    EXPECT_NE(protein.warnings[0].find("; the letters look like protein, not DNA;"), std::string::npos);
    const DataFile binary = read("4 4\na 0101\nb 0111\nc 1100\nd 00-1\n", Format::Tessaly);
    ASSERT_EQ(binary.warnings.size(), 1u);
    EXPECT_NE(binary.warnings[0].find("; these look like 0/1 characters, not DNA;"), std::string::npos);
}

TEST(Formats, TheDnaAlphabetFoldsCaseAndReadsAmbiguityAsMissing)
{
    // Row b shows the folding: Uu becomes TT, and N n ? . R Y become six gaps. Row c is made of
    // ambiguity codes alone and keeps no readable site, which is still accepted without a warning.
    const DataFile file = read("4 8\na ACGTacgt\nb UuNn?.RY\nc SWKMBDHV\nd ACGT-ACG\n", Format::Tessaly, Alphabet::Dna);
    ASSERT_EQ(file.dataSets.size(), 1u);
    EXPECT_EQ(file.dataSets[0].sequences, (Sequences{"ACGTACGT", "TT------", "--------", "ACGT-ACG"}));
    EXPECT_TRUE(file.warnings.empty());
    // Columns are those of the file's line, not of the sequence: E is the third site but, after
    // the name and two blanks, the sixth character.
    EXPECT_EQ(refusal("4 4\na ACGT\nb ACGT\nc  ACEG\nd ACGT\n", Format::Tessaly, Alphabet::Dna),
              "data.txt: data set 1, line 4: the character 'E' at column 6 is not IUPAC DNA");
    EXPECT_EQ(refusal("4 12\nalpha     ACGTA CGTAC\n          GT\nb ACGTACGTACGT\nc ACGTACGTACGT\nd ACGTACGTAC*T\n",
                      Format::Phylip, Alphabet::Dna),
              "data.txt: data set 1, line 6: the character '*' at column 13 is not IUPAC DNA");
}

TEST(Formats, TheWritersGiveTheDataSetsTheReadersRead)
{
    // Only names and sequences are filled in; the writers must need no more. The names strain the
    // formats: ten_chars_ fills a strict name column, a.b-c*d has punctuation, and the first name
    // of the second set has 22 characters.
    DataSet first;
    first.names = {"t1", "ten_chars_", "a.b-c*d", "x"};
    first.sequences = {"ACGT-ACGTA", "ACGTTACG?A", "AAGTTACGTA", "ACNTTACGTC"};
    DataSet second = first;
    second.names = {"a_name_longer_than_ten", "b", "c", "d"};
    for (const Format format : {Format::Tessaly, Format::Phylip, Format::Fasta, Format::Nexus}) {
        SCOPED_TRACE(formatName(format));
        // FASTA gets one data set because nothing in it marks where a second one would begin.
        const std::vector<DataSet> sets =
            format == Format::Fasta ? std::vector<DataSet>{first} : std::vector<DataSet>{first, second};
        std::ostringstream text;
        // The text is taken while the writer still exists and without a closing call, so write()
        // has to leave complete files behind by itself.
        DataSetWriter writer(text, format);
        for (const DataSet& set : sets)
            writer.write(set);
        const DataFile file = read(text.str(), format);
        ASSERT_EQ(file.dataSets.size(), sets.size()) << text.str();
        for (std::size_t k = 0; k < sets.size(); ++k) {
            EXPECT_EQ(file.dataSets[k].names, sets[k].names);
            EXPECT_EQ(file.dataSets[k].sequences, sets[k].sequences);
        }
        // What the simulator counts on for the disk: exact for today's
        // format, at most for the others.
        double bound = 0;
        // Asked per data set because the size depends on the names, which are longer in the
        // second. The 10 has to match the ten sites of the sequences above.
        for (const DataSet& set : sets)
            bound += DataSetWriter::bytesFor(format, set.names, 10, 1);
        if (format == Format::Tessaly) {
            EXPECT_EQ(static_cast<double>(text.str().size()), bound);
        }
        EXPECT_LE(static_cast<double>(text.str().size()), bound);
    }
}

TEST(Formats, NamesAreTheFormatsOwn)
{
    // Names have to survive the way to a Format and back, so a new entry in formatNames() needs
    // formatNamed() and formatName() to agree on it.
    for (const std::string& name : formatNames())
        EXPECT_EQ(formatName(*formatNamed(name)), name);
    // Lookup is by exact case: dna is found, while Phylip and DNA give an empty result.
    EXPECT_FALSE(formatNamed("Phylip"));
    EXPECT_EQ(alphabetNamed("dna"), Alphabet::Dna);
    EXPECT_FALSE(alphabetNamed("DNA"));
}

} // namespace
} // namespace tessaly
