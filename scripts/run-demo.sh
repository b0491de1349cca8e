#!/usr/bin/env bash
# `make run`: builds the app for the stand-in web app and runs it on this desktop against it.
# The demo build (build/demo) reaches the stand-in's host names through its proxy on 127.0.0.1 and
# trusts its throwaway CA; the stand-in runs while the app does and stops when the app quits.
#   scripts/run-demo.sh               build, start the stand-in, run the app
#   scripts/run-demo.sh --build-only  build and print the app's path
# BRINDLOW_DEMO_PORT sets the proxy port (default 18443); the control port is the next one.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${BRINDLOW_DEMO_PORT:-18443}
control=$((port + 1))
state=build/demo/standin-ca
python=/usr/bin/python3
standin=tools/standin/standin.py
generator=Unix\ Makefiles
command -v ninja >/dev/null && generator=Ninja

ca=$("$python" "$standin" --make-certs --state "$state")
cmake -S . -B build/demo -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLOW_TESTS=OFF \
  -DBRINDLOW_SITE=https://app.brindlow.test/ -DBRINDLOW_APP_DOMAIN=brindlow-sites.test \
  -DBRINDLOW_NEWEST_MAC=https://www.brindlow-maker.test/download/linux.json \
  -DBRINDLOW_MAC_DOWNLOAD=https://www.brindlow-maker.test/download/brindlow_amd64.deb \
  -DBRINDLOW_PROXY="http://127.0.0.1:$port" -DBRINDLOW_EXTRA_CA="$ca" >/dev/null

cmake --build build/demo --target brindlow -j "$(nproc)"
app=$(find build/demo -type f -name brindlow -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1)
if [ "${1:-}" = "--build-only" ]; then
  echo "$PWD/$app"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop to show the app on: DISPLAY and WAYLAND_DISPLAY are unset (try xvfb-run -a make run)." >&2
  exit 1
fi

ready=$(mktemp -u "${TMPDIR:-/tmp}/brindlow-standin.XXXXXX")
"$python" "$standin" --port "$port" --control-port "$control" --state "$state" --ready-file "$ready" &
standin_pid=$!
stop_standin() {
  kill -TERM "$standin_pid" 2>/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
  rm -f "$ready"
}
trap stop_standin EXIT
for _ in $(seq 100); do
  [ -e "$ready" ] && break
  kill -0 "$standin_pid" 2>/dev/null || { echo "The stand-in did not start (is port $port taken?)." >&2; exit 1; }
  sleep 0.1
done
[ -e "$ready" ] || { echo "The stand-in did not start in time." >&2; exit 1; }

echo "Brindlow runs against the stand-in; quit it (Ctrl+Q) to stop both."
status=0
"$app" || status=$?
exit "$status"
