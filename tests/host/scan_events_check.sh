#!/usr/bin/env bash
# The live events of a scan against the installed events schema:
# heliodrum-scan --progress json --check runs on test plug-ins that crash,
# hang and scan cleanly (VST 2 plain and shell, a VST3 bundle with several
# classes, a CLAP module with two plug-ins, and one that scans cleanly and
# crashes its check), checking each plug-in that scans ok. Its output must
# be JSON Lines and nothing else, each line an event the schema accepts as
# installed in share/heliodrum (its entries checked through the list's schema
# beside it), numbered 1..N; the events must tell the same story as the list
# the scan saved (the finished entries are the list's entries, the counts at
# the end are the list's and the events'); and the schema must reject events
# that break it. A second scan of another folder (a plug-in and a file that is
# no module), after one of the first folder's modules is deleted, keeps that
# module's entry marked missing and counts it at its end.
#
# usage: scan_events_check.sh x86|x64 <bin folder> <build tree> <cmake> <work folder>
set -uo pipefail
arch=${1:?arch}
bin=$(realpath -m "${2:?bin folder}")
tree=$(realpath -m "${3:?build tree}")
cmake=${4:?cmake}
work=$(realpath -m "${5:?work folder}")
started=$SECONDS
fail() { echo "scan events check: $*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/scan_check_setup.sh" "$arch" "$bin"

rm -rf "$work" && mkdir -p "$work/plugins" || fail "cannot use $work"
# the schemas as a host gets them: installed
"$cmake" --install "$tree" --prefix "$work/prefix" --component development >"$work/install.log" 2>&1 ||
  fail "installing failed: $(tail -5 "$work/install.log")"
schemas=$work/prefix/share/heliodrum
for file in scan-events.schema.json plugin-list.schema.json; do
  [ -f "$schemas/$file" ] || fail "the prefix lacks share/heliodrum/$file"
done

for name in plain_effect shell entry_faults entry_hangs check_crashes_in_restart; do
  cp "$bin/plugins/$name.dll" "$work/plugins/" || fail "missing test plug-in $name.dll"
done
cp -r "$bin/plugins/vst3_multi_class.vst3" "$bin/plugins/effect_and_synth.clap" "$work/plugins/" ||
  fail "missing the VST3 or CLAP test plug-in"

windows() { printf 'Z:%s' "${1//\//\\}"; }
scan() {  # <events file> <folder> [option...]
  # wide enough for a well-behaved request also under the emulator; the hang takes this long
  timeout 600 "$loader" "$bin/heliodrum-scan.exe" --progress json --timeout 5 --jobs 2 "${@:3}" \
    --list "$(windows "$work/list.json")" "$(windows "$2")" </dev/null >"$1" 2>"$work/stderr.txt" ||
    fail "the scan failed (exit $?): $(tail -c 2000 "$1") $(tail -20 "$work/stderr.txt")"
}
scan "$work/events.jsonl" "$work/plugins" --check --check-timeout 30
cp "$work/list.json" "$work/first-list.json"
mkdir -p "$work/elsewhere" && cp "$bin/plugins/plain_effect.dll" "$work/elsewhere/moved.dll" &&
  rm "$work/plugins/plain_effect.dll" || fail "cannot move plain_effect.dll"
echo "plain text, long enough to stand where a module's headers would be" >"$work/elsewhere/notes.dll"
scan "$work/events-elsewhere.jsonl" "$work/elsewhere"

/usr/bin/python3 - "$schemas" "$work/events.jsonl" "$work/first-list.json" "$work/events-elsewhere.jsonl" \
  "$work/list.json" <<'PYTHON' ||
import collections, copy, json, ntpath, pathlib, sys
from jsonschema import Draft202012Validator, RefResolver

schemas, events_file, list_file, events_file_2, list_file_2 = (pathlib.Path(p) for p in sys.argv[1:6])
events_schema_path = schemas / "scan-events.schema.json"
events_schema = json.loads(events_schema_path.read_text(encoding="utf-8"))
list_schema = json.loads((schemas / "plugin-list.schema.json").read_text(encoding="utf-8"))
Draft202012Validator.check_schema(events_schema)
if not events_schema.get("$id") or not list_schema.get("$id"):
    sys.exit("scan events check: both schemas need an $id")
# the events' schema names the list's by the list schema's $id: resolved from
# a store of schemas by id, as most JSON Schema libraries hold them. Debian's
# jsonschema (before 4.18) cannot join a reference within a schema ("#/...")
# to a urn: base (Python's urljoin joins only the schemes it knows), so a
# reference inside the list's schema reached from the events' would be looked
# for in the events' schema: joined here by hand.
class Resolver(RefResolver):
    def resolve(self, ref):
        return super().resolve(self.resolution_scope.split("#")[0] + ref if ref.startswith("#") else ref)
validator = Draft202012Validator(
    events_schema, resolver=Resolver.from_schema(events_schema, store={list_schema["$id"]: list_schema}))
problems = []

def read_events(events_file):
    """The events of one scan's output, each checked against the schema, by type."""
    where = events_file.name
    raw = events_file.read_bytes()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        sys.exit(f"{where}: the output is not UTF-8: {error}")
    if not text.endswith("\n"):
        problems.append(f"{where}: the output does not end with a line feed")
    events = []
    for number, line in enumerate(text.split("\n")[:-1], 1):
        try:
            event = json.loads(line)
        except ValueError as error:
            problems.append(f"{where} line {number} is not JSON ({error}): {line[:120]!r}")
            continue
        if not isinstance(event, dict):
            problems.append(f"{where} line {number} is not one object: {line[:120]!r}")
            continue
        if line != line.strip():
            problems.append(f"{where} line {number} has blanks around it")
        for error in validator.iter_errors(event):
            path = "/".join(map(str, error.absolute_path))
            problems.append(f"{where} line {number} ({event.get('type')}): {path}: {error.message[:300]}")
        events.append(event)
    if not events:
        sys.exit(f"{where}: no events at all")
    seqs = [event.get("seq") for event in events]
    if seqs != list(range(1, len(events) + 1)):
        problems.append(f"{where}: seq is not 1..{len(events)} in order: {seqs[:20]}...")
    by_type = collections.defaultdict(list)
    for event in events:
        by_type[event["type"]].append(event)
    if events[0]["type"] != "scan-started" or len(by_type["scan-started"]) != 1:
        problems.append(f"{where}: the first event and only it is scan-started")
    if events[-1]["type"] != "scan-ended" or len(by_type["scan-ended"]) != 1:
        problems.append(f"{where}: the last event and only it is scan-ended")
    if len(by_type["modules-found"]) != 1:
        problems.append(f"{where}: one modules-found event")
    return events, by_type

def read_list(list_file):
    plugin_list = json.loads(list_file.read_text(encoding="utf-8"))
    for e in Draft202012Validator(list_schema).iter_errors(plugin_list):
        problems.append(f"{list_file.name}: {'/'.join(map(str, e.absolute_path))}: {e.message[:300]}")
    return plugin_list["plugins"]

def canonical(entry):
    return json.dumps(entry, sort_keys=True)

events, by_type = read_events(events_file)
listed = read_list(list_file)
finished = [event["entry"] for event in by_type["entry-finished"]]

# the finished entries are the list's entries, object for object
told, saved = collections.Counter(map(canonical, finished)), collections.Counter(map(canonical, listed))
if told != saved:
    problems.append(f"{sum((told - saved).values())} finished entries are not in the list and "
                    f"{sum((saved - told).values())} list entries were never told, e.g. "
                    f"{list((told - saved) or (saved - told))[0][:300]}")

started, found, end = events[0], by_type["modules-found"][0], events[-1]
statuses = collections.Counter(entry["status"] for entry in finished)
modules = [entry for entry in finished if entry["subId"] is None]
expect = {
    "entries": len(finished),
    "byStatus": {status: statuses.get(status, 0)
                 for status in ("ok", "failed", "timeout", "crashed", "error", "unsupported", "unreadable", "skipped")},
    "listEntries": len(listed),
    "missing": sum(1 for entry in listed if entry.get("missing")),
    "listPath": started["listPath"],
    "listSaved": True,
    "stopped": False,
    "modulesSaved": len(modules) - found["notForAServer"],
    "modulesCutShort": 0,
}
for member, value in expect.items():
    if end.get(member) != value:
        problems.append(f"scan-ended says {member} {end.get(member)!r}, the list and the events {value!r}")
if end["serversStarted"] < len(by_type["server-started"]):
    problems.append(f"scan-ended counts {end['serversStarted']} servers, the events {len(by_type['server-started'])}")
if found["count"] != len(modules) or found["toScan"] != end["modulesSaved"] or found["unchanged"] != 0:
    problems.append(f"modules-found {found} against {len(modules)} modules listed")
for member in ("byFormat", "byArchitecture"):
    if sum(found[member].values()) != found["count"]:
        problems.append(f"modules-found {member} {found[member]} does not add up to {found['count']}")

# each server is started, asked, and retired by its worker, in that order
servers, asked = {}, set()
for event in events:
    kind, worker = event["type"], event.get("worker")
    if kind == "server-started":
        if worker in servers:
            problems.append(f"seq {event['seq']}: worker {worker} starts a server while it has one")
        servers[worker] = event["serverProcessId"]
    elif kind in ("request-started", "server-retired"):
        if servers.get(worker) != event["serverProcessId"]:
            problems.append(f"seq {event['seq']}: {kind} names server {event['serverProcessId']} of worker {worker}, "
                            f"which has {servers.get(worker)}")
        if kind == "server-retired":
            servers.pop(worker, None)
        else:
            asked.add((event["path"], event["subId"]))
if servers:
    problems.append(f"servers never retired: {servers}")
# every entry a server made was asked for; every failure is told first, as its entry says
failures = {}
for event in events:
    if event["type"] == "failure":
        failures[(event["path"], event["subId"], event["architecture"])] = event
    if event["type"] != "entry-finished":
        continue
    entry = event["entry"]
    key = (entry["path"], entry["subId"], entry["architecture"])
    if entry["status"] not in ("unsupported", "unreadable") and (entry["path"], entry["subId"]) not in asked:
        problems.append(f"{key} finished without a request")
    failure = failures.pop(key, None)
    if (failure is None) != (entry["status"] == "ok"):
        problems.append(f"{key} {entry['status']}: {'no' if failure is None else 'a'} failure event before it")
        continue
    for member in ("format", "status", "reason", "dump", "crash", "hang", "windows"):
        if failure is not None and failure.get(member) != entry.get(member):
            problems.append(f"{key}: the failure's {member} is not the entry's")
if failures:
    problems.append(f"failures without an entry: {list(failures)}")

# each plug-in that scanned ok was checked: started, then finished with the
# check its entry keeps, and counted at the end
checks_started = {(e["path"], e["subId"]): e for e in by_type["check-started"]}
checks_finished = {(e["path"], e["subId"]): e for e in by_type["check-finished"]}
if len(checks_started) != len(by_type["check-started"]) or len(checks_finished) != len(by_type["check-finished"]):
    problems.append("a plug-in was checked twice")
for entry in finished:
    key = (entry["path"], entry["subId"])
    one_plugin = entry["status"] == "ok" and (entry["subId"] is not None or (
        entry["format"] == "vst2" and (entry["report"] or {}).get("category") != 10))
    if one_plugin != ("check" in entry) or one_plugin != (key in checks_finished):
        problems.append(f"{key}: {'not ' if one_plugin else ''}checked ({'check' in entry}, {key in checks_finished})")
        continue
    if not one_plugin:
        continue
    started_event, finished_event = checks_started.get(key), checks_finished[key]
    if started_event is None or started_event["seq"] > finished_event["seq"]:
        problems.append(f"{key}: its check finished without starting first")
    elif started_event["worker"] != finished_event["worker"]:
        problems.append(f"{key}: its check started on worker {started_event['worker']} and finished on another")
    if finished_event["check"] != entry["check"]:
        problems.append(f"{key}: the check told is not the entry's")
check_statuses = collections.Counter(e["check"]["status"] for e in by_type["check-finished"])
expected_checks = {status: check_statuses.get(status, 0) for status in ("passed", "failed", "crashed", "timeout", "error")}
if end.get("byCheckStatus") != expected_checks:
    problems.append(f"scan-ended counts checks {end.get('byCheckStatus')}, the events {expected_checks}")
crashed_checks = [e for e in by_type["check-finished"] if e["check"]["status"] == "crashed"]
if not crashed_checks or "crash" not in crashed_checks[0]["check"]:
    problems.append(f"no check crashed with its crash told: {dict(check_statuses)}")
if found.get("toCheck") != 0:
    problems.append(f"a first scan found modules to check without a scan: {found}")

# what the plug-ins lead to
for status in ("ok", "crashed", "timeout"):
    if not statuses.get(status):
        problems.append(f"no entry is {status}: {dict(statuses)}")
formats = {entry["format"] for entry in finished}
if formats != {"vst2", "vst3", "clap"}:
    problems.append(f"formats {sorted(formats)}")
for format in ("vst2", "vst3", "clap"):
    if not any(entry["format"] == format and entry["subId"] is not None for entry in finished):
        problems.append(f"no {format} sub-plug-in")
for member in ("crash", "hang"):
    if not any(member in failure for failure in by_type["failure"]):
        problems.append(f"no failure event explains itself with {member}")

# events that break the schema are rejected
def first(kind, predicate=lambda event: True):
    return next(event for event in by_type[kind] if predicate(event))
def changed(event, change):
    copied = copy.deepcopy(event)
    change(copied)
    return copied
def put(key, value):
    return lambda event: event.__setitem__(key, value)
def drop(key):
    return lambda event: event.pop(key)
sub_request = first("request-started", lambda e: e["subId"] is not None)
crash = first("failure", lambda e: "crash" in e)
sub_check = first("check-started", lambda e: e["subId"] is not None)
crashed_check = crashed_checks[0] if crashed_checks else first("check-finished")
mutations = {
    "a sub-plug-in check without its name": (sub_check, drop("subName")),
    "a check started without its server": (sub_check, drop("serverProcessId")),
    "a check finished without its check": (crashed_check, drop("check")),
    "a check of a status of its own": (crashed_check, lambda e: e["check"].update(status="fine")),
    "a check finished of no architecture": (crashed_check, put("architecture", "")),
    "a scan end that counts a check status of its own": (end, lambda e: e["byCheckStatus"].update(fine=1)),
    "an unknown type": (started, put("type", "scan-paused")),
    "a seq of 0": (started, put("seq", 0)),
    "a seq that is a text": (started, put("seq", "1")),
    "another events version": (started, put("eventsVersion", 3)),
    "another list version": (started, put("listVersion", 3)),
    "modules found of a format of its own": (found, lambda e: e["byFormat"].update(au=1)),
    "a negative count": (found, put("toScan", -1)),
    "a sub-plug-in request without its name": (sub_request, drop("subName")),
    "a module request with a sub-plug-in name": (first("request-started", lambda e: e["subId"] is None),
                                                  put("subName", "x")),
    "a request without its server": (sub_request, drop("serverProcessId")),
    "a request of no architecture": (sub_request, put("architecture", "")),
    "worker 0": (first("server-started"), put("worker", 0)),
    "a server event with a member of its own": (first("server-started"), put("colour", "red")),
    "a server retired for a reason of its own": (first("server-retired"), put("why", "bored")),
    "a failure that is ok": (crash, put("status", "ok")),
    "a failure without its reason": (crash, drop("reason")),
    "a failure's crash in decimal": (crash, lambda e: e["crash"].update(code="3221225477")),
    "a finished entry of a status of its own": (by_type["entry-finished"][0],
                                                lambda e: e["entry"].update(status="fine")),
    "a finished entry without its path": (by_type["entry-finished"][0], lambda e: e["entry"].pop("path")),
    "a finished entry marked not missing": (by_type["entry-finished"][0], lambda e: e["entry"].update(missing=False)),
    "a warning without text": ({"type": "warning", "seq": 1, "text": "x"}, drop("text")),
    "a scan end without its missing count": (end, drop("missing")),
    "a scan end without a status": (end, lambda e: e["byStatus"].pop("ok")),
    "a scan end that was saved as a text": (end, put("listSaved", "yes")),
}
for what, (event, change) in mutations.items():
    if not validator.is_valid(event):
        problems.append(f"the event changed for '{what}' was not valid to begin with")
    elif validator.is_valid(changed(event, change)):
        problems.append(f"the schema accepts {what}")

# the second scan named another folder: the module deleted from the first one
# stays in the list as it was, marked missing, and is counted at the end
events_2, by_type_2 = read_events(events_file_2)
listed_2 = read_list(list_file_2)
end_2 = events_2[-1]
moved = [event["entry"] for event in by_type_2["entry-finished"]]
if sorted((ntpath.basename(entry["path"]), entry["status"]) for entry in moved) != [("moved.dll", "ok"),
                                                                                   ("notes.dll", "unsupported")]:
    problems.append(f"the second scan finished {[(e['path'], e['status']) for e in moved]}")
if [(e["status"], e["architecture"]) for e in by_type_2["failure"]] != [("unsupported", "")]:
    problems.append(f"the second scan's failures: {by_type_2['failure']}")
found_2 = by_type_2["modules-found"][0]
if (found_2["count"], found_2["toScan"], found_2["unchanged"], found_2["notForAServer"]) != (2, 1, 0, 1):
    problems.append(f"the second scan found {found_2}")
expected = []
for entry in listed:
    if ntpath.basename(entry["path"]) == "plain_effect.dll":
        entry = dict(entry, missing=True)
    expected.append(entry)
if collections.Counter(map(canonical, listed_2)) != collections.Counter(map(canonical, expected + moved)):
    problems.append("the second list is not the first one with plain_effect.dll marked missing and moved.dll added")
for member, value in {"missing": 1, "listEntries": len(listed) + 2, "entries": 2, "modulesSaved": 1,
                      "listSaved": True}.items():
    if end_2.get(member) != value:
        problems.append(f"the second scan-ended says {member} {end_2.get(member)!r}, not {value!r}")

for problem in problems[:40]:
    print(problem)
print(f"{len(events)} events ({', '.join(f'{k} {len(v)}' for k, v in by_type.items())}); checks {dict(check_statuses)}; "
      f"{len(listed)} list entries, statuses {dict(statuses)}; then {len(events_2)} events, "
      f"{end_2.get('missing')} missing of {len(listed_2)} list entries")
sys.exit(1 if problems else 0)
PYTHON
  fail "the events and the schema or the list disagree (above); the events are $work/events.jsonl"
echo "scan events check: passed in $(( SECONDS - started )) s"
