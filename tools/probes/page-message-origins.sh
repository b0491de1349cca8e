#!/usr/bin/env bash
# Runs the page-message probe under a virtual display and checks that every message arrives with
# the true origin of the frame that owns the function it called, that unattributable ones drop, as
# do messages too large and those from a frame their handler does not hear (a web page's "signIn"),
# and that link activations are reported with their frame even when the page hides the click.
set -euo pipefail
probe="$1"
# The lines expected from pages served on the ports top and other.
expected_for() {
  local top="$1" other="$2"
  cat <<END
emailFrame|"top"|main|http://127.0.0.1:$top
emailFrame|"top-after-forged-origin"|main|http://127.0.0.1:$top
brindlowKey|{"ask":"yes"}|main|http://127.0.0.1:$top
brindlowKey|{"ask":"no"}|main|http://127.0.0.1:$top
emailFrame|"resolved:{\"signed\":\"ok\"}"|main|http://127.0.0.1:$top
emailFrame|"rejected:refused here"|main|http://127.0.0.1:$top
emailFrame|"srcdoc"|sub|http://127.0.0.1:$top
emailFrame|"cross-origin-child"|sub|http://localhost:$other
emailFrame|"parent-refused"|sub|http://localhost:$other
emailFrame|"same-origin-child-via-parent"|main|http://127.0.0.1:$top
emailFrame|"stale-tried"|main|http://127.0.0.1:$top
link|http://127.0.0.1:$top/nowhere#a|main|http://127.0.0.1:$top
link|http://localhost:$other/elsewhere|sub|http://localhost:$other
emailFrame|"built-in"|main|://:0
signIn|"built-in"|main|://:0
END
}
source "$(dirname "$0")/sanitized.sh" "$probe"
run_probe "$probe" "$(expected_for 0 0 | wc -l)"
ports=$(grep '^ports|' <<<"$out")
expected=$(expected_for "$(cut -d'|' -f2 <<<"$ports")" "$(cut -d'|' -f3 <<<"$ports")")
got=$(grep -v '^ports|' <<<"$out" | sort)
if [ "$got" != "$(sort <<<"$expected")" ]; then
  echo "page messages differ from what was expected:"
  diff <(sort <<<"$expected") <(echo "$got") || true
  exit 1
fi
echo "all page messages and link activations carried their true frame and origin"
