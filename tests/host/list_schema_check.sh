#!/usr/bin/env bash
# The published schema against lists the scanner writes: heliodrum-scan runs
# on the build's test plug-ins and its list must validate against
# host/plugin-list.schema.json, with every status the plug-ins lead to and
# every format among them present. The plug-ins: every VST3 and CLAP module
# but those that hang or crash (each takes seconds), and VST 2 plug-ins that
# answer, refuse, hang, crash and forge answers, and a file that is no module.
# A second scan with checks (a few plug-ins of each format, one whose check
# crashes and one whose check hangs) must validate too, with each check shape
# there. What a plug-in browser shows must be there too: a VST 2 plug-in's
# programs and the VST3 class that replaces it, a VST3 class that is an ARA
# plug-in, a CLAP plug-in's discovered presets. The schema must also reject
# lists that break it, so a schema that lets everything through fails here
# too.
#
# usage: list_schema_check.sh x86|x64 <bin folder> <work folder>
set -uo pipefail
arch=${1:?arch}
bin=$(realpath -m "${2:?bin folder}")
work=$(realpath -m "${3:?work folder}")
started=$SECONDS
fail() { echo "list schema check: $*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/scan_check_setup.sh" "$arch" "$bin"

rm -rf "$work" && mkdir -p "$work/plugins" || fail "cannot use $work"
for name in plain_effect shell bad_magic entry_returns_null entry_hangs entry_faults forges_answers programs; do
  cp "$bin/plugins/$name.dll" "$work/plugins/" || fail "missing test plug-in $name.dll"
done
formats=vst2
for module in "$bin"/plugins/*.vst3 "$bin"/plugins/*.clap; do
  [ -e "$module" ] || continue
  case $(basename "$module") in *hang*|*fault*) continue ;; esac
  cp -r "$module" "$work/plugins/"
  case $module in *.vst3) formats+=,vst3 ;; *) formats+=,clap ;; esac
done
# the preset library's presets lie beside it
cp -r "$bin/plugins/preset_library presets" "$work/plugins/" || fail "missing the preset library's presets"
echo "plain text, long enough to stand where a module's headers would be" >"$work/plugins/not_a_module.dll"
mkdir -p "$work/checked" || fail "cannot use $work/checked"
for name in check_well_behaved shell bad_magic check_crashes_in_restart check_hangs_in_process; do
  cp "$bin/plugins/$name.dll" "$work/checked/" || fail "missing test plug-in $name.dll"
done
cp -r "$bin/plugins/vst3_multi_class.vst3" "$bin/plugins/effect_and_synth.clap" "$work/checked/" ||
  fail "missing the VST3 or CLAP test plug-in"

windows() { printf 'Z:%s' "${1//\//\\}"; }
timeout 600 "$loader" "$bin/heliodrum-scan.exe" --timeout 5 --progress plain --list "$(windows "$work/list.json")" \
  "$(windows "$work/plugins")" </dev/null >"$work/scan.txt" 2>&1 ||
  fail "the scan failed: $(tail -30 "$work/scan.txt")"
timeout 600 "$loader" "$bin/heliodrum-scan.exe" --timeout 5 --check-editor --check-timeout 10 --progress plain \
  --list "$(windows "$work/checked.json")" "$(windows "$work/checked")" </dev/null >"$work/checked.txt" 2>&1 ||
  fail "the scan with checks failed: $(tail -30 "$work/checked.txt")"

/usr/bin/python3 - "$root/host/plugin-list.schema.json" "$work/list.json" "$formats" "$work/checked.json" <<'PYTHON' ||
import copy, json, ntpath, sys
from jsonschema import Draft202012Validator
schema, plugin_list, checked_list = (json.load(open(path, encoding="utf-8")) for path in sys.argv[1:3] + sys.argv[4:5])
formats = set(sys.argv[3].split(","))  # with repeats, one per module placed
validator = Draft202012Validator(schema)
problems = [f"{'/'.join(map(str, error.absolute_path))}: {error.message}"
            for error in validator.iter_errors(plugin_list)]
problems += [f"checked list: {'/'.join(map(str, error.absolute_path))}: {error.message}"
             for error in validator.iter_errors(checked_list)]
entries = plugin_list["plugins"]
if any("check" in e for e in entries):
    problems.append("a scan without checks checked something")

# the scan with checks: one plug-in each is checked, a module of several or
# a failed scan never; the crash and the hang are the checks', not the scans'
checked = checked_list["plugins"]
def name(e):
    return ntpath.basename(e["path"]) + (">" + e["subId"] if e["subId"] is not None else "")
for e in checked:
    one_plugin = e["status"] == "ok" and (e["subId"] is not None or (
        e["format"] == "vst2" and (e["report"] or {}).get("category") != 10))
    if one_plugin != ("check" in e):
        problems.append(f"{name(e)}: {'not ' if one_plugin else ''}checked")
check_statuses = {e["check"]["status"] for e in checked if "check" in e}
for status in ("passed", "failed", "crashed", "timeout"):
    if status not in check_statuses:
        problems.append(f"no check has status {status}; statuses {sorted(check_statuses)}")
for e in checked:
    if e["status"] != "ok" and ntpath.basename(e["path"]).startswith("check_"):
        problems.append(f"{name(e)}: its check changed its scan's status to {e['status']}")
# the check effect's editor is pictured; its size and picture come together
if not any("picture" in e.get("check", {}) for e in checked):
    problems.append("no check pictured an editor")
checked_formats = {e["format"] for e in checked if "check" in e}
if checked_formats != {"vst2", "vst3", "clap"}:
    problems.append(f"checks of {sorted(checked_formats)} only")

# what the test plug-ins lead to: a clean scan, a refusal, a hang, a crash,
# forged answer lines, a file that is no module
statuses = {entry["status"] for entry in entries}
for status in ("ok", "failed", "timeout", "crashed", "error", "unsupported"):
    if status not in statuses:
        problems.append(f"no entry has status {status}; statuses: {sorted(statuses)}")
listed = {entry["format"] for entry in entries}
if listed != formats:
    problems.append(f"formats listed {sorted(listed)}, present {sorted(formats)}")
for format in formats:
    if not any(e["format"] == format and e["report"] is not None for e in entries):
        problems.append(f"no {format} entry carries a report")
if not any(e["subId"] is not None for e in entries):
    problems.append("no sub-plug-in entry")
# the members that explain a crash and a hang are checked by the schema too
for member in ("crash", "hang"):
    if not any(member in e for e in entries):
        problems.append(f"no entry explains itself with {member}")

# what a plug-in browser shows: the VST 2 programs plug-in's programs and the
# browse synth's class that replaces it, ARA, a CLAP plug-in's own presets
by_file = {name(e): e for e in entries}
programs = by_file.get("programs.dll", {})
if programs.get("presets", {}).get("count") != 3:
    problems.append(f"programs.dll: presets {programs.get('presets')}")
if programs.get("replacedBy", {}).get("classId") != "484442726F77736553796E7400000001":
    problems.append(f"programs.dll: replaced by {programs.get('replacedBy')}")
synth = by_file.get("vst3_browse_synth.vst3>484442726F77736553796E7400000001", {})
if synth.get("ara") is not True or "5653545072676D70726F6772616D7300" not in synth.get("replaces", []):
    problems.append(f"the browse synth: ara {synth.get('ara')}, replaces {synth.get('replaces')}")
if not any(e["format"] == "clap" and e["subId"] is not None and
           any(e["subId"] in item.get("plugins", []) for item in e.get("presets", {}).get("items", []))
           for e in entries):
    problems.append("no CLAP plug-in has presets naming it")

# lists that break the schema must be rejected
def first(predicate):
    return next(i for i, e in enumerate(entries) if predicate(e))
vst2_ok = first(lambda e: e["format"] == "vst2" and e["report"] is not None and e["subId"] is None)
def broken(change):
    copied = copy.deepcopy(plugin_list)
    change(copied)
    return copied
def remove(key):
    return lambda l: l["plugins"][vst2_ok].pop(key)
def put(key, value, where=None):
    def change(l):
        (where(l) if where else l["plugins"][vst2_ok])[key] = value
    return change
report = lambda l: l["plugins"][vst2_ok]["report"]
mutations = {
    "an unknown status": put("status", "fine"),
    "a missing path": remove("path"),
    "a format of its own": put("format", "au"),
    "a VST 2 id in lower case": put("id", "abcdef01", report),
    "a VST 2 report without its name": lambda l: report(l).pop("name"),
    "a VST 2 report with a member of its own": put("colour", "red", report),
    "a sub-plug-in without its name": put("subId", "0000002A"),
    "a negative size": put("size", -1),
    "a modification time of another form": put("modified", "yesterday"),
    "a member of its own": put("comment", ""),
    "another list version": lambda l: l.update(version=3),
    "a report that is a text": put("report", "ok"),
    "a crash without its module": put("crash", {"code": "0xC0000005", "kind": "access violation", "text": "x"}),
    "a crash code in decimal": put("crash", {"code": "3221225477", "kind": "k", "address": "0x0", "module": "",
                                             "offset": "0x0", "thread": "main", "text": "t"}),
    "a window without its picture": put("windows", [{"title": "t", "className": "c", "texts": [], "message": ""}]),
    "presets without a count": put("presets", {"items": []}),
    "a preset without its kind": put("presets", {"count": 1, "items": [{"name": "Init"}]}),
    "a replaced class id in lower case": put("replaces", ["5653545072676d70726f6772616d7300"]),
    "a replacing class without its path": put("replacedBy", {"classId": "484442726F77736553796E7400000001",
                                                             "name": "n"}),
    "an ARA factory of one generation": put("araFactory", {"factoryId": "", "name": "", "vendor": "",
                                                           "version": "", "url": "", "generations": [3]}),
}
# checks that break it, in the checked list
crashed = next(i for i, e in enumerate(checked) if e.get("check", {}).get("status") == "crashed")
def check_of(l):
    return l["plugins"][crashed]["check"]
def broken_check(change):
    copied = copy.deepcopy(checked_list)
    change(check_of(copied))
    return copied
def without_crash(c):
    c.pop("dump", None)
    c.pop("crash", None)
    return c
check_mutations = {
    "a check of a status of its own": lambda c: c.update(status="fine"),
    "a check of a stage of its own": lambda c: c.update(stage="warm-up"),
    "a check that passed with problems": lambda c: without_crash(c).update(status="passed"),
    "a check that failed without a problem": lambda c: without_crash(c).update(status="failed", problems=[]),
    "a crash's dump on a check that did not crash": lambda c: c.update(status="failed"),
    "a check without its time": lambda c: c.pop("seconds"),
    "a check with a member of its own": lambda c: c.update(colour="red"),
    "a peak that is a text": lambda c: c.update(peakDb="loud"),
    "a tail below -1": lambda c: c.update(tail=-2),
    "a sample rate that is a text": lambda c: c.update(sampleRates=["48000"]),
    "an editorGpu that is a text": lambda c: c.update(editorGpu="yes"),
}
for what, change in check_mutations.items():
    if validator.is_valid(broken_check(change)):
        problems.append(f"the schema accepts {what}")
for what, change in mutations.items():
    if validator.is_valid(broken(change)):
        problems.append(f"the schema accepts {what}")

for problem in problems:
    print(problem)
print(f"{len(entries)} entries, statuses {sorted(statuses)}, formats {sorted(listed)}; "
      f"{sum('check' in e for e in checked)} checks of {len(checked)} entries, statuses {sorted(check_statuses)}")
sys.exit(1 if problems else 0)
PYTHON
  fail "the scanner's list and the schema disagree (above); the list is $work/list.json"
echo "list schema check: passed in $(( SECONDS - started )) s"
