#!/usr/bin/env bash
# Writes a random binary model tree on t0..t(TAXA-1) to standard output:
#   bench/model-tree.sh TAXA
# Two random clades are joined until three are left, with branch lengths of
# 0.02 to 0.2. A generator of its own (minstd) gives the same tree with any
# awk.
set -euo pipefail
awk -v n="$1" -v seed=12345 'function u() { seed = (seed * 48271) % 2147483647; return seed / 2147483647 }
  function len() { return sprintf("%.4f", 0.02 + 0.18 * u()) }
  function take(  i, c) { i = int(u() * k) + 1; if (i > k) i = k; c = clade[i]; clade[i] = clade[k]; k--; return c }
  BEGIN {
    for (k = 0; k < n; k++) clade[k + 1] = "t" k
    while (k > 3) { a = take(); b = take(); clade[++k] = "(" a ":" len() "," b ":" len() ")" }
    print "(" clade[1] ":" len() "," clade[2] ":" len() "," clade[3] ":" len() ");"
  }'
