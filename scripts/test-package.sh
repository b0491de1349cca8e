#!/usr/bin/env bash
# The Debian package, as a user and a distribution reviewer meet it: builds it (scripts/build-deb.sh),
# lintian finds no error and no warning, apt-get installs it, its desktop entry and AppStream
# description validate, the installed app starts from the entry under a virtual display, shows its
# window and quits with Ctrl+Q, the bus starts it from its D-Bus service file, `brindlow --version`
# answers, and apt-get purge leaves none of the package's files behind.
# Installing needs root: without it those steps are skipped, and under CI (CI=true) that fails. A
# machine where the package is installed already keeps it: the steps that would remove it are
# skipped the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
began=$SECONDS
under_ci() { case "${CI:-}" in ""|0|false) return 1 ;; *) return 0 ;; esac; }

deb=$(scripts/build-deb.sh)
echo "built $deb in $((SECONDS - began)) s"
# Every tag of warning level or worse fails; overrides say why in debian/*lintian-overrides.
lintian --fail-on error,warning --tag-display-limit 0 build/deb/brindlow_*.changes
echo "lintian: no error, no warning"

skip() {
  echo "skipped: $1"
  if under_ci; then echo "Under CI a skipped package test is a failure." >&2; exit 1; fi
  exit 0
}
[ "$(id -u)" -eq 0 ] || skip "installing the package needs root (install, start, purge)"
if dpkg-query -W -f='${Status}' brindlow 2>/dev/null | grep -q "ok installed"; then
  skip "brindlow is installed on this machine already and the test would remove it"
fi

app_id=$(dpkg-deb -c "$deb" | sed -n 's|.*\./usr/share/applications/\(.*\)\.desktop$|\1|p')
version=$(dpkg-deb --field "$deb" Version)
artifacts=build/deb/installed
mkdir -p "$artifacts"

# The package's paths that exist already (shared folders such as /usr/bin) stay after the purge;
# every other one must go.
shared=$(mktemp)
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|; s|/$||' | while IFS= read -r path; do
  if [ -n "$path" ] && [ -e "$path" ]; then echo "$path"; fi
done | sort >"$shared"
purge() { apt-get purge -y -qq -o DPkg::Lock::Timeout=300 brindlow >/dev/null 2>&1; }
trap 'purge || true; rm -f "$shared"' EXIT

export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y -qq -o DPkg::Lock::Timeout=300 "./$deb" >"$artifacts/apt.log" 2>&1; then
  cat "$artifacts/apt.log" >&2
  exit 1
fi
echo "installed $(basename "$deb")"
owned=$(mktemp)
dpkg-query -L brindlow | grep -vx '/\.' | sort >"$owned"

desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null
echo "desktop-file-validate and appstreamcli validate: passed"

/usr/bin/python3 tests/package/installed.py --entry "/usr/share/applications/$app_id.desktop" \
  --version "$version" --artifacts "$artifacts"

purge || { echo "apt-get purge failed" >&2; exit 1; }
trap 'rm -f "$shared" "$owned"' EXIT
left=$(comm -23 "$owned" "$shared" | while IFS= read -r path; do if [ -e "$path" ]; then echo "$path"; fi; done)
if [ -n "$left" ]; then
  echo "apt-get purge left the package's files behind:" >&2
  echo "$left" >&2
  exit 1
fi
echo "purged: none of its $(comm -23 "$owned" "$shared" | wc -l) own paths is left"
echo "the package step took $((SECONDS - began)) s"
