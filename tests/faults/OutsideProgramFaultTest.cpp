// Drives tessaly with consense and treedist stand-ins that fail in the
// ways outside programs fail, and checks that the run says so in one line,
// stops, and leaves every earlier file and line whole.
#include "tests/faults/FaultSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using ::testing::HasSubstr;

// A row of the fault tables below. what goes into the trace, body becomes the fake program, and
// message is joined to a prefix by the test, "tessaly: data set 2: " for consense and "tessaly: "
// for treedist. The error line is compared by its start, so a message may stop before the line's
// end.
struct Fault {
    std::string what;
    std::string body;     // the fake's /bin/sh script
    std::string message;  // part of the error line
};

TEST(ConsenseFaults, TheDataSetIsNamedNothingIsAppendedForItAndTheRunStops)
{
    // consense misbehaves for data set 2 of 3; data set 1 went well.
    const Fault faults[] = {
        {"fails with a non-zero status", "exit 3\n",
         "consense left no tree in outtree (consense ended with status 3)"},
        {"ends without writing anything", "exit 0\n",
         "consense left no tree in outtree (consense ended with status 0)"},
        {"is killed by a signal", "kill -KILL $$\n", "consense left no tree in outtree (consense ended with status 137)"},
        {"leaves an empty outtree", ": > outtree\n", "the tree consense left in outtree is empty"},
        {"cuts its tree off before the ';'", "printf '(0:1.0,(1:2.0,2:2.0):1.0,(3:1' > outtree\n",
         "the tree consense left in outtree ends before its \";\""},
        {"writes a label outside the data set", "printf '(0,(1,2),(3,7));\\n' > outtree\n",
         "the tree consense left in outtree names taxon 7, but the data set has 5 taxa"},
        {"writes a label too large for any number", "printf '(0,(1,2),(3,123456789012));\\n' > outtree\n",
         "the tree consense left in outtree holds a taxon number too large for any data set"},
        {"doubles one taxon and drops another", "printf '(0,(1,1),(3,4));\\n' > outtree\n",
         "the tree consense left in outtree holds taxon 1 2 times instead of once"},
        {"writes an error text", "echo 'Segmentation fault (core dumped)' > outtree\n",
         "the tree consense left in outtree ends before its \";\""},
        {"writes binary garbage", "printf '\\001\\377\\033[2J;\\n' > outtree\n",
         "the tree consense left in outtree holds taxon 0 0 times instead of once"},
        {"closes a parenthesis it never opened", "printf '(0,1)),(2,3,4);\\n' > outtree\n",
         "the tree consense left in outtree closes a parenthesis it never opened"},
        {"leaves a parenthesis open", "printf '((0,1,(2,3,4);\\n' > outtree\n",
         "the tree consense left in outtree leaves a parenthesis open"},
        {"leaves a folder named outtree", "mkdir outtree\n", "consense left no tree in outtree"},
        {"leaves a pipe named outtree", "mkfifo outtree\n", "consense left no tree in outtree"},
        {"writes a tree behind a megabyte of blanks",
         "head -c 1100000 /dev/zero | tr '\\000' ' ' > outtree; echo '(0,(1,2),(3,4));' >> outtree\n",
         "the text consense left in outtree is longer than 1048576 bytes, more than any consensus tree"},
    };
    // The trees name taxa by number, 0 to 4 for five taxa, which is why (0,(1,2),(3,7)) fails on
    // 7. In (0,(1,1),(3,4)) taxon 1 comes twice and 2 is absent, and the message is expected to
    // name taxon 1. A status of 137 is 128 plus signal 9.
    for (const Fault& fault : faults) {
        SCOPED_TRACE("consense " + fault.what);
        FaultFolder folder;
        // fakeConsense is left at its default call number 2, so data set 1 goes through the real
        // consense and the script answers for data set 2.
        folder.fakeConsense(fault.body);

        const ProgramResult result = expectRefused(folder, "tessaly: data set 2: " + fault.message);

        // The one new line belongs to data set 1. A second would mean that the faulty tree had
        // been appended.
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 1u);
        // Data set 3 must not even be announced: a run that skipped the faulty data set and went
        // on would leave a gap in the consensus file.
        EXPECT_THAT(result.out, Not(HasSubstr("Working on tree 3")));
    }
}

