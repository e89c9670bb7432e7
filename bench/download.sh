#!/usr/bin/env bash
# Download of a 200 MB body from a loopback server (node) against
# `curl -s -o`: each side's median wall time over 7 runs and the ratio. Then
# the same body from a server that breaks the connection at 30 %, 60 % and
# 90 % of it: the median of 3 runs, the bytes written over all attempts and
# their ratio to the body (goal: under 1.1).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bench-download
mkdir "$work/files" "$work/tmp"
size=200000000
head -c "$size" /dev/urandom >"$work/files/body.zip"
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
stop_server
awk -v o="$ours" -v c="$theirs" 'BEGIN {
  printf "body: 200 MB\n"
  printf "dravna download: %.3f s (%.0f MB/s)\n", o, 200 / (o > 0 ? o : 0.001)
  printf "curl -s -o:      %.3f s (%.0f MB/s)\n", c, 200 / (c > 0 ? c : 0.001)
  printf "ratio dravna/curl: %.2f (below 1 is faster)\n", o / (c > 0 ? c : 0.001)
}'

start_server "$work/files" 0 0.3,0.6,0.9
url="$origin/body.zip"
for _ in 1 2 3; do
  curl -s "$origin/reset" >/dev/null
  "$build/bench/bench-download" "$url" "$work/tmp"
done | sort -n | sed -n 2p >"$work/median"
read -r seconds received written <"$work/median"
awk -v s="$seconds" -v r="$received" -v w="$written" -v b="$size" 'BEGIN {
  printf "connection broken at 30 %%, 60 %% and 90 %%: %.3f s, %d of %d bytes received\n", s, r, b
  printf "bytes written over all attempts: %d; ratio to the body %.3f (goal under 1.1)\n", w, w / b
}'
