#!/usr/bin/env python3
"""Soak run of the sample games: each page plays headless on the stepped clock with random
keys and clicks (Escape now and then, so pages change too), once for one minute of game
time and once for the whole span; the peak memory of both runs is printed side by side.
A flat peak means nothing grows while the games run; any error line fails the soak.

    tests/soak/soak.py [--program build/varno] [--minutes 10] [--seed 1]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

FRAMES_PER_MINUTE = 60000 // 17
KEYS = [37, 38, 39, 40, 90, 32, 13, 82]  # arrows, Z, space, Enter, R


def random_input(frames, rng):
    lines = []
    held = set()
    for frame in range(frames):
        if rng.random() < 0.08:
            key = rng.choice(KEYS)
            lines.append(f"{frame} key {key} {'up' if key in held else 'down'}")
            held.symmetric_difference_update({key})
        if rng.random() < 0.0004:
            lines.append(f"{frame} key 27 down")
            lines.append(f"{frame + 2} key 27 up")
        if rng.random() < 0.05:
            lines.append(f"{frame} mouse {rng.randrange(480)} {rng.randrange(360)}")
            lines.append(f"{frame} press left")
            lines.append(f"{frame + 1} release left")
    lines.sort(key=lambda line: int(line.split()[0]))
    return "\n".join(lines) + "\n"


def run(program, page, frames, input_file, log_file):
    """Runs one child; returns (exit status, seconds, its peak resident KiB, error lines)."""
    start = time.monotonic()
    with open(log_file, "w") as log:
        child = subprocess.Popen([program, "--headless", "--frames", str(frames), "--input", input_file, page],
                                 stdout=subprocess.DEVNULL, stderr=log)
        _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    with open(log_file) as log:
        errors = [line for line in log.read().splitlines() if line.strip()]
    return os.waitstatus_to_exitcode(status), seconds, usage.ru_maxrss, errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default="build/varno")
    parser.add_argument("--minutes", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    usr = os.path.join(os.path.dirname(program), "Usr")
    rng = random.Random(args.seed)
    failed = False
    print(f"{'page':<14}{'1 min peak KiB':>16}{f'{args.minutes} min peak KiB':>18}{'growth':>9}{'run s':>8}")
    with tempfile.TemporaryDirectory() as temp:
        for game in ["title", "shooter", "puzzle", "mole"]:
            page = os.path.join(usr, game + ".cmml")
            frames = args.minutes * FRAMES_PER_MINUTE
            input_file = os.path.join(temp, game + ".input")
            with open(input_file, "w") as out:
                out.write(random_input(frames, rng))
            log_file = os.path.join(temp, game + ".log")
            status1, _, peak1, errors1 = run(program, page, FRAMES_PER_MINUTE, input_file, log_file)
            status2, seconds, peak2, errors2 = run(program, page, frames, input_file, log_file)
            growth = (peak2 - peak1) / peak1 * 100
            print(f"{game:<14}{peak1:>16}{peak2:>18}{growth:>8.1f}%{seconds:>8.1f}")
            for status, errors in ((status1, errors1), (status2, errors2)):
                if status != 0 or errors:
                    failed = True
                    print(f"  exit {status}: " + "\n  ".join(errors[:10]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
