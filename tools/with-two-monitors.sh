#!/usr/bin/env bash
# Runs a command on a display with two side-by-side screens joined by Xinerama, in a copy of the
# build's Wine prefix told to read monitors through Xinerama (its RandR view of Xvfb has one).
#   with-two-monitors.sh BUILD_DIR -- COMMAND [ARGS...]
set -euo pipefail
build=$1; shift
[ "${1:-}" = "--" ] && shift
# shellcheck source=tools/bedenv.sh
. "$(dirname "$0")/bedenv.sh"
# shellcheck disable=SC1090
. "$(lathe_bed_env "$build")"
prefix2="$build/wineprefix-2mon"
# shellcheck source=tools/prefix.sh
. "$(dirname "$0")/prefix.sh"
if [ ! -f "$prefix2/system.reg" ]; then
  lathe_copy_prefix "$WINEPREFIX" "$prefix2"
  # The running wineserver may not have saved the bed's settings yet: the copy gets its own.
  rm -f "$prefix2/lathe-settings.stamp"
fi
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -screen 1 800x600x24 +xinerama -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 num <"$fifo" || { rm -f "$fifo"; echo "with-two-monitors: Xvfb did not start" >&2; exit 1; }
rm -f "$fifo"
cleanup() {
  WINEPREFIX="$prefix2" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export LATHE_DISPLAY=":$num" LATHE_WINEPREFIX="$prefix2"
DISPLAY=":$num" WINEPREFIX="$prefix2" lathe_prefix_settings
DISPLAY=":$num" WINEPREFIX="$prefix2" "${LATHE_WINE:-/usr/lib/wine/wine64}" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
# The desktop process that reg started read the monitors before the setting existed: restart the
# prefix's wineserver so the program under test meets a desktop that reads them through Xinerama.
WINEPREFIX="$prefix2" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
WINEPREFIX="$prefix2" /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
"$@"
