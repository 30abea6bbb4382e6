#!/usr/bin/env bash
# Installs what is missing, builds the x86_64 and i686 programs and the native parser tests, and
# runs every test (Windows ones under Wine + Xvfb) and the i686 phase: the 32-bit program's subset
# under 32-bit Wine, emulated by qemu, beside the x86_64 tests once its build is done. Ends with
# that phase's CTest summary.
#   ./test.sh            everything
#   ./test.sh -R regex   only the CTest tests whose names match (passed on to ctest)
# BUILD_ROOT (default: build) lets several checkouts or helpers keep separate build folders.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
build_root=${BUILD_ROOT:-build}
jobs=$(nproc)

# Each phase's duration goes to the log, so a change can see what it costs.
phase_start=$SECONDS
phase_name=
phase() {
  [ -n "$phase_name" ] && echo "== $phase_name took $((SECONDS - phase_start)) s"
  phase_name=$1 phase_start=$SECONDS
  [ -n "$phase_name" ] && echo "== $phase_name"
  return 0
}

phase "set-up"
bash tools/setup.sh

configure() {  # dir toolchain-or-empty extra...
  local dir=$1 tc=$2; shift 2
  local args=(-S . -B "$dir" -G Ninja -DLATHE_DEPS_DIR="$root/build/_deps")
  [ -n "$tc" ] && args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$tc")
  # CI builds treat warnings as errors (the tree is kept warning-free), keep line tables only (what
  # names a stuck program's frames), compile the larger modules as unity builds and skip the
  # compiler cache (a clean machine's is empty; LATHE_COMPILER_CACHE=ON keeps it): a fresh build in
  # well under half the time. A developer's build keeps full debug information, one unit per
  # source and the cache.
  if [ "${CI:-}" = true ]; then
    args+=(-DLATHE_WERROR="${LATHE_WERROR:-ON}" -DLATHE_DEBUG_INFO=lines -DLATHE_UNITY=ON
           -DLATHE_COMPILER_CACHE="${LATHE_COMPILER_CACHE:-OFF}")
  else
    args+=(-DLATHE_DEBUG_INFO=full -DLATHE_UNITY=OFF -DLATHE_COMPILER_CACHE=ON)
  fi
  cmake "${args[@]}" "$@" >/dev/null
}

phase "configuring x86_64, i686 and native"
# Side by side: a configuration mostly waits on the compilers and tools it starts.
configure "$build_root/x86_64" toolchain-x86_64.cmake & x86_64_configure=$!
configure "$build_root/i686" toolchain-i686.cmake & i686_configure=$!
configure "$build_root/native" ""
wait $x86_64_configure
wait $i686_configure
phase "building x86_64"
# A window test has a test bed (display, prefix, wineserver) to itself; most of their time is
# spent waiting on timers, runs and the X server (the 3-D view draws at most about a quarter of
# the time), so several beds side by side pay even on two cores: three there, four on a larger
# machine. With two, the roads' minutes alone made the phase half an hour on two cores.
beds=${LATHE_TEST_BEDS:-$((jobs > 2 ? 4 : 3))}
# The beds start beside the build (a new prefix boots for most of a minute, mostly waiting on
# Wine) and are ready when the tests begin; a failed build stops them.
beds_log="$build_root/winebeds-start.log"
mkdir -p "$build_root"
bash tools/winebed.sh start "$build_root/x86_64" "$beds" >"$beds_log" 2>&1 & beds_start=$!
trap 'wait $beds_start 2>/dev/null; bash tools/winebed.sh stop "$build_root/x86_64"' EXIT
cmake --build "$build_root/x86_64" -j "$jobs"
wait $beds_start || { cat "$beds_log" >&2; echo "test.sh: the test beds did not start" >&2; exit 1; }
cat "$beds_log"
phase ""

