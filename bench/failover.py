#!/usr/bin/env python3
"""An install with the main archive CDN hanging against one with it working:
the demo world (build/demo/dravna-demo) with and without --hang-main-cdn,
dravna-call installing the same mod with its dependency chain into a fresh
sandbox home each run. Prints the median of each over the runs, the
difference and the ratio; the goal is a difference of at most the 10 s
connect limit plus 2 s.
    bench/failover.py [build folder] [runs]"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "demo"))
from demo_world import World, deepest_mod, make_sandbox  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
DEMO, CALL = os.path.join(BUILD, "demo", "dravna-demo"), os.path.join(BUILD, "dravna-call")
GAME = "lethal-company"


def calls(home, base, lines):
    """Runs dravna-call with the JSON lines, each after the answer to the one
    before; answers the answers in order."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/.local/share", DRAVNA_API=base + "/api/client",
               DRAVNA_REPO=base)
    proc = subprocess.Popen([CALL], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
    answers = []
    for line in lines:
        proc.stdin.write(json.dumps(line) + "\n")
        proc.stdin.flush()
        for out in proc.stdout:
            msg = json.loads(out)
            if msg.get("id") == line["id"]:
                answers.append(msg)
                break
    proc.stdin.close()
    proc.wait(timeout=600)
    proc.stdout.close()
    return answers


def install_seconds(*world_args):
    with tempfile.TemporaryDirectory(prefix="dravna-bench-failover-") as tmp:
        home = tmp + "/home"
        make_sandbox(DEMO, home)
        world = World(DEMO, *world_args)
        try:
            pkg = deepest_mod(world, world.get("/api/client/mods/" + GAME + ".json"))["pkg"]
            began = time.monotonic()
            answers = calls(home, world.base, [{"id": 1, "call": "Games", "args": []},
                                               {"id": 2, "call": "Install", "args": [GAME, pkg]}])
            took = time.monotonic() - began
            if len(answers) != 2 or answers[1].get("error") is not None:
                raise SystemExit(f"install failed: {answers}")
            return took
        finally:
            world.stop()


def main():
    working = statistics.median(install_seconds() for _ in range(RUNS))
    hanging = statistics.median(install_seconds("--hang-main-cdn") for _ in range(RUNS))
    print(f"install, main CDN working: {working:.2f} s (median of {RUNS})")
    print(f"install, main CDN hanging: {hanging:.2f} s (median of {RUNS})")
    print(f"difference: {hanging - working:.2f} s (goal: at most 12 s)")
    print(f"ratio hanging/working: {hanging / working:.2f}")


if __name__ == "__main__":
    main()
