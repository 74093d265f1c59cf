#!/usr/bin/env bash
# Editor pictures need a display. A scan asked for them on a machine without
# one says so once and checks every plug-in without opening its editor: the
# check passes, its last stage is the facts, and no picture is named or kept.
#
# usage: no_display_check.sh x86|x64 <bin folder> <work folder>
set -uo pipefail
arch=${1:?arch}
bin=$(realpath -m "${2:?bin folder}")
work=$(realpath -m "${3:?work folder}")
fail() { echo "no display check: $*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/scan_check_setup.sh" "$arch" "$bin"

# A Wine program started without DISPLAY makes a desktop without a display,
# and every later program of the same wineserver would share it: the scan runs
# in a prefix and wineserver of its own (made once, beside the project's), so
# the tests after it still have their display.
own_prefix="$(dirname "$WINEPREFIX")/wine-prefix-no-display"
HELIODRUM_WINEPREFIX=$own_prefix "$root/tools/setup.sh" >/dev/null 2>&1 || fail "cannot make the prefix $own_prefix"
export WINEPREFIX=$own_prefix
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

rm -rf "$work" && mkdir -p "$work/plugins" || fail "cannot use $work"
cp "$bin/plugins/check_well_behaved.dll" "$bin/plugins/plain_effect.dll" "$work/plugins/" ||
  fail "missing a test plug-in"
windows() { printf 'Z:%s' "${1//\//\\}"; }
# Wine's display driver reads DISPLAY as each program starts
env -u DISPLAY timeout 600 "$loader" "$bin/heliodrum-scan.exe" --check-editor --timeout 120 --check-timeout 120 \
  --progress plain --list "$(windows "$work/list.json")" "$(windows "$work/plugins")" </dev/null \
  >"$work/scan.txt" 2>&1 || fail "the scan failed: $(tail -20 "$work/scan.txt")"
said=$(grep -c "^no display: plug-ins' editors are not opened, and no pictures of them are taken$" "$work/scan.txt")
[ "$said" = 1 ] || fail "said $said time(s) that there is no display: $(head -5 "$work/scan.txt")"
/usr/bin/python3 - "$work/list.json" <<'PYTHON' || fail "the list is not as it should be"
import json, sys
entries = json.load(open(sys.argv[1], encoding="utf-8"))["plugins"]
problems = []
for e in entries:
    check = e.get("check")
    if not check or check["status"] != "passed" or check["stage"] != "facts" or "picture" in check:
        problems.append(f"{e['path']}: {json.dumps(check)}")
if len(entries) != 2 or not any(e.get("check", {}).get("editor") for e in entries):
    problems.append(f"{len(entries)} entries, none with an editor")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON
[ ! -e "$work/plugin-editor-pictures" ] || fail "a folder of pictures was made"
echo "no display: said once, 2 plug-ins checked without their editors"
