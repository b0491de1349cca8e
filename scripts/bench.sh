#!/usr/bin/env bash
# Builds and runs the core benchmarks (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=Unix\ Makefiles
command -v ninja >/dev/null && generator=Ninja
cmake -S . -B build/bench -G "$generator" -DCMAKE_BUILD_TYPE=Release -DBRINDLOW_BENCH=ON -DBRINDLOW_TESTS=OFF \
  -DBRINDLOW_GTK=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/brindlow_bench*; do [ -x "$b" ] && "$b" "$@"; done
