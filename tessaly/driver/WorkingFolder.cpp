#include "tessaly/driver/WorkingFolder.h"

#include "common/Errors.h"
#include "common/WorkingFiles.h"
#include "tessaly/consensus/ReferenceCheck.h"

#include <filesystem>

namespace tessaly {

namespace fs = std::filesystem;

std::vector<std::string> prepareWorkingFolder(const RunFiles& files, const ReferenceTree& reference)
{
    refuseTooLongNames(files);
    // The files the run makes for itself: a link there is removed, so that
    // nothing is written through it; anything else but a regular file is
    // refused. The files it reads or appends to may be links.
    const std::vector<std::string> ownFiles = files.ownFiles();
    std::error_code error;
    // The data file must not be one of them: the run would overwrite it.
    const fs::path data = fs::absolute(files.data, error).lexically_normal();
    for (const std::string& name : ownFiles) {
        const fs::path own = fs::absolute(name, error).lexically_normal();
        if (data == own || fs::equivalent(files.data, name, error))
            throw WorkingFolderError("the data file " + files.data + " is the working folder's " + name +
                                     ", which the run writes over: rename it or run in another folder");
    }
    for (const std::string& name : ownFiles) {
        if (!fs::is_symlink(fs::symlink_status(name, error)))
            requireRegularOrMissing(name);
    }
    requireRegularOrMissing(files.consensus);
    requireRegularOrMissing(files.support);
    requireRegularOrMissing(files.treedistLocation);
    const std::vector<std::string> taxa = leafNames(requireOneReferenceTree(reference));
    for (const std::string& name : ownFiles)
        removeLink(name);
    return taxa;
}

} // namespace tessaly
