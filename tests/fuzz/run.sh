#!/usr/bin/env bash
# Runs every fuzz target of a QUARNEL_FUZZ=ON build: first over its seed corpus (corpus/<target>), then for
# SECONDS of new inputs, JOBS targets at a time. New inputs are kept in BUILD/fuzz-corpus/<target>; an input
# that breaks a property is saved in BUILD/fuzz-findings/ and makes the run fail.
# Usage: tests/fuzz/run.sh BUILD [SECONDS=3] [JOBS=4] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-3}
jobs=${3:-4}
shift $(($# < 3 ? $# : 3))
targets=("$@")
if ((${#targets[@]} == 0)); then
  for d in "$here"/corpus/*/; do targets+=("$(basename "$d")"); done
fi
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
# The targets' folders and banks, in memory where the machine offers it (commits then cost no disk writes),
# removed afterwards even when a target aborted on a finding.
TMPDIR=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" quarnel-fuzz.XXXXXX)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1 bin="$build/tests/fuzz/fuzz-$1" log="$build/fuzz-logs/$1.log"
  mkdir -p "$build/fuzz-corpus/$t"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$t-" "$build/fuzz-corpus/$t" "$here/corpus/$t" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs, no finding"
  else
    echo "fuzz $t: FINDING (log $log)"
    grep -E 'property broken|ERROR: |runtime error|SUMMARY|Test unit written' "$log" | head -8 | sed 's/^/  /'
    return 1
  fi
}
export -f run_one
export build here seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
