#pragma once

namespace tessaly {

// The three topologies of the quartet s0 < s1 < s2 < s3: 0 for
// s0 s1 | s2 s3, 1 for s0 s2 | s1 s3, 2 for s0 s3 | s1 s2. Per topology
// and position in s: the position of that taxon's partner, then those of
// the other two in ascending order.
inline constexpr int PAIRED[3][4][3] = {
    {{1, 2, 3}, {0, 2, 3}, {3, 0, 1}, {2, 0, 1}},
    {{2, 1, 3}, {3, 0, 2}, {0, 1, 3}, {1, 0, 2}},
    {{3, 1, 2}, {2, 0, 3}, {1, 0, 3}, {0, 1, 2}},
};

} // namespace tessaly
