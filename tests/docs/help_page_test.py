#!/usr/bin/env python3
"""The help page in a real browser: headless Chromium, driven through its
DevTools protocol on a pipe, opens the page at a handheld's 240 x 320 and at
a desktop's 1280 x 800. The page must log no console error, raise no
exception, fit 240 pixels without scrolling sideways, hold no script and
link nowhere outside itself. Screenshots go to the output folder.

Usage: help_page_test.py PAGE OUTPUT_FOLDER
"""
import base64
import json
import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 60
VIEWS = [
    # name, width, height, mobile
    ("help-240x320", 240, 320, True),
    ("help-1280x800", 1280, 800, False),
]

# What the page holds, read in the browser: its width against the view's,
# and anything that would run or reach outside it.
MEASURE = """JSON.stringify({
  scrollWidth: document.documentElement.scrollWidth,
  clientWidth: document.documentElement.clientWidth,
  widest: Math.max(...Array.from(document.querySelectorAll('body *'), e => e.getBoundingClientRect().right)),
  scripts: document.scripts.length,
  handlers: Array.from(document.querySelectorAll('*')).filter(e => Array.from(e.attributes).some(a => /^on/i.test(a.name))).length,
  outside: Array.from(document.querySelectorAll('[href],[src]'), e => e.getAttribute('href') || e.getAttribute('src'))
           .filter(u => !u.startsWith('#')),
  brokenAnchors: Array.from(document.querySelectorAll('a[href^="#"]'), a => a.getAttribute('href').slice(1))
           .filter(id => !document.getElementById(id)),
  title: document.title
})"""


def fail(message):
    print("help page: FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Browser:
    """Chromium with --remote-debugging-pipe: requests go to its fd 3, answers
    and events come from its fd 4, each message JSON ended by a NUL byte."""

    def __init__(self, executable, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--remote-debugging-pipe", "--hide-scrollbars",
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        def connect_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(
            [executable] + flags + ["about:blank"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(profile, "chromium.log"), "wb"), preexec_fn=connect_pipes, pass_fds=(3, 4),
            close_fds=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.deadline = time.monotonic() + TIMEOUT_SECONDS

    def receive(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0:
                fail("Chromium did not answer within %d s" % TIMEOUT_SECONDS)
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 65536)
                if not chunk:
                    fail("Chromium closed its pipe (exit code %s)" % self.process.poll())
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            request["sessionId"] = session
        os.write(self.to_browser, json.dumps(request).encode() + b"\0")
        while True:
            message = self.receive()
            if message.get("id") == self.next_id:
                if "error" in message:
                    fail("%s: %s" % (method, message["error"]))
                return message["result"]
            self.events.append(message)

    def wait_for(self, method, session):
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    return self.events.pop(i)
            self.events.append(self.receive())

    def close(self):
        try:
            self.call("Browser.close")
        except SystemExit:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def console_errors(events):
    errors = []
    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            errors.append("console.%s: %s" % (params["type"], params.get("args")))
        elif method == "Runtime.exceptionThrown":
            errors.append("exception: %s" % params.get("exceptionDetails", {}).get("text"))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            errors.append("log: %s" % params["entry"].get("text"))
    return errors


def check_view(browser, session, url, out, name, width, height, mobile):
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile}, session)
    browser.events.clear()
    browser.call("Page.navigate", {"url": url}, session)
    browser.wait_for("Page.loadEventFired", session)
    page = json.loads(browser.call("Runtime.evaluate", {"expression": MEASURE, "returnByValue": True}, session)
                      ["result"]["value"])
    problems = console_errors(browser.events)
    if page["scrollWidth"] > page["clientWidth"] or page["widest"] > width + 0.5:
        problems.append("the page scrolls sideways at %d pixels: %s" % (width, page))
    if page["scripts"] or page["handlers"]:
        problems.append("the page holds scripts: %s" % page)
    if page["outside"]:
        problems.append("the page reaches outside itself: %s" % page["outside"])
    if page["brokenAnchors"]:
        problems.append("links to missing anchors: %s" % page["brokenAnchors"])
    if page["title"] != "Vitrelo Help":
        problems.append("title %r" % page["title"])
    # The view as the test asks for it, and the whole page for reading.
    content_height = browser.call("Page.getLayoutMetrics", {}, session)["cssContentSize"]["height"]
    shots = {
        name: {"format": "png"},
        name + "-full": {"format": "png", "captureBeyondViewport": True,
                         "clip": {"x": 0, "y": 0, "width": width, "height": content_height, "scale": 1}},
    }
    for file_name, params in shots.items():
        data = browser.call("Page.captureScreenshot", params, session)["data"]
        (out / (file_name + ".png")).write_bytes(base64.b64decode(data))
    return problems


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    page = pathlib.Path(sys.argv[1]).resolve()
    out = pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    text = page.read_text(encoding="utf-8")
    if re.search(r"<script|javascript:|\bon[a-z]+\s*=", text, re.IGNORECASE):
        fail("the page's source holds a script")
    if re.search(r"(href|src)\s*=\s*\"(?!#)", text, re.IGNORECASE) or re.search(r"url\(|@import", text):
        fail("the page's source refers to something outside itself")

    executable = shutil.which("chromium") or shutil.which("chromium-browser")
    if not executable:
        fail("chromium is not on PATH (scripts/setup.sh installs Debian's chromium)")
    with tempfile.TemporaryDirectory(prefix="vitrelo-chromium-") as profile:
        browser = Browser(executable, profile)
        try:
            target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Log"):
                browser.call(domain + ".enable", {}, session)
            problems = []
            for name, width, height, mobile in VIEWS:
                problems += ["%s: %s" % (name, p) for p in
                             check_view(browser, session, page.as_uri(), out, name, width, height, mobile)]
        finally:
            browser.close()
    if problems:
        fail("\n  ".join([""] + problems))
    print("help page: no console errors, no sideways scrolling at 240 pixels; screenshots in %s" % out)


if __name__ == "__main__":
    main()
