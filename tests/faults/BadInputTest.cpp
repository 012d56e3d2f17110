// Drives tessaly with bad data files, bad console answers and bad settings:
// each is refused with one line that says what is wrong and where, and the
// working folder is left as it was.
#include "tests/faults/FaultSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The prompts are compared byte for byte, with the space at the end and no line end. Piped answers
// are not echoed, so prompts follow each other directly in the expected output.
const std::string FILE_PROMPT = "Enter input data file name. ";
// The fault folder's first data set has five taxa: five trees.
const std::string MODE_QUESTION = "Compute all 5 trees for each data set? (y or n) ";
const std::string COUNT_PROMPT = "How many tree orderings (50, 100, 500, 1000, etc) would you like to use? ";

// A data set of n taxa named t0, t1, ... with 8 sites: 1 + n lines.
std::string goodSet(int n)
{
    // Neighbouring sequences differ in one or two sites. From the seventh taxon on they repeat,
    // which the reader does not mind.
    const char* sequences[] = {"ACGTACGT", "ACGTACGA", "ACGAACGA", "AGGAACGA", "AGGAACTA", "TGGAACTA"};
    // With one digit for n this line is four characters long, "4 8\n". The cases below rely on
    // that when they cut it off with substr(4) to put a bad header in its place.
    std::string text = std::to_string(n) + " 8\n";
    for (int i = 0; i < n; ++i)
        text += "t" + std::to_string(i) + " " + sequences[i % 6] + "\n";
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the same line end again and never finish.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Runs tessaly in the folder and expects status 1, exactly `message` on
// standard error, exactly `out` on standard output, and no file changed.
void expectRefusedAndFolderKept(const FaultFolder& folder, const std::string& answers, const Environment& environment,
                                const std::string& message, const std::string& out)
{
    // Taken after the test has written its data file and before the run, so that file counts as
    // part of the state to keep.
    const auto before = folderContents(folder.path());

    const ProgramResult result = folder.run(answers, environment);

    EXPECT_EQ(result.status, 1);
    // The whole list is compared, so an extra warning or a second message fails as well as a wrong
    // text.
    EXPECT_EQ(messageLines(result.err), std::vector<std::string>{message});
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(folderContents(folder.path()), before);
}

struct BadFile {
    // Names the case in the trace of a failure; it is not part of the input.
    std::string what;
    std::string text;
    std::string message;  // after "tessaly: xA_1: "
};

// The expected output is the file prompt alone, so a file has to be read and checked to its end
// before the mode question appears. The message is compared in full, with its data set and line.
TEST(BadDataFiles, AreRefusedBeforeAnythingIsAskedOrWritten)
{
    const std::string good = dataSet(5, 12, 1);
    // Lines count through the whole file and do not restart with a data set. Several cases hold a
    // header only, so a bad count must be refused before any taxon is read. The counts of eleven
    // and twenty digits exceed 32 bits and signed 64 bits, and the message must still show them as
    // written. Strings with NUL bytes are built with an explicit length, as a plain literal would
    // end at the first one. "\x7f" stands apart from "ELF" because a hex escape would take the E
    // as one more digit.
    std::vector<BadFile> files = {
        {"a taxon count that is no number", "five 12\n", "data set 1, line 1: the taxon count 'five' is not a whole number"},
        {"a taxon count that starts with a letter", "x4 8\n" + goodSet(4).substr(4),
         "data set 1, line 1: the taxon count 'x4' is not a whole number"},
        {"a negative taxon count", "-4 8\n" + goodSet(4).substr(4),
         "data set 1, line 1: the taxon count '-4' is not a whole number"},
        {"a negative taxon count in data set 2", good + "-5 12\n",
         "data set 2, line 7: the taxon count '-5' is not a whole number"},
        {"three taxa", dataSet(3, 12, 1), "data set 1, line 1: the taxon count 3 is less than 4: a quartet needs four taxa"},
        {"no taxa in data set 2", goodSet(4) + "0 8\n", "data set 2, line 6: the taxon count 0 is less than 4: a quartet needs four taxa"},
        {"478 taxa", "478 12\n", "data set 1, line 1: the taxon count 478 is more than the 477 taxa the quartet table can index"},
        {"a taxon count of eleven digits", "99999999999 8\n",
         "data set 1, line 1: the taxon count 99999999999 is more than the 477 taxa the quartet table can index"},
        {"a taxon count of twenty digits", "12345678901234567890 12\n",
         "data set 1, line 1: the taxon count 12345678901234567890 is more than the 477 taxa the quartet table can index"},
        {"a length that is no number", "4 twelve\n", "data set 1, line 1: the sequence length 'twelve' is not a whole number"},
        {"a length with a letter after it", "4 8a\n" + goodSet(4).substr(4),
         "data set 1, line 1: the sequence length '8a' is not a whole number"},
        {"a length with a decimal point, on a line of its own", "4\n8.0\n" + goodSet(4).substr(4),
         "data set 1, line 2: the sequence length '8.0' is not a whole number"},
        {"a file that ends before the length", good + "5", "data set 2, line 7: the file ends before the sequence length"},
        {"a file that ends before the length, after a line end", goodSet(4) + "5\n",
         "data set 2, line 6: the file ends before the sequence length"},
        {"a data set cut short", good + good.substr(0, good.rfind("t4 ")),
         "data set 2, line 11: the file ends after 4 of 5 taxa"},
        // A file cut short names its last line, not the one after its last line end.
        {"a data set cut short before a blank line", "4 8\nt0 ACGTACGT\nt1 ACGTACGA\n\n",
         "data set 1, line 3: the file ends after 2 of 4 taxa"},
        {"a data set of no taxa at all", "4 8\n", "data set 1, line 1: the file ends after 0 of 4 taxa"},
        {"a data set cut after a name", "4 8\nt0 ACGTACGT\nt1", "data set 1, line 3: the file ends after 1 of 4 taxa"},
        {"a duplicate name", good + dataSet(4, 12, 2, {"a", "b", "c", "b"}),
         "data set 2, line 11: the taxon name 'b' appears twice (lines 9 and 11)"},
        {"a duplicate name in data set 1", replaced(goodSet(5), "t3 ", "t1 "),
         "data set 1, line 5: the taxon name 't1' appears twice (lines 3 and 5)"},
        // The third data set is refused after two good ones: still nothing is written.
        {"a duplicate name in data set 3", goodSet(4) + goodSet(5) + replaced(goodSet(4), "t2 ", "t0 "),
         "data set 3, line 15: the taxon name 't0' appears twice (lines 13 and 15)"},
        // Line ends of CR LF count as one line end.
        {"a duplicate name with CR LF line ends",
         replaced(goodSet(4) + replaced(goodSet(4), "t2 ", "t0 "), "\n", "\r\n"),
         "data set 2, line 9: the taxon name 't0' appears twice (lines 7 and 9)"},
        {"a name with a parenthesis", dataSet(4, 12, 2, {"a", "b(1)", "c", "d"}),
         "data set 1, line 3: the taxon name 'b(1)' holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry"},
        {"a name with a quote", dataSet(4, 12, 2, {"a", "b", "c'", "d"}),
         "data set 1, line 4: the taxon name 'c'' holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry"},
        {"sequences of different lengths", "4 5\na ACGTA\nb ACGTA\nc ACGT\nd ACGTA\n",
         "data set 1, line 4: the sequence of 'c' has 4 sites instead of 5"},
        {"a sequence one site short", replaced(goodSet(5), "t3 AGGAACGA", "t3 AGGAACG"),
         "data set 1, line 5: the sequence of 't3' has 7 sites instead of 8"},
        {"a name with terminal control characters", dataSet(4, 12, 2, {"a", "b", "c", "\033[2J\033[H"}),
         "data set 1, line 5: the taxon name '\\x1b[2J\\x1b[H' holds one of ( ) , : ; [ ] ' \" that a Newick tree "
         "cannot carry"},
        {"a name with a control character", dataSet(4, 12, 2, {"a", "b\x01", "c", "d"}),
         "data set 1, line 3: the taxon name 'b\\x01' holds a control character (code 1), which a tree cannot carry"},
        {"a name with a NUL byte", dataSet(4, 12, 2, {"a", "b", std::string("c\0d", 3), "d"}),
         "data set 1, line 4: the taxon name 'c\\x00d' holds a control character (code 0), which a tree cannot carry"},
        {"a name with DEL", dataSet(4, 12, 2, {"a", "b", "c", "d\x7f"}),
         "data set 1, line 5: the taxon name 'd\\x7f' holds a control character (code 127), which a tree cannot "
         "carry"},
        {"control characters in a count", "\033[31m 12\n", "data set 1, line 1: the taxon count '\\x1b[31m' is not a whole number"},
        {"binary bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10),
         "data set 1, line 1: the taxon count '\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00' is not a whole number"},
    };
    for (const char breaker : std::string("(),:;[]'\"")) {
        const std::string name = std::string("t") + breaker + "x";
        // The space after t2 belongs to the searched text, so that just the name field is replaced
        // and stays separated from its sequence.
        files.push_back({"a name with " + std::string(1, breaker), replaced(goodSet(4), "t2 ", name + " "),
                         "data set 1, line 4: the taxon name '" + name +
                             "' holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry"});
    }
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.what);
        // A new folder for each case, so that no case can see files that another one left.
        FaultFolder folder;
        writeFile(folder / DATA_FILE, file.text);

        expectRefusedAndFolderKept(folder, ANSWERS, {}, "tessaly: " + DATA_FILE + ": " + file.message, FILE_PROMPT);
    }
}

