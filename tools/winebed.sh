#!/usr/bin/env bash
# The Wine test bed of one build folder: a Wine prefix inside it, one Xvfb display and one
# persistent wineserver, shared by every test program of a run. The prefix sees only the pinned
# fonts and gets the settings of tools/prefix.sh.
#   tools/winebed.sh start BUILD_DIR   start (or reuse) the bed; writes BUILD_DIR/winebed.env
#   tools/winebed.sh stop  BUILD_DIR   stop the wineserver and the display
set -euo pipefail

cmd=${1:?usage: winebed.sh start|stop BUILD_DIR}
build=$(cd "${2:?usage: winebed.sh start|stop BUILD_DIR}" && pwd)
envfile="$build/winebed.env"
export WINEPREFIX="$build/wineprefix"
# The build says which Wine runs it (written when it is configured): win64 for x86_64, win32 for
# i686, whose 32-bit Wine runs under qemu's user-mode emulation (tools/setup.sh installs it).
export WINEARCH
WINEARCH=$(cat "$build/winearch" 2>/dev/null || echo win64)
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
case "$WINEARCH" in
  win64) WINE=/usr/lib/wine/wine64 ;;
  win32) WINE=/usr/lib/wine/wine ;;
  *) echo "winebed: unknown Wine architecture '$WINEARCH' in $build/winearch" >&2; exit 1 ;;
esac
export LATHE_WINE=$WINE
# The 64-bit server serves 32-bit programs too, and runs natively.
WINESERVER=/usr/lib/wine/wineserver64
# shellcheck source=tools/prefix.sh
. "$(dirname "$0")/prefix.sh"

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

write_env() {
  cat >"$envfile" <<ENV
export DISPLAY=$DISPLAY
export XVFB_PID=$XVFB_PID
export WINEPREFIX=$WINEPREFIX
export WINEARCH=$WINEARCH
export LATHE_WINE=$LATHE_WINE
export WINEDEBUG=$WINEDEBUG
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES"
export FONTCONFIG_FILE=$FONTCONFIG_FILE
ENV
}

case "$cmd" in
start)
  if [ "$WINEARCH" = win32 ] && ! lathe_i686_runner_ready; then
    echo "winebed: the 32-bit runner is not set up; run tools/setup.sh" >&2
    exit 1
  fi
  lathe_fonts "$build"
  if [ -f "$envfile" ]; then
    # shellcheck disable=SC1090
    . "$envfile"
    if alive "${XVFB_PID:-}"; then
      if lathe_prefix_outdated; then
        "$WINESERVER" -k >/dev/null 2>&1 || true
        lathe_prefix_settings
        "$WINESERVER" -w
        "$WINESERVER" -p >"$build/wineserver.log" 2>&1
        "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
      fi
      "$WINESERVER" -p >/dev/null 2>&1 || true
      write_env
      exit 0
    fi
  fi
  # Xvfb picks a free display number itself and tells it on the descriptor we give it.
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  export XVFB_PID=$!
  read -r -t 20 num <"$fifo" || { rm -f "$fifo"; echo "winebed: Xvfb did not start" >&2; exit 1; }
  rm -f "$fifo"
  export DISPLAY=":$num"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "winebed: creating the Wine prefix in $WINEPREFIX (once)"
    "$WINE" wineboot -i >/dev/null 2>&1 || true
    "$WINESERVER" -w
  fi
  # A prefix from an older checkout gets the settings of this one; the wineserver that wrote them
  # ends before the bed's own starts, so the registry files hold them.
  lathe_prefix_settings
  "$WINESERVER" -w
  "$WINESERVER" -p >"$build/wineserver.log" 2>&1
  # Start Wine's services now, detached from any pipe: a test program that started them would
  # hand them CTest's output pipe, and CTest would wait for them to exit.
  "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  write_env
  ;;
stop)
  if [ -f "$envfile" ]; then
    # shellcheck disable=SC1090
    . "$envfile"
    "$WINESERVER" -k >/dev/null 2>&1 || true
    alive "${XVFB_PID:-}" && kill "$XVFB_PID" 2>/dev/null || true
    rm -f "$envfile"
  fi
  ;;
*) echo "usage: winebed.sh start|stop BUILD_DIR" >&2; exit 2 ;;
esac
