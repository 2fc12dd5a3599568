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

# wine_boot: the scratch prefix made ready; when that fails, its log is shown and the test fails.
wine_boot() {
  wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot"; exit 1; }
}

# wine_port NAME LINK: the prefix's serial port NAME (COM4) leads to LINK (a meter-sim link);
# Wine reads its ports when its server starts.
wine_port() {
  wine reg add 'HKLM\Software\Wine\Ports' /v "$1" /d "$2" /f >/dev/null 2>&1
}

# program_folder APP DIST WINDOWS_BUILD [FILE...]: APP made the program's folder as setup leaves
# it (DIST), with the FILEs (drivers, test programs) and Qt's test library beside it. The
# programs run headless through Qt's offscreen platform where Qt for Windows has it, else on
# Xvfb: start them with "${run_windows[@]}".
# shellcheck disable=SC2034 # run_windows is for the scripts that source this file
program_folder() {
  local app=$1 dist=$2 windows_build=$3 qt_prefix
  shift 3
  mkdir -p "$app"
  cp -r "$dist/." "$app/"
  if [ $# -gt 0 ]; then cp "$@" "$app/"; fi
  qt_prefix=$(sed -n 's/^PELMORA_WINDOWS_QT_PREFIX:[A-Z]*=//p' "$windows_build/CMakeCache.txt")
  if [ -f "$qt_prefix/bin/Qt6Test.dll" ]; then cp "$qt_prefix/bin/Qt6Test.dll" "$app/"; fi
  run_windows=(wine)
  if [ -f "$qt_prefix/plugins/platforms/qoffscreen.dll" ]; then
    cp "$qt_prefix/plugins/platforms/qoffscreen.dll" "$app/platforms/"
    export QT_QPA_PLATFORM=offscreen
  else
    export QT_QPA_PLATFORM=windows
    run_windows=(xvfb-run -a wine)
  fi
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
