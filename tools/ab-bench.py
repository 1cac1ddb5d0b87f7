#!/usr/bin/env python3
"""Interleaved A/B of two builds' search speed.

The two developer tools run `bench` in turns (A B, then B A, ...), pinned to
the same core, for a number of rounds, so that whatever else the machine is
doing falls on both alike. Each run gives three rates: the middlegame and the
whole bench in nodes per second of the clock (as the bench prints them), and
the whole bench in nodes per second of the processor time the run used (its
user and system time, set-up included), which a core shared with another
process does not lower. The table shows every run, then each side's mean,
standard deviation and range, the ratio B/A of the means and the mean and
deviation of the rounds' own ratios. With one thread both builds must search
the same trees: a run whose node counts differ from the first run's ends the
comparison.

    tools/ab-bench.py [-c CORE] [-p CORE2] [-r ROUNDS] [-d DEPTH] [-t THREADS] A/trevask-dev B/trevask-dev

-c takes any taskset list (e.g. -c 0-13 -t 14 for fourteen threads). With
-p the two runs of a round go at the same time, one on CORE and one on
CORE2, changing cores every round.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import threading


def parse(out, cpu_seconds):
    middle = re.search(r"^middlegame nodes (\d+) nps (\d+)", out, re.M)
    total = re.search(r"^bench nodes (\d+) nps (\d+)", out, re.M)
    if not middle or not total:
        sys.exit("no bench lines in:\n" + out)
    bench_nodes = int(total.group(1))
    return {
        "middle_nodes": int(middle.group(1)),
        "middle_nps": int(middle.group(2)),
        "bench_nodes": bench_nodes,
        "bench_nps": int(total.group(2)),
        "cpu_nps": bench_nodes / cpu_seconds if cpu_seconds > 0 else 0.0,
    }


def timed_run(binary, cores, depth, threads):
    """One bench run, pinned to the cores, with the processor time it used."""
    process = subprocess.Popen(["taskset", "-c", cores, binary, "bench", str(depth), "--threads", str(threads)],
                               stdout=subprocess.PIPE, text=True)
    out = process.stdout.read()
    # wait4 gives this child's own resource use, also when two run at once.
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{binary} bench ended with status {os.waitstatus_to_exitcode(status)}")
    return parse(out, usage.ru_utime + usage.ru_stime)


def stats(values):
    n = len(values)
    mean = sum(values) / n
    sd = math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1)) if n > 1 else 0.0
    return mean, sd, min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-c", "--cores", default="3", help="taskset core list of the runs (default 3)")
    parser.add_argument("-p", "--parallel-core", help="run each pair at once, the other on this core")
    parser.add_argument("-r", "--rounds", type=int, default=8, help="pairs of runs (default 8)")
    parser.add_argument("-d", "--depth", type=int, default=8, help="bench depth (default 8)")
    parser.add_argument("-t", "--threads", type=int, default=1, help="search threads (default 1)")
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()

    runs = {"A": [], "B": []}
    binaries = {"A": args.a, "B": args.b}
    reference = None
    print(f"{'round':<6}{'side':<5}{'middle nodes':>13}{'middle nps':>12}{'bench nodes':>13}{'bench nps':>12}"
          f"{'cpu nps':>12}")
    for i in range(1, args.rounds + 1):
        order = ["A", "B"] if i % 2 else ["B", "A"]
        results = {}
        if args.parallel_core:
            cores = dict(zip(order, [args.cores, args.parallel_core]))
            workers = [threading.Thread(target=lambda s=s: results.__setitem__(
                s, timed_run(binaries[s], cores[s], args.depth, args.threads))) for s in order]
            for w in workers:
                w.start()
            for w in workers:
                w.join()
        else:
            for side in order:
                results[side] = timed_run(binaries[side], args.cores, args.depth, args.threads)
        for side in ["A", "B"]:
            r = results[side]
            print(f"{i:<6}{side:<5}{r['middle_nodes']:>13}{r['middle_nps']:>12}{r['bench_nodes']:>13}"
                  f"{r['bench_nps']:>12}{r['cpu_nps']:>12.0f}", flush=True)
            if args.threads == 1:
                counts = (r["middle_nodes"], r["bench_nodes"])
                if reference is None:
                    reference = counts
                elif counts != reference:
                    sys.exit(f"the node counts differ ({counts} against {reference}): not the same trees")
            runs[side].append(r)

    print()
    print(f"{'':<24}{'mean':>12}{'std dev':>10}{'lowest':>12}{'highest':>12}")
    for key, label in [("middle_nps", "middlegame nps"), ("bench_nps", "bench nps"), ("cpu_nps", "bench cpu nps")]:
        for side in ["A", "B"]:
            mean, sd, lo, hi = stats([r[key] for r in runs[side]])
            print(f"{side + ' ' + label:<24}{mean:>12.0f}{sd:>10.0f}{lo:>12.0f}{hi:>12.0f}")
    for key, label in [("middle_nps", "middlegame"), ("bench_nps", "bench"), ("cpu_nps", "bench cpu")]:
        a = [r[key] for r in runs["A"]]
        b = [r[key] for r in runs["B"]]
        pairs = [y / x for x, y in zip(a, b)]
        mean, sd, _, _ = stats(pairs)
        print(f"B/A {label:<12} of the means {stats(b)[0] / stats(a)[0]:.4f}   pairwise {mean:.4f} +- {sd:.4f}")


if __name__ == "__main__":
    main()
