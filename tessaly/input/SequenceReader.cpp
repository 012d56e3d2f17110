/*
 * Pulls a data set's tokens off a stream in file order, so sequenceCounter must run before
 * getSequences for each data set.
 */
#include "SequenceReader.h"

#include <ostream>

namespace tessaly {

int sequenceCounter(std::istream& in)
{
    int n = 0;
    in >> n;
    return n;
}

int getSequences(std::istream& in, std::vector<std::string>& sequenceName,
                 std::vector<std::string>& sequence, int n)
{
    std::string length;
    in >> length;
    // Assigns by index and never grows the vectors, so both must already hold at least n elements.
    for (int i = 0; i < n; ++i)
        in >> sequenceName[i] >> sequence[i];
    return 0;
}

void printNames(const std::vector<std::string>& sequenceName, int n, std::ostream& out)
{
    for (int i = 0; i < n; ++i)
        out << i << " " << sequenceName[i] << "\n";
    out << std::endl;
}

} // namespace tessaly
