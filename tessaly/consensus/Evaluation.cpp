#include "Evaluation.h"

#include "CommandRunner.h"
#include "Console.h"
#include "Errors.h"
#include "WorkingFiles.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace tessaly {

std::string chooseReferenceTree(const std::string& dataFileName)
{
    if (dataFileName.size() < 2)
        return "DD.tree";
    const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(dataFileName[1])));
    const bool underscore = dataFileName.size() > 2 && dataFileName[2] == '_';
    switch (second) {
    case 'A':
        return underscore ? "AA.tree" : "AB.tree";
    case 'C':
        return underscore ? "CC.tree" : "CD.tree";
    case 'B':
        return "BB.tree";
    default:
        return "DD.tree";
    }
}

std::vector<long long> readTreedistResults(std::istream& in)
{
    std::vector<long long> distances;
    std::set<std::pair<long long, long long>> pairs;
    long long first = 0;
    long long second = 0;
    long long distance = 0;
    while (in >> first >> second >> distance) {
        if (pairs.emplace(std::min(first, second), std::max(first, second)).second)
            distances.push_back(distance);
    }
    return distances;
}

std::string formatReport(const std::vector<long long>& distances)
{
    int zeros = 0;
    double sum = 0;
    for (long long distance : distances) {
        sum += static_cast<double>(distance);
        if (distance == 0)
            ++zeros;
    }
    const double records = static_cast<double>(distances.size());
    std::ostringstream report;
    report << zeros << " zeros = " << static_cast<double>(zeros) / records * 100 << "%\n\t\t"
           << "average distance of " << sum / records << "\n";
    return report.str();
}

std::string treedistAnswers(const std::string& resultsName)
{
    return "f\n" + resultsName + "\nd\n2\nl\ns\ny\n";
}

void evaluateConsensus(const std::string& dataFileName, const std::string& outtreeName,
                       std::istream& in, std::ostream& out)
{
    if (runCommand("copy " + outtreeName + " intree") != 0)
        throw WorkingFolderError("there are no consensus trees to evaluate: " + outtreeName + " is missing");
    const std::string reference = chooseReferenceTree(dataFileName);
    if (runCommand("copy " + reference + " intree2") != 0)
        throw WorkingFolderError("the reference tree file " + reference + " that " + dataFileName +
                                 " selects is missing in the working folder");

    const std::string resultsName = "RESULTS_" + dataFileName;
    const std::string treedistCommand = readCommandLine("treedistLocation.txt");
    // treedist asks before it replaces a file, which would put the answers
    // out of step: the results must come from this run alone. Its first
    // answer is the one to the question about an existing "outfile".
    runCommand("del " + resultsName);
    if (!std::ifstream("outfile"))
        writeWholeFile("outfile", "");
    runCommand("del treedistanswers.txt");
    writeWholeFile("treedistanswers.txt", treedistAnswers(resultsName));
    const int status = runCommand(treedistCommand);
    runCommand("del treedistanswers.txt");

    std::ifstream results(resultsName);
    const std::vector<long long> distances = readTreedistResults(results);
    if (distances.empty())
        throw OutsideProgramError("treedist wrote no distances to " + resultsName + " (it ended with status " +
                                  std::to_string(status) + "), so no report was written; the consensus trees and " +
                                  reference + " must hold the same taxon names, each shorter than 20 characters");

    const std::string reportName = "Average_" + dataFileName;
    writeWholeFile(reportName, formatReport(distances));

    runCommand("cls");
    out << "Output written to " << reportName << "\n\nPress any key to exit. " << std::flush;
    waitForKeys(in, 2);
}

} // namespace tessaly
