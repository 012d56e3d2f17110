// Drives tessaly with bad data files, bad console answers and bad settings:
// each is refused with one line that says what is wrong and where.
#include "tests/faults/FaultSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

struct BadFile {
    std::string what;
    std::string text;
    std::string message;  // after "tessaly: xA_1: "
};

TEST(BadDataFiles, AreRefusedBeforeAnythingIsAskedOrWritten)
{
    const std::string good = dataSet(5, 12, 1);
    const BadFile files[] = {
        {"a taxon count that is no number", "five 12\n", "data set 1, line 1: the taxon count 'five' is not a whole number"},
        {"a negative taxon count", good + "-5 12\n", "data set 2, line 7: the taxon count '-5' is not a whole number"},
        {"three taxa", dataSet(3, 12, 1), "data set 1, line 1: the taxon count 3 is less than 4"},
        {"478 taxa", "478 12\n", "data set 1, line 1: the taxon count 478 is more than the 477 taxa"},
        {"a taxon count of twenty digits", "12345678901234567890 12\n",
         "data set 1, line 1: the taxon count 12345678901234567890 is more than the 477 taxa"},
        {"a length that is no number", "4 twelve\n", "data set 1, line 1: the sequence length 'twelve' is not a whole number"},
        {"a file that ends before the length", good + "5", "data set 2, line 7: the file ends before the sequence length"},
        {"a data set cut short", good + good.substr(0, good.rfind("t4 ")),
         "data set 2, line 11: the file ends after 4 of 5 taxa"},
        {"a duplicate name", good + dataSet(4, 12, 2, {"a", "b", "c", "b"}),
         "data set 2, line 11: the taxon name 'b' appears twice (lines 9 and 11)"},
        {"a name with a parenthesis", dataSet(4, 12, 2, {"a", "b(1)", "c", "d"}),
         "data set 1, line 3: the taxon name 'b(1)' holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry"},
        {"a name with a quote", dataSet(4, 12, 2, {"a", "b", "c'", "d"}), "data set 1, line 4: the taxon name 'c''"},
        {"sequences of different lengths", "4 5\na ACGTA\nb ACGTA\nc ACGT\nd ACGTA\n",
         "data set 1, line 4: the sequence of 'c' has 4 sites instead of 5"},
        {"a name with terminal control characters", dataSet(4, 12, 2, {"a", "b", "c", "\033[2J\033[H"}),
         "data set 1, line 5: the taxon name '\\x1b[2J\\x1b[H' holds one of"},
        {"control characters in a count", "\033[31m 12\n", "data set 1, line 1: the taxon count '\\x1b[31m' is not a whole number"},
        {"binary bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10),
         "data set 1, line 1: the taxon count '\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00' is not a whole number"},
    };
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.what);
        FaultFolder folder;
        writeFile(folder / DATA_FILE, file.text);

        const ProgramResult result = expectRefused(folder, "tessaly: " + DATA_FILE + ": " + file.message);

        EXPECT_EQ(result.out, "Enter input data file name. ");
        EXPECT_FALSE(fs::exists(folder / "intree"));
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
    }
}

struct BadAnswers {
    std::string what;
    std::string answers;
    std::string message;  // after "tessaly: "
    int prompts;          // how often the last question was asked
    std::string prompt;
};

TEST(BadAnswers, EndOfInputAtAnyPromptEndsTheRunAndABadAnswerIsAskedAgain)
{
    const std::string namePrompt = "Enter input data file name. ";
    const std::string countPrompt = "How many tree orderings";
    const BadAnswers cases[] = {
        {"no input at all", "", "standard input ended while waiting for the data file name", 1, namePrompt},
        {"a data file that is not there", "nosuch\n", "standard input ended while waiting for the data file name", 2,
         namePrompt},
        {"a folder as the data file", ".\n/\n", "standard input ended while waiting for the data file name", 3,
         namePrompt},
        {"a device as the data file", "/dev/zero\n/dev/null\n",
         "standard input ended while waiting for the data file name", 3, namePrompt},
        {"the end at the mode question", DATA_FILE + "\n",
         "standard input ended while waiting for the answer to the mode question", 1, "(y or n) "},
        {"the end at the count", DATA_FILE + "\nn\n", "standard input ended while waiting for the number of tree orderings",
         1, countPrompt},
        {"counts that are no whole numbers", DATA_FILE + "\nn\nten\n-5\n2.5\n99999999999\n",
         "standard input ended while waiting for the number of tree orderings", 5, countPrompt},
    };
    for (const BadAnswers& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;

        const ProgramResult result = expectRefused(folder, "tessaly: " + c.message, c.answers);

        EXPECT_EQ(countOf(result.out, c.prompt), c.prompts) << result.out;
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
    }
}

TEST(BadSettings, AMalformedEnvironmentVariableIsNamedWithItsValue)
{
    const struct {
        Environment environment;
        std::string message;
    } cases[] = {
        {{{"TESSALY_SEED", "abc"}}, "tessaly: TESSALY_SEED must be a whole number from 0 to 4294967295, not 'abc'"},
        {{{"TESSALY_SEED", "4294967296"}}, "tessaly: TESSALY_SEED must be a whole number from 0 to 4294967295, not '4294967296'"},
        {{{"TESSALY_THREADS", "0"}}, "tessaly: TESSALY_THREADS must be a whole number from 1 to 4096, not '0'"},
        {{{"TESSALY_THREADS", ""}}, "tessaly: TESSALY_THREADS must be a whole number from 1 to 4096, not ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FaultFolder folder;

        const ProgramResult result = expectRefused(folder, c.message, ANSWERS, c.environment);

        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace tessaly::test
