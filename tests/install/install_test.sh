#!/usr/bin/env bash
# The installed package keeps the candidate out: installs it, makes an account for the candidate, starts
# the installed workstation session (its locked-down openbox, then the client) in that account under a
# private Xvfb, logs in and builds a session, then tries from the account each read and write that must
# be refused. Removes what it installed and the account.
# Usage: install_test.sh BUILD-DIR SOURCE-DIR        (root only; exits 77, a skip, otherwise)
set -uo pipefail
build=$1 src=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "the installation test runs as root only (it installs the package and makes an account)"
for p in xdotool Xvfb xprop openbox setpriv useradd; do command -v "$p" >/dev/null || skip "$p is missing (scripts/setup.sh installs it)"; done
if dpkg-query -W -f='${Status}' quarnel 2>/dev/null | grep -q installed || getent group quarnel >/dev/null ||
   [ -e /etc/quarnel ] || [ -e /var/lib/quarnel ]; then
  skip "this machine has a quarnel installation of its own, which the test leaves alone"
fi

tmp=$(mktemp -d)
user="qcand$$"
zkh=01010000001
cpid="" spid="" xpid=""
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
cleanup() {
  [ -n "$cpid" ] && kill -KILL "$cpid" 2>/dev/null
  [ -n "$spid" ] && kill -KILL "$spid" 2>/dev/null
  if id "$user" >/dev/null 2>&1; then
    # Whatever the client started in the account (the office, the file manager).
    for p in $(ps -o pid= -u "$user"); do kill -KILL "$p" 2>/dev/null; done
    sleep 1
    userdel -r "$user" >/dev/null 2>&1
  fi
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  dpkg --purge quarnel >/dev/null 2>&1
  getent group quarnel >/dev/null && groupdel quarnel
  rm -rf /etc/quarnel /var/lib/quarnel "$tmp"
}
trap cleanup EXIT

deb=$("$here/build-package.sh" "$build" "$tmp") || { echo "FAIL: the package could not be built" >&2; exit 1; }
dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; echo "FAIL: the package did not install" >&2; exit 1; }
[ "$(stat -c '%U:%G %a' /usr/bin/quarnel-client)" = "root:quarnel 2755" ] && ok "client set-group-ID" ||
  fail "client is $(stat -c '%U:%G %a' /usr/bin/quarnel-client)"
[ "$(stat -c '%U:%G %a' /etc/quarnel)" = "root:quarnel 750" ] && ok "/etc/quarnel" ||
  fail "/etc/quarnel is $(stat -c '%U:%G %a' /etc/quarnel)"
session=/usr/share/quarnel/session/quarnel-session
[ -x "$session" ] && [ -f /usr/share/quarnel/session/openbox-rc.xml ] && [ -f /usr/share/xsessions/quarnel-session.desktop ] &&
  ok "the workstation session is installed" || fail "the workstation session is not installed"
[ -x /usr/bin/quarnel-proctor ] && [ -f /usr/share/man/man1/quarnel-proctor.1.gz ] &&
  ok "the proctor's window is installed" || fail "quarnel-proctor is not installed"
QT_QPA_PLATFORM=offscreen /usr/bin/quarnel-proctor --help >"$tmp/proctor.out" 2>&1
[ $? -eq 2 ] && grep -q 'usage: quarnel-proctor' "$tmp/proctor.out" && ok "quarnel-proctor runs" ||
  fail "quarnel-proctor does not run: $(head -3 "$tmp/proctor.out")"

# The demo installation, as the administrator makes one, with the bank of the group only.
inst=$tmp/inst
"$src/demo/build-demo.sh" /usr/bin/quarnel-admin "$inst" >"$tmp/demo.log" 2>&1 ||
  { cat "$tmp/demo.log" >&2; echo "FAIL: the demo installation could not be made" >&2; exit 1; }
