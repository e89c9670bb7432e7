#!/usr/bin/env bash
# Resolution of a 60-package tree from a loopback repository (node) that adds
# 20 ms to every request. Prints the time, the packages listed and the
# requests the server saw, which must be one per distinct package.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
cmake --build "$build" --target bench-resolve >/dev/null
work="$(mktemp -d)"
server=""
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/records"
"$build/bench/bench-resolve" --generate "$work/records"
node "$root/bench/download-server.mjs" "$work/port" "$work/records" 20 & server=$!
while [ ! -s "$work/port" ]; do sleep 0.05; done
origin="http://127.0.0.1:$(cat "$work/port")"

read -r seconds packages checks < <("$build/bench/bench-resolve" "$origin")
requests=$(curl -s "$origin/stats" | sed 's/[^0-9]//g')
awk -v s="$seconds" -v p="$packages" -v c="$checks" -v r="$requests" 'BEGIN {
  printf "resolved %d packages in %.3f s (%d progress lines)\n", p, s, c
  printf "requests made: %d (%s)\n", r, r == p ? "one per package" : "NOT one per package"
  printf "floor of 20 ms per request: %.3f s; overhead %.1f ms per request\n", r * 0.02, (s - r * 0.02) * 1000 / r
}'
