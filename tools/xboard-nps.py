#!/usr/bin/env python3
"""Node rates of xboard engines on the bench's middlegame positions.

Every engine is measured the same way, in turns on the same pinned core: it
is started, set up with each middlegame position of the search bench
(`setboard`), told to analyse it (`analyze`), and after a fixed time asked
for its status (`.`), whose `stat01` line gives the time and the nodes it has
searched; then `exit` and `quit`. An engine's rate is its nodes over its time,
all positions together. The rounds go A B, then B A, so that the load of the
machine falls on both alike; the table gives each run, the means and the
ratio of the first engine's rate to each other's.

    tools/xboard-nps.py [-c CORE] [-s SECONDS] [-r ROUNDS] ENGINE [ENGINE...]

An ENGINE is a command line ("build/release/trevask", "/usr/games/hoichess").
Each engine counts nodes its own way (some count the quiescence search, some
do not), so the ratio compares what the engines report, as their users see it.
"""

import argparse
import os
import queue
import re
import shlex
import subprocess
import sys
import threading
import time

# The middlegame positions of the search bench (driver/search_bench.cpp,
# positions 8 to 17).
MIDDLEGAMES = [
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 13",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "3r1rk1/pp3ppp/2n1bn2/q1pp4/8/P1PBPN2/3N1PPP/R2QK2R w KQ - 0 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NPP2/2N1B3/PPP1B1PP/R2Q1RK1 w - - 0 11",
    "5rk1/pp4pp/2p5/2b1P3/4Pq2/1PNb1P2/P2Q2PP/R4R1K b - - 0 20",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2qk2r/pb1nbppp/1pp1pn2/3p4/2PP4/1PN1PN2/PB1QBPPP/R3K2R b KQkq - 0 9",
]

STAT01 = re.compile(r"^stat01:\s+(\d+)\s+(\d+)")


class Engine:
    def __init__(self, command, core, directory):
        self.process = subprocess.Popen(["taskset", "-c", core] + shlex.split(command), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                        cwd=directory)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, pattern, seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            match = pattern.search(line)
            if match:
                return match

    def drain(self):
        while True:
            try:
                if self.lines.get_nowait() is None:
                    return
            except queue.Empty:
                return

    def close(self):
        try:
            self.send("quit")
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def measure(command, core, seconds, fen, directory):
    """(centiseconds, nodes) of one analysis of fen for `seconds`."""
    engine = Engine(command, core, directory)
    try:
        engine.send("xboard")
        engine.send("protover 2")
        engine.send("ping 1")
        if engine.wait_for(re.compile(r"^pong 1"), 30) is None:
            sys.exit(f"{command}: no pong")
        engine.send("post")
        engine.send("setboard " + fen)
        engine.send("analyze")
        time.sleep(seconds)
        # The engine's own lines, stat01 among them, may come meanwhile: only
        # the answer to this request counts.
        engine.drain()
        engine.send(".")
        match = engine.wait_for(STAT01, 30)
        if match is None:
            sys.exit(f"{command}: no stat01 line")
        engine.send("exit")
        return int(match.group(1)), int(match.group(2))
    finally:
        engine.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-c", "--core", default="3", help="the core every engine runs on (default 3)")
    parser.add_argument("-s", "--seconds", type=float, default=5.0, help="analysis time per position (default 5)")
    parser.add_argument("-r", "--rounds", type=int, default=2, help="rounds over all engines (default 2)")
    parser.add_argument("engines", nargs="+")
    args = parser.parse_args()
    # The engines run in a scratch directory: a program named by a relative
    # path is found from here.
    commands = []
    for command in args.engines:
        words = shlex.split(command)
        if os.path.exists(words[0]):
            words[0] = os.path.abspath(words[0])
        commands.append(shlex.join(words))
    args.engines = commands

    # Each engine in a directory of its own, with no book or log of ours.
    directory = subprocess.run(["mktemp", "-d"], check=True, capture_output=True, text=True).stdout.strip()
    rates = {e: [] for e in args.engines}
    print(f"{'round':<6}{'nodes':>12}{'seconds':>9}{'nps':>11}  engine")
    for i in range(1, args.rounds + 1):
        order = args.engines if i % 2 else list(reversed(args.engines))
        for command in order:
            nodes = centiseconds = 0
            for fen in MIDDLEGAMES:
                cs, n = measure(command, args.core, args.seconds, fen, directory)
                centiseconds += cs
                nodes += n
            rate = nodes / (centiseconds / 100)
            rates[command].append(rate)
            print(f"{i:<6}{nodes:>12}{centiseconds / 100:>9.2f}{rate:>11.0f}  {command}", flush=True)
    subprocess.run(["rm", "-rf", directory], check=False)
    print()
    first = args.engines[0]
    mean_first = sum(rates[first]) / len(rates[first])
    for command in args.engines:
        mean = sum(rates[command]) / len(rates[command])
        spread = f"{min(rates[command]):.0f}..{max(rates[command]):.0f}"
        print(f"mean {mean:>11.0f} nps ({spread})  {command}" +
              ("" if command == first else f"   {first} / this: {mean_first / mean:.3f}"))


if __name__ == "__main__":
    main()
