#!/usr/bin/python3
"""The client library in a real browser: Debian's chromium, headless, driven
over the DevTools protocol, against Harbex as scripts/run starts it, with a
page of the test's own served at /app/ (PELLORY_PAGE_DIR).

- The first two of the nine ports are held by listeners that never answer a
  handshake: the library finds the service on the third.
- Calls: a result, the service's error with its code, a time-out whose late
  reply is not taken for anything.
- Pictures rebuilt byte for byte: every event's bytes are checked in the page
  against the length and CRC-32 the event states, by a CRC-32 of the test's own.
- The service stopped and started again, and the connection cut by the
  service without a restart: each time the library reconnects, the
  subscriptions are back exactly once (host.attachments), and no event comes
  twice after it.

Fails when chromium cannot run; it never skips.

usage: client_browser_test.py --bin-dir DIR
"""

import argparse
import asyncio
import json
import os
import shutil
import socket
import sys
import tempfile
import urllib.request

import websockets

from service_probe import free_port_run
from console_browser_test import (Failure, Page, Service, TIMEOUT, start_browser,
                                  stop_browser)

# Both cameras often, with small pictures, so that the test does not wait.
SCENARIO = {
    "cameras": [
        {"deviceId": 1, "name": "Gate", "channels": [0], "pictureWidth": 160, "pictureHeight": 120,
         "events": [{"code": "Snapshot", "intervalMs": 200}]},
        {"deviceId": 2, "name": "Yard", "channels": [1], "pictureWidth": 120, "pictureHeight": 90,
         "events": [{"code": "CitizenPictureCompare", "intervalMs": 300}]},
    ]
}

# Loaded into the page: the library, and a record of what it emitted, with
# every event's bytes checked by a CRC-32 written apart from the library's.
PAGE_SCRIPT = r"""
(async () => {
  const lib = await import('/client/pellory-client.js');
  const table = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = ~0;
    for (const b of bytes) c = table[(c ^ b) & 255] ^ (c >>> 8);
    return ((~c) >>> 0).toString(16).padStart(8, '0');
  };
  window.lib = lib;
  window.checkBytes = (event) => {
    const blocks = event.data ? [[event.data, event.record.Data]]
        : event.pictures.map((p, i) => [p, event.record.Data.ImageInfo[i]]);
    return blocks.every(([bytes, stated]) => bytes.length === stated.Length &&
                                             crc(bytes) === String(stated.CRC32).toLowerCase());
  };
  window.watch = (client) => {
    const seen = {events: [], errors: [], states: [], subscriptions: [], late: 0};
    client.on('event', (e) => seen.events.push({code: e.code, deviceId: e.deviceId,
        channel: e.channel, index: e.index, bytes: e.data ? e.data.length : e.pictures.length,
        checked: window.checkBytes(e), at: Date.now()}));
    client.on('error', (e) => seen.errors.push(e.message));
    client.on('state', (s) => seen.states.push(s.state));
    client.on('subscriptions', (s) => seen.subscriptions.push(s));
    client.on('frame', (f) => { if (f.late) seen.late += 1; });
    return seen;
  };
  return true;
})()
"""


