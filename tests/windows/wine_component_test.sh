#!/usr/bin/env bash
# quorvel.dll from the Windows cross build, under Wine in a prefix of its own: registration by
# regsvr32, what a COM client sees of the file and of its objects (quorvel-probe.exe against
# EXPECTED_PROBE), creation by "Quorvel.FtClass1" with late-bound calls from
# quorvel-decode.exe matching the Linux build line for line, and unregistration.
#
#   wine_component_test.sh WINDOWS_BUILD LINUX_DECODE LINUX_REGSVR LINUX_LIBRARY FRAMES EXPECTED_PROBE
#
# Exits 77 (skipped) when Wine or the Windows build is missing (wine_test_lib.sh).
set -euo pipefail

windows_build=$1 linux_decode=$2 linux_regsvr=$3 linux_library=$4 frames=$5 expected_probe=$6
dll=$windows_build/decoder/component/quorvel.dll
decode_exe=$windows_build/tools/quorvel-decode/quorvel-decode.exe
probe_exe=$windows_build/tools/quorvel-probe/quorvel-probe.exe
clsid='{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}'
typelib='{AFE594B2-D481-4ABA-BAD7-2C2CD1407478}'
iid='{A76BEE06-B2CD-4568-8433-435160C50016}'

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
need_built "cmake --preset mingw64 && cmake --build --preset mingw64" "$dll" "$decode_exe" "$probe_exe"

wine_scratch
export WINEARCH=win64
# No Mono or Gecko installers in a fresh prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# Runs a Windows program; its CR LF line ends become LF.
win() {
  wine "$@" 2>"$work/wine.err" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# Prints a registry key with its values; fails when it is not there.
registry_has() {
  wine reg query "$1" 2>/dev/null | tr -d '\r'
}

wine_boot
pass "fresh Wine prefix"

# The frame table without its comment lines and trailing comments.
sed -e '/^#/d' -e 's/ *#.*//' "$frames" >"$work/frames.txt"

# --- registration ---
if out=$(win regsvr32 "$dll"); then pass "regsvr32: $out"; else fail "regsvr32 quorvel.dll: $out"; fi
inproc=$(registry_has "HKCR\\CLSID\\$clsid\\InprocServer32")
grep -q 'ThreadingModel *REG_SZ *Apartment' <<<"$inproc" || fail "no apartment threading model: $inproc"
grep -qi 'quorvel\.dll' <<<"$inproc" || fail "InprocServer32 does not name quorvel.dll: $inproc"
registry_has "HKCR\\Quorvel.FtClass1\\Clsid" | grep -q "$clsid" || fail "ProgID does not lead to the class"
registry_has "HKCR\\TypeLib\\$typelib\\1.0\\409\\win64" | grep -qi 'quorvel\.dll' ||
  fail "type library not registered"
registry_has "HKCR\\Interface\\$iid\\TypeLib" | grep -q "$typelib" || fail "interface not registered"
[ "$failures" -eq 0 ] && pass "registry entries"

# --- type library, resources, version information, both ways of calling ---
if win "$probe_exe" "$dll" >"$work/probe.txt" &&
  diff -u "$expected_probe" "$work/probe.txt"; then
  pass "type library, resources, version information and calls as expected"
else
  fail "quorvel-probe differs from $expected_probe"
fi

# --- the same frames through the Linux component and through the Windows one ---
export PELMORA_REGISTRY=$work/linux-registry
"$linux_regsvr" "$linux_library" >/dev/null
for args in "" "--lower-bound 1"; do
  set +e
  # shellcheck disable=SC2086
  "$linux_decode" $args <"$work/frames.txt" >"$work/linux.out" 2>"$work/linux.err"
  linux_rc=$?
  # shellcheck disable=SC2086
  win "$decode_exe" $args <"$work/frames.txt" >"$work/windows.out"
  windows_rc=$?
  set -e
  tr -d '\r' <"$work/wine.err" >"$work/windows.err"
  label="quorvel-decode ${args:-(lower bound 0)}"
  if [ "$linux_rc" -ne "$windows_rc" ]; then
    fail "$label: exit $windows_rc on Windows, $linux_rc on Linux"
    cat "$work/windows.err"
  elif ! diff -u "$work/linux.out" "$work/windows.out"; then
    fail "$label: standard output differs (Linux ---, Windows +++)"
  elif ! diff -u "$work/linux.err" "$work/windows.err"; then
    fail "$label: standard error differs (Linux ---, Windows +++)"
  else
    pass "$label: $(wc -l <"$work/windows.out") lines as on Linux, exit $windows_rc"
  fi
done
if ! grep -q 'error: subscript out of range' "$work/windows.out" ||
  ! grep -q 'error: overflow' "$work/windows.out"; then
  fail "the table no longer exercises both failures"
fi

# --- unregistration ---
if out=$(win regsvr32 /u "$dll"); then pass "regsvr32 /u: $out"; else fail "regsvr32 /u: $out"; fi
for key in "HKCR\\CLSID\\$clsid" "HKCR\\Quorvel.FtClass1" "HKCR\\TypeLib\\$typelib" "HKCR\\Interface\\$iid"; do
  if registry_has "$key" >/dev/null; then fail "$key left behind"; fi
done
set +e
win "$decode_exe" <"$work/frames.txt" >"$work/after.out"
after_rc=$?
set -e
after_err=$(tr -d '\r' <"$work/wine.err")
if [ "$after_rc" -eq 2 ] && [ ! -s "$work/after.out" ] &&
  grep -q '^quorvel-decode: cannot create Quorvel.FtClass1: ' <<<"$after_err"; then
  pass "creation fails after unregistration: $after_err"
else
  fail "creation after unregistration: exit $after_rc, $after_err"
fi
if out=$(win regsvr32 /u "$dll"); then pass "second regsvr32 /u"; else fail "second regsvr32 /u: $out"; fi

finish
