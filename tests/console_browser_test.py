#!/usr/bin/python3
"""The console in a real browser: Debian's chromium, headless, driven over
the DevTools protocol, against the service as scripts/run starts it (Harbex
loading Pellory, which loads Tamsel).

A user's session on a display of four nodes: open the page, check that it
fits the window at 1024 x 700, 1366 x 768 and 1920 x 1080 with Messages in
view, split the display into four (each node shows its camera's live
picture at the scenario's size, with the camera's name), ask for nine and
for 2 x 3 (answered visibly, the split buttons the display cannot show
disabled), call "SetSplitRowAndCol" from its
form (request and reply shown), click node 2 (the frame moves,
"SelectedView" is listed), double-click it (it fills the display), restore
it, subscribe to a camera (the host lists the attachment, a picture is drawn
with its check mark), check the Messages panel (a reply exactly as it came
with its round trip, a filter that keeps it with its request, the event's
own JSON opened by pretty-printing), stop the service and start it again on
the same port while events flow (the page connects again, the host holds
the subscription once, pictures come again), unsubscribe. Any failed request
of the page fails the test. Writes a screenshot of the page.

With --load-seconds N instead: both cameras with every event at 50 ms, the
console subscribed to both, for N seconds; fails when the service closes the
page (1008 for falling behind, or any other change of the connection), and
prints the events and frames per second and the browser's CPU share.

Fails when chromium cannot run; it never skips.

usage: console_browser_test.py --bin-dir DIR (--screenshot FILE.png | --load-seconds N)
"""

import argparse
import asyncio
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websockets

from service_probe import free_port_run, health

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
        base = base or free_port_run()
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


def stop_browser(browser):
    """Ends chromium if it still runs: politely first, then for sure."""
    if browser and browser.poll() is None:
        browser.terminate()
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()


class Page:
    """One page target over the DevTools protocol."""

    def __init__(self, socket_):
        self.socket = socket_
        self.next_id = 1
        self.replies = {}
        self.errors = []  # exceptions thrown in the page and console errors
        self.restarting = False  # the service is being stopped and started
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
            elif message.get("method") == "Network.responseReceived":
                response = message["params"]["response"]
                if response["status"] >= 400:
                    self.errors.append(f"{response['url']} answered {response['status']}")
            elif message.get("method") == "Network.loadingFailed":
                failed = message["params"]
                expected = failed.get("type") == "WebSocket" or (
                    self.restarting and failed.get("type") == "Image")
                if not expected and not failed.get("canceled"):
                    self.errors.append(f"a request failed: {failed.get('errorText')}")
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


def live_pictures():
    """The node tiles' live pictures that have loaded."""
    return "[...document.querySelectorAll('#display img.live-picture')].filter((i) => i.complete)"


def frame_geometry():
    return ("(() => { const f = document.querySelector('#selection-frame'); return f &&"
            " ['x', 'y', 'w', 'h'].map((k) => Number(f.dataset[k])); })()")


def listed_messages(event):
    return ("[...document.querySelectorAll('#messages li')].map((li) => li.frame.message)"
            f".filter((v) => v && v.event === {json.dumps(event)})")


def connected():
    return "document.querySelector('#connection').dataset.state === 'connected'"


async def session(devtools_port, service, run):
    with urllib.request.urlopen(f"http://127.0.0.1:{devtools_port}/json/list", timeout=5) as reply:
        targets = [t for t in json.loads(reply.read().decode()) if t["type"] == "page"]
    if not targets:
        raise Failure("chromium has no page")
    async with websockets.connect(targets[0]["webSocketDebuggerUrl"], max_size=None) as socket_:
        page = Page(socket_)
        try:
            return await run(page, service)
        except Failure as failure:
            # What the page listed tells most about what went wrong.
            listed = await page.evaluate(
                "[...document.querySelectorAll('#messages li')].slice(0, 12)"
                ".map((li) => li.innerText.slice(0, 300)).join('\\n')")
            raise Failure(f"{failure}\nlast messages, newest first:\n{listed}") from None
        finally:
            page.reader.cancel()


