#!/usr/bin/env python3
"""Real web-socket clients (Python's websockets) against Harbex, Pellory and
Tamsel running as a user runs them.

    pellory_client_test.py [--soak SECONDS] RUNNER...

RUNNER is the command that starts tests' harbex_runner (with its emulator,
for the Windows build under Wine). Without --soak the functional cases run;
with it (Linux only: it reads the service's process in /proc), the soak
run (16 cameras at their highest rate, 8 clients of which 2 never read, 2
reconnect, 1 sends garbage), the memory budget with 32 clients that never
read, and a descriptor limit flooded.
"""
import argparse
import asyncio
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib

from service_probe import free_port_run, health

try:
    import websockets
    import websockets.exceptions
except ImportError:
    print("FAIL: Python's websockets module is missing (Debian: python3-websockets)")
    sys.exit(1)

MIB = 1024 * 1024
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("  FAILED:", what, flush=True)
    return condition


# --- the service as a process -------------------------------------------------


class Service:
    """Harbex started through the runner, with a scenario file of our own."""

    def __init__(self, runner, scenario, descriptors=None, path_first=None):
        self.scenario_file = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
        json.dump(scenario, self.scenario_file)
        self.scenario_file.close()
        env = dict(os.environ, PELLORY_SCENARIO=self.scenario_file.name)
        if path_first:  # a folder whose programs the service finds first
            env["PATH"] = path_first + os.pathsep + env.get("PATH", "")
        env.pop("PELLORY_ALLOWED_ORIGINS", None)
        env["PELLORY_ALLOWED_ORIGINS"] = "https://console.example, http://allowed.example:8"
        first = free_port_run()
        limit = None
        if descriptors:
            import resource

            def limit():
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
        self.process = subprocess.Popen(runner + [f"harbex://{first}"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, env=env, text=True, preexec_fn=limit)
        if self.process.stdout.readline().strip() != "started":
            raise RuntimeError("the runner could not start Harbex")
        deadline = time.monotonic() + 90  # Wine's first start takes a while
        self.port = None
        while self.port is None and time.monotonic() < deadline:
            for port in range(first, first + 9):
                status = health(port)
                if status and port in status.get("ports", []):
                    self.port = port
                    break
            time.sleep(0.2)
        if self.port is None:
            self.stop()
            raise RuntimeError("Harbex did not serve on any of its nine ports")
        self.url = f"ws://127.0.0.1:{self.port}/ws"

    def stop(self):
        """Ends Harbex as its system asks it to; answers its exit code."""
        try:
            output, _ = self.process.communicate("stop\n", timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            output = ""
        os.unlink(self.scenario_file.name)
        for line in output.splitlines():
            if line.startswith("exit "):
                return int(line.split()[1])
        return None

    def connect(self, **options):
        options.setdefault("max_size", None)
        options.setdefault("open_timeout", 30)
        return websockets.connect(self.url, **options)


# --- reading the module's messages --------------------------------------------


class EventStream:
    """Rebuilds the device events from the client messages, in order."""

    def __init__(self):
        self.current = None
        self.events = []  # (record, [picture bytes...]) of complete events
        self.arrivals = []  # when each of them began to arrive (time.time())
        self.selected = []
        self.problems = []

    def feed(self, text):
        if isinstance(text, bytes):
            # The event text in an ANSI code page that is no UTF-8 comes in
            # a binary frame, its bytes unchanged.
            text = text.decode("cp1252", errors="replace")
        message = json.loads(text)
        if message.get("event") == "SelectedView":
            self.selected.append(message["params"])
            return
        if message.get("event") != "SnapManagerEvent":
            self.problems.append("unexpected message " + text[:100])
            return
        fields = message["params"]["params"]
        if "event" in fields:
            if self.current is not None:
                self.problems.append("an event began before the last one was complete")
            record = json.loads(fields["event"])["params"]["info"]["Events"][0]
            self.current = {"record": record, "pictures": [], "chunks": [], "covered": 0,
                            "total": fields.get("totalLength"), "arrival": time.time()}
            if record["Code"] == "CitizenPictureCompare":
                self.current["wanted"] = len(record["Data"]["ImageInfo"])
            elif not self.current["total"]:
                self.finish()
            return
        if self.current is None:
            self.problems.append("data without its event")
            return
        if self.current["record"]["Code"] == "CitizenPictureCompare":
            self.current["pictures"].append(base64.b64decode(fields["buffer"]))
            if fields["totalLength"] != len(fields["buffer"]) + 1:
                self.problems.append("a picture's totalLength is not its Base64 length + 1")
            if len(self.current["pictures"]) == self.current["wanted"]:
                self.finish()
            return
        self.current["chunks"].append(fields["buffer"])
        self.current["covered"] += fields["bufferLengtn"]
        if fields["totalLength"] != self.current["total"]:
            self.problems.append("chunks disagree on totalLength")
        if self.current["covered"] >= self.current["total"]:
            self.current["pictures"].append(base64.b64decode("".join(self.current["chunks"])))
            self.finish()

    def finish(self):
        self.events.append((self.current["record"], self.current["pictures"]))
        self.arrivals.append(self.current["arrival"])
        self.current = None


def picture_problems(record, pictures):
    """What is wrong with an event's rebuilt pictures, checked against the
    lengths and checksums the device put in the event."""
    data = record.get("Data", {})
    infos = data["ImageInfo"] if record["Code"] == "CitizenPictureCompare" else [data]
    if len(infos) != len(pictures):
        return [f"{len(pictures)} pictures for {len(infos)}"]
    problems = []
    for info, picture in zip(infos, pictures):
        if len(picture) != info["Length"] or f"{zlib.crc32(picture):08x}" != info["CRC32"]:
            problems.append("a picture differs from the device's bytes")
        size = picture_size(picture, info["Format"])
        if size != (info["Width"], info["Height"]):
            problems.append(f"a {info['Format']} picture of {info['Width']} x {info['Height']} "
                            f"reads as {size}")
    return problems


def picture_size(picture, kind):
    """(width, height) of a whole baseline JPEG or a BMP file, None when the
    bytes are not one."""
    if kind == "BMP":
        if picture[:2] != b"BM" or len(picture) < 26:
            return None
        return struct.unpack("<ii", picture[18:26])
    if kind != "JPEG" or picture[:2] != b"\xff\xd8" or picture[-2:] != b"\xff\xd9":
        return None
    at = 2
    while at + 4 <= len(picture) and picture[at] == 0xFF:
        marker, length = picture[at + 1], struct.unpack(">H", picture[at + 2:at + 4])[0]
        if marker == 0xC0:  # baseline frame: precision, height, width
            height, width = struct.unpack(">HH", picture[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


def time_problems(record, received):
    """What is wrong with the camera's clock in the event, taken at most a
    second before the event arrived."""
    utc = record.get("UTC", 0) / 1000
    if not received - 1 <= utc <= received:
        return [f"UTC {record.get('UTC')} is not within a second before {received:.3f}"]
    if record.get("Time") != time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(int(utc))):
        return [f"Time {record.get('Time')} is not the local time of UTC {record.get('UTC')}"]
    return []


async def call(ws, request_id, method, params=None, stream=None, timeout=30):
    """Sends a request; answers its reply (parsed), feeding other messages
    to `stream`."""
    request = {"id": request_id, "method": method}
    if params is not None:
        request["params"] = params
    await ws.send(json.dumps(request))
    return await reply_to(ws, request_id, stream, timeout)


async def reply_to(ws, request_id, stream=None, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        text = await asyncio.wait_for(ws.recv(), max(0.1, deadline - time.monotonic()))
        if isinstance(text, bytes):  # an event in a code page (EventStream.feed)
            if stream is not None:
                stream.feed(text)
            continue
        message = json.loads(text)
        if "id" in message and ("result" in message or "error" in message):
            if message["id"] == request_id:
                return message
        elif stream is not None:
            stream.feed(text)


async def read_events(ws, stream, until, timeout):
    deadline = time.monotonic() + timeout
    while not until() and time.monotonic() < deadline:
        try:
            text = await asyncio.wait_for(ws.recv(), max(0.1, deadline - time.monotonic()))
        except asyncio.TimeoutError:
            break
        stream.feed(text)


def rejected_status(error):
    response = getattr(error, "response", None)
    if response is not None:
        return response.status_code
    return getattr(error, "status_code", None)


# --- the cases ----------------------------------------------------------------


async def methods_and_devices(service):
    print("host.methods and host.devices", flush=True)
    async with service.connect() as ws:
        reply = await call(ws, 1, "host.methods")
        names = [m["name"] for m in reply["result"]]
        check(set(names) >= {"SubscribeEvent", "UnSubscribeEvent", "GetDeviceConfig",
                             "SetSplitNum", "SetFullscreen", "ExitFullscreen",
                             "SetSplitRowAndCol", "OpenPath"}, "host.methods lists the module's methods")
        subscribe = next(m for m in reply["result"] if m["name"] == "SubscribeEvent")
        check(subscribe["params"] == ["channel", "event"], "SubscribeEvent's parameter names")
        check(subscribe["template"] == {"channel": 0, "event": ""}, "SubscribeEvent's template")
        reply = await call(ws, 2, "host.devices")
        devices = reply["result"]
        check([d["channels"] for d in devices] == [[0], [1], [2]], "host.devices lists the cameras")
        check(all({"deviceId", "name", "channels", "events"} <= set(d) for d in devices),
              "a device has deviceId, name, channels, events")


async def events_and_methods(service):
    print("SubscribeEvent, pictures, GetDeviceConfig, SetSplitNum, UnSubscribeEvent", flush=True)
    async with service.connect() as ws:
        stream = EventStream()
        reply = await call(ws, 10, "SubscribeEvent", {"channel": 0, "event": "All"}, stream)
        check(reply.get("result") is True, "SubscribeEvent answers true")

        def seen(code):
            return any(record["Code"] == code for record, _ in stream.events)

        await read_events(ws, stream, lambda: seen("Snapshot") and seen("CitizenPictureCompare"), 30)
        check(seen("Snapshot"), "a snapshot event arrives")
        check(seen("CitizenPictureCompare"), "a picture-compare event arrives")
        for (record, pictures), arrival in zip(stream.events, stream.arrivals):
            for problem in picture_problems(record, pictures) + time_problems(record, arrival):
                check(False, f"{record['Code']} {record['Index']}: {problem}")
        check(not stream.problems, "messages arrive complete and in order: " + "; ".join(stream.problems[:3]))

        reply = await call(ws, 11, "GetDeviceConfig", {"deviceID": 1, "name": "Snap"}, stream)
        check(isinstance(reply.get("result"), str) and json.loads(reply["result"]) == {"Format": "BMP", "Width": 8},
              "GetDeviceConfig answers the camera's configuration")
        reply = await call(ws, 12, "GetDeviceConfig", {"deviceID": 1, "name": "Missing"}, stream)
        check(reply.get("result") == "", "an unknown configuration answers the empty text")

        reply = await call(ws, 13, "host.selectView", {"index": 1}, stream)
        check(reply.get("result") is True, "the host selects node 1")
        await read_events(ws, stream, lambda: stream.selected, 10)
        check([s["nodeIndex"] for s in stream.selected] == [1], "SelectedView names node 1")
        await ws.send(json.dumps({"id": 14, "method": "SetSplitNum", "params": {"num": 1}}))
        order = []
        deadline = time.monotonic() + 30
        while len(order) < 2 and time.monotonic() < deadline:
            text = await asyncio.wait_for(ws.recv(), 30)
            message = json.loads(text)
            if message.get("id") == 14:
                order.append("reply")
                check(message.get("result") is True, "SetSplitNum answers true")
            elif message.get("event") == "SelectedView":
                order.append("SelectedView")
                check(message["params"]["nodeIndex"] == 0 and message["params"]["viewIndex"] == 0,
                      "SelectedView names node 0")
            else:
                stream.feed(text)
        check(order == ["reply", "SelectedView"], f"SetSplitNum: the reply, then SelectedView ({order})")

        reply = await call(ws, 15, "UnSubscribeEvent", {"channel": 0, "event": "All"}, stream)
        check(reply.get("result") is True, "UnSubscribeEvent answers true")
        # What was sent before the reply is still on its way; after a pause
        # nothing more comes.
        await read_events(ws, stream, lambda: False, 1.5)
        try:
            text = await asyncio.wait_for(ws.recv(), 3)
            check(False, "no event after UnSubscribeEvent: " + text[:80])
        except asyncio.TimeoutError:
            pass


async def reply_then_message(service):
    print("the message a call causes follows its reply at once", flush=True)
    async with service.connect() as ws:
        gaps = []
        for i in range(20):
            await ws.send(json.dumps({"id": i, "method": "host.selectView", "params": {"index": 1 + i % 2}}))
            replied = None
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                message = json.loads(await asyncio.wait_for(ws.recv(), 30))
                if message.get("id") == i:
                    replied = time.monotonic()
                elif message.get("event") == "SelectedView" and replied is not None:
                    gaps.append(time.monotonic() - replied)
                    break
        gaps.sort()
        # A frame held back until the client acknowledges the one before
        # waits about 40 ms; machine noise stays far below that.
        check(len(gaps) == 20 and gaps[len(gaps) // 2] < 0.020,
              f"SelectedView follows the reply within 20 ms (median {gaps[len(gaps) // 2] * 1000:.1f} ms)")


async def non_ascii_names(service):
    print("events of a camera whose name is not ASCII", flush=True)
    async with service.connect() as ws:
        stream = EventStream()
        reply = await call(ws, 1, "SubscribeEvent", {"channel": 1, "event": "Snapshot"}, stream)
        check(reply.get("result") is True, "subscribed to channel 1")
        await read_events(ws, stream, lambda: len(stream.events) >= 2, 30)
        check(len(stream.events) >= 2, "its events arrive")
        for record, pictures in stream.events:
            for problem in picture_problems(record, pictures):
                check(False, f"channel 1: {problem}")
        await call(ws, 2, "UnSubscribeEvent", {"channel": 1, "event": "Snapshot"}, stream)
        check("result" in await call(ws, 3, "host.devices", stream=Discard()), "the connection stays")


async def error_codes(service):
    print("error codes", flush=True)
    async with service.connect() as ws:
        cases = [
            ("not json", None, -32700),
            ("[1, 2]", None, -32600),
            ('{"method": "SetSplitNum"}', None, -32600),
            ('{"id": "7", "method": "SetSplitNum"}', None, -32600),
            ('{"id": 7, "method": 5}', 7, -32600),
            ('{"id": 8, "method": "NoSuchMethod"}', 8, -32601),
            ('{"id": 9, "method": "host.noSuchMethod"}', 9, -32601),
            ('{"id": 10, "method": "SetSplitNum", "params": {"num": true}}', 10, -32602),
            ('{"id": 11, "method": "SubscribeEvent", "params": {"channel": 0}}', 11, -32602),
            ('{"id": 12, "method": "SetSplitNum", "params": [4]}', 12, -32602),
        ]
        for frame, request_id, code in cases:
            await ws.send(frame)
            reply = json.loads(await asyncio.wait_for(ws.recv(), 30))
            check(reply.get("id") == request_id and reply.get("error", {}).get("code") == code
                  and isinstance(reply["error"].get("message"), str),
                  f"{frame} answers {code} (got {reply})")
        reply = await call(ws, 13, "SetFullscreen")
        check(reply.get("result") is True, "the connection still serves after errors")


async def origins(service):
    print("Origin rules", flush=True)
    port = service.port
    for origin, accepted in [(None, True), (f"http://127.0.0.1:{port}", True),
                             (f"http://localhost:{port}", True), ("https://console.example", True),
                             ("http://allowed.example:8", True), ("http://evil.example", False),
                             (f"http://127.0.0.1:{port + 1}", False), ("null", False)]:
        try:
            async with service.connect(origin=origin) as ws:
                reply = await call(ws, 1, "host.devices")
                check(accepted and "result" in reply, f"origin {origin} refused")
        except websockets.exceptions.InvalidHandshake as error:
            check(not accepted and rejected_status(error) == 403,
                  f"origin {origin}: {error}")


def http_get(port, path, headers=None):
    """(status, content type, body) of a GET."""
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.headers.get("Content-Type"), answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get("Content-Type"), b""


async def cameras_on_demand(service, scenario):
    print("live pictures, the nodes' cameras, host.trigger", flush=True)
    port = service.port
    sizes = {(c["deviceId"], channel): (c["pictureWidth"], c["pictureHeight"])
             for c in scenario["cameras"] for channel in c["channels"]}
    for (device, channel), size in sizes.items():
        status, kind, body = http_get(port, f"/cameras/{device}/{channel}/live.jpg")
        check(status == 200 and kind == "image/jpeg" and picture_size(body, "JPEG") == size,
              f"live.jpg of {device}/{channel} is a JPEG of {size} ({status} {kind})")
    first = http_get(port, "/cameras/1/0/live.jpg")[2]
    await asyncio.sleep(0.5)
    check(http_get(port, "/cameras/1/0/live.jpg")[2] != first, "the live picture is renewed")
    for path in ["/cameras/1/1/live.jpg", "/cameras/9/0/live.jpg", "/cameras/x/0/live.jpg",
                 "/cameras/1/0/live.png", "/cameras/1/99999999999/live.jpg", "/cameras//0/live.jpg"]:
        check(http_get(port, path)[0] == 404, f"GET {path} answers 404")
    own = f"http://127.0.0.1:{port}"
    for headers, status in [({"Origin": own}, 200), ({"Origin": f"http://localhost:{port}"}, 200),
                            ({"Sec-Fetch-Site": "same-origin"}, 200), ({"Sec-Fetch-Site": "none"}, 200),
                            ({"Origin": "http://evil.example"}, 403),
                            ({"Origin": "https://console.example"}, 403),  # may open the socket, not this
                            ({"Sec-Fetch-Site": "cross-site"}, 403), ({"Sec-Fetch-Site": "same-site"}, 403),
                            ({"Origin": own, "Sec-Fetch-Site": "cross-site"}, 403)]:
        got = http_get(port, "/cameras/1/0/live.jpg", headers)[0]
        check(got == status, f"live.jpg with {headers} answers {status} ({got})")

    async with service.connect() as ws:
        display = (await call(ws, 1, "host.display", stream=Discard()))["result"]
        shown = [(n.get("camera") or {}).get("channel") for n in display["nodes"]]
        check(display["nodes"] and all((n["camera"]["deviceId"], n["camera"]["channel"]) in sizes
                                       for n in display["nodes"] if n.get("camera")) and None not in shown,
              f"host.display names a camera channel for every node ({shown})")

    async with service.connect() as a, service.connect() as b, service.connect() as c:
        for ws, channel, event in [(a, 0, "All"), (b, 0, "Snapshot"), (c, 1, "All")]:
            reply = await call(ws, 1, "SubscribeEvent", {"channel": channel, "event": event}, Discard())
            check(reply.get("result") is True, f"subscribed to {channel} {event}")
        for params, result in [({"deviceId": 1, "channel": 0, "code": "Snapshot"}, 2),
                               ({"deviceId": "1", "channel": 0, "code": "CitizenPictureCompare"}, 1),
                               ({"deviceId": 2, "channel": 1, "code": "Snapshot"}, 1)]:
            reply = await call(a, 2, "host.trigger", params, Discard())
            check(reply.get("result") == {"delivered": result},
                  f"host.trigger {params} reaches {result} ({reply})")
        for params, message in [({"deviceId": 9, "channel": 0, "code": "Snapshot"}, "no device 9"),
                                ({"deviceId": 1, "channel": 1, "code": "Snapshot"},
                                 "device 1 has no channel 1"),
                                ({"deviceId": 1, "channel": 0, "code": "Motion"},
                                 'device 1 delivers no event "Motion"'),
                                ({"deviceId": 1, "channel": "0", "code": "Snapshot"},
                                 '"channel" must be an integer'),
                                ({"deviceId": -1, "channel": 0, "code": "Snapshot"},
                                 '"deviceId" must be a device id')]:
            reply = await call(a, 3, "host.trigger", params, Discard())
            check(reply.get("error") == {"code": -32602, "message": message},
                  f"host.trigger {params} answers {message} ({reply})")
        for ws, channel, event in [(a, 0, "All"), (b, 0, "Snapshot"), (c, 1, "All")]:
            await call(ws, 4, "UnSubscribeEvent", {"channel": channel, "event": event}, Discard())


def read_head(raw):
    """What `raw` gives until the end of an HTTP head (or of the stream)."""
    answer = b""
    while b"\r\n\r\n" not in answer:
        part = raw.recv(4096)
        if not part:
            break
        answer += part
    return answer


def raw_http(port, request):
    """Sends `request` bytes; answers the status and the headers (lower-case names)."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
        raw.sendall(request)
        answer = read_head(raw)
    lines = answer.split(b"\r\n\r\n")[0].decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(lines[0].split()[1]), headers


async def http_policy(service):
    print("HTTP: foreign Host, cross-site requests, the headers of pages", flush=True)
    port = service.port
    upgrade = ("Upgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n")
    cases = [
        ("GET /health", f"Host: evil.example:{port}\r\n", 421),  # DNS rebinding
        ("GET /", "Host: 127.0.0.1\r\n", 421),
        ("GET /health", "", 421),
        ("GET /ws", f"Host: evil.example:{port}\r\n" + upgrade, 421),
        ("GET /health", f"Host: 127.0.0.1:{port}\r\nSec-Fetch-Site: cross-site\r\n", 403),
        ("GET /health", f"Host: 127.0.0.1:{port}\r\nOrigin: http://evil.example\r\n", 403),
        ("GET /", f"Host: localhost:{port}\r\nSec-Fetch-Site: same-site\r\n", 403),
        ("GET /health", f"Host: localhost:{port}\r\nSec-Fetch-Site: same-origin\r\n", 200),
        ("GET /console.js", f"Host: 127.0.0.1:{port}\r\nSec-Fetch-Site: cross-site\r\n"
                            "Origin: https://console.example\r\n", 200),
        ("GET /ws", f"Host: 127.0.0.1:{port}\r\n" + upgrade, 101),
    ]
    for start, fields, status in cases:
        got, headers = raw_http(port, f"{start} HTTP/1.1\r\n{fields}Connection: close\r\n\r\n".encode())
        check(got == status, f"{start} with {fields!r} answers {status} ({got})")
        if status in (421, 403):
            check(int(headers.get("content-length", "-1")) < 40, "a refusal says nothing more")
    for path in ("/", "/console.js", "/health"):
        got, headers = raw_http(port, f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                                      "Connection: close\r\n\r\n".encode())
        policy = headers.get("content-security-policy", "")
        check("frame-ancestors 'none'" in policy and "default-src 'self'" in policy
              and f"ws://127.0.0.1:{port}" in policy, f"{path}: a content security policy ({policy})")
        check(headers.get("x-content-type-options") == "nosniff", f"{path}: nosniff")
        check(headers.get("referrer-policy") == "no-referrer", f"{path}: no referrer")
        check(headers.get("x-frame-options") == "DENY", f"{path}: not to be framed")
        check("access-control-allow-origin" not in headers, f"{path}: no CORS for the service's own")


async def limits(service):
    print("limits: 1 MiB frame, 33rd client, HTTP pages", flush=True)
    async with service.connect() as big, service.connect() as bystander:
        await big.send(json.dumps({"id": 1, "method": "SetFullscreen", "pad": "x" * (MIB - 100)}))
        check("result" in json.loads(await asyncio.wait_for(big.recv(), 30)),
              "a frame just below 1 MiB is served")
        await big.send("x" * (MIB + 1))
        try:
            await asyncio.wait_for(big.recv(), 30)
            check(False, "a frame above 1 MiB closes the connection")
        except websockets.exceptions.ConnectionClosed as closed:
            check(closed.code == 1009, f"a frame above 1 MiB is closed with 1009 ({closed.code})")
        reply = await call(bystander, 2, "host.devices")
        check("result" in reply, "the other client is not disturbed")

    clients = []
    try:
        for _ in range(32):
            clients.append(await service.connect().__aenter__())
        try:
            async with service.connect():
                check(False, "a 33rd client is refused")
        except websockets.exceptions.InvalidHandshake as error:
            check(rejected_status(error) == 503, f"a 33rd client gets 503 ({error})")
    finally:
        for client in clients:
            await client.close()
    await asyncio.sleep(0.5)
    async with service.connect() as ws:
        check("result" in await call(ws, 3, "host.devices"), "a place frees when a client leaves")

    # A client that vanishes in the middle of a frame disturbs nobody.
    with socket.create_connection(("127.0.0.1", service.port)) as raw:
        raw.sendall(f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{service.port}\r\n".encode() + b"Upgrade: websocket\r\nConnection: Upgrade\r\n"
                    b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
        raw.recv(4096)
        raw.sendall(bytes([0x81, 0xFE, 0x10, 0x00, 1, 2, 3, 4]) + b"x" * 100)
    async with service.connect() as ws:
        check("result" in await call(ws, 4, "host.devices"), "serves after a client vanished mid-frame")

    for path, status in [("/", 200), ("/console.js", 200), ("/console.css", 200), ("/health", 200),
                         ("/nothing", 404), ("/ws", 404)]:
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{service.port}{path}", timeout=10) as answer:
                got, body = answer.status, answer.read().decode()
        except urllib.error.HTTPError as error:
            got, body = error.code, ""
        check(got == status, f"GET {path} answers {status} ({got})")
        if path == "/":
            check('src="/console.js"' in body, "the page is the console")


UPGRADE = ("Upgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")


def silent_web_socket(port):
    """A web socket that completes its upgrade and then never reads or
    answers anything."""
    raw = socket.create_connection(("127.0.0.1", port), timeout=10)
    raw.sendall(f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n{UPGRADE}".encode())
    answer = read_head(raw)
    return raw, answer.startswith(b"HTTP/1.1 101")


def masked_frame(text):
    payload = text.encode()
    mask = b"\x01\x02\x03\x04"
    return bytes([0x81, 0x80 | len(payload)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


async def frame_with_the_upgrade(service):
    print("a frame in the same write as the upgrade request is kept", flush=True)
    port = service.port
    with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
        raw.sendall(f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n{UPGRADE}".encode()
                    + masked_frame('{"id": 7, "method": "host.attachments"}'))
        answer = b""
        deadline = time.monotonic() + 10
        while b'"id":7' not in answer and time.monotonic() < deadline:
            try:
                part = raw.recv(4096)
            except socket.timeout:
                break
            if not part:
                break
            answer += part
        check(answer.startswith(b"HTTP/1.1 101") and b'"id":7' in answer,
              f"the frame sent with the upgrade is answered ({answer[-80:]!r})")


async def connection_limits(service):
    print("connections within bounds: an idle flood, 32 silent web sockets", flush=True)
    port = service.port
    # More idle connections than the service keeps: the oldest are dropped,
    # and a client that sends its request at once is served.
    flood = [socket.create_connection(("127.0.0.1", port)) for _ in range(100)]
    try:
        async with service.connect() as ws:
            check("result" in await call(ws, 1, "host.devices"), "a client is served through an idle flood")
    finally:
        for raw in flood:
            raw.close()

    silent = []
    try:
        for _ in range(32):
            raw, upgraded = silent_web_socket(port)
            silent.append(raw)
            check(upgraded, "a silent web socket is upgraded")
        try:
            async with service.connect():
                check(False, "every place is held by a silent web socket")
        except websockets.exceptions.InvalidHandshake as error:
            check(rejected_status(error) == 503, f"a 33rd client gets 503 ({error})")
        # Pinged after 10 s, closed after 20 s of silence.
        deadline = time.monotonic() + 40
        served = False
        while not served and time.monotonic() < deadline:
            await asyncio.sleep(1)
            try:
                async with service.connect() as ws:
                    served = "result" in await call(ws, 2, "host.devices")
            except websockets.exceptions.InvalidHandshake:
                pass
        check(served, "silent web sockets lose their places after the idle bound")
    finally:
        for raw in silent:
            raw.close()


async def slow_client(service):
    print("a client that never reads is closed with 1008; the others go on", flush=True)
    async with service.connect(max_queue=1, read_limit=2 ** 16, ping_interval=None) as slow, \
            service.connect() as fast:
        stream = EventStream()
        # The big camera: 2.3 MiB pictures, several times a second, for both.
        reply = await call(slow, 1, "SubscribeEvent", {"channel": 2, "event": "Snapshot"})
        check(reply.get("result") is True, "the slow client subscribed to the big camera")
        reply = await call(fast, 1, "SubscribeEvent", {"channel": 2, "event": "Snapshot"}, stream)
        check(reply.get("result") is True, "subscribed to the big camera")
        await read_events(fast, stream, lambda: len(stream.events) >= 40, 120)
        check(len(stream.events) >= 40, f"the reading client keeps receiving ({len(stream.events)})")
        indices = [record["Index"] for record, _ in stream.events]
        check(indices == list(range(indices[0], indices[0] + len(indices))),
              "the reading client misses no event")
        await call(fast, 2, "UnSubscribeEvent", {"channel": 2, "event": "Snapshot"}, stream)
        code = None
        try:
            while True:
                await asyncio.wait_for(slow.recv(), 30)
        except websockets.exceptions.ConnectionClosed as closed:
            code = closed.code
        except asyncio.TimeoutError:
            pass
        # Closed with 1008 for falling behind, or, where the reading client
        # took longer than the idle bound (under Wine), dropped for answering
        # no ping: either way the service let it go.
        check(code in (1008, 1006), f"the client that did not read was closed ({code})")


async def place_freed_at_close(service):
    print("a client closed for falling behind frees its place at once", flush=True)
    others = [await service.connect().__aenter__() for _ in range(31)]
    try:
        async with service.connect(max_queue=1, read_limit=2 ** 16, ping_interval=None) as slow:
            reply = await call(slow, 1, "SubscribeEvent", {"channel": 2, "event": "Snapshot"})
            check(reply.get("result") is True, "the slow client subscribed to the big camera")
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and health(service.port)["clients"] > 31:
                await asyncio.sleep(0.2)
            check(health(service.port)["clients"] == 31, "the slow client was closed")
            # Its close handshake is still pending: it does not read.
            try:
                async with service.connect() as ws:
                    check("result" in await call(ws, 2, "host.devices"), "its place is free")
            except websockets.exceptions.InvalidHandshake as error:
                check(False, f"its place is free at once ({error})")
    finally:
        for ws in others:
            await ws.close()


async def ownership(service):
    print("each client owns its subscriptions", flush=True)
    async with service.connect() as first, service.connect() as second:
        one, two = EventStream(), EventStream()
        reply = await call(first, 1, "SubscribeEvent", {"channel": 0, "event": "Snapshot"}, one)
        check(reply.get("result") is True, "the first client subscribed to channel 0")
        for request_id in (1, 2):
            reply = await call(second, request_id, "SubscribeEvent", {"channel": 1, "event": "Snapshot"}, two)
            check(reply.get("result") is True, "the second client subscribed to channel 1")
        reply = await call(first, 2, "host.attachments", stream=one)
        check(reply.get("result") == [{"deviceId": 0, "channel": 0, "event": "Snapshot"}],
              f"host.attachments answers the caller's ({reply})")
        reply = await call(second, 3, "host.attachments", stream=two)
        check(reply.get("result") == [{"deviceId": 0, "channel": 1, "event": "Snapshot"}] * 2,
              f"a doubled subscription shows twice ({reply})")
        await asyncio.gather(read_events(first, one, lambda: len(one.events) >= 4, 20),
                             read_events(second, two, lambda: len(two.events) >= 8, 20))
        check({r["Channel"] for r, _ in one.events} == {0}, "the first client sees only its channel")
        check({r["Channel"] for r, _ in two.events} == {1}, "the second client sees only its channel")
        indices = [r["Index"] for r, _ in one.events]
        check(len(indices) == len(set(indices)), "each event once for one attachment")
        check(not one.problems and not two.problems, "complete and in order")

        # Unsubscribing what the other client subscribed ends nothing of it.
        # (The module answers whether the host took the request, not
        # whether it ended anything.)
        await call(first, 4, "UnSubscribeEvent", {"channel": 1, "event": "Snapshot"}, one)
        reply = await call(second, 4, "host.attachments", stream=two)
        check(len(reply.get("result", [])) == 2, "the second client's attachments stay")
        before = len(two.events)
        await read_events(second, two, lambda: len(two.events) >= before + 2, 10)
        check(len(two.events) >= before + 2, "the second client's events go on")
        reply = await call(second, 5, "UnSubscribeEvent", {"channel": 1, "event": "Snapshot"}, two)
        check(reply.get("result") is True, "the second client ends its own")
        reply = await call(second, 6, "host.attachments", stream=two)
        check(reply.get("result") == [], "both of its attachments ended")
    # A client that leaves leaves no attachment, however it goes.
    with socket.create_connection(("127.0.0.1", service.port)) as raw:
        raw.sendall(f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{service.port}\r\n".encode() + b"Upgrade: websocket\r\nConnection: Upgrade\r\n"
                    b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
        raw.recv(4096)
        request = json.dumps({"id": 1, "method": "SubscribeEvent",
                              "params": {"channel": 0, "event": "All"}}).encode()
        mask = b"\x01\x02\x03\x04"
        raw.sendall(bytes([0x81, 0x80 | len(request)]) + mask
                    + bytes(b ^ mask[i % 4] for i, b in enumerate(request)))
        time.sleep(0.5)
        raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))  # a reset
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and health(service.port)["attachments"] != 0:
        await asyncio.sleep(0.1)
    check(health(service.port)["attachments"] == 0, "no attachment outlives its client")


async def stop_with_clients(service):
    print("StopBrantel with clients connected", flush=True)
    async with service.connect() as first, service.connect() as second:
        await call(first, 1, "SubscribeEvent", {"channel": 1, "event": "All"})
        loop = asyncio.get_running_loop()
        exit_code = await loop.run_in_executor(None, service.stop)
        check(exit_code == 0, f"Harbex exits with 0 ({exit_code})")
        for ws in (first, second):
            try:
                while True:
                    await asyncio.wait_for(ws.recv(), 10)
            except websockets.exceptions.ConnectionClosed as closed:
                check(closed.code == 1001 and closed.rcvd is not None,
                      f"the client got a close frame ({closed.code})")
            except asyncio.TimeoutError:
                check(False, "the client was closed")


# --- the load run --------------------------------------------------------------


class Discard:
    def feed(self, text):
        pass


def harbex_pid(port):
    """The process id of the Harbex serving `port` (Linux only)."""
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().split(b"\0")
            if os.path.basename(command[0]) != b"Harbex":
                continue
            first = int(command[1].split(b"://")[1])
            if first <= port < first + 9:
                return int(pid)
        except (OSError, ValueError, IndexError):
            continue
    return None


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


async def watch_memory(pid, peak):
    while True:
        peak[0] = max(peak[0], resident_kib(pid))
        await asyncio.sleep(0.2)


def soak_scenario():
    return {"nodeCount": 4, "cameras": [
        {"deviceId": d, "name": f"Camera {d}", "channels": [d - 1], "pictureWidth": 64, "pictureHeight": 48,
         "events": [{"code": "Snapshot", "intervalMs": 50}, {"code": "CitizenPictureCompare", "intervalMs": 1000}]}
        for d in range(1, 17)]}


async def soak_run(service, seconds):
    print(f"soak: 16 cameras at their highest rate, 8 clients (2 never read, 2 reconnect, "
          f"1 sends garbage), {seconds} s", flush=True)
    pid = harbex_pid(service.port)
    check(pid is not None, "Harbex's process is found")
    descriptors_before = descriptors(pid)
    peak = [0]
    watcher = asyncio.create_task(watch_memory(pid, peak))
    end = time.monotonic() + seconds
    report = []

    def channels_of(index):
        return [(index * 4 + k) % 16 for k in range(4)]

    async def subscribe(ws, channels, stream):
        for n, channel in enumerate(channels):
            reply = await call(ws, 100 + n, "SubscribeEvent", {"channel": channel, "event": "All"}, stream)
            check(reply.get("result") is True, f"subscribed channel {channel}")

    def judge(who, stream, channels):
        seen = {record["Channel"] for record, _ in stream.events}
        check(seen <= set(channels), f"{who}: only its own channels ({sorted(seen - set(channels))})")
        for channel in channels:
            indices = [r["Index"] for r, _ in stream.events if r["Channel"] == channel]
            check(indices == list(range(indices[0], indices[0] + len(indices))) if indices else False,
                  f"{who}: channel {channel} complete and in order")
        for record, pictures in stream.events:
            for problem in picture_problems(record, pictures):
                check(False, f"{who}: {problem}")
        check(not stream.problems, f"{who}: " + "; ".join(stream.problems[:3]))
        return len(stream.events)

    async def reader(index, garbage=False):
        stream = EventStream()
        async with service.connect() as ws:
            await subscribe(ws, channels_of(index), stream)
            sent = 0
            while time.monotonic() < end:
                if garbage and time.monotonic() > sent + 0.5:
                    sent = time.monotonic()
                    await ws.send(random_garbage())
                try:
                    text = await asyncio.wait_for(ws.recv(), 0.5)
                except asyncio.TimeoutError:
                    continue
                if is_reply(text):
                    continue  # the answer to garbage, in the service's form or the module's styled one
                stream.feed(text)
        report.append(f"client {index}: {judge(f'client {index}', stream, channels_of(index))} events")

    async def reconnecting(index):
        sessions = 0
        while time.monotonic() < end - 1:
            stream = EventStream()
            ws = await service.connect().__aenter__()
            await subscribe(ws, channels_of(index)[:2], stream)
            await read_events(ws, stream, lambda: False, 3)
            stream.current = None  # an event cut off by leaving is no fault
            judge(f"client {index} session {sessions}", stream, channels_of(index)[:2])
            if sessions % 2:
                ws.transport.abort()  # a reset
            else:
                await ws.close()
            sessions += 1
        report.append(f"client {index}: {sessions} sessions")

    async def never_reads(index):
        async with service.connect(max_queue=1, read_limit=2 ** 16, ping_interval=None) as ws:
            await subscribe(ws, channels_of(index), None)
            while time.monotonic() < end:
                await asyncio.sleep(0.5)
        report.append(f"client {index}: never read")

    await asyncio.gather(reader(0), reader(1), reader(2), reader(3, garbage=True),
                         reconnecting(4), reconnecting(5), never_reads(6), never_reads(7))
    # Descriptors are counted a moment after each status request, whose own
    # connection the service closes once it has answered.
    deadline = time.monotonic() + 10
    while True:
        status = health(service.port)
        await asyncio.sleep(0.2)
        descriptors_after = descriptors(pid)
        settled = not status["attachments"] and descriptors_after <= descriptors_before
        if settled or time.monotonic() > deadline:
            break
    watcher.cancel()
    for line in report:
        print("  " + line)
    check(status["attachments"] == 0, f"no attachment outlives its client ({status['attachments']})")
    check(status["clients"] == 0, "every client is gone")
    check(descriptors_after <= descriptors_before,
          f"the descriptor count returns ({descriptors_before} -> {descriptors_after})")
    print(f"  peak resident memory {peak[0] / 1024:.0f} MiB, after {resident_kib(pid) / 1024:.0f} MiB; "
          f"descriptors {descriptors_before} -> {descriptors_after}")
    check(peak[0] < (256 + 192) * 1024, "resident memory stays under the budget and a margin")


def is_reply(text):
    """A reply to a request, in the service's one-line form or the module's styled one."""
    try:
        message = json.loads(text)
    except (TypeError, ValueError):
        return False
    return isinstance(message, dict) and "id" in message and "event" not in message


def random_garbage():
    import random
    choices = ["not json", "{", '{"id": 1.5, "method": "x"}', '{"id": 1, "method": "SubscribeEvent", '
               '"params": {"channel": "x"}}', "[" * 5000, '{"id": 2, "method": "Nope"}', "\u00ff" * 50,
               '{"id": 3, "method": "UnSubscribeEvent", "params": {"channel": 99, "event": "All"}}']
    return random.choice(choices)


async def budget_run(runner):
    print("one memory budget: 32 clients that never read", flush=True)
    service = Service(runner, {"nodeCount": 4, "cameras": [
        {"deviceId": 1, "name": "Big", "channels": [0], "pictureWidth": 1024, "pictureHeight": 768,
         "events": [{"code": "Snapshot", "intervalMs": 50}]}]})
    try:
        pid = harbex_pid(service.port)
        before = resident_kib(pid)
        peak = [0]
        watcher = asyncio.create_task(watch_memory(pid, peak))
        clients = [await service.connect(max_queue=1, read_limit=2 ** 16, ping_interval=None).__aenter__()
                   for _ in range(32)]
        for ws in clients:
            await call(ws, 1, "SubscribeEvent", {"channel": 0, "event": "Snapshot"})
        closed = 0
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and closed < 8:
            await asyncio.sleep(1)
            closed = 32 - health(service.port)["clients"]
        check(closed >= 8, f"clients with the largest queues are closed ({closed})")
        for ws in clients:
            ws.transport.abort()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and health(service.port)["attachments"]:
            await asyncio.sleep(0.2)
        await asyncio.sleep(1)
        watcher.cancel()
        after = resident_kib(pid)
        print(f"  resident memory: {before / 1024:.0f} MiB before, peak {peak[0] / 1024:.0f} MiB, "
              f"{after / 1024:.0f} MiB after the burst")
        # The budget, one event's frames beyond it, and the cameras' own
        # pictures: 32 delivering threads each hold a 2.3 MiB picture and its
        # Base64 text while they wait for their turn.
        check(peak[0] < before + (256 + 64 + 192) * 1024, "resident memory stays near the budget")
        check(health(service.port)["attachments"] == 0, "their attachments end")
    finally:
        check(service.stop() == 0, "Harbex exits with 0 after the budget run")


async def descriptor_run(runner):
    print("no descriptor left: the accept loop pauses instead of spinning", flush=True)
    service = Service(runner, scenario(big_camera=False), descriptors=48)
    try:
        pid = harbex_pid(service.port)
        flood = []
        for _ in range(120):
            try:
                flood.append(socket.create_connection(("127.0.0.1", service.port), timeout=2))
            except OSError:
                break
        spent = cpu_seconds(pid)
        await asyncio.sleep(3)
        spent = cpu_seconds(pid) - spent
        print(f"  CPU time of the service over 3 s of flood: {spent:.2f} s")
        check(spent < 1.0, f"the service does not spin ({spent:.2f} s of CPU in 3 s)")
        for raw in flood:
            raw.close()
        served = False
        deadline = time.monotonic() + 20
        while not served and time.monotonic() < deadline:
            try:
                async with service.connect(open_timeout=5) as ws:
                    served = "result" in await call(ws, 1, "host.devices")
            except (OSError, asyncio.TimeoutError, websockets.exceptions.WebSocketException):
                await asyncio.sleep(0.5)
        check(served, "a client is served once the flood is gone")
    finally:
        check(service.stop() == 0, "Harbex exits with 0 after the descriptor run")


async def slow_opener_run(runner):
    print("OpenPath: a slow opener holds no other client's call; a URL starts nothing", flush=True)
    folder = tempfile.mkdtemp(prefix="slow-opener-")
    started = os.path.join(folder, "started")
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as f:
        f.write(f'#!/bin/sh\necho "$1" >> "{started}"\nexec sleep 15 </dev/null >/dev/null 2>&1\n')
    os.chmod(opener, 0o755)
    service = Service(runner, scenario(big_camera=False), path_first=folder)
    try:
        async with service.connect() as opening, service.connect() as other:
            began = time.monotonic()
            await opening.send(json.dumps({"id": 1, "method": "OpenPath",
                                           "params": {"path": "/tmp/recording.mp4"}}))
            await asyncio.sleep(0.05)  # the opener is running now
            reply = await call(other, 2, "host.devices")
            waited = time.monotonic() - began
            check("result" in reply and waited < 3, f"another client's call is answered at once ({waited:.2f} s)")
            opened = await reply_to(opening, 1)
            answered = time.monotonic() - began
            print(f"  another client's call answered after {waited:.2f} s, OpenPath after {answered:.2f} s")
            check(opened.get("result") is True and answered < 3,
                  f"OpenPath answers true without waiting for the opener ({answered:.2f} s)")
            for n, url in enumerate(["https://elsewhere.example/payload/x.mp4", "smb://server/share",
                                     "file:///etc", "mailto:someone@elsewhere.example"]):
                refused = await call(opening, 10 + n, "OpenPath", {"path": url})
                check(refused.get("result") is False, f"OpenPath refuses {url}")
        with open(started) as f:
            asked = f.read().split()
        # The file browser is opened on the file's folder.
        check(asked == ["/tmp"], f"only the local file's folder reached the opener ({asked})")
    finally:
        check(service.stop() == 0, "Harbex exits with 0 after the opener run")
        shutil.rmtree(folder, ignore_errors=True)


# --- main -----------------------------------------------------------------------


def scenario(big_camera):
    cameras = [
        {"deviceId": 1, "name": "Camera 1", "channels": [0], "pictureWidth": 160, "pictureHeight": 120,
         "events": [{"code": "Snapshot", "intervalMs": 200}, {"code": "CitizenPictureCompare", "intervalMs": 700}],
         "configs": {"Snap": {"Format": "BMP", "Width": 8}}},
        {"deviceId": 2, "name": "Caméra 2", "channels": [1], "pictureWidth": 160, "pictureHeight": 120,
         "events": [{"code": "Snapshot", "intervalMs": 200}, {"code": "CitizenPictureCompare", "intervalMs": 700}]},
    ]
    if big_camera:
        cameras.append({"deviceId": 3, "name": "Big", "channels": [2], "pictureWidth": 1024,
                        "pictureHeight": 768, "pictureFormat": "BMP",
                        "events": [{"code": "Snapshot", "intervalMs": 150}]})
    return {"nodeCount": 4, "cameras": cameras}


async def run(arguments):
    if arguments.soak:
        service = Service(arguments.runner, soak_scenario())
        try:
            await soak_run(service, arguments.soak)
        finally:
            check(service.stop() == 0, "Harbex exits with 0 after the soak run")
        await budget_run(arguments.runner)
        await descriptor_run(arguments.runner)
        await slow_opener_run(arguments.runner)
        return
    played = scenario(big_camera=True)
    service = Service(arguments.runner, played)
    try:
        for case in (methods_and_devices, reply_then_message, events_and_methods, non_ascii_names, error_codes, origins, http_policy,
                     limits, ownership, slow_client, place_freed_at_close, frame_with_the_upgrade, connection_limits):
            await case(service)
        await cameras_on_demand(service, played)
        await stop_with_clients(service)
    finally:
        if service.process.poll() is None:
            service.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--soak", type=int, default=0)
    parser.add_argument("runner", nargs="+")
    arguments = parser.parse_args()
    asyncio.run(run(arguments))
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
