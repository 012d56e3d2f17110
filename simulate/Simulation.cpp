#include "Simulation.h"

#include "DataFileWriter.h"
#include "Errors.h"
#include "JukesCantor.h"
#include "ModelTree.h"
#include "ReferenceWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace tessaly::simulate {

namespace {

// A file written from the start, whose failures are reported, not lost.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc)
    {
        if (!out_)
            throw WorkingFolderError(path_ + ": cannot create: " + std::strerror(errno));
    }

    std::ostream& stream() { return out_; }

    void close()
    {
        out_.close();
        if (out_.fail())
            throw WorkingFolderError(path_ + ": cannot write");
    }

private:
    std::string path_;
    std::ofstream out_;
};

} // namespace

void runSimulation(const SimulateOptions& options, std::ostream& standardOutput, std::ostream& warnings)
{
    const ModelTree tree = readModelTree(options.treeFile);
    for (const std::string& name : namesTooLongForTreedist(tree))
        warnings << "tessaly-simulate: warning: " << options.treeFile << ": taxon name '" << name << "' has "
                 << TREEDIST_NAME_LIMIT << " or more characters; PHYLIP treedist cannot compare trees with it\n";

    std::optional<OutputFile> reference;
    if (!options.referenceFile.empty())
        reference.emplace(options.referenceFile);
    std::optional<OutputFile> output;
    if (!options.outputFile.empty())
        output.emplace(options.outputFile);

    if (reference) {
        reference->stream() << referenceTopology(tree);
        reference->close();
    }
    std::ostream& out = output ? output->stream() : standardOutput;
    PortableRandom random(options.seed);
    for (std::size_t dataset = 0; dataset < options.datasets; ++dataset) {
        Alignment alignment = simulateJukesCantor(tree, options.sites, random);
        addGaps(alignment, options.gapFraction, random);
        writeDataSet(out, alignment);
    }
    if (output) {
        output->close();
    } else if (!standardOutput.flush()) {
        throw WorkingFolderError("standard output: cannot write");
    }
}

} // namespace tessaly::simulate
