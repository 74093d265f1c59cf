#!/usr/bin/env python3
"""Uses a report page in headless Chromium as a person would, by clicks: each
choice of the check filter (a label of a radio button, no script on the page)
must show exactly the plug-ins whose check (or mark: not real-time safe, with
presets, ARA, replacing others) it names, and an editor's thumbnail
must open full size and close again. Screenshots of each state are kept.

The browser is driven through its DevTools protocol over a WebSocket, spoken
here with the standard library alone. The test's own expressions run in the
page to read what is shown; the page itself holds no script.

  report_page_filter.py <page.html> <output folder>
prints "OK ..." or "FAIL ..." as its last line.
"""
import base64
import http.client
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import time

CEILING = 90  # seconds for the browser to start, and for any one answer


class WebSocket:
    """A client's WebSocket (RFC 6455): text frames, masked as a client must."""

    def __init__(self, port, path):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=CEILING)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
                          .encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise RuntimeError(f"no WebSocket: {head[:200]!r}")

    def _fill(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise RuntimeError("the browser closed the connection")
        self.buffer += chunk

    def _take(self, count):
        while len(self.buffer) < count:
            self._fill()
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def _send_frame(self, opcode, payload):
        mask = os.urandom(4)
        size = len(payload)
        if size < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | size)
        elif size < 1 << 16:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, size)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, size)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def receive(self):
        message = b""
        while True:
            first, second = self._take(2)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack("!H", self._take(2))[0]
            elif size == 127:
                size = struct.unpack("!Q", self._take(8))[0]
            mask = self._take(4) if second & 0x80 else None
            payload = self._take(size)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = first & 0x0F
            if opcode == 0x9:  # ping
                self._send_frame(0xA, payload)
                continue
            if opcode == 0x8:
                raise RuntimeError("the browser closed the WebSocket")
            message += payload
            if first & 0x80:
                return message.decode()