async def open_console(page, service, width, height, watch_requests=True):
    """Opens the console. With `watch_requests` a failed request of the page
    is an error; the load run leaves it off, as the browser would then copy
    every web-socket frame to the test."""
    await page.send("Page.enable")
    await page.send("Runtime.enable")
    if watch_requests:
        await page.send("Network.enable")
    await page.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                    deviceScaleFactor=1, mobile=False)
    await page.send("Page.navigate", url=f"http://127.0.0.1:{service.port}/")
    await asyncio.wait_for(page.loaded.wait(), TIMEOUT)
    await page.wait_for(connected(), "the web socket to connect")
    await page.wait_for("!!document.querySelector('#methods form[data-method=\"SetSplitNum\"]')",
                        "the published methods")
    await page.wait_for("!!document.querySelector('#devices button.subscribe')", "the devices")


async def check_layouts(page):
    """The page fits the window at the usual sizes; Messages is in view."""
    for width, height in ((1024, 700), (1366, 768), (1920, 1080)):
        await page.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                        deviceScaleFactor=1, mobile=False)
        await asyncio.sleep(0.3)
        fit = await page.evaluate(
            "(() => { const m = document.querySelector('#messages-panel').getBoundingClientRect();"
            " return {height: document.documentElement.scrollHeight,"
            " width: document.documentElement.scrollWidth,"
            " messagesTop: m.top, messagesHeight: m.height}; })()")
        if fit["height"] > height + 1 or fit["width"] > width + 1:
            raise Failure(f"at {width} x {height} the page is {fit['width']} x {fit['height']}")
        if fit["messagesTop"] > height - 100 or fit["messagesHeight"] < 150:
            raise Failure(f"at {width} x {height} the Messages panel is out of view: {fit}")


def channel_row(index):
    """The row of the index-th channel in the devices table (after its header)."""
    return f"#devices tr[data-channel]:nth-of-type({index + 2})"


async def choose_all(page, index):
    await page.evaluate(f"(() => {{ const s = document.querySelector('{channel_row(index)} select');"
                        " s.value = 'All'; s.dispatchEvent(new Event('change')); })()")


async def subscribe_all(page, index):
    """Chooses "All" on a channel's row and subscribes."""
    await choose_all(page, index)
    await page.click(f"{channel_row(index)} button.subscribe")


