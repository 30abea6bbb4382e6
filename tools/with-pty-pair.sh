#!/usr/bin/env bash
# Runs a command with a pseudo-terminal pair mapped to two COM ports of the build's Wine prefix.
#   with-pty-pair.sh BUILD_DIR comA comB -- COMMAND [ARGS...]
# The command can unplug the pair and plug it in again, as a person pulls and plugs a cable: it
# finds a folder named by LATHE_PTY_PAIR_CONTROL (a Unix path; Z: plus that path under Wine)
# and creates in it a file "drop" (the pair is removed: both ends fail, the COM names vanish) or
# "make" (a new pair under the same names); the file is deleted once that is done.
set -euo pipefail
build=$1; a=$2; b=$3; shift 3
[ "${1:-}" = "--" ] && shift
# shellcheck source=tools/bedenv.sh
. "$(dirname "$0")/bedenv.sh"
# shellcheck disable=SC1090
. "$(lathe_bed_env "$build")"
dos="$WINEPREFIX/dosdevices"
dir=$(mktemp -d)
mkdir "$dir/control"
socat_pid=
watch_pid=

make_pair() {
  rm -f "$dir/a" "$dir/b"
  socat -d -d "pty,raw,echo=0,link=$dir/a" "pty,raw,echo=0,link=$dir/b" 2>"$dir/socat.log" &
  socat_pid=$!
  echo "$socat_pid" >"$dir/socat.pid"
  for _ in $(seq 50); do [ -e "$dir/a" ] && [ -e "$dir/b" ] && break; sleep 0.1; done
  [ -e "$dir/a" ] && [ -e "$dir/b" ] || { echo "with-pty-pair: socat did not make the pair" >&2; cat "$dir/socat.log" >&2; return 1; }
  ln -sfn "$(readlink -f "$dir/a")" "$dos/$a"
  ln -sfn "$(readlink -f "$dir/b")" "$dos/$b"
}

drop_pair() {
  rm -f "$dos/$a" "$dos/$b"
  if [ -n "$socat_pid" ]; then kill "$socat_pid" 2>/dev/null || true; wait "$socat_pid" 2>/dev/null || true; fi
  socat_pid=
  rm -f "$dir/socat.pid"
}

# Serves the command's requests until the script ends; it owns the pair from then on.
watch_control() {
  while :; do
    if [ -e "$dir/control/drop" ]; then drop_pair; rm -f "$dir/control/drop"; fi
    if [ -e "$dir/control/make" ]; then make_pair; rm -f "$dir/control/make"; fi
    sleep 0.1
  done
}

cleanup() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  [ -e "$dir/socat.pid" ] && kill "$(cat "$dir/socat.pid")" 2>/dev/null || true
  rm -f "$dos/$a" "$dos/$b"; rm -rf "$dir"
}
trap cleanup EXIT
make_pair || exit 1
watch_control &
watch_pid=$!
export LATHE_PTY_PAIR_CONTROL="$dir/control"
"$@"
