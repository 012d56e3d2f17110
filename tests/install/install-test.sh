#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there:
# the three programs, which start from there, a manual page for each that
# holds its options, and the README.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

fail() { echo "install-test: $*" >&2; exit 1; }
for entry in "tessaly --orderings" "tessaly-setup --phylip" "tessaly-simulate --sites"; do
  read -r program option <<< "$entry"
  [ -x "$prefix/bin/$program" ] || fail "no program $prefix/bin/$program"
  version=$("$prefix/bin/$program" --version)
  [ "$version" = "$program $(sed -n 's/^project(tessaly VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
    fail "$program --version printed '$version'"
  page="$prefix/share/man/man1/$program.1"
  [ -s "$page" ] || fail "no manual page $page"
  grep -q '^\.TH '"${program^^}"' "1"' "$page" || fail "$page is no manual page of $program"
  grep -qF -- "${option//-/\\-}" "$page" || fail "$page does not describe $option"
done
cmp -s "$prefix/share/doc/tessaly/README.md" "$(dirname "$0")/../../README.md" || fail "the README is not installed"