async def steps(page, service, screenshot):
    await open_console(page, service, 1920, 1080)
    await check_layouts(page)

    # Four nodes, drawn after the service's change message.
    await page.click("button[data-split='4']")
    await page.wait_for(f"{nodes_drawn()} === 4", "four nodes drawn")
    # Each node shows the live picture of the camera channel the host put
    # there, at that camera's size, with the camera's name.
    await page.wait_for(f"{live_pictures()}.filter((i) => i.naturalWidth === {SCENARIO_WIDTH}).length === 4",
                        "four live pictures of the cameras' width", PICTURE_TIMEOUT)
    names = await page.evaluate("[...document.querySelectorAll('#display .live-name')].map((n) => n.textContent)")
    if names != ["Camera 1 \u00b7 ch 0", "Camera 1 \u00b7 ch 1", "Camera 2 \u00b7 ch 2", "Camera 2 \u00b7 ch 3"]:
        raise Failure(f"the tiles name {names}")
    first = await page.evaluate("document.querySelector('#display img.live-picture').src")
    await page.wait_for(f"document.querySelector('#display img.live-picture').src !== {json.dumps(first)}",
                        "the live pictures renewed")
    # A split the display cannot show is answered visibly, and its button disabled.
    await page.click("button[data-split='9']")
    await page.wait_for("document.querySelector('#split-answer.refused') &&"
                        " document.querySelector('#split-answer').textContent.includes('cannot be shown')",
                        "the answer to a split of nine")
    if not await page.evaluate("document.querySelector(\"button[data-split='9']\").disabled &&"
                               " document.querySelector(\"button[data-split='16']\").disabled"):
        raise Failure("the splits of 9 and 16 are not disabled on a display of four nodes")
    await page.evaluate("(() => { const f = document.querySelector('#split-grid');"
                        " f.row.value = 2; f.col.value = 3; })()")
    await page.click("#split-grid button[type=submit]")
    await page.wait_for("document.querySelector('#split-answer').textContent.includes('answered false')",
                        "the answer to a split of 2 x 3")
    if await page.evaluate(nodes_drawn()) != 4:
        raise Failure("a refused split changed the display")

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

    # A click on node 2: the module moves the frame around it and tells the
    # client which node is selected.
    await page.click("#display [data-node-index='2']")
    expected_frame = [node2[0] - 1, node2[1] - 1, node2[2] + 2, node2[3] + 2]
    await page.wait_for(f"JSON.stringify({frame_geometry()}) === JSON.stringify({json.dumps(expected_frame)})",
                        "the selection frame around node 2")
    if before == expected_frame:
        raise Failure("the frame was around node 2 before the click")
    selected = await page.wait_for(f"{listed_messages('SelectedView')}.pop()", "the SelectedView message")
    # A selection made in the display reports the node in "viewIndex".
    if selected["params"] != {"nodeIndex": 0, "viewIndex": 2, "preNodeIndex": 0,
                              "preViewIndex": 0, "winID": node2[4]}:
        raise Failure(f"unexpected SelectedView: {selected}")

    # Double-click: node 2 fills the display; right-click restores the grid.
    await page.click("#display [data-node-index='2']", count=2)
    await page.wait_for("document.querySelector('#display').dataset.enlargedNode === '2' &&"
                        f" {nodes_drawn()} === 1", "node 2 enlarged")
    await page.wait_for(f"{live_pictures()}.length === 1 && {live_pictures()}[0].alt === 'Camera 2' &&"
                        " document.querySelector('#display img.live-picture').getBoundingClientRect().width >"
                        " document.querySelector('#display svg').getBoundingClientRect().width * 0.9",
                        "node 2's live picture over the whole display")
    await page.click("#display [data-node-index='2']", button="right")
    await page.wait_for(f"{nodes_drawn()} === 4", "the grid restored")

    # A camera's pictures, rebuilt by the library; the state from the host.
    await subscribe_all(page, 0)
    await page.wait_for(f"!!document.querySelector('{channel_row(0)} .subscribed')",
                        "the subscription, as host.attachments lists it")
    width = await page.wait_for(
        "[...document.querySelectorAll('#latest canvas')].map((c) => Number(c.dataset.width || 0))"
        ".find((w) => w > 0)", "a picture drawn", PICTURE_TIMEOUT)
    check = await page.wait_for("document.querySelector('#events tbody td.check')?.textContent",
                                "an event listed with its check")
    if check != "\u2713":
        raise Failure(f"the event's check mark is {check!r}")

    # Messages: the module's reply exactly as it came, paired with its request.
    reply_row = await page.wait_for(
        "(() => { const li = [...document.querySelectorAll('#messages li.in')]"
        ".find((li) => li.frame.method === 'SubscribeEvent');"
        " return li && {text: li.frame.text, what: li.querySelector('.what').textContent}; })()",
        "the reply to SubscribeEvent listed")
    if '{\n   "id" : ' not in reply_row["text"] or " ms" not in reply_row["what"]:
        raise Failure(f"the reply is not listed as it came, with its round trip: {reply_row}")
    await page.evaluate("(() => { const f = document.querySelector('#message-filter');"
                        " f.value = 'SubscribeEvent'; f.dispatchEvent(new Event('input')); })()")
    shown = await page.evaluate("[...document.querySelectorAll('#messages li:not([hidden])')]"
                                ".map((li) => li.frame.direction + ' ' + li.frame.method)")
    if "out SubscribeEvent" not in shown or "in SubscribeEvent" not in shown:
        raise Failure(f"the filter does not keep the call with its reply: {shown}")
    await page.evaluate("(() => { const f = document.querySelector('#message-filter');"
                        " f.value = ''; f.dispatchEvent(new Event('input')); })()")
    pretty = await page.evaluate(
        "(() => { const li = [...document.querySelectorAll('#messages li')]"
        ".find((li) => li.frame.message?.params?.params?.event);"
        " return li && consoleState.prettyJson(li.frame.text, 0); })()")
    if not pretty or "(JSON text)" not in pretty or '"Events": [' not in pretty:
        raise Failure(f"pretty-printing does not open the event's own JSON: {str(pretty)[:300]}")
    await page.screenshot(screenshot)

    # The service goes and comes back while events flow: the page connects
    # again, the host holds the subscription again, pictures come again.
    port = service.port
    page.restarting = True  # a live picture on its way when the service goes fails
    await asyncio.to_thread(service.stop)
    await page.wait_for("document.querySelector('#connection').dataset.state === 'disconnected'",
                        "the page to see the service gone")
    if await asyncio.to_thread(service.start, port) != port:
        raise Failure(f"the service came back on port {service.port}, not {port}")
    await page.wait_for(connected(), "the page to connect again")
    page.restarting = False
    await page.wait_for(f"{nodes_drawn()} > 0", "the display drawn again")
    shown_before = await page.evaluate("consoleStats.events || 0")
    await page.wait_for(f"!!document.querySelector('{channel_row(0)} .subscribed') &&"
                        " consoleState.attachments?.length === 1",
                        "the subscription back once after the restart")
    await page.wait_for(f"(consoleStats.events || 0) > {shown_before}", "a picture after the restart",
                        PICTURE_TIMEOUT)

    await choose_all(page, 0)
    await page.click(f"{channel_row(0)} button.unsubscribe")
    await page.wait_for("!document.querySelector('#devices .subscribed') &&"
                        " consoleState.attachments?.length === 0", "the unsubscription")
    replies = await page.evaluate(
        "[...document.querySelectorAll('#messages li.in')].map((li) => li.frame.message)"
        ".filter((v) => v && 'error' in v)")
    if replies:
        raise Failure(f"the service answered errors: {replies}")
    if page.errors:
        raise Failure(f"the page reported errors: {page.errors}")
    return f"four nodes, node 2 selected and enlarged, a picture {width} pixels wide"


