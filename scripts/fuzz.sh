#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 60) in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
generator=Unix\ Makefiles
command -v ninja >/dev/null && generator=Ninja
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G "$generator" -DCMAKE_BUILD_TYPE=Debug -DBRINDLOW_SANITIZE=ON \
  -DBRINDLOW_FUZZ=ON -DBRINDLOW_GTK=OFF -DBRINDLOW_TESTS=ON -DBRINDLOW_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build/fuzz -j "$(nproc)"
ctest --test-dir build/fuzz --output-on-failure -R '^Fuzz\.'
