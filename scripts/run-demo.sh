#!/usr/bin/env bash
# Sets the machine up, builds, makes the demo installation and starts the exam client on it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh" "$build"

demo=${QUARNEL_DEMO_DIR:-$here/demo-install}
admin="$build/tools/admin/quarnel-admin"
rm -rf "$demo"
# The demo's proctor passwords are meant to be known; a real exam sets its own with `quarnel-admin`.
QUARNEL_RETRY_PASSWORD=retake QUARNEL_CONTINUE_PASSWORD=continue \
  "$admin" init "$demo" --name "Quarnel一级模拟考试" --type 模拟考试 --display 客户端
export QUARNEL_CONFIG="$demo/quarnel.conf"
"$admin" add-candidate 01010000001 张小明
"$admin" add-candidate 01010000002 李华
echo "demo installation: $demo (settings $QUARNEL_CONFIG); candidates 01010000001 and 01010000002;"
echo "proctor passwords: retake 'retake', continue 'continue'"

client="$build/src/session/quarnel-client"
if [ -x "$client" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-demo: no display to show the exam client on (set DISPLAY, or run under xvfb-run)" >&2
    exit 2
  fi
  exec "$client"
fi
