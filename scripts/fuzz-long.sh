#!/usr/bin/env bash
# Runs every fuzz target for long, one after the other at the lowest priority, on the sanitizer build
# (scripts/builds.sh): each until 10^7 executions or its time below, whichever comes first. Not part
# of CI. Arguments: target names to run only those. FUZZ_LONG_SECONDS overrides every time.
# Each target's summary (executions, coverage, findings) goes to build/asan/fuzz/long/<target>.log,
# new inputs to its corpus folder in the build tree and findings to build/asan/fuzz/long/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/builds.sh

# Seconds per target: the readers driven on the simulated platform run a whole session per input
# and get twice as long.
declare -A seconds=(
  [url_fuzzer]=1800 [json_fuzzer]=1800 [file_names_fuzzer]=1800 [cookie_header_fuzzer]=1800
  [key_request_fuzzer]=1800 [navigation_routes_fuzzer]=1800 [notices_body_fuzzer]=1800
  [page_message_wire_fuzzer]=1800 [update_manifest_fuzzer]=3600 [poll_replies_fuzzer]=3600
  [sign_in_callback_fuzzer]=3600
)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(url_fuzzer json_fuzzer file_names_fuzzer cookie_header_fuzzer key_request_fuzzer
  navigation_routes_fuzzer notices_body_fuzzer page_message_wire_fuzzer update_manifest_fuzzer poll_replies_fuzzer
  sign_in_callback_fuzzer)

configure_sanitized
nice -n 19 cmake --build build/asan -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in "${targets[@]}"; do
  long=build/asan/fuzz/long
  mkdir -p "$long/$target" "build/asan/fuzz/corpus/$target"
  time=${FUZZ_LONG_SECONDS:-${seconds[$target]}}
  printf '== %s: up to 10^7 executions or %s s\n' "$target" "$time"
  if ! nice -n 19 "build/asan/fuzz/$target" -runs=10000000 -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$long/$target/" \
       "build/asan/fuzz/corpus/$target" "fuzz/corpus/$target" >"$long/$target.log" 2>&1; then
    status=1
    printf '   FINDING: see %s and %s/\n' "$long/$target.log" "$long/$target"
  fi
  # The last status line (executions, coverage, features) and the final figures.
  grep -E '^#[0-9]+' "$long/$target.log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$long/$target.log" || true
done
exit "$status"
