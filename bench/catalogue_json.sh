#!/usr/bin/env bash
# Decode + encode of a 5,000-mod catalogue document against `jq -c .`, and of
# a document whose one object has 200,000 members (decoding must stay linear).
# Prints each side's median CPU time (user + system) over 7 runs, MB/s and the
# ratio; CPU time rather than wall time so a busy machine skews it less.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bench-catalogue_json
"$build/bench/bench-catalogue_json" --generate 5000 "$work/mods.json"
"$build/bench/bench-catalogue_json" --generate-wide 200000 "$work/wide.json"
size=$(stat -c %s "$work/mods.json")

median() {  # median CPU seconds of 7 runs of "$@"
  for _ in 1 2 3 4 5 6 7; do
    /usr/bin/time -f '%U %S' "$@" >/dev/null 2>>"$work/t" </dev/null
    tail -n1 "$work/t" | awk '{ print $1 + $2 }'
  done | sort -n | sed -n 4p
}
ours=$(median "$build/bench/bench-catalogue_json" "$work/mods.json")
jqs=$(median jq -c . "$work/mods.json")
wide=$(median "$build/bench/bench-catalogue_json" "$work/wide.json")
widejq=$(median jq -c . "$work/wide.json")
awk -v s="$size" -v o="$ours" -v j="$jqs" 'BEGIN {
  printf "document: %.1f MB\n", s / 1e6
  printf "dravna decode+encode: %.3f s (%.0f MB/s)\n", o, s / 1e6 / (o > 0 ? o : 0.001)
  printf "jq -c .:              %.3f s (%.0f MB/s)\n", j, s / 1e6 / (j > 0 ? j : 0.001)
  printf "ratio dravna/jq: %.2f (below 1 is faster)\n", o / (j > 0 ? j : 0.001)
}'
awk -v o="$wide" -v j="$widejq" 'BEGIN {
  printf "one object of 200,000 members: dravna %.3f s, jq -c . %.3f s, ratio %.2f\n", o, j, o / (j > 0 ? j : 0.001)
}'
