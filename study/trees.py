"""Model trees the study makes itself: the grid's trees of the Felsenstein
and Farris zones, and non-clock random trees with heterogeneous branches.

A grid tree is the quartet ((A,B),(C,D)) with two long branches, two short
ones and an inner branch: in the Felsenstein zone the long branches are A
and C, on either side of the inner branch (long-branch attraction pulls
them together, against the tree); in the Farris zone they are A and B,
sisters (a method that repels long branches splits them). With 12 taxa
each of A to D is a clade of three, ((X1,X2),X3), whose branches are
`clade` long, on the stem of the quartet's branch."""

import math
import random

ZONES = ("felsenstein", "farris")
QUARTET = ("A", "B", "C", "D")


def grid_tree(zone, taxa, long, inner, short, clade):
    """The Newick tree of a grid point."""
    if zone not in ZONES:
        raise ValueError(f"zone {zone!r}: use one of {', '.join(ZONES)}")
    if taxa not in (4, 12):
        raise ValueError(f"grid trees have 4 or 12 taxa, not {taxa}")
    long_ones = ("A", "C") if zone == "felsenstein" else ("A", "B")
    length = {name: long if name in long_ones else short for name in QUARTET}

    def side(name):
        if taxa == 4:
            return f"{name}:{length[name]:g}"
        c = f"{clade:g}"
        return f"(({name}1:{c},{name}2:{c}):{c},{name}3:{2 * clade:g}):{length[name]:g}"

    return f"(({side('A')},{side('B')}):{inner:g},{side('C')},{side('D')});\n"


def grid_name(zone, taxa, long, inner):
    """A grid tree's name: the zone's first three letters and taxa, the
    long and the inner branch."""
    return f"{zone[:3]}{taxa}_l{long:g}_i{inner:g}"


def nonclock_tree(taxa, low, high, seed):
    """A random unrooted binary tree of taxa t1 ... tN: its topology by
    adding each taxon to a uniformly chosen branch (every topology equally
    likely), every branch length drawn log-uniformly from [low, high]."""
    if taxa < 4:
        raise ValueError(f"{taxa} taxa: a tree needs at least 4")
    if not 0 < low <= high:
        raise ValueError(f"branch lengths [{low}, {high}]: need 0 < low <= high")
    draw = random.Random(seed)
    # Edges as (parent, child) over nodes: leaves 0 .. taxa - 1, inner
    # nodes after them.
    centre = taxa
    edges = [(centre, 0), (centre, 1), (centre, 2)]
    next_node = taxa + 1
    for leaf in range(3, taxa):
        parent, child = edges.pop(draw.randrange(len(edges)))
        middle = next_node
        next_node += 1
        edges += [(parent, middle), (middle, child), (middle, leaf)]
    children = {}
    for parent, child in edges:
        children.setdefault(parent, []).append(child)
    lengths = {child: math.exp(draw.uniform(math.log(low), math.log(high))) for _, child in edges}

    def write(node):
        if node < taxa:
            return f"t{node + 1}:{lengths[node]:.6g}"
        inside = ",".join(write(child) for child in sorted(children[node]))
        return f"({inside}):{lengths[node]:.6g}"

    return "(" + ",".join(write(child) for child in sorted(children[centre])) + ");\n"
