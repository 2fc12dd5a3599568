#!/usr/bin/env bash
# Pelmora for Windows (build/windows) under Wine, in a prefix of its own, on meters of meter-sim
# linked as COM1 to COM4 of that prefix:
#  - the Windows serial control's tests (win32_serial_tests.exe) on a streaming port, a port
#    that vanishes and comes back a second later, one that stays away ten seconds, and a port
#    with nothing behind it;
#  - one user's session with the real main window (pelmora-run-driver.exe beside Pelmora.exe in
#    a copy of the dist folder under the prefix's Program Files): first start registers
#    quorvel.dll (in the machine's classes, as Wine reads no per-user classes and runs programs
#    elevated), the port prompts are answered
#    1 and 2, both values, the power and the energy appear, a 5-second run is saved; the same
#    session of the Linux build on the same meters must show the same and save the same bytes.
#
#   wine_program_test.sh WINDOWS_BUILD METER_SIM LINUX_RUN_DRIVER
#
# Exits 77 (skipped) when Wine or the Windows build is missing (wine_test_lib.sh).
set -euo pipefail

windows_build=$1 meter_sim=$2 linux_driver=$3
dist=$windows_build/dist
driver_exe=$windows_build/tools/soak-driver/pelmora-run-driver.exe
runs_driver_exe=$windows_build/tools/soak-driver/pelmora-runs-driver.exe
linux_runs_driver=$(dirname "$linux_driver")/pelmora-runs-driver
serial_tests=$windows_build/tests/serial/win32_serial_tests.exe

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
need_built "scripts/test builds the windows preset and its dist folder" "$dist/Pelmora.exe" "$driver_exe" \
  "$runs_driver_exe"

wine_scratch
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
sim_pid=
stop_meters() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=
}
# shellcheck disable=SC2317 # run at exit by wine_test_lib.sh
on_exit() {
  stop_meters
}

# meter-sim with the given meters, links in $work/ports; waits until every link is there.
start_meters() {
  stop_meters
  rm -rf "$work/ports"
  mkdir -p "$work/ports"
  "$meter_sim" --port-dir "$work/ports" "$@" >"$work/meter-sim.log" 2>&1 &
  sim_pid=$!
  local want n
  want=$(grep -o -- '--meter' <<<"$*" | wc -l)
  for _ in $(seq 50); do
    n=$(find "$work/ports" -maxdepth 1 -name 'COM*' | wc -l)
    [ "$n" -ge "$want" ] && return 0
    sleep 0.1
  done
  cat "$work/meter-sim.log"
  return 1
}

# Wine reads its COM ports from the registry when it starts: COMn leads to the link meter-sim
# keeps for port n (a link to a link, so a meter that is plugged in again is found again).
wine_boot
for n in 1 2 3 4; do
  wine_port "COM$n" "$work/ports/COM$n"
done
wineserver -w
pass "fresh Wine prefix with COM1 to COM4 on meter-sim's links"

# The test programs run from a copy of the dist folder, with what only they need added.
# The program where the installer puts it: only a library under Program Files is registered
# for the whole machine, which Wine (running programs elevated, reading no user's classes) needs.
app="$WINEPREFIX/drive_c/Program Files/Pelmora"
mkdir -p "$app" "$work/out-windows" "$work/out-linux"
extras=("$driver_exe" "$runs_driver_exe")
[ -f "$serial_tests" ] && extras+=("$serial_tests")
program_folder "$app" "$dist" "$windows_build" "${extras[@]}"

# --- the serial control ---
if [ -f "$serial_tests" ]; then
  start_meters --meter 1 --function DCV --constant 5.02 \
               --meter 2 --function DCV --constant 1.5 --unplug-after 6 --replug-after 1 \
               --meter 4 --function DCV --constant 2.5 --unplug-after 6 --replug-after 10
  if PELMORA_TEST_STREAMING_PORT=1 PELMORA_TEST_STREAMING_VOLTS=5.02 PELMORA_TEST_VANISHING_PORT=2 \
     PELMORA_TEST_ABSENT_PORT=3 PELMORA_TEST_GONE_PORT=4 "${run_windows[@]}" "$app/win32_serial_tests.exe" \
       >"$work/serial.out" 2>"$work/serial.err"; then
    pass "serial control: $(tr -d '\r' <"$work/serial.out" | grep -E '^\[  PASSED  \]')"
  else
    tr -d '\r' <"$work/serial.out"
    tr -d '\r' <"$work/serial.err" | grep -v '^[0-9a-f]*:\(fixme\|err\):' | tail -20
    fail "serial control tests"
  fi
