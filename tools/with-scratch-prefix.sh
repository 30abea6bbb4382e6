#!/usr/bin/env bash
# Runs a command in a throw-away copy of the build's Wine prefix, for tests that change what a
# prefix keeps for good (fonts installed machine-wide, machine registry keys). The copy shares
# Wine's modules with the bed (tools/prefix.sh) and is removed afterwards with its own wineserver.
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
# shellcheck source=tools/prefix.sh
. "$(dirname "$0")/prefix.sh"
scratch="$build/wineprefix-$name"
WINEPREFIX="$scratch" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
lathe_copy_prefix "$WINEPREFIX" "$scratch"
for d in "${drops[@]+"${drops[@]}"}"; do rm -f "$scratch/$d"; done
cleanup() {
  WINEPREFIX="$scratch" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  WINEPREFIX="$scratch" /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export LATHE_WINEPREFIX="$scratch" LATHE_THROWAWAY_PREFIX=1
"$@"
