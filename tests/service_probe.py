"""What the Python tests share about a running service: free ports for the
launcher, the service's /health answer, and a process's output read until a
pattern shows."""
import json
import os
import re
import selectors
import socket
import time
import urllib.request


def free_port_run(count=9):
    """A port whose next count - 1 ports are free too, as far as can be told
    now: the launcher serves on the first of its nine that it can take."""
    for _ in range(50):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            first = probe.getsockname()[1]
        if first + count > 65536:
            continue
        if all(_bindable(port) for port in range(first, first + count)):
            return first
    raise RuntimeError(f"no free run of {count} ports")


def _bindable(port):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def health(port, timeout=2):
    """The service's /health answer at `port` as JSON, or None when nothing
    there answers it."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=timeout) as answer:
            return json.loads(answer.read())
    except (OSError, ValueError):
        return None


def read_until(stream, pattern, bound):
    """What `stream` gave until `pattern` matched (or `bound` seconds passed,
    or the stream ended), and the match or None."""
    text = ""
    selector = selectors.DefaultSelector()
    selector.register(stream, selectors.EVENT_READ)
    end = time.monotonic() + bound
    while not re.search(pattern, text) and time.monotonic() < end:
        if not selector.select(timeout=max(0.0, end - time.monotonic())):
            continue
        chunk = os.read(stream.fileno(), 4096).decode(errors="replace")
        if not chunk:
            break
        text += chunk
    return text, re.search(pattern, text)
