# Sourced by the benchmark scripts: `bench_setup TARGET` builds the benchmark
# program and makes $work (removed at exit, with any server started by
# `start_server`); `start_server FOLDER [DELAY_MS [CUTS]]` serves FOLDER on
# loopback and sets $origin; `stop_server` ends it.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
server=""

bench_setup() {
  cmake --build "$build" --target "$1" >/dev/null
  work="$(mktemp -d)"
  trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null; fi; rm -rf "$work"' EXIT
}

start_server() {
  rm -f "$work/port"
  node "$root/bench/download-server.mjs" "$work/port" "$@" & server=$!
  while [ ! -s "$work/port" ]; do sleep 0.05; done
  origin="http://127.0.0.1:$(cat "$work/port")"
}

stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}
