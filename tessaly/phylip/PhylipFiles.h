#pragma once

#include <string>

namespace tessaly {

// The files consense and treedist read and write in the folder they run
// in, under the names PHYLIP's programs use.
constexpr const char* PHYLIP_INTREE = "intree";    // the trees to summarise or compare
constexpr const char* PHYLIP_INTREE2 = "intree2";  // treedist's second tree file
constexpr const char* PHYLIP_OUTTREE = "outtree";  // consense's tree
constexpr const char* PHYLIP_OUTFILE = "outfile";  // the programs' report

// The name under which treedist writes its results: short, since treedist
// cuts long names.
constexpr const char* TREEDIST_RESULTS = "treedistresults.txt";

// `name` in the folder a program runs in; "." leaves the name as it is.
inline std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder == "." ? name : folder + "/" + name;
}

} // namespace tessaly
