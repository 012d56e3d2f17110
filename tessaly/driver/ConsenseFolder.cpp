#include "tessaly/driver/ConsenseFolder.h"

#include "common/Errors.h"
#include "common/PhylipFiles.h"

#include <filesystem>

namespace tessaly {

namespace fs = std::filesystem;

ConsenseFolder::ConsenseFolder(const RunFiles& files, int dataSetNumber)
    : path_(files.consenseFolder(dataSetNumber))
{
    std::error_code error;
    if (!fs::create_directory(path_, error) || error)
        throw WorkingFolderError("cannot make the scratch folder " + path_ + " for consense: " +
                                 (error ? error.message() : "it is there already"));
}

ConsenseFolder::~ConsenseFolder()
{
    std::error_code error;
    fs::remove_all(path_, error);
}

std::string ConsenseFolder::screenLog() const
{
    return inFolder(path_, "screen.log");
}

void removeLeftOverConsenseFolders(const RunFiles& files)
{
    const std::string& prefix = files.consenseFolders;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        std::error_code removal;
        fs::remove_all(entry.path(), removal);
        if (removal)
            throw WorkingFolderError("cannot remove " + name + ", a scratch folder of an earlier run: " +
                                     removal.message());
    }
}

} // namespace tessaly
