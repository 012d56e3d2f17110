/*
 * Checks how a folder entry with backslashes becomes the quoted start of a command line, and how
 * the lines for the programs are put together from it. The folders that packageFolders() gives for
 * an entry are checked apart, as plain paths without quoting.
 */
#include "common/PhylipLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

TEST(QuotePathForShell, QuotesEveryFolderNameAfterTheFirstBackslash)
{
    struct Case {
        std::string entry;
        std::string quoted;
    };
    // A backslash is doubled and an escaped quote opens the name after it; the quote that would
    // close the last name is left out. One backslash at the end is dropped: of the two after
    // phylip, the other stays and opens an empty name. Entries with forward slashes pass
    // unchanged.
    const Case cases[] = {
        {R"(C:\Program Files\phylip-3.69)", R"(C:\\\"Program Files\"\\\"phylip-3.69)"},
        {R"(C:\Program Files\phylip-3.69\)", R"(C:\\\"Program Files\"\\\"phylip-3.69)"},
        {R"(C:\phylip\\)", R"(C:\\\"phylip\"\\\")"},
        {R"(D:\my tools\phylip 3.697)", R"(D:\\\"my tools\"\\\"phylip 3.697)"},
        {R"(\usr\lib\phylip)", R"(\\\"usr\"\\\"lib\"\\\"phylip)"},
        {"/usr/lib/phylip", "/usr/lib/phylip"},
        {"/opt/my phylip/3.697", "/opt/my phylip/3.697"},
        {"  ", "  "},
        {R"(\)", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(quotePathForShell(c.entry), c.quoted);
    }
}

TEST(CommandLines, AreBuiltFromTheQuotedFolder)
{
    for (const std::string entry : {R"(C:\Program Files\phylip-3.69)", R"(C:\Program Files\phylip-3.69\)"}) {
        SCOPED_TRACE(entry);
        std::string quoted = quotePathForShell(entry);
        const std::string lines[] = {quoted, checkCommandLine(quoted), consenseCommandLine(quoted),
                                     treedistCommandLine(quoted)};
        // The quote left open by the folder is closed by the bare one before exe.
        const std::string expected[] = {
            R"(C:\\\"Program Files\"\\\"phylip-3.69)",
            R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\consense.exe < check.txt)",
            R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\consense.exe < yes.txt)",
            R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\treedist.exe < treedistanswers.txt)",
        };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[i], expected[i]);
    }
}

TEST(PackageFolders, AreTheEntryAndForABinOrExeFolderTheOneAbove)
{
    EXPECT_EQ(packageFolders("/usr/lib/phylip"), std::vector<std::string>{"/usr/lib/phylip"});
    EXPECT_EQ(packageFolders("/usr/lib/phylip/bin/"),
              (std::vector<std::string>{"/usr/lib/phylip/bin/", "/usr/lib/phylip"}));
    EXPECT_EQ(packageFolders(R"(C:\phylip\exe)"), (std::vector<std::string>{R"(C:\phylip\exe)", R"(C:\phylip)"}));
    // The folder above /bin is the root, which keeps its slash, whereas bin alone has no folder
    // above it to add.
    EXPECT_EQ(packageFolders("/bin"), (std::vector<std::string>{"/bin", "/"}));
    EXPECT_EQ(packageFolders("bin"), std::vector<std::string>{"bin"});
}

} // namespace
} // namespace tessaly
