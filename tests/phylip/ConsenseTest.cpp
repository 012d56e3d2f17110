/*
 * Checks how relabelTree turns the first tree of a consense outtree text, whose taxa are numbers
 * counted from 0, into one line of names without lengths, blanks or the final semicolon. Most
 * checks go through relabel, which collects the output in a string; the last test calls
 * relabelTree itself to receive the clade records too. Text that is not a whole tree of the given
 * taxa must end in TreeTextError.
 */
#include "tessaly/phylip/Consense.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

const std::vector<std::string> apes{"Homo", "Pan", "Gorilla", "Pongo"};

std::string relabel(const std::string& text, const std::vector<std::string>& names = apes)
{
    std::ostringstream out;
    relabelTree(text, out, names);
    return out.str();
}

TEST(RelabelTree, ReplacesNumbersAndDropsLengthsAndBlanks)
{
    struct Case {
        const char* outtree;
        const char* line;
    };
    const Case cases[] = {
        {"(0:1.50,(1:2.00,2:2.00):1.25,\n3:1.50);\n", "(Homo,(Pan,Gorilla),Pongo)"},
        {"(\n0\n:\n1.5 ,( 1 :2,2):1\r\n.25,3);", "(Homo,(Pan,Gorilla),Pongo)"},  // broken anywhere
        {"((0,1)3,2);", "((Homo,Pan)Pongo,Gorilla)"},                          // digits after ")" are a label
        {"(0,1,2,3);((3,2),1,0);", "(Homo,Pan,Gorilla,Pongo)"},                 // only the first tree
    };
    for (const Case& c : cases)
        EXPECT_EQ(relabel(c.outtree), c.line) << c.outtree;

    std::vector<std::string> thirteen;
    // Names count from 1 and taxon numbers from 0, so 12 must come out as t13; reading only its
    // first digit would give t2.
    for (int k = 0; k < 13; ++k)
        thirteen.push_back("t" + std::to_string(k + 1));
    EXPECT_EQ(relabel("(0,12,(5,7));", thirteen), "(t1,t13,(t6,t8))");
}

TEST(RelabelTree, RefusesTextThatIsNoWholeTreeOfTheDataSet)
{
    const char* bad[] = {
        "",                          // empty
        "(0:1,(1:2,2:2):1,3:1",      // cut off before ";"
        "(0,1,2,4);",                // taxon 4 of four taxa
        "(0,1,2,99999999999);",      // too large for any data set
        "(0,1),2,3);",               // closes what it never opened
        "((0,1,2,3);",               // leaves one open
    };
    for (const char* text : bad)
        EXPECT_THROW(relabel(text), TreeTextError) << text;
}

TEST(RelabelTree, GivesEachCladeItsTaxaDepthAndLength)
{
    std::ostringstream out;
    std::vector<CladeLength> clades;
    relabelTree("(0:1.5,(1:2,2:2):1.25,(3,4));", out, std::vector<std::string>{"t1", "t2", "t3", "t4", "t5"},
                &clades);
    EXPECT_EQ(out.str(), "(t1,(t2,t3),(t4,t5))");
    ASSERT_EQ(clades.size(), 3U);
    // The end is the offset in the written text just past the clade's closing bracket:
    // "(t1,(t2,t3)" has 11 characters. Clades are recorded as they close, so the whole tree comes
    // last.
    EXPECT_EQ(clades[0].end, 11U);
    EXPECT_EQ(clades[0].taxa, 2);
    EXPECT_EQ(clades[0].depth, 1);
    EXPECT_DOUBLE_EQ(clades[0].length, 1.25);
    // The clade (3,4) carries no length, which is recorded as NaN and not as 0.
    EXPECT_TRUE(std::isnan(clades[1].length));
    EXPECT_EQ(clades[2].end, out.str().size());
    EXPECT_EQ(clades[2].taxa, 5);
    EXPECT_EQ(clades[2].depth, 0);
}

} // namespace
} // namespace tessaly
