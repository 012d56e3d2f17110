#include "tessaly/driver/Dialogue.h"

#include "common/CommandRunner.h"
#include "common/Console.h"
#include "common/WholeNumber.h"
#include "tessaly/quartet/Counting.h"

#include <climits>
#include <filesystem>

namespace tessaly {

namespace fs = std::filesystem;

std::string askForDataFile(std::istream& in, std::ostream& out, std::ifstream& data)
{
    for (;;) {
        out << "Enter input data file name. " << std::flush;
        std::string name = readWord(in, "the data file name");
        std::error_code error;
        // With the error code a missing path does not throw; it counts as no plain file and the
        // question comes again.
        if (!fs::is_regular_file(name, error))
            continue;
        data.open(name);
        if (data)
            return name;
        data.clear();
    }
}

PuzzlingSettings askForMode(std::istream& in, std::ostream& out, int n)
{
    PuzzlingSettings settings;
    out << "Compute all " << exhaustiveTreeCount(n) << " trees for each data set? (y or n) " << std::flush;
    const std::string modeAnswer = readWord(in, "the answer to the mode question");
    settings.exhaustive = modeAnswer == "y" || modeAnswer == "Y";
    while (!settings.exhaustive) {
        out << "How many tree orderings (50, 100, 500, 1000, etc) would you like to use? " << std::flush;
        const std::string answer = readWord(in, "the number of tree orderings");
        if (auto count = parseWholeNumber(answer.c_str(), INT_MAX)) {
            settings.orderings = static_cast<int>(*count);
            break;
        }
    }
    return settings;
}

void closingPrompt(const std::string& reportName, std::istream& in, std::ostream& out)
{
    runCommand("cls");
    out << "Output written to " << reportName << "\n\nPress any key to exit. " << std::flush;
    waitForKeys(in, 2);
}

} // namespace tessaly
