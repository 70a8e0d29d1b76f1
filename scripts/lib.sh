# Shared by scripts/run and scripts/test: package installation and the build.
# shellcheck shell=bash

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages needed to build and start Velmora.
VELMORA_RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  fonts-dejavu-core fonts-dejavu-extra
)
# Further packages for the tests: GoogleTest, the headless X server, input
# events and screenshots for the end-to-end test, clang for the fuzzer.
VELMORA_TEST_PACKAGES=(
  libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool imagemagick python3
  clang libclang-rt-14-dev llvm
)
# Benchmark-only: the peers the reader is measured against.
VELMORA_BENCH_PACKAGES=(libbenchmark-dev libtinyobjloader-dev libassimp-dev)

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

# velmora_build DIR [cmake options...]
velmora_build() {
  local dir="$1"
  shift
  cmake -S "$VELMORA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
