"""The quartet distance between a tree and the model tree: of the quartets
of taxa, the share that the two trees resolve differently (one resolves a
quartet the other leaves unresolved, or they resolve it otherwise). Beside
the symmetric difference it weighs a wrong placement by how many taxa it
moves.

Each quartet's topology is read from the tree's path lengths in edges
(the four-point condition on them): ab|cd where d(a,b) + d(c,d) is the
smallest of the three sums, unresolved where the smallest is not unique.
Above SAMPLE quartets a fixed random sample of them stands for all, the
same for every tree of that many taxa."""

import itertools
import math
import random

import splits

SAMPLE = 20000
SAMPLE_SEED = 1


def path_lengths(tree, leaves):
    """The edges between every two leaves of a Newick tree, by leaf index."""
    index = {leaf: at for at, leaf in enumerate(leaves)}
    # Adjacency of the tree's nodes: inner nodes numbered after the leaves.
    neighbours = [[] for _ in leaves]
    stack = []
    last_closed = False
    for token in splits.TOKEN.findall(tree):
        if token == "(":
            neighbours.append([])
            node = len(neighbours) - 1
            if stack:
                neighbours[node].append(stack[-1])
                neighbours[stack[-1]].append(node)
            stack.append(node)
        elif token == ")":
            stack.pop()
            last_closed = True
            continue
        elif token in (",", ";") or token.startswith((":", "[")):
            pass
        elif token in index and stack and not last_closed:
            leaf = index[token]
            neighbours[leaf].append(stack[-1])
            neighbours[stack[-1]].append(leaf)
        last_closed = False
    distances = []
    for leaf in range(len(leaves)):
        seen = {leaf: 0}
        frontier = [leaf]
        while frontier:
            following = []
            for node in frontier:
                for other in neighbours[node]:
                    if other not in seen:
                        seen[other] = seen[node] + 1
                        following.append(other)
            frontier = following
        distances.append([seen[other] for other in range(len(leaves))])
    return distances


def quartets_of(taxa):
    """The quartets compared for trees of `taxa` taxa, as index tuples."""
    total = math.comb(taxa, 4)
    if total <= SAMPLE:
        return list(itertools.combinations(range(taxa), 4))
    draw = random.Random(SAMPLE_SEED * 1000003 + taxa)
    return [tuple(sorted(draw.sample(range(taxa), 4))) for _ in range(SAMPLE)]


def topology(d, a, b, c, e):
    """0, 1 or 2 for ab|ce, ac|be, ae|bc; -1 unresolved."""
    sums = (d[a][b] + d[c][e], d[a][c] + d[b][e], d[a][e] + d[b][c])
    smallest = min(sums)
    return sums.index(smallest) if sums.count(smallest) == 1 else -1


def quartet_distance(tree, reference):
    """The share of quartets (of the sample, above SAMPLE) that `tree`
    resolves otherwise than `reference`."""
    _, leaves = splits.leaf_sets(tree)
    _, reference_leaves = splits.leaf_sets(reference)
    if leaves != reference_leaves:
        raise splits.TreeError("the tree and the reference have different taxa")
    order = sorted(leaves)
    mine, true = path_lengths(tree, order), path_lengths(reference, order)
    quartets = quartets_of(len(order))
    differ = sum(1 for q in quartets if topology(mine, *q) != topology(true, *q))
    return differ / len(quartets)
