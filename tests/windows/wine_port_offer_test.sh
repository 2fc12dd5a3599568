#!/usr/bin/env bash
# Pelmora for Windows (build/windows) under Wine finding the meters itself, as a classroom PC
# with USB adapters has them: meter-sim's meters behind COM4 and COM17 of a prefix of its own
# (HKLM\Software\Wine\Ports), and SERIALCOMM holding what an adapter's driver would write there:
# those two and a COM9 with no device behind it. One user's session with the real main window
# (pelmora-run-driver.exe --accept-offers): the port prompts come filled with 4 and 17, saying
# where meters were found, Enter twice opens both, and both values, the power and the energy
# appear. Above 15, a number opens only when the port exists: so 17 also shows that the
# catalogue is read through.
#
#   wine_port_offer_test.sh WINDOWS_BUILD METER_SIM
#
# Exits 77 (skipped) when Wine or the Windows build is missing (wine_test_lib.sh).
set -euo pipefail

windows_build=$1 meter_sim=$2
dist=$windows_build/dist
driver_exe=$windows_build/tools/soak-driver/pelmora-run-driver.exe

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
need_built "scripts/test builds the windows preset and its dist folder" "$dist/Pelmora.exe" "$driver_exe"

wine_scratch
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
sim_pid=
# shellcheck disable=SC2317 # run at exit by wine_test_lib.sh
on_exit() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}

# meter-sim numbers its links up to 15: COM17 of the prefix leads to the link of its meter 2.
wine_boot
wine_port COM4 "$work/ports/COM4"
wine_port COM17 "$work/ports/COM2"
wineserver -w

# SERIALCOMM lives in the volatile part of the registry, and Wine fills it with its own ports
# whenever its server starts: the server is kept running from here on, so that what the test
# writes is what the program reads.
# Wine's own entries are awaited first, so that none comes in after the test's.
wineserver -p >"$work/wineserver.log" 2>&1 # its stderr, not the test's: it outlives the checks
for _ in $(seq 50); do
  wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' 2>/dev/null | grep -q COM17 && break
  sleep 0.2
done
# The key stays (a volatile key's children must be volatile too, which reg.exe cannot make);
# its values go.
wine reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /va /f >/dev/null 2>&1 || true
for entry in 'VCP0 COM4' 'VCP1 COM17' 'VCP2 COM9'; do
  read -r device port <<<"$entry"
  wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\$device" /d "$port" /f >/dev/null 2>&1 ||
    true # counted below
done
listed=$(wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' 2>/dev/null | tr -d '\r' | grep -c 'REG_SZ' || true)
if [ "$listed" = 3 ]; then
  pass "COM4 and COM17 on meter-sim's links, SERIALCOMM holding COM4, COM17 and COM9"
else
  wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' 2>&1 | tr -d '\r'
  fail "SERIALCOMM holds $listed entries, not the 3 written"
fi

# The program where the installer puts it: only a library under Program Files is registered
# for the whole machine, which Wine (running programs elevated, reading no user's classes) needs.
app="$WINEPREFIX/drive_c/Program Files/Pelmora"
mkdir -p "$work/ports" "$app" "$work/out"
"$meter_sim" --port-dir "$work/ports" --meter 4 --function DCV --constant 5.02 \
  --meter 2 --function DmA --constant 251.3 >"$work/meter-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$work/ports/COM4" ] && [ -e "$work/ports/COM2" ] && break
  sleep 0.1
done

program_folder "$app" "$dist" "$windows_build" "$driver_exe"

if "${run_windows[@]}" "$app/pelmora-run-driver.exe" --accept-offers "$(winepath -w "$work/out")" 2 \
  >"$work/driver.out" 2>"$work/driver.err"; then
  pass "the session: $(tr -d '\r' <"$work/driver.out" | grep -v '^port prompt:' | tr '\n' ' ')"
else
  tr -d '\r' <"$work/driver.out"
  tr -d '\r' <"$work/driver.err" | grep -v '^[0-9a-f]*:\(fixme\|err\):' | tail -20
  fail "the session on COM4 and COM17"
fi
out=$(tr -d '\r' <"$work/driver.out")

# Meter 1's prompt offers the first meter found, meter 2's the other; both name exactly the two
# ports that carry meters, not COM9.
prompts=$(sed -n 's/^port prompt: //p' <<<"$out")
check "the prompts came filled with 4 and 17" test "$(cut -f1 <<<"$prompts" | tr '\n' ' ')" = "4 17 "
found_line=$(head -1 <<<"$prompts" | cut -f2)
check "the prompts name the meters on COM4 and COM17 alone: $found_line" \
  grep -q '^メーターが見つかったポート: COM4 (VCP0), COM17 (VCP1)$' <<<"$found_line"
check "meter 1 shows COM4's 5.02 V" grep -q '^txtValue1: .*5\.02' <<<"$out"
check "meter 2 shows COM17's 251.3 mA" grep -q '^txtValue2: .*251\.3' <<<"$out"

finish
