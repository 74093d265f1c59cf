#!/usr/bin/env bash
# A scanner killed in the middle of a scan (as a host that embeds it and
# crashes would be) keeps the work it finished: 300 modules scanned, then the
# scan waits on a module that never loads; once the list on disk holds the
# 300 (the scanner saves as it goes) the scanner is killed. The list must hold
# all 300 as ok, and the next run must keep them as unchanged and scan only
# the module that was cut short.
#
# usage: killed_scan_check.sh x86|x64 <bin folder> <work folder>
set -uo pipefail
arch=${1:?arch}
bin=$(realpath -m "${2:?bin folder}")
work=$(realpath -m "${3:?work folder}")
fail() { echo "killed scan check: $*" >&2; [ -n "${scanner:-}" ] && kill -9 "$scanner" 2>/dev/null; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/scan_check_setup.sh" "$arch" "$bin"

rm -rf "$work" && mkdir -p "$work/plugins" || fail "cannot use $work"
for i in $(seq -w 1 300); do cp "$bin/plugins/plain_effect.dll" "$work/plugins/effect_$i.dll" || fail "cannot copy"; done
# sorted last, so that it is asked for after the others have been
cp "$bin/plugins/entry_hangs.dll" "$work/plugins/zz_never_loads.dll" || fail "missing entry_hangs.dll"

windows() { printf 'Z:%s' "${1//\//\\}"; }
list=$work/list.json
ok_count() {
  /usr/bin/python3 -c '
import json, sys
try: entries = json.load(open(sys.argv[1], encoding="utf-8"))["plugins"]
except Exception: print(0); sys.exit()
print(sum(1 for e in entries if e.get("status") == "ok" and "effect_" in e["path"]))' "$list"
}

"$loader" "$bin/heliodrum-scan.exe" --progress plain --timeout 3600 --jobs 2 --list "$(windows "$list")" \
  "$(windows "$work/plugins")" </dev/null >"$work/first.txt" 2>&1 &
scanner=$!
started=$SECONDS
# the event itself: the list on disk holding the finished work, however slow
# the machine (a generous ceiling, not a timing)
until [ "$(ok_count)" = 300 ]; do
  kill -0 "$scanner" 2>/dev/null || fail "the scanner ended before it was killed: $(tail -5 "$work/first.txt")"
  [ $((SECONDS - started)) -lt 900 ] || fail "the list never held the 300 modules: $(tail -5 "$work/first.txt")"
  sleep 0.5
done
grep -q '\[301/301\]' "$work/first.txt" && fail "the module that never loads finished: $(tail -5 "$work/first.txt")"
kill -9 "$scanner"
wait "$scanner" 2>/dev/null
scanner=
echo "killed scan check: the list held the 300 modules after $((SECONDS - started)) s; the scanner was killed"
[ "$(ok_count)" = 300 ] || fail "the killed scanner's list holds $(ok_count) of the 300"

# the next run keeps the 300 and scans only what was cut short
timeout 900 "$loader" "$bin/heliodrum-scan.exe" --progress plain --timeout 5 --jobs 2 --list "$(windows "$list")" \
  "$(windows "$work/plugins")" </dev/null >"$work/second.txt" 2>&1
grep -q 'Found 301 module(s): 1 to scan, 300 unchanged' "$work/second.txt" ||
  fail "the next run did not keep the 300: $(head -3 "$work/second.txt")"
echo "killed scan check: passed ($arch)"
