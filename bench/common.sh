# Sourced by the benchmark scripts: `bench_setup TARGET` builds the benchmark
# program and makes $work (removed at exit, with any server started by
# `start_server`); `start_server FOLDER [DELAY_MS]` serves FOLDER on loopback
# and sets $origin.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
server=""

bench_setup() {
  cmake --build "$build" --target "$1" >/dev/null
  work="$(mktemp -d)"
  trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null; fi; rm -rf "$work"' EXIT
}

start_server() {
  node "$root/bench/download-server.mjs" "$work/port" "$@" & server=$!
  while [ ! -s "$work/port" ]; do sleep 0.05; done
  origin="http://127.0.0.1:$(cat "$work/port")"
}
