/*
 * Builds working folders, test data and program runs for the end-to-end tests and reads back what
 * a run leaves. Sequences from caterpillarData become text in dataFileText, and prepareWorkFolder
 * writes that text once the setup program has run. A test that needs the trees given to consense
 * calls keepConsenseInputs next, then runTessaly, then consenseInputs.
 */
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace tessaly::test {

std::string modeQuestion(const std::string& treeCount)
{
    return "Compute all " + treeCount + " trees for each data set? (y or n) ";
}

std::string workingLine(int dataSet, const std::string& inputName)
{
    return "Working on tree " + std::to_string(dataSet) + " for " + inputName + "\n";
}

std::string closingMessage(const std::string& dataFileName)
{
    return "Output written to Average_" + dataFileName + "\n\nPress any key to exit. ";
}

std::vector<std::string> taxonNames(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("t" + std::to_string(i));
    return names;
}

namespace {

const char BASES[] = "ACGT";

// A site that is hit draws from all four bases and may get its old one back, so 40 changes per
// thousand alter about 30 sites in 1000. The engine is passed by reference; a copy would repeat
// the same draws on the next edge.
std::string mutated(const std::string& parent, std::mt19937& engine, int changesPerThousand)
{
    std::string child = parent;
    for (char& site : child) {
        if (static_cast<int>(engine() % 1000) < changesPerThousand)
            site = BASES[engine() % 4];
    }
    return child;
}

} // namespace

DataSet caterpillarData(const std::vector<std::string>& leaves, int sites, unsigned seed, int changesPerThousand)
{
    const std::size_t n = leaves.size();
    // With fewer leaves there is no spine node, and with none at all n - 1 would wrap round.
    if (n < 3)
        throw std::invalid_argument("a caterpillar needs three leaves");
    std::mt19937 engine(seed);
    std::string spine(static_cast<std::size_t>(sites), 'A');
    for (char& site : spine)
        site = BASES[engine() % 4];

    // Spine node k (k = 1 .. n-2) holds leaf k; the first node also holds
    // leaf 0 and the last one leaf n-1.
    std::vector<std::string> sequences(n);
    sequences[0] = mutated(spine, engine, changesPerThousand);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        // The first node is the root sequence itself, so the spine mutates only from the second
        // node on. With 5 leaves, node 1 holds leaves 0 and 1, node 2 leaf 2, and node 3 leaves 3
        // and 4.
        if (k > 1)
            spine = mutated(spine, engine, changesPerThousand);
        sequences[k] = mutated(spine, engine, changesPerThousand);
    }
    sequences[n - 1] = mutated(spine, engine, changesPerThousand);

    std::vector<std::size_t> fileOrder(n);
    for (std::size_t i = 0; i < n; ++i)
        fileOrder[i] = i;
    // A Fisher-Yates shuffle: each place from the end swaps with one at or before it. std::shuffle
    // may draw differently in another standard library, which would change the data.
    for (std::size_t i = n - 1; i > 0; --i)
        std::swap(fileOrder[i], fileOrder[engine() % (i + 1)]);

    DataSet set;
    for (std::size_t position : fileOrder) {
        set.names.push_back(leaves[position]);
        set.sequences.push_back(sequences[position]);
    }
    return set;
}

std::string caterpillarTree(const std::vector<std::string>& leaves)
{
    // For a, b, c the text grows from a to (a,b) to ((a,b),c). An empty list throws from at().
    std::string tree = leaves.at(0);
    for (std::size_t k = 1; k < leaves.size(); ++k)
        tree = "(" + tree + "," + leaves[k] + ")";
    return tree + ";\n";
}

std::vector<std::string> swapped(std::vector<std::string> leaves, std::size_t i, std::size_t j)
{
    std::swap(leaves.at(i), leaves.at(j));
    return leaves;
}

