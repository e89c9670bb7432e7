#!/usr/bin/env bash
# Extraction of a generated 60 MB, 2,000-entry archive (half stored, half
# deflated) into a fresh folder, against `unzip -qo`. Prints each side's
# median wall time over 7 runs and the ratio; the archive stays in the page
# cache for both.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bench-extract
"$build/bench/bench-extract" --generate "$work/bench.zip"
size=$(stat -c %s "$work/bench.zip")

median() {  # median wall seconds of 7 runs of "$@" into a fresh folder
  for i in 1 2 3 4 5 6 7; do
    rm -rf "$work/out"; mkdir "$work/out"
    /usr/bin/time -f '%e' -o "$work/t" "$@" >/dev/null </dev/null
    cat "$work/t"
  done | sort -n | sed -n 4p
}
ours=$(median "$build/bench/bench-extract" "$work/bench.zip" "$work/out")
files=$(find "$work/out" -type f | wc -l)
theirs=$(median unzip -qo "$work/bench.zip" -d "$work/out")
awk -v s="$size" -v o="$ours" -v u="$theirs" -v f="$files" 'BEGIN {
  printf "archive: %.1f MB, %d files written\n", s / 1e6, f
  printf "dravna extractPackage: %.3f s\n", o
  printf "unzip -qo:             %.3f s\n", u
  printf "ratio dravna/unzip: %.2f (below 1 is faster)\n", o / (u > 0 ? u : 0.001)
}'
