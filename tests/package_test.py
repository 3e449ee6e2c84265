#!/usr/bin/env python3
"""The release archives of scripts/package work on their own: each is
unpacked into an empty folder and the bridge is checked from there, with
nothing of the build tree but a test driver.

    package_test.py DIST_DIR WINDOWS_RUNNER WINE [WINEPREFIX]

- the tarball and the .deb (extracted with dpkg-deb -x, not installed): the
  `harbex` command they hold starts Harbex with the sample scenario named in
  PELLORY_SCENARIO, and SIGTERM stops it with status 0;
- the zip, under WINE: WINDOWS_RUNNER (tests' harbex_runner.exe), copied
  beside the unpacked Harbex.exe, starts it with the sample scenario copied
  to pellory.json beside Pellory.dll, and asks it to end.

The bridge check: /health reports the module loaded; the cameras are the
sample scenario's; "SubscribeEvent" delivers a camera's event through
Tamsel; "GetDeviceConfig" answers the scenario's configuration.
"""
import asyncio
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

from service_probe import free_port_run, health, read_until

try:
    import websockets
    import websockets.exceptions
except ImportError:
    print("FAIL: Python's websockets module is missing (Debian: python3-websockets)")
    sys.exit(1)

# Bounds against a hang only: Wine's first start on two busy cores is slow.
START_BOUND = 120
EVENT_BOUND = 30
STOP_BOUND = 60

LINUX_FILES = ["bin/harbex", "lib/harbex/Harbex", "lib/harbex/Pellory.so", "lib/harbex/Tamsel.so",
               "lib/harbex/start-harbex", "share/doc/harbex/README",
               "share/doc/harbex/sample_scenario.json"]
WINDOWS_FILES = ["Harbex.exe", "Pellory.dll", "Tamsel.dll", "README.txt", "sample_scenario.json"]


class Failure(Exception):
    pass


def expect_files(folder, names):
    missing = [name for name in names if not os.path.isfile(os.path.join(folder, name))]
    if missing:
        raise Failure(f"missing from the archive: {', '.join(missing)}")


async def call(socket_, request_id, method, params=None):
    """Sends one request and answers its reply, passing over the messages
    that arrive before it."""
    request = {"id": request_id, "method": method}
    if params is not None:
        request["params"] = params
    await socket_.send(json.dumps(request))
    while True:
        message = json.loads(await asyncio.wait_for(socket_.recv(), EVENT_BOUND))
        if message.get("id") == request_id:
            if "result" not in message:
                raise Failure(f"{method} failed: {message}")
            return message["result"]


async def check_bridge_over_socket(port, scenario):
    async with websockets.connect(f"ws://127.0.0.1:{port}/ws", max_size=None) as client:
        names = sorted(camera["name"] for camera in await call(client, 1, "host.devices"))
        expected = sorted(camera["name"] for camera in scenario["cameras"])
        if names != expected:
            raise Failure(f"the cameras are {names}, not the sample scenario's {expected}")
        if await call(client, 2, "SubscribeEvent", {"channel": 0, "event": "All"}) is not True:
            raise Failure("SubscribeEvent was refused")
        end = time.monotonic() + EVENT_BOUND
        while True:
            remaining = end - time.monotonic()
            if remaining <= 0:
                raise Failure(f"no camera event within {EVENT_BOUND} s")
            message = json.loads(await asyncio.wait_for(client.recv(), remaining))
            if message.get("event") == "SnapManagerEvent":
                break
        first = scenario["cameras"][0]
        config = await call(client, 3, "GetDeviceConfig", {"deviceID": first["deviceId"], "name": "General"})
        if json.loads(config).get("Name") != first["configs"]["General"]["Name"]:
            raise Failure(f"GetDeviceConfig answered {config!r}")


def check_bridge(port, scenario_file):
    with open(scenario_file) as file:
        scenario = json.load(file)
    state = health(port)
    if not state or state.get("status") != "ok" or state.get("module") is not True:
        raise Failure(f"/health answered {state}: the module is not loaded")
    if state.get("cameras") != len(scenario["cameras"]):
        raise Failure(f"/health counts {state.get('cameras')} cameras, not the sample's")
    asyncio.run(check_bridge_over_socket(port, scenario))


def unpack(archive, folder):
    os.makedirs(folder)
    if archive.endswith(".deb"):
        subprocess.run(["dpkg-deb", "-x", archive, folder], check=True)
        return os.path.join(folder, "usr")
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as zipped:
            zipped.extractall(folder)
    else:
        subprocess.run(["tar", "-xzf", archive, "-C", folder], check=True)
    tops = os.listdir(folder)
    if len(tops) != 1:
        raise Failure(f"the archive holds {tops}, not one folder")
    return os.path.join(folder, tops[0])


