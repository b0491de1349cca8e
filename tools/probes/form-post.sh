#!/usr/bin/env bash
# Runs the form-post probe under a virtual display and checks that a POST whose answer the core
# dropped never reaches the server.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: scripts/install-deps.sh --tests installs it."
  if [ "${CI:-}" = true ]; then exit 1; fi
  exit 77
fi
source "$(dirname "$0")/sanitized.sh" "$1"
out=$(GTK_A11Y=none xvfb-run -a "${probe_env[@]}" "$1" 2>/dev/null) || probe_status=$?
no_sanitizer_reports
[ "${probe_status:-0}" -eq 0 ] || exit "$probe_status"
expected="dropped
posts 0"
if [ "$out" != "$expected" ]; then
  echo "the dropped form post went otherwise than expected:"
  diff <(echo "$expected") <(echo "$out") || true
  exit 1
fi
echo "a form post whose answer was dropped sent nothing"
