#include "format/DataFileWriter.h"

namespace tessaly {

void writeDataSet(std::ostream& out, const DataSet& set)
{
    const std::size_t length = set.sequences.empty() ? 0 : set.sequences.front().size();
    out << set.names.size() << ' ' << length << '\n';
    for (std::size_t taxon = 0; taxon < set.names.size(); ++taxon)
        out << set.names[taxon] << ' ' << set.sequences[taxon] << '\n';
}

} // namespace tessaly
