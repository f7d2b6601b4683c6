#!/usr/bin/env bash
# Sets the machine up, builds, checks the format, and runs the whole test suite: one short line per test
# while it runs, then every failed test again with its whole output; then the fuzz step.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BUILD_DIR:-$here/build}
export QUARNEL_FUZZ=${QUARNEL_FUZZ:-ON}
bash "$here/scripts/setup.sh" "$build"
bash "$here/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest -j"$(nproc)" --timeout 900 || status=$?
failed=Testing/Temporary/LastTestsFailed.log
if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
  echo
  echo "==== failed tests, each with its whole output ===="
  # LastTest.log holds every test's output in one block, from "N/M Testing: NAME" to "NAME" time elapsed.
  awk -F'\n' '
    FNR == NR { sub(/^[0-9]+:/, ""); want[$0] = 1; next }
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); show = (name in want) }
    show { print }
    show && index($0, "\"" name "\" time elapsed:") == 1 { print ""; show = 0 }
  ' "$failed" Testing/Temporary/LastTest.log
  echo "==== $(wc -l <"$failed") failed; rerun one with: cd $build && ctest -R 'NAME' --output-on-failure ===="
fi
[ "$status" -eq 0 ] || exit "$status"

# The fuzz step (QUARNEL_FUZZ=OFF skips it): the fuzz targets in a clang build of their own, each over its
# seed corpus and then for a few seconds of new inputs (QUARNEL_FUZZ_SECONDS, 3 by default).
if [ "$QUARNEL_FUZZ" = "ON" ]; then
  fuzz_build=${QUARNEL_FUZZ_BUILD_DIR:-$build-fuzz}
  cmake -S "$here" -B "$fuzz_build" -G Ninja -DQUARNEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$fuzz_build" -j"$(nproc)"
  bash "$here/tests/fuzz/run.sh" "$fuzz_build" "${QUARNEL_FUZZ_SECONDS:-3}" 4
fi
