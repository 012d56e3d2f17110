#include "SequenceReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaly {
namespace {

TEST(SequenceReader, LineStructureCarriesNoMeaning)
{
    // One data set per layout, then a second of another size in the same file.
    std::istringstream in("4 5\nalpha ACGTA\nbeta\nACGTT\n\n\ngamma   ACGTC delta ACGTG\r\n"
                          "5 3 a AAA b CCC c GGG d TTT a_very_long_name_of_thirty_chr ACG");
    std::vector<std::string> names(4), sequences(4);
    int n = sequenceCounter(in);
    ASSERT_EQ(n, 4);
    getSequences(in, names, sequences, n);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
    EXPECT_EQ(sequences, (std::vector<std::string>{"ACGTA", "ACGTT", "ACGTC", "ACGTG"}));

    n = sequenceCounter(in);
    ASSERT_TRUE(in);
    ASSERT_EQ(n, 5);
    names.resize(5);
    sequences.resize(5);
    getSequences(in, names, sequences, n);  // the length field 3 is not checked here
    EXPECT_EQ(names[4], "a_very_long_name_of_thirty_chr");
    EXPECT_EQ(sequences[4], "ACG");

    // The last data set had no final line end: it was read whole, and now the file ends.
    sequenceCounter(in);
    EXPECT_FALSE(in);
}

TEST(SequenceReader, PrintNamesListsIndexAndName)
{
    std::ostringstream out;
    printNames({"alpha", "beta"}, 2, out);
    EXPECT_EQ(out.str(), "0 alpha\n1 beta\n\n");
}

} // namespace
} // namespace tessaly
