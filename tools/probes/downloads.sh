#!/usr/bin/env bash
# Runs the download probe under a virtual display and checks how each download ended.
set -euo pipefail
source "$(dirname "$0")/sanitized.sh" "$1"
run_probe "$1"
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
