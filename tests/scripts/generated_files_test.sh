#!/usr/bin/env bash
# The files the sample generators write and the tree keeps: each generator is run into a folder of
# its own, and every file it writes must equal the kept one. A generator changed without its files
# written again fails here, naming the file and the command that brings it up to date.
#
#   tests/scripts/generated_files_test.sh [ROOT]     ROOT defaults to the source tree
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bad=0
# GENERATOR KEPT-FOLDER: runs tools/sample-data/GENERATOR into a folder of its own and compares.
check() {
  local generator="$1" kept="$2" file
  mkdir -p "$out/$generator"
  python3 "$root/tools/sample-data/$generator" "$out/$generator" >/dev/null
  for file in "$out/$generator"/*; do
    name="$(basename "$file")"
    if ! cmp -s "$file" "$root/$kept/$name"; then
      echo "$kept/$name differs from what tools/sample-data/$generator writes now" \
        "(run \"python3 tools/sample-data/$generator\" and commit the file)"
      bad=1
    fi
  done
}
check make_interface_defs.py data/sample/Data1/Interface
check make_gameinit_binaries.py data/sample/Data1/data/gameinit
exit "$bad"
