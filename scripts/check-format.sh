#!/usr/bin/env bash
# The tree's C++ stays in the format of its own .clang-format: names every file that is not, and fails.
# To format: clang-format -i $(git ls-files '*.cpp' '*.h')
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/quarnel-format.$$; then
  grep -oE '^[^: ]+:[0-9]+:[0-9]+: ' /tmp/quarnel-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/quarnel-format.$$
  echo "format: run  clang-format -i \$(git ls-files '*.cpp' '*.h')" >&2
  exit 1
fi
rm -f /tmp/quarnel-format.$$
echo "format: ${#files[@]} files as .clang-format has them"
