#!/usr/bin/env bash
# What a class takes away from Pelmora for Windows (build/windows) under Wine, in a prefix of
# its own:
#  - a run cut short: pelmora-crash-driver.exe on meter-sim's meters (COM1 and COM2) starts a
#    20-second run and is ended with TerminateProcess (taskkill /F) in the middle of it; the next
#    start must offer the seconds recorded (9 to 11) and, answered Yes, save exactly those
#    seconds with the values shown at each tick;
#  - the result picture of a fixed run (pelmora-picture-driver.exe): a PNG of 2000 × 1414 and a
#    PDF whose text, read back with pdftotext, is the same as the Linux build's and as written.
#
#   wine_recovery_picture_test.sh WINDOWS_BUILD METER_SIM LINUX_PICTURE_DRIVER
#
# Exits 77 (skipped) when Wine, poppler-utils or the Windows build is missing (wine_test_lib.sh).
set -euo pipefail

windows_build=$1 meter_sim=$2 linux_picture=$3
dist=$windows_build/dist
crash_exe=$windows_build/tools/soak-driver/pelmora-crash-driver.exe
picture_exe=$windows_build/tools/soak-driver/pelmora-picture-driver.exe

# shellcheck source-path=SCRIPTDIR source=wine_test_lib.sh
source "$(dirname "$0")/wine_test_lib.sh"
need_wine
command -v pdftotext >/dev/null || skip "pdftotext is not installed (poppler-utils)"
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (xvfb)"
need_built "scripts/test builds the windows preset and its dist folder" "$dist/Pelmora.exe" \
  "$crash_exe" "$picture_exe"

wine_scratch
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml="
sim_pid='' run_pid=''
# shellcheck disable=SC2317 # run at exit by wine_test_lib.sh
on_exit() {
  for pid in $run_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Shows what the Windows side said, without Wine's own chatter.
show() {
  local f
  for f in "$@"; do
    [ -f "$work/$f" ] || continue
    echo "--- $f"
    tr -d '\r' <"$work/$f" | grep -v '^[0-9a-f]*:\(fixme\|err\|warn\):' | tail -20
  done
}

wine_boot
for n in 1 2; do
  wine_port "COM$n" "$work/ports/COM$n"
done
wineserver -w
pass "fresh Wine prefix with COM1 and COM2 on meter-sim's links"

# The program where the installer puts it: only a library under Program Files is registered
# for the whole machine, which Wine (running programs elevated, reading no user's classes) needs.
app="$WINEPREFIX/drive_c/Program Files/Pelmora"
mkdir -p "$app" "$work/ports" "$work/Desktop" "$work/picture-windows" "$work/picture-linux"
program_folder "$app" "$dist" "$windows_build" "$crash_exe" "$picture_exe"
# Wine keeps QT_* variables away from Windows programs, so each driver picks its platform itself:
# the crash driver the offscreen one, which it needs beside it.
need_built "scripts/windows-qt builds Qt's offscreen platform" "$app/platforms/qoffscreen.dll"

# --- a run cut short ---
"$meter_sim" --port-dir "$work/ports" --meter 1 --function DCV --constant 12.5 \
  --meter 2 --function DmA --constant 250 >"$work/meter-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$work/ports/COM1" ] && [ -e "$work/ports/COM2" ] && break
  sleep 0.1
done

