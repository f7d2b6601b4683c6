#!/usr/bin/env bash
# Builds the demo installation: a mock exam shown on the client, two candidates, a full paper.
# Usage: demo/build-demo.sh QUARNEL-ADMIN DIR     (DIR must not hold an installation yet)
# The task documents are kept as flat ODF sources and converted with the installed office.
set -euo pipefail
# The installation holds the exam's keys and model answers: its files are the owner's only.
umask 077
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
admin=${1:?usage: build-demo.sh QUARNEL-ADMIN DIR}
dir=${2:?usage: build-demo.sh QUARNEL-ADMIN DIR}
office=${QUARNEL_OFFICE_PROGRAM:-soffice}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A profile of its own, so a running office of the account is neither used nor disturbed.
profile="file://$work/profile"
convert() {  # FORMAT SOURCE [FOLDER]
  local into="${3:-$work/docs}"
  "$office" --headless --norestore --nolockcheck "-env:UserInstallation=$profile" \
    --convert-to "$1" --outdir "$into" "$here/$2" >"$work/convert.log" 2>&1 || true
  local out="$into/$(basename "${2%.*}").$1"
  if [ ! -s "$out" ]; then
    echo "build-demo: the office could not convert $2 to $1:" >&2
    cat "$work/convert.log" >&2
    exit 1
  fi
}
convert doc wordst.fodt
convert xls Excelst.fods
convert ppt powerpointst.fodp

# The demo's proctor passwords are meant to be known; a real exam sets its own.
QUARNEL_RETRY_PASSWORD=retake QUARNEL_CONTINUE_PASSWORD=continue \
  "$admin" init "$dir" --name "Quarnel一级模拟考试" --type 模拟考试 --display 客户端 >/dev/null
config="$(cd "$dir" && pwd)/quarnel.conf"
run() { "$admin" --config "$config" "$@"; }
run config --strategy "$here/strategy.txt" >/dev/null
# The model answers, from which the import fills the keys, kept in the installation for check-key: the
# office ones in the format the candidate saves, the file-system task's folder as the task leaves it done.
models="$(cd "$dir" && pwd)/models"
convert doc wordst-answer.fodt "$models"
convert xls Excelst-answer.fods "$models"
convert ppt powerpointst-answer.fodp "$models"
windows="$models/windows-answer/练习"
mkdir -p "$windows/成绩" "$windows/资料"
printf '计算机基础' >"$windows/笔记.txt"
: >"$windows/说明.txt"
chmod a-w "$windows/说明.txt"
run import-questions "$here/pack.yaml" --models "$models"
# The record numbers are those of the tasks' file instructions.
run attach 2 "$work/docs/wordst.doc"
run attach 3 "$work/docs/Excelst.xls"
run attach 4 "$work/docs/powerpointst.ppt"
run import-candidates "$here/candidates.csv"
echo "demo installation: $dir (settings $config, model answers $models)"
