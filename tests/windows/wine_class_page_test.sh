#!/usr/bin/env bash
# The class page 「クラスに表示」 of Pelmora for Windows (build/windows) under Wine, in a prefix of its
# own, reached from the Linux side as a student's browser reaches it:
#  - pelmora-class-page-driver.exe (the program headless, read from standard input) on two
#    meter-sim meters as COM1 and COM2, sharing on the loopback: the page at its address (200,
#    the page's HTML), a wrong code and no code (404), and over the WebSocket the snapshot and an
#    update whose readings are the main window's;
#  - the driver ends when told to on its standard input;
#  - Pelmora.exe --class-page shares from the start: its log names the address and the port,
#    where a request without the code finds nothing (404).
#
#   wine_class_page_test.sh WINDOWS_BUILD METER_SIM CLASS_PAGE_FOLLOW_PY
#
# Exits 77 (skipped) when Wine or the Windows build is missing (wine_test_lib.sh).
set -euo pipefail

windows_build=$1 meter_sim=$2 follow=$3
dist=$windows_build/dist
driver_exe=$windows_build/tools/class-page-driver/pelmora-class-page-driver.exe

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
command -v curl >/dev/null || skip "curl is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"
need_built "scripts/test builds the windows preset and its dist folder" "$dist/Pelmora.exe" "$driver_exe"

wine_scratch
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
sim_pid='' driver_pid='' program_pid=''
# shellcheck disable=SC2317 # run at exit by wine_test_lib.sh
on_exit() {
  exec 3>&- 2>/dev/null || true
  for pid in $driver_pid $program_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
# Wine's own lines left out of what is shown of a program's output.
show() { tr -d '\r' <"$1" | grep -v '^[0-9a-f]*:\(fixme\|err\|warn\):' | tail -20; }
stop_here() {
  local f
  for f in "$work"/*.out "$work"/*.err "$work"/meter-sim.log; do
    [ -f "$f" ] && { echo "--- $(basename "$f")"; show "$f"; }
  done
  finish
}

mkdir -p "$work/ports" "$work/saved"
"$meter_sim" --port-dir "$work/ports" --meter 1 --function DCV --constant 5.02 \
  --meter 2 --function DmA --constant 251.3 >"$work/meter-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$work/ports/COM1" ] && [ -e "$work/ports/COM2" ] && break
  sleep 0.1
done
[ -e "$work/ports/COM2" ] || { fail "meter-sim did not start"; stop_here; }

wine_boot
for n in 1 2; do
  wine_port "COM$n" "$work/ports/COM$n"
done
wineserver -w
pass "fresh Wine prefix with COM1 and COM2 on meter-sim's meters"

# Where the installer puts the program: only there is quorvel.dll registered for the whole
# machine, which Wine (reading no user's classes) needs.
app="$WINEPREFIX/drive_c/Program Files/Pelmora"
program_folder "$app" "$dist" "$windows_build" "$driver_exe"

# --- the driver: its commands through a pipe held open here ---
mkfifo "$work/driver.in"
"${run_windows[@]}" "$app/pelmora-class-page-driver.exe" "$(winepath -w "$work/saved")" \
  <"$work/driver.in" >"$work/driver.out" 2>"$work/driver.err" &
driver_pid=$!
exec 3>"$work/driver.in"

# said WORD SECONDS: the rest of the driver's first line starting with WORD, once it is there.
said() {
  local _ line
  for _ in $(seq $(($2 * 10))); do
    line=$(tr -d '\r' <"$work/driver.out" | grep -m1 "^$1 " || true)
    [ -n "$line" ] && { echo "${line#"$1" }"; return 0; }
    kill -0 "$driver_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

address=$(said ready 180) || { fail "the driver did not share the class page"; stop_here; }
if [[ $address =~ ^http://127\.0\.0\.1:([0-9]+)/([A-Z0-9]{6})/$ ]]; then
  port=${BASH_REMATCH[1]} code=${BASH_REMATCH[2]}
  pass "the driver shares the class page at $address"
else
  fail "not the address of a page on the loopback: '$address'"
  stop_here
fi

status=$(curl -s -o "$work/page.html" -w '%{http_code} %{content_type}' "$address" || true)
if [[ $status == "200 text/html"* ]] && grep -q '<title>Pelmora 測定のようす</title>' "$work/page.html"; then
  pass "the page: $status, $(wc -c <"$work/page.html") bytes of its HTML"
else
  fail "the page: '$status'"
fi
# Another code of the same form: the first character changed.
other=$([ "${code:0:1}" = A ] && echo B || echo A)${code:1}
for path in "/$other/" "/" "/$other/live"; do
  status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port$path" || true)
  check "GET $path: 404 (was $status)" test "$status" = 404
done

if python3 "$follow" "$address" 30 >"$work/follow.out" 2>"$work/follow.err"; then
  pass "the WebSocket: the snapshot and an update"
else
  cat "$work/follow.out" "$work/follow.err"
  fail "the WebSocket"
fi
echo values >&3
window=$(said values 30 || true)
compare='
import json, sys
window = json.loads(sys.argv[1])
update = next(json.loads(l.split(" ", 1)[1]) for l in open(sys.argv[2]) if l.startswith("update "))
meters = update["live"]["meters"]
page = {"name1": meters[0]["name"], "value1": meters[0]["value"], "unit1": meters[0]["unit"],
        "name2": meters[1]["name"], "value2": meters[1]["value"], "unit2": meters[1]["unit"],
        "power": update["live"]["power"]}
shown = {k: window[k] for k in page}
print(json.dumps(page, ensure_ascii=False))
sys.exit(0 if page == shown and page["value1"] and page["power"] else 1)'
if [ -n "$window" ] && page=$(python3 -c "$compare" "$window" "$work/follow.out" 2>&1); then
  pass "the update shows what the main window shows: $page"
else
  fail "the update differs from the main window: page ${page:-?}, window '$window'"
fi

echo quit >&3
exec 3>&-
ended=1
for _ in $(seq 300); do
  kill -0 "$driver_pid" 2>/dev/null || { ended=0; break; }
  sleep 0.1
done
if [ "$ended" -eq 0 ] && wait "$driver_pid"; then
  pass "the driver ended when told to on its standard input"
else
  fail "the driver did not end on 'quit'"
fi
driver_pid=''

# --- Pelmora.exe --class-page ---
"${run_windows[@]}" "$app/Pelmora.exe" --class-page >"$work/program.out" 2>&1 &
program_pid=$!
shared=''
for _ in $(seq 1200); do
  log=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Pelmora/pelmora.log' 2>/dev/null | head -n 1 || true)
  [ -n "$log" ] && shared=$(tr -d '\r' <"$log" | grep -o 'class page: shared on [0-9.]* port [0-9]*' | tail -n 1 || true)
  [ -n "$shared" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ $shared =~ shared\ on\ ([0-9.]+)\ port\ ([0-9]+) ]]; then
  url="http://${BASH_REMATCH[1]}:${BASH_REMATCH[2]}/"
  pass "Pelmora.exe --class-page: $shared"
  status=$(curl -s -o /dev/null -w '%{http_code}' "$url" || true)
  check "Pelmora.exe's class page without the code: 404 (was $status)" test "$status" = 404
else
  fail "Pelmora.exe --class-page did not share the class page within 2 minutes"
  [ -n "${log:-}" ] && tr -d '\r' <"$log" | tail -20
fi

finish
