#!/usr/bin/env bash
# Fails when an include crosses the layers of ARCHITECTURE.md. Each layer includes only the folders
# below it (and itself):
#   base/                      base/
#   site/                      base/
#   platform/ (the contracts)  base/; headers only, no behaviour
#   a subsystem                site/, base/, the contracts
#   app/                       the subsystems, site/, base/, the contracts
#   platform/gtk/              the contracts, site/, base/ (no subsystem, no app/, no main/)
#   main/                      anything
# and no core source (everything but platform/gtk/ and main/) includes a toolkit, GLib, libsoup,
# libsecret or WebKit header. A folder of src/ that has no place here fails too.
set -euo pipefail
src=$1
status=0
report() { echo "$1"; echo "$2"; status=1; }

subsystems="web polling signin downloads calls identity update"

for folder in "$src"/*/; do
  name=$(basename "$folder")
  case " base site platform app main $subsystems " in
    *" $name "*) ;;
    *) report "src/$name/ has no place in the layers:" "add it to tests/check-layers.sh and ARCHITECTURE.md" ;;
  esac
done

# Our own includes ("folder/File.h") of the files under $src/$1 (without its folder $2, if given),
# each as "file:line:text" with the layer the included file belongs to in front.
ownIncludes() {
  local exclude=()
  [ -n "${2:-}" ] && exclude=(--exclude-dir="$2")
  grep -rnE '^\s*#\s*include\s*"[A-Za-z_]+/' "$src/$1" --include='*.h' --include='*.cpp' "${exclude[@]}" |
    while IFS= read -r hit; do
      local path=${hit#*\"}
      path=${path%%\"*}
      case $path in
        platform/gtk/*) echo "platform/gtk $hit" ;;
        *) echo "${path%%/*} $hit" ;;
      esac
    done || true
}

# Fails when a file of layer $1 (folder $2, less its folder $3) includes a layer not in $4.
allowOnly() {
  local layer=$1 folder=$2 exclude=$3 allowed=" $4 "
  local known=" base site platform platform/gtk app main $subsystems "
  local hits
  hits=$(ownIncludes "$folder" "$exclude" | while read -r included hit; do
    [[ $known == *" $included "* && $allowed != *" $included "* ]] && echo "$hit"
  done || true)
  [ -z "$hits" ] || report "$layer includes a layer above it or beside it (it may include only:$allowed):" "$hits"
}

allowOnly "base/" base "" "base"
allowOnly "site/" site "" "site base"
allowOnly "platform/ (the contracts)" platform gtk "platform base"
for own in $subsystems; do
  allowOnly "$own/" "$own" "" "$own site base platform"
done
allowOnly "app/" app "" "app $subsystems site base platform"
allowOnly "platform/gtk/" platform/gtk "" "platform/gtk platform site base"

hits=$(find "$src/platform" -path "$src/platform/gtk" -prune -o -type f -name '*.cpp' -print)
[ -z "$hits" ] || report "the contracts in platform/ hold behaviour (headers only):" "$hits"

hits=$(grep -rnE '#\s*include\s*[<"](gtk|gdk|glib|gio|gobject|libsoup|webkit|jsc|libsecret)[/.-]' "$src" \
         --include='*.h' --include='*.cpp' | grep -vE "^$src/(platform/gtk|main)/" || true)
[ -z "$hits" ] || report "core files include toolkit headers:" "$hits"
exit $status
