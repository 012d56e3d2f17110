#pragma once

namespace tessaly {

// Number of site-pattern classes of a column of four taxa; class k lives
// at index k - 1 of a frequency array.
constexpr int NUM_CLASSES = 15;

// Each class's pattern of equalities: the first taxon's character is 1,
// the next character not seen before 2, and so on; class k + 1 at k.
constexpr const char* CLASS_PATTERNS[NUM_CLASSES] = {"1111", "1112", "1121", "1122", "1123", "1211", "1212", "1213",
                                                     "1221", "1222", "1223", "1231", "1232", "1233", "1234"};

// The class (1 to 15) of one alignment column, from the pattern of
// equalities among its four characters in the order given: 1111 is class 1,
// 1112 class 2, ... 1234 class 15, patterns numbered in ascending order.
constexpr int findClass(char w, char x, char y, char z)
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

// The three taxon orders in which a quartet a, b, c, d is scored: a, b, c, d;
// a, c, b, d; a, d, b, c (the positions of the four taxa in each). Order t
// tests the topology that joins its first two taxa against its last two.
constexpr int TOPOLOGY_ORDER[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};

namespace detail {

struct ClassMap {
    int classInOrder[3][NUM_CLASSES] = {};
};

constexpr ClassMap makeClassMap()
{
    ClassMap map;
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < NUM_CLASSES; ++k) {
            const char* column = CLASS_PATTERNS[k];
            const int* order = TOPOLOGY_ORDER[t];
            map.classInOrder[t][k] = findClass(column[order[0]], column[order[1]], column[order[2]], column[order[3]]);
        }
    }
    return map;
}

constexpr ClassMap CLASS_MAP = makeClassMap();

} // namespace detail

// The class, in taxon order `topology`, of a column whose class is k + 1 in
// the order a, b, c, d: a column's class in another order follows from its
// class alone, so one count of the columns serves all three orders.
constexpr int classInOrder(int topology, int k)
{
    return detail::CLASS_MAP.classInOrder[topology][k];
}

} // namespace tessaly
