#!/usr/bin/env python3
"""How fast the engine answers the commands a GUI sends during a search.

usage: latency.py [--trials N] [--windows-pipe DRIVER] ENGINE [ARG ...]

For each of "isready" (answered by "readyok" while "go infinite" runs),
"stop" (a "go infinite" stopped 10 ms after it began, answered by
"bestmove") and "ponderhit" (a "go ponder" on a clock that is already
spent, answered by "bestmove"), sends the command N times and prints the
median and the 99th percentile of the milliseconds from the write of the
command to the read of its answer. ENGINE is the command line of the
engine (e.g. "wine build-win64/Vexal5.exe", which Wine then reads through
a Linux pipe).
"""
import argparse
import os
import subprocess
import sys
import time


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


class Engine:
    def __init__(self, argv):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buf = b""

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())

    def wait_for(self, prefix):
        prefix = prefix.encode()
        while True:
            while b"\n" in self.buf:
                line, self.buf = self.buf.split(b"\n", 1)
                if line.startswith(prefix):
                    return line
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the engine ended")
            self.buf += chunk

    def timed(self, command, answer):
        start = time.perf_counter()
        self.send(command)
        self.wait_for(answer)
        return (time.perf_counter() - start) * 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trials", type=int, default=1000)
    ap.add_argument("engine", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    e = Engine(a.engine)
    e.send("uci")
    e.wait_for("uciok")
    e.send("isready")
    e.wait_for("readyok")
    results = {}
    e.send("position startpos")
    e.send("go infinite")
    time.sleep(0.05)
    results["isready"] = [e.timed("isready", "readyok") for _ in range(a.trials)]
    e.send("stop")
    e.wait_for("bestmove")
    # A fresh search 10 ms old, ended by the command.
    for go, command in (("go infinite", "stop"), ("go ponder wtime 40 btime 40", "ponderhit")):
        times = []
        for _ in range(a.trials):
            e.send(go)
            time.sleep(0.01)
            times.append(e.timed(command, "bestmove"))
        results[command] = times
    e.send("quit")
    e.p.wait(timeout=10)
    for name, values in results.items():
        print(f"{name:10s} median {percentile(values, 50):7.3f} ms   p99 {percentile(values, 99):7.3f} ms   ({len(values)} trials)")


if __name__ == "__main__":
    sys.exit(main())
