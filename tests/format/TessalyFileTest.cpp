#include "format/Formats.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace tessaly {
namespace {

DataFile read(const std::string& text, const DataSetCheck& check = {})
{
    std::istringstream in(text);
    Reading reading;
    reading.format = Format::Tessaly;
    return readData(in, "data.txt", reading, check);
}

TEST(TessalyFile, LineStructureCarriesNoMeaning)
{
    // One data set per layout, then a second of another size in the same
    // file, without a final line end.
    const DataFile file = read("4 5\nalpha ACGTA\nbeta\nACGTT\n\n\ngamma   ACGTC delta ACGTG\r\n"
                               "5 3 a AAA b CCC c GGG d TTT a_very_long_name_of_thirty_chr ACG");
    ASSERT_EQ(file.dataSets.size(), 2u);
    EXPECT_EQ(file.dataSets[0].number, 1);
    EXPECT_EQ(file.dataSets[0].names, (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
    EXPECT_EQ(file.dataSets[0].sequences, (std::vector<std::string>{"ACGTA", "ACGTT", "ACGTC", "ACGTG"}));
    EXPECT_EQ(file.dataSets[1].number, 2);
    EXPECT_EQ(file.dataSets[1].names[4], "a_very_long_name_of_thirty_chr");
    EXPECT_EQ(file.dataSets[1].sequences[4], "ACG");
    // The thirty-character name is no fault: the evaluation hands treedist
    // codes for names it cannot take.
    EXPECT_TRUE(file.warnings.empty());
    EXPECT_TRUE(read(" \n\n").dataSets.empty());
}

TEST(TessalyFile, ALengthFieldThatDiffersFromTheSequencesIsWarnedAboutOncePerFile)
{
    const std::string good = "4 2 a AC b AC c AC d AC\n";
    struct Case {
        std::string text;
        std::string warning;  // empty: none
    };
    const Case cases[] = {
        {good + good, ""},
        {"4 002 a AC b AC c AC d AC\n", ""},  // leading zeros are the same number
        {good + "4 1000 a AC b AC c AC d AC\n" + "4 0 a AC b AC c AC d AC\n",
         "data.txt: data set 2, line 2: the sequence length '1000' differs from the 2 sites of the sequences"},
        {"4 0 a AC b AC c AC d AC\n", "data.txt: data set 1, line 1: the sequence length '0' differs from the 2"},
        {"4 " + std::string(100, '9') + " a AC b AC c AC d AC\n", "the sequence length '9999999999"},
    };
    for (const Case& c : cases) {
        const DataFile file = read(c.text);
        EXPECT_EQ(file.dataSets.size(), static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n')));
        if (c.warning.empty()) {
            EXPECT_TRUE(file.warnings.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(file.warnings.size(), 1u) << c.text;
        EXPECT_NE(file.warnings[0].find(c.warning), std::string::npos) << file.warnings[0];
        EXPECT_LT(file.warnings[0].size(), 200u) << "a long field is cut";
    }
}

TEST(TessalyFile, RefusalsShowLongWordsCut)
{
    auto refusal = [](const std::string& text) -> std::string {
        try {
            read(text);
        } catch (const DataFileError& error) {
            return error.what();
        }
        return "";
    };
    const std::string huge = refusal(std::string(100000, '7') + " 12\n");
    EXPECT_EQ(huge, "data.txt: data set 1, line 1: the taxon count " + std::string(40, '7') +
                        "... is more than the 477 taxa the quartet table can index");
    const std::string zeros = refusal(std::string(50, '0') + "3 12\n");
    EXPECT_NE(zeros.find("the taxon count " + std::string(40, '0') + "... is less than 4"), std::string::npos);
}

TEST(TessalyFile, EachDataSetIsCheckedWithItsFirstLineBeforeTheNextIsRead)
{
    std::vector<std::pair<int, int>> checked;  // number and line
    const DataSetCheck check = [&checked](const DataSet& set) {
        checked.emplace_back(set.number, set.line);
        if (set.number == 2)
            throw DataFileError("refused");
    };
    // The third data set is broken, but the refusal of the second comes first.
    EXPECT_THROW(read("\n4 2 a AC b AC c AC d AC\n\n4\n2 a AC b AC c AC d AC\n4 2 a AC\n", check),
                 DataFileError);
    EXPECT_EQ(checked, (std::vector<std::pair<int, int>>{{1, 2}, {2, 4}}));
}

} // namespace
} // namespace tessaly