wine "$app/pelmora-crash-driver.exe" run 20 >"$work/run.out" 2>"$work/run.err" &
run_pid=$!
ticks() { tr -d '\r' <"$work/run.out" | grep -c '^tick' || true; }
# Ended from outside as the task manager ends a program: TerminateProcess, no clean-up of its
# own. Asked for at the ninth tick: taskkill takes a moment to start under Wine.
for _ in $(seq 1200); do
  [ "$(ticks)" -ge 9 ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.05
done
if [ "$(ticks)" -lt 9 ]; then
  show run.out run.err meter-sim.log
  fail "the run did not reach its ninth tick"
  finish
fi
wine taskkill /F /IM pelmora-crash-driver.exe >"$work/taskkill.out" 2>&1 || true
wait "$run_pid" 2>/dev/null || true
run_pid=
killed_at=$(ticks)
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
sim_pid=
if [ "$killed_at" -lt 20 ]; then
  pass "ended by TerminateProcess after $killed_at ticks"
else
  show run.out run.err taskkill.out
  fail "the run was not ended in its middle ($killed_at ticks)"
fi
record=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Pelmora/unfinished-run.txt' | head -n 1)
check "the record left behind in %LOCALAPPDATA%\\Pelmora" test -n "$record"

if wine "$app/pelmora-crash-driver.exe" start "$(winepath -w "$work/Desktop")" \
  >"$work/start.out" 2>"$work/start.err"; then
  question=$(tr -d '\r' <"$work/start.out" | sed -n 's/^message: //p')
  seconds=$(sed -n 's/^前回の測定が途中で終了しました。記録された \([0-9]*\) 秒分のデータをデスクトップに保存しますか?$/\1/p' <<<"$question")
  if [ -n "$seconds" ] && [ "$seconds" -ge 9 ] && [ "$seconds" -le 11 ]; then
    pass "the next start offered $seconds seconds"
  else
    fail "the question was not asked as it should be: '$question'"
  fi
else
  show start.out start.err
  fail "the next start failed"
fi
csv=$(find "$work/Desktop" -name 'Sample_*.csv' | head -n 1)
if [ -n "$csv" ] && [ -n "${seconds:-}" ]; then
  iconv -f SHIFT_JIS -t UTF-8 "$csv" | tr -d '\r' >"$work/saved.txt"
  check "time line of $(basename "$csv")" test "$(sed -n 2p "$work/saved.txt")" = "測定時間: ${seconds}秒"
  check "column header" test "$(sed -n 6p "$work/saved.txt")" = "時　間 [s],電　力 [W],電　圧 [V],電　流 [mA]"
  # Exactly the ticks recorded, each with the values the program showed at that tick.
  tail -n +7 "$work/saved.txt" >"$work/saved-data.txt"
  tr -d '\r' <"$work/run.out" | sed -n 's/^tick \([0-9]*\): /\1,/p' | head -n "$seconds" >"$work/shown-data.txt"
  if diff "$work/shown-data.txt" "$work/saved-data.txt" >"$work/diff.txt" &&
    [ "$(wc -l <"$work/saved-data.txt")" -eq "$seconds" ] &&
    [ "$(head -n 1 "$work/saved-data.txt")" = "1,3.125,12.5,250" ]; then
    pass "the saved file holds the $seconds seconds recorded, as shown"
  else
    cat "$work/diff.txt"
    head -n 3 "$work/saved-data.txt"
    fail "the saved data lines are not the ticks shown"
  fi
else
  show start.out start.err
  fail "no CSV file saved on the desktop"
fi
check "the record is gone once saved" test ! -e "${record:-/nonexistent}"

# --- the result picture ---
# The width and the height of a PNG, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d\n", ($1*2^24)+($2*2^16)+($3*2^8)+$4, ($5*2^24)+($6*2^16)+($7*2^8)+$8 }'
}
# The PDF's texts as written, not normalised, in the order of drawing (pdftotext -raw), one a
# line and sorted. pdftotext writes each space glyph, the ideographic space's too, as a word
# break, one ASCII space.
pdf_text() {
  pdftotext -raw "$1" - | sed 's/^ *//; s/ *$//' | grep -v '^$' | LC_ALL=C sort
}
# Drawn on the windows platform, as the program draws it, on Xvfb: Qt's offscreen platform on
# Windows has no fonts and would write every text as empty boxes.
if xvfb-run -a wine "$app/pelmora-picture-driver.exe" \
  "$(winepath -w "$work/picture-windows")" >"$work/picture.out" 2>"$work/picture.err"; then
  pass "picture saved: $(tr -d '\r' <"$work/picture.out" | tr '\n' ' ')"
else
  show picture.out picture.err
  fail "the Windows build did not save the picture"
fi
QT_QPA_PLATFORM=offscreen "$linux_picture" "$work/picture-linux" >"$work/picture-linux.out" 2>&1 ||
  { cat "$work/picture-linux.out"; fail "the Linux build did not save the picture"; }
win_png=$work/picture-windows/Sample_202612139057.png
win_pdf=$work/picture-windows/Sample_202612139057.pdf
if [ -f "$win_png" ] && [ "$(png_size "$win_png")" = "2000 x 1414" ]; then
  pass "$(basename "$win_png"): 2000 x 1414"
else
  fail "the PNG is not 2000 x 1414: $( [ -f "$win_png" ] && png_size "$win_png")"
fi
if [ -f "$win_pdf" ] && pdf_text "$win_pdf" >"$work/windows.txt" && [ -s "$work/windows.txt" ]; then
  pdf_text "$work/picture-linux/Sample_202612139057.pdf" >"$work/linux.txt" || true
  if diff "$work/windows.txt" "$work/linux.txt" >"$work/text.diff"; then
    pass "the PDF's texts are the Linux build's: $(wc -l <"$work/windows.txt") lines"
  else
    cat "$work/text.diff"
    fail "the PDF's text differs from the Linux build's (Windows <, Linux >)"
  fi
  # As the program wrote them: 力, not the Kangxi radical ⼒ (U+2F12) that Noto draws with
  # the same glyph; ・, not U+2027.
  for expected in "測定結果" "測定日時: 2026/12/13 09:05:07" "測定時間: 20秒" "平均電力値: 130.5W" \
    "最大瞬間電力値: 270W" "積算電力値: 2610J" "電 力" "電力[W]" "時間 [s]" "電 圧 ・ 電 流"; do
    grep -qF "$expected" "$work/windows.txt" || fail "'$expected' not in the PDF as written"
  done
else
  fail "no text in the PDF of the Windows build"
fi

finish
