#include "setup/SetupOptions.h"

#include "common/CommandLine.h"
#include "common/Errors.h"
#include "common/Version.h"

#include <CLI/CLI.hpp>

namespace tessaly {

SetupCommandLine parseSetupCommandLine(int argc, const char* const* argv, std::ostream& out)
{
    CLI::App app{"Records in the working folder how tessaly starts PHYLIP's consense and treedist: yes.txt,\n"
                 "consenseLocation.txt and treedistLocation.txt. Without --phylip it asks for the PHYLIP folder.",
                 "tessaly-setup"};
    std::string folder;
    auto* phylipOption =
        app.add_option("--phylip", folder,
                       "the PHYLIP folder, with consense in its exe/ or bin/ (or that folder itself), such as "
                       "/usr/lib/phylip; then nothing is asked")
            ->type_name("DIR")
            ->check([](const std::string& value) { return value.empty() ? "an empty folder name" : ""; });
    app.set_version_flag("-V,--version", std::string("tessaly-setup ") + TESSALY_VERSION);

    SetupCommandLine line;
    line.answered = !readCommandLine(app, {argv + 1, argv + argc}, out, "; see tessaly-setup --help");
    if (line.answered)
        return line;
    if (*phylipOption)
        line.phylipFolder = folder;
    return line;
}

} // namespace tessaly
