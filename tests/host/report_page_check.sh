#!/usr/bin/env bash
# Renders a report page in headless Chromium: the DOM it builds must show the
# texts asked for and the dialog's picture (the very bytes of the picture file,
# embedded), and must load nothing from outside the page. Keeps a screenshot
# for people to look at.
#
#   report_page_check.sh x86|x64 sample <report_page_sample.exe> <picture.png> <output folder>
#     a sample page from made-up entries, names that need escaping among them,
#     with checks of every status and an editor's picture made here; the
#     page's check filter and the editor's thumbnail are then used by clicks
#     (report_page_filter.py), with a screenshot of each state kept
#   report_page_check.sh x86|x64 scan <bin folder> <output folder>
#     a real scan with --report of plug-ins that fail in the ways a user meets:
#     a fault in the entry point, a stack overflow, ExitProcess(3), a licence
#     dialog; the list must explain each and the page show them
set -uo pipefail
arch=${1:?arch}
mode=${2:?mode}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() { echo "report page check: $*" >&2; exit 1; }

. "$root/tools/wine-env.sh"
loader=$(wine_loader "$arch") || fail "unknown architecture $arch"
command -v chromium >/dev/null || fail "chromium is not installed (tools/setup.sh installs it)"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

case $mode in
  sample)
    program=$(realpath -m "${3:?program}")
    picture=$(realpath -m "${4:?picture}")
    out=$(realpath -m "${5:?output folder}")
    [ -f "$program" ] || fail "missing $program"
    [ -f "$picture" ] || fail "missing $picture"
    rm -rf "$out" && mkdir -p "$out" || fail "cannot use $out"
    page=$out/sample-report.html
    # the editor's picture: 640 x 400, a pattern no other picture has
    editor=$out/editor.png
    python3 - "$editor" <<'PY' || fail "cannot write $editor"
