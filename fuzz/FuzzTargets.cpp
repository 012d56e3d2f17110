#include "fuzz/FuzzTargets.h"

#include "common/CommandRunner.h"
#include "common/PhylipLines.h"
#include "format/DataFileWriter.h"
#include "format/Formats.h"
#include "common/Errors.h"
#include "common/NewickTree.h"
#include "tessaly/evaluation/Report.h"
#include "tessaly/evaluation/Support.h"
#include "tessaly/phylip/Consense.h"
#include "tessaly/phylip/Treedist.h"
#include "common/Text.h"
#include "common/WholeNumber.h"
#include "tessaly/driver/Checkpoint.h"
#include "tessaly/driver/MemoryLimit.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace tessaly::fuzz {

namespace {

void require(bool promise, const std::string& what)
{
    if (!promise)
        throw BrokenPromise(what);
}

// What reaches the user is one line of plain text: no line ends and no
// control characters that would move the cursor or change the terminal.
void requireClearLine(const std::string& message)
{
    require(!message.empty(), "an empty message");
    for (char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7f, "a control character in the message: " + message);
    }
}

// A file a reader accepts is one the driver can work through: data sets of
// 4 to MAX_TAXA taxa with distinct names that a tree can carry, sequences of
// one length, and under the dna alphabet only A C G T -.
void readAndCheck(const std::string& input, std::optional<Format> format, Alphabet alphabet)
{
    const std::string fileName = "data.txt";
    std::istringstream in(input);
    Reading reading;
    reading.format = format;
    reading.alphabet = alphabet;
    DataFile file;
    try {
        file = readData(in, fileName, reading);
    } catch (const DataFileError& error) {
        requireClearLine(error.what());
        // A compressed file is refused as a whole, before any data set.
        require(startsWith(error.what(), fileName + ": data set ") || startsWith(error.what(), fileName + " is compressed") ||
                    startsWith(error.what(), fileName + ": the gzip data "),
                "a refusal that names no data set");
        return;
    }
    for (const std::string& warning : file.warnings)
        requireClearLine(warning);
    for (const DataSet& set : file.dataSets) {
        const std::size_t n = set.names.size();
        require(n >= 4 && n <= static_cast<std::size_t>(MAX_TAXA), "an accepted taxon count of " + std::to_string(n));
        require(set.sequences.size() == n, "names and sequences that do not pair up");
        require(std::set<std::string>(set.names.begin(), set.names.end()).size() == n, "accepted duplicate names");
        for (const std::string& name : set.names)
            require(!name.empty() && name.find_first_of(std::string(NEWICK_BREAKERS) + " \t\r\n") == std::string::npos,
                    "an accepted name a tree cannot carry: " + name);
        for (const std::string& sequence : set.sequences) {
            require(!sequence.empty() && sequence.size() == set.sequences[0].size(),
                    "accepted sequences of different lengths");
            if (alphabet == Alphabet::Dna)
                require(sequence.find_first_not_of("ACGT-") == std::string::npos, "a site that is not A C G T -");
        }
    }
}

void tessalyFile(const std::string& input)
{
    readAndCheck(input, std::nullopt, Alphabet::Bytes);
}

// The readers of other formats, under either alphabet by the input's length.
Alphabet alphabetOf(const std::string& input)
{
    return input.size() % 2 == 1 ? Alphabet::Dna : Alphabet::Bytes;
}

void phylipFile(const std::string& input)
{
    readAndCheck(input, Format::Phylip, alphabetOf(input));
}

void fastaFile(const std::string& input)
{
    readAndCheck(input, Format::Fasta, alphabetOf(input));
}

void nexusFile(const std::string& input)
{
    readAndCheck(input, Format::Nexus, alphabetOf(input));
}

// Data sets read in any format, written in each and read again, are the
// same data sets: the writers write what the readers read. The input is
// read under the dna alphabet (the writers' sites): as NEXUS when it
// starts with '#', FASTA with '>', else today's format or PHYLIP by its
// length.
void formatRoundTrip(const std::string& input)
{
    const Format formats[] = {Format::Tessaly, Format::Phylip, Format::Fasta, Format::Nexus};
    Reading reading;
    reading.format = startsWith(input, "#")   ? Format::Nexus
                     : startsWith(input, ">") ? Format::Fasta
                                              : formats[input.size() % 2];
    reading.alphabet = Alphabet::Dna;
    std::istringstream in(input);
    DataFile file;
    try {
        file = readData(in, "data.txt", reading);
    } catch (const DataFileError&) {
        return;
    }
    if (file.dataSets.empty())
        return;
    for (const Format format : formats) {
        // FASTA holds one data set.
        const std::size_t count = format == Format::Fasta ? 1 : file.dataSets.size();
        std::ostringstream written;
        DataSetWriter writer(written, format);
        for (std::size_t k = 0; k < count; ++k)
            writer.write(file.dataSets[k]);
        reading.format = format;
        std::istringstream again(written.str());
        DataFile back;
        try {
            back = readData(again, "data.txt", reading);
        } catch (const DataFileError& error) {
            throw BrokenPromise("what " + formatName(format) + " wrote is refused: " + error.what() + "\n" +
                                written.str());
        }
        require(back.dataSets.size() == count, "another count of data sets in " + formatName(format));
        for (std::size_t k = 0; k < count; ++k) {
            require(back.dataSets[k].names == file.dataSets[k].names &&
                        back.dataSets[k].sequences == file.dataSets[k].sequences,
                    "another data set " + std::to_string(k + 1) + " read back from " + formatName(format) + ":\n" +
                        written.str());
        }
    }
}

