#!/usr/bin/env bash
# Fails when a core source includes a toolkit, GLib, libsoup, libsecret or WebKit header.
set -euo pipefail
src=$1
hits=$(grep -rnE '#\s*include\s*[<"](gtk|gdk|glib|gio|gobject|libsoup|webkit|jsc|libsecret)[/.-]' "$src" \
         --include='*.h' --include='*.cpp' | grep -vE "^$src/(platform/gtk|main)/" || true)
if [ -n "$hits" ]; then
  echo "core files include toolkit headers:"; echo "$hits"; exit 1
fi
