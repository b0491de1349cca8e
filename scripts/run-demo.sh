#!/usr/bin/env bash
# Builds the core and says where the desktop app stands; the GTK front end replaces this.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=Unix\ Makefiles
command -v ninja >/dev/null && generator=Ninja
cmake -S . -B build/demo -G "$generator" -DBRINDLOW_TESTS=OFF -DBRINDLOW_GTK=OFF >/dev/null
cmake --build build/demo -j "$(nproc)"
echo "Core built. The desktop app arrives with the GTK front end."