// The memory limit of the control groups, from the texts of the process's
// cgroup and mountinfo files and of every limit file, split at NUL bytes in
// that order: the limit files it reads lie under the root it is given, and
// what it finds is the limit they hold.
void memoryLimit(const std::string& input)
{
    const std::size_t first = std::min(input.find('\0'), input.size());
    const std::size_t second = std::min(input.find('\0', first + 1), input.size());
    const std::string cgroup = input.substr(0, first);
    const std::string mountInfo = first < input.size() ? input.substr(first + 1, second - first - 1) : "";
    const std::string limit = second < input.size() ? input.substr(second + 1) : "";
    const std::filesystem::path root = "/system-root";
    const auto limitFile = [&](const std::filesystem::path& path) {
        require(startsWith(path.lexically_normal().string(), root.string() + "/"),
                "a limit file read outside the root: " + path.string());
        return limit;
    };
    const std::optional<unsigned long long> found = controlGroupMemoryLimit(cgroup, mountInfo, root, limitFile);
    std::istringstream words(limit);
    std::string word;
    words >> word;
    const std::optional<unsigned long long> held = parseWholeNumber(word, ~0ULL);
    require(!found || found == held, "a limit of " + std::to_string(*found) + " where the files hold " + word);
}

// A checkpoint file as a damaged or hand-made one may hold it: what is
// read is refused with one clear line, or holds the data sets done in
// order, and reads back the same once written.
void checkpoint(const std::string& input)
{
    Checkpoint read;
    try {
        read = checkpointFromText(input, "Resume_data");
    } catch (const WorkingFolderError& error) {
        requireClearLine(error.what());
        return;
    }
    for (std::size_t k = 0; k < read.done.size(); ++k)
        require(read.done[k].number == static_cast<int>(k) + 1 && read.done[k].number <= read.dataSets,
                "a data set out of its place");
    const Checkpoint again = checkpointFromText(checkpointText(read), "Resume_data");
    require(again.data == read.data && settingsDiffer(again.settings, read.settings).empty() &&
                again.dataSets == read.dataSets && again.done.size() == read.done.size() &&
                again.generator == read.generator && again.consensusBytes == read.consensusBytes &&
                again.supportBytes == read.supportBytes && again.finished == read.finished,
            "a checkpoint that reads back otherwise once written");
    for (std::size_t k = 0; k < read.done.size(); ++k)
        require(again.done[k].number == read.done[k].number && again.done[k].splits == read.done[k].splits &&
                    again.done[k].tiedQuartets == read.done[k].tiedQuartets,
                "a data set's figures that read back otherwise");
}

const std::vector<std::string> NAMES{"Homo", "Pan", "Gorilla", "Pongo", "Hylobates"};

void relabelTreeText(const std::string& input)
{
    std::ostringstream out;
    std::vector<int> labels;
    try {
        labels = relabelTree(input, out, NAMES);
    } catch (const TreeTextError& error) {
        requireClearLine(error.what());
        return;
    }
    for (int label : labels)
        require(label >= 0 && label < static_cast<int>(NAMES.size()), "a taxon number outside the names");
    int depth = 0;
    for (char c : out.str()) {
        require(c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';', "a blank or ';' in the line");
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        require(depth >= 0, "a parenthesis closed before it opened");
    }
    require(depth == 0, "a parenthesis left open");

    // The clades of the same copy, and the support line made from them:
    // the same tree with labels after some of its ")".
    std::ostringstream again;
    ConsenseTree tree;
    relabelTree(input, again, NAMES, &tree.clades);
    require(again.str() == out.str(), "another copy when the clades are asked for");
    for (const CladeLength& clade : tree.clades) {
        require(clade.end >= 1 && clade.end <= out.str().size() && out.str()[clade.end - 1] == ')',
                "a clade that does not end at a \")\" of the copy");
        require(clade.taxa >= 0 && clade.taxa <= static_cast<int>(labels.size()) && clade.depth >= 0,
                "a clade of impossible taxa or depth");
    }
    tree.line = out.str() + ";\n";
    const SupportTree support = supportTree(tree, static_cast<int>(NAMES.size()), 100);
    require(support.splits >= 0 && support.splits <= static_cast<int>(tree.clades.size()), "more splits than clades");
    require(std::isfinite(support.meanSupport), "a mean support that is no number");
    require(support.line.size() >= tree.line.size() && support.line.compare(support.line.size() - 2, 2, ";\n") == 0,
            "a support line shorter than its tree or without its end");
}

