#include "tessaly/driver/Options.h"

#include "common/CommandLine.h"
#include "common/Errors.h"
#include "common/Version.h"
#include "common/WholeNumber.h"
#include "format/Formats.h"

#include <CLI/CLI.hpp>

#include <climits>

namespace tessaly {

namespace {

// A number option reads as TESSALY_SEED, TESSALY_THREADS and the dialogue
// do: decimal digits only, so "010" is ten and "0x10" is refused (CLI11
// would take both as C literals, eight and sixteen).
struct WholeNumberRange {
    unsigned long long low;
    unsigned long long high;

    // CLI11 takes an empty result as acceptance and any other text as the reason for refusal,
    // which ends the parse.
    std::string operator()(const std::string& text) const { return wholeNumberRangeProblem(text, low, high); }
};

constexpr WholeNumberRange ORDERINGS{1, INT_MAX};
constexpr WholeNumberRange SEED{0, UINT_MAX};
constexpr WholeNumberRange THREADS{1, MAX_THREADS};

// A file or folder option must name one: an empty name would reach the
// run as a file that cannot be opened, with a blank where its name goes.
struct NonEmptyName {
    const char* what;

    std::string operator()(const std::string& text) const
    {
        // For a folder option the message reads "an empty folder name".
        return text.empty() ? std::string("an empty ") + what + " name" : std::string();
    }
};

// The value of a number option that its range has accepted.
unsigned long long wholeNumber(const std::string& text, const WholeNumberRange& range)
{
    // The optional is dereferenced unchecked, so call this only for an option that was given and
    // has passed the check with the same range. The low end is not looked at again here.
    return *parseWholeNumber(text.c_str(), range.high);
}

} // namespace

std::optional<Options> parseOptions(int argc, const char* const* argv, std::ostream& out)
{
    CLI::App app{"Infers trees by quartet puzzling for every data set of a data file, summarises each data set's\n"
                 "trees with PHYLIP consense and compares the consensus trees with a reference tree through\n"
                 "PHYLIP treedist. Without --data it asks for everything in a dialogue.",
                 "tessaly"};
    Options options;
    std::string data;
    std::string reference;
    std::string phylip;
    std::string orderings;
    std::string seed;
    std::string threads;
    auto* dataOption = app.add_option("--data", data, "the data file; then no question is asked")
                           ->type_name("FILE")
                           ->check(NonEmptyName{"file"});
    auto* orderingsOption =
        app.add_option("--orderings", orderings,
                       "random mode: orders of the taxa per data set, 1 to " + std::to_string(ORDERINGS.high))
            ->type_name("N")
            ->check(ORDERINGS);
    auto* exhaustiveOption = app.add_flag("--exhaustive", options.exhaustive,
                                          "every start quartet with every order of the other taxa");
    orderingsOption->excludes(exhaustiveOption);
    auto* referenceOption =
        app.add_option("--reference", reference,
                       "the reference tree file (default: chosen by the data file's name; with --data, none when "
                       "that file is not there)")
            ->type_name("FILE")
            ->check(NonEmptyName{"file"});
    auto* noReferenceOption = app.add_flag("--no-reference", options.noReference,
                                           "compare the consensus trees with no reference tree: no report");
    noReferenceOption->excludes(referenceOption);
    std::string outFolder;
    auto* outOption = app.add_option("--out", outFolder,
                                     "the folder for every file of the run, made if missing (default: here); the "
                                     "data file and the reference tree are read where they are")
                          ->type_name("DIR")
                          ->check(NonEmptyName{"folder"});
    auto* compareOption = app.add_flag("--compare", options.compare,
                                       "compare the consensus trees of a finished run with the reference tree, "
                                       "without inferring again: the report and the summary's distances");
    compareOption->excludes(noReferenceOption);
    auto* phylipOption =
        app.add_option("--phylip", phylip,
                       "the PHYLIP folder, with consense and treedist in its exe/ or bin/, such as /usr/lib/phylip "
                       "(default: the folder tessaly-setup recorded here; with --data and no set-up, /usr/lib/phylip)")
            ->type_name("DIR")
            ->check(NonEmptyName{"folder"});
    auto* seedOption = app.add_option("--seed", seed,
                                      "seed of the random generator, 0 to " + std::to_string(SEED.high) +
                                          " (default: TESSALY_SEED, or the clock)")
                           ->type_name("S")
                           ->check(SEED);
    auto* threadsOption =
        app.add_option("--threads", threads,
                       "threads, 1 to " + std::to_string(THREADS.high) + " (default: TESSALY_THREADS, or every core)")
            ->type_name("T")
            ->check(THREADS);
    std::string format;
    std::string alphabet;
    auto* formatOption =
        app.add_option("--format", format,
                       "the data file's format, auto: found from its content (default: TESSALY_FORMAT, or with --data "
                       "auto, without tessaly)")
            ->type_name("F")
            ->check(CLI::IsMember(formatNames()));
    auto* alphabetOption =
        app.add_option("--alphabet", alphabet,
                       "bytes: every byte but - a state of its own; dna: IUPAC DNA, ambiguity codes "
                       "as - (default: TESSALY_ALPHABET, or with --data the format's: dna for PHYLIP, FASTA "
                       "and NEXUS, bytes for tessaly; without, bytes)")
            ->type_name("A")
            ->check(CLI::IsMember({"bytes", "dna"}));
    std::string scorer;
    std::string model;
    auto* scorerOption =
        app.add_option("--scorer", scorer,
                       "how quartets are scored: invariants (JC invariants), four-point (pairwise distances), "
                       "ml (quartet maximum likelihood) (default: TESSALY_SCORER, or invariants)")
            ->type_name("S")
            ->check(CLI::IsMember(scorerNames()));
    auto* modelOption = app.add_option("--model", model,
                                       "the substitution model of four-point and ml: jc or k2p (default: jc)")
                            ->type_name("M")
                            ->check(CLI::IsMember(modelNames()));
    app.add_flag("--weights", options.weights,
                 "with ml: puzzle with each quartet's posterior weights of its three topologies");
    app.add_flag("--quiet", options.quiet, "no progress; PHYLIP's screen output goes to phylip.log");
    auto* freshOption = app.add_flag("--fresh", options.fresh,
                                     "move earlier consensus trees and reports aside (NAME.1, NAME.2, ...)");
    auto* appendOption = app.add_flag("--append", options.append,
                                      "count the consensus trees of a finished run with this run's");
    appendOption->excludes(freshOption);
    auto* forceOption =
        app.add_flag("--force", options.force,
                     "exhaustive mode even beyond 10^" + std::to_string(EXHAUSTIVE_POWER) + " trees per data set");
    app.set_version_flag("-V,--version", std::string("tessaly ") + TESSALY_VERSION);
    if (!readCommandLine(app, {argv + 1, argv + argc}, out, "; see tessaly --help"))
        return std::nullopt;

    // The words as a shell would take them again: those with blanks or
    // quotes in single quotes.
    options.commandLine = "tessaly";
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        const bool plain = !word.empty() && word.find_first_of(" \t\n'\"\\$`;&|<>()*?[]{}~#!") == std::string::npos;
        std::string quotedWord = "'";
        for (char c : word)
            quotedWord += c == '\'' ? std::string("'\\''") : std::string(1, c);
        options.commandLine += " " + (plain ? word : quotedWord + "'");
    }
    if (*dataOption)
        options.data = data;
    if (*outOption)
        options.out = outFolder;
    if (*orderingsOption)
        options.orderings = static_cast<int>(wholeNumber(orderings, ORDERINGS));
    if (*referenceOption)
        options.reference = reference;
    if (*phylipOption)
        options.phylip = phylip;
    if (*seedOption)
        options.seed = static_cast<unsigned>(wholeNumber(seed, SEED));
    if (*threadsOption)
        options.threads = static_cast<int>(wholeNumber(threads, THREADS));
    if (*formatOption)
        options.format = formatNamed(format);
    if (*alphabetOption)
        options.alphabet = alphabetNamed(alphabet);
    if (*scorerOption)
        options.scorer = scorerNamed(scorer);
    if (*modelOption)
        options.model = modelNamed(model);
    if (options.compare) {
        for (const CLI::Option* infers : {orderingsOption, exhaustiveOption, freshOption, appendOption, forceOption}) {
            if (*infers)
                throw UsageError(infers->get_name() + " infers trees, which --compare does not; see tessaly --help");
        }
    }
    if (options.data) {
        if (!options.orderings && !options.exhaustive && !options.compare)
            throw UsageError("--data needs --orderings N or --exhaustive; see tessaly --help");
    } else {
        for (const CLI::Option* needsData : {orderingsOption, exhaustiveOption, freshOption, appendOption,
                                             forceOption, noReferenceOption, compareOption, outOption}) {
            if (*needsData)
                throw UsageError(needsData->get_name() + " goes with --data; see tessaly --help");
        }
    }
    return options;
}

} // namespace tessaly
