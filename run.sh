#!/usr/bin/env bash
# Builds the x86_64 program folder if needed and starts Lathe.exe under Wine.
# Without an X display it starts Xvfb itself and saves a screenshot after start-up.
#   ./run.sh [seconds-before-screenshot]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
build=${BUILD_ROOT:-build}/x86_64
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64.cmake" \
      -DLATHE_DEPS_DIR="$root/build/_deps" >/dev/null
cmake --build "$build" --target program -j "$(nproc)"
exe="$build/Lathe/Lathe.exe"
if [ ! -f "$exe" ]; then
  echo "run: the host program Lathe.exe is not built yet (the lathe/ module does not exist yet)." >&2
  exit 2
fi
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# The fonts and settings the tests run with (tools/prefix.sh), so what a user sees is what the
# tests saw. On a desktop of the user's own, a prefix of its own lets the window manager frame
# the windows (the test prefix's are unmanaged).
. tools/prefix.sh
lathe_fonts "$root/$build"
prepare_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Nothing shows on the screen meanwhile: say so, lest the start look hung.
    echo "run: preparing the Wine prefix in $WINEPREFIX (first start only; this takes about a minute)..."
    local began=$SECONDS
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver64 -w
    echo "run: the Wine prefix is ready ($((SECONDS - began)) s); starting Lathe.exe"
  fi
  lathe_prefix_settings "$@"
}
if [ -z "${DISPLAY:-}" ]; then
  export WINEPREFIX="$root/$build/wineprefix"
  shot="$root/$build/lathe-screenshot.png"
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 20 num <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$num"
  prepare_prefix
  /usr/lib/wine/wine64 "$exe" &
  app=$!
  sleep "${1:-20}"
  import -window root "$shot"
  echo "run: screenshot after start-up written to $shot"
  /usr/lib/wine/wineserver64 -k || true
  kill "$app" "$xvfb" 2>/dev/null || true
else
  export WINEPREFIX="$root/$build/wineprefix-desktop"
  prepare_prefix managed
  exec /usr/lib/wine/wine64 "$exe"
fi