import struct, sys, zlib
width, height = 640, 400
rows = b"".join(b"\0" + bytes(v for x in range(width) for v in
                               ((x * 255 // width), (y * 255 // height), 160 if (x // 40 + y // 40) % 2 else 60))
                for y in range(height))
def chunk(kind, data):
    return struct.pack("!I", len(data)) + kind + data + struct.pack("!I", zlib.crc32(kind + data))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack("!IIBBBBB", width, height, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
PY
    timeout 240 "$loader" "$program" "$(windows_path "$picture")" "$(windows_path "$editor")" "$(windows_path "$page")" \
      >"$out/sample.log" 2>&1 </dev/null || fail "the sample program failed: $(cat "$out/sample.log")"
    wanted=("Dialog Test Licence" "entry_faults.dll" "a thread the plug-in started"
            "Enter your serial number to unlock Dialog Test." "Reverb <Hall> & Plate" "Old Chorus (Chorus.dll)"
            "Checks that did not pass (4)" "not checked" "yes, 640 × 400" "endless"
            "crashed in process, block 3 (1 frame): access violation reading 0x00000010 in Synth.dll+0x2F10"
            "Synth.dll+0x2F10 (0x00007FF812342F10)" "the server's own thread" "Comp.vst3+0x1394"
            '<img src=x onerror=alert(1)> \u202ereversed' "the x64 server could not be started: error 2"
            "drawn with OpenGL or Direct3D: no picture under Wine" "1200 presets" "<b>Init</b>" "replaced by Comp"
            "replaces Delay (Delay.dll)" "ARA")
    ;;
  scan)
    bin=$(realpath -m "${3:?bin folder}")
    out=$(realpath -m "${4:?output folder}")
    rm -rf "$out" && mkdir -p "$out/plugins" || fail "cannot use $out"
    for plugin in entry_faults hostile_stack_overflow entry_ends_process entry_shows_dialog plain_effect; do
      cp "$bin/plugins/$plugin.dll" "$out/plugins/" || fail "missing test plug-in $plugin"
    done
    page=$out/scan-report.html
    # the dialog has to be on the screen before the time runs out: a 32-bit
    # server starts and loads through the emulator
    timeout 600 "$loader" "$bin/heliodrum-scan.exe" --timeout "$([ "$arch" = x86 ] && echo 20 || echo 8)" \
      --jobs 2 --progress plain --list "$(windows_path "$out/list.json")" --report "$(windows_path "$page")" \
      "$(windows_path "$out/plugins")" </dev/null >"$out/scan.txt" 2>&1
    grep -q "^Report page: " "$out/scan.txt" || fail "the scanner named no report page: $(tail -5 "$out/scan.txt")"
    # what each entry says, from the list; the picture's path for the page check
    verdict=$(python3 - "$out/list.json" <<'PY'
import json, ntpath, os, re, sys
entries = {ntpath.basename(e["path"]): e for e in json.load(open(sys.argv[1]))["plugins"]}
def linux(path):  # Z:\a\b -> /a/b
    return path[2:].replace("\\", "/") if path[:2].upper() == "Z:" else ""
problems = []
def expect(condition, what):
    if not condition:
        problems.append(what)
faults, overflow = entries["entry_faults.dll"], entries["hostile_stack_overflow.dll"]
ended, dialog = entries["entry_ends_process.dll"], entries["entry_shows_dialog.dll"]
expect(entries["plain_effect.dll"]["status"] == "ok", "plain_effect did not scan")
for entry in (faults, overflow):
    crash = entry.get("crash", {})
    expect(entry["status"] == "crashed", f"{entry['path']}: {entry['status']}")
    expect(crash.get("module") == ntpath.basename(entry["path"]), f"crash names no module: {crash}")
    expect(re.search(r"\.dll\+0x[0-9A-F]+", entry["reason"]), f"no module+offset in {entry['reason']!r}")
    expect(crash.get("kind") and entry["reason"].startswith(crash["kind"]), f"kind not in {entry['reason']!r}")
    expect(os.path.isfile(linux(entry.get("dump", ""))), f"no dump file for {entry['path']}")
expect(overflow["reason"].startswith("stack overflow in hostile_stack_overflow.dll+0x"), overflow["reason"])
expect(ended["status"] == "crashed" and ended["reason"] ==
       "the plug-in ended the server process (exit code 3: the plug-in's own, as ExitProcess(3) gives it); "
       "no dump was written", ended["reason"])
expect("dump" not in ended and "crash" not in ended, "the ended process names a dump")
expect(dialog["status"] == "timeout", dialog["status"])
expect(dialog["reason"].startswith('no answer within ') and
       'the plug-in shows a dialog "Dialog Test Licence" \u2014 "Enter your serial number to unlock Dialog Test."'
       in dialog["reason"], dialog["reason"])
pictures = [linux(w.get("picture", "")) for w in dialog.get("windows", [])]
expect(pictures and os.path.isfile(pictures[0]), f"no picture file of the dialog: {pictures}")
expect(os.path.isfile(linux(dialog.get("hang", {}).get("dump", ""))), "no dump of the hung server")
print("FAIL " + "; ".join(problems) if problems else "OK " + (pictures[0] if pictures else ""))
PY
    )
    [[ $verdict == OK* ]] || fail "list: $verdict (scan output: $out/scan.txt)"
    picture=${verdict#OK }
    editor=
    wanted=("Dialog Test Licence" "Enter your serial number to unlock Dialog Test." "entry_faults.dll+0x"
            "stack overflow" "the plug-in ended the server process (exit code 3")
    ;;
  *) fail "unknown mode $mode" ;;
esac
[ -s "$page" ] || fail "no page written"

# a profile of its own: nothing of the machine's user is read or changed
browse() {
  timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
    --user-data-dir="$out/profile" "$@" "file://$page" 2>>"$out/chromium.log"
}
browse --dump-dom >"$out/dom.html" || fail "chromium could not render the page (see $out/chromium.log)"
[ -s "$out/dom.html" ] || fail "chromium gave no DOM (see $out/chromium.log)"

verdict=$(python3 - "$out/dom.html" "$picture" "$editor" "${wanted[@]}" <<'PY'
import base64, sys
from html.parser import HTMLParser

class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.text, self.images, self.outside = [], [], []
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "img":
            self.images.append(attrs.get("src", ""))
        for name in ("src", "href"):
            value = attrs.get(name) or ""
            if value and not value.startswith(("data:", "#")):
                self.outside.append(f"{tag} {name}={value[:60]}")
        if tag == "script":
            self.outside.append("a script")
    def handle_data(self, data):
        self.text.append(data)

page = Page()
page.feed(open(sys.argv[1], encoding="utf-8").read())
text = " ".join(page.text)
picture = open(sys.argv[2], "rb").read()
problems = [f"the page does not show {wanted!r}" for wanted in sys.argv[4:] if wanted not in text]
prefix = "data:image/png;base64,"
shown = [base64.b64decode(src[len(prefix):]) for src in page.images if src.startswith(prefix)]
if not shown:
    problems.append(f"no embedded PNG picture among {len(page.images)} <img>")
elif picture not in shown:
    problems.append("no embedded picture is the picture file")
if sys.argv[3] and shown.count(open(sys.argv[3], "rb").read()) != 1:
    problems.append("the editor's picture is not embedded once")
if page.outside:
    problems.append("the page reaches outside itself: " + ", ".join(page.outside))
print("FAIL " + "; ".join(problems) if problems else
      f"OK {len(page.images)} picture(s) and {len(sys.argv) - 4} texts shown")
PY
)
[[ $verdict == OK* ]] || fail "$verdict (page: $page)"

screenshot=$out/report-page.png
browse --screenshot="$screenshot" --window-size=1280,2000 --hide-scrollbars >/dev/null \
  || fail "chromium could not take the screenshot (see $out/chromium.log)"
[ "$(head -c 8 "$screenshot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || fail "no screenshot (see $out/chromium.log)"
rm -rf "$out/profile"
if [ "$mode" = sample ]; then
  used=$(python3 "$root/tests/host/report_page_filter.py" "$page" "$out" | tail -1)
  [[ $used == OK* ]] || fail "by clicks: $used (screenshots in $out)"
  rm -rf "$out/filter-profile"
  verdict="$verdict; $used"
fi
echo "report page check ($mode): $verdict; screenshot: $screenshot"
