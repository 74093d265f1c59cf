#!/usr/bin/env bash
# Renders a sample report page in headless Chromium: the DOM it builds must show
# the dialog's title, its picture (the very bytes of the picture file, embedded)
# and the crashed module's name, and must load nothing from outside the page.
# Keeps a screenshot for people to look at.
#
# usage: report_page_check.sh x86|x64 <report_page_sample.exe> <picture.png> <output folder>
set -uo pipefail
arch=${1:?arch}
program=$(realpath -m "${2:?program}")
picture=$(realpath -m "${3:?picture}")
out=$(realpath -m "${4:?output folder}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() { echo "report page check: $*" >&2; exit 1; }

case $arch in
  x86) loader=/usr/lib/wine/wine ;;
  x64) loader=/usr/lib/wine/wine64 ;;
  *) fail "unknown architecture $arch" ;;
esac
[ -f "$program" ] || fail "missing $program"
[ -f "$picture" ] || fail "missing $picture"
command -v chromium >/dev/null || fail "chromium is not installed (tools/setup.sh installs it)"
. "$root/tools/wine-env.sh"

rm -rf "$out" && mkdir -p "$out" || fail "cannot use $out"
page=$out/sample-report.html
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

timeout 240 "$loader" "$program" "$(windows_path "$picture")" "$(windows_path "$page")" \
  >"$out/sample.log" 2>&1 </dev/null || fail "the sample program failed: $(cat "$out/sample.log")"
[ -s "$page" ] || fail "no page written"

# a profile of its own: nothing of the machine's user is read or changed
browse() {
  timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
    --user-data-dir="$out/profile" "$@" "file://$page" 2>>"$out/chromium.log"
}
browse --dump-dom >"$out/dom.html" || fail "chromium could not render the page (see $out/chromium.log)"
[ -s "$out/dom.html" ] || fail "chromium gave no DOM (see $out/chromium.log)"

verdict=$(python3 - "$out/dom.html" "$picture" <<'PY'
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
problems = []
for wanted in ("Dialog Test Licence", "entry_faults.dll", "a thread the plug-in started",
               "Enter your serial number to unlock Dialog Test.", "Reverb <Hall> & Plate"):
    if wanted not in text:
        problems.append(f"the page does not show {wanted!r}")
prefix = "data:image/png;base64,"
shown = [src for src in page.images if src.startswith(prefix)]
if not shown:
    problems.append(f"no embedded PNG picture among {len(page.images)} <img>")
elif base64.b64decode(shown[0][len(prefix):]) != picture:
    problems.append("the embedded picture is not the picture file")
if page.outside:
    problems.append("the page reaches outside itself: " + ", ".join(page.outside))
print("FAIL " + "; ".join(problems) if problems else
      f"OK {len(page.images)} picture(s), dialog title, crashed module and escaped names shown")
PY
)
[[ $verdict == OK* ]] || fail "$verdict (page: $page)"

screenshot=$out/report-page.png
browse --screenshot="$screenshot" --window-size=1280,2000 --hide-scrollbars >/dev/null \
  || fail "chromium could not take the screenshot (see $out/chromium.log)"
[ "$(head -c 8 "$screenshot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || fail "no screenshot (see $out/chromium.log)"
rm -rf "$out/profile"
echo "report page check: $verdict; screenshot: $screenshot"
