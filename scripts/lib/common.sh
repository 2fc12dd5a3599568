# Shared by the scripts: the Debian packages the project needs, installed when missing.
# shellcheck shell=bash

PELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Build trees configured from here compile through ccache where it is installed; paths are hashed
# relative to the checkout, so a fresh clone elsewhere reuses what an earlier one compiled. A tree
# keeps the launcher it was first configured with.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR-$PELMORA_ROOT}
fi

# Building and running the program and its tools on Debian 12 (scripts/run, scripts/demo).
PELMORA_PROGRAM_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6
  # The library of runs is an SQLite file read through Qt SQL's QSQLITE plugin.
  libqt6sql6-sqlite
  # Keeping the machine awake during a run goes through the desktop's session bus.
  libqt6dbus6
  # The class page 「クラスに表示」: the QR code of its address.
  libqrencode-dev libqrencode4
  fonts-noto-cjk
  # The result page's own face is made from fonts-noto-cjk's at build time (hb-subset, fontTools).
  libharfbuzz-bin python3-fonttools
)

# The tests and benchmarks of the default tree (scripts/test, scripts/bench, scripts/soak).
PELMORA_TEST_PACKAGES=(
  # The window tests switch the platform's accessibility on, as a running screen reader does.
  qt6-base-private-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The tests read the result PDF's text and page size with pdftotext and pdfinfo.
  poppler-utils
  # scripts/bench reads the benchmarks' JSON output with it.
  python3
  # The keep-awake tests start a session bus of their own with a stand-in screen saver on it.
  dbus-daemon
  # Keeps compiled objects between runs and clones (see below).
  ccache
  # The class page's test in a real browser: headless Chromium driven through chromedriver; and
  # Qt's own WebSocket client, which follows the program's server in the tests and benchmarks.
  chromium chromium-driver python3-selenium
  qt6-websockets-dev libqt6websockets6
)

# The Windows builds and their tests (scripts/test): MinGW-w64 (widl with the IDL files of
# libwine-dev) and Wine to run them. Only the 64-bit Wine: adding the i386 architecture breaks
# wine here.
PELMORA_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools libwine-dev wine wine64
  # GoogleTest's source, compiled with MinGW-w64 for the Windows tests.
  googletest
  # A display for the Windows programs that draw text under Wine (Qt for Windows has no fonts on
  # its offscreen platform).
  xvfb xauth
)

# Making the Windows setup program: NSIS, the icon tools, Markdown for the guides' HTML, and
# osslsigncode to sign the files (openssl makes the signing test's certificate).
PELMORA_PACKAGE_TOOLS=(nsis librsvg2-bin icoutils python3-markdown osslsigncode openssl)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_packages PKG...: install the ones dpkg does not know as installed.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# debian_source WORK PACKAGE: download PACKAGE's upstream source tarballs (its .orig files, all a
# build here uses) into WORK/PACKAGE, without touching the machine's apt set-up: a private
# configuration (in WORK/apt) whose deb-src entries are the machine's own deb entries. The
# addresses and SHA-256 sums come from apt's signed index; each download is checked against its
# sum. Debian's own patches are not fetched (the mirror does not always carry them).
debian_source() {
  local work=$1 package=$2 f
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
              -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
              -o APT::Sandbox::User=root)
  if [ ! -d "$work/apt/lists" ] || [ -z "$(ls -A "$work/apt/lists" 2>/dev/null | grep -v partial)" ]; then
    rm -rf "$work/apt"
    mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      sed 's/^Types:.*\bdeb\b.*/Types: deb-src/' "$f" >"$work/apt/parts/$(basename "$f")"
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/apt/parts/main.list"
    fi
    apt-get "${opts[@]}" update -qq
  fi
  rm -rf "${work:?}/$package"
  mkdir -p "$work/$package"
  local uris uri name size sum
  uris=$(apt-get "${opts[@]}" source --print-uris "$package" | grep -E "^'[^']*\.orig(-[A-Za-z0-9-]+)?\.tar\.")
  [ -n "$uris" ] || { echo "debian_source: apt offers no $package source" >&2; return 1; }
  while read -r uri name size sum; do
    uri=${uri//\'/}
    curl -fsSL --retry 3 -o "$work/$package/$name" "$uri"
    echo "${sum#SHA256:}  $work/$package/$name" | sha256sum -c --quiet - || {
      echo "debian_source: $name does not match apt's index" >&2; return 1; }
  done <<<"$uris"
}