def check_linux(archive):
    with tempfile.TemporaryDirectory() as folder:
        tree = unpack(archive, os.path.join(folder, "unpacked"))
        expect_files(tree, LINUX_FILES)
        scenario = os.path.join(tree, "share/doc/harbex/sample_scenario.json")
        environment = dict(os.environ, HOME=os.path.join(folder, "home"), PELLORY_SCENARIO=scenario)
        environment.pop("XDG_STATE_HOME", None)
        # Through PATH, as a user types it.
        environment["PATH"] = os.path.join(tree, "bin") + os.pathsep + environment.get("PATH", "")
        harbex = subprocess.Popen(["harbex", str(free_port_run())], cwd=folder, env=environment,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            text, served = read_until(harbex.stdout, r"serves on 127\.0\.0\.1:(\d+)", START_BOUND)
            if not served:
                raise Failure(f"harbex did not serve:\n{text}")
            check_bridge(int(served.group(1)), scenario)
            harbex.send_signal(signal.SIGTERM)
            try:
                status = harbex.wait(timeout=STOP_BOUND)
            except subprocess.TimeoutExpired:
                raise Failure(f"harbex still runs {STOP_BOUND} s after SIGTERM")
            if status != 0:
                raise Failure(f"harbex ended with status {status}")
            log = os.path.join(folder, "home/.local/state/harbex/harbex.log")
            if not os.path.isfile(log):
                raise Failure("no debug output in ~/.local/state/harbex/harbex.log")
        finally:
            if harbex.poll() is None:
                harbex.send_signal(signal.SIGINT)
                try:
                    harbex.wait(timeout=STOP_BOUND)
                except subprocess.TimeoutExpired:
                    harbex.kill()
                    harbex.wait()


def check_windows(archive, runner, wine, wine_prefix):
    with tempfile.TemporaryDirectory() as folder:
        tree = unpack(archive, os.path.join(folder, "unpacked"))
        expect_files(tree, WINDOWS_FILES)
        shutil.copy(runner, tree)
        scenario = os.path.join(tree, "pellory.json")
        shutil.copy(os.path.join(tree, "sample_scenario.json"), scenario)
        environment = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)
        environment.pop("PELLORY_SCENARIO", None)
        if wine_prefix:
            environment["WINEPREFIX"] = os.path.abspath(wine_prefix)
            if not os.path.isfile(os.path.join(wine_prefix, "system.reg")):
                # Made once, before anything runs in it, as the Windows build's tests do.
                subprocess.run([wine, "wineboot", "--init"], env=environment, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=START_BOUND)
        port = free_port_run()
        runner_process = subprocess.Popen(
            [wine, os.path.join(tree, os.path.basename(runner)), f"harbex://{port}"], cwd=tree,
            env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            text, started = read_until(runner_process.stdout, r"started|failed", START_BOUND)
            if not started or started.group(0) != "started":
                raise Failure(f"Harbex.exe did not start:\n{text}")
            # The port was free a moment ago, so Harbex takes it, the first of
            # its nine: asking there alone never reaches another service.
            end = time.monotonic() + START_BOUND
            while not health(port) and time.monotonic() < end:
                time.sleep(0.5)
            if not health(port):
                raise Failure(f"Harbex.exe did not serve on {port} within {START_BOUND} s")
            check_bridge(port, scenario)
            runner_process.stdin.write(b"stop\n")
            runner_process.stdin.flush()
            text, ended = read_until(runner_process.stdout, r"exit (-?\d+)", STOP_BOUND)
            if not ended or ended.group(1) != "0":
                raise Failure(f"Harbex.exe did not end cleanly:\n{text}")
        finally:
            if runner_process.poll() is None:
                try:
                    runner_process.stdin.close()
                    runner_process.wait(timeout=STOP_BOUND)
                except (OSError, subprocess.TimeoutExpired):
                    runner_process.kill()
                    runner_process.wait()


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    dist, runner, wine = sys.argv[1:4]
    wine_prefix = sys.argv[4] if len(sys.argv) == 5 else None
    cases = []
    for pattern, check in (("harbex-*-linux-*.tar.gz", check_linux), ("harbex_*.deb", check_linux),
                           ("harbex-*-windows-*.zip", lambda archive: check_windows(archive, runner, wine,
                                                                                    wine_prefix))):
        found = glob.glob(os.path.join(dist, pattern))
        if len(found) != 1:
            print(f"FAIL: {len(found)} archives match {pattern} in {dist}, not one")
            return 1
        cases.append((found[0], check))
    failed = False
    for archive, check in cases:
        begin = time.monotonic()
        try:
            check(archive)
            print(f"ok   {os.path.basename(archive)} ({time.monotonic() - begin:.1f} s)", flush=True)
        except (Failure, OSError, subprocess.CalledProcessError, asyncio.TimeoutError,
                websockets.exceptions.WebSocketException) as failure:
            print(f"FAIL {os.path.basename(archive)}: {failure}", flush=True)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
