#!/usr/bin/env bash
# Start-up of the staged program: seconds from starting Lathe.exe to its main window on screen,
# under the build's test bed with a warm wineserver (the whole process, as a user meets it).
#   bench/startup.sh [BUILD_DIR] [RUNS]     e.g. bench/startup.sh build/x86_64 7
# Prints each run and the median. Starts the test bed if none runs (and stops it again).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/x86_64}" && pwd)
runs=${2:-7}
started=0
if [ ! -f "$build/winebed.env" ]; then
  bash "$root/tools/winebed.sh" start "$build"
  started=1
fi
# shellcheck disable=SC1090
. "$build/winebed.env"
trap '[ $started = 1 ] && bash "$root/tools/winebed.sh" stop "$build"' EXIT
exe="$build/Lathe/Lathe.exe"
times=()
# One run unmeasured: the first start in a bed loads every file from disk.
for i in $(seq 0 "$runs"); do
  t0=$(date +%s.%N)
  (cd "$build/Lathe" && exec /usr/lib/wine/wine64 "$exe" >/dev/null 2>&1) &
  pid=$!
  until xdotool search --onlyvisible --classname 'lathe.exe' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "startup: Lathe.exe ended before its window showed" >&2; exit 1; }
    sleep 0.01
  done
  t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Let the killed process's windows go before the next start looks for a window.
  while xdotool search --onlyvisible --classname 'lathe.exe' >/dev/null 2>&1; do sleep 0.05; done
  [ "$i" = 0 ] && continue
  times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')")
  echo "run $i: ${times[-1]} s"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median of %d: %.3f s\n", NR, a[int((NR+1)/2)]}'