else
  fail "$serial_tests is not built"
fi

# --- one session, Windows and Linux on the same meters ---
start_meters --meter 1 --function DCV --constant 5.02 --meter 2 --function DmA --constant 251.3
if "${run_windows[@]}" "$app/pelmora-run-driver.exe" "$(winepath -w "$work/out-windows")" 5 >"$work/windows.out" 2>"$work/windows.err"; then
  pass "Pelmora for Windows: $(tr -d '\r' <"$work/windows.out" | tr '\n' ' ')"
else
  tr -d '\r' <"$work/windows.out"
  tr -d '\r' <"$work/windows.err" | grep -v '^[0-9a-f]*:\(fixme\|err\):' | tail -20
  fail "the session of the Windows build"
fi
# Wine's class lookups do not read the user's classes: the per-user registration of the first
# start cannot create the object there, so it is taken back and the machine's classes hold it.
if wine reg query 'HKLM\Software\Classes\Quorvel.FtClass1\Clsid' >/dev/null 2>&1 &&
  ! wine reg query 'HKCU\Software\Classes\Quorvel.FtClass1' >/dev/null 2>&1; then
  pass "first start registered quorvel.dll in the machine's classes, no per-user keys left"
else
  fail "Quorvel.FtClass1 not in HKLM\Software\Classes alone"
fi

# Nothing of Wine may still hold the meters' terminals while the Linux build reads them: a Wine
# process or the server finishing a read there takes bytes from under the Linux control, which
# then sees its reads fail.
wineserver -k 2>/dev/null || true
wineserver -w
export QT_QPA_PLATFORM=offscreen PELMORA_PORT_DIR=$work/ports PELMORA_REGISTRY=$work/linux-registry \
  XDG_STATE_HOME=$work/linux-state
if "$linux_driver" "$work/out-linux" 5 >"$work/linux.out" 2>"$work/linux.err"; then
  pass "Pelmora for Linux: $(tr '\n' ' ' <"$work/linux.out")"
else
  cat "$work/linux.out" "$work/linux.err"
  fail "the session of the Linux build"
fi
stop_meters

# The boxes show the same texts; the files have the same name and the same bytes.
if diff <(tr -d '\r' <"$work/windows.out" | grep -v '^csv:') <(grep -v '^csv:' "$work/linux.out"); then
  pass "the same values, power and energy on both"
else
  fail "the boxes differ (Windows <, Linux >)"
fi
win_csv=$(find "$work/out-windows" -name '*.csv')
linux_csv=$(find "$work/out-linux" -name '*.csv')
if [ -n "$win_csv" ] && [ -n "$linux_csv" ] && [ "$(basename "$win_csv")" = "$(basename "$linux_csv")" ] &&
  cmp "$win_csv" "$linux_csv"; then
  pass "$(basename "$win_csv"): $(wc -c <"$win_csv") bytes, the same as Linux's"
else
  [ -n "$win_csv" ] && od -c "$win_csv" | head -20
  fail "the CSV files differ: '$win_csv' and '$linux_csv'"
fi

# Each build reads both builds' files into its library of runs, as 「ファイルから追加」 does, and
# the two read the same runs.
if [ -n "$win_csv" ] && [ -n "$linux_csv" ]; then
  mkdir -p "$work/runs-windows" "$work/runs-linux"
  if "${run_windows[@]}" "$app/pelmora-runs-driver.exe" "$(winepath -w "$work/runs-windows")" \
       "$(winepath -w "$win_csv")" "$(winepath -w "$linux_csv")" >"$work/runs-windows.out" \
       2>"$work/runs-windows.err" &&
     "$linux_runs_driver" "$work/runs-linux" "$win_csv" "$linux_csv" >"$work/runs-linux.out" \
       2>"$work/runs-linux.err" &&
     [ "$(wc -l <"$work/runs-linux.out")" -eq 2 ] &&
     diff <(tr -d '\r' <"$work/runs-windows.out") "$work/runs-linux.out" >/dev/null; then
    pass "both CSV files read back into the library of runs by both builds: $(cut -d'|' -f3 <"$work/runs-linux.out" | head -1)"
  else
    cat "$work/runs-windows.out" "$work/runs-windows.err" | tr -d '\r' | grep -v '^[0-9a-f]*:\(fixme\|err\):' | tail -20
    cat "$work/runs-linux.out" "$work/runs-linux.err"
    fail "the result files did not read back the same into both builds' libraries of runs"
  fi
fi

finish
