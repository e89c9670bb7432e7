"""A private X display, a loopback catalogue and the checks the window tests
and the start-up bench share. Everything waits on conditions with a
deadline, never on fixed sleeps."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GAME_ID = "lethal-company"
ACCENT = bytes.fromhex("b8f53d")
BACKGROUND = bytes.fromhex("141415")

GAMES = [
    {
        "id": GAME_ID,
        "name": "Lethal Company",
        "ru": "Летальная компания",
        "blurb": "Кооператив про сбор металлолома на опасных лунах.",
        "mods": 1,
        "steamId": "1966720",
        "steamFolder": "Lethal Company",
        "exe": ["Lethal Company.exe"],
        "loader": "bepinex",
        "supported": True,
    },
    {"id": "repo", "name": "R.E.P.O.", "mods": 0, "supported": False},
]
MODS = [
    {
        "slug": "more-company",
        "name": "MoreCompany",
        "author": "notnotnotswipez",
        "pkg": "notnotnotswipez-MoreCompany",
        "version": "1.11.0",
        "desc": "Больше игроков в одной команде.",
        "lang": "ru",
        "dl": 1000,
        "dlText": "1 тыс.",
        "rarity": "rare",
        "tags": ["игроки"],
        "deps": [],
    }
]


def wait_for(what, condition, timeout):
    """Polls condition until it answers something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    delay = 0.02
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(delay)
        delay = min(delay * 2, 0.25)


class Display:
    """Xvfb on a free display number (Xvfb picks it and reports it). Without
    -noreset the server resets whenever its last client leaves and drops a
    client that connects meanwhile: a screenshot taken while the program
    starts failed with "unable to open X server"."""

    def __init__(self, width=1280, height=820):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        with os.fdopen(read_end) as r:
            number = r.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", path], check=True)
        return path

    def visible_window(self, title):
        r = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
            env={**os.environ, "DISPLAY": self.name},
            capture_output=True,
            text=True,
        )
        return r.stdout.split()[0] if r.returncode == 0 and r.stdout.strip() else None

    def xdotool(self, *args):
        return subprocess.run(
            ["xdotool", *args], env={**os.environ, "DISPLAY": self.name}, capture_output=True, text=True, check=True
        ).stdout

    def unmap(self, window):
        self.xdotool("windowunmap", window)

    def geometry(self, window):
        """{"X", "Y", "WIDTH", "HEIGHT"} of the window, in pixels."""
        fields = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return {k: int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")}

    def drag(self, start, end, steps=10):
        """Presses the first button at start, moves to end in steps, releases."""
        self.xdotool("mousemove", str(start[0]), str(start[1]), "mousedown", "1")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.xdotool("mousemove", str(x), str(y))
        self.xdotool("mouseup", "1")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def pixels(path):
    """The screenshot's raw RGB bytes."""
    return subprocess.run(["convert", path, "rgb:-"], check=True, capture_output=True).stdout


def colour_count(path):
    return int(subprocess.run(["identify", "-format", "%k", path], check=True, capture_output=True, text=True).stdout)


def painted(path):
    """The page has drawn its interface: many colours (text is anti-aliased)
    and the accent of the brand mark, not just the window background."""
    return colour_count(path) > 64 and pixels(path).count(ACCENT) > 50


class Catalogue:
    """The service's documents on 127.0.0.1, remembering every path asked."""

    def __init__(self, hold_mods=None):
        """hold_mods: an Event the mods document waits for before it is answered."""
        self.requests = []
        owner = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                owner.requests.append(self.path)
                if hold_mods and self.path.startswith("/mods/"):
                    hold_mods.wait(120)
                documents = {"/games.json": GAMES, f"/mods/{GAME_ID}.json": MODS, "/config.json": {}}
                if self.path not in documents:
                    self.send_error(404)
                    return
                body = json.dumps(documents[self.path], ensure_ascii=False).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def asked(self, path):
        return path in self.requests

    def close(self):
        self.server.shutdown()


class Home:
    """A throw-away home, data and runtime folder, so nothing of the real
    user is read or written; the last game is preset so the page also asks
    for its mods."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="dravna-shell-")
        self.runtime = os.path.join(self.root, "run")
        os.makedirs(self.runtime, mode=0o700)
        state = os.path.join(self.root, "data", "Dravna", "state.json")
        os.makedirs(os.path.dirname(state))
        with open(state, "w") as f:
            json.dump({"lastGame": GAME_ID}, f)

    def environment(self, display, catalogue, bus=None):
        env = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        env.update(
            HOME=os.path.join(self.root, "home"),
            XDG_DATA_HOME=os.path.join(self.root, "data"),
            XDG_CONFIG_HOME=os.path.join(self.root, "config"),
            XDG_CACHE_HOME=os.path.join(self.root, "cache"),
            XDG_RUNTIME_DIR=self.runtime,
            DISPLAY=display.name,
            DRAVNA_API=catalogue.url,
            NO_AT_BRIDGE="1",
        )
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
        return env

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


class SessionBus:
    """A private D-Bus session bus."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise AssertionError("dbus-daemon did not start")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def process_tree(pid):
    """pid and all its descendants, by the parent links in /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def memory_kib(pid, tree=True):
    """(RSS, PSS) in KiB summed over the process tree (or of pid alone); PSS
    shares the pages that WebKit's processes have in common instead of
    counting them twice."""
    rss = pss = 0
    for p in process_tree(pid) if tree else [pid]:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            continue
    return rss, pss
