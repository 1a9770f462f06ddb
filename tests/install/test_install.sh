#!/usr/bin/env bash
# test_install.sh CMAKE BUILD_DIR
#
# Installs the build into a scratch prefix, checks that the game, the time service, the resources
# (generated and hand-written), the desktop entry and the icon at every size landed where the
# desktop looks for them, then runs the installed game headless from an unrelated folder without
# --resources: it must pick the installed resources (not the build's) and open its main menu with
# every image loaded.
set -euo pipefail

cmake=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The game names its folder with links resolved; so does the comparison below.
scratch=$(cd "$scratch" && pwd -P)
prefix=$scratch/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

for file in bin/pelmora bin/pelmora-timed; do
  [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
for file in share/pelmora/Date/sign.json share/pelmora/Date/Task.json share/pelmora/fruit/fruit.plist \
    share/pelmora/fruit/fruit.png "share/pelmora/fonts/Marker Felt.ttf" \
    share/applications/pelmora.desktop; do
  [ -s "$prefix/$file" ] || fail "$file is missing or empty"
done
if find "$prefix" -name '*.stamp' | grep -q .; then fail "build stamps were installed"; fi

# Each icon is a PNG of its folder's size: the width and height of the header's IHDR chunk.
for size in 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pelmora.png
  if [ ! -s "$icon" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$icon")
  width=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 ))
  height=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "the ${size}x${size} icon is ${width}x${height}"
done
grep -qx 'Exec=pelmora' "$prefix/share/applications/pelmora.desktop" || fail "the entry does not run pelmora"
grep -qx 'Icon=pelmora' "$prefix/share/applications/pelmora.desktop" || fail "the entry does not show the icon"

# The installed game, started from elsewhere with nothing but its own install to go on.
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere/config"
printf 'frames 2\ndump\n' >"$elsewhere/look.txt"
status=0
(cd "$elsewhere" && XDG_CONFIG_HOME="$elsewhere/config" XDG_DATA_HOME="$elsewhere/data" \
  "$prefix/bin/pelmora" --headless --script look.txt --log-level debug \
  >"$elsewhere/stdout.txt" 2>"$elsewhere/stderr.txt") || status=$?
[ "$status" = 0 ] || fail "the installed game exited with status $status"
grep -q "resources $prefix/share/pelmora, saves" "$elsewhere/stderr.txt" ||
  fail "the installed game did not use $prefix/share/pelmora"
grep -q '"scene":"CGameMenu"' "$elsewhere/stdout.txt" || fail "the installed game shows no main menu"
if grep -E "cannot load image|cannot read|is not a folder" "$elsewhere/stderr.txt" >&2; then
  fail "the installed game misses resources (lines above)"
fi

if [ "$failures" -ne 0 ]; then
  echo "--- stderr of the installed game ---" >&2
  tail -n 40 "$elsewhere/stderr.txt" >&2 || true
  exit 1
fi
echo "installed and ran from $prefix"
