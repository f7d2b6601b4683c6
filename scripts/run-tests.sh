#!/usr/bin/env bash
# Sets the machine up, builds, and runs the whole test suite: one short line per test while it runs,
# then every failed test again with its whole output.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh" "$build"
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
exit "$status"
