#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on Debian 12.
#   scripts/install-deps.sh           build, demo and the Debian package
#   scripts/install-deps.sh --tests   and what the tests need
#   scripts/install-deps.sh --bench   and what the whole-app benchmarks need beyond the tests (plots)
# Idempotent: packages already present are skipped without touching the network.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # llvm-symbolizer: sanitizer reports name functions, and leak suppressions match library functions
  llvm
  libgtk-4-dev libwebkitgtk-6.0-dev libsoup-3.0-dev libsecret-1-dev libssl-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev liburiparser-dev
  libpam0g-dev
  # make deb: dpkg-buildpackage and the dh sequence of debian/rules
  dpkg-dev debhelper
)
# hunspell-en-us: the spelling dictionary of the web app's own language (the engine uses the user's
# languages it finds a dictionary for)
run_packages=(python3 openssl xdg-utils desktop-file-utils tpm2-openssl hunspell-en-us)
test_packages=(
  xvfb xauth dbus-daemon dbus-bin libglib2.0-bin python3-gi gir1.2-glib-2.0 gnome-keyring libsecret-tools
  dunst libnotify-bin attr libpam-wrapper pamtester xdotool imagemagick curl gir1.2-gtk-4.0
  # runs the page scripts the shell injects, in unit tests
  nodejs
  # a software TPM for the device-key tests
  swtpm libtss2-tcti-swtpm0
  # moves the app's wall clock in the connect-flow scenario instead of waiting ten minutes
  libfaketime
  # xprop: the startup id and the class a window was presented with
  x11-utils
  # the package test (scripts/test-package.sh): the package checker, and appstreamcli for the
  # installed AppStream description
  lintian appstream
)

# Only the benchmarks draw (bench/soak/soak.py plots its run); the tests never need it.
# chromium: the peer the whole-app benchmark measures Brindlow against, side by side.
# strace: what woke the app's main thread (bench/app/measure.py --wakeups records its polls).
bench_packages=(python3-matplotlib chromium strace)

want=("${build_packages[@]}" "${run_packages[@]}")
case "${1:-}" in
  --tests) want+=("${test_packages[@]}") ;;
  # The whole-app benchmarks run the app in the e2e harness's sealed session.
  --bench) want+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
