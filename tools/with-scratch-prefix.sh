#!/usr/bin/env bash
# Runs a command in a throw-away copy of the build's Wine prefix, for tests that change what a
# prefix keeps for good (fonts installed machine-wide, machine registry keys). The copy shares
# the bed's unchanged files through hard links (Wine replaces the registry files rather than
# writing into them) and is removed afterwards with its own wineserver.
# Files named with --drop (relative to the prefix) are removed from the copy before anything
# starts in it, so the copy meets the program as a machine that never had them.
#   with-scratch-prefix.sh BUILD_DIR NAME [--drop RELPATH]... -- COMMAND [ARGS...]
set -euo pipefail
build=$(cd "$1" && pwd); name=$2; shift 2
drops=()
while [ "${1:-}" = "--drop" ]; do drops+=("$2"); shift 2; done
[ "${1:-}" = "--" ] && shift
# shellcheck source=tools/bedenv.sh
. "$(dirname "$0")/bedenv.sh"
# shellcheck disable=SC1090
. "$(lathe_bed_env "$build")"
scratch="$build/wineprefix-$name"
WINEPREFIX="$scratch" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
rm -rf "$scratch"
cp -al "$WINEPREFIX" "$scratch"
# The registry files are rewritten, never edited in place, but make sure of it for these three.
for f in system.reg user.reg userdef.reg; do
  [ -f "$scratch/$f" ] && cp --remove-destination "$WINEPREFIX/$f" "$scratch/$f"
done
for d in "${drops[@]+"${drops[@]}"}"; do rm -f "$scratch/$d"; done
cleanup() {
  WINEPREFIX="$scratch" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  WINEPREFIX="$scratch" /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export LATHE_WINEPREFIX="$scratch" LATHE_THROWAWAY_PREFIX=1
"$@"
