#!/usr/bin/python3
"""The console in a real browser: Debian's chromium, headless, driven over
the DevTools protocol, against the service as scripts/run starts it (Harbex
loading Pellory, which loads Tamsel).

A user's session: open the page, wait for the connection, split the display
into four, call "SetSplitRowAndCol" from its form (request and reply shown),
click node 2 (the frame moves, "SelectedView" is listed),
double-click it (it fills the display), restore it, subscribe to a camera
(a picture is drawn), unsubscribe; stop the service and start it again on
the same port (the page connects again by itself). Writes a screenshot of
the page.

Fails when chromium cannot run; it never skips.

usage: console_browser_test.py --bin-dir DIR --screenshot FILE.png
"""

import argparse
import asyncio
import base64
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

import websockets

CHROMIUM = "/usr/bin/chromium"
CHROMIUM_ARGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--remote-debugging-port=0", "--window-size=1440,1000", "about:blank",
]
TIMEOUT = 30.0  # seconds for any one thing the page is waited for
PICTURE_TIMEOUT = 60.0  # a camera sends a snapshot every few seconds


class Failure(Exception):
    pass


def free_base_port():
    """A base port whose nine ports are free now: the launcher takes the first
    it can, and other programs on this machine use the usual ones."""
    for _ in range(50):
        base = random.randrange(30000, 60000 - 9)
        taken = False
        for port in range(base, base + 9):
            with socket.socket() as probe:
                if probe.connect_ex(("127.0.0.1", port)) == 0:
                    taken = True
                    break
        if not taken:
            return base
    raise Failure("no free port range found")


def health(port):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=1) as reply:
            return reply.status == 200 and json.loads(reply.read().decode())
    except Exception:
        return None


class Service:
    """Harbex as scripts/run starts it, on a port of its choosing."""

    def __init__(self, bin_dir, env=None):
        self.program = os.path.join(bin_dir, "Harbex")
        self.process = None
        self.port = None
        # PELLORY_SCENARIO, PELLORY_PAGE_DIR, ... for this service only.
        self.env = dict(os.environ, **(env or {}))

    def start(self, base=None):
        """Starts Harbex at `base` (a free range when None) and waits for the
        port it serves on."""
        base = base or free_base_port()
        self.process = subprocess.Popen([self.program, f"harbex://{base}"], env=self.env)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"Harbex ended with status {self.process.returncode}")
            for port in range(base, base + 9):
                if health(port):
                    self.port = port
                    return port
            time.sleep(0.1)
        raise Failure("the service did not answer /health")

    def stop(self):
        """Ctrl-C, as a user stops scripts/run: Harbex ends with status 0."""
        process, self.process = self.process, None
        if not process or process.poll() is not None:
            return
        process.send_signal(signal.SIGINT)
        try:
            process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise Failure("Harbex did not stop on SIGINT")
        if process.returncode != 0:
            raise Failure(f"Harbex stopped with status {process.returncode}")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def start_browser(profile):
    if not os.access(CHROMIUM, os.X_OK):
        raise Failure(f"{CHROMIUM} is not installed: the console cannot be tested")
    browser = subprocess.Popen([CHROMIUM, f"--user-data-dir={profile}"] + CHROMIUM_ARGS,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if browser.poll() is not None:
            raise Failure("chromium ended at start: " + browser.stderr.read().decode(errors="replace")[-2000:])
        if os.path.exists(port_file):
            with open(port_file) as f:
                lines = f.read().split()
            if lines:
                return browser, int(lines[0])
        time.sleep(0.1)
    browser.kill()
    raise Failure("chromium did not open its DevTools port")


class Page:
    """One page target over the DevTools protocol."""

    def __init__(self, socket_):
        self.socket = socket_
        self.next_id = 1
        self.replies = {}
        self.errors = []  # exceptions thrown in the page and console errors
        self.loaded = asyncio.Event()
        self.reader = asyncio.ensure_future(self.read())

    async def read(self):
        async for text in self.socket:
            message = json.loads(text)
            if "id" in message:
                future = self.replies.pop(message["id"], None)
                if future and not future.done():
                    future.set_result(message)
            elif message.get("method") == "Runtime.exceptionThrown":
                details = message["params"]["exceptionDetails"]
                self.errors.append(details.get("exception", {}).get("description") or details.get("text"))
            elif message.get("method") == "Runtime.consoleAPICalled":
                if message["params"]["type"] == "error":
                    self.errors.append(" ".join(str(a.get("value", a.get("description")))
                                                for a in message["params"]["args"]))
            elif message.get("method") == "Page.loadEventFired":
                self.loaded.set()

    async def send(self, method, **params):
        call_id = self.next_id
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.replies[call_id] = future
        await self.socket.send(json.dumps({"id": call_id, "method": method, "params": params}))
        reply = await asyncio.wait_for(future, TIMEOUT)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error']}")
        return reply["result"]

    async def evaluate(self, expression):
        reply = await self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                                awaitPromise=True)
        if "exceptionDetails" in reply:
            raise Failure(f"{expression}: {reply['exceptionDetails']}")
        return reply["result"].get("value")

    async def wait_for(self, expression, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            value = await self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}" +
                              (f"; the page reported: {self.errors}" if self.errors else ""))
            await asyncio.sleep(0.1)

    async def centre_of(self, selector):
        box = await self.evaluate(
            f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
            " if (!e) return null; e.scrollIntoView({block: 'center'});"
            " const r = e.getBoundingClientRect();"
            " return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()")
        if not box:
            raise Failure(f"nothing to click at {selector}")
        return box

    async def click(self, selector, button="left", count=1):
        """Real mouse input at the centre of the element, as a user gives it."""
        at = await self.centre_of(selector)
        for clicks in range(1, count + 1):
            for kind in ("mousePressed", "mouseReleased"):
                await self.send("Input.dispatchMouseEvent", type=kind, x=at["x"], y=at["y"],
                                button=button, buttons=1 if button == "left" else 2, clickCount=clicks)

    async def screenshot(self, path):
        shot = await self.send("Page.captureScreenshot", format="png", captureBeyondViewport=True)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))


