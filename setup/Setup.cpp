#include "setup/Setup.h"

#include "common/CommandRunner.h"
#include "common/Console.h"
#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "common/PhylipLines.h"
#include "common/ReplacingFile.h"
#include "common/WorkingFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessaly {

namespace {

const char* const PROMPT = "Enter the path to your Phylip package (e.g. C:\\Program Files\\phylip-3.69)\n";

// The input of one check run, there only while consense runs: a set-up
// that ends early leaves no check.txt.
class CheckInput {
public:
    CheckInput() { writeWholeFile(SETUP_CHECK_ANSWERS, "Q\n\n"); }
    ~CheckInput() { std::remove(SETUP_CHECK_ANSWERS); }
    CheckInput(const CheckInput&) = delete;
    CheckInput& operator=(const CheckInput&) = delete;
};

// The command lines drop every '"' and turn backslashes into "/", so a
// folder with either in its name is never found, however often it is
// entered.
void refuseUnreachableFolder(const std::string& entry)
{
    std::error_code ignored;
    if (entry.find_first_of("\"\\") != std::string::npos && std::filesystem::is_directory(entry, ignored))
        throw UserError("the PHYLIP folder " + entry + " has a '\"' or '\\' in its name, which the recorded "
                        "command lines cannot carry: rename it, or enter a link to it whose path has neither");
}

// The first candidate folder from which a trial run of consense starts, in
// quoted form; nothing when there is none.
std::optional<std::string> checkedFolder(const std::string& entry, const std::string& screenLog)
{
    for (const std::string& folder : packageFolders(entry)) {
        std::string quotedFolder = quotePathForShell(folder);
        int status = 0;
        {
            CheckInput checkInput;
            status = runCommand(checkCommandLine(quotedFolder), screenLog);
        }
        // Status 1 means consense could not be started; any other status
        // (consense ends with 255 on "Q") means it was found.
        if (status != 1)
            return quotedFolder;
    }
    refuseUnreachableFolder(entry);
    return std::nullopt;
}

// Asks until a trial run of consense from the entered folder starts;
// returns the accepted folder in quoted form.
std::string askForPhylipFolder(std::istream& in, std::ostream& out)
{
    for (;;) {
        out << PROMPT << std::flush;
        const std::string entry = readLine(in, "the path to the PHYLIP package");
        if (std::optional<std::string> quotedFolder = checkedFolder(entry, "")) {
            runCommand("cls");
            return *quotedFolder;
        }
        out << "Bad path. Try again.\nExpected " << EXPECTED_PHYLIP_FOLDER << ".\n";
    }
}

// Writes the answer file and the two command lines. All three are written
// before any replaces its old version, so a file that cannot be written
// leaves the folder as it was.
void recordPhylipFolder(const std::string& quotedFolder)
{
    const std::pair<const char*, std::string> texts[] = {
        {CONSENSE_ANSWERS, CONSENSE_ANSWERS_TEXT},
        {CONSENSE_LOCATION, consenseCommandLine(quotedFolder) + "\n"},
        {TREEDIST_LOCATION, treedistCommandLine(quotedFolder) + "\n"},
    };
    std::vector<std::unique_ptr<ReplacingFile>> files;
    for (const auto& [name, text] : texts) {
        files.push_back(std::make_unique<ReplacingFile>(name));
        files.back()->stream() << text << std::flush;
        files.back()->checkWrites();
    }
    for (const auto& file : files)
        file->commit();
}

} // namespace

void runSetup(std::istream& in, std::ostream& out)
{
    recordPhylipFolder(askForPhylipFolder(in, out));
    out << "\nSetup complete.\nPress any key to continue.\n" << std::flush;
    waitForKeys(in, 1);
}

void setUpFromFolder(const std::string& folder)
{
    // Each command line is one line of its file: consense would start from
    // the folder, but tessaly would read only the line's first part. The
    // dialogue reads the folder as one line and cannot be given one.
    if (folder.find('\n') != std::string::npos) {
        std::string shown;
        for (char c : folder)
            shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        throw UserError("the PHYLIP folder " + shown + " has a line break in its name, which the recorded command "
                        "lines cannot carry: rename it, or give a link to it whose path has none");
    }
    // Nobody watches the trial run: its menu would only litter the output.
    const std::optional<std::string> quotedFolder = checkedFolder(folder, "/dev/null");
    if (!quotedFolder)
        throw UserError("cannot start consense from " + folder + ": expected " + std::string(EXPECTED_PHYLIP_FOLDER));
    recordPhylipFolder(*quotedFolder);
}

} // namespace tessaly