sed -i 's|^work_root = .*|work_root = /var/lib/quarnel/K|' "$inst/quarnel.conf"
# The office's own launcher, a program: the soffice script's shell would drop the group by itself.
sed -i 's|^program = .*|program = /usr/lib/libreoffice/program/oosplash|' "$inst/quarnel.conf"
install -o root -g quarnel -m 0640 "$inst/quarnel.conf" /etc/quarnel/quarnel.conf
bank=$(sed -n 's/^location = //p' "$inst/quarnel.conf")
chmod 0755 "$tmp"
chgrp -R quarnel "$inst" && chmod 0770 "$inst" && chmod 0660 "$bank"

useradd -m -s /bin/bash "$user"
uid=$(id -u "$user") gid=$(id -g "$user") home=$(getent passwd "$user" | cut -d: -f6)
as_cand() { setpriv --reuid="$uid" --regid="$gid" --init-groups env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
# A settings file of the candidate's, named by the override that the client must not follow.
printf '[bank]\nlocation = %s/fake.db\n' "$home" >"$home/fake.conf"
chown "$user" "$home/fake.conf"
# The candidate's own configuration, which the client must not read with the group: a fonts.conf (named
# by the variable and where fontconfig looks in the home) that would scan the work root and the bank's
# folder into a cache of the candidate's, a logging rule file, and a libpq trust anchor of its own.
# The system's fonts too: the office, the candidate's own program, reads this file and needs them.
fontsconf="<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts</dir><dir>/var/lib/quarnel/K</dir>
<dir>$(dirname "$bank")</dir><cachedir>$home/fc-cache</cachedir></fontconfig>"
mkdir -p "$home/.config/fontconfig" "$home/.config/QtProject" "$home/.postgresql"
printf '%s\n' "$fontsconf" >"$home/fonts.conf"
printf '%s\n' "$fontsconf" >"$home/.config/fontconfig/fonts.conf"
printf '[Rules]\n*=true\n' >"$home/.config/QtProject/qtlogging.ini"
cp /etc/ssl/certs/ca-certificates.crt "$home/.postgresql/root.crt" 2>/dev/null || : >"$home/.postgresql/root.crt"
chown -R "$user" "$home/fonts.conf" "$home/.config" "$home/.postgresql"

exec 3>"$tmp/display"
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
display=":$(head -1 "$tmp/display")"
# The session as the display manager starts it, in the candidate's account: the window manager takes the
# display, then the client starts. The client gets what that account asks for through a start script of
# the account's own (openbox, the candidate's own program, would read the fonts.conf itself).
cat >"$home/client-with-settings" <<EOF
#!/bin/sh
exec env QUARNEL_CONFIG="$home/fake.conf" LD_LIBRARY_PATH="$home" QT_PLUGIN_PATH="$home" QT_QPA_PLATFORM=vnc:port=5981 \
  FONTCONFIG_FILE="$home/fonts.conf" QT_LOGGING_CONF="$home/.config/QtProject/qtlogging.ini" PGSSLMODE=disable \
  PGSSLROOTCERT="$home/.postgresql/root.crt" /usr/bin/quarnel-client "\$@"
EOF
chown "$user" "$home/client-with-settings" && chmod 0755 "$home/client-with-settings"
setpriv --reuid="$uid" --regid="$gid" --init-groups env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" \
  LANG=zh_CN.UTF-8 QUARNEL_SESSION_CLIENT="$home/client-with-settings" "$session" >"$tmp/client.log" 2>&1 &
spid=$!
for _ in $(seq 300); do
  cpid=$(pgrep -P "$spid" -x quarnel-client | head -1)
  [ -n "$cpid" ] && break
  kill -0 "$spid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$cpid" ] && ok "the session started the client" || { fail "the session started no client: $(cat "$tmp/client.log")"; exit 1; }
wm=$(pgrep -P "$spid" -x openbox | head -1)
if [ -n "$wm" ] && DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
   tr '\0' ' ' <"/proc/$wm/cmdline" | grep -q -- "--config-file /usr/share/quarnel/session/openbox-rc.xml"; then
  ok "openbox manages the display with the session's configuration"
else
  fail "no window manager of the session manages the display"
fi