def nodes_drawn():
    return "document.querySelectorAll('#display [data-node-index]').length"


def frame_geometry():
    return ("(() => { const f = document.querySelector('#selection-frame'); return f &&"
            " ['x', 'y', 'w', 'h'].map((k) => Number(f.dataset[k])); })()")


def listed_messages(event):
    return ("[...document.querySelectorAll('#messages li')].map((li) => li.entry.value)"
            f".filter((v) => v && v.event === {json.dumps(event)})")


async def session(devtools_port, service, screenshot):
    with urllib.request.urlopen(f"http://127.0.0.1:{devtools_port}/json/list", timeout=5) as reply:
        targets = [t for t in json.loads(reply.read().decode()) if t["type"] == "page"]
    if not targets:
        raise Failure("chromium has no page")
    async with websockets.connect(targets[0]["webSocketDebuggerUrl"], max_size=None) as socket_:
        page = Page(socket_)
        try:
            return await steps(page, service, screenshot)
        except Failure as failure:
            # What the page listed tells most about what went wrong.
            listed = await page.evaluate(
                "[...document.querySelectorAll('#messages li')].slice(0, 12)"
                ".map((li) => li.innerText.slice(0, 300)).join('\\n')")
            raise Failure(f"{failure}\nlast messages, newest first:\n{listed}") from None
        finally:
            page.reader.cancel()


