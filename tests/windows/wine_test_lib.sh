# The opening every Wine test shares (sourced): skipping when Wine or a build is missing, a
# scratch folder with the test's own Wine prefix that goes away at exit, and the ok/FAIL lines
# counted to one verdict.
# shellcheck shell=bash

# skip WHY: this machine cannot run the test: exit 77, which ctest counts as skipped. Where the
# Windows builds have to be there (PELMORA_REQUIRE_WINDOWS_BUILDS=1, as the windows-wine test
# preset sets it), a missing piece fails the test instead of hiding it.
skip() {
  if [ "${PELMORA_REQUIRE_WINDOWS_BUILDS:-}" = 1 ]; then
    echo "FAIL: $*"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# need_wine: skipped without Wine.
need_wine() {
  if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    skip "Wine is not installed (scripts/test installs it)"
  fi
}

# need_built HINT FILE...: skipped unless every FILE is there; HINT says what builds them.
need_built() {
  local hint=$1 f
  shift
  for f in "$@"; do
    [ -f "$f" ] || skip "$f is not built ($hint)"
  done
}

# wine_scratch: $work, a scratch folder, and WINEPREFIX inside it (booted by the test). At exit
# the test's own on_exit runs if it has one (stopping what it started), then the prefix's Wine
# server is stopped and the folder removed.
wine_scratch() {
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix WINEDEBUG=-all
  trap wine_scratch_end EXIT
}

wine_scratch_end() {
  if declare -F on_exit >/dev/null; then
    on_exit || true
  fi
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}

failures=0
pass() {
  echo "ok: $*"
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: passes or fails by the command's exit status.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# finish: the verdict as the last line and as the exit status.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