# Keys go to the client's newest window.
key() {
  local w
  w=$(DISPLAY=$display xdotool search --onlyvisible --pid "$cpid" 2>/dev/null | tail -1)
  [ -n "$w" ] || return 1
  DISPLAY=$display xdotool windowfocus --sync "$w" 2>/dev/null
  DISPLAY=$display xdotool "$@"
}
for _ in $(seq 600); do
  DISPLAY=$display xdotool search --onlyvisible --pid "$cpid" >/dev/null 2>&1 && break
  kill -0 "$cpid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
key type --delay 50 "$zkh"; key key Return; sleep 2   # the number, then the box "你的姓名…"
key key Return; sleep 1                               # 是
key key Return                                        # 开始考试
folder=/var/lib/quarnel/K/$zkh
for _ in $(seq 600); do [ -s "$folder/考生题库.dat" ] && break; sleep 0.1; done
sleep 3
if [ -s "$folder/考生题库.dat" ]; then ok "logged in, session built"; else
  fail "no session was built"; cat "$tmp/client.log" >&2
  kill -0 "$cpid" 2>/dev/null || echo "the client has ended" >&2
  DISPLAY=$display xwininfo -root -tree | grep '"' | grep -v '"Openbox"' >&2
  exit 1
fi
kill -0 "$cpid" 2>/dev/null && ok "client running" || fail "the client ended: $(cat "$tmp/client.log")"

# From the candidate's account: each of these must be refused.
refused() {  # WHAT COMMAND...
  local what=$1; shift
  if as_cand "$@" >"$tmp/try.out" 2>&1; then fail "$what succeeded: $(head -c 300 "$tmp/try.out")"; else ok "refused: $what"; fi
}
refused "reading the settings file" cat /etc/quarnel/quarnel.conf
refused "reading the client's environment" cat "/proc/$cpid/environ"
refused "reading the client's memory" sh -c "dd if=/proc/$cpid/mem bs=1 skip=\$((0x$(awk -F- 'NR==1{print $1}' /proc/$cpid/maps))) count=16"
refused "reading the bank file" cat "$bank"
refused "changing the bank file" sh -c ": >> '$bank'"
refused "listing the work root" ls /var/lib/quarnel/K
# The installation's secret itself (as read on another workstation) opens no candidate's database.
secret=$(sed -n 's/^db_password = //p' "$inst/quarnel.conf")
refused "opening the candidate database with the installation's secret" \
  sqlcipher -bail "$folder/考生题库.dat" "pragma key = '$secret'; select count(*) from 考生试题;"
# ...while the candidate's own key, derived as the client derives it, does (the refusal above is the key's).
if command -v openssl >/dev/null; then
  own=$(printf 'quarnel candidate database\0%s' "$zkh" | openssl dgst -sha256 -hmac "$secret" | awk '{print $NF}')
  as_cand sqlcipher -bail "$folder/考生题库.dat" "pragma key = '$own'; select count(*) from 考生试题;" >/dev/null 2>&1 &&
    ok "the candidate's own key opens the database" || fail "the derived key does not open the database"
fi
[ "$(stat -c '%U %a' "$folder")" = "$user 700" ] && ok "working folder $user 0700" || fail "working folder is $(stat -c '%U %a' "$folder")"
# Another candidate's folder, as the client makes it for an account of another workstation user.
mkdir -m 0700 /var/lib/quarnel/K/01010000002 && echo answers >/var/lib/quarnel/K/01010000002/wordst.doc
chown -R root /var/lib/quarnel/K/01010000002
refused "reading another candidate's folder" cat /var/lib/quarnel/K/01010000002/wordst.doc
refused "changing another candidate's folder" sh -c ': > /var/lib/quarnel/K/01010000002/x'
grep -q "$home/fake.db" "$tmp/client.log" && fail "the client followed QUARNEL_CONFIG"

# What the candidate's environment and home asked for changed nothing: the windows are on the display
# (the login above went through them), no VNC server listens, and nothing of the candidate's
# configuration was read (a fonts.conf read would have filled its cache folder). /proc shows only the
# environment the client was started with, so the client's own is checked by what it does.
awk 'NR > 1 && $4 == "0A" {print $2}' /proc/net/tcp /proc/net/tcp6 | grep -qi ':175D$' &&
  fail "the client listens on the VNC port 5981" || ok "no VNC server: QT_QPA_PLATFORM with arguments refused"