TEST(BadDataFiles, OfOtherFormatsAreRefusedWithTheirLineAndATodaysFileSaysWhatItLooksLike)
{
    struct Case {
        // The value decides how the text is read, and so which error is met first.
        std::string format;  // TESSALY_FORMAT; empty: not set
        std::string text;
        std::string message;  // after "tessaly: xA_1: "
    };
    const Case cases[] = {
        {"", "4 4\nalpha AC\nbeta  AC\ngamma AC\ndelta AC\n      GT\n      GT\n      GT\n      GT\n",
         "data set 2, line 6: the taxon count 'GT' is not a whole number; this looks like interleaved PHYLIP; set "
         "TESSALY_FORMAT=phylip"},
        {"phylip", "4 4\nalpha AC\nbeta  AC\ngamma AC\ndelta AC\n      GT\n      GT\n      GT\n",
         "data set 1, line 8: the file ends within the sequences, after 2 of 4 sites of 'delta'"},
        {"fasta", ">a\nACGT\n>b\nACGT\n>c\nACG\n>d\nACGT\n", "data set 1, line 5: the sequence of 'c' has 3 sites instead of 4"},
        {"nexus", "#NEXUS\nbegin data; dimensions ntax=4 nchar=4; format datatype=dna; matrix\n"
                  "a ACGT\nb ACGT\nc ACGT\n;\nend;\n",
         "data set 1, line 2: the MATRIX holds 3 taxa, not the 4 of NTAX"},
        {"nexus", "#NEXUS\nbegin data; dimensions ntax=4 nchar=4; format datatype=dna; matrix\n"
                  "a ACGT\nb ACGT\nc ACGT\nc ACGT\n;\nend;\n",
         "data set 1, line 6: the taxon name 'c' appears twice (lines 5 and 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + ": " + c.text);
        FaultFolder folder;
        writeFile(folder / DATA_FILE, c.text);
        Environment environment;
        // The variable stays unset for the first case. Setting it to an empty text would be a
        // different input: for the seed and the thread count that is an error.
        if (!c.format.empty())
            environment.emplace_back("TESSALY_FORMAT", c.format);
        expectRefusedAndFolderKept(folder, ANSWERS, environment, "tessaly: " + DATA_FILE + ": " + c.message,
                                   FILE_PROMPT);
    }
}

struct EndOfInput {
    std::string what;
    std::string answers;
    // Shows how often each prompt was repeated.
    std::string out;      // the whole standard output
    std::string awaited;  // what the message says the run waited for
};

TEST(EndOfInput, AtAnyPromptEndsTheRunWithAMessageAndABadAnswerIsAskedAgain)
{
    const std::string countPrompts = FILE_PROMPT + MODE_QUESTION + COUNT_PROMPT;
    // Each refused answer brings its prompt once more, so a prompt appears one time more than
    // there are bad answers: "ten", "-5", "2.5" and "99999999999" give five count prompts, one of
    // them in countPrompts. A bad answer leaves nothing on standard error, since the message about
    // the end of input must stand there alone. /dev/zero never ends, so a run that tried to read
    // it whole would not come back.
    const EndOfInput cases[] = {
        {"no input at all", "", FILE_PROMPT, "the data file name"},
        {"a data file that is not there", "nosuch\n", FILE_PROMPT + FILE_PROMPT, "the data file name"},
        {"a folder as the data file", ".\n/\n", FILE_PROMPT + FILE_PROMPT + FILE_PROMPT, "the data file name"},
        {"a device as the data file", "/dev/zero\n/dev/null\n", FILE_PROMPT + FILE_PROMPT + FILE_PROMPT,
         "the data file name"},
        {"the end at the mode question", DATA_FILE + "\n", FILE_PROMPT + MODE_QUESTION,
         "the answer to the mode question"},
        {"the end at the count", DATA_FILE + "\nn\n", countPrompts, "the number of tree orderings"},
        {"a count that is no number", DATA_FILE + "\nn\nabc\n", countPrompts + COUNT_PROMPT,
         "the number of tree orderings"},
        {"counts that are no whole numbers", DATA_FILE + "\nn\nten\n-5\n2.5\n99999999999\n",
         countPrompts + COUNT_PROMPT + COUNT_PROMPT + COUNT_PROMPT + COUNT_PROMPT, "the number of tree orderings"},
    };
    for (const EndOfInput& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;

        expectRefusedAndFolderKept(folder, c.answers, {}, "tessaly: standard input ended while waiting for " + c.awaited,
                                   c.out);
    }
}

TEST(BadSettings, AMalformedEnvironmentVariableIsNamedWithItsValueBeforeAnythingIsAsked)
{
    // The common start of the messages; each case adds the refused value in quotes, and '' when it
    // is empty.
    const std::string seed = "tessaly: TESSALY_SEED must be a whole number from 0 to 4294967295, not ";
    const std::string threads = "tessaly: TESSALY_THREADS must be a whole number from 1 to 4096, not ";
    // The values lie just outside the limits: 4294967296 is one more than the largest seed, 0 one
    // less than the smallest thread count. "-1" must not wrap round to 4294967295, and "2x" must
    // not be read as 2. An empty value is set but malformed, so it does not count as unset.
    const struct {
        std::string variable;
        std::string value;
        std::string message;
    } cases[] = {
        {"TESSALY_SEED", "abc", seed + "'abc'"},
        {"TESSALY_SEED", "-1", seed + "'-1'"},
        {"TESSALY_SEED", "4294967296", seed + "'4294967296'"},
        {"TESSALY_SEED", "", seed + "''"},
        {"TESSALY_THREADS", "0", threads + "'0'"},
        {"TESSALY_THREADS", "2x", threads + "'2x'"},
        {"TESSALY_THREADS", "", threads + "''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + "=" + c.value);
        FaultFolder folder;

        // Nothing at all is expected on standard output, not even the file prompt: settings are
        // checked before the first question. The folder still holds good data and good answers, so
        // the setting alone can cause the refusal.
        expectRefusedAndFolderKept(folder, ANSWERS, {{c.variable, c.value}}, c.message, "");
    }
}

} // namespace
} // namespace tessaly::test