class Devtools:
    def __init__(self, port, path):
        self.socket = WebSocket(port, path)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.receive())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_event(self, name):
        while True:
            for event in self.events:
                if event["method"] == name:
                    self.events.remove(event)
                    return event
            message = json.loads(self.socket.receive())
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression[:80]}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def click(self, selector):
        """A real mouse click in the middle of the element, scrolled into view first."""
        x, y = self.evaluate(
            f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
            " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path, whole_page):
        self.evaluate("window.scrollTo(0, 0)")
        params = {"format": "png"}
        if whole_page:
            size = self.call("Page.getLayoutMetrics")["cssContentSize"]
            params.update(captureBeyondViewport=True,
                          clip={"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1})
        with open(path, "wb") as file:
            file.write(base64.b64decode(self.call("Page.captureScreenshot", **params)["data"]))


CHOICES = ["all", "passed", "failed", "crashed", "timeout", "error", "unchecked"]
# marks beside the statuses, each an attribute of its own: a choice shows the
# plug-ins that carry it, of any status (a check that warns, what a plug-in
# browser shows, the programs a module started)
MARKS = {"not-realtime-safe": "realtime", "has-presets": "presets", "ara": "ara", "replaces": "replaces",
         "started-programs": "programs"}
WARNINGS = list(MARKS)

SHOWN = """JSON.stringify({
  chosen: [...document.querySelectorAll('input.filter')].filter(i => i.checked).map(i => i.id),
  one: [...document.querySelectorAll('[data-check]')].map(e =>
         [e.tagName + (e.id ? '#' + e.id : ''), e.dataset.check, e.getClientRects().length > 0,
          Object.keys(e.dataset).filter(k => k != 'check')]),
  groups: [...document.querySelectorAll('[data-checks]')].map(e =>
         [e.dataset.checks, e.getClientRects().length > 0])})"""

# the picture's size as drawn (its border left out), and whether its label
# covers the window as the full-size view does
PICTURE = """(() => { const i = document.querySelector('label.zoom img'), l = i.parentElement.getBoundingClientRect(),
  v = document.documentElement;
  return {width: i.width, height: i.height, naturalWidth: i.naturalWidth, naturalHeight: i.naturalHeight,
          covers: l.left == 0 && l.top == 0 && l.width >= v.clientWidth && l.height >= v.clientHeight,
          label: [l.left, l.top, l.width, l.height], window: [v.clientWidth, v.clientHeight],
          open: document.querySelector('input.zoom').checked}; })()"""


def check_page(tools, page, out):
    problems = []
    tools.call("Page.enable")
    tools.call("Page.navigate", url="file://" + page)
    tools.wait_event("Page.loadEventFired")
    if tools.evaluate("document.scripts.length") != 0:
        problems.append("the page holds a script")

    seen = {}
    for choice in CHOICES + WARNINGS:
        tools.click(f'label[for="filter-{choice}"]')
        shown = json.loads(tools.evaluate(SHOWN))
        if shown["chosen"] != [f"filter-{choice}"]:
            problems.append(f"clicking {choice} chose {shown['chosen']}")
        wrong = [f"{what} ({status})" for what, status, visible, marks in shown["one"]
                 if visible != (choice == "all" or status == choice or MARKS.get(choice) in marks)]
        if wrong:
            problems.append(f"{choice} shows or hides the wrong plug-ins: {', '.join(wrong[:6])}")
        groups = [checks for checks, visible in shown["groups"]
                  if visible != (choice == "all" or choice in checks.split())]
        if groups:
            problems.append(f"{choice} shows or hides the wrong groups: {groups[:4]}")
        seen[choice] = sum(1 for _, _, visible, _ in shown["one"] if visible)
        tools.screenshot(os.path.join(out, f"filter-{choice}.png"), True)
    # every choice but "all" shows something of the sample, "all" everything
    for choice in CHOICES + WARNINGS:
        if not seen.get(choice):
            problems.append(f"{choice} shows nothing")
    if seen.get("all") != sum(seen[c] for c in CHOICES[1:]):
        problems.append(f"the choices do not add up to all: {seen}")

    tools.click('label[for="filter-all"]')
    small = tools.evaluate(PICTURE)
    if small["open"] or small["width"] > 160 or small["height"] > 100:
        problems.append(f"the editor's thumbnail is not small: {small}")
    tools.click("label.zoom")
    large = tools.evaluate(PICTURE)
    if not (large["open"] and large["covers"] and large["width"] == large["naturalWidth"] == 640 and
            large["height"] == large["naturalHeight"] == 400):
        problems.append(f"the thumbnail did not open full size: {large}")
    tools.screenshot(os.path.join(out, "editor-full-size.png"), False)
    tools.click("label.zoom")
    closed = tools.evaluate(PICTURE)
    if closed["open"] or closed["width"] != small["width"]:
        problems.append(f"the full-size picture did not close with a click: {closed}")
    return problems, seen


def main():
    page, out = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    profile = os.path.join(out, "filter-profile")
    shutil.rmtree(profile, ignore_errors=True)  # a port file left by an earlier run names no browser
    log = open(os.path.join(out, "filter-chromium.log"), "wb")
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
         "--remote-debugging-port=0", f"--user-data-dir={profile}", "--window-size=1280,1000", "about:blank"],
        stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    problems, seen = [], {}
    try:
        # the browser names its port in the profile once it listens
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + CEILING
        while not (os.path.isfile(port_file) and len(open(port_file).read().split("\n")) >= 2):
            if browser.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the browser did not start its DevTools server (see filter-chromium.log)")
            time.sleep(0.1)
        port, browser_path = open(port_file).read().split("\n")[:2]
        connection = http.client.HTTPConnection("127.0.0.1", int(port), timeout=CEILING)
        connection.request("GET", "/json/list")
        targets = [t for t in json.loads(connection.getresponse().read()) if t.get("type") == "page"]
        if not targets:
            raise RuntimeError("the browser has no page")
        path = targets[0]["webSocketDebuggerUrl"].split(port, 1)[1]
        problems, seen = check_page(Devtools(int(port), path), page, out)
        try:
            Devtools(int(port), browser_path).call("Browser.close")
        except RuntimeError:
            pass  # it closed the connection as it ended
    except (RuntimeError, OSError, KeyError, ValueError) as error:
        problems.append(str(error))
    finally:
        try:
            browser.wait(timeout=CEILING)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
    shown = ", ".join(f"{choice} {count}" for choice, count in seen.items())
    print("FAIL " + "; ".join(problems) if problems else f"OK the filter showed {shown}; the thumbnail opened "
          "full size and closed")


if __name__ == "__main__":
    main()
