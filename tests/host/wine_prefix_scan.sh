#!/usr/bin/env bash
# `./scan --wine-prefix DIR` end to end, on a fresh prefix that stands for a
# user's own: test plug-ins are placed only in standard places of that prefix
# (Common Files, Program Files (x86), registry VSTPluginsPath values, one of
# which names a linked folder so that a module is reached twice), a program of
# the "user" runs in the prefix during the scan, and the script runs as a user
# runs it, without building. Checks that the places are listed with their
# origins and Linux paths, that every module is found exactly once, that the
# list validates against host/plugin-list.schema.json, and that the user's
# program still runs afterwards.
#
# usage: wine_prefix_scan.sh <x64 build tree>
set -uo pipefail
tree=$(realpath -m "${1:?x64 build tree}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_root=$(dirname "$tree")
work=$tree/wine-prefix-scan
prefix=$work/prefix
started=$SECONDS

user_program=
fail() {
  echo "wine prefix scan: $*" >&2
  echo "wine prefix scan: the prefix and the outputs stay in $work" >&2
  [ -n "$user_program" ] && kill "$user_program" 2>/dev/null
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null
  exit 1
}
step() { echo "wine prefix scan: $(( SECONDS - started )) s: $*"; }

[ "$(basename "$tree")" = x64 ] || fail "$tree is not an x64 tree beside the others (the scan script looks for <root>/x64)"
for file in bin/heliodrum-scan.exe bin/ScanServer-x64.exe bin/plugins/plain_effect.dll; do
  [ -f "$tree/$file" ] || fail "missing $tree/$file"
done
[ -n "${DISPLAY:-}" ] || fail "no X display; run it through ./test, or start Xvfb and export DISPLAY"

# The previous run's prefix goes; its wineserver, should one be left, with it.
if [ -d "$prefix" ]; then
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2>/dev/null
fi
rm -rf "$work" && mkdir -p "$work" || fail "cannot use $work"

# Everything below runs in the test's prefix; tools/wine-env.sh gives the
# quiet settings only.
. "$root/tools/wine-env.sh"
export WINEPREFIX=$prefix
wine() { /usr/lib/wine/wine64 "$@" </dev/null >>"$work/wine.log" 2>&1; }

step "making a fresh prefix"
wine wineboot -i || fail "wineboot -i failed: $(tail -5 "$work/wine.log")"
# Wine keeps the new registry in its server until that ends; a user's prefix
# has its registry files on disk, and the scan looks for them
/usr/lib/wine/wineserver -w 2>/dev/null
[ -f "$prefix/system.reg" ] || fail "the fresh prefix has no system.reg"
# The user's own program, running through the scan in the same prefix.
/usr/lib/wine/wine64 notepad </dev/null >/dev/null 2>&1 &
user_program=$!

drive_c=$prefix/drive_c
common=$drive_c/Program\ Files/Common\ Files
mkdir -p "$common/VST2" "$common/VST3" "$common/CLAP" "$drive_c/Plugins" "$drive_c/Program Files (x86)/VSTPlugins" ||
  fail "cannot make the plug-in folders"
cp "$tree/bin/plugins/plain_effect.dll" "$tree/bin/plugins/shell.dll" "$common/VST2/" || fail "cannot place the VST 2 plug-ins"
# a linked folder: Wine shows it as a plain folder, so only the file's
# identity tells that its modules are those of VST2
ln -s "../Program Files/Common Files/VST2" "$drive_c/Plugins/VST2-link"
expected=("x64 C:\\Program Files\\Common Files\\VST2\\plain_effect.dll"
          "x64 C:\\Program Files\\Common Files\\VST2\\shell.dll")
x86_tree=$build_root/x86
if [ -f "$x86_tree/bin/plugins/plain_effect.dll" ] && [ -f "$x86_tree/bin/ScanServer-x86.exe" ]; then
  cp "$x86_tree/bin/plugins/plain_effect.dll" "$drive_c/Program Files (x86)/VSTPlugins/plain_effect_32.dll"
  expected+=("x86 C:\\Program Files (x86)\\VSTPlugins\\plain_effect_32.dll")
fi
# a VST3 bundle gives one module per architecture it carries
for bundle in "$tree"/bin/plugins/*.vst3; do
  [ -e "$bundle" ] || continue
  name=$(basename "$bundle")
  case $name in *hangs*|*faults*) continue ;; esac  # the schema check covers those; this test is about places
  cp -r "$bundle" "$common/VST3/"
  if [ -d "$bundle" ]; then
    [ -f "$bundle/Contents/x86_64-win/$name" ] && expected+=("x64 C:\\Program Files\\Common Files\\VST3\\$name")
    [ -f "$bundle/Contents/x86-win/$name" ] && expected+=("x86 C:\\Program Files\\Common Files\\VST3\\$name")
  else
    expected+=("x64 C:\\Program Files\\Common Files\\VST3\\$name")
  fi
done
for clap in "$tree"/bin/plugins/*.clap; do
  [ -e "$clap" ] || continue
  case $(basename "$clap") in *hangs*|*faults*) continue ;; esac
  cp "$clap" "$common/CLAP/" && expected+=("x64 C:\\Program Files\\Common Files\\CLAP\\$(basename "$clap")")
done

step "registry values"
# HKLM's names a folder the Common Files rule names too; HKCU's names the
# link; the 32-bit view's names the x86 folder
wine reg add 'HKLM\Software\VST' /v VSTPluginsPath /t REG_SZ /d 'C:\Program Files\Common Files\VST2' /f /reg:64 ||
  fail "reg add HKLM failed"
wine reg add 'HKLM\Software\VST' /v VSTPluginsPath /t REG_SZ /d 'C:\Program Files (x86)\VSTPlugins' /f /reg:32 ||
  fail "reg add HKLM (32-bit view) failed"
wine reg add 'HKCU\Software\VST' /v VSTPluginsPath /t REG_EXPAND_SZ /d '%SystemDrive%\Plugins\VST2-link' /f ||
  fail "reg add HKCU failed"

scan() { HELIODRUM_SCAN_PREBUILT=1 HELIODRUM_BUILD_ROOT=$build_root "$root/scan" --wine-prefix "$prefix" "$@"; }

step "listing the places"
scan --list-locations >"$work/locations.txt" 2>&1 </dev/null || fail "--list-locations failed: $(cat "$work/locations.txt")"
locations=$(tr -d '\r' <"$work/locations.txt")
want_lines=(
  "  vst2  scanned  C:\\Program Files\\Common Files\\VST2"
  "                 $drive_c/Program Files/Common Files/VST2"
  "                 from registry HKLM\\Software\\VST VSTPluginsPath (64-bit view); Common Files"
  "  vst2  repeat   C:\\Plugins\\VST2-link"
  "                 the same folder as C:\\Program Files\\Common Files\\VST2"
  "  vst2  scanned  C:\\Program Files (x86)\\VSTPlugins"
  "                 from registry HKLM\\Software\\VST VSTPluginsPath (32-bit view); Program Files (x86)"
  "  vst2  missing  C:\\Program Files\\VSTPlugins"
  "  vst3  scanned  C:\\Program Files\\Common Files\\VST3"
  "  clap  scanned  C:\\Program Files\\Common Files\\CLAP"
  "                 $drive_c/Program Files/Common Files/CLAP"
)
for line in "${want_lines[@]}"; do
  grep -qxF -- "$line" <<<"$locations" || fail "--list-locations lacks the line '$line':
$locations"
done
grep -qF "from registry HKCU\\Software\\VST VSTPluginsPath (64-bit view)" <<<"$locations" ||
  fail "--list-locations does not name HKCU's value: $locations"

step "scanning"
scan --list "$work/list.json" --timeout 30 --progress plain >"$work/scan.txt" 2>&1 </dev/null ||
  fail "the scan failed: $(tail -30 "$work/scan.txt")"
# the folders scanned, by their Linux paths
for folder in "$drive_c/Program Files/Common Files/VST2" "$drive_c/Program Files/Common Files/VST3"; do
  grep -qxF "  $folder" <(tr -d '\r' <"$work/scan.txt") || fail "the scan does not name $folder: $(cat "$work/scan.txt")"
done
grep -qF "VST2-link" "$work/scan.txt" && fail "the scan walked the linked folder: $(cat "$work/scan.txt")"
kill -0 "$user_program" 2>/dev/null || fail "the user's program in the prefix did not survive the scan"

step "checking the list"
printf '%s\n' "${expected[@]}" | sort >"$work/expected.txt"
/usr/bin/python3 - "$root/host/plugin-list.schema.json" "$work/list.json" "$work/expected.txt" <<'PYTHON' ||
import collections, json, sys
from jsonschema import Draft202012Validator
schema, plugin_list = (json.load(open(path, encoding="utf-8")) for path in sys.argv[1:3])
expected = open(sys.argv[3], encoding="utf-8").read().split("\n")[:-1]
problems = [f"{'/'.join(map(str, error.absolute_path))}: {error.message}"
            for error in Draft202012Validator(schema).iter_errors(plugin_list)]
modules = collections.Counter(f"{entry['architecture']} {entry['path']}"
                              for entry in plugin_list["plugins"] if entry["subId"] is None)
for module, count in sorted(modules.items()):
    if count != 1:
        problems.append(f"{module} is listed {count} times")
if sorted(modules) != sorted(expected):
    problems.append("modules listed: " + ", ".join(sorted(modules)) + "; placed: " + ", ".join(sorted(expected)))
by_path = {entry["path"]: entry for entry in plugin_list["plugins"] if entry["subId"] is None}
plain = by_path.get("C:\\Program Files\\Common Files\\VST2\\plain_effect.dll", {})
if plain.get("status") != "ok":
    problems.append(f"plain_effect.dll was not scanned: {plain.get('status')} {plain.get('reason')}")
shells = [entry for entry in plugin_list["plugins"] if entry["path"].endswith("\\shell.dll") and entry["subId"]]
if not shells:
    problems.append("the shell's sub-plug-ins are missing")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PYTHON
  fail "the list does not hold each placed module once and valid (above)"

kill "$user_program" 2>/dev/null
wait "$user_program" 2>/dev/null
/usr/lib/wine/wineserver -k 2>/dev/null
/usr/lib/wine/wineserver -w 2>/dev/null
step "passed: ${#expected[@]} modules placed, each listed once"
# a prefix is over a gigabyte: only a failed run keeps it
rm -rf "$prefix"
