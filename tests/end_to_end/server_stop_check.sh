#!/usr/bin/env bash
# A server that shows its badge must not wait for the window system once its
# request pipe closes: the fault this guards against made every stop with a
# display take about 2 s longer. Runs the benchmark's stop figure (g) on the
# display of the test session and without one, side by side, and fails only
# when the display adds a second or more. The ratio of the two is the
# benchmark's to print; on a loaded machine it swings far more than a
# test may allow.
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
# the display may cost time, but far less than the 2 s of the old fault
verdict=$(python3 -c "
w, wo = $with, $without
print('OK' if w < wo + 1000 else 'FAIL')")
echo "server stop check: $arch with display $with ms, without $without ms: $verdict"
[ "$verdict" = OK ] || fail "a server with a display takes $with ms to stop, without one $without ms"
