#include "simulate/SimulateOptions.h"

#include "common/CommandLine.h"
#include "common/Errors.h"
#include "common/Version.h"
#include "common/WholeNumber.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>

namespace tessaly::simulate {

namespace {

// The largest gamma shape for --gamma-categories 2 and more.
constexpr double MAX_CLASS_GAMMA_SHAPE = 10000;

// Counts stay within what tessaly reads as an int.
constexpr std::uint64_t COUNT_LIMIT = INT_MAX;

// The dereference at the end relies on the range check having refused whatever parseWholeNumber
// cannot read, so the two must agree on what a whole number is.
std::uint64_t unsignedValue(const std::string& option, const std::string& value, std::uint64_t low,
                            std::uint64_t high)
{
    const std::string problem = wholeNumberRangeProblem(value, low, high);
    if (!problem.empty())
        throw UsageError(option + ": " + problem);
    return *parseWholeNumber(value, high);
}

// Reads a number in [0, 1). The whole text must be consumed, so 0.1x is refused because parsing
// stops at the x. from_chars also reads words such as inf and nan, which is why finiteness is
// tested, and it ignores the locale, so the decimal sign is always a point.
double fractionValue(const std::string& option, const std::string& value)
{
    double number = 0;
    const char* end = value.data() + value.size();
    auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end || !std::isfinite(number) || number < 0
        || number >= 1)
        throw UsageError(option + ": '" + value + "' is not a fraction F with 0 <= F < 1");
    return number;
}

// Parses as fractionValue does but has no upper bound other than the range of a double: 1e999
// comes back as an error from from_chars and is refused. 0 is refused too.
double positiveValue(const std::string& option, const std::string& value)
{
    double number = 0;
    const char* end = value.data() + value.size();
    auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end || !std::isfinite(number) || number <= 0)
        throw UsageError(option + ": '" + value + "' is not a number above 0");
    return number;
}

// N comma-separated numbers >= 0.
template <std::size_t N>
std::array<double, N> listValue(const std::string& option, const std::string& value, const char* what)
{
    std::array<double, N> numbers{};
    const char* at = value.data();
    const char* end = value.data() + value.size();
    // Every number but the last must stop at a comma, and the last at the end of the text. For N =
    // 4, 1,2,3 fails at the third number, which finds no comma, and 1,2,3,4,5 fails at the fourth,
    // which does not reach the end. The test for stop == end comes before *stop is read, so
    // nothing past the text is looked at.
    for (std::size_t k = 0; k < N; ++k) {
        auto [stop, error] = std::from_chars(at, end, numbers[k]);
        const bool last = k + 1 == N;
        if (error != std::errc() || stop == at || !std::isfinite(numbers[k]) || numbers[k] < 0
            || (last ? stop != end : stop == end || *stop != ','))
            throw UsageError(option + ": '" + value + "' is not " + what);
        at = stop + 1;
    }
    return numbers;
}

// The match is exact and case-sensitive: hky is refused.
ModelKind modelValue(const std::string& option, const std::string& value)
{
    const std::pair<const char*, ModelKind> models[] = {
        {"JC", ModelKind::JC}, {"K2P", ModelKind::K2P}, {"HKY", ModelKind::HKY}, {"GTR", ModelKind::GTR}};
    for (const auto& [name, kind] : models) {
        if (value == name)
            return kind;
    }
    throw UsageError(option + ": '" + value + "' is none of JC, K2P, HKY, GTR");
}

// An empty treeFile means that --tree was not given, so an empty name must not get through:
// --tree= would otherwise look like a missing option.
std::string fileValue(const std::string& option, const std::string& value)
{
    if (value.empty())
        throw UsageError(option + ": empty file name");
    return value;
}