def cpu_ticks(root_pid):
    """User and system clock ticks of a process and all its descendants."""
    parents = {}
    ticks = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(entry)] = int(fields[1])
        ticks[int(entry)] = int(fields[11]) + int(fields[12])
    total = 0
    for pid, tick in ticks.items():
        walk = pid
        while walk and walk != root_pid:
            walk = parents.get(walk)
        if walk == root_pid:
            total += tick
    return total


async def load_steps(page, service, seconds, browser_pid):
    await open_console(page, service, 1920, 1080, watch_requests=False)
    await subscribe_all(page, 0)
    await subscribe_all(page, 1)
    await page.wait_for("consoleState.attachments?.length === 2", "both cameras subscribed")
    await page.evaluate("window.states = []; consoleState.client.on('state', (s) => states.push(s)); true")
    await page.wait_for("(consoleStats.events || 0) > 0", "the first events", PICTURE_TIMEOUT)
    start_events = await page.evaluate("consoleStats.events")
    hz = os.sysconf("SC_CLK_TCK")
    start_ticks = cpu_ticks(browser_pid)
    started = time.monotonic()
    samples = []
    while time.monotonic() - started < seconds:
        await asyncio.sleep(5)
        samples.append(await page.evaluate("({...consoleStats})"))
        states = await page.evaluate("states.map((s) => s.state + ' ' + (s.code ?? ''))")
        if states:
            raise Failure(f"the connection changed under load after {time.monotonic() - started:.0f} s:"
                          f" {states}")
    elapsed = time.monotonic() - started
    cpu = (cpu_ticks(browser_pid) - start_ticks) / hz / elapsed
    events = await page.evaluate("consoleStats.events") - start_events
    closed = await page.evaluate("consoleStats.closed1008 || 0")
    frames = [s["framesPerSecond"] for s in samples if "framesPerSecond" in s]
    if closed:
        raise Failure(f"the service closed the page {closed} time(s) for falling behind")
    if page.errors:
        raise Failure(f"the page reported errors: {page.errors}")
    return (f"{elapsed:.0f} s at both cameras' highest rate: {events / elapsed:.1f} events/s shown,"
            f" {sum(frames) / max(1, len(frames)):.0f} frames/s, no 1008 close, browser CPU"
            f" {cpu * 100:.0f} % of one core ({os.cpu_count()} cores)")