std::string dataFileText(const std::vector<DataSet>& sets, const std::string& lineEnd)
{
    std::string text;
    for (const DataSet& set : sets) {
        // The first sequence gives the site count for the whole set, so the sequences must be of
        // equal length.
        const std::size_t sites = set.sequences.empty() ? 0 : set.sequences[0].size();
        text += std::to_string(set.names.size()) + " " + std::to_string(sites) + lineEnd;
        for (std::size_t i = 0; i < set.names.size(); ++i)
            text += set.names[i] + " " + set.sequences[i] + lineEnd;
    }
    return text;
}

void prepareWorkFolder(const TempFolder& work, const std::string& dataFile, const std::string& dataText,
                       const std::string& referenceTree)
{
    const ProgramResult setup = runProgram(TESSALY_SETUP_BIN, {}, PHYLIP_DIR "\n\n", work.path());
    if (setup.status != 0)
        throw std::runtime_error("tessaly-setup failed: " + setup.err);
    for (const std::string& reference : REFERENCE_FILES)
        writeFile(work / reference, referenceTree);
    fs::create_directories((work / dataFile).parent_path());
    writeFile(work / dataFile, dataText);
}

namespace {

const std::string SPY_FOLDER = "consense-inputs";

} // namespace

void keepConsenseInputs(const TempFolder& work)
{
    // consense runs in a folder of its own per data set, whose name ends in
    // the data set's number; several may run at once.
    const fs::path spy = work / SPY_FOLDER / "consense";
    // ${PWD##*-} keeps what follows the last '-' of the run folder's path, so a folder ending in
    // -2 gives intree2 and data sets running at once do not overwrite each other's copy. The copy
    // is made before exec, which replaces the script with the real consense.
    writeScript(spy, "cp intree \"$(dirname \"$0\")\"/intree${PWD##*-}\n"
                     "exec " PHYLIP_DIR "/bin/consense\n");
    writeFile(work / "consenseLocation.txt", spy.string() + " < yes.txt\n");
}

std::vector<std::string> consenseInputs(const TempFolder& work)
{
    std::vector<std::string> inputs;
    // The first missing number ends the list, so a data set without a copy also hides those after
    // it.
    for (int k = 1; fs::exists(work / SPY_FOLDER / ("intree" + std::to_string(k))); ++k)
        inputs.push_back(readFile(work / SPY_FOLDER / ("intree" + std::to_string(k))));
    return inputs;
}

ProgramResult runTessaly(const TempFolder& work, const std::string& input, Environment environment)
{
    // Later entries win: the caller's come after the defaults.
    environment.insert(environment.begin(), {{"TESSALY_SEED", "1"}, {"TESSALY_THREADS", "2"}});
    return runProgram(TESSALY_BIN, {}, input, work.path(), environment);
}

void expectRefusedUntouched(const TempFolder& work, const std::vector<std::string>& options,
                            const std::string& message)
{
    const auto before = folderContents(work.path());
    const ProgramResult refused = runProgram(TESSALY_BIN, options, "", work.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(messageLines(refused.err), std::vector<std::string>{message});
    EXPECT_EQ(folderContents(work.path()), before);
}

std::vector<std::string> leafLabels(const std::string& tree)
{
    std::vector<std::string> labels;
    std::string label;
    bool length = false;
    // The added ';' closes a label that reaches the end of the text. After a ':' characters are
    // dropped up to the next delimiter, so (a:0.1,b); gives a and b.
    for (char c : tree + ";") {
        if (std::string("(),;").find(c) != std::string::npos) {
            if (!label.empty())
                labels.push_back(label);
            label.clear();
            length = false;
        } else if (c == ':') {
            length = true;
        } else if (!length && c != ' ' && c != '\n') {
            label += c;
        }
    }
    return labels;
}

std::vector<std::string> sorted(std::vector<std::string> words)
{
    std::sort(words.begin(), words.end());
    return words;
}

} // namespace tessaly::test
