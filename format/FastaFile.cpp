#include "format/Readers.h"

namespace tessaly {

std::vector<DataSet> readFastaData(std::istream& in, FileReading& file, const DataSetCheck& check)
{
    LineReader lines(in);
    std::string line;
    // A comment line (';') or blank lines may come before the first record.
    bool found = false;
    while (lines.nextFilled(line)) {
        if (line[0] != ';') {
            found = true;
            break;
        }
    }
    if (!found)
        return {};
    DataSetList sets(file, check);
    DataSetBuilder set = sets.next(lines.number());
    const SiteSyntax syntax;
    std::size_t taxon = 0;
    do {
        if (line[0] == '>') {
            std::string_view header(line);
            header.remove_prefix(1);
            while (!header.empty() && isBlank(header.front()))
                header.remove_prefix(1);
            while (!header.empty() && isBlank(header.back()))
                header.remove_suffix(1);
            taxon = set.addTaxon(header, lines.number());
        } else if (set.taxa() == 0) {
            set.fail(lines.number(), "the line " + quoted(line) + " comes before the first '>' line that names a taxon");
        } else if (line[0] != ';') {
            set.addSites(taxon, line, lines.number(), 1, syntax);
        }
    } while (lines.nextFilled(line));
    sets.finish(set, lines.number());
    return sets.take();
}

} // namespace tessaly
