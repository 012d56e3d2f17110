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

int computeProbabilities(long double* p, const std::vector<std::string>& sequence,
                         int a, int b, int c, int d)
{
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[k] = 0;
    const std::string& sa = sequence[a];
    const std::string& sb = sequence[b];
    const std::string& sc = sequence[c];
    const std::string& sd = sequence[d];
    int counted = 0;
    for (std::string::size_type i = 0; i < sa.size(); ++i) {
        if (sa[i] == '-' || sb[i] == '-' || sc[i] == '-' || sd[i] == '-')
            continue;
        p[findClass(sa[i], sb[i], sc[i], sd[i]) - 1] += 1;
        ++counted;
    }
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[k] /= static_cast<long double>(counted);
    return counted;
}

} // namespace tessaly
