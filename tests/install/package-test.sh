#!/usr/bin/env bash
# Installs the Debian package that `make package` built with apt-get, runs
# the installed programs (--version, the man pages, the demo) and removes
# the package again. It installs into /usr, so it runs as root only (as
# CI does); otherwise it says so and passes.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "package-test: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "package-test: not root, so the package is not installed here"
  exit 0
fi
debs=("$build"/package/tessaly_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $build/package (make package)"
dpkg-query -W -f='${Status}' tessaly 2>/dev/null | grep -q 'install ok installed' &&
  fail "a tessaly package is installed already; remove it first (apt-get remove tessaly)"

apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y "$@" > "$build/package/apt.log" 2>&1 ||
  { cat "$build/package/apt.log" >&2; fail "apt-get $* failed"; }; }
apt install "${debs[0]}"
trap 'apt remove tessaly' EXIT

version=$(sed -n 's/^project(tessaly VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for program in tessaly tessaly-setup tessaly-simulate; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not in /usr/bin"
  [ "$("/usr/bin/$program" --version)" = "$program $version" ] || fail "/usr/bin/$program --version"
  MANWIDTH=80 man "$program" 2>/dev/null | grep -q '^EXIT STATUS' || fail "man $program shows no EXIT STATUS"
done
[ -f /usr/share/doc/tessaly/README.md ] || fail "the README is not in /usr/share/doc/tessaly"
demo=$(mktemp -d)
trap 'rm -rf "$demo"; apt remove tessaly' EXIT
tools="$source/tools"
"$tools/demo.sh" "$demo" /usr/bin > "$demo/demo.out" || { cat "$demo/demo.out" >&2; fail "the demo failed"; }
grep -q 'zeros = ' "$demo/demo/Average_xA_demo.txt" || fail "the demo wrote no report"
rm -rf "$demo"
trap - EXIT
apt remove tessaly
[ ! -e /usr/bin/tessaly ] || fail "/usr/bin/tessaly is left after the package's removal"
echo "package-test: ${debs[0]##*/} installed, run and removed"
