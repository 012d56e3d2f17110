#include "tessaly/driver/WorkingFolder.h"

#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "common/WorkingFiles.h"
#include "tessaly/evaluation/ReferenceCheck.h"

#include <filesystem>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// Whether the two names lead to one file: the same path, or a link.
bool sameFile(const std::string& given, const std::string& name)
{
    std::error_code error;
    const fs::path one = fs::absolute(given, error).lexically_normal();
    const fs::path other = fs::absolute(name, error).lexically_normal();
    return one == other || fs::equivalent(given, name, error);
}

// The reference tree must not be a file that the run or set-up writes:
// its tree would be lost, and the run would fail at its end.
void refuseReferenceAmong(const ReferenceTree& reference, const std::vector<std::string>& names,
                          const std::string& writer)
{
    for (const std::string& name : names) {
        if (sameFile(reference.file, name))
            throw WorkingFolderError("the reference tree file " + reference.file +
                                     (reference.selectedBy.empty() ? "" : " that " + reference.selectedBy + " selects") +
                                     " is the working folder's " + name + ", which " + writer +
                                     ": keep the tree under a name of its own");
    }
}

} // namespace

NewickTree prepareWorkingFolder(const RunFiles& files, const ReferenceTree& reference)
{
    refuseTooLongNames(files);
    // The files the run makes for itself: a link there is removed, so that
    // nothing is written through it; anything else but a regular file is
    // refused. The files it reads or appends to may be links.
    const std::vector<std::string> ownFiles = files.ownFiles();
    // The data file must not be one of them: the run would overwrite it.
    for (const std::string& name : ownFiles) {
        if (sameFile(files.data, name))
            throw WorkingFolderError("the data file " + files.data + " is the working folder's " + name +
                                     ", which the run writes over: rename it or run in another folder");
    }
    std::vector<std::string> runWrites = ownFiles;
    runWrites.push_back(files.consensus);
    runWrites.push_back(files.support);
    if (reference.used()) {
        refuseReferenceAmong(reference, runWrites, "the run writes");
        refuseReferenceAmong(reference, setupFiles(), "tessaly-setup writes");
    }
    std::error_code error;
    for (const std::string& name : ownFiles) {
        if (!fs::is_symlink(fs::symlink_status(name, error)))
            requireRegularOrMissing(name);
    }
    requireRegularOrMissing(files.consensus);
    requireRegularOrMissing(files.support);
    requireRegularOrMissing(files.treedistLocation);
    NewickTree tree = reference.used() ? requireOneReferenceTree(reference) : NewickTree{};
    for (const std::string& name : ownFiles)
        removeLink(name);
    return tree;
}

} // namespace tessaly
