#!/usr/bin/env python3
"""Start-up cost of the window under Xvfb: time from start to the first
painted page and the memory of the whole process tree (program plus WebKit's
processes) once the catalogue shows, against the floor, a minimal WebKitGTK
window with a static page (bench-startup-floor), and ours over the floor's.
The load average is printed: on a busy machine the ratios mean little.
    bench/startup.py [build folder] [runs]
Paint is seen by polling screenshots, so times are exact to about one
screenshot (~0.1 s)."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "shell"))
from desktop import GAME_ID, Catalogue, Display, Home, colour_count, memory_kib, painted, wait_for  # noqa: E402

PATIENCE = 120


def measure(command, display, env, shown, shot):
    """(seconds to the first paint, seconds to the full page, RSS KiB, PSS KiB)."""
    began = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("a first paint", lambda: colour_count(display.screenshot(shot)) > 16, PATIENCE)
        first = time.monotonic() - began
        wait_for("the full page", lambda: shown(display.screenshot(shot)), PATIENCE)
        full = time.monotonic() - began
        rss, pss = memory_kib(process.pid)
        return first, full, rss, pss
    finally:
        process.terminate()
        process.wait(timeout=60)


def load():
    return " ".join(f"{v:.2f}" for v in os.getloadavg())


def main():
    load_before = load()
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    display = Display()
    shot = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"dravna-bench-{os.getpid()}.png")
    results = {"dravna": [], "floor": []}
    try:
        for _ in range(runs):
            catalogue, home = Catalogue(), Home()
            try:
                env = home.environment(display, catalogue)
                shown = lambda path: painted(path) and catalogue.asked(f"/mods/{GAME_ID}.json")  # noqa: E731
                results["dravna"].append(measure([os.path.join(build, "dravna")], display, env, shown, shot))
                results["floor"].append(
                    measure([os.path.join(build, "bench-startup-floor")], display, env, lambda p: True, shot))
            finally:
                catalogue.close()
                home.close()
    finally:
        display.close()
        if os.path.exists(shot):
            os.remove(shot)

    print(f"median of {runs} runs under Xvfb, 1280x820; load average {load_before} before, {load()} after")
    print(f"{'':8} {'first paint':>12} {'page shown':>11} {'RSS tree':>10} {'PSS tree':>10}")
    medians = {}
    for name, rows in results.items():
        medians[name] = [statistics.median(column) for column in zip(*rows)]
        first, full, rss, pss = medians[name]
        print(f"{name:8} {first:11.2f}s {full:10.2f}s {rss / 1024:8.0f}MiB {pss / 1024:8.0f}MiB")
    ours, floor = medians["dravna"], medians["floor"]
    ratio = [o / f if f else float("inf") for o, f in zip(ours, floor)]
    print(f"{'ratio':8} {ratio[0]:11.2f}x {ratio[1]:10.2f}x {ratio[2]:9.2f}x {ratio[3]:9.2f}x   (goal: at most 1.10x)")


if __name__ == "__main__":
    main()