async def steps(page, service, screenshot):
    if True:
        await page.send("Page.enable")
        await page.send("Runtime.enable")
        await page.send("Emulation.setDeviceMetricsOverride", width=1440, height=1000,
                        deviceScaleFactor=1, mobile=False)
        await page.send("Page.navigate", url=f"http://127.0.0.1:{service.port}/")
        await asyncio.wait_for(page.loaded.wait(), TIMEOUT)

        await page.wait_for("document.querySelector('#connection').dataset.state === 'connected'",
                            "the web socket to connect")
        await page.wait_for("!!document.querySelector('#methods form[data-method=\"SetSplitNum\"]')",
                            "the published methods")
        await page.wait_for("!!document.querySelector('#devices button.subscribe')", "the devices")

        # Four nodes, drawn after the service's change message.
        await page.click("button[data-split='4']")
        await page.wait_for(f"{nodes_drawn()} === 4", "four nodes drawn")
        # A method called from its form: the request and the reply are shown.
        await page.click("#methods details:has(form[data-method='SetSplitRowAndCol']) summary")
        form = "#methods form[data-method='SetSplitRowAndCol']"
        await page.evaluate(f"(() => {{ const f = document.querySelector(\"{form}\");"
                            " f.row.value = 2; f.col.value = 2; })()")
        await page.click(f"{form} button[type=submit]")
        reply = await page.wait_for(
            f"(() => {{ const r = document.querySelector(\"{form}\").parentElement"
            ".querySelector('pre.reply'); return r && JSON.parse(r.textContent); })()",
            "the reply shown under the form")
        if reply.get("result") is not True:
            raise Failure(f"SetSplitRowAndCol answered {reply}")
        before = await page.evaluate(frame_geometry())
        node2 = await page.evaluate(
            "(() => { const n = document.querySelector('#display [data-node-index=\"2\"]');"
            " return ['x', 'y', 'width', 'height'].map((k) => Number(n.getAttribute(k)))"
            ".concat([Number(n.dataset.viewId)]); })()")

        # A click on node 2: the module moves the frame around it and tells
        # the client which node is selected.
        await page.click("#display [data-node-index='2']")
        expected_frame = [node2[0] - 1, node2[1] - 1, node2[2] + 2, node2[3] + 2]
        await page.wait_for(f"JSON.stringify({frame_geometry()}) === JSON.stringify({json.dumps(expected_frame)})",
                            "the selection frame around node 2")
        if before == expected_frame:
            raise Failure("the frame was around node 2 before the click")
        selected = await page.wait_for(f"{listed_messages('SelectedView')}.pop()",
                                       "the SelectedView message")
        # A selection made in the display reports the node in "viewIndex".
        if selected["params"] != {"nodeIndex": 0, "viewIndex": 2, "preNodeIndex": 0,
                                  "preViewIndex": 0, "winID": node2[4]}:
            raise Failure(f"unexpected SelectedView: {selected}")

        # Double-click: node 2 fills the display; right-click restores the grid.
        await page.click("#display [data-node-index='2']", count=2)
        await page.wait_for("document.querySelector('#display').dataset.enlargedNode === '2' &&"
                            f" {nodes_drawn()} === 1", "node 2 enlarged")
        await page.click("#display [data-node-index='2']", button="right")
        await page.wait_for(f"{nodes_drawn()} === 4", "the grid restored")

        # A camera's pictures, rebuilt from the Base64 chunks.
        await page.click("#devices button.subscribe")
        await page.wait_for("!!document.querySelector('#devices .subscribed')", "the subscription")
        width = await page.wait_for(
            "[...document.querySelectorAll('#events img')].map((i) => i.complete && i.naturalWidth)"
            ".find((w) => w > 0)", "a picture rendered", PICTURE_TIMEOUT)
        await page.screenshot(screenshot)

        await page.click("#devices button.unsubscribe")
        await page.wait_for("!document.querySelector('#devices .subscribed')", "the unsubscription")
        replies = await page.evaluate(
            "[...document.querySelectorAll('#messages li.in')].map((li) => li.entry.value)"
            ".filter((v) => v && 'error' in v)")
        if replies:
            raise Failure(f"the service answered errors: {replies}")

        # The service goes and comes back on the same port: the page shows
        # it and connects again by itself.
        port = service.port
        await asyncio.to_thread(service.stop)
        await page.wait_for("document.querySelector('#connection').dataset.state === 'disconnected'",
                            "the page to see the service gone")
        if await asyncio.to_thread(service.start, port) != port:
            raise Failure(f"the service came back on port {service.port}, not {port}")
        await page.wait_for("document.querySelector('#connection').dataset.state === 'connected'",
                            "the page to connect again")
        await page.wait_for(f"{nodes_drawn()} > 0", "the display drawn again")

        if page.errors:
            raise Failure(f"the page reported errors: {page.errors}")
        return width


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    profile = tempfile.mkdtemp(prefix="console-browser-")
    service = Service(args.bin_dir)
    browser = None
    try:
        service.start()
        browser, devtools_port = start_browser(profile)
        width = asyncio.run(session(devtools_port, service, args.screenshot))
        print(f"console: four nodes, node 2 selected and enlarged, a picture {width} pixels wide,"
              f" reconnected after a restart; screenshot in {args.screenshot}")
        service.stop()
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if browser and browser.poll() is None:
            browser.terminate()
            try:
                browser.wait(timeout=10)
            except subprocess.TimeoutExpired:
                browser.kill()
        service.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
