#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly {

// What tessaly, tessaly-setup and tessaly-simulate know of PHYLIP's
// consense and treedist: where the package is, the files of the working
// folder that start them, the files they read and write, and the names
// they take.

// Debian's phylip package, programs in its bin/.
constexpr const char* DEBIAN_PHYLIP = "/usr/lib/phylip";

// What a PHYLIP folder must hold, for messages.
constexpr const char* EXPECTED_PHYLIP_FOLDER =
    "the PHYLIP folder, with consense in its exe/ or bin/ (Debian's phylip package: /usr/lib/phylip)";

// The files of the working folder that tessaly-setup writes and the
// analysis program reads: how consense and treedist are started, and the
// answers files that the recorded command lines name as their standard
// input.
constexpr const char* CONSENSE_LOCATION = "consenseLocation.txt";
constexpr const char* TREEDIST_LOCATION = "treedistLocation.txt";
constexpr const char* CONSENSE_ANSWERS = "yes.txt";             // written by set-up
constexpr const char* CONSENSE_ANSWERS_TEXT = "y\n";            // its text: take the settings as they are
constexpr const char* TREEDIST_ANSWERS = "treedistanswers.txt"; // written by the run before each treedist
constexpr const char* SETUP_CHECK_ANSWERS = "check.txt";        // set-up's trial run of consense

// Every file of the working folder above.
inline std::vector<std::string> setupFiles()
{
    return {CONSENSE_LOCATION, TREEDIST_LOCATION, CONSENSE_ANSWERS, TREEDIST_ANSWERS, SETUP_CHECK_ANSWERS};
}

// The files consense and treedist read and write in the folder they run
// in, under the names PHYLIP's programs use.
constexpr const char* PHYLIP_INTREE = "intree";    // the trees to summarise or compare
constexpr const char* PHYLIP_INTREE2 = "intree2";  // treedist's second tree file
constexpr const char* PHYLIP_OUTTREE = "outtree";  // consense's tree
constexpr const char* PHYLIP_OUTFILE = "outfile";  // the programs' report

// The name under which treedist writes its results: short, since treedist
// cuts long names.
constexpr const char* TREEDIST_RESULTS = "treedistresults.txt";

// The most bytes of a taxon name that treedist reads whole; a longer name
// makes it abort.
constexpr std::size_t TREEDIST_NAME_BYTES = 19;

// `name` in the folder a program runs in; "." leaves the name as it is.
inline std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder == "." ? name : folder + "/" + name;
}

} // namespace tessaly
