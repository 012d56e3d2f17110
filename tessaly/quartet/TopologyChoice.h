#pragma once

namespace tessaly {

// The best topology of a quartet a, b, c, d: 0 for ab|cd, 1 for ac|bd, 2
// for ad|bc (the orders of TOPOLOGY_ORDER).
struct TopologyChoice {
    int topology = 0;
    bool tied = false;  // another topology scored as well, or the quartet had no information
};

// The choice among three scores by the rule every scorer keeps: the lowest
// score wins, equal scores keep the earlier topology, and a score that is
// not a number (x != x) never wins, so that a quartet without information
// keeps ab|cd. Such a quartet, and one whose best score another equals,
// counts as tied.
template <typename Score>
TopologyChoice lowestScore(const Score* score)
{
    TopologyChoice choice;
    for (int t = 1; t < 3; ++t) {
        if (score[t] < score[choice.topology])
            choice.topology = t;
    }
    for (int t = 0; t < 3; ++t) {
        if (t != choice.topology && score[t] == score[choice.topology])
            choice.tied = true;
    }
    const Score& best = score[choice.topology];
    choice.tied = choice.tied || !(best == best);
    return choice;
}

} // namespace tessaly
