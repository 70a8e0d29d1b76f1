# Shared by scripts/run, scripts/test and scripts/bench: package installation, the build
# and the environment of a headless run.
# shellcheck shell=bash

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages needed to build and start Velmora.
VELMORA_RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  fonts-dejavu-core fonts-dejavu-extra
)
# Further packages for the tests: GoogleTest, the headless X server, input
# events and screenshots for the end-to-end test, clang for the fuzzer, the locale
# sources (a test builds a German locale, whose decimal point is a comma).
VELMORA_TEST_PACKAGES=(
  libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool imagemagick python3 openbox
  clang libclang-rt-14-dev llvm locales
)
# Building the Debian package and checking it and the desktop files (scripts/check-package):
# dpkg-shlibdeps and file, which CPack uses to name the libraries the programs need, and
# the validators.
VELMORA_PACKAGE_PACKAGES=(dpkg-dev file lintian appstream desktop-file-utils mandoc groff-base)
# Benchmark-only: the peers the reader is measured against.
VELMORA_BENCH_PACKAGES=(libbenchmark-dev libtinyobjloader-dev libassimp-dev)
# The viewer the start-up benchmark compares with, large enough to keep apart.
VELMORA_BENCH_PEER_PACKAGES=(f3d)

velmora_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# velmora_build DIR [cmake options...] [--target TARGET...]: configures DIR and builds
# every target, or only the ones named after --target.
velmora_build() {
  local dir="$1"
  shift
  local options=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then
      shift
      targets=(--target "$@")
      break
    fi
    options+=("$1")
    shift
  done
  cmake -S "$VELMORA_ROOT" -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# Exports what a run under xvfb-run needs: Mesa's software OpenGL through Qt's X11
# platform, and a runtime folder of the run's own, as a desktop session would give (Qt
# asks for one), removed when the script exits.
velmora_headless_environment() {
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export LIBGL_ALWAYS_SOFTWARE=1
  export QT_QPA_PLATFORM=xcb
  export GALLIUM_DRIVER=llvmpipe
}
