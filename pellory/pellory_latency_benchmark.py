#!/usr/bin/env python3
"""Latency of the service as a client on loopback sees it. Run by hand:

    pellory/pellory_latency_benchmark.py BUILD/bin [--port P] [--seconds S] [--cameras-per-client N]

Starts BUILD/bin/Harbex with 16 cameras delivering a snapshot every 50 ms
(20 events/s, their highest rate), then, while 4 clients read their events:
- the round trip of a call ("host.selectView") and the gap between its
  reply and the "SelectedView" it causes, p50/p99 over 200 calls;
- the age of each event when its last chunk arrives, p50/p99: the arrival
  time less the event's own "UTC", the camera's clock when it took the
  picture.
Needs Python's websockets (Debian: python3-websockets).
"""
import argparse
import asyncio
import json
import os
import subprocess
import sys
import tempfile
import time

import websockets


def quantiles(values):
    ordered = sorted(values)
    pick = lambda q: ordered[min(len(ordered) - 1, int(q * len(ordered)))]
    return f"p50 {pick(0.5) * 1000:.2f} ms, p99 {pick(0.99) * 1000:.2f} ms (n={len(ordered)})"


async def reader(url, channels, ages, until):
    async with websockets.connect(url, max_size=None) as ws:
        for n, channel in enumerate(channels):
            await ws.send(json.dumps({"id": n, "method": "SubscribeEvent",
                                      "params": {"channel": channel, "event": "Snapshot"}}))
        pending = {}  # channel -> (index, remaining chunk bytes)
        current = None
        while time.monotonic() < until:
            try:
                text = await asyncio.wait_for(ws.recv(), 1)
            except asyncio.TimeoutError:
                continue
            now = time.time()
            message = json.loads(text)
            if "result" in message:
                continue
            fields = message.get("params", {}).get("params", {})
            if "event" in fields:
                record = json.loads(fields["event"])["params"]["info"]["Events"][0]
                current = [record["UTC"] / 1000.0, fields["totalLength"]]
            elif "buffer" in fields and current:
                current[1] -= fields["bufferLengtn"]
                if current[1] <= 0:
                    ages.append(now - current[0])
                    current = None


async def caller(url, rtts, gaps, calls):
    async with websockets.connect(url, max_size=None) as ws:
        for i in range(calls):
            sent = time.monotonic()
            await ws.send(json.dumps({"id": i, "method": "host.selectView",
                                      "params": {"index": 1 + i % 2}}))
            replied = None
            while True:
                message = json.loads(await ws.recv())
                if message.get("id") == i:
                    replied = time.monotonic()
                elif message.get("event") == "SelectedView" and replied:
                    gaps.append(time.monotonic() - replied)
                    rtts.append(replied - sent)
                    break
            await asyncio.sleep(0.01)


async def main(arguments):
    scenario = {"nodeCount": 4, "cameras": [
        {"deviceId": d, "name": f"Camera {d}", "channels": [d - 1], "pictureWidth": 64,
         "pictureHeight": 48, "events": [{"code": "Snapshot", "intervalMs": 50}]}
        for d in range(1, 17)]}
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as file:
        json.dump(scenario, file)
    env = dict(os.environ, PELLORY_SCENARIO=file.name)
    harbex = subprocess.Popen([os.path.join(arguments.bin, "Harbex"), f"harbex://{arguments.port}"],
                              env=env, stderr=subprocess.DEVNULL)
    try:
        await asyncio.sleep(1.5)
        url = f"ws://127.0.0.1:{arguments.port}/ws"
        rtts, gaps = [], []
        await caller(url, rtts, gaps, 200)
        print("idle:       round trip", quantiles(rtts), "; reply -> SelectedView gap", quantiles(gaps))
        ages = []
        until = time.monotonic() + arguments.seconds
        per = arguments.cameras_per_client
        readers = [asyncio.create_task(reader(url, [(c * per + k) % 16 for k in range(per)], ages, until))
                   for c in range(4)]
        await asyncio.sleep(2)
        rtts, gaps = [], []
        await caller(url, rtts, gaps, 200)
        await asyncio.gather(*readers)
        print(f"under load (16 cameras x 20 events/s, 4 clients x {per} cameras):")
        print("  round trip", quantiles(rtts), "; gap", quantiles(gaps))
        print("  event age at its last chunk", quantiles(ages))
    finally:
        harbex.terminate()
        harbex.wait()
        os.unlink(file.name)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--port", type=int, default=24210)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--cameras-per-client", type=int, default=16)
    asyncio.run(main(parser.parse_args()))
