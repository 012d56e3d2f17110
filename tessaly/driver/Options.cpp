#include "tessaly/driver/Options.h"

#include "common/Errors.h"
#include "common/Version.h"

#include <CLI/CLI.hpp>

#include <limits>

namespace tessaly {

std::optional<Options> parseOptions(int argc, const char* const* argv, std::ostream& out)
{
    CLI::App app{"Infers trees by quartet puzzling for every data set of a data file, summarises each data set's\n"
                 "trees with PHYLIP consense and compares the consensus trees with a reference tree through\n"
                 "PHYLIP treedist. Without --data it asks for everything in a dialogue.",
                 "tessaly"};
    Options options;
    std::string data;
    std::string reference;
    int orderings = 0;
    unsigned seed = 0;
    int threads = 0;
    auto* dataOption = app.add_option("--data", data, "the data file; then no question is asked")->type_name("FILE");
    auto* orderingsOption = app.add_option("--orderings", orderings, "random mode: orders of the taxa per data set")
                                ->type_name("N")
                                ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    auto* exhaustiveOption = app.add_flag("--exhaustive", options.exhaustive,
                                          "every start quartet with every order of the other taxa");
    orderingsOption->excludes(exhaustiveOption);
    auto* referenceOption =
        app.add_option("--reference", reference, "the reference tree file (default: chosen by the data file's name)")
            ->type_name("FILE");
    auto* seedOption = app.add_option("--seed", seed, "seed of the random generator (default: TESSALY_SEED, or the "
                                                      "clock)")
                           ->type_name("S");
    auto* threadsOption = app.add_option("--threads", threads, "threads (default: TESSALY_THREADS, or every core)")
                              ->type_name("T")
                              ->check(CLI::Range(1, 4096));
    app.add_flag("--quiet", options.quiet, "no progress; PHYLIP's screen output goes to phylip.log");
    auto* freshOption = app.add_flag("--fresh", options.fresh,
                                     "move earlier consensus trees and reports aside (NAME.1, NAME.2, ...)");
    auto* forceOption = app.add_flag("--force", options.force, "exhaustive mode even beyond 10^7 trees per data set");
    const std::string version = std::string("tessaly ") + TESSALY_VERSION;
    app.set_version_flag("--version", version);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        out << version << "\n";
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw UsageError(std::string(error.what()) + "; see tessaly --help");
    }

    if (*dataOption)
        options.data = data;
    if (*orderingsOption)
        options.orderings = orderings;
    if (*referenceOption)
        options.reference = reference;
    if (*seedOption)
        options.seed = seed;
    if (*threadsOption)
        options.threads = threads;
    if (options.data) {
        if (!options.orderings && !options.exhaustive)
            throw UsageError("--data needs --orderings N or --exhaustive; see tessaly --help");
    } else {
        for (const CLI::Option* needsData : {orderingsOption, exhaustiveOption, freshOption, forceOption}) {
            if (*needsData)
                throw UsageError(needsData->get_name() + " goes with --data; see tessaly --help");
        }
    }
    return options;
}

} // namespace tessaly
