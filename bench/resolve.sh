#!/usr/bin/env bash
# Resolution of a 60-package tree from a loopback repository (node) that adds
# 20 ms, then 100 ms, to every request. For each delay prints the median of 5
# runs: the time, the sequential floor (requests × delay), the floor divided
# by the time, and the connections opened. The requests must be one per
# package. Goal at 100 ms: under 1.2 s, at least 5× the floor, at most 8
# connections.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bench-resolve
mkdir "$work/records"
"$build/bench/bench-resolve" --generate "$work/records"

for delay in 20 100; do
  start_server "$work/records" "$delay"
  for _ in 1 2 3 4 5; do
    curl -s "$origin/reset" >/dev/null
    read -r seconds packages checks < <("$build/bench/bench-resolve" "$origin")
    read -r requests connections < <(curl -s "$origin/stats" | jq -r '"\(.requests) \(.connections)"')
    echo "$seconds $packages $checks $requests $connections"
  done | sort -n | sed -n 3p >"$work/median"
  stop_server
  read -r seconds packages checks requests connections <"$work/median"
  awk -v d="$delay" -v s="$seconds" -v p="$packages" -v c="$checks" -v r="$requests" -v n="$connections" 'BEGIN {
    floor = r * d / 1000
    printf "%d ms per request: %d packages in %.3f s; sequential floor %.3f s; ratio %.1fx; %d connections\n", d, p, s, floor, floor / s, n
    printf "  %d progress lines, %d requests (%s)\n", c, r, r == p ? "one per package" : "NOT one per package"
  }'
done
