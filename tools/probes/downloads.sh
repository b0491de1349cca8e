#!/usr/bin/env bash
# Runs the download probe under a virtual display and checks how each download ended.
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
expected="short.bin failed -
complete.bin finished 10
refused.bin failed -
exists.bin failed 3
beside.bin failed -
existing old
beside old
left beside.bin.wkdownload complete.bin exists.bin"
if [ "$out" != "$expected" ]; then
  echo "downloads ended otherwise than expected:"
  diff <(echo "$expected") <(echo "$out") || true
  exit 1
fi
echo "every download ended once, as it should"
