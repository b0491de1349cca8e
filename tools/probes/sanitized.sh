# shellcheck shell=bash disable=SC2034  # probe_env is for the scripts that source this
# Sourced by the probe scripts with the probe binary as $1. A sanitized probe (BRINDLOW_SANITIZE=ON)
# loads the app's instrumented web process extension into the engine's web process, which gets the
# sanitizer runtime preloaded, without the engine's sandbox (it would keep the preload out); every
# instrumented process reports into a folder of this run's own, which must stay empty.
# Sets probe_env (a command prefix, empty for a plain build), no_sanitizer_reports and run_probe.
# Without xvfb-run the probe skips (status 77), except under CI, where that is a failure.
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: scripts/install-deps.sh --tests installs it."
  if [ "${CI:-}" = true ]; then exit 1; fi
  exit 77
fi
probe_env=()
sanitizer_reports=$(mktemp -d)
trap 'rm -rf "$sanitizer_reports"' EXIT
mapfile -t _sanitizer_env < <(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../tests/e2e/run.py" \
  --sanitizer-environment "$1" "$sanitizer_reports")
if [ ${#_sanitizer_env[@]} -gt 0 ]; then
  probe_env=(env "${_sanitizer_env[@]}")
fi

# Fails (status 1, the reports on stderr) when an instrumented process reported anything.
no_sanitizer_reports() {
  local reports=("$sanitizer_reports"/report.*)
  [ -e "${reports[0]}" ] || return 0
  echo "sanitizer reports:" >&2
  cat "${reports[@]}" >&2
  return 1
}

# Runs the probe (its path and arguments) under a virtual display and sets `out` to what it printed;
# a probe that failed, or any sanitizer report, ends the script with that failure.
run_probe() {
  local status=0
  out=$(GTK_A11Y=none xvfb-run -a "${probe_env[@]}" "$@" 2>/dev/null) || status=$?
  no_sanitizer_reports
  [ "$status" -eq 0 ] || exit "$status"
}
