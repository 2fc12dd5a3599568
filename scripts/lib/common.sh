# Shared by the scripts: the Debian packages the project needs, installed when missing.
# shellcheck shell=bash

PELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Build and test dependencies on Debian 12.
PELMORA_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk
  # scripts/bench reads the benchmarks' JSON output with it.
  python3
  # The Windows build of the component (MinGW-w64, widl with the IDL files of libwine-dev) and
  # Wine to test it. Only the 64-bit Wine: adding the i386 architecture breaks wine here.
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools libwine-dev wine wine64
)

# Making the Windows setup program: NSIS, the icon tools, and Markdown for the guides' HTML.
PELMORA_PACKAGE_TOOLS=(nsis librsvg2-bin icoutils python3-markdown)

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

# build PRESET: configure (first time) and build.
build_preset() {
  local preset=$1
  cd "$PELMORA_ROOT"
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset"
  fi
  cmake --build --preset "$preset" -j "$(nproc)"
}

# build_windows: the Windows cross builds of the component (64-bit, which the default preset's
# Wine test runs, and 32-bit, which only has to build), where MinGW-w64 is installed.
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
