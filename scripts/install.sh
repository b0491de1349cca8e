#!/usr/bin/env bash
# Installs the desktop app under a prefix (default ~/.local) from a build folder, or removes it.
#   scripts/install.sh [PREFIX] [BUILD_DIR]
#   scripts/install.sh --uninstall [PREFIX]
# The build's install rules put in the executable, its web process extension, the desktop entry
# (handler of brindlow: addresses) with its D-Bus service file, the icons, the AppStream
# description and the manual page; this then registers the entry as the scheme's default handler. Where it may write /etc/pam.d (as root), it adds the PAM service "brindlow" the
# password check uses; elsewhere PAM falls back to the system's "other" service. The list of
# installed files is kept under the prefix, so uninstalling needs no build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

uninstall=false
if [ "${1:-}" = "--uninstall" ]; then uninstall=true; shift; fi
prefix="${1:-$HOME/.local}"
build="${2:-build/release}"
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
manifest="$prefix/share/brindlow/installed-files"
pam_service=/etc/pam.d/brindlow

refresh() {
  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$prefix/share/applications" || true; fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
}

if $uninstall; then
  if [ ! -f "$manifest" ]; then echo "Nothing installed under $prefix."; exit 0; fi
  while IFS= read -r file; do
    case "$file" in "$prefix"/*|"$pam_service") rm -f -- "$file" ;; esac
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

# A PAM service file an administrator already has is left as it is.
if [ -e "$pam_service" ]; then
  echo "PAM: $pam_service exists already and is left as it is."
elif [ -d /etc/pam.d ] && [ -w /etc/pam.d ]; then
  install -m 0644 data/pam/brindlow "$pam_service"
  echo "$pam_service" >>"$manifest"
else
  echo "PAM: /etc/pam.d is not writable, so the password check uses the system's \"other\" service."
  echo "     To give Brindlow its own: sudo install -m 0644 data/pam/brindlow $pam_service"
fi

desktop_entry=""
while IFS= read -r file; do
  case "$file" in "$prefix"/share/applications/*.desktop) desktop_entry="$file" ;; esac
done <"$manifest"
if [ -z "$desktop_entry" ]; then echo "The build installed no desktop entry." >&2; exit 1; fi
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop_entry" || true; fi
refresh
if command -v xdg-mime >/dev/null; then xdg-mime default "$(basename "$desktop_entry")" x-scheme-handler/brindlow || true; fi
echo "Installed Brindlow under $prefix."
