#!/usr/bin/env bash
# Every test: the normal build (unit and end-to-end tests), then the sanitizer build with the
# bounded fuzz runs, then the Debian package (built, checked, installed, started and purged; as
# root). Warnings are errors here, as in CI. The last line is ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
generator=Unix\ Makefiles
command -v ninja >/dev/null && generator=Ninja

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== normal build"
# The test build talks to the stand-in web app (its host names, proxy and CA) for the e2e tests.
cmake -S . -B build/test -G "$generator" -DCMAKE_BUILD_TYPE=Debug -DBRINDLOW_WERROR=ON \
  -C tests/e2e/TestSettings.cmake >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" -LE e2e-slow

# The scenarios that wait out the app's real pauses run meanwhile, in their own process group so
# that an early failure of the script ends them too. They use the test build's one proxy port, free
# now that the other scenarios are done.
echo "== slow end-to-end scenarios: started in the background"
slow_log=build/test/e2e-slow.log
setsid ctest --test-dir build/test --output-on-failure -L e2e-slow >"$slow_log" 2>&1 &
slow_pid=$!
trap 'kill -- -"$slow_pid" 2>/dev/null || true' EXIT

echo "== sanitizer build (ASan + UBSan) with bounded fuzz runs"
CC=clang CXX=clang++ cmake -S . -B build/asan -G "$generator" -DCMAKE_BUILD_TYPE=Debug -DBRINDLOW_WERROR=ON \
  -DBRINDLOW_SANITIZE=ON -DBRINDLOW_FUZZ=ON -DBRINDLOW_GTK=OFF -DBRINDLOW_FUZZ_SECONDS="${BRINDLOW_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# Its Release build compiles the app once more: it runs while the slow scenarios wait out their
# pause, which leaves the processors idle.
echo "== the Debian package"
scripts/test-package.sh

echo "== slow end-to-end scenarios"
slow_status=0
wait "$slow_pid" || slow_status=$?
trap - EXIT
cat "$slow_log"
exit "$slow_status"
