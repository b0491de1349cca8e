#!/usr/bin/env bash
# Runs the adapter tests that need a display (the engine's contexts open one) under a virtual display.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: scripts/install-deps.sh --tests installs it."
  if [ "${CI:-}" = true ]; then exit 1; fi
  exit 77
fi
GTK_A11Y=none exec xvfb-run -a "$@"
