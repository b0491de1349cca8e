#!/usr/bin/env bash
# The quick loop for everyday work: the normal build with its unit and GTK adapter tests, without
# the end-to-end scenarios and the sanitizer build. `make test` runs everything, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/builds.sh
configure_normal
cmake --build build/test -j "$(nproc)"
ctest --test-dir build/test --output-on-failure -j "$(nproc)" -LE e2e
