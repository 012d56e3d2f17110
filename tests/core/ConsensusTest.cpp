/*
 * Checks that a numbered tree text becomes one line of names, and that a failed append leaves the
 * file as it was. The relabelling tests run in memory through string streams, with four ape names
 * unless a test passes its own list. The append test works on a real file in a temporary folder
 * and lowers the process's file size limit around the one call under test.
 */
#include "Consensus.h"

#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace tessaly {
namespace {

const std::vector<std::string> apes{"Homo", "Pan", "Gorilla", "Pongo"};

std::string relabel(const std::string& text, const std::vector<std::string>& names = apes)
{
    std::istringstream in(text);
    std::ostringstream out;
    relabelTree(in, out, names);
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

    // The name at index k is t(k+1), so the two-digit number 12 must give t13. Reading it digit by
    // digit would give other names.
    std::vector<std::string> thirteen;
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

// A file size limit stands in for a full disk: the write takes what fits.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit. While it is ignored, the
    // write fails with an error the caller can handle. Lowering the soft limit alone, with the
    // hard one kept, lets the destructor raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

TEST(AppendWhole, ALineTheDiskTakesOnlyInPartIsTakenOutAgain)
{
    const std::string earlier = "(a,b,(c,d));\n";
    const struct {
        rlim_t room;  // bytes the file may grow by
        std::string problem;
    } cases[] = {
        {0, "File too large"},
        {5, "the disk took only part of the line"},
    };
    // The earlier text is 13 bytes. With room 0 the limit is 13 and the write fails at once; with
    // room 5 it is 18, so 5 of the new line's 13 bytes fit and must be taken out again.
    for (const auto& c : cases) {
        test::TempFolder folder;
        const std::string file = (folder / "outtree_x").string();
        test::writeFile(file, earlier);
        try {
            // Set after the file is written and scoped to the try block, so unwinding lifts the
            // limit before the catch clause runs and the file is read back.
            const FileSizeLimit limit(earlier.size() + c.room);
            appendWhole(file, "(a,c,(b,d));\n");
            ADD_FAILURE() << "the append did not fail";
        } catch (const WorkingFolderError& error) {
            EXPECT_EQ(error.what(), "cannot append to " + file + ": " + c.problem);
        }
        EXPECT_EQ(test::readFile(file), earlier);
    }
}

} // namespace
} // namespace tessaly
