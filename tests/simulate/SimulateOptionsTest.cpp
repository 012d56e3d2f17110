#include "simulate/SimulateOptions.h"

#include "common/Errors.h"
#include "common/Version.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaly::simulate {
namespace {

// The command line read; what it writes for --help and --version is dropped.
CommandLine parsed(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    return parseCommandLine(arguments, out);
}

// One accepted command line with the options it must give. The expected options are filled by
// position, so the order of values in each row must follow the order of the members of
// SimulateOptions.
struct GoodLine {
    std::vector<std::string> arguments;
    SimulateOptions expected;
};

// Gives the rows of the table below to the test, one GoodLine at a time.
class GoodCommandLineTest : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodCommandLineTest, GivesTheOptions)
{
    const CommandLine line = parsed(GetParam().arguments);
    const SimulateOptions& expected = GetParam().expected;
    EXPECT_FALSE(line.answered);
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
                 {"m.nwk", 500, 20, 18446744073709551615u, 0.05, "data.txt", "AA.tree", true, {}}},
        // The defaults, and the last value of a repeated option.
        GoodLine{{"--sites", "10", "--tree=a.nwk", "--sites", "2147483647"}, {"a.nwk", 2147483647, 1, 1, 0, "", "", false, {}}},
        // Numbers are decimal: a leading zero is no octal.
        GoodLine{{"--tree", "m.nwk", "--sites", "010", "--datasets=007", "--seed", "010"},
                 {"m.nwk", 10, 7, 10, 0, "", "", false, {}}},
        // A flag given a value takes it as the other programs' flags do.
        GoodLine{{"--tree", "m.nwk", "--sites", "1", "--shuffle=yes"}, {"m.nwk", 1, 1, 1, 0, "", "", true, {}}},
        // A value may begin with "-" or "=".
        GoodLine{{"--tree", "-odd=name", "--sites", "1", "--output", "=x"}, {"-odd=name", 1, 1, 1, 0, "=x", "", false, {}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SimulateOptions, RandomTreeInsteadOfATreeFile)
{
    for (const auto& [shape, expected] : {std::pair{"yule", RandomTreeShape::Yule},
                                          std::pair{"coalescent", RandomTreeShape::Coalescent}}) {
        const CommandLine line = parsed({"--random-tree", shape, "--taxa=100", "--sites", "5"});
        EXPECT_EQ(line.options.randomTree, expected);
        EXPECT_EQ(line.options.taxa, 100);
        EXPECT_TRUE(line.options.treeFile.empty());
    }
    EXPECT_FALSE(parsed({"--tree", "m.nwk", "--sites", "5"}).options.randomTree);
}

TEST(SimulateOptions, FormatNamesTheWriter)
{
    const std::vector<std::string> base = {"--tree", "m.nwk", "--sites", "10"};
    EXPECT_EQ(parsed(base).options.format, Format::Tessaly);
    for (const auto& [name, format] : {std::pair{"phylip", Format::Phylip}, std::pair{"fasta", Format::Fasta},
                                       std::pair{"nexus", Format::Nexus}, std::pair{"tessaly", Format::Tessaly}}) {
        std::vector<std::string> arguments = base;
        arguments.push_back(std::string("--format=") + name);
        EXPECT_EQ(parsed(arguments).options.format, format) << name;
    }
}

TEST(SimulateOptions, ModelOptionsGiveTheModel)
{
    const std::vector<std::string> base = {"--tree", "m.nwk", "--sites", "10"};
    auto parse = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), base.begin(), base.end());
        return parsed(extra).options.model;
    };
    const SubstitutionModel plain = parse({});
    EXPECT_EQ(plain.kind, ModelKind::JC);
    EXPECT_TRUE(plain.isPlainJukesCantor());
    EXPECT_EQ(plain.scale, 1.0);
    EXPECT_EQ(plain.gammaAlpha, 0.0);
    EXPECT_EQ(plain.invariant, 0.0);

    struct Case {
        std::vector<std::string> arguments;
        ModelKind kind;
    };
    const Case kinds[] = {{{"--model", "JC"}, ModelKind::JC},
                          {{"--model=K2P"}, ModelKind::K2P},
                          {{"--model", "HKY"}, ModelKind::HKY},
                          {{"--model", "GTR"}, ModelKind::GTR}};
    for (const Case& c : kinds)
        EXPECT_EQ(parse(c.arguments).kind, c.kind) << c.arguments.back();

    const SubstitutionModel gtr = parse({"--model", "GTR", "--freqs", "0.1,0.2,0.3,0.4", "--rates=1,2.5,0.5,1,3,0",
                                         "--gamma", "0.5", "--gamma-categories", "0", "--pinv", "0.2", "--scale=2.5"});
    EXPECT_EQ(gtr.frequencies, (std::array<double, 4>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(gtr.rates, (std::array<double, 6>{1, 2.5, 0.5, 1, 3, 0}));
    EXPECT_EQ(gtr.gammaAlpha, 0.5);
    EXPECT_EQ(gtr.gammaCategories, 0);
    EXPECT_EQ(gtr.invariant, 0.2);
    EXPECT_EQ(gtr.scale, 2.5);
    EXPECT_FALSE(gtr.isPlainJukesCantor());

    const SubstitutionModel hky = parse({"--model", "HKY", "--kappa", "4", "--freqs", "0.3,0.2,0.2,0.3000004"});
    EXPECT_EQ(hky.kappa, 4.0);
    EXPECT_EQ(parse({"--gamma", "1"}).gammaCategories, 4);
    // A shape too flat for rate classes is fine for a rate per site or one class.
    EXPECT_EQ(parse({"--gamma", "1e306", "--gamma-categories", "0"}).gammaAlpha, 1e306);
    EXPECT_EQ(parse({"--gamma", "1e306", "--gamma-categories", "1"}).gammaAlpha, 1e306);
    EXPECT_EQ(parse({"--gamma", "10000"}).gammaAlpha, 10000.0);
    EXPECT_TRUE(parse({"--scale", "3"}).isPlainJukesCantor());
}

TEST(SimulateOptions, HelpAndVersionNeedNothingElse)
{
    const std::string usage = usageText();
    const std::string version = "tessaly-simulate " TESSALY_VERSION "\n";
    struct Case {
        std::vector<std::string> arguments;
        const std::string& written;
    };
    const Case cases[] = {
        {{"--help"}, usage},
        {{"-h"}, usage},
        {{"--sites", "5", "--help", "--bogus"}, usage},
        // As in the other programs, a flag given a value is still the flag.
        {{"--help=yes"}, usage},
        {{"-h=yes"}, usage},
        {{"--version"}, version},
        {{"-V"}, version},
        {{"--sites", "5", "--version", "--bogus"}, version},
        {{"--version=1"}, version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::ostringstream out;
        EXPECT_TRUE(parseCommandLine(c.arguments, out).answered);
        EXPECT_EQ(out.str(), c.written);
    }
}

// One refused command line with the whole text of its error message, without the program name that
// the program puts in front.
struct BadLine {
    std::vector<std::string> arguments;
    std::string message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLineTest, IsRefusedWithStatusTwo)
{
    try {
        parsed(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(error.what(), GetParam().message);
        EXPECT_EQ(error.exitStatus(), 2);
    }
}

// The shortest way to satisfy the need for a tree. Used alone it shows the message for missing
// --sites.
const std::vector<std::string> TREE = {"--tree", "m.nwk"};

// Puts the tree option in front, so that a row fails for the reason it is about and not for want
// of a tree. The argument is taken by value because it is changed and returned.
std::vector<std::string> withTree(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), TREE.begin(), TREE.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLineTest,
    ::testing::Values(
        BadLine{{"--bogus"}, "--bogus: unknown option"},
        BadLine{withTree({"--sites", "5", "--format", "phylip-interleaved"}),
                "--format: 'phylip-interleaved' is none of tessaly, phylip, fasta, nexus"},
        BadLine{withTree({"--sites", "5", "--format=fasta", "--datasets", "2"}),
                "--format fasta holds one data set per file; give --datasets 1"},
        BadLine{{"--bogus=1"}, "--bogus: unknown option"},
        BadLine{{"-s", "5"}, "-s: unknown option"},
        BadLine{{"data.txt"}, "'data.txt': unexpected argument"},
        BadLine{{"-"}, "'-': unexpected argument"},
        BadLine{{"-v"}, "-v: unknown option"},
        BadLine{withTree({"--sites"}), "--sites: 1 required N missing"},
        BadLine{{"--sites", "100"}, "--tree FILE or --random-tree SHAPE is required"},
        BadLine{withTree({"--sites", "5", "--random-tree", "yule", "--taxa", "8"}),
                "--tree and --random-tree cannot both be given"},
        BadLine{{"--sites", "5", "--random-tree", "yule"}, "--random-tree needs --taxa N"},
        BadLine{withTree({"--sites", "5", "--taxa", "8"}), "--taxa needs --random-tree"},
        BadLine{{"--sites", "5", "--random-tree", "birth-death", "--taxa", "8"},
                "--random-tree: 'birth-death' is neither yule nor coalescent"},
        BadLine{{"--sites", "5", "--random-tree", "yule", "--taxa", "3"},
                "--taxa: '3' is not a whole number from 4 to 10000"},
        BadLine{{"--sites", "5", "--random-tree", "yule", "--taxa", "10001"},
                "--taxa: '10001' is not a whole number from 4 to 10000"},
        BadLine{TREE, "--sites N is required"},
        BadLine{withTree({"--sites", "0"}), "--sites: '0' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "2147483648"}), "--sites: '2147483648' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "12x"}), "--sites: '12x' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "+5"}), "--sites: '+5' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites="}), "--sites: 1 required N missing"},
        BadLine{withTree({"--sites", "5", "--datasets", "-1"}), "--datasets: '-1' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--seed", "-1"}), "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--seed", "18446744073709551616"}),
                "--seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--seed", "1.5"}), "--seed: '1.5' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--seed", "0x10"}), "--seed: '0x10' is not a whole number from 0 to 18446744073709551615"},
        BadLine{withTree({"--sites", "0x10"}), "--sites: '0x10' is not a whole number from 1 to 2147483647"},
        BadLine{withTree({"--sites", "5", "--gamma", "0x1p3"}), "--gamma: '0x1p3' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--gamma", "1e306"}),
                "--gamma: 1e+306 is above 10000, the largest shape with rate classes (--gamma-categories 2 or "
                "more); give --gamma-categories 0 for a gamma rate per site"},
        BadLine{withTree({"--sites", "5", "--gamma", "10000.5", "--gamma-categories", "2"}),
                "--gamma: 10000.5 is above 10000, the largest shape with rate classes (--gamma-categories 2 or "
                "more); give --gamma-categories 0 for a gamma rate per site"},
        BadLine{withTree({"--gaps", "1"}), "--gaps: '1' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--gaps", "-0.1"}), "--gaps: '-0.1' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--gaps", "nan"}), "--gaps: 'nan' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--gaps", "0.1%"}), "--gaps: '0.1%' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--output="}), "--output: 1 required FILE missing"},
        BadLine{withTree({"--output", ""}), "--output: empty file name"},
        BadLine{{"--tree", ""}, "--tree: empty file name"},
        BadLine{withTree({"--sites", "5", "--model", "jc"}), "--model: 'jc' is none of JC, K2P, HKY, GTR"},
        BadLine{withTree({"--sites", "5", "--model=F81"}), "--model: 'F81' is none of JC, K2P, HKY, GTR"},
        BadLine{withTree({"--sites", "5", "--model", "K2P", "--kappa", "0"}), "--kappa: '0' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--model", "K2P", "--kappa", "inf"}), "--kappa: 'inf' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--kappa", "2"}), "--kappa needs --model K2P or HKY"},
        BadLine{withTree({"--sites", "5", "--model", "GTR", "--kappa", "2"}), "--kappa needs --model K2P or HKY"},
        BadLine{withTree({"--sites", "5", "--model", "K2P", "--freqs", "0.25,0.25,0.25,0.25"}),
                "--freqs needs --model HKY or GTR"},
        BadLine{withTree({"--sites", "5", "--model", "HKY", "--rates", "1,1,1,1,1,1"}), "--rates needs --model GTR"},
        BadLine{withTree({"--sites", "5", "--gamma-categories", "4"}), "--gamma-categories needs --gamma"},
        BadLine{withTree({"--sites", "5", "--model", "HKY", "--freqs", "0.2,0.2,0.2,0.3"}),
                "--freqs: '0.2,0.2,0.2,0.3' is not four frequencies A,C,G,T above 0 that sum to 1"},
        BadLine{withTree({"--sites", "5", "--model", "HKY", "--freqs", "0.5,0.5,0,0"}),
                "--freqs: '0.5,0.5,0,0' is not four frequencies A,C,G,T above 0 that sum to 1"},
        BadLine{withTree({"--sites", "5", "--model", "HKY", "--freqs", "0.25,0.25,0.5"}),
                "--freqs: '0.25,0.25,0.5' is not four frequencies A,C,G,T above 0 that sum to 1"},
        BadLine{withTree({"--sites", "5", "--model", "HKY", "--freqs", "0.25,0.25,0.25,0.25,"}),
                "--freqs: '0.25,0.25,0.25,0.25,' is not four frequencies A,C,G,T above 0 that sum to 1"},
        BadLine{withTree({"--sites", "5", "--model", "GTR", "--rates", "1,2,1,1,2"}),
                "--rates: '1,2,1,1,2' is not six rates AC,AG,AT,CG,CT,GT >= 0, not all 0"},
        BadLine{withTree({"--sites", "5", "--model", "GTR", "--rates", "0,0,0,0,0,0"}),
                "--rates: '0,0,0,0,0,0' is not six rates AC,AG,AT,CG,CT,GT >= 0, not all 0"},
        BadLine{withTree({"--sites", "5", "--model", "GTR", "--rates", "1,-2,1,1,2,1"}),
                "--rates: '1,-2,1,1,2,1' is not six rates AC,AG,AT,CG,CT,GT >= 0, not all 0"},
        BadLine{withTree({"--sites", "5", "--gamma", "-1"}), "--gamma: '-1' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--gamma", "0.5", "--gamma-categories", "65"}),
                "--gamma-categories: '65' is not a whole number from 0 to 64"},
        BadLine{withTree({"--sites", "5", "--pinv", "1"}), "--pinv: '1' is not a fraction F with 0 <= F < 1"},
        BadLine{withTree({"--sites", "5", "--scale", "0"}), "--scale: '0' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--scale", "2x"}), "--scale: '2x' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--diameter", "0"}), "--diameter: '0' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--diameter", "-0.3"}), "--diameter: '-0.3' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--diameter", "wide"}), "--diameter: 'wide' is not a number above 0"},
        BadLine{withTree({"--sites", "5", "--diameter", "0.3", "--scale", "2"}),
                "--diameter and --scale cannot both be given"},
        BadLine{withTree({"--sites", "5", "--scale=1", "--diameter=1"}), "--diameter and --scale cannot both be given"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace tessaly::simulate
