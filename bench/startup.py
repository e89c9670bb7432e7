#!/usr/bin/env python3
"""Start-up cost of the window under Xvfb: time from start to the first
painted page and the memory of the whole process tree (program plus WebKit's
processes) once the catalogue shows, against the floor, a minimal WebKitGTK
window with a static page (bench-startup-floor), and ours over the floor's.
The load average is printed: on a busy machine the ratios mean little. The
PSS of each kind of process (the program, WebKit's web and network
processes) follows, to show where the difference lies.
    bench/startup.py [build folder] [runs]
Paint is seen by polling screenshots, so times are exact to about one
screenshot (~0.1 s)."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "shell"))
from desktop import (  # noqa: E402
    GAME_ID, Catalogue, Display, Home, colour_count, memory_kib, painted, process_tree, wait_for)

PATIENCE = 120


KINDS = {"WebKitWebProces": "web", "WebKitNetworkPr": "network"}


def pss_by_kind(pid):
    """PSS KiB of the program itself and of each kind of WebKit process: where the difference lies."""
    kinds = {}
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                kind = "program" if p == pid else KINDS.get(f.read().strip(), "other")
        except OSError:
            continue
        kinds[kind] = kinds.get(kind, 0) + memory_kib(p, tree=False)[1]
    return kinds


def measure(command, display, env, shown, shot):
    """(seconds to the first paint, seconds to the full page, RSS KiB, PSS KiB,
    PSS KiB by kind of process)."""
    began = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("a first paint", lambda: colour_count(display.screenshot(shot)) > 16, PATIENCE)
        first = time.monotonic() - began
        wait_for("the full page", lambda: shown(display.screenshot(shot)), PATIENCE)
        full = time.monotonic() - began
        rss, pss = memory_kib(process.pid)
        return first, full, rss, pss, pss_by_kind(process.pid)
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
        medians[name] = [statistics.median(column) for column in list(zip(*rows))[:4]]
        first, full, rss, pss = medians[name]
        print(f"{name:8} {first:11.2f}s {full:10.2f}s {rss / 1024:8.0f}MiB {pss / 1024:8.0f}MiB")
    ours, floor = medians["dravna"], medians["floor"]
    ratio = [o / f if f else float("inf") for o, f in zip(ours, floor)]
    print(f"{'ratio':8} {ratio[0]:11.2f}x {ratio[1]:10.2f}x {ratio[2]:9.2f}x {ratio[3]:9.2f}x   (goal: at most 1.10x)")
    # PSS shares a library's pages among every process on the machine that maps
    # it, so other WebKit programs running at the time lower both columns.
    for kind in ("program", "web", "network"):
        mine, floors = ([row[4].get(kind, 0) for row in results[n]] for n in ("dravna", "floor"))
        print(f"PSS {kind:8} {statistics.median(mine) / 1024:6.0f}MiB ours {statistics.median(floors) / 1024:6.0f}MiB floor")


if __name__ == "__main__":
    main()
