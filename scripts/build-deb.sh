#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the source tree, into build/deb/.
#   scripts/build-deb.sh
# The copy holds what git knows of (tracked files and new ones it does not ignore), so nothing a
# build left in the tree goes in. dpkg-buildpackage then runs debian/rules (dh with CMake) there,
# without the tests (the nocheck profile: scripts/test.sh runs them on its own build). Build
# settings come from BRINDLOW_CMAKE_ARGS (see debian/rules); its output lands beside the copy.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
out=build/deb
source_dir="$out/brindlow-$version"
rm -rf "$out"
mkdir -p "$source_dir"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  if [ -e "$file" ]; then printf '%s\0' "$file"; fi
done | xargs -0 cp --parents -t "$source_dir"

jobs=$(nproc)
(
  cd "$source_dir"
  DEB_BUILD_OPTIONS="nocheck parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage --build=full --build-profiles=nocheck --no-sign
) >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log" >&2; echo "The package did not build: $out/build.log" >&2; exit 1; }
rm -rf "$source_dir"
ls "$out"/brindlow_"$version"_*.deb
