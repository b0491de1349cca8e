#!/usr/bin/env bash
# Installs the desktop app under a prefix (default ~/.local) from a build folder, or removes it.
#   scripts/install.sh [PREFIX] [BUILD_DIR]
#   scripts/install.sh --uninstall [PREFIX]
# The build's install rules put in the executable, its web process extension, the desktop entry
# (handler of brindlow: addresses) and the icon; this then registers the entry as the scheme's
# default handler. The list of installed files is kept under the prefix, so uninstalling needs no
# build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

uninstall=false
if [ "${1:-}" = "--uninstall" ]; then uninstall=true; shift; fi
prefix="${1:-$HOME/.local}"
build="${2:-build/release}"
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
manifest="$prefix/share/brindlow/installed-files"

refresh() {
  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$prefix/share/applications" || true; fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
}

if $uninstall; then
  if [ ! -f "$manifest" ]; then echo "Nothing installed under $prefix."; exit 0; fi
  while IFS= read -r file; do
    case "$file" in "$prefix"/*) rm -f -- "$file" ;; esac
  done <"$manifest"
  rm -f -- "$manifest"
  rmdir -- "$prefix/lib/brindlow/web-extensions" "$prefix/lib/brindlow" "$prefix/share/brindlow" 2>/dev/null || true
  refresh
  echo "Removed Brindlow from $prefix."
  exit 0
fi

if [ ! -f "$build/cmake_install.cmake" ]; then echo "No build in $build: run 'make build' first." >&2; exit 1; fi
cmake --install "$build" --prefix "$prefix" >/dev/null

mkdir -p "$(dirname "$manifest")"
{ cat "$build/install_manifest.txt"; echo; echo "$manifest"; } | grep -v '^$' >"$manifest"

desktop_entry=""
while IFS= read -r file; do
  case "$file" in "$prefix"/share/applications/*.desktop) desktop_entry="$file" ;; esac
done <"$manifest"
if [ -z "$desktop_entry" ]; then echo "The build installed no desktop entry." >&2; exit 1; fi
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop_entry" || true; fi
refresh
if command -v xdg-mime >/dev/null; then xdg-mime default "$(basename "$desktop_entry")" x-scheme-handler/brindlow || true; fi
echo "Installed Brindlow under $prefix."
