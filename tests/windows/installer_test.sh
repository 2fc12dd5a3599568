#!/usr/bin/env bash
# shellcheck disable=SC2317 # functions run through check (wine_test_lib.sh) look unused
# The Windows setup program under Wine, in a fresh prefix: silent install, what it leaves
# (files, shortcuts, the uninstall entry, the component's registration), the component created
# by its identifier with no other step, the installed program, installing again over itself,
# silent uninstall (nothing of Pelmora left, a CSV on the desktop kept), and a component that
# cannot be registered (setup fails and leaves nothing behind). The prefix starts with a stale
# per-user registration of the administrator: after setup only the machine's classes hold the
# component, after the uninstall neither hive does. The installed quorvel.dll needs no DLL
# beside it. Wine's netsh does nothing: a recorder stands in for it, so the firewall rule of the
# class page is judged by the commands setup gives (private and domain networks only, removed
# by the uninstaller). The setup installed is made again from WINDOWS_BUILD's dist, signed with a
# throw-away certificate that every program of ours in it must carry.
#   installer_test.sh SETUP_EXE PACKAGE_SCRIPT WINDOWS_BUILD METER_SIM
# The installed program reads two meter-sim meters on COM1 and COM2 through
# pelmora-run-driver.exe of WINDOWS_BUILD, run from the installed folder for that check only, so
# that it uses the installed Qt and the component the setup registered. Exit 77 (skipped)
# without Wine or without the setup program (wine_test_lib.sh).
set -uo pipefail

setup=$1
package_script=$2
windows_build=$3
meter_sim=$4
driver_exe=$windows_build/tools/soak-driver/pelmora-run-driver.exe

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
need_built "scripts/test makes it with scripts/windows-package" "$setup"
need_built "scripts/test builds the windows preset" "$driver_exe"

wine_scratch

# The setup installed here is the real one signed with a throw-away certificate, as a school's
# would be: every program of ours in it, its uninstaller and the setup itself must carry that
# signature, and signing must leave the setup one that installs.
if command -v osslsigncode >/dev/null && command -v openssl >/dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
    -days 2 -subj "/CN=Pelmora Test School" -addext keyUsage=digitalSignature \
    -addext extendedKeyUsage=codeSigning >/dev/null 2>&1
  openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signing.p12" \
    -passout pass:
  signed_out=$work/signed
  mkdir -p "$signed_out"
  if ! setup=$(PELMORA_SIGN_PFX=$work/signing.p12 PELMORA_SIGN_PASSWORD='' \
      "$package_script" "$windows_build/dist" "$signed_out" | tail -n 1); then
    echo "FAIL: the signed setup could not be made"
    exit 1
  fi
  signed_by_test_certificate() {
    local f
    for f in "$@"; do
      osslsigncode verify -CAfile "$work/cert.pem" -in "$f" >/dev/null 2>&1 || {
        echo "not signed: $f"
        return 1
      }
    done
  }
  unsigned() { ! osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >/dev/null 2>&1; }
  mapfile -t ours < <(find "$signed_out/setup/stage" -maxdepth 1 -type f \
    \( -name '*.exe' -o -name quorvel.dll \))
  check "the setup carries the test certificate's signature" signed_by_test_certificate "$setup"
  check "the uninstaller carries it" signed_by_test_certificate "$signed_out/setup/uninstall.exe"
  check "Pelmora.exe, quorvel.dll and the tools carry it (${#ours[@]} files)" \
    signed_by_test_certificate "$signed_out/setup/stage/Pelmora.exe" \
    "$signed_out/setup/stage/quorvel.dll" "${ours[@]}"
  check "Qt's libraries stay as their makers shipped them" \
    unsigned "$signed_out/setup/stage/Qt6Core.dll"
else
  skip "osslsigncode and openssl sign the setup (scripts/test installs them)"
fi

export WINEDLLOVERRIDES="winemenubuilder.exe=d;netsh.exe=n"
# Wine links the user's Desktop and Documents to $HOME: keep them inside the test's folder.
export HOME=$work/home
mkdir -p "$HOME"
sim_pid=
on_exit() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; fi
}

absent() { [ ! -e "$1" ]; }
reg_has() { wine reg query "$1" >/dev/null 2>&1; }
reg_lacks() { ! reg_has "$1"; }

