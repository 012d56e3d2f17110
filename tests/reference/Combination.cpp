/*
 * Works one subset ahead: each call writes the subset that the call before left in c, then
 * prepares the following one.
 */
#include "tests/reference/Combination.h"

namespace tessaly::reference {

Combination::Combination(int n, int k) : done(false), n(n), t(k), i(0), j(1), c(k + 3, 0), x(0) {}

bool Combination::next(int* out, int newN, int newT)
{
    if (newN != -1) {
        n = newN;
        t = newT;
        for (int v = 1; v <= t; ++v)
            c[v] = v;
        c[t + 1] = n + 1;
        c[t + 2] = 0;
        j = t;
    }

    for (i = 1; i <= t; ++i)
        out[i - 1] = c[i] - 1;

    if (done) {
        done = false;
        return false;
    }

    // While j > 0, c[1 .. j] still holds 1 .. j, so c[j] can simply become j + 1: after 0123 with
    // n = 6, c[4] goes from 4 to 5, giving 0124.
    if (j > 0) {
        x = j + 1;
    } else {
        if (c[1] + 1 < c[2]) {
            c[1] += 1;
            return true;
        }
        j = 2;
        for (;;) {
            c[j - 1] = j - 1;
            x = c[j] + 1;
            if (x != c[j + 1])
                break;
            ++j;
        }
        if (j > t) {
            done = true;
            return true;
        }
    }
    c[j] = x;
    j -= 1;
    return true;
}

} // namespace tessaly::reference
