"""The inner splits of unrooted trees given in Newick, and the splits a
tree has that the model tree has not (false positives) and those it lacks
(false negatives). Their sum is treedist's symmetric difference, which the
study checks them against."""

import re

TOKEN = re.compile(r"\s*(\(|\)|,|;|:[^(),;\[]*|\[[^\]]*\]|[^\s(),:;\[\]]+)")


class TreeError(Exception):
    pass


def leaf_sets(tree):
    """The leaf names under each inner node of a Newick tree, and all its
    leaves."""
    stack = [[]]
    groups = []
    leaves = []
    at = 0
    text = tree.strip()
    while at < len(text):
        found = TOKEN.match(text, at)
        if not found:
            raise TreeError(f"cannot read the tree {tree!r}")
        token = found.group(1)
        at = found.end()
        if token == "(":
            stack.append([])
        elif token == ")":
            if len(stack) < 2:
                raise TreeError(f"unbalanced parentheses in {tree!r}")
            group = frozenset().union(*stack.pop())
            groups.append(group)
            stack[-1].append(group)
        elif token in (",", ";") or token.startswith((":", "[")):
            continue
        elif stack[-1] and text[found.start(1) - 1 : found.start(1)] == ")":
            continue  # the label of an inner node (a support value)
        else:
            leaves.append(token)
            stack[-1].append(frozenset([token]))
    if len(stack) != 1:
        raise TreeError(f"unbalanced parentheses in {tree!r}")
    return groups, frozenset(leaves)


def inner_splits(tree):
    """The splits of an unrooted tree into two sides of at least two leaves
    each, each as the side without the alphabetically first leaf."""
    groups, leaves = leaf_sets(tree)
    first = min(leaves)
    splits = set()
    for group in groups:
        side = leaves - group if first in group else group
        if 2 <= len(side) <= len(leaves) - 2:
            splits.add(side)
    return splits, leaves


def split_errors(tree, reference):
    """(false positives, false negatives) of a tree against the reference."""
    found, leaves = inner_splits(tree)
    true, reference_leaves = inner_splits(reference)
    if leaves != reference_leaves:
        raise TreeError("the tree and the reference have different taxa")
    return len(found - true), len(true - found)
