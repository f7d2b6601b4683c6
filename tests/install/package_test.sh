#!/usr/bin/env bash
# The package as built from the tree: named as Debian names it, with what an exam workstation needs,
# nothing from the build, and no error from lintian.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
deb=$("$here/build-package.sh" "$build" "$out")
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "quarnel_${version}_amd64.deb" ] || fail "package named $(basename "$deb")"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/quarnel-client ./usr/bin/quarnel-admin ./usr/bin/quarnel-proctor \
         ./usr/share/applications/quarnel-client.desktop \
         ./usr/share/icons/hicolor/scalable/apps/quarnel-client.svg ./usr/share/man/man1/quarnel-client.1.gz \
         ./usr/share/man/man1/quarnel-admin.1.gz ./usr/share/man/man1/quarnel-proctor.1.gz \
         ./usr/share/xsessions/quarnel-session.desktop ./usr/share/quarnel/session/quarnel-session \
         ./usr/share/quarnel/session/openbox-rc.xml ./usr/share/doc/quarnel/copyright; do
  grep -qx -- "$f" <<<"$files" || fail "missing $f"
done
! grep -Eq 'test|bench|fuzz|\.a$|/include/' <<<"$files" || fail "build files in the package: $(grep -E 'test|bench|fuzz|\.a$|/include/' <<<"$files")"

depends=$(dpkg-deb -f "$deb" Depends)
for d in libreoffice-writer libreoffice-calc libreoffice-impress fonts-noto-cjk qt6-qpa-plugins libsqlcipher libpq5 \
         libqt6widgets6 libyaml-cpp; do
  grep -q "$d" <<<"$depends" || fail "no dependency on $d: $depends"
done
! grep -Eq -- '-dev\b|gtest|benchmark' <<<"$depends" || fail "a build package among the dependencies: $depends"

mkdir "$out/control"
dpkg-deb -e "$deb" "$out/control"
grep -q 'dpkg-statoverride --update --add root quarnel 2755 /usr/bin/quarnel-client' "$out/control/postinst" ||
  fail "postinst does not make the client set-group-ID"

lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
! grep -q '^E:' "$out/lintian.log" || fail "lintian reports errors"
echo "package $(basename "$deb") checked"
