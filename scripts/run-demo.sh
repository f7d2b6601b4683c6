#!/usr/bin/env bash
# Sets the machine up, builds, makes the demo installation and starts the exam client on it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh" "$build"

demo=${QUARNEL_DEMO_DIR:-$here/demo-install}
# Only a folder that an earlier run made is replaced; anything else is left alone.
if [ -e "$demo" ]; then
  if [ -f "$demo/.quarnel-demo" ]; then
    rm -rf "$demo"
  else
    echo "run-demo: $demo exists and is not a demo installation; set QUARNEL_DEMO_DIR to another folder" >&2
    exit 1
  fi
fi
mkdir -p "$demo"
touch "$demo/.quarnel-demo"
bash "$here/demo/build-demo.sh" "$build/tools/admin/quarnel-admin" "$demo"
export QUARNEL_CONFIG="$demo/quarnel.conf"
echo "candidates 01010000001 (张小明) and 01010000002 (李华); proctor passwords: retake 'retake', continue 'continue'"
echo "review the results with: $build/tools/admin/quarnel-admin --config $QUARNEL_CONFIG results"

client="$build/src/app/quarnel-client"
if [ ! -x "$client" ]; then
  echo "run-demo: the exam client was not built ($client is missing)" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no display to show the exam client on (set DISPLAY, or run under xvfb-run)" >&2
  exit 2
fi
exec "$client"
