#include "simulate/SimulateOptions.h"

#include "common/Errors.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace tessaly::simulate {

namespace {

// Counts stay within what tessaly reads as an int.
constexpr std::uint64_t COUNT_LIMIT = INT_MAX;

std::uint64_t unsignedValue(const std::string& option, const std::string& value, std::uint64_t low,
                            std::uint64_t high)
{
    std::uint64_t number = 0;
    const char* end = value.data() + value.size();
    auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end || number < low || number > high)
        throw UsageError(option + ": '" + value + "' is not a whole number from " + std::to_string(low)
                         + " to " + std::to_string(high));
    return number;
}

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

std::string fileValue(const std::string& option, const std::string& value)
{
    if (value.empty())
        throw UsageError(option + ": empty file name");
    return value;
}

using Setter = void (*)(SimulateOptions& options, const std::string& name, const std::string& value);

struct ValueOption {
    const char* name;
    Setter set;
};

const ValueOption VALUE_OPTIONS[] = {
    {"--tree",
     [](SimulateOptions& o, const std::string& name, const std::string& v) { o.treeFile = fileValue(name, v); }},
    {"--sites",
     [](SimulateOptions& o, const std::string& name, const std::string& v) {
         o.sites = unsignedValue(name, v, 1, COUNT_LIMIT);
     }},
    {"--datasets",
     [](SimulateOptions& o, const std::string& name, const std::string& v) {
         o.datasets = unsignedValue(name, v, 1, COUNT_LIMIT);
     }},
    {"--seed",
     [](SimulateOptions& o, const std::string& name, const std::string& v) {
         o.seed = unsignedValue(name, v, 0, UINT64_MAX);
     }},
    {"--gaps",
     [](SimulateOptions& o, const std::string& name, const std::string& v) { o.gapFraction = fractionValue(name, v); }},
    {"--output",
     [](SimulateOptions& o, const std::string& name, const std::string& v) { o.outputFile = fileValue(name, v); }},
    {"--reference",
     [](SimulateOptions& o, const std::string& name, const std::string& v) { o.referenceFile = fileValue(name, v); }},
};

const ValueOption* findOption(const std::string& name)
{
    for (const ValueOption& option : VALUE_OPTIONS) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-')
            throw UsageError("unexpected argument '" + argument + "'");
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool help = name == "-h" || name == "--help";
        if ((help || name == "--version" || name == "--shuffle") && equals != std::string::npos)
            throw UsageError("option '" + name + "' takes no value");
        if (help || name == "--version") {
            line.help = help;
            line.version = !help;
            return line;
        }
        if (name == "--shuffle") {
            line.options.shuffle = true;
            continue;
        }
        const ValueOption* option = findOption(name);
        if (option == nullptr)
            throw UsageError("unknown option '" + name + "'");
        if (equals == std::string::npos && i + 1 == arguments.size())
            throw UsageError("option '" + name + "' needs a value");
        const std::string value = equals == std::string::npos ? arguments[++i] : argument.substr(equals + 1);
        option->set(line.options, name, value);
    }
    if (line.options.treeFile.empty())
        throw UsageError("--tree FILE is required");
    if (line.options.sites == 0)
        throw UsageError("--sites N is required");
    return line;
}

std::string usageText()
{
    return "Usage: tessaly-simulate --tree FILE --sites N [options]\n"
           "Simulates aligned DNA sequences under the Jukes-Cantor model on a model tree\n"
           "and writes them as a data file for tessaly.\n"
           "\n"
           "  --tree FILE       model tree in Newick form, a length on every branch (required)\n"
           "  --sites N         sites per data set, 1 to 2147483647 (required)\n"
           "  --datasets K      number of data sets, 1 to 2147483647 (default 1)\n"
           "  --seed S          seed, 0 to 18446744073709551615 (default 1); the same seed\n"
           "                    gives the same file on every machine\n"
           "  --gaps F          replace each character by '-' with probability F,\n"
           "                    0 <= F < 1 (default 0)\n"
           "  --output FILE     write the data sets to FILE (default: standard output)\n"
           "  --reference FILE  also write the model tree's unrooted topology to FILE,\n"
           "                    the reference tree for tessaly's evaluation\n"
           "  --shuffle         write the taxa of each data set in a random order, drawn\n"
           "                    from the seed; the sequences stay those of the same run\n"
           "                    without --shuffle\n"
           "  -h, --help        print this help and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Values follow as the next argument or after '=': --sites 1000, --sites=1000.\n";
}

} // namespace tessaly::simulate
