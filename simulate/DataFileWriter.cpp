/*
 * Writes a data set as plain text; the header's length is that of the first sequence alone, so
 * every sequence must share it.
 */
#include "simulate/DataFileWriter.h"

namespace tessaly::simulate {

void writeDataSet(std::ostream& out, const Alignment& alignment)
{
    const std::size_t length = alignment.sequences.empty() ? 0 : alignment.sequences.front().size();
    out << alignment.names.size() << ' ' << length << '\n';
    for (std::size_t taxon = 0; taxon < alignment.names.size(); ++taxon)
        out << alignment.names[taxon] << ' ' << alignment.sequences[taxon] << '\n';
}

} // namespace tessaly::simulate
