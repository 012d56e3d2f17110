#include "simulate/Simulation.h"

#include "format/DataSet.h"
#include "format/DataFileWriter.h"
#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "common/Interrupt.h"
#include "common/ReadableSize.h"
#include "simulate/JukesCantor.h"
#include "simulate/SubstitutionModel.h"
#include "simulate/ModelTree.h"
#include "simulate/RandomTree.h"
#include "simulate/ReferenceWriter.h"
#include "common/ReplacingFile.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

namespace tessaly::simulate {

namespace fs = std::filesystem;

namespace {

// Seeds the taxon orders of --shuffle with a generator of their own, so
// that the sequences stay those of the same run without --shuffle.
constexpr std::uint64_t SHUFFLE_STREAM = 0x9e3779b97f4a7c15;

bool sameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    if (fs::equivalent(first, second, error))
        return true;
    return fs::absolute(first, error).lexically_normal() == fs::absolute(second, error).lexically_normal();
}

// One file for two purposes would hold only the last one written.
void refuseSharedFiles(const SimulateOptions& options)
{
    const std::pair<const char*, const std::string*> files[] = {
        {"--tree", &options.treeFile}, {"--output", &options.outputFile}, {"--reference", &options.referenceFile}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            if (!files[i].second->empty() && !files[j].second->empty() && sameFile(*files[i].second, *files[j].second))
                throw UsageError(std::string(files[i].first) + " and " + files[j].first + " name the same file "
                                 + *files[j].second);
        }
    }
}

// Refuses, before the work, a file that would fill its disk; a folder whose
// free space cannot be told is left to the writes, which are checked too.
void requireSpace(const std::string& path, double bytes)
{
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    if (!error && bytes > static_cast<double>(space.available))
        throw WorkingFolderError(path + ": the data sets would take " + readableSize(bytes) + ", more than the "
                                 + readableSize(static_cast<long double>(space.available)) + " free there");
}

// Fisher-Yates: every order of the taxa is equally likely.
void shuffleTaxa(DataSet& alignment, PortableRandom& random)
{
    for (std::size_t last = alignment.names.size(); last > 1; --last) {
        const std::size_t other = random.below(last);
        std::swap(alignment.names[last - 1], alignment.names[other]);
        std::swap(alignment.sequences[last - 1], alignment.sequences[other]);
    }
}

// The model with the factor on the branch lengths that --diameter asks
// for; without it, the model as given.
SubstitutionModel scaledModel(const SimulateOptions& options, const ModelTree& tree, const std::string& source)
{
    SubstitutionModel model = options.model;
    if (options.diameter == 0)
        return model;
    const double longest = longestLeafPath(tree);
    model.scale = options.diameter / longest;
    if (std::isfinite(model.scale))
        return model;
    // A tree without length leaves no factor to reach the diameter with;
    // otherwise the diameter is too large for the numbers.
    std::ostringstream text;
    if (longest == 0) {
        text << source << ": the longest path between two taxa has length 0; --diameter cannot scale it";
        throw ModelTreeError(text.str());
    }
    text << "--diameter: " << options.diameter << " is too large for " << source
         << ": the factor that takes its longest path between two taxa (" << longest
         << ") there is beyond the largest number";
    throw UsageError(text.str());
}

// Draws the random tree from a stream of its own, so that the sequences
// are drawn as on a tree read from a file.
constexpr std::uint64_t TREE_STREAM = 0xd1b54a32d192ed03;

ModelTree modelTree(const SimulateOptions& options)
{
    if (!options.randomTree)
        return readModelTree(options.treeFile);
    PortableRandom random(options.seed ^ TREE_STREAM);
    return randomModelTree(*options.randomTree, options.taxa, random);
}

} // namespace

void runSimulation(const SimulateOptions& options, std::ostream& standardOutput, std::ostream& warnings)
{
    refuseSharedFiles(options);
    const ModelTree tree = modelTree(options);
    const std::string source = options.randomTree ? randomTreeName(*options.randomTree) : options.treeFile;
    const SubstitutionModel model = scaledModel(options, tree, source);
    for (const std::string& name : namesTooLongForTreedist(tree))
        warnings << "tessaly-simulate: warning: " << source << ": taxon name '" << name << "' has "
                 << TREEDIST_NAME_BYTES + 1 << " or more characters; PHYLIP treedist cannot compare trees with it\n";
    if (tree.leaves.size() > static_cast<std::size_t>(MAX_TAXA))
        warnings << "tessaly-simulate: warning: " << source << ": the tree has " << tree.leaves.size()
                 << " taxa; tessaly accepts at most " << MAX_TAXA << "\n";

    std::optional<ReplacingFile> reference;
    if (!options.referenceFile.empty()) {
        reference.emplace(options.referenceFile);
        reference->stream() << referenceTopology(tree);
    }
    std::optional<ReplacingFile> output;
    if (!options.outputFile.empty()) {
        requireSpace(options.outputFile,
                     DataSetWriter::bytesFor(options.format, tree.taxonNames(), options.sites, options.datasets));
        output.emplace(options.outputFile);
    }

    std::ostream& out = output ? output->stream() : standardOutput;
    DataSetWriter writer(out, options.format);
    PortableRandom random(options.seed);
    PortableRandom order(options.seed ^ SHUFFLE_STREAM);
    for (std::size_t dataset = 1; dataset <= options.datasets; ++dataset) {
        DataSet alignment;
        try {
            alignment = simulateModel(model, tree, options.sites, random);
            addGaps(alignment, options.gapFraction, random);
        } catch (const Interrupted&) {
            // Its loops stop at a signal without knowing the data set.
            stopIfInterrupted(("during data set " + std::to_string(dataset)).c_str());
            throw;
        }
        if (options.shuffle)
            shuffleTaxa(alignment, order);
        writer.write(alignment);
        stopIfInterrupted(("at data set " + std::to_string(dataset)).c_str());
        // A full disk ends the run at once, not after the last data set.
        if (output)
            output->checkWrites();
        else if (!standardOutput.flush())
            throw WorkingFolderError("cannot write to standard output");
    }
    if (reference)
        reference->commit();
    if (output)
        output->commit();
}

} // namespace tessaly::simulate
