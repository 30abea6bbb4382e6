#!/usr/bin/env bash
# Runs a command with a pseudo-terminal pair mapped to two COM ports of the build's Wine prefix.
#   with-pty-pair.sh BUILD_DIR comA comB -- COMMAND [ARGS...]
set -euo pipefail
build=$1; a=$2; b=$3; shift 3
[ "${1:-}" = "--" ] && shift
# shellcheck source=tools/bedenv.sh
. "$(dirname "$0")/bedenv.sh"
# shellcheck disable=SC1090
. "$(lathe_bed_env "$build")"
dos="$WINEPREFIX/dosdevices"
dir=$(mktemp -d)
socat -d -d "pty,raw,echo=0,link=$dir/a" "pty,raw,echo=0,link=$dir/b" 2>"$dir/socat.log" &
socat_pid=$!
cleanup() { kill "$socat_pid" 2>/dev/null || true; rm -f "$dos/$a" "$dos/$b"; rm -rf "$dir"; }
trap cleanup EXIT
for _ in $(seq 50); do [ -e "$dir/a" ] && [ -e "$dir/b" ] && break; sleep 0.1; done
[ -e "$dir/a" ] && [ -e "$dir/b" ] || { echo "with-pty-pair: socat did not make the pair" >&2; cat "$dir/socat.log" >&2; exit 1; }
ln -sfn "$(readlink -f "$dir/a")" "$dos/$a"
ln -sfn "$(readlink -f "$dir/b")" "$dos/$b"
"$@"
