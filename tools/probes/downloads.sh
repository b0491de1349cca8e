#!/usr/bin/env bash
# Runs the download probe under a virtual display and checks how each download ended.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: scripts/install-deps.sh --tests installs it."
  if [ "${CI:-}" = true ]; then exit 1; fi
  exit 77
fi
out=$(GTK_A11Y=none xvfb-run -a "$1" 2>/dev/null)
expected="short.bin failed -
complete.bin finished 10
refused.bin failed -
exists.bin failed 3
existing old"
if [ "$out" != "$expected" ]; then
  echo "downloads ended otherwise than expected:"
  diff <(echo "$expected") <(echo "$out") || true
  exit 1
fi
echo "every download ended once, as it should"
