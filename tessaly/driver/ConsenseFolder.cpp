#include "tessaly/driver/ConsenseFolder.h"

#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "common/WholeNumber.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// A file in each scratch folder that says a run made it: only a folder
// that holds it (or nothing) is removed as a killed run's.
const char* const MARK = ".tessaly-scratch";

// Why the entry `name` is no scratch folder a run left, or empty when it
// is one.
std::string notScratch(const fs::path& name, const std::vector<std::pair<std::string, std::string>>& inputs)
{
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(fs::absolute(name), error);
    for (const auto& [input, what] : inputs) {
        if (input.empty())
            continue;
        const fs::path path = fs::weakly_canonical(fs::absolute(input), error);
        if (path == folder)
            return "it is " + what;
        const auto [end, inside] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        if (end == folder.end())
            return "it holds " + what;
    }
    const fs::file_status status = fs::symlink_status(name, error);
    if (fs::is_symlink(status))
        return "it is a link";
    if (!fs::is_directory(status))
        return "it is not a folder";
    if (!fs::is_regular_file(fs::symlink_status(name / MARK, error)) && !fs::is_empty(name, error))
        return std::string("it holds no mark ") + MARK;
    return {};
}

} // namespace

ConsenseFolder::ConsenseFolder(const RunFiles& files, int dataSetNumber)
    : path_(files.consenseFolder(dataSetNumber)), screenLog_(files.consenseScreenLog(dataSetNumber))
{
    std::error_code error;
    if (!fs::create_directory(path_, error) || error)
        throw WorkingFolderError("cannot make the scratch folder " + path_ + " for consense: " +
                                 (error ? error.message() : "it is there already"));
    std::ofstream mark(inFolder(path_, MARK));
    if (!mark.flush())
        throw WorkingFolderError("cannot write " + inFolder(path_, MARK) + ", the mark of a scratch folder");
}

ConsenseFolder::~ConsenseFolder()
{
    // The error is taken and dropped because a destructor must not throw.
    std::error_code error;
    fs::remove_all(path_, error);
}

std::vector<std::string> findLeftOverConsenseFolders(const RunFiles& files,
                                                     const std::vector<std::pair<std::string, std::string>>& inputs,
                                                     std::size_t dataSets, std::ostream& err)
{
    const std::string prefix = fs::path(files.consenseFolders).filename().string();
    std::error_code error;
    std::vector<std::string> leftOver;
    for (const fs::directory_entry& entry : fs::directory_iterator(files.phylipFolder, error)) {
        const std::string base = entry.path().filename().string();
        // Only the names a run gives: the prefix and a data set's number.
        if (base.compare(0, prefix.size(), prefix) != 0 || base.size() == prefix.size() || base[prefix.size()] == '0' ||
            base.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const std::string name = inFolder(files.phylipFolder, base);
        const std::string why = notScratch(name, inputs);
        if (why.empty()) {
            leftOver.push_back(name);
            continue;
        }
        const std::optional<unsigned long long> number = parseWholeNumber(base.substr(prefix.size()), dataSets);
        if (number)
            throw WorkingFolderError(name + " in the working folder is no scratch folder of tessaly (" + why +
                                     "), but data set " + std::to_string(*number) +
                                     "'s consense runs in a folder of that name: move or rename it");
        err << "tessaly: note: " << name << " in the working folder is left as it is: it is no scratch folder of "
            << "tessaly (" << why << ")\n";
    }
    return leftOver;
}

void removeLeftOverConsenseFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::error_code removal;
        fs::remove_all(folder, removal);
        if (removal)
            throw WorkingFolderError("cannot remove " + folder + ", a scratch folder of an earlier run: " +
                                     removal.message());
    }
}

} // namespace tessaly
