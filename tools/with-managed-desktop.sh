#!/usr/bin/env bash
# Runs a command on a display of its own under a light window manager, with a copy of the build's
# Wine prefix whose windows the manager frames (as ./run.sh runs on a desktop): the managed leg of
# the X-driven road.
#   with-managed-desktop.sh BUILD_DIR -- COMMAND [ARGS...]
set -euo pipefail
build=$1; shift
[ "${1:-}" = "--" ] && shift
# shellcheck source=tools/bedenv.sh
. "$(dirname "$0")/bedenv.sh"
# shellcheck disable=SC1090
. "$(lathe_bed_env "$build")"
prefix2="$build/wineprefix-managed"
# shellcheck source=tools/prefix.sh
. "$(dirname "$0")/prefix.sh"
if [ ! -f "$prefix2/system.reg" ]; then
  lathe_copy_prefix "$WINEPREFIX" "$prefix2"
  rm -f "$prefix2/lathe-settings.stamp"
fi
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 num <"$fifo" || { rm -f "$fifo"; echo "with-managed-desktop: Xvfb did not start" >&2; exit 1; }
rm -f "$fifo"
wm_pid=
cleanup() {
  WINEPREFIX="$prefix2" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export LATHE_DISPLAY=":$num" LATHE_WINEPREFIX="$prefix2"
DISPLAY=":$num" WINEPREFIX="$prefix2" lathe_prefix_settings managed
DISPLAY=":$num" openbox >/dev/null 2>&1 &
wm_pid=$!
# The manager owns the screen before the first window maps.
for _ in $(seq 50); do
  DISPLAY=":$num" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$@"