wineboot -i >/dev/null 2>&1
netsh_log=$work/netsh.log
x86_64-w64-mingw32-gcc -municode -O1 -o "$WINEPREFIX/drive_c/windows/system32/netsh.exe" \
  "$(dirname "$0")/command_recorder.c" || { echo "cannot build the netsh recorder"; exit 1; }
PELMORA_RECORD=$(winepath -w "$netsh_log")
export PELMORA_RECORD
# COMn of the prefix leads to meter-sim's link for port n.
for n in 1 2; do
  wine_port "COM$n" "$work/ports/COM$n"
done
# The installing administrator registered the component for themselves in an earlier run, from
# a folder that is gone: a per-user registration that would hide the machine's.
stale_clsid='{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}'
user_classes='HKCU\Software\Classes'
machine_classes='HKLM\Software\Classes'
wine reg add "$user_classes\\Quorvel.FtClass1\\Clsid" /ve /d "$stale_clsid" /f >/dev/null 2>&1
wine reg add "$user_classes\\CLSID\\$stale_clsid\\InprocServer32" /ve /d 'C:\old\quorvel.dll' \
  /f >/dev/null 2>&1
wineserver -w

drive=$WINEPREFIX/drive_c
install_dir="$drive/Program Files/Pelmora"
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelmora.lnk"
desktop="$drive/users/Public/Desktop"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmora'

install() { wine "$setup" /S; local rc=$?; wineserver -w; return "$rc"; }

check "silent install exits 0" install
check "program installed" test -f "$install_dir/Pelmora.exe"
check "component installed" test -f "$install_dir/quorvel.dll"
# Other COM clients load the installed file from wherever they run: it needs the system alone.
check "installed component needs no DLL beside it" \
  cmake -DLIBRARY="$install_dir/quorvel.dll" -DOBJDUMP=x86_64-w64-mingw32-objdump \
  -P "$(dirname "$0")/check_pe_component.cmake"
check "Qt platform plugin installed" test -f "$install_dir/platforms/qwindows.dll"
check "SQLite driver of the library of runs installed" test -f "$install_dir/sqldrivers/qsqlite.dll"
check "guides installed" test -f "$install_dir/docs/guide.ja.html"
check "uninstaller installed" test -f "$install_dir/uninstall.exe"
check "Start-menu entry" test -f "$start_menu"
check "desktop shortcut" test -f "$desktop/Pelmora.lnk"
check "Apps & features entry" reg_has "$uninstall_key"
check "component identifier registered" reg_has 'HKCR\Quorvel.FtClass1'
clsid=$(wine reg query 'HKCR\Quorvel.FtClass1\Clsid' /ve 2>/dev/null | grep -o '{[0-9A-Fa-f-]*}' | head -n 1)
check "component class registered ($clsid)" reg_has "HKCR\\CLSID\\${clsid:-none}"
check "component registered for the machine" reg_has "$machine_classes\\CLSID\\$stale_clsid\\InprocServer32"
check "the administrator's stale per-user registration removed" \
  reg_lacks "$user_classes\\CLSID\\$stale_clsid"

decoded=$(echo "10 28 35 4D 5B 61 7F 82 97 A0 B0 C0 D4 E0" | wine "$install_dir/quorvel-decode.exe" 2>&1 | tr -d '\r')
check "component created by its identifier decodes a frame ($decoded)" \
  test "$decoded" = 'DCV,-1.234E+0\r\n'

# The driver and a headless platform plugin go beside the installed program for this check
# and leave again before the uninstaller runs, so that it finds only what setup installed.
installed_program_reads_meters() {
  local qt_prefix rc n
  mkdir -p "$work/ports" "$work/out"
  "$meter_sim" --port-dir "$work/ports" --meter 1 --function DCV --constant 5.02 \
    --meter 2 --function DmA --constant 251.3 >"$work/meter-sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do
    n=$(find "$work/ports" -maxdepth 1 -name 'COM*' | wc -l)
    [ "$n" -ge 2 ] && break
    sleep 0.1
  done
  cp "$driver_exe" "$install_dir/"
  qt_prefix=$(sed -n 's/^PELMORA_WINDOWS_QT_PREFIX:[A-Z]*=//p' "$windows_build/CMakeCache.txt")
  local run=(wine "$install_dir/pelmora-run-driver.exe")
  if [ -f "$qt_prefix/plugins/platforms/qoffscreen.dll" ]; then
    cp "$qt_prefix/plugins/platforms/qoffscreen.dll" "$install_dir/platforms/"
    export QT_QPA_PLATFORM=offscreen
  else
    run=(xvfb-run -a "${run[@]}")
  fi
  "${run[@]}" "$(winepath -w "$work/out")" 2 >"$work/driver.out" 2>"$work/driver.err"
  rc=$?
  tr -d '\r' <"$work/driver.out"
  [ "$rc" -eq 0 ] || tr -d '\r' <"$work/driver.err" | grep -v ':fixme:' | tail -10
  unset QT_QPA_PLATFORM
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=
  wineserver -w
  rm -f "$install_dir/pelmora-run-driver.exe" "$install_dir/platforms/qoffscreen.dll"
  return "$rc"
}
check "installed program reads two meters" installed_program_reads_meters

