#!/usr/bin/env python3
"""The Windows program driven from a Linux process through Linux pipes, the
way a Linux GUI or script drives it under Wine. Wine can neither peek nor
count such a pipe, so the program reads it with a thread of its own; the
search must still hear "isready", "stop", "ponderhit" and the end of input,
and "quit" must end the program although that thread is blocked in a read.

    linux_pipe_driver.py WINE PATH_TO_Vexal5.exe

Prints one line per check and exits 1 on any failure.
"""
import os
import select
import subprocess
import sys
import time

# Wine starts a process in a good part of a second and its scheduling is
# coarse, so the deadlines are generous; they only catch a hung engine.
REPLY = 3.0
# The longest line the engine reads whole (MaxInputLine in io/console.h).
MAX_INPUT_LINE = 65536

failures = 0


def check(ok, what, detail=""):
    global failures
    print(("ok   " if ok else "FAIL ") + what + ("" if ok or not detail else ": " + detail), flush=True)
    if not ok:
        failures += 1


class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""

    def send(self, text):
        self.process.stdin.write(text.encode("latin-1"))

    def close_input(self):
        self.process.stdin.close()

    def line(self, seconds):
        """The next line without its line feed; None when none came in time."""
        deadline = time.monotonic() + seconds
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\n", 1)
        return text.decode("latin-1")

    def await_line(self, prefix, seconds):
        """Reads lines until one starts with prefix; the lines before it must
        be info lines. Returns (line or None, the first other line or None)."""
        deadline = time.monotonic() + seconds
        stray = None
        while True:
            line = self.line(max(0.0, deadline - time.monotonic()))
            if line is None or line.startswith(prefix):
                return line, stray
            if not line.startswith("info ") and stray is None:
                stray = line

    def ends_within(self, seconds):
        """The exit code when the program ends in time, else None."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def searches(command):
    e = Engine(command)
    e.send("uci\n")
    line, _ = e.await_line("uciok", REPLY * 2)
    check(line == "uciok", "uci is answered through a Linux pipe", str(line))

    e.send("position startpos\ngo infinite\n")
    early, _ = e.await_line("bestmove", 1.0)
    check(early is None, "go infinite does not answer on its own", str(early))
    sent = time.monotonic()
    e.send("isready\n")
    ready, stray = e.await_line("readyok", REPLY)
    check(ready == "readyok" and stray is None,
          "isready during go infinite is answered (%d ms)" % ((time.monotonic() - sent) * 1000), str(stray))
    sent = time.monotonic()
    e.send("stop\n")
    best, _ = e.await_line("bestmove ", REPLY)
    check(best is not None, "stop ends go infinite (%d ms)" % ((time.monotonic() - sent) * 1000), str(best))

    e.send("position startpos moves e2e4\ngo ponder wtime 3000 btime 3000\n")
    early, _ = e.await_line("bestmove", 0.5)
    check(early is None, "go ponder does not answer on its own", str(early))
    sent = time.monotonic()
    e.send("ponderhit\n")
    best, _ = e.await_line("bestmove ", REPLY)
    check(best is not None, "ponderhit is heard and answered (%d ms)" % ((time.monotonic() - sent) * 1000), str(best))

    # Nothing in the tail of a long line runs, here as through a Windows pipe.
    for pad in (8192, MAX_INPUT_LINE + 1, 3 * MAX_INPUT_LINE):
        for tail in ("isready", "quit", "go infinite"):
            e.send("x" * pad + tail + "\nisready\n")
            first = e.line(REPLY)
            more = e.line(0.1)
            check(first == "readyok" and more is None,
                  "nothing of the tail of a line of %d bytes and %s runs" % (pad, tail), "%s / %s" % (first, more))

    # The reader thread is blocked in a read of the open pipe now.
    sent = time.monotonic()
    e.send("quit\n")
    code = e.ends_within(REPLY)
    check(code == 0, "quit ends the program with code 0 (%d ms)" % ((time.monotonic() - sent) * 1000), str(code))
    e.kill()


def quit_during_a_search(command):
    for go in ("go infinite", "go ponder wtime 60000 btime 60000"):
        e = Engine(command)
        e.send(go + "\n")
        time.sleep(1.0)
        sent = time.monotonic()
        e.send("quit\n")
        best, stray = e.await_line("bestmove ", REPLY)
        code = e.ends_within(REPLY)
        check(best is not None and stray is None and code == 0,
              "quit during %s answers and ends the program (%d ms)" % (go, (time.monotonic() - sent) * 1000),
              "%s / %s, exit %s" % (best, stray, code))
        e.kill()


def end_of_input(command):
    e = Engine(command)
    e.send("go infinite\n")
    time.sleep(1.0)
    e.close_input()
    best, _ = e.await_line("bestmove ", REPLY)
    code = e.ends_within(REPLY)
    check(best is not None and code == 0, "the end of input stops a search and ends the program",
          "%s, exit %s" % (best, code))
    e.kill()


def main():
    if len(sys.argv) != 3:
        print("usage: linux_pipe_driver.py WINE PATH_TO_Vexal5.exe", file=sys.stderr)
        return 2
    command = [sys.argv[1], sys.argv[2]]
    searches(command)
    quit_during_a_search(command)
    end_of_input(command)
    print("%s: %d failure(s)" % ("FAILED" if failures else "passed", failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
