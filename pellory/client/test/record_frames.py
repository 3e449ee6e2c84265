#!/usr/bin/python3
"""Records the frames a running service sends, exactly as they come, one JSON
string a line, for the library's unit tests.

usage: record_frames.py PORT OUT.jsonl REQUEST... [--until N] [--seconds S]

Each REQUEST is sent as it stands; the recording ends after N frames or S
seconds. The service should play a scenario with small pictures, so that
the recordings stay small: see test/frames/README.
"""

import asyncio
import base64
import json
import sys

import websockets


async def record(port, out, requests, until, seconds):
    frames = []
    async with websockets.connect(f"ws://127.0.0.1:{port}/ws", max_size=None) as socket:
        for request in requests:
            await socket.send(request)
            frames.append({"out": request})
        try:
            async with asyncio.timeout(seconds):
                while len(frames) < until:
                    frame = await socket.recv()
                    if isinstance(frame, bytes):
                        frames.append({"inBinary": base64.b64encode(frame).decode()})
                    else:
                        frames.append({"in": frame})
        except TimeoutError:
            pass
    with open(out, "w") as f:
        for frame in frames:
            f.write(json.dumps(frame) + "\n")


def main():
    args = sys.argv[1:]
    until, seconds = 10**9, 5.0
    if "--until" in args:
        i = args.index("--until")
        until = int(args[i + 1])
        del args[i:i + 2]
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = float(args[i + 1])
        del args[i:i + 2]
    asyncio.run(record(int(args[0]), args[1], args[2:], until, seconds))


if __name__ == "__main__":
    main()
