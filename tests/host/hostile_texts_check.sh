#!/usr/bin/env bash
# Plug-ins whose texts would act on whoever reads them (terminal control
# sequences, a right-to-left override, HTML) scanned by heliodrum-scan: no such
# character reaches its output, plain or live, the page holds none raw (the
# DOM headless Chromium builds from it shows them as escapes), and the list
# keeps every text exactly as the server reported it.
#
# usage: hostile_texts_check.sh x86|x64 <bin folder> <work folder>
set -uo pipefail
arch=${1:?arch}
bin=$(realpath -m "${2:?bin folder}")
work=$(realpath -m "${3:?work folder}")
fail() { echo "hostile texts check: $*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/scan_check_setup.sh" "$arch" "$bin"
command -v chromium >/dev/null || fail "chromium is not installed (tools/setup.sh installs it)"

rm -rf "$work" && mkdir -p "$work/plugins" || fail "cannot use $work"
cp "$bin/plugins/hostile_texts.dll" "$bin/plugins/hostile_texts.clap" "$work/plugins/" ||
  fail "missing the hostile_texts test plug-ins"

windows() { printf 'Z:%s' "${1//\//\\}"; }
for style in plain live; do
  rm -f "$work/list.json"
  timeout 600 "$loader" "$bin/heliodrum-scan.exe" --progress "$style" --timeout 60 --jobs 1 \
    --list "$(windows "$work/list.json")" --report "$(windows "$work/page.html")" "$(windows "$work/plugins")" \
    </dev/null >"$work/out-$style.txt" 2>&1 || fail "the $style scan failed (exit $?): $(tail -c 2000 "$work/out-$style.txt")"
done
timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --dump-dom "file://$work/page.html" >"$work/dom.html" 2>"$work/chromium.log" ||
  fail "chromium could not render the page (see $work/chromium.log)"

/usr/bin/python3 - "$work" <<'PYTHON' || exit 1
import json, pathlib, sys
work = pathlib.Path(sys.argv[1])
problems = []
# what would act rather than show: C0 but tab, line feed and (live line) carriage
# return, DEL, C1, and the bidirectional controls
def acting(text):
    return sorted({hex(ord(c)) for c in text
                   if (ord(c) < 0x20 and c not in '\t\n\r') or 0x7f <= ord(c) <= 0x9f
                   or 0x202a <= ord(c) <= 0x202e or 0x2066 <= ord(c) <= 0x2069})
for style in ("plain", "live"):
    out = (work / f"out-{style}.txt").read_bytes().decode("utf-8", "replace")
    if acting(out): problems.append(f"{style} output holds {acting(out)}")
    if "Fake ok" in out and "\\x1b[KFake ok" not in out:
        problems.append(f"{style} output does not show the name's escapes: {out[:400]!r}")
    if "\\u202e" not in out: problems.append(f"{style} output does not show the right-to-left override as \\u202e")
page = (work / "page.html").read_text("utf-8")
dom = (work / "dom.html").read_text("utf-8")
for name, text in (("page", page), ("DOM", dom)):
    if acting(text.replace("\r", "")): problems.append(f"the {name} holds {acting(text)} raw")
    if "<script>alert" in text or "<img src=x" in text: problems.append(f"the {name} holds the plug-in's HTML raw")
    if "\\u202e" not in text or "\\x1b" not in text: problems.append(f"the {name} does not show the escapes")
entries = json.loads((work / "list.json").read_text("utf-8"))["plugins"]
vst2 = [e for e in entries if e.get("format") == "vst2" and e["path"].endswith("hostile_texts.dll")]
clap = [e for e in entries if e.get("format") == "clap" and e.get("subId") == "com.heliodrum.test.hostile-texts"]
if not vst2 or vst2[0].get("status") != "ok": problems.append(f"the VST 2 entry: {vst2}")
elif vst2[0]["report"]["name"] != "\x1b]0;owned\x07\x1b[2J\x1b[1;31mRed\r\x1b[KFake ok\b\b" \
        or vst2[0]["report"]["product"] != "Prod\x85uct\x7f" \
        or vst2[0]["report"]["vendor"] != "<b>Vendor</b><script>alert(1)</script>":
    problems.append(f"the list changed the VST 2 texts: {vst2[0]['report']!r}")
if not clap or clap[0].get("status") != "ok": problems.append(f"the CLAP entry: {clap}")
else:
    found = json.dumps(clap[0])
    if "Safe \\u202egnp.exe" not in found or "\\u001b[2J<img src=x onerror=alert(1)>" not in found:
        problems.append(f"the list changed the CLAP texts: {found[:600]}")
if problems:
    print("hostile texts check:\n  " + "\n  ".join(problems), file=sys.stderr)
    sys.exit(1)
PYTHON
echo "hostile texts check: passed ($arch)"
