#!/usr/bin/env bash
# A run cut short: the program, on two virtual meters, is killed (SIGKILL) in the middle of a
# 20-second run; the next start must offer what was recorded (the ten ticks seen, and any the
# program took before the kill landed) and, answered Yes, save exactly those seconds with the
# values shown at each tick. The run timer ticks five times a second here; the Wine test keeps
# the real second.
#   crash_recovery_test.sh METER_SIM CRASH_DRIVER
set -euo pipefail

meter_sim=$1 driver=$2
work=$(mktemp -d)
sim_pid= run_pid=
cleanup() {
  for pid in $run_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen XDG_STATE_HOME=$work/state PELMORA_PORT_DIR=$work/ports \
  PELMORA_REGISTRY=$work/registry
mkdir -p "$work/ports" "$work/Desktop"

fail() {
  echo "FAIL: $*"
  for f in run.out run.err start.out start.err meter-sim.log; do
    [ -f "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }
  done
  exit 1
}

"$meter_sim" --port-dir "$work/ports" --meter 1 --function DCV --constant 12.5 \
  --meter 2 --function DmA --constant 250 >"$work/meter-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$work/ports/COM1" ] && [ -e "$work/ports/COM2" ] && break
  sleep 0.1
done

"$driver" run 20 200 >"$work/run.out" 2>"$work/run.err" &
run_pid=$!
# Killed ten ticks into the run, as a power cut or the task manager would.
for _ in $(seq 600); do
  grep -q '^tick 10:' "$work/run.out" 2>/dev/null && break
  kill -0 "$run_pid" 2>/dev/null || fail "the program ended before its tenth tick"
  sleep 0.05
done
grep -q '^tick 10:' "$work/run.out" || fail "no tenth tick within 30 s"
kill -KILL "$run_pid"
wait "$run_pid" 2>/dev/null || true
run_pid=
ls "$XDG_STATE_HOME/pelmora/unfinished-run.txt" >/dev/null || fail "no record left behind"
echo "ok: killed after $(grep -c '^tick' "$work/run.out") ticks"

"$driver" start "$work/Desktop" >"$work/start.out" 2>"$work/start.err" || fail "the next start failed"
question=$(sed -n 's/^message: //p' "$work/start.out")
seconds=$(sed -n 's/^前回の測定が途中で終了しました。記録された \([0-9]*\) 秒分のデータをデスクトップに保存しますか?$/\1/p' <<<"$question")
[ -n "$seconds" ] || fail "the question was not asked as it should be: $question"
printed=$(grep -c '^tick' "$work/run.out")
{ [ "$seconds" -ge 10 ] && [ "$seconds" -le "$printed" ]; } ||
  fail "offered $seconds seconds, not 10 to the $printed ticks shown"
echo "ok: offered $seconds seconds"

csv=$(sed -n 's/^csv: //p' "$work/start.out")
[ -f "$csv" ] || fail "no CSV file saved on the desktop"
[ ! -e "$XDG_STATE_HOME/pelmora/unfinished-run.txt" ] || fail "the record is still there after the save"
iconv -f SHIFT_JIS -t UTF-8 "$csv" | tr -d '\r' >"$work/saved.txt"
[ "$(sed -n 2p "$work/saved.txt")" = "測定時間: ${seconds}秒" ] || fail "time line: $(sed -n 2p "$work/saved.txt")"
[ "$(sed -n 6p "$work/saved.txt")" = "時　間 [s],電　力 [W],電　圧 [V],電　流 [mA]" ] ||
  fail "column header: $(sed -n 6p "$work/saved.txt")"
# Exactly the ticks recorded, each with the values the program showed at that tick.
tail -n +7 "$work/saved.txt" >"$work/saved-data.txt"
sed -n 's/^tick \([0-9]*\): /\1,/p' "$work/run.out" | head -n "$seconds" >"$work/shown-data.txt"
diff "$work/shown-data.txt" "$work/saved-data.txt" >"$work/diff.txt" || fail "data lines differ: $(cat "$work/diff.txt")"
[ "$(wc -l <"$work/saved-data.txt")" -eq "$seconds" ] || fail "not $seconds data lines"
[ "$(head -n 1 "$work/saved-data.txt")" = "1,3.125,12.5,250" ] ||
  fail "first line: $(head -n 1 "$work/saved-data.txt")"
echo "ok: the saved file holds the $seconds seconds recorded, as shown"