// A tree the reader accepts is one treedist can read: every inner node has
// two children or more, every leaf a name that Newick and the data file
// carry unchanged, and the nodes stand in pre-order.
void newickTree(const std::string& input)
{
    NewickTree tree;
    try {
        tree = parseNewickTree(input, false);
    } catch (const NewickError& error) {
        requireClearLine(error.what());
        return;
    }
    require(!tree.nodes.empty() && tree.nodes[0].parent == -1, "a tree without its root");
    std::size_t leaves = 0;
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        const NewickNode& at = tree.nodes[node];
        require(node == 0 || (at.parent >= 0 && static_cast<std::size_t>(at.parent) < node), "a parent after its child");
        for (int child : at.children)
            require(tree.nodes[static_cast<std::size_t>(child)].parent == static_cast<int>(node), "a child of another");
        if (at.children.empty()) {
            ++leaves;
            require(!at.name.empty(), "a leaf without a name");
            for (char c : at.name) {
                const auto byte = static_cast<unsigned char>(c);
                require(byte > 0x20 && byte != 0x7f && std::string("(),:;[]'\"").find(c) == std::string::npos,
                        "a name a tree cannot carry: " + at.name);
            }
        } else {
            require(at.children.size() >= 2, "a clade of one member");
        }
    }
    require(leaves == tree.leaves.size(), "leaves not listed");
}

void treedistResults(const std::string& input)
{
    std::istringstream in(input);
    const std::vector<long long> distances = readTreedistResults(in);
    if (distances.empty())
        return;
    const std::string report = formatReport(distances);
    require(report.find(" zeros = ") != std::string::npos && report.find("%\n\t\taverage distance of ") !=
                std::string::npos && endsWith(report, "\n"),
            "a report out of shape: " + report);
}

// Only parsed: looking the program up would touch the file system.
void programLine(const std::string& input)
{
    const ProgramLine parsed = parseProgramLine(input);
    require(parsed.program.find_first_of("\"\\") == std::string::npos, "a quote or backslash kept: " +
                                                                          parsed.program);
    if (parsed.input) {
        const std::string redirect = " < " + *parsed.input;
        require(endsWith(input, redirect) && parsed.input->find(" < ") == std::string::npos,
                "standard input not taken from after the last \" < \"");
    } else {
        require(input.find(" < ") == std::string::npos, "a \" < \" not taken as a redirection");
    }
}

// The program a recorded line names, worked out directly: quotes dropped,
// each run of backslashes (quotes inside it do not end it) one "/".
std::string namedProgram(const std::string& text)
{
    std::string path;
    bool inRun = false;
    for (char c : text) {
        if (c == '"')
            continue;
        if (c == '\\') {
            if (!inRun)
                path += '/';
            inRun = true;
        } else {
            path += c;
            inRun = false;
        }
    }
    return path;
}

// Whatever folder is entered, the recorded lines name the programs in it
// and take their standard input from the answers files.
void quotePath(const std::string& input)
{
    const std::string quoted = quotePathForShell(input);
    const std::string folder = !input.empty() && input.back() == '\\' ? input.substr(0, input.size() - 1) : input;
    const struct {
        std::string line;
        std::string program;
        std::string input;
    } recorded[] = {
        {checkCommandLine(quoted), "\\exe\\consense.exe", "check.txt"},
        {consenseCommandLine(quoted), "\\exe\\consense.exe", "yes.txt"},
        {treedistCommandLine(quoted), "\\exe\\treedist.exe", "treedistanswers.txt"},
    };
    for (const auto& line : recorded) {
        const ProgramLine parsed = parseProgramLine(line.line);
        require(parsed.program == namedProgram(folder + line.program), "the folder " + folder +
                                                                           " is recorded as " + parsed.program);
        require(parsed.input == line.input, "standard input is not " + line.input);
    }
}

} // namespace

const std::vector<Target>& targets()
{
    static const std::vector<Target> all{
        {"tessaly_file", tessalyFile}, {"relabel_tree", relabelTreeText},
        {"treedist_results", treedistResults}, {"newick_tree", newickTree},
        {"program_line", programLine},
        {"quote_path", quotePath}, {"phylip_file", phylipFile},
        {"fasta_file", fastaFile}, {"nexus_file", nexusFile},
        {"format_round_trip", formatRoundTrip}, {"memory_limit", memoryLimit},
        {"checkpoint", checkpoint},
    };
    return all;
}

const Target& target(const std::string& name)
{
    for (const Target& candidate : targets()) {
        if (name == candidate.name)
            return candidate;
    }
    throw std::invalid_argument("no fuzz target " + name);
}

} // namespace tessaly::fuzz
