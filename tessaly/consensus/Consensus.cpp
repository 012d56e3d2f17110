/*
 * Turns the tree that consense leaves, whose leaves are numbers, into a Newick line with the
 * sequence names and appends it to the run's tree file. For each data set appendConsensus clears
 * consense's output files, runs it, reads outtree within a bound and hands the text to
 * relabelTree, which copies it without branch lengths and returns the taxon numbers it met. Every
 * taxon must occur exactly once before appendWhole adds the line, so a tree that fails a check
 * never reaches the file.
 */
#include "tessaly/consensus/Consensus.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/WorkingFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr int END = std::char_traits<char>::eof();

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Every read passes over blanks and line ends first.
int readCharacter(std::istream& in)
{
    int c = in.get();
    while (isBlank(c))
        c = in.get();
    return c;
}

int peekCharacter(std::istream& in)
{
    while (isBlank(in.peek()))
        in.get();
    return in.peek();
}

} // namespace

// Traced on "(0:3.0,12:3.0):3.0;": the output is "(", name 0, ",", name 12, ")", and the result is
// 0, 12, in the order of the text and with repeats kept. The closing ";" is read but not written;
// the caller adds it. When label is set, a pass writes the name of taxon k and ignores the digit
// in c; otherwise it writes c itself.
std::vector<int> relabelTree(std::istream& in, std::ostream& out, const std::vector<std::string>& sequenceName)
{
    const long long taxa = static_cast<long long>(sequenceName.size());
    std::vector<int> labels;
    long long depth = 0;
    bool label = false;
    long long k = 0;
    auto endsEarly = [] { return TreeTextError("ends before its \";\""); };

    int c = readCharacter(in);
    if (c == END)
        throw TreeTextError("is empty");
    while (c != ';') {
        if (c == END)
            throw endsEarly();
        // A branch length is dropped. The character that ends it becomes the current one, so the
        // "," after ":3.0" is still copied.
        if (c == ':') {
            do
                c = readCharacter(in);
            while (isDigit(c) || c == '.');
            if (c == END)
                throw endsEarly();
            // The loop condition has already been tested for this pass, so without the break a ";"
            // after the root's length would be copied and reading would go on past the tree.
            if (c == ';')
                break;
        }
        if (label) {
            if (k >= taxa)
                throw TreeTextError("names taxon " + std::to_string(k) + ", but the data set has " +
                                    std::to_string(taxa) + " taxa");
            labels.push_back(static_cast<int>(k));
            out << sequenceName[static_cast<std::size_t>(k)];
        } else {
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth < 0)
                throw TreeTextError("closes a parenthesis it never opened");
            out << static_cast<char>(c);
        }

        int next = peekCharacter(in);
        if (isDigit(next)) {
            label = true;
            c = next;
            k = in.get() - '0';
            // After a leading 0 the number ends: "0" is always taxon 0.
            while (k != 0 && isDigit(in.peek())) {
                k = k * 10 + (in.get() - '0');
                // Tested after every added digit, so k cannot overflow long long and fits the int
                // that labels holds.
                if (k > 2147483647LL)
                    throw TreeTextError("holds a taxon number too large for any data set");
            }
        } else {
            label = false;
            c = readCharacter(in);
        }
    }
    if (depth != 0)
        throw TreeTextError("leaves a parenthesis open");
    return labels;
}

void appendWhole(const std::string& fileName, const std::string& text)
{
    requireRegularOrMissing(fileName);
    // Not blocking also when a pipe took the file's place since the check.
    int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        stopIfInterrupted(("while opening " + fileName).c_str());
        throw WorkingFolderError("cannot open " + fileName + " to append to it: " + std::strerror(errno));
    }
    // Asked of the open descriptor, so the answer is about the very file written to. The size is
    // also the length to cut back to when the write falls short.
    struct stat before {};
    fstat(fd, &before);
    if (!S_ISREG(before.st_mode)) {
        close(fd);
        throw WorkingFolderError("cannot append to " + fileName + ": it is no regular file");
    }
    // A last line without its line end (an edited file) gets one first, so
    // that the new text starts a line of its own.
    std::string whole = text;
    std::ifstream last(fileName, std::ios::binary);
    if (before.st_size > 0 && last.seekg(-1, std::ios::end) && last.get() != '\n')
        whole.insert(0, "\n");
    const ssize_t written = write(fd, whole.data(), whole.size());
    std::string problem;
    if (written < 0) {
        problem = std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != whole.size()) {
        // A full disk can take part of the line: take it back out.
        problem = "the disk took only part of the line";
        if (ftruncate(fd, before.st_size) != 0)
            problem += ", and the part could not be removed";
    }
    if (close(fd) != 0 && problem.empty())
        problem = std::strerror(errno);
    if (!problem.empty())
        throw WorkingFolderError("cannot append to " + fileName + ": " + problem);
}

void appendConsensus(const std::string& consenseCommand, const std::string& outtreeName,
                     const std::vector<std::string>& sequenceName, int dataSetNumber, const std::string& screenLog)
{
    // A tree from an earlier run of consense must not pass for this one's, and consense stops to
    // ask what to do when its output file exists already.
    removeFile("outfile");
    removeFile("outtree");
    // The status does not fail the data set by itself: the tree decides, and the status is only
    // quoted in the messages.
    const int status = runCommand(consenseCommand, screenLog);
    stopIfInterrupted(("while consense ran for data set " + std::to_string(dataSetNumber)).c_str());

    const std::string failed = "data set " + std::to_string(dataSetNumber) + ": ";
    const std::string statusNote = " (consense ended with status " + std::to_string(status) + ")";
    // Anything but a regular file (a folder, a pipe that would block the
    // open) holds no tree; a text beyond the bound is no tree of consense.
    const std::optional<std::string> text = readRegularFile("outtree", MAX_TREE_TEXT);
    if (!text)
        throw OutsideProgramError(failed + "consense left no tree in outtree" + statusNote);
    if (text->size() > MAX_TREE_TEXT)
        throw OutsideProgramError(failed + "the text consense left in outtree is longer than " +
                                  std::to_string(MAX_TREE_TEXT) + " bytes, more than any consensus tree" + statusNote);
    std::istringstream outtree(*text);

    std::ostringstream line;
    std::vector<int> labels;
    try {
        labels = relabelTree(outtree, line, sequenceName);
    } catch (const TreeTextError& error) {
        throw OutsideProgramError(failed + "the tree consense left in outtree " + error.what() + statusNote);
    }
    // relabelTree has refused numbers beyond the last taxon, so the index stays in range. With
    // four taxa and the labels 0, 2, 2, 3 the counts are 1, 0, 2, 1, and the error names taxon 1,
    // found 0 times.
    std::vector<int> seen(sequenceName.size(), 0);
    for (int taxon : labels)
        ++seen[static_cast<std::size_t>(taxon)];
    for (std::size_t taxon = 0; taxon < seen.size(); ++taxon) {
        if (seen[taxon] != 1)
            throw OutsideProgramError(failed + "the tree consense left in outtree holds taxon " +
                                      std::to_string(taxon) + " " + std::to_string(seen[taxon]) +
                                      " times instead of once" + statusNote);
    }
    line << ";\n";
    appendWhole(outtreeName, line.str());
}

} // namespace tessaly
