#!/usr/bin/env python3
"""scripts/run's launcher part (scripts/lib/start-harbex) stops cleanly on
SIGINT and SIGTERM, in the foreground and as a background job of a
non-interactive shell, which starts it with SIGINT ignored.

    start_harbex_test.py START_HARBEX BIN_DIR

Each case starts the script, waits until it says where Harbex serves, sends
the signal and expects exit status 0, Harbex gone and its port closed, and
Harbex's debug line in the log file, not on the user's terminal.
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile

from service_probe import free_port_run, read_until

# Bounds against a hang only, wide enough for two busy cores.
START_BOUND = 60
STOP_BOUND = 30


def listening(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie has ended; only its parent has not collected it yet.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def run_case(script, bin_dir, signal_number, background):
    """Returns a list of failures for one case."""
    name = f"{signal.Signals(signal_number).name}, {'background job' if background else 'foreground'}"
    port = free_port_run()
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "harbex.log")
        arguments = [script, bin_dir, log, str(port)]
        if background:
            # As a script starts it with "&": bash gives the job SIGINT ignored.
            command = ["/bin/bash", "-c", '"$@" & echo "script pid $!"; wait $!', "bash"] + arguments
        else:
            command = arguments
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        failures = []
        left = []  # what to end should the case fail half-way
        try:
            text, served = read_until(process.stdout,
                                      r"Harbex \(pid (\d+)\) serves on 127\.0\.0\.1:(\d+)", START_BOUND)
            if not served:
                return [f"{name}: Harbex was not served within {START_BOUND} s:\n{text}"]
            harbex_pid, served_port = int(served.group(1)), int(served.group(2))
            script_pid = process.pid
            if background:
                script_pid = int(re.findall(r"script pid (\d+)", text)[-1])
            left = [script_pid, harbex_pid]
            os.kill(script_pid, signal_number)
            try:
                status = process.wait(timeout=STOP_BOUND)
            except subprocess.TimeoutExpired:
                return [f"{name}: still running {STOP_BOUND} s after the signal"]
            text += process.stdout.read().decode(errors="replace")
            if status != 0:
                failures.append(f"{name}: exit status {status}:\n{text}")
            if "Harbex stopped (exit status 0)." not in text:
                failures.append(f"{name}: no clean stop reported:\n{text}")
            if alive(harbex_pid):
                failures.append(f"{name}: Harbex (pid {harbex_pid}) still runs")
            if listening(served_port):
                failures.append(f"{name}: port {served_port} still listens")
            if "_tWinMain" in text:
                failures.append(f"{name}: the debug line reached the terminal:\n{text}")
            try:
                with open(log, errors="replace") as debug_output:
                    logged = debug_output.read()
            except OSError:
                logged = ""
            if f"_tWinMain:harbex://{port}" not in logged:
                failures.append(f"{name}: the debug line is not in the log")
        finally:
            for pid in left:
                if alive(pid):
                    os.kill(pid, signal.SIGKILL)
            if process.poll() is None:
                process.kill()
                process.wait()
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    script, bin_dir = sys.argv[1:]
    failures = []
    for signal_number in (signal.SIGINT, signal.SIGTERM):
        for background in (False, True):
            case = run_case(script, bin_dir, signal_number, background)
            print(("FAIL " if case else "ok   ") + f"{signal.Signals(signal_number).name}, "
                  f"{'background job' if background else 'foreground'}", flush=True)
            failures += case
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
