#!/usr/bin/env bash
# Fails when JSON is written anywhere but json::write (src/base/Json.cpp): the library's own dump()
# throws on bytes that are not UTF-8, and an exception through a GLib callback ends the process.
set -euo pipefail
src=$1
hits=$(grep -rnE '(\.|->)dump\(|<<\s*[A-Za-z_]*[Jj]son\b|\bto_string\(\s*[A-Za-z_]*[Jj]son' "$src" \
         --include='*.h' --include='*.cpp' | grep -vE "^$src/base/Json\.cpp:" || true)
if [ -n "$hits" ]; then
  echo "JSON written other than through json::write:"
  echo "$hits"
  exit 1
fi
