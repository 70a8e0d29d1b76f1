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

# Exports what a headless run needs: Mesa's software OpenGL through Qt's X11 platform,
# and a runtime folder of the run's own, as a desktop session would give (Qt asks for
# one), removed when the script exits together with any X server still running.
velmora_headless_environment() {
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  trap 'velmora_xvfb_stop; rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export LIBGL_ALWAYS_SOFTWARE=1
  export QT_QPA_PLATFORM=xcb
  export GALLIUM_DRIVER=llvmpipe
}

# velmora_xvfb_start SCREEN [Xvfb arguments...]: starts an X server of the run's own
# with one screen SCREEN (WIDTHxHEIGHTxDEPTH) and exports DISPLAY for it. The server takes
# a free display itself (-displayfd writes the number it bound once it accepts clients),
# so two servers started at the same moment never share a display; -noreset keeps it
# from resetting, and refusing whoever connects then, each time its last client leaves.
# Its output goes to the file VELMORA_XSERVER_LOG, exported too, which a test that fails
# prints (velmora_xvfb_print_log here). One server at a time: a second start stops the
# first. Only this shell knows the server's process (it is not exported): a script
# started under the server that starts one of its own never stops this one.
velmora_xvfb_start() {
  local screen="$1"
  shift
  velmora_xvfb_stop
  velmora_xserver_log="$(mktemp "${TMPDIR:-/tmp}/velmora-xvfb-XXXXXX.log")"
  local number_file
  number_file="$(mktemp "${TMPDIR:-/tmp}/velmora-xvfb-XXXXXX.display")"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" \
    3>"$number_file" </dev/null >"$velmora_xserver_log" 2>&1 &
  velmora_xserver_pid=$!
  local number="" tries
  for ((tries = 0; tries < 300; tries++)); do
    number="$(sed -n '/^[0-9][0-9]*$/p' "$number_file")"
    [ -n "$number" ] && break
    kill -0 "$velmora_xserver_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb took no display (screen $screen); its log:" >&2
    cat "$velmora_xserver_log" >&2
    velmora_xvfb_stop
    return 1
  fi
  export DISPLAY=":$number" VELMORA_XSERVER_LOG="$velmora_xserver_log"
}

# Prints the log of the X server velmora_xvfb_start started.
velmora_xvfb_print_log() {
  [ -n "${velmora_xserver_log:-}" ] || return 0
  echo "-- the log of the X server on ${DISPLAY:-?} ($velmora_xserver_log):"
  cat "$velmora_xserver_log" 2>/dev/null || echo "(cannot be read)"
  echo "-- end of the X server's log"
}

# Stops the X server this shell's velmora_xvfb_start started, if one runs, and removes
# its log.
velmora_xvfb_stop() {
  if [ -n "${velmora_xserver_pid:-}" ]; then
    kill "$velmora_xserver_pid" 2>/dev/null || true
    wait "$velmora_xserver_pid" 2>/dev/null || true
  fi
  if [ -n "${velmora_xserver_log:-}" ]; then
    rm -f "$velmora_xserver_log"
  fi
  velmora_xserver_pid=""
  velmora_xserver_log=""
}

# velmora_with_xvfb SCREEN COMMAND...: COMMAND on an X server of its own (as
# velmora_xvfb_start starts it); the server's log is printed when COMMAND fails. The
# status is COMMAND's.
velmora_with_xvfb() {
  local screen="$1" status=0
  shift
  velmora_xvfb_start "$screen" || return 1
  "$@" || status=$?
  [ "$status" -eq 0 ] || velmora_xvfb_print_log
  velmora_xvfb_stop
  return "$status"
}
