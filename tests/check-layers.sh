#!/usr/bin/env bash
# Fails when an include crosses the layers: a core source that includes a toolkit, GLib, libsoup,
# libsecret or WebKit header; a file outside app/ and main/ that includes the controller; a
# subsystem that includes another subsystem or the app; base/ or site/ reaching upward.
set -euo pipefail
src=$1
status=0
report() { echo "$1"; echo "$2"; status=1; }

hits=$(grep -rnE '#\s*include\s*[<"](gtk|gdk|glib|gio|gobject|libsoup|webkit|jsc|libsecret)[/.-]' "$src" \
         --include='*.h' --include='*.cpp' | grep -vE "^$src/(platform/gtk|main)/" || true)
[ -z "$hits" ] || report "core files include toolkit headers:" "$hits"

hits=$(grep -rnE '#\s*include\s*"app/AppDelegate.h"' "$src" --include='*.h' --include='*.cpp' \
         | grep -vE "^$src/(app|main)/" || true)
[ -z "$hits" ] || report "files outside app/ and main/ include the controller:" "$hits"

subsystems="web polling signin downloads calls identity update"
for own in $subsystems; do
  others=$(echo "app $subsystems" | tr ' ' '\n' | grep -vx "$own" | paste -sd'|')
  hits=$(grep -rnE "#\s*include\s*\"($others)/" "$src/$own" --include='*.h' --include='*.cpp' || true)
  [ -z "$hits" ] || report "$own/ includes another subsystem:" "$hits"
done

for low in base site; do
  hits=$(grep -rnE "#\s*include\s*\"(app|platform|$(echo $subsystems | tr ' ' '|'))/" "$src/$low" \
           --include='*.h' --include='*.cpp' || true)
  [ -z "$hits" ] || report "$low/ reaches upward:" "$hits"
done
exit $status
