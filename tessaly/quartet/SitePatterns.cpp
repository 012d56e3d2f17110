/*
 * Classifies a column of four characters by which of them are equal, and tabulates how each class
 * is renumbered when the taxa are taken in another order. The table is filled by permuting one
 * sample pattern per class and classifying the result.
 */
#include "tessaly/quartet/SitePatterns.h"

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
    // From here w differs from both x and y, so only z can still equal it.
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

namespace {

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
                // For t = 1 and k = 3, 1122 read in order 0, 2, 1, 3 becomes 1212, so the entry is
                // 7.
                classInOrder[t][k] = findClass(column[order[0]], column[order[1]], column[order[2]], column[order[3]]);
            }
        }
    }
};

} // namespace

int classInOrder(int topology, int k)
{
    // Built on the first call; initialization of a local static is thread-safe.
    static const ClassMap map;
    return map.classInOrder[topology][k];
}

} // namespace tessaly
