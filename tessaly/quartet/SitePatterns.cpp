#include "SitePatterns.h"

namespace tessaly {

int findClass(char w, char x, char y, char z)
{
    if (w == x) {
        if (w == y)
            return w == z ? 1 : 2;        // 1111, 1112
        if (w == z)
            return 3;                     // 1121
        return y == z ? 4 : 5;            // 1122, 1123
    }
    if (w == y) {
        if (w == z)
            return 6;                     // 1211
        return x == z ? 7 : 8;            // 1212, 1213
    }
    if (x == y) {
        if (w == z)
            return 9;                     // 1221
        return x == z ? 10 : 11;          // 1222, 1223
    }
    if (w == z)
        return 12;                        // 1231
    if (x == z)
        return 13;                        // 1232
    return y == z ? 14 : 15;              // 1233, 1234
}

int countClasses(const std::vector<std::string>& sequence, int a, int b, int c, int d, int* counts)
{
    for (int k = 0; k < NUM_CLASSES; ++k)
        counts[k] = 0;
    const std::string& sa = sequence[a];
    const std::string& sb = sequence[b];
    const std::string& sc = sequence[c];
    const std::string& sd = sequence[d];
    int counted = 0;
    for (std::string::size_type i = 0; i < sa.size(); ++i) {
        if (sa[i] == '-' || sb[i] == '-' || sc[i] == '-' || sd[i] == '-')
            continue;
        ++counts[findClass(sa[i], sb[i], sc[i], sd[i]) - 1];
        ++counted;
    }
    return counted;
}

namespace {

// classInOrder[t][k]: the class, in taxon order t, of a column of class k + 1
// in the order a, b, c, d.
struct ClassMap {
    int classInOrder[3][NUM_CLASSES];

    ClassMap()
    {
        const char* const patterns[NUM_CLASSES] = {"1111", "1112", "1121", "1122", "1123",
                                                   "1211", "1212", "1213", "1221", "1222",
                                                   "1223", "1231", "1232", "1233", "1234"};
        for (int t = 0; t < 3; ++t) {
            for (int k = 0; k < NUM_CLASSES; ++k) {
                const char* column = patterns[k];
                const int* order = TOPOLOGY_ORDER[t];
                classInOrder[t][k] = findClass(column[order[0]], column[order[1]], column[order[2]], column[order[3]]);
            }
        }
    }
};

} // namespace

int computeProbabilities(long double* p, const std::vector<std::string>& sequence,
                         int a, int b, int c, int d)
{
    // Counting in integers and dividing once gives the same values as
    // adding 1 to each frequency in turn: every count is exact.
    int counts[NUM_CLASSES];
    const int counted = countClasses(sequence, a, b, c, d, counts);
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[k] = static_cast<long double>(counts[k]) / static_cast<long double>(counted);
    return counted;
}

void frequenciesInOrder(const int* counts, int counted, int topology, long double* p)
{
    static const ClassMap map;
    int permuted[NUM_CLASSES] = {};
    for (int k = 0; k < NUM_CLASSES; ++k)
        permuted[map.classInOrder[topology][k] - 1] += counts[k];
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[k] = static_cast<long double>(permuted[k]) / static_cast<long double>(counted);
}

} // namespace tessaly
