#!/usr/bin/env bash
# Installs the build into a temporary prefix whose path holds a blank and
# checks what lands there: the three programs, which start from there, a
# manual page for each that holds its options and the sections FILES,
# ENVIRONMENT, EXIT STATUS and EXAMPLES, and the README; then `make
# uninstall` leaves the prefix as it was.
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
prefix="$top/Ann Lee/.local"
mkdir -p "$prefix"
touch "$prefix/already-there"

fail() { echo "install-test: $*" >&2; exit 1; }
# The Makefile's recipe keeps such a prefix one argument.
make -s -n -C "$source" install PREFIX="$prefix" | grep -qF -- "--prefix \"$prefix\"" ||
  fail "make install does not quote PREFIX"
cmake --install "$build" --prefix "$prefix" > "$top/log" 2>&1 || { cat "$top/log"; exit 1; }

for entry in "tessaly --orderings" "tessaly-setup --phylip" "tessaly-simulate --sites"; do
  read -r program option <<< "$entry"
  [ -x "$prefix/bin/$program" ] || fail "no program $prefix/bin/$program"
  version=$("$prefix/bin/$program" --version)
  [ "$version" = "$program $(sed -n 's/^project(tessaly VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
    fail "$program --version printed '$version'"
  page="$prefix/share/man/man1/$program.1"
  [ -s "$page" ] || fail "no manual page $page"
  grep -q '^\.TH '"${program^^}"' "1"' "$page" || fail "$page is no manual page of $program"
  grep -qF -- "${option//-/\\-}" "$page" || fail "$page does not describe $option"
  shown=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in SYNOPSIS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" <<< "$shown" || fail "man -l $page shows no $section"
  done
done
MANWIDTH=200 man -l "$prefix/share/man/man1/tessaly-simulate.1" 2>/dev/null | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' |
  grep -qF -- "--random-tree" || fail "the SYNOPSIS of tessaly-simulate(1) lacks the --random-tree form"
cmp -s "$prefix/share/doc/tessaly/README.md" "$source/README.md" || fail "the README is not installed"

make -s -C "$source" uninstall BUILD="$build" PREFIX="$prefix" > "$top/log" 2>&1 || { cat "$top/log"; exit 1; }
left=$(cd "$prefix" && find . -mindepth 1 | sort)
[ "$left" = "./already-there" ] || fail "make uninstall left $left"
