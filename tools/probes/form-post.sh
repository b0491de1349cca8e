#!/usr/bin/env bash
# Runs the form-post probe under a virtual display and checks that a POST whose answer the core
# dropped never reaches the server.
set -euo pipefail
source "$(dirname "$0")/sanitized.sh" "$1"
run_probe "$1"
expected="dropped
posts 0"
if [ "$out" != "$expected" ]; then
  echo "the dropped form post went otherwise than expected:"
  diff <(echo "$expected") <(echo "$out") || true
  exit 1
fi
echo "a form post whose answer was dropped sent nothing"
