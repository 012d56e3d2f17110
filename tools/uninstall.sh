#!/usr/bin/env bash
# Removes the files of CMake's install manifest (what the last
# `cmake --install` put in place) that lie under the prefix, then the
# folders under the prefix that are empty after that; the prefix stays.
set -euo pipefail
manifest=$1
prefix=${2%/}

if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest is missing: nothing was installed from this build (run make install first)" >&2
  exit 1
fi
folders=()
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  case "$file" in
    "$prefix"/*) ;;
    *) echo "uninstall: $file is not under $prefix, left alone (give the PREFIX it was installed with)" >&2; continue ;;
  esac
  rm -f -- "$file"
  folders+=("$(dirname -- "$file")")
done < "$manifest"
# Deepest first, each up to the prefix.
for folder in "${folders[@]}"; do
  while [ "$folder" != "$prefix" ] && [ "${folder#"$prefix"/}" != "$folder" ]; do
    rmdir -- "$folder" 2>/dev/null || break
    folder=$(dirname -- "$folder")
  done
done
rm -f -- "$manifest"
