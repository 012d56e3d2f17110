#pragma once

#include <filesystem>
#include <string>

namespace tessaly::test {

// The texts of the set-up dialogue, as the user sees them.
const std::string SETUP_PROMPT = "Enter the path to your Phylip package (e.g. C:\\Program Files\\phylip-3.69)\n";
const std::string SETUP_BAD_PATH = "Bad path. Try again.\nExpected the PHYLIP folder, with consense in its exe/ or "
                                   "bin/ (Debian's phylip package: /usr/lib/phylip).\n";
const std::string SETUP_CLOSING = "\nSetup complete.\nPress any key to continue.\n";

// Makes a folder the working folder for the lifetime of the object: set-up
// and the recorded command lines name their files relative to it.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder()
    {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace tessaly::test