# build_preset PRESET: configure with the preset's settings (again each time: a tree that
# build_program configured without tests gets them back) and build everything.
build_preset() {
  local preset=$1
  cd "$PELMORA_ROOT"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

# build_program TARGET...: only these targets of the default tree. A tree configured here for
# the first time leaves the tests and benchmarks out, whose packages the program does not need.
build_program() {
  cd "$PELMORA_ROOT"
  if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default -DPELMORA_BUILD_TESTS=OFF -DPELMORA_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build --preset default -j "$(nproc)" --target "$@"
}

# build_windows: the Windows cross builds of the component (64-bit with its tests, which run
# under Wine; 32-bit, which only has to build), where MinGW-w64 is installed.
build_windows() {
  local preset triplet
  for preset in mingw64 mingw32; do
    triplet=x86_64-w64-mingw32
    [ "$preset" = mingw32 ] && triplet=i686-w64-mingw32
    if command -v "$triplet-g++" >/dev/null; then
      build_preset "$preset"
    else
      echo "No $triplet-g++: the $preset build is skipped"
    fi
  done
}

# start_meters ARGS...: starts the default build's meter-sim with ARGS in the background (its
# output goes where this function's goes), sets METER_SIM_PID, and waits up to five seconds for
# COM1 and COM2 in the port directory ($PELMORA_PORT_DIR or the default). Fails when meter-sim
# ends first. The caller's EXIT trap calls stop_meters.
start_meters() {
  local ports="${PELMORA_PORT_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/pelmora/ports}"
  "$PELMORA_ROOT/build/default/tools/meter-sim/meter-sim" "$@" &
  METER_SIM_PID=$!
  local _
  for _ in $(seq 50); do
    [ -e "$ports/COM1" ] && [ -e "$ports/COM2" ] && return 0
    if ! kill -0 "$METER_SIM_PID" 2>/dev/null; then
      echo "scripts/$(basename "$0"): meter-sim did not start" >&2
      return 1
    fi
    sleep 0.1
  done
}

# stop_meters: stops the meter-sim that start_meters started, if it still runs.
stop_meters() {
  if [ -n "${METER_SIM_PID:-}" ] && kill -0 "$METER_SIM_PID" 2>/dev/null; then
    kill -TERM "$METER_SIM_PID" 2>/dev/null || true
    wait "$METER_SIM_PID" 2>/dev/null || true
  fi
}

# build_windows_program: Pelmora.exe and the folder it runs from (build/windows/dist), built
# with Qt for Windows from scripts/windows-qt (which builds it first on a machine that has none
# yet: about 40 minutes of two cores, once) and the static libqrencode of the class page's QR
# code from scripts/windows-qrencode (seconds, once). Skipped without the posix MinGW-w64
# compiler.
build_windows_program() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "No x86_64-w64-mingw32-g++-posix: the windows build is skipped"
    return 0
  fi
  local qt qrencode
  qt=$("$PELMORA_ROOT/scripts/windows-qt" | tail -n 1)
  qrencode=$("$PELMORA_ROOT/scripts/windows-qrencode" | tail -n 1)
  cd "$PELMORA_ROOT"
  # Configured every time: the prefixes change when their options do.
  cmake --preset windows -DPELMORA_WINDOWS_QT_PREFIX="$qt" \
    -DPELMORA_WINDOWS_QRENCODE_PREFIX="$qrencode" >/dev/null
  cmake --build --preset windows -j "$(nproc)"
  cmake --build --preset windows --target dist
  "$PELMORA_ROOT/scripts/windows-package" | tail -n 1
}

# test_windows [ctest arguments...]: the tests of the mingw64 build and of the windows build
# (the program's), run under Wine in each build tree's own prefix, which the first program
# prepares (~20 s, once per build tree). Runs both even when the first fails; fails when either
# did.
test_windows() {
  local preset tree status=0
  if ! command -v wine >/dev/null; then
    echo "No Wine: the Windows tests are skipped"
    return 0
  fi
  for preset in mingw64 windows; do
    tree=$PELMORA_ROOT/build/$preset
    if [ ! -x "$tree/wine-run" ]; then
      echo "No Windows test build in $tree: its tests are skipped"
      continue
    fi
    # The prefix first, so that listing the tests stays within its time limit.
    "$tree/wine-run" cmd /c exit 0
    (cd "$PELMORA_ROOT" && ctest --preset "$preset" -j "$(nproc)" "$@") || status=1
  done
  return $status
}