TEST(ConsenseFaults, OneThatCannotBeStartedIsNotTakenForOneThatRan)
{
    // An executable file that is no program: its exec fails.
    FaultFolder folder;
    const fs::path notAProgram = folder / "not-a-program";
    writeFile(notAProgram, "not a program\n");
    fs::permissions(notAProgram, fs::perms::owner_all);
    writeFile(folder / "consenseLocation.txt", notAProgram.string() + " < yes.txt\n");

    expectRefused(folder, "tessaly: data set 1: consense could not be started: it cannot be run: Exec format error");

    EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
}

TEST(TreedistFaults, NoReportIsMadeFromMissingDistancesAndTheConsensusLinesStay)
{
    // The consensus file holds two earlier trees and gains three, hence the 5 in the messages, and
    // the reference tree takes number 6. The record "1 6 0" thus gives tree 1 the distance 0 to
    // the reference. "6 1 0" is the same pair again and adds no tree, and "3 6" lacks its
    // distance, so it does not count. The scripts take the second line of their input as the name
    // of the results file.
    const Fault faults[] = {
        {"ends without writing anything", "exit 0\n",
         "treedist wrote no distances to " + RESULTS_FILE + " (it ended with status 0), so no report was written"},
        {"fails after writing an error text",
         "read answer; read results; echo 'ERROR: Unexpected end-of-file.' > \"$results\"; exit 255\n",
         "treedist wrote no distances to " + RESULTS_FILE + " (it ended with status 255)"},
        {"is killed by a signal", "kill -KILL $$\n",
         "treedist wrote no distances to " + RESULTS_FILE + " (it ended with status 137)"},
        {"writes only a short record", "read answer; read results; printf '1 4' > \"$results\"\n",
         "treedist wrote no distances to " + RESULTS_FILE},
        {"writes one distance for the five trees", "read answer; read results; echo '1 6 0' > \"$results\"\n",
         "treedist wrote distances for 1 of the 5 consensus trees of " + CONSENSUS_FILE + " to " + RESULTS_FILE +
             " (it ended with status 0), so no report was written"},
        {"writes one pair and its mirror", "read answer; read results; printf '1 6 0\\n6 1 0\\n' > \"$results\"\n",
         "treedist wrote distances for 1 of the 5 consensus trees"},
        {"stops on a full disk after two records",
         "read answer; read results; printf '1 6 0\\n2 6 2\\n3 6' > \"$results\"; exit 1\n",
         "treedist wrote distances for 2 of the 5 consensus trees of " + CONSENSUS_FILE + " to " + RESULTS_FILE +
             " (it ended with status 1)"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE("treedist " + fault.what);
        FaultFolder folder;
        // consense stays the real one here, so the three data sets are finished before the fault
        // shows.
        folder.fakeTreedist(fault.body);

        expectRefused(folder, "tessaly: " + fault.message);

        EXPECT_EQ(newConsensusLines(folder.path()).size(), 3u);
        // The answers file is the run's own and has to be removed on the failure path too.
        EXPECT_FALSE(fs::exists(folder / "treedistanswers.txt"));
    }
}

TEST(TreedistFaults, AShortRecordAfterEveryTreesDistanceIsLeftOutOfTheReport)
{
    FaultFolder folder;
    // The five trees have complete records, and the last record, "6 1", breaks off before its
    // distance. Unlike the faults above, this one costs no tree its distance, so the run must
    // succeed.
    folder.fakeTreedist("read answer; read results; printf '1 6 0\\n2 6 2\\n3 6 0\\n4 6 2\\n5 6 0\\n6 1' > "
                        "\"$results\"\n");

    const ProgramResult result = folder.run();

    EXPECT_EQ(result.status, 0) << result.err;
    // The distances are 0, 2, 0, 2 and 0: three zeros among five trees make 60%, and the sum 4
    // divided by 5 gives 0.8.
    EXPECT_EQ(readFile(folder / REPORT_FILE), "3 zeros = 60%\n\t\taverage distance of 0.8\n");
}

TEST(TreedistFaults, AReferenceTreeOfOtherTaxaIsRefusedBeforeTheFirstDataSet)
{
    // treedist would compare nothing: known before the work, not after it.
    FaultFolder folder;
    // Two taxa are exchanged, so four names stand on one side only: t0 and t1 in the data set, u0
    // and u1 in the tree. The message spells out three of them and counts the fourth as "1 more".
    writeFile(folder / REFERENCE_FILE, "((u0,u1),t2,(t3,t4));\n");

    expectRefused(folder, "tessaly: the reference tree AA.tree and data set 1 do not hold the same taxa (t0, t1, u0 "
                          "and 1 more only in one of them), so treedist could not compare them");

    EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
}

TEST(TreedistNames, NamesTreedistCannotReadAreComparedThroughCodesAndKeptInTheFiles)
{
    // 19 characters of ASCII treedist reads as they are; 20 or more, or
    // bytes beyond ASCII, make it abort, so it is handed codes instead.
    const struct {
        // Takes the place of t2, the third taxon, in both the data file and the reference tree.
        std::string name;
        // Whether treedist's input files are expected to hold codes instead of the names.
        bool coded;
    } cases[] = {
        {"a_name_of_nineteen_", false},
        {"a_name_of_nineteen_x", true},
        {"a_name_of_forty_characters_is_long_too_", true},
        {"\xc3\xa9t\xc3\xa9", true},  // "été" in UTF-8
        {"\xe2\x82\xac\xe2\x82\xac", true},  // "€€"
        {"\xe9t\xe9", true},  // "été" in Latin-1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultFolder folder;
        writeFile(folder / DATA_FILE, dataSet(5, 120, 1, {"t0", "t1", c.name, "t3", "t4"}));
        const std::string reference = "((t0,t1)," + c.name + ",(t3,t4));\n";
        writeFile(folder / REFERENCE_FILE, reference);
        // The earlier trees name t2, which neither the data set nor the reference tree holds now,
        // so the test starts from an empty consensus file. That is also why newConsensusLines gets
        // an empty earlier text below.
        writeFile(folder / CONSENSUS_FILE, "");

        const ProgramResult result = folder.run();

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const auto added = newConsensusLines(folder.path(), "");
        ASSERT_EQ(added.size(), 1u);
        // The codes are for treedist's input; the user's consensus file has to show the real name.
        for (const std::string& line : added)
            EXPECT_NE(line.find(c.name), std::string::npos) << line;
        // The folder started with a report that already had one such line, so a count of 1 shows
        // that the report was replaced and not added to.
        EXPECT_EQ(countOf(readFile(folder / REPORT_FILE), " zeros = "), 1);
        EXPECT_EQ(readFile(folder / REFERENCE_FILE), reference);
        if (c.coded) {
            // Codes count from 1 in taxon order, so t0 becomes T1 and the long name, in third
            // place, becomes T3. The shape of the tree has to stay the same.
            EXPECT_EQ(readFile(folder / "intree2"), "((T1,T2),T3,(T4,T5));\n");
            EXPECT_EQ(readFile(folder / "intree").find(c.name), std::string::npos);
        } else {
            // Names treedist can read are handed on untouched, so both of its input files must
            // equal their sources byte for byte.
            EXPECT_EQ(readFile(folder / "intree2"), reference);
            EXPECT_EQ(readFile(folder / "intree"), readFile(folder / CONSENSUS_FILE));
        }
    }
}

} // namespace
} // namespace tessaly::test
