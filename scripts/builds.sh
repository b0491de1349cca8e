# shellcheck shell=bash
# The test builds, configured alike by every script that makes them (sourced by test.sh and check.sh).
# Warnings are errors, as in CI. Both are built for the stand-in web app (its host names, a proxy port
# derived from the build folder and its CA): the end-to-end tests run their binaries.
generator=Unix\ Makefiles
command -v ninja >/dev/null && generator=Ninja

# The normal build (GCC): unit, adapter and end-to-end tests.
configure_normal() {
  cmake -S . -B build/test -G "$generator" -DCMAKE_BUILD_TYPE=Debug -DBRINDLOW_WERROR=ON \
    -C tests/e2e/TestSettings.cmake >/dev/null
}

# The sanitizer build (clang, for libFuzzer): the whole app with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, its unit and adapter tests, a smoke set of end-to-end scenarios and the
# fuzz targets, each run for BRINDLOW_FUZZ_SECONDS (default 10).
configure_sanitized() {
  CC=clang CXX=clang++ cmake -S . -B build/asan -G "$generator" -DCMAKE_BUILD_TYPE=Debug -DBRINDLOW_WERROR=ON \
    -DBRINDLOW_SANITIZE=ON -DBRINDLOW_FUZZ=ON -DBRINDLOW_FUZZ_SECONDS="${BRINDLOW_FUZZ_SECONDS:-10}" \
    -C tests/e2e/TestSettings.cmake >/dev/null
}