// An option of a model that would be silently ignored is refused.
void checkModelOptions(const SimulateOptions& options, const CLI::App& app)
{
    const auto given = [&app](const char* name) { return app.count(name) > 0; };
    const ModelKind kind = options.model.kind;
    if (given("--kappa") && kind != ModelKind::K2P && kind != ModelKind::HKY)
        throw UsageError("--kappa needs --model K2P or HKY");
    if (given("--freqs") && kind != ModelKind::HKY && kind != ModelKind::GTR)
        throw UsageError("--freqs needs --model HKY or GTR");
    if (given("--rates") && kind != ModelKind::GTR)
        throw UsageError("--rates needs --model GTR");
    if (given("--gamma-categories") && !given("--gamma"))
        throw UsageError("--gamma-categories needs --gamma");
    // The class boundaries are quantiles that the series of the incomplete
    // gamma function reaches only up to this shape; beyond it every class
    // rate is within 1.3 % of 1 anyway.
    if (options.model.gammaCategories >= 2 && options.model.gammaAlpha > MAX_CLASS_GAMMA_SHAPE)
    {
        std::ostringstream text;
        text << "--gamma: " << options.model.gammaAlpha << " is above " << MAX_CLASS_GAMMA_SHAPE
             << ", the largest shape with rate classes (--gamma-categories 2 or more); give --gamma-categories 0 "
                "for a gamma rate per site";
        throw UsageError(text.str());
    }
    // Both set the one factor on the branch lengths.
    if (given("--diameter") && given("--scale"))
        throw UsageError("--diameter and --scale cannot both be given");
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::ostream& out)
{
    CommandLine line;
    SimulateOptions& o = line.options;
    // CLI11 reads the options and the values, and each value is read as the
    // readers above say, naming its option; the help is usageText().
    CLI::App app{"", "tessaly-simulate"};
    app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) { return usageText(); });
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_version_flag("-V,--version", std::string("tessaly-simulate ") + TESSALY_VERSION);
    const auto value = [&app](const char* name, const char* type, std::function<void(const std::string&)> read) {
        app.add_option_function<std::string>(name, std::move(read))->type_name(type);
    };
    value("--tree", "FILE", [&](const std::string& v) { o.treeFile = fileValue("--tree", v); });
    value("--random-tree", "S", [&](const std::string& v) {
        if (v == "yule")
            o.randomTree = RandomTreeShape::Yule;
        else if (v == "coalescent")
            o.randomTree = RandomTreeShape::Coalescent;
        else
            throw UsageError("--random-tree: '" + v + "' is neither yule nor coalescent");
    });
    value("--taxa", "N", [&](const std::string& v) {
        o.taxa = static_cast<int>(unsignedValue("--taxa", v, RANDOM_TREE_MIN_TAXA, RANDOM_TREE_MAX_TAXA));
    });
    value("--sites", "N", [&](const std::string& v) { o.sites = unsignedValue("--sites", v, 1, COUNT_LIMIT); });
    value("--datasets", "K", [&](const std::string& v) { o.datasets = unsignedValue("--datasets", v, 1, COUNT_LIMIT); });
    value("--seed", "S", [&](const std::string& v) { o.seed = unsignedValue("--seed", v, 0, UINT64_MAX); });
    value("--gaps", "F", [&](const std::string& v) { o.gapFraction = fractionValue("--gaps", v); });
    value("--format", "F", [&](const std::string& v) {
        const auto format = formatNamed(v);
        if (!format || *format == Format::PhylipSequential || *format == Format::PhylipInterleaved ||
            *format == Format::Auto)
            throw UsageError("--format: '" + v + "' is none of tessaly, phylip, fasta, nexus");
        o.format = *format;
    });
    value("--output", "FILE", [&](const std::string& v) { o.outputFile = fileValue("--output", v); });
    value("--reference", "FILE", [&](const std::string& v) { o.referenceFile = fileValue("--reference", v); });
    app.add_flag("--shuffle", o.shuffle);
    value("--model", "M", [&](const std::string& v) { o.model.kind = modelValue("--model", v); });
    value("--kappa", "K", [&](const std::string& v) { o.model.kappa = positiveValue("--kappa", v); });
    value("--freqs", "A,C,G,T", [&](const std::string& v) {
        const char* what = "four frequencies A,C,G,T above 0 that sum to 1";
        o.model.frequencies = listValue<4>("--freqs", v, what);
        double sum = 0;
        for (double frequency : o.model.frequencies) {
            if (frequency <= 0)
                throw UsageError("--freqs: '" + v + "' is not " + what);
            sum += frequency;
        }
        if (std::fabs(sum - 1) > 1e-6)
            throw UsageError("--freqs: '" + v + "' is not " + what);
    });
    value("--rates", "AC,AG,AT,CG,CT,GT", [&](const std::string& v) {
        const char* what = "six rates AC,AG,AT,CG,CT,GT >= 0, not all 0";
        o.model.rates = listValue<6>("--rates", v, what);
        double sum = 0;
        for (double rate : o.model.rates)
            sum += rate;
        if (!(sum > 0))
            throw UsageError("--rates: '" + v + "' is not " + what);
    });
    value("--gamma", "ALPHA", [&](const std::string& v) { o.model.gammaAlpha = positiveValue("--gamma", v); });
    value("--gamma-categories", "K", [&](const std::string& v) {
        o.model.gammaCategories = static_cast<int>(unsignedValue("--gamma-categories", v, 0, 64));
    });
    value("--pinv", "P", [&](const std::string& v) { o.model.invariant = fractionValue("--pinv", v); });
    value("--scale", "F", [&](const std::string& v) { o.model.scale = positiveValue("--scale", v); });
    value("--diameter", "D", [&](const std::string& v) { o.diameter = positiveValue("--diameter", v); });

    // The hint to --help follows every usage error (main).
    line.answered = !readCommandLine(app, arguments, out, "");
    if (line.answered)
        return line;
    if (o.treeFile.empty() == !o.randomTree)
        throw UsageError(o.randomTree ? "--tree and --random-tree cannot both be given"
                                      : "--tree FILE or --random-tree SHAPE is required");
    if (o.randomTree && o.taxa == 0)
        throw UsageError("--random-tree needs --taxa N");
    if (!o.randomTree && o.taxa != 0)
        throw UsageError("--taxa needs --random-tree");
    if (o.sites == 0)
        throw UsageError("--sites N is required");
    if (o.format == Format::Fasta && o.datasets > 1)
        throw UsageError("--format fasta holds one data set per file; give --datasets 1");
    checkModelOptions(o, app);
    return line;
}

