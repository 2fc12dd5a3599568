#!/usr/bin/env bash
# One copy at a time, with Pelmora for Windows (build/windows) under Wine, in a prefix of its
# own, on the windows platform on one Xvfb display:
#  - a second start of Pelmora.exe while a copy runs ends by itself with status 0, the first
#    copy stays, is asked to come to the front, and one main window is left on the display;
#  - a copy ended with TerminateProcess (taskkill /F) leaves its lock file in
#    %LOCALAPPDATA%\Pelmora behind, and the next start runs all the same and answers the start
#    after it.
# Wine shows the lock, the pipe and the exit; it does not show Windows' foreground lock (whether
# the first copy's window really comes in front of the program the user is in).
#
#   wine_second_start_test.sh WINDOWS_BUILD
#
# Exits 77 (skipped) when Wine, Xvfb or the Windows build is missing (wine_test_lib.sh).
set -euo pipefail

windows_build=$1
dist=$windows_build/dist

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (xvfb)"
command -v xwininfo >/dev/null || skip "xwininfo is not installed (x11-utils)"
need_built "scripts/test builds the windows preset and its dist folder" "$dist/Pelmora.exe"
# Every copy on the same display, as on one desktop.
if [ -z "${PELMORA_ON_XVFB:-}" ]; then
  PELMORA_ON_XVFB=1 exec xvfb-run -a bash "$0" "$@"
fi

wine_scratch
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
first='' next=''
# shellcheck disable=SC2317 # run at exit by wine_test_lib.sh
on_exit() {
  for pid in $first $next; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

wine_boot
wineserver -w
# The program where the installer puts it: only there is its component registered for the whole
# machine, which Wine (running programs elevated, reading no user's classes) needs; elsewhere the
# first copy would stand behind a box saying that the component is missing.
app="$WINEPREFIX/drive_c/Program Files/Pelmora"
mkdir -p "$app"
cp -r "$dist/." "$app/"
pass "fresh Wine prefix"

state() { find "$WINEPREFIX/drive_c/users" -path "*/AppData/Local/Pelmora/$1" 2>/dev/null | head -n 1; }
requests() {
  local log
  log=$(state pelmora.log)
  if [ -n "$log" ]; then
    tr -d '\r' <"$log" | grep -c 'A second start asked this copy to come to the front' || true
  else
    echo 0
  fi
}
# wait_requests N: up to five seconds for the log to hold N requests (the running copy answers
# the second start first and writes its log line after).
wait_requests() {
  local _
  for _ in $(seq 50); do
    [ "$(requests)" -ge "$1" ] && return 0
    sleep 0.1
  done
}
# The shown top-level windows titled Pelmora (the main window; the title splash while it is up).
shown_windows() {
  local id count=0
  for id in $(xwininfo -root -tree | awk '/"Pelmora"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && count=$((count + 1))
  done
  echo "$count"
}
stop_here() {
  local f
  for f in "$work"/*.out; do
    echo "--- $(basename "$f")"
    tr -d '\r' <"$f" | grep -v '^[0-9a-f]*:\(fixme\|err\|warn\):' | tail -20
  done
  [ -n "$(state pelmora.log)" ] && { echo "--- pelmora.log"; tr -d '\r' <"$(state pelmora.log)"; }
  finish
}

# start NAME: Pelmora.exe in the background ($started) until the lock file is there and its
# one main window is shown (past the title splash).
start() {
  wine "$app/Pelmora.exe" >"$work/$1.out" 2>&1 &
  started=$!
  for _ in $(seq 1200); do
    [ -n "$(state pelmora.lock)" ] && [ "$(shown_windows)" -eq 1 ] && sleep 4 &&
      [ "$(shown_windows)" -eq 1 ] && return 0
    kill -0 "$started" 2>/dev/null || { fail "$1 ended at start"; stop_here; }
    sleep 0.1
  done
  fail "$1 did not show its main window within 2 minutes"
  stop_here
}

# second_start NAME: Pelmora.exe while a copy runs; passes when it ends by itself with status 0.
second_start() {
  local status=0
  timeout 120 wine "$app/Pelmora.exe" >"$work/$1.out" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then pass "$1 ended by itself with status 0"; else fail "$1 ended with status $status"; fi
}

start first
first=$started
second_start "the second start"
check "the first copy stays" kill -0 "$first"
wait_requests 1
check "the first copy was asked once to come to the front" test "$(requests)" -eq 1
check "the second start wrote nothing into the running copy's log" \
  test "$(tr -d '\r' <"$(state pelmora.log)" | grep -c 'already running')" -eq 0
check "one main window on the display" test "$(shown_windows)" -eq 1

# Ended from outside as the task manager ends a program: no clean-up of its own.
wine taskkill /F /IM Pelmora.exe >"$work/taskkill.out" 2>&1 || true
wait "$first" 2>/dev/null || true
first=''
check "the lock file is left behind" test -n "$(state pelmora.lock)"
start "the start after TerminateProcess"
next=$started
second_start "the start after it"
check "the copy after TerminateProcess stays" kill -0 "$next"
wait_requests 2
check "and was asked to come to the front" test "$(requests)" -eq 2
check "one main window on the display" test "$(shown_windows)" -eq 1

finish
