#!/usr/bin/env bash
# A server that shows its badge ends as quickly once its request pipe closes
# as one without a display: its stop must not wait for the window system.
# Runs the benchmark's stop figure (g) on the display of the test session and
# without one, side by side, and compares the two medians.
#
# usage: server_stop_check.sh x86|x64 <bin folder>
set -uo pipefail
arch=${1:?arch}
bin=$(realpath -m "${2:?bin folder}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() { echo "server stop check: $*" >&2; exit 1; }
. "$root/tools/wine-env.sh"
loader=$(wine_loader "$arch") || fail "unknown architecture $arch"
[ -n "${DISPLAY:-}" ] || fail "no X display; run it through ./test, or start Xvfb and export DISPLAY"
[ -f "$bin/heliodrum-bench.exe" ] || fail "missing $bin/heliodrum-bench.exe"

stop_ms() {  # the median stop time (g) prints, in ms
  local out
  out=$(timeout 300 "$@" "$bin/heliodrum-bench.exe" --only g </dev/null 2>/dev/null | grep '^(g)')
  [[ $out =~ :\ ([0-9.]+)\ ms ]] || fail "no figure (g): ${out:-nothing printed}"
  echo "${BASH_REMATCH[1]}"
}
with=$(stop_ms "$loader") || exit 1
without=$(stop_ms env -u DISPLAY "$loader") || exit 1
# within 1.2 times the stop without a display, or 50 ms more
verdict=$(python3 -c "
w, wo = $with, $without
print('OK' if w <= max(1.2 * wo, wo + 50) else 'FAIL')")
echo "server stop check: $arch with display $with ms, without $without ms: $verdict"
[ "$verdict" = OK ] || fail "a server with a display takes $with ms to stop, without one $without ms"
