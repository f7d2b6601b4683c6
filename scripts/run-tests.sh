#!/usr/bin/env bash
# Sets the machine up, builds, and runs the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BUILD_DIR:-$here/build}
export QUARNEL_FUZZ=${QUARNEL_FUZZ:-ON}
bash "$here/scripts/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900

# The fuzz step (QUARNEL_FUZZ=OFF skips it): the fuzz targets in a clang build of their own, each over its
# seed corpus and then for a few seconds of new inputs (QUARNEL_FUZZ_SECONDS, 3 by default).
if [ "$QUARNEL_FUZZ" = "ON" ]; then
  fuzz_build=${QUARNEL_FUZZ_BUILD_DIR:-$build-fuzz}
  cmake -S "$here" -B "$fuzz_build" -G Ninja -DQUARNEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$fuzz_build" -j"$(nproc)"
  bash "$here/tests/fuzz/run.sh" "$fuzz_build" "${QUARNEL_FUZZ_SECONDS:-3}" 4
fi
