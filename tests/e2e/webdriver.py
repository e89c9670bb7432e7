"""A small W3C WebDriver client over urllib for WebKitWebDriver driving the
real program: the driver starts the program itself, with the driver's own
environment."""
import base64
import json
import os
import socket
import subprocess
import threading
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# WebKitGTK takes a screenshot after the next frame it presents; an idle page
# on a busy machine may never present one, and the screenshot then waits
# forever. Toggling an invisible outline makes the page paint a frame.
REPAINT = "const s = document.body.style; s.outline = s.outline ? '' : '1px solid transparent';"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(AssertionError):
    pass


class Driver:
    """WebKitWebDriver on a free port with the given environment."""

    def __init__(self, env, wait_for):
        self.port = free_port()
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("WebKitWebDriver", self._ready, 60)

    def _ready(self):
        try:
            return self.request("GET", "/status").get("ready")
        except (OSError, WebDriverError):
            return False

    def request(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.load(r)["value"]
        except urllib.error.HTTPError as e:
            raise WebDriverError(f"{method} {path}: {e.read().decode(errors='replace')}") from None

    def session(self, binary):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        return Session(self, self.request("POST", "/session", caps)["sessionId"])

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


class Session:
    def __init__(self, driver, sid):
        self.driver, self.sid = driver, sid

    def call(self, method, path, body=None):
        return self.driver.request(method, f"/session/{self.sid}{path}", body)

    def js(self, script, *args):
        """Runs a function body in the page; DOM nodes come back as element references."""
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def click(self, element):
        self.call("POST", f"/element/{element[ELEMENT]}/click", {})

    def screenshot(self, path):
        answer = {}

        def take():
            try:
                answer["png"] = self.call("GET", "/screenshot")
            except (OSError, WebDriverError) as e:
                answer["error"] = e

        taker = threading.Thread(target=take, daemon=True)
        taker.start()
        while taker.join(0.5) or taker.is_alive():
            self.js(REPAINT)
        self.js("document.body.style.outline = '';")
        if "error" in answer:
            raise answer["error"]
        png = base64.b64decode(answer["png"])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)

    def quit(self):
        try:
            self.call("DELETE", "")
        except (OSError, WebDriverError):
            pass  # the program may already be gone