check "installing again over the installation exits 0" install
check "still installed after the second install" test -f "$install_dir/Pelmora.exe"
check "component still registered after the second install" reg_has 'HKCR\Quorvel.FtClass1'

# Each install removes the rule of its name, then adds it for the installed program on private
# and domain networks.
firewall_rule_added_twice() {
  local adds rule
  adds=$(grep -c 'advfirewall firewall add rule name="Pelmora" ' "$netsh_log")
  rule=$(grep 'advfirewall firewall add rule' "$netsh_log" | tail -n 1)
  [ "$adds" -eq 2 ] &&
    grep -qF 'dir=in action=allow program="C:\Program Files\Pelmora\Pelmora.exe" protocol=TCP profile=private,domain enable=yes' <<<"$rule" &&
    ! grep -qi public "$netsh_log" || { cat "$netsh_log"; return 1; }
}
check "firewall rule for the class page, private and domain networks only" firewall_rule_added_twice

# What the teacher made stays: a result on the desktop, a file of theirs in the folder.
printf 'x\r\n' >"$desktop/Sample_2026121310305.csv"
printf 'mine\r\n' >"$install_dir/notes.txt"
wine "$install_dir/uninstall.exe" /S
wineserver -w # the uninstaller runs on from a copy of itself in the temporary folder
check "program removed" absent "$install_dir/Pelmora.exe"
check "no Pelmora file left" test -z "$(find "$install_dir" -type f ! -name notes.txt 2>/dev/null)"
check "user's file in the folder kept" test -f "$install_dir/notes.txt"
check "Start-menu entry removed" absent "$start_menu"
check "desktop shortcut removed" absent "$desktop/Pelmora.lnk"
check "CSV on the desktop kept" test -f "$desktop/Sample_2026121310305.csv"
check "Apps & features entry removed" reg_lacks "$uninstall_key"
check "component identifier unregistered" reg_lacks 'HKCR\Quorvel.FtClass1'
check "component class unregistered" reg_lacks "HKCR\\CLSID\\${clsid:-none}"
class_in_no_hive() {
  reg_lacks "$machine_classes\\CLSID\\$stale_clsid" && reg_lacks "$user_classes\\CLSID\\$stale_clsid" &&
    reg_lacks "$user_classes\\Quorvel.FtClass1"
}
check "neither hive has the class" class_in_no_hive
firewall_rule_removed_last() {
  tail -n 1 "$netsh_log" | grep -q 'advfirewall firewall delete rule name="Pelmora"$'
}
check "firewall rule removed by the uninstaller" firewall_rule_removed_last

rm -f "$install_dir/notes.txt"
rmdir "$install_dir" 2>/dev/null

# A component that cannot register: setup says so (exit 3) and undoes everything.
broken=$work/broken
mkdir -p "$broken/dist"
cp "$install_dir/../../Windows/notepad.exe" "$broken/dist/Pelmora.exe" 2>/dev/null ||
  printf 'MZ' >"$broken/dist/Pelmora.exe"
printf 'not a library' >"$broken/dist/quorvel.dll"
broken_setup=$("$package_script" "$broken/dist" "$broken" | tail -n 1)
wine "$broken_setup" /S
rc=$?
wineserver -w
check "failed registration makes setup fail with 3 (got $rc)" test "$rc" -eq 3
check "failed registration leaves no folder" absent "$install_dir"
check "failed registration leaves no entry" reg_lacks "$uninstall_key"
check "failed registration leaves no shortcut" absent "$desktop/Pelmora.lnk"

finish
