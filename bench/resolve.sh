#!/usr/bin/env bash
# Resolution of a 60-package tree from a loopback repository (node) that adds
# 20 ms to every request. Prints the time, the packages listed and the
# requests the server saw, which must be one per distinct package.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bench-resolve
mkdir "$work/records"
"$build/bench/bench-resolve" --generate "$work/records"
start_server "$work/records" 20

read -r seconds packages checks < <("$build/bench/bench-resolve" "$origin")
requests=$(curl -s "$origin/stats" | sed 's/[^0-9]//g')
awk -v s="$seconds" -v p="$packages" -v c="$checks" -v r="$requests" 'BEGIN {
  printf "resolved %d packages in %.3f s (%d progress lines)\n", p, s, c
  printf "requests made: %d (%s)\n", r, r == p ? "one per package" : "NOT one per package"
  printf "floor of 20 ms per request: %.3f s; overhead %.1f ms per request\n", r * 0.02, (s - r * 0.02) * 1000 / r
}'