def hold_port(port):
    """A listener that takes connections and never answers them."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    return listener


async def steps(page, service, base):
    await page.send("Page.enable")
    await page.send("Runtime.enable")
    await page.send("Page.navigate", url=f"http://127.0.0.1:{service.port}/app/")
    await asyncio.wait_for(page.loaded.wait(), TIMEOUT)
    if await page.evaluate("document.title") != "library test page":
        raise Failure("the page folder is not served at /app/")
    await page.evaluate(PAGE_SCRIPT)

    # Only the first two ports: the library says what each answered.
    attempts = await page.evaluate(
        f"lib.connect({{firstPort: {base}, ports: 2, timeout: 700}}).then(() => null,"
        " (e) => ({kind: e.kind, attempts: e.attempts}))")
    if not attempts or attempts["kind"] != "connect" or len(attempts["attempts"]) != 2 or not all(
            "no web-socket handshake" in a["answer"] for a in attempts["attempts"]):
        raise Failure(f"connecting to two silent listeners answered {attempts}")

    port = await page.evaluate(
        f"lib.connect({{firstPort: {base}, timeout: 1000}}).then((c) => {{ window.c = c;"
        " window.seen = watch(c); return c.port; })")
    if port != base + 2:
        raise Failure(f"the library connected to port {port}, the service is on {base + 2}")

    # Calls, errors, time-outs.
    nodes = await page.evaluate("c.display().then((d) => d.nodes.length)")
    if not nodes:
        raise Failure("host.display gave no nodes")
    error = await page.evaluate("c.call('NoSuchMethod').catch((e) => [e.kind, e.code])")
    if error != ["service", -32601]:
        raise Failure(f"an unknown method answered {error}")
    bad = await page.evaluate("c.call('SetSplitNum', {num: 'x', more: 1}).catch((e) => [e.kind, e.code])")
    if not bad or bad[0] != "service":
        raise Failure(f"bad params answered {bad}")
    timeout = await page.evaluate("c.call('host.display', undefined, {timeout: 0}).catch((e) => e.kind)")
    if timeout != "timeout":
        raise Failure(f"a call with no time to wait answered {timeout}")
    await page.wait_for("seen.late >= 1", "the late reply shown as late")

    # Pictures, byte for byte.
    for channel in (0, 1):
        if await page.evaluate(f"c.subscribe({channel}, 'All')") is not True:
            raise Failure(f"SubscribeEvent {channel} did not answer true")
    await page.wait_for("seen.events.some((e) => e.code === 'Snapshot') &&"
                        " seen.events.some((e) => e.code === 'CitizenPictureCompare')",
                        "events of both cameras")
    await check_events(page, "before any reconnect")

    async def reconnected(what):
        await page.wait_for("seen.subscriptions.length > 0", f"the subscriptions checked after {what}")
        check = await page.evaluate("seen.subscriptions.pop()")
        if not check["ok"] or not check["checked"]:
            raise Failure(f"after {what} the subscriptions are {check}")
        attached = await page.evaluate("c.attachments()")
        wanted = sorted([(0, "All"), (1, "All")])
        if sorted((a["channel"], a["event"]) for a in attached) != wanted:
            raise Failure(f"after {what} the host holds {attached}")
        await page.evaluate("seen.events.length = 0")
        await page.wait_for("seen.events.filter((e) => e.code === 'Snapshot').length >= 5 &&"
                            " seen.events.some((e) => e.code === 'CitizenPictureCompare')",
                            f"events after {what}")
        await check_events(page, f"after {what}")

    # The service stops and starts again on the same port.
    await asyncio.to_thread(service.stop)
    await page.wait_for("c.state === 'reconnecting'", "the library to see the service gone")
    if await asyncio.to_thread(service.start, base) != port:
        raise Failure(f"the service came back on {service.port}, not {port}")
    await reconnected("a restart")

    # The service cuts the connection (a binary frame is closed with 1003).
    await page.evaluate("seen.states.length = 0; c.socket.send(new Uint8Array([1])); true")
    await page.wait_for("seen.states.includes('reconnecting')", "the library to see the cut")
    await reconnected("a cut connection")

    await page.evaluate("c.close()")
    if page.errors:
        raise Failure(f"the page reported errors: {page.errors}")


async def check_events(page, when):
    events = await page.evaluate("seen.events")
    errors = await page.evaluate("seen.errors.splice(0)")
    if errors:
        raise Failure(f"events dropped {when}: {errors}")
    if not all(e["checked"] for e in events):
        raise Failure(f"bytes that differ from the stated length or CRC-32 {when}: "
                      f"{[e for e in events if not e['checked']][:3]}")
    keys = [(e["deviceId"], e["channel"], e["code"], e["index"]) for e in events]
    doubled = {k for k in keys if keys.count(k) > 1}
    if doubled:
        raise Failure(f"events came twice {when}: {sorted(doubled)[:5]}")


async def session(devtools_port, service, base):
    with urllib.request.urlopen(f"http://127.0.0.1:{devtools_port}/json/list", timeout=5) as reply:
        targets = [t for t in json.loads(reply.read().decode()) if t["type"] == "page"]
    async with websockets.connect(targets[0]["webSocketDebuggerUrl"], max_size=None) as socket_:
        page = Page(socket_)
        try:
            await steps(page, service, base)
        finally:
            page.reader.cancel()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="client-browser-")
    pages = os.path.join(work, "page")
    os.mkdir(pages)
    with open(os.path.join(pages, "index.html"), "w") as f:
        f.write("<!DOCTYPE html><meta charset='utf-8'><title>library test page</title>"
                "<link rel='icon' href='data:,'>")
    scenario = os.path.join(work, "scenario.json")
    with open(scenario, "w") as f:
        json.dump(SCENARIO, f)
    service = Service(args.bin_dir, {"PELLORY_PAGE_DIR": pages, "PELLORY_SCENARIO": scenario})
    browser = None
    held = []
    try:
        base = free_port_run()
        held = [hold_port(base), hold_port(base + 1)]
        service.start(base)
        browser, devtools_port = start_browser(os.path.join(work, "profile"))
        asyncio.run(session(devtools_port, service, base))
        print("client library: found the service past two silent ports, calls, errors and a"
              " time-out, pictures checked byte for byte, subscriptions back exactly once after"
              " a restart and after a cut connection, no event twice")
        service.stop()
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        for listener in held:
            listener.close()
        stop_browser(browser)
        service.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
