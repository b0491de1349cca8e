#!/usr/bin/env bash
# Every test, as CI runs it: the normal build with its unit, adapter and end-to-end tests, the
# sanitizer build of the whole app with its unit and adapter tests, a smoke set of end-to-end
# scenarios on the sanitized binary and extension, and bounded fuzz runs (scripts/builds.sh), then the
# Debian package (built, checked, installed, started and purged; as root).
#
# Two cores, so what waits runs beside what computes: the scenarios that wait out the app's real
# pauses (minutes, nearly idle) start as soon as the normal build is done and run in the background
# throughout; the sanitizer build compiles at the lowest priority while the normal build's tests run
# (end-to-end modules two at a time, each in a network namespace of its own), so it takes the cores
# whenever the tests wait and yields them whenever they compute. Each phase line gives the seconds
# since the start. The last line is ctest's summary of the slow scenarios.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/builds.sh
jobs=$(nproc)

# A sanitized process stops at its first report, which fails its test. The libraries' own
# allocations are no leaks of ours (tests/sanitizers/lsan-suppressions.txt); a program may add
# options of its own (tests/sanitizers/<program>.options). The runtime's __tls_get_addr interceptor
# (clang up to 16) takes some of glibc's dynamic TLS blocks for an old layout and crashes the leak
# check now and then ("Tracer caught signal 11"): it stays out.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:include_if_exists=$PWD/tests/sanitizers/%b.options
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan-suppressions.txt:print_suppressions=0
# GLib's slice allocator hides blocks from the sanitizers; plain malloc lets them see each.
export G_SLICE=always-malloc

phase() { printf '== %s (%d s)\n' "$*" "$SECONDS"; }

# Background work runs in a process group of its own (same session, so its priority counts against
# the tests'), which an early end of the script ends too.
background=()
trap 'for group in "${background[@]}"; do kill -- -"$group" 2>/dev/null || true; done' EXIT
start_in_background() {
  set -m
  "$@" &
  set +m
  background+=("$!")
}

phase "normal build"
configure_normal
cmake --build build/test -j "$jobs"

phase "slow end-to-end scenarios: started in the background"
slow_log=build/test/e2e-slow.log
start_in_background ctest --test-dir build/test --output-on-failure -L e2e-slow >"$slow_log" 2>&1
slow_pid=$!

phase "sanitizer build: started in the background at the lowest priority"
sanitizer_log=build/sanitizer-build.log
configure_sanitized
start_in_background nice -n 19 cmake --build build/asan -j "$jobs" >"$sanitizer_log" 2>&1
sanitizer_pid=$!

phase "normal build: unit, adapter and end-to-end tests"
ctest --test-dir build/test --output-on-failure -j "$jobs" -LE e2e-slow

phase "sanitizer build: finishing"
if ! wait "$sanitizer_pid"; then
  cat "$sanitizer_log"
  exit 1
fi

phase "sanitizer build: unit and adapter tests, end-to-end smoke scenarios, fuzz runs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# Its Release build compiles the app once more, while the slow scenarios may still wait out their
# pause.
phase "the Debian package"
scripts/test-package.sh

phase "slow end-to-end scenarios: waiting for them"
slow_status=0
wait "$slow_pid" || slow_status=$?
trap - EXIT
cat "$slow_log"
phase "done"
exit "$slow_status"