std::string usageText()
{
    return "Usage: tessaly-simulate --tree FILE --sites N [options]\n"
           "  or:  tessaly-simulate --random-tree yule|coalescent --taxa N --sites N [options]\n"
           "Simulates aligned DNA sequences under a substitution model on a model tree\n"
           "and writes them as a data file for tessaly.\n"
           "\n"
           "  --tree FILE       model tree in Newick form, a length on every branch\n"
           "  --random-tree S   instead of --tree, a rooted binary tree drawn from the seed:\n"
           "                    yule (pure birth) or coalescent (Kingman), ultrametric,\n"
           "                    taxa t1, t2, ...; scale it with --diameter\n"
           "  --taxa N          the random tree's taxa, 4 to 10000\n"
           "  --sites N         sites per data set, 1 to 2147483647 (required)\n"
           "  --datasets K      number of data sets, 1 to 2147483647 (default 1)\n"
           "  --seed S          seed, 0 to 18446744073709551615 (default 1); the same seed\n"
           "                    gives the same file on every machine\n"
           "  --gaps F          replace each character by '-' with probability F,\n"
           "                    0 <= F < 1 (default 0)\n"
           "  --output FILE     write the data sets to FILE (default: standard output)\n"
           "  --format F        tessaly (default), phylip, fasta (one data set) or nexus:\n"
           "                    the same data sets in the form other programs read\n"
           "  --reference FILE  also write the model tree's unrooted topology to FILE,\n"
           "                    the reference tree for tessaly's evaluation\n"
           "  --shuffle         write the taxa of each data set in a random order, drawn\n"
           "                    from the seed; the sequences stay those of the same run\n"
           "                    without --shuffle\n"
           "  --model M         JC, K2P, HKY or GTR (default JC); branch lengths are\n"
           "                    expected substitutions per site\n"
           "  --kappa K         K2P, HKY: transition/transversion rate ratio, K > 0\n"
           "                    (default 1; ts/tv = K/2 at equal frequencies)\n"
           "  --freqs A,C,G,T   HKY, GTR: base frequencies, each > 0, summing to 1\n"
           "                    (default 0.25 each)\n"
           "  --rates AC,AG,AT,CG,CT,GT\n"
           "                    GTR: exchangeabilities >= 0 (default 1 each)\n"
           "  --gamma ALPHA     gamma-distributed site rates of shape ALPHA > 0, mean 1\n"
           "                    (default: one rate for all sites)\n"
           "  --gamma-categories K\n"
           "                    K equally likely rate classes, each its mean rate, 0 to 64;\n"
           "                    0: a continuous gamma rate per site (default 4)\n"
           "  --pinv P          proportion of invariant sites, 0 <= P < 1 (default 0); the\n"
           "                    other sites' rates are divided by 1 - P\n"
           "  --scale F         multiply every branch length by F > 0 (default 1)\n"
           "  --diameter D      scale every branch length so that the longest path between\n"
           "                    two taxa is D > 0; not with --scale\n"
           "  -h, --help        print this help and exit\n"
           "  -V, --version     print the version and exit\n"
           "\n"
           "Values follow as the next argument or after '=': --sites 1000, --sites=1000.\n";
}

} // namespace tessaly::simulate
