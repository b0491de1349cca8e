#!/usr/bin/env bash
# Builds and runs the frame-facts probe under a virtual display and prints what the engine did, in
# order: policy questions, requests the servers saw, the extension's reports, dialogs and windows.
# Read by hand (see ../README.md for what it showed); "top" loads the pop-up and dialog page and
# ends with a main-frame sign-in, "top2" the nested-frame doors, redirects and dialog texts.
#   tools/probes/frame-facts/run.sh top|top2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/extension"
gcc -shared -fPIC -o "$work/extension/libprobe.so" "$here/extension.c" \
  $(pkg-config --cflags --libs webkitgtk-web-process-extension-6.0)
gcc -o "$work/view" "$here/view.c" $(pkg-config --cflags --libs webkitgtk-6.0 gtk4 libsoup-3.0)
mode="${1:-top}"
[ "$mode" = top ] && mode=mainsignin
cd "$work" && PROBE_DIR="$work" GTK_A11Y=none xvfb-run -a ./view "$mode" 2>/dev/null
