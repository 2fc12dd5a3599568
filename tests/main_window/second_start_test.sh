#!/usr/bin/env bash
# One copy at a time, with the real program: a second start while a copy runs ends with status
# 0 and asks the running copy to come to the front, which stays; a copy killed outright (its
# lock file and socket file left behind) does not keep the next start from running, and that
# start answers later starts in its turn. Everything of the program's own (its folder, the
# socket, the component's registration) lies in a scratch folder.
#   second_start_test.sh PELMORA
set -euo pipefail

pelmora=$1
work=$(mktemp -d)
first='' next=''
cleanup() {
  for pid in $first $next; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/tmp" "$work/ports"
export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_STATE_HOME=$work/state \
  XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TMPDIR=$work/tmp \
  PELMORA_REGISTRY=$work/registry PELMORA_PORT_DIR=$work/ports
state=$XDG_STATE_HOME/pelmora
lock=$state/pelmora.lock
log=$state/pelmora.log
request='A second start asked this copy to come to the front'

fail() {
  echo "FAIL: $*"
  for f in "$log" "$work"/*.out; do
    [ -f "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }
  done
  exit 1
}

# start NAME: a copy in the background ($started), once it holds the lock: the lock file names
# its process.
start() {
  "$pelmora" >"$work/$1.out" 2>&1 &
  started=$!
  for _ in $(seq 600); do
    [ "$(head -n 1 "$lock" 2>/dev/null)" = "$started" ] && return 0
    kill -0 "$started" 2>/dev/null || fail "$1 ended at start"
    sleep 0.05
  done
  fail "$1 did not take the lock within 30 s"
}

# second_start NAME: a start while a copy runs: it must end by itself, with status 0.
second_start() {
  local status=0
  timeout 60 "$pelmora" >"$work/$1.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status"
}

requests() { grep -c "$request" "$log" 2>/dev/null || true; }
# wait_requests N: up to five seconds for N requests in the log (the running copy answers the
# second start first and writes its line after).
wait_requests() {
  local _
  for _ in $(seq 50); do
    [ "$(requests)" -ge "$1" ] && return 0
    sleep 0.1
  done
}

start first
first=$started
second_start second
kill -0 "$first" 2>/dev/null || fail "the first copy did not stay"
wait_requests 1
[ "$(requests)" -eq 1 ] || fail "the first copy was asked $(requests) times to come forward, not once"
grep -q "Pelmora is already running (process $first): asked it to come to the front" "$work/second.out" ||
  fail "the second start did not say whom it asked"
# The running copy's log is its own: two writers of one file would write over each other's lines.
! grep -q "already running" "$log" || fail "the second start wrote into the running copy's log"
echo "ok: the second start ended with status 0; the first copy came forward and stays"

kill -KILL "$first"
wait "$first" 2>/dev/null || true
first=''
[ -f "$lock" ] || fail "the kill left no lock file behind: nothing is tested"
ls "$TMPDIR"/pelmora-* >/dev/null 2>&1 || fail "the kill left no socket file behind: nothing is tested"
start next
next=$started
second_start third
kill -0 "$next" 2>/dev/null || fail "the copy after the kill did not stay"
wait_requests 2
[ "$(requests)" -eq 2 ] || fail "the copy after the kill was not asked to come forward"
echo "ok: after a kill the next start runs and answers the start after it"