# Both default cameras with every event at the cameras' highest rate.
LOAD_SCENARIO = {
    "cameras": [
        {"deviceId": 1, "name": "Camera 1", "channels": [0],
         "events": [{"code": "Snapshot", "intervalMs": 50},
                    {"code": "CitizenPictureCompare", "intervalMs": 50}]},
        {"deviceId": 2, "name": "Camera 2", "channels": [1],
         "events": [{"code": "Snapshot", "intervalMs": 50},
                    {"code": "CitizenPictureCompare", "intervalMs": 50}]},
    ]
}

# The session's display has four nodes, so that the splits of nine and
# sixteen are refused; its cameras are the default's, with pictures of a
# size of their own.
SCENARIO_WIDTH = 320
SESSION_SCENARIO = {
    "nodeCount": 4,
    "cameras": [
        {"deviceId": 1, "name": "Camera 1", "channels": [0, 1], "pictureWidth": SCENARIO_WIDTH, "pictureHeight": 240,
         "events": [{"code": "Snapshot", "intervalMs": 3000},
                    {"code": "CitizenPictureCompare", "intervalMs": 10000}]},
        {"deviceId": 2, "name": "Camera 2", "channels": [2, 3], "pictureWidth": SCENARIO_WIDTH, "pictureHeight": 240,
         "events": [{"code": "Snapshot", "intervalMs": 3000},
                    {"code": "CitizenPictureCompare", "intervalMs": 10000}]},
    ]
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--screenshot")
    parser.add_argument("--load-seconds", type=float,
                        help="instead of the session: both cameras at their highest rate this long")
    args = parser.parse_args()
    if not args.screenshot and not args.load_seconds:
        parser.error("--screenshot or --load-seconds")

    work = tempfile.mkdtemp(prefix="console-browser-")
    env = {"PELLORY_SCENARIO": os.path.join(work, "scenario.json")}
    with open(env["PELLORY_SCENARIO"], "w") as f:
        json.dump(LOAD_SCENARIO if args.load_seconds else SESSION_SCENARIO, f)
    service = Service(args.bin_dir, env)
    browser = None
    try:
        service.start()
        browser, devtools_port = start_browser(os.path.join(work, "profile"))
        if args.load_seconds:
            run = lambda page, service: load_steps(page, service, args.load_seconds, browser.pid)
            print("console under load: " + asyncio.run(session(devtools_port, service, run)))
        else:
            run = lambda page, service: steps(page, service, args.screenshot)
            done = asyncio.run(session(devtools_port, service, run))
            print(f"console: {done}, refused splits answered, reconnected after a restart with the"
                  f" subscription back; screenshot in {args.screenshot}")
        service.stop()
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        stop_browser(browser)
        service.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
