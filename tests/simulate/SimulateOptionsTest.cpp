#include "simulate/SimulateOptions.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

namespace tessaly::simulate {
namespace {

struct GoodLine {
    std::vector<std::string> arguments;
    SimulateOptions expected;
};

class GoodCommandLineTest : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodCommandLineTest, GivesTheOptions)
{
    const CommandLine line = parseCommandLine(GetParam().arguments);
    const SimulateOptions& expected = GetParam().expected;
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.options.treeFile, expected.treeFile);
    EXPECT_EQ(line.options.sites, expected.sites);
    EXPECT_EQ(line.options.datasets, expected.datasets);
    EXPECT_EQ(line.options.seed, expected.seed);
    EXPECT_EQ(line.options.gapFraction, expected.gapFraction);
    EXPECT_EQ(line.options.outputFile, expected.outputFile);
    EXPECT_EQ(line.options.referenceFile, expected.referenceFile);
    EXPECT_EQ(line.options.shuffle, expected.shuffle);
}

INSTANTIATE_TEST_SUITE_P(
    Options, GoodCommandLineTest,
    ::testing::Values(
        // Every option, in both forms.
        GoodLine{{"--tree", "m.nwk", "--sites=500", "--datasets", "20", "--seed=18446744073709551615", "--gaps",
                  "0.05", "--output=data.txt", "--reference", "AA.tree", "--shuffle"},
                 {"m.nwk", 500, 20, 18446744073709551615u, 0.05, "data.txt", "AA.tree", true}},
        // The defaults, and the last value of a repeated option.
        GoodLine{{"--sites", "10", "--tree=a.nwk", "--sites", "2147483647"}, {"a.nwk", 2147483647, 1, 1, 0, "", ""}},
        // A value may begin with "-" or "=".
        GoodLine{{"--tree", "-odd=name", "--sites", "1", "--output", "=x"}, {"-odd=name", 1, 1, 1, 0, "=x", ""}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SimulateOptions, HelpAndVersionNeedNothingElse)
{
    struct Case {
        std::vector<std::string> arguments;
        bool help;
        bool version;
    };
    const Case cases[] = {
        {{"--help"}, true, false},
        {{"-h"}, true, false},
        {{"--sites", "5", "--help", "--bogus"}, true, false},
        {{"--version"}, false, true},
        {{"--sites", "5", "--version", "--bogus"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
    }
}

struct BadLine {
    std::vector<std::string> arguments;
    std::string message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLineTest, IsRefusedWithStatusTwo)
{
    try {
        parseCommandLine(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(error.what(), GetParam().message);
        EXPECT_EQ(error.exitStatus(), 2);
    }
}

const std::vector<std::string> TREE = {"--tree", "m.nwk"};

std::vector<std::string> withTree(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), TREE.begin(), TREE.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLineTest,
    ::testing::Values(
        BadLine{{"--bogus"}, "unknown option '--bogus'"},
        BadLine{{"--bogus=1"}, "unknown option '--bogus'"},
        BadLine{{"-s", "5"}, "unknown option '-s'"},
        BadLine{{"data.txt"}, "unexpected argument 'data.txt'"},
        BadLine{{"-"}, "unexpected argument '-'"},
        BadLine{{"--help=yes"}, "option '--help' takes no value"},
        BadLine{{"-h=yes"}, "option '-h' takes no value"},
        BadLine{{"--version=1"}, "option '--version' takes no value"},
        BadLine{{"-v"}, "unknown option '-v'"},
        BadLine{withTree({"--sites", "5", "--shuffle=yes"}), "option '--shuffle' takes no value"},
        BadLine{withTree({"--sites"}), "option '--sites' needs a value"},
        BadLine{{"--sites", "100"}, "--tree FILE is required"},
        BadLine{TREE, "--sites N is required"},
        BadLine{withTree({"--sites", "0"}), "--sites: '0' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "2147483648"}), "--sites: '2147483648' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "12x"}), "--sites: '12x' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "+5"}), "--sites: '+5' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites="}), "--sites: '' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "5", "--datasets", "-1"}), "--datasets: '-1' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--seed", "-1"}), "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--seed", "18446744073709551616"}),
                "--seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--seed", "1.5"}), "--seed: '1.5' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--gaps", "1"}), "--gaps: '1' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--gaps", "-0.1"}), "--gaps: '-0.1' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--gaps", "nan"}), "--gaps: 'nan' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--gaps", "0.1%"}), "--gaps: '0.1%' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--output="}), "--output: empty file name"},
        BadLine{{"--tree", ""}, "--tree: empty file name"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace tessaly::simulate
