#!/usr/bin/env bash
# Installs the Debian packages Pelmora builds, runs and tests with. Safe to run again: packages
# that are already there are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
  rapidjson-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libcairo2-dev libpango1.0-dev libvorbis-dev libmpg123-dev libmp3lame-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comic-neue fonts-dejavu-core
  # Mesa's OpenGL drivers (llvmpipe without a GPU): the window's accelerated renderer
  libgl1-mesa-dri
  # clang with libFuzzer: the fuzz harnesses of tests/fuzz
  clang libclang-rt-dev
  # the formatter scripts/format runs (Debian 12's is version 14)
  clang-format
  # the desktop entry's checker, for its test
  desktop-file-utils
  # the web build (scripts/web): the compiler, the image and font decoders it builds in, and the
  # browser its tests run in
  emscripten libstb-dev chromium
  # node runs emscripten's tools and the browser tests (tests/web, with puppeteer-core from npm)
  nodejs
)
# Debian's npm, unless a node that brings its own npm is installed already.
command -v npm >/dev/null || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "pelmora: missing packages: ${missing[*]}" >&2
    echo "pelmora: run this script as root or install sudo" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "pelmora: installing ${missing[*]}"
# sudo drops the environment, so the front end is passed through env.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
