#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

struct ProgramResult {
    int status = -1;     // exit status, or 128 + signal
    std::string out;     // standard output
    std::string err;     // standard error
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs a program in `workDir` with `input` as its whole standard input,
// extra environment variables set, and waits for it.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const fs::path& workDir,
                         const Environment& environment = {});

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& text);

// Writes a /bin/sh script with `body` (creating its folders) and makes it
// executable: a stand-in for an outside program.
void writeScript(const fs::path& path, const std::string& body);

// Number of times `needle` occurs in `text`.
int countOf(const std::string& text, const std::string& needle);

// Lines of a text, without their line ends; a final line end ends the last line.
std::vector<std::string> linesOf(const std::string& text);

} // namespace tessaly::test
