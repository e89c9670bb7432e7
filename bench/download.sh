#!/usr/bin/env bash
# Download of a 200 MB body from a loopback server (node) against
# `curl -s -o`. Prints each side's median wall time over 7 runs and the ratio.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bench-download
mkdir "$work/files" "$work/tmp"
head -c 200000000 /dev/urandom >"$work/files/body.zip"
start_server "$work/files"
url="$origin/body.zip"

median() {  # median wall seconds of 7 runs of "$@"
  for _ in 1 2 3 4 5 6 7; do
    /usr/bin/time -f '%e' -o "$work/t" "$@" >/dev/null </dev/null
    cat "$work/t"
    rm -f "$work/curl.zip"
  done | sort -n | sed -n 4p
}
ours=$(median "$build/bench/bench-download" "$url" "$work/tmp")
theirs=$(median curl -s -o "$work/curl.zip" "$url")
awk -v o="$ours" -v c="$theirs" 'BEGIN {
  printf "body: 200 MB\n"
  printf "dravna download: %.3f s (%.0f MB/s)\n", o, 200 / (o > 0 ? o : 0.001)
  printf "curl -s -o:      %.3f s (%.0f MB/s)\n", c, 200 / (c > 0 ? c : 0.001)
  printf "ratio dravna/curl: %.2f (below 1 is faster)\n", o / (c > 0 ? c : 0.001)
}'
