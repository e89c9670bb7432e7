#!/usr/bin/env bash
# The sanitizer stage must fail on a real report and only on one: builds a
# planted data race (ThreadSanitizer) and a planted heap overflow (Address
# Sanitizer) with the sanitizer compiler, runs each with its reports logged
# as scripts/test-sanitizers logs them, and checks what
# scripts/sanitizer-reports makes of each folder, and of symbolizer chatter
# alone.
#
#   planted_test.sh COMPILER SANITIZER_REPORTS WORK
set -euo pipefail
compiler=$1 classify=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
failures=0

# expect PASS|FAIL DIR: the classifier's verdict on DIR.
expect() {
  local want=$1 dir=$2 got=PASS
  "$classify" "$dir" >"$dir.out" 2>&1 || got=FAIL
  if [[ $got != "$want" ]]; then
    echo "planted_test: $(basename "$dir"): classifier said $got, expected $want:"
    cat "$dir.out"
    failures=$((failures + 1))
  else
    echo "planted_test: $(basename "$dir"): $got as expected"
  fi
}

# plant NAME SANITIZER: builds planted/NAME.cpp and runs it with its reports
# in WORK/NAME; the options the stage exported come first, log_path last wins.
plant() {
  local name=$1 sanitizer=$2
  mkdir -p "$work/$name"
  "$compiler" -std=c++20 -g -O1 -fsanitize="$sanitizer" -fno-omit-frame-pointer \
    "$here/planted/$name.cpp" -o "$work/$name.bin" -pthread
  local log="log_path=$work/$name/report"
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:$log" TSAN_OPTIONS="${TSAN_OPTIONS:-}:$log" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:$log" "$work/$name.bin" >/dev/null 2>&1 || true
  if ! compgen -G "$work/$name/*" >/dev/null; then
    echo "planted_test: $name wrote no report at all"
    failures=$((failures + 1))
  fi
  expect FAIL "$work/$name"
}
plant race thread
plant heap_overflow address,undefined

# What the stage once failed on though no test had found anything.
mkdir -p "$work/chatter"
printf '%s\n' "==4242==WARNING: invalid path to external symbolizer!" \
  "==4242==WARNING: Failed to use and restart external symbolizer!" >"$work/chatter/report.4242"
expect PASS "$work/chatter"
# Chatter beside a real report still fails.
mkdir -p "$work/both"
cp "$work/chatter/report.4242" "$work/both/"
cp "$work/race"/* "$work/both/"
expect FAIL "$work/both"
mkdir -p "$work/none"
expect PASS "$work/none"

exit $((failures > 0))
