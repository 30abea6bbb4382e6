#!/usr/bin/env bash
# The Wine test beds of one build folder. A bed is a Wine prefix inside the build folder, one Xvfb
# display and one persistent wineserver; a window test has a bed to itself, so several beds run
# several window tests side by side without taking focus, capture or pixels from each other. Bed 0
# (prefix wineprefix, winebed.env) is the one a program started by hand runs on; bed N > 0 has a
# copy of its prefix (wineprefix-bedN, winebed-bedN.env). The prefixes see only the pinned fonts
# and get the settings of tools/prefix.sh. CTest hands a test its bed as the "displays" resource of
# winebeds.json (tools/bedenv.sh reads it).
#   tools/winebed.sh start BUILD_DIR [COUNT]   start (or reuse) COUNT beds (default 1)
#   tools/winebed.sh stop  BUILD_DIR           stop every bed's wineserver and display
set -euo pipefail

cmd=${1:?usage: winebed.sh start|stop BUILD_DIR [COUNT]}
build=$(cd "${2:?usage: winebed.sh start|stop BUILD_DIR [COUNT]}" && pwd)
count=${3:-1}
[[ $count =~ ^[1-9][0-9]?$ ]] || { echo "winebed: COUNT must be a number of beds from 1 to 99, not '$count'" >&2; exit 2; }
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

bed_names() {  # N: sets envfile and WINEPREFIX of bed N
  if [ "$1" = 0 ]; then
    envfile="$build/winebed.env"; WINEPREFIX="$build/wineprefix"
  else
    envfile="$build/winebed-bed$1.env"; WINEPREFIX="$build/wineprefix-bed$1"
  fi
  export WINEPREFIX
}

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

# Starts bed N, or brings a running one up to date. Bed 0 first: the others copy its prefix.
start_bed() {
  local n=$1 fifo num
  bed_names "$n"
  if [ "$n" != 0 ] && { [ ! -f "$WINEPREFIX/system.reg" ] ||
      ! cmp -s "$WINEPREFIX/lathe-settings.stamp" "$build/wineprefix/lathe-settings.stamp"; }; then
    if [ -f "$envfile" ]; then
      # shellcheck disable=SC1090
      (. "$envfile"; "$WINESERVER" -k >/dev/null 2>&1 || true)
    fi
    lathe_copy_prefix "$build/wineprefix" "$WINEPREFIX"
  fi
  if [ -f "$envfile" ]; then
    # shellcheck disable=SC1090
    . "$envfile"
    if alive "${XVFB_PID:-}"; then
      if lathe_prefix_outdated; then
        "$WINESERVER" -k >/dev/null 2>&1 || true
        lathe_prefix_settings
        "$WINESERVER" -w
        "$WINESERVER" -p >"$WINEPREFIX.wineserver.log" 2>&1
        "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
      fi
      "$WINESERVER" -p >/dev/null 2>&1 || true
      write_env
      return 0
    fi
    # Its display is gone (ended or killed): its persistent wineserver would never end, and every
    # wait on it below would hang. Its programs drew on that display; they go with it.
    "$WINESERVER" -k >/dev/null 2>&1 || true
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
  "$WINESERVER" -p >"$WINEPREFIX.wineserver.log" 2>&1
  # Start Wine's services now, detached from any pipe: a test program that started them would
  # hand them CTest's output pipe, and CTest would wait for them to exit.
  "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  write_env
}

stop_bed() {  # ENV_FILE
  envfile=$1
  # shellcheck disable=SC1090
  . "$envfile"
  "$WINESERVER" -k >/dev/null 2>&1 || true
  alive "${XVFB_PID:-}" && kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$envfile"
}

case "$cmd" in
start)
  if [ "$WINEARCH" = win32 ] && ! lathe_i686_runner_ready; then
    echo "winebed: the 32-bit runner is not set up; run tools/setup.sh" >&2
    exit 1
  fi
  lathe_fonts "$build"
  start_bed 0
  # The beds start side by side: each waits mostly on its own Wine.
  pids=()
  for ((n = 1; n < count; n++)); do start_bed "$n" & pids+=($!); done
  for p in "${pids[@]+"${pids[@]}"}"; do wait "$p" || { echo "winebed: a bed did not start" >&2; exit 1; }; done
  # Beds past the count asked for (a run before asked for more) are stopped.
  for f in "$build"/winebed-bed*.env; do
    [ -f "$f" ] || continue
    n=${f##*-bed}; n=${n%.env}
    if [ "$n" -ge "$count" ]; then stop_bed "$f"; fi
  done
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    for ((n = 0; n < count; n++)); do printf '%s{"id": "%d", "slots": 1}' "$([ $n = 0 ] || echo ', ')" "$n"; done
    printf ']}]}\n'
  } >"$build/winebeds.json"
  ;;
stop)
  # (A pattern that matches no bed stays as it is written: no file, nothing to stop, no failure.)
  for f in "$build"/winebed.env "$build"/winebed-bed*.env; do
    if [ -f "$f" ]; then stop_bed "$f"; fi
  done
  ;;
*) echo "usage: winebed.sh start|stop BUILD_DIR [COUNT]" >&2; exit 2 ;;
esac
