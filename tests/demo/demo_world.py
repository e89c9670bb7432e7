"""The demo world for tests: its sandbox home, the running world on a free
loopback port, and what its package repository says about dependencies."""
import json
import re
import subprocess
import urllib.error
import urllib.request

LOADER = "BepInEx-BepInExPack"
TIMEOUT = 120  # seconds for one answer on a loaded machine


def make_sandbox(demo, home):
    """Makes the sandbox home; answers {game id: folder or ""}."""
    out = subprocess.run([demo, "--sandbox", home], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


class World:
    """The demo world on a free loopback port, until stop()."""

    def __init__(self, demo, *args):
        self.proc = subprocess.Popen([demo, *args], stdout=subprocess.PIPE, text=True)
        self.base = self.proc.stdout.readline().strip()
        if not self.base.startswith("http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("the demo world did not start")

    @property
    def api(self):
        return self.base + "/api/client"

    def get(self, path):
        with urllib.request.urlopen(self.base + path, timeout=TIMEOUT) as r:
            return json.load(r)

    def record(self, full_name):
        ns, _, name = full_name.partition("-")
        return self.get(f"/api/experimental/package/{ns}/{name}/")

    def publish(self, full_name):
        """A newer release of the package, published as its author would; answers its record."""
        ns, _, name = full_name.partition("-")
        req = urllib.request.Request(f"{self.base}/demo/publish/{ns}/{name}/", method="POST")
        with urllib.request.urlopen(req, timeout=TIMEOUT) as r:
            return json.load(r)

    def archive_status(self, url):
        """The status of an archive's download address, its redirect followed by
        hand: the CDNs are *.localhost names, which libcurl resolves by itself
        and Python's resolver may not."""
        class NoRedirect(urllib.request.HTTPRedirectHandler):
            def redirect_request(self, *args):
                return None

        try:
            urllib.request.build_opener(NoRedirect).open(url, timeout=TIMEOUT)
            raise AssertionError("the download address did not redirect")
        except urllib.error.HTTPError as e:
            if e.code != 302:
                raise
            target = re.sub(r"^http://[a-z0-9.-]+\.localhost:", "http://127.0.0.1:", e.headers["Location"])
        with urllib.request.urlopen(target, timeout=TIMEOUT) as r:
            return r.status

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        if self.running():
            self.proc.terminate()
        self.proc.wait(timeout=TIMEOUT)
        self.proc.stdout.close()


def without_version(dep):
    return dep.rsplit("-", 1)[0]


def dependency_closure(world, pkg):
    """{full name: record} of pkg and everything it needs, as the repository says."""
    records, todo = {}, [pkg]
    while todo:
        name = todo.pop()
        if name.lower() in records:
            continue
        rec = world.record(name)
        records[name.lower()] = rec
        todo += [without_version(d) for d in rec["latest"]["dependencies"]]
    return {r["full_name"]: r for r in records.values()}


def deepest_mod(world, mods):
    """The mod (not a library) with the longest dependency chain: it exercises resolution best."""
    def depth(pkg):
        deps = world.record(pkg)["latest"]["dependencies"]
        return 1 + max((depth(without_version(d)) for d in deps), default=0)

    return max((m for m in mods if not m["lib"]), key=lambda m: depth(m["pkg"]))
