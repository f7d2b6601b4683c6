#!/usr/bin/env bash
# Installs every Debian package the project needs (idempotent), then configures and builds.
# Usage: scripts/setup.sh [build-dir]      (QUARNEL_BUILD_TYPE, QUARNEL_SANITIZE=ON pass through;
#        QUARNEL_FUZZ=ON installs clang for the fuzz build too)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}

packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libqt6opengl6-dev
  libsqlcipher-dev sqlcipher
  libpq-dev postgresql pgbouncer openssl libfontconfig-dev
  libreoffice-dev libreoffice-dev-common libreoffice-writer libreoffice-calc libreoffice-impress
  xvfb xauth x11-utils fonts-noto-cjk xdg-utils locales strace
  libreoffice-l10n-zh-cn openbox pcmanfm libxcb1-dev
  dpkg-dev lintian xdotool
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libyaml-cpp-dev libxlsxwriter-dev
)
# The fuzz targets' build (QUARNEL_FUZZ=ON): clang with the libFuzzer and sanitizer runtimes.
if [ "${QUARNEL_FUZZ:-}" = "ON" ]; then packages+=(clang libclang-rt-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The exam office runs in the Chinese locale, as on an exam workstation; the office tests start one so.
# A decimal-comma locale (de_DE) proves that the value forms do not follow the process's locale.
for loc in zh_CN de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "setup: making the $loc.UTF-8 locale"
    $sudo sed -i "s/^# *$loc.UTF-8 UTF-8/$loc.UTF-8 UTF-8/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
done

# Options are passed only when asked for, so an existing build folder keeps its own settings.
opts=()
if [ "${CI:-}" = "true" ]; then opts+=(-DQUARNEL_WERROR=ON); fi
if [ -n "${QUARNEL_SANITIZE:-}" ]; then opts+=(-DQUARNEL_SANITIZE="$QUARNEL_SANITIZE"); fi
if [ -n "${QUARNEL_BUILD_TYPE:-}" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  opts+=(-DCMAKE_BUILD_TYPE="${QUARNEL_BUILD_TYPE:-RelWithDebInfo}")
fi
cmake -S "$here" -B "$build" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
