#!/usr/bin/env bash
# Installs the desktop app under a prefix (default ~/.local) from a build folder, or removes it.
#   scripts/install.sh [PREFIX] [BUILD_DIR]
#   scripts/install.sh --uninstall [PREFIX]
# Installs the executable, its web process extension, the desktop entry (handler of brindlow:
# addresses) and the icon, then registers the entry as the scheme's default handler.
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

cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ]; then echo "No build in $build: run 'make build' first." >&2; exit 1; fi
app_id=$(sed -n 's/^BRINDLOW_APP_ID:STRING=//p' "$cache")
# The id names files and goes into the desktop entry: only a reverse-DNS name of safe characters.
if ! [[ "$app_id" =~ ^[A-Za-z_][A-Za-z0-9_-]*(\.[A-Za-z_][A-Za-z0-9_-]*)+$ ]]; then
  echo "The build's application id \"$app_id\" is not a reverse-DNS name." >&2; exit 1
fi
binary="$build/app/brindlow"
extension="$build/app/web-extensions/libbrindlow-page-messages.so"
for f in "$binary" "$extension"; do
  if [ ! -f "$f" ]; then echo "Missing $f: build the brindlow target first." >&2; exit 1; fi
done

bin_to="$prefix/bin/brindlow"
ext_to="$prefix/lib/brindlow/web-extensions/libbrindlow-page-messages.so"
desktop_to="$prefix/share/applications/$app_id.desktop"
icon_to="$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"

install -D -m 0755 "$binary" "$bin_to"
install -D -m 0644 "$extension" "$ext_to"
install -D -m 0644 data/brindlow.svg "$icon_to"

# Exec quoting of the desktop-entry format: double quotes, with " ` $ \ escaped and % doubled;
# the key-file layer then doubles every backslash once more.
exec_arg=$(printf '%s' "$bin_to" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')
mkdir -p "$(dirname "$desktop_to")"
sed -e "s|@APP_ID@|$app_id|g" data/brindlow.desktop.in | while IFS= read -r line; do
  if [[ "$line" == Exec=@EXEC@* ]]; then printf 'Exec="%s"%s\n' "$exec_arg" "${line#Exec=@EXEC@}"; else printf '%s\n' "$line"; fi
done >"$desktop_to"
chmod 0644 "$desktop_to"

mkdir -p "$(dirname "$manifest")"
printf '%s\n' "$bin_to" "$ext_to" "$desktop_to" "$icon_to" >"$manifest"

if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop_to" || true; fi
refresh
if command -v xdg-mime >/dev/null; then xdg-mime default "$app_id.desktop" x-scheme-handler/brindlow || true; fi
echo "Installed Brindlow under $prefix."