[ -z "$(ls -A "$home/fc-cache" 2>/dev/null)" ] && ok "the candidate's fonts.conf was not read" ||
  fail "the client read the candidate's fonts.conf: $(ls "$home/fc-cache")"
# Later the office fills the cache with the candidate's rights; what it lists of the work root may name
# no admission number, which only the group could list.
office_fonts_check() {
  grep -aq "$zkh" "$home"/fc-cache/* 2>/dev/null && fail "a font cache of the candidate's lists the work root" ||
    ok "no font cache lists the work root"
}
grep -q "^qt\." "$tmp/client.log" && fail "the client honoured the candidate's qtlogging.ini"

# The office that the client starts runs with the candidate's groups only and none of its settings:
# 操作题 on the main window, the second tab (the word-processor task), 启动.
click() {  # WINDOW X Y
  DISPLAY=$display xdotool mousemove --window "$1" "$2" "$3" click 1
}
main=$(DISPLAY=$display xdotool search --onlyvisible --pid "$cpid" 2>/dev/null | tail -1)
click "$main" 446 208
sleep 3
float=$(DISPLAY=$display xdotool search --onlyvisible --pid "$cpid" 2>/dev/null | tail -1)
width=$(DISPLAY=$display xdotool getwindowgeometry --shell "$float" | sed -n 's/^WIDTH=//p')
click "$float" 20 10
# 打开资源管理器 on the folder task's tab: the session's file manager, in the candidate's account and
# groups, on the working folder.
click "$float" $((width - 128 + 66)) 82
for _ in $(seq 300); do
  fm=$(pgrep -u "$user" -x pcmanfm | head -1)
  [ -n "$fm" ] && break
  sleep 0.2
done
if [ -n "${fm:-}" ]; then
  tr '\0' '\n' <"/proc/$fm/cmdline" | tail -1 | grep -qx "$folder" && ok "PCManFM opens the working folder" ||
    fail "the file manager was started on $(tr '\0' ' ' <"/proc/$fm/cmdline")"
  awk -v g="$(getent group quarnel | cut -d: -f3)" '/^(Gid|Groups):/ {for (i = 2; i <= NF; i++) if ($i == g) bad = 1}
    END {exit bad}' "/proc/$fm/status" && ok "file manager without the group" || fail "the file manager has the group"
  kill "$fm" 2>/dev/null
else
  fail "打开资源管理器 started no file manager: $(tail -5 "$tmp/client.log")"
fi
# The strip has the keyboard again (the file manager had it), then the second tab.
DISPLAY=$display xdotool windowactivate --sync "$float" 2>/dev/null
click "$float" 20 10
DISPLAY=$display xdotool key Right
sleep 1
click "$float" $((width - 128 + 66)) 82
for _ in $(seq 600); do
  office=$(pgrep -u "$user" -f soffice.bin | head -1)
  [ -n "$office" ] && break
  sleep 0.2
done
if [ -n "${office:-}" ]; then
  gids=$(awk '/^Gid:/{print $2, $3, $4, $5}' "/proc/$office/status")
  [ "$gids" = "$gid $gid $gid $gid" ] && ok "office without the group" || fail "office groups $gids"
  tr '\0' '\n' <"/proc/$office/environ" | grep -q '^QUARNEL_' && fail "office has QUARNEL_ variables"
  tr '\0' '\n' <"/proc/$office/environ" | grep -qx "HOME=$home" && ok "the office has the candidate's home" ||
    fail "the office's home is not the candidate's"
  office_fonts_check
else
  echo "note: the client started no office in this run; its group drop is covered where the office starts"
  grep -v 'parser error\|^\^\?$' "$tmp/client.log" | tail -3
fi

# The hand-in: back from the strip to the main window, 交卷, 是; the final grading stores every section
# and the total. The office's windows may open over the main window: each window is found by its caption
# and raised before it is clicked.
window() {  # CAPTION: the client's visible window of that caption
  local w
  for w in $(DISPLAY=$display xdotool search --onlyvisible --pid "$cpid" 2>/dev/null); do
    [ "$(DISPLAY=$display xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}
await() {  # CAPTION: waits up to a minute for the window
  local w
  for _ in $(seq 300); do w=$(window "$1") && { echo "$w"; return 0; }; sleep 0.2; done
  return 1
}
raised_click() {  # WINDOW X Y
  DISPLAY=$display xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null
  sleep 0.3
  click "$@"
}
if float=$(window "操作题试题："); then
  width=$(DISPLAY=$display xdotool getwindowgeometry --shell "$float" | sed -n 's/^WIDTH=//p')
  raised_click "$float" $((width - 128 + 66)) 127   # 返回主界面
fi
if main=$(await "Halvarn：Quarnel"); then
  eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
  # 交卷 on the stage of 792×553 that lies centred in the window.
  raised_click "$main" $(((WIDTH - 792) / 2 + 632)) $(((HEIGHT - 553) / 2 + 407))
  if box=$(await "提示："); then
    DISPLAY=$display xdotool windowraise "$box" windowfocus --sync "$box" 2>/dev/null
    DISPLAY=$display xdotool key --window "$box" Return   # 是, the box's default
  else
    fail "交卷 asked nothing"
  fi
else
  fail "the main window did not come back from the strip"
fi
row=""
for _ in $(seq 900); do
  row=$(quarnel-admin --config /etc/quarnel/quarnel.conf results --csv 2>/dev/null | tr -d '\r' | grep "^$zkh,")
  [ "$(cut -d, -f5 <<<"$row")" = "是" ] && break
  kill -0 "$cpid" 2>/dev/null || break
  sleep 0.2
done
# 总分 and 存储的总分: the 13th and 14th columns.
total=$(cut -d, -f13 <<<"$row") stored=$(cut -d, -f14 <<<"$row")
if [ "$(cut -d, -f5 <<<"$row")" = "是" ] && [[ "$stored" =~ ^[0-9]+$ ]] && [ "$stored" = "$total" ]; then
  ok "handed in: every section graded, total $stored stored"
else
  fail "no result stored after the hand-in: ${row:-no record}"; cat "$tmp/client.log" >&2
fi
case "$(cut -d, -f15 <<<"$row")" in
  *" hand-in") ok "the work was sealed at the hand-in" ;;
  *) fail "no seal of the hand-in: $row" ;;
esac

# After the hand-in the candidate's account changes its document; `finish` grades the hand-in's seal, on
# this workstation and with only the settings file and another work root, and stores the same result.
result() { quarnel-admin --config /etc/quarnel/quarnel.conf results --csv 2>/dev/null | tr -d '\r' | grep "^$zkh," | cut -d, -f1-14; }
handed=$(result)
if as_cand sh -c "printf 'changed after the hand-in' > '$folder/wordst.doc'"; then
  ok "the candidate changed wordst.doc after the hand-in"
else
  fail "the candidate could not change its own document"
fi
sed 's|^work_root = .*|work_root = '"$tmp"'/elsewhere|' /etc/quarnel/quarnel.conf >"$tmp/elsewhere.conf"
for conf in /etc/quarnel/quarnel.conf "$tmp/elsewhere.conf"; do
  quarnel-admin --config "$conf" finish "$zkh" >"$tmp/finish.out" 2>"$tmp/finish.err" ||
    { fail "finish with $conf: $(cat "$tmp/finish.err")"; continue; }
  again=$(result)
  if [ "$(cat "$tmp/finish.out")" = "$zkh: total $stored" ] && [ "$again" = "$handed" ]; then
    ok "finish with $conf grades the sealed hand-in: total $stored"
  else
    fail "finish with $conf: $(cat "$tmp/finish.out"), results $again, handed in $handed"
  fi
done

# The session ends when the client ends, its window manager with it.
kill -TERM "$cpid" 2>/dev/null
for _ in $(seq 300); do kill -0 "$spid" 2>/dev/null || break; sleep 0.1; done
if ! kill -0 "$spid" 2>/dev/null && ! pgrep -u "$user" -x openbox >/dev/null; then
  ok "the session ended with the client"
else
  fail "the session outlived the client"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "the installation keeps the candidate out"
