#include "tests/faults/FaultSupport.h"
#include "common/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaly::test {

namespace {

const std::string REAL_TREEDIST = PHYLIP_DIR "/bin/treedist";

} // namespace

std::string dataSet(int taxa, int sites, unsigned seed, std::vector<std::string> names)
{
    // Unsigned arithmetic wraps round by definition, so the same arguments give the same text in
    // each run.
    unsigned state = seed * 2654435761u + 1;
    auto draw = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        // Takes the upper bits, because the lowest bits of such a generator repeat after a few
        // draws.
        return (state >> 16) % range;
    };
    const char* const bases = "ACGT";
    std::string ancestor;
    for (int site = 0; site < sites; ++site)
        ancestor += bases[draw(4)];
    std::string text = std::to_string(taxa) + " " + std::to_string(sites) + "\n";
    for (int taxon = 0; taxon < taxa; ++taxon) {
        std::string sequence = ancestor;
        for (char& base : sequence) {
            // The chance in percent grows with the taxon number: for five taxa 5, 11, 17, 23 and
            // 29. The product comes before the integer division, which would otherwise give 0. A
            // redraw can pick the same base again.
            if (draw(100) < 5 + 30u * static_cast<unsigned>(taxon) / static_cast<unsigned>(taxa))
                base = bases[draw(4)];
        }
        // An empty list means t0, t1 and so on; a list shorter than `taxa` throws.
        const std::string name = names.empty() ? "t" + std::to_string(taxon) : names.at(static_cast<std::size_t>(taxon));
        text += name + " " + sequence + "\n";
    }
    return text;
}

FaultFolder::FaultFolder()
{
    writeFile(work_ / DATA_FILE, dataSet(5, 120, 1) + dataSet(5, 120, 2) + dataSet(5, 120, 3));
    // Has to hold the default names of dataSet for five taxa.
    writeFile(work_ / REFERENCE_FILE, "((t0,t1),t2,(t3,t4));\n");
    writeFile(work_ / CONSENSUS_FILE, EARLIER_CONSENSUS);
    writeFile(work_ / REPORT_FILE, EARLIER_REPORT);
    writeFile(work_ / "yes.txt", "y\n");
    writeFile(work_ / "consenseLocation.txt", REAL_CONSENSE + " < yes.txt\n");
    writeFile(work_ / "treedistLocation.txt", REAL_TREEDIST + " < treedistanswers.txt\n");
}

void FaultFolder::fakeConsense(const std::string& body, int faultyCall)
{
    const fs::path calls = fakes_ / "consense.calls";
    // The script counts its calls in a file, which starts at 0 when missing. With faultyCall 2,
    // calls 1 and 3 become the real consense through exec and never reach `body`; call 2 fails the
    // test and runs it. The counter lies outside the working folder, so folder comparisons do not
    // see it.
    writeScript(fakes_ / "consense",
                "calls=$(( $(cat '" + calls.string() + "' 2>/dev/null || echo 0) + 1 ))\n"
                "echo $calls > '" + calls.string() + "'\n"
                "[ $calls -ne " + std::to_string(faultyCall) + " ] && exec " + REAL_CONSENSE + "\n" + body);
    writeFile(work_ / "consenseLocation.txt", (fakes_ / "consense").string() + " < yes.txt\n");
}

void FaultFolder::fakeTreedist(const std::string& body)
{
    writeScript(fakes_ / "treedist", body);
    writeFile(work_ / "treedistLocation.txt", (fakes_ / "treedist").string() + " < treedistanswers.txt\n");
}

ProgramResult FaultFolder::run(const std::string& answers, const Environment& environment) const
{
    return start(answers, environment)->wait(std::chrono::seconds(60));
}

std::unique_ptr<StartedProgram> FaultFolder::start(const std::string& answers, const Environment& environment,
                                                   bool keepInputOpen,
                                                   std::optional<std::uintmax_t> fileSizeLimit) const
{
    Environment settings{{"TESSALY_SEED", "1"}, {"TESSALY_THREADS", "1"}};
    // The caller's settings come after the defaults, so overriding the seed or thread count relies
    // on the later entry winning.
    settings.insert(settings.end(), environment.begin(), environment.end());
    return std::make_unique<StartedProgram>(TESSALY_BIN, std::vector<std::string>{}, answers, work_.path(),
                                            settings, keepInputOpen, fileSizeLimit);
}

void expectEarlierFilesKept(const std::map<std::string, std::string>& before, const fs::path& folder,
                            bool reportMayChange)
{
    const auto after = folderContents(folder);
    // Walks the earlier files only, so new files are not reported.
    for (const auto& [name, content] : before) {
        const bool runFile = std::find(RUN_FILES.begin(), RUN_FILES.end(), name) != RUN_FILES.end();
        if (runFile || name == CONSENSUS_FILE || (reportMayChange && name == REPORT_FILE))
            continue;
        const auto kept = after.find(name);
        EXPECT_TRUE(kept != after.end() && kept->second == content) << name << " is gone or changed";
    }
}

std::vector<std::string> newConsensusLines(const fs::path& folder, const std::string& earlier)
{
    const std::string text = readFile(folder / CONSENSUS_FILE);
    EXPECT_EQ(text.substr(0, earlier.size()), earlier) << "the earlier consensus lines changed";
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the consensus file ends inside a line";
    std::vector<std::string> added;
    // The start is limited to the length of the text, since substr throws beyond it when the file
    // has shrunk.
    for (const std::string& line : linesOf(text.substr(std::min(earlier.size(), text.size())))) {
        EXPECT_TRUE(line.size() > 2 && line.front() == '(' && line.back() == ';') << "not a whole tree: " << line;
        added.push_back(line);
    }
    return added;
}

void expectStopped(const ProgramResult& result, int status, const std::string& message,
                   const std::map<std::string, std::string>& before, const fs::path& folder)
{
    EXPECT_EQ(result.status, status);
    // Only the start of the message is compared, so details may follow.
    EXPECT_THAT(errorLine(result), ::testing::StartsWith(message));
    expectEarlierFilesKept(before, folder);
}

ProgramResult expectRefused(const FaultFolder& folder, const std::string& message, const std::string& answers,
                            const Environment& environment)
{
    const auto before = folderContents(folder.path());
    ProgramResult result = folder.run(answers, environment);
    expectStopped(result, 1, message, before, folder.path());
    return result;
}

std::string errorLine(const ProgramResult& result)
{
    std::vector<std::string> errors;
    std::string last;
    for (const std::string& line : messageLines(result.err)) {
        last = line;
        if (startsWith(line, "tessaly: ") && !startsWith(line, "tessaly: warning: ") &&
            !startsWith(line, "tessaly: note: "))
            errors.push_back(line);
    }
    EXPECT_EQ(errors.size(), 1u) << "standard error:\n" << result.err;
    // The error must also be the last line, with no warning or note after it.
    EXPECT_EQ(last, errors.empty() ? "" : errors.back()) << "standard error:\n" << result.err;
    for (char c : last)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << "a control character in: " << last;
    EXPECT_FALSE(result.timedOut) << "tessaly did not end";
    return errors.size() == 1 ? errors.front() : "";
}

} // namespace tessaly::test