# The x86_64 tests mostly wait on timers, runs and the X server, so the i686 configuration (the
# program folder and what its test phase runs), the native one and the x86_64 benchmarks build
# beside them, at low priority, in a process group of their own (see below).
background_log="$build_root/background-build.log"
i686_ready="$build_root/i686/phase-built"
rm -f "$i686_ready"
background_builds() {
  set -e
  s=$SECONDS
  cmake --build "$build_root/i686" -j "$jobs" --target i686_phase
  touch "$i686_ready"
  echo "== building i686 took $((SECONDS - s)) s"
  s=$SECONDS
  cmake --build "$build_root/native" -j "$jobs"
  echo "== building native took $((SECONDS - s)) s"
  s=$SECONDS
  cmake --build "$build_root/x86_64" -j "$jobs" --target benches
  echo "== building the x86_64 benchmarks took $((SECONDS - s)) s"
}
export build_root jobs i686_ready
export -f background_builds
setsid nice -n 19 bash -c background_builds >"$background_log" 2>&1 &
background=$!

# The shipped 32-bit program under 32-bit Wine, emulated by qemu: the tests labelled i686 (the list
# in cmake/Lathe.cmake), one at a time, since each emulated program keeps about two cores busy.
# A runner that cannot be set up fails here (setup.sh checked it); it is never skipped.
# A -R that matches no i686 test is not a failure here: the x86_64 phase has judged it.
i686_tests() {
  echo "== i686 tests under 32-bit Wine (emulated), from $SECONDS s"
  bash tools/winebed.sh start "$build_root/i686" || return 1
  trap 'bash tools/winebed.sh stop "$build_root/i686"' EXIT
  ctest --test-dir "$build_root/i686" --output-on-failure -j 1 -L i686 --no-tests=ignore "$@"
}
# Once the i686 build is done beside the x86_64 tests, its tests start beside them too, at normal
# priority: the last x86_64 tests leave the processors partly idle, and the emulated ones fill them.
# If the build is not done when the x86_64 tests end, the phase runs after them as before.
i686_log="$build_root/i686-tests.log"
i686_stop="$build_root/i686/phase-not-beside"
rm -f "$i686_log" "$i686_log.status" "$i686_stop"
(
  while [ ! -e "$i686_ready" ]; do
    [ -e "$i686_stop" ] && exit 0
    sleep 2
  done
  rc=0
  i686_tests "$@" >"$i686_log" 2>&1 || rc=$?
  echo "$rc" >"$i686_log.status"
) &
i686_beside=$!

status=0
phase "x86_64 tests under Wine"
trap 'kill -- -$background 2>/dev/null; bash tools/winebed.sh stop "$build_root/x86_64"' EXIT
# (CTest reads the resource file from inside the test folder: its path is absolute.)
ctest --test-dir "$build_root/x86_64" --output-on-failure --resource-spec-file "$(cd "$build_root/x86_64" && pwd)/winebeds.json" \
  -j "$((beds + 2))" "$@" || status=1
bash tools/winebed.sh stop "$build_root/x86_64"
trap - EXIT
touch "$i686_stop"
wait "$i686_beside" || true

phase "finishing the i686 and native builds"
# What the low-priority builds have not done by now is done at normal priority: on a machine kept
# busy by others a nice-19 build all but stops. The builds pick up where they were stopped, and a
# build that failed beside the tests fails here again, with its messages.
kill -- -"$background" 2>/dev/null || true
wait "$background" 2>/dev/null || true
grep '^== ' "$background_log" | sed 's/$/ (beside the x86_64 tests)/' || true
background_builds

phase "native tests"
ctest --test-dir "$build_root/native" --output-on-failure -j "$jobs" "$@" || status=1

# CTest's summary stays the log's last lines: the i686 phase's time is its "Total Test time".
phase ""
if [ -e "$i686_log.status" ]; then
  cat "$i686_log"
  [ "$(cat "$i686_log.status")" = 0 ] || status=1
else
  i686_tests "$@" || status=1
fi
exit $status
