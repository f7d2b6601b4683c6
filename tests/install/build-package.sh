#!/usr/bin/env bash
# Builds the Debian package of BUILD-DIR into OUT-DIR and prints its path.
set -euo pipefail
build=$1 out=$2
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/quarnel_*_amd64.deb)
echo "$deb"
