#!/usr/bin/env python3
"""The demo world through the headless harness: the catalogue, the games found
in the sandbox home, an install with its whole dependency chain into a sandbox
game folder, a newer release published while the program runs and the
update it brings, a picked folder, an uninstall, and the cached catalogue once the
world is gone.

usage: demo_world_test.py DRAVNA_DEMO DRAVNA_CALL
"""
import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request

from demo_world import LOADER, TIMEOUT, World, dependency_closure, deepest_mod, make_sandbox, without_version

DEMO, CALL = sys.argv[1], sys.argv[2]


class Harness:
    """build/dravna-call against the world, in the sandbox home."""

    def __init__(self, home, base):
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/.local/share",
                   DRAVNA_API=base + "/api/client", DRAVNA_REPO=base)
        self.proc = subprocess.Popen([CALL], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.lines = queue.Queue()
        self.events = []
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(json.loads(line))

    def send(self, obj):
        self.proc.stdin.write(json.dumps(obj, ensure_ascii=False) + "\n")
        self.proc.stdin.flush()

    def call(self, name, *args):
        """Answers (result, error) of one call; events that come meanwhile are kept."""
        self.next_id += 1
        self.send({"id": self.next_id, "call": name, "args": list(args)})
        while True:
            msg = self.lines.get(timeout=TIMEOUT)
            if msg.get("id") == self.next_id:
                return msg.get("result"), msg.get("error")
            if "event" in msg:
                self.events.append(msg)

    def ok(self, name, *args):
        result, error = self.call(name, *args)
        if error is not None:
            raise AssertionError(f"{name}{args}: {error}")
        return result

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=TIMEOUT)
        self.proc.stdout.close()


class DemoWorldTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="dravna-demo-test-")
        cls.home = cls.tmp.name + "/home"
        cls.folders = make_sandbox(DEMO, cls.home)
        cls.world = World(DEMO)
        cls.app = Harness(cls.home, cls.world.base)
        cls.games = cls.app.ok("Games")

    @classmethod
    def tearDownClass(cls):
        cls.app.close()
        if cls.world.running():
            cls.world.stop()
        cls.tmp.cleanup()

    def game(self, gid):
        return next(g for g in self.games if g["id"] == gid)

    def test_1_catalogue_lists_games_supported_first_and_their_mods(self):
        supported = [g["supported"] for g in self.games]
        self.assertEqual(len(self.games), 9)
        self.assertEqual(supported, sorted(supported, reverse=True))
        self.assertGreaterEqual(supported.count(False), 2)
        total = 0
        for g in self.games:
            mods = self.app.ok("Mods", g["id"]) or []
            self.assertEqual(len(mods), g["mods"], g["id"])
            total += len(mods)
            for m in mods:
                if m["pkg"] != LOADER:
                    self.assertTrue(any(d.startswith(LOADER + "-") for d in m["deps"]), m["pkg"])
            if g["supported"]:
                self.assertTrue(any(m["lib"] for m in mods), g["id"])
                self.assertTrue({m["rarity"] for m in mods} >= {"legendary", "epic", "rare", "common"}, g["id"])
        self.assertGreaterEqual(total, 150)

    def user_reg(self):
        path = os.path.join(self.folders["lethal-company"], "..", "..", "compatdata", "1966720", "pfx", "user.reg")
        with open(path, encoding="utf-8") as f:
            return f.read()

    def test_2_steam_finds_the_steam_games_only(self):
        found = set(self.app.ok("FoundGames"))
        self.assertEqual(found, {"lethal-company", "valheim", "content-warning"})
        state = self.app.ok("GameState", "valheim")
        self.assertEqual(os.path.realpath(state["path"]), os.path.realpath(self.folders["valheim"]))
        self.assertFalse(state["bepinex"])
        # Proton has made a prefix only for Lethal Company; without BepInEx it is left alone.
        self.assertEqual(state["proton"], "first-run")
        self.assertEqual(self.app.ok("GameState", "lethal-company")["proton"], "")
        self.assertNotIn('"winhttp"', self.user_reg())

    def test_3_install_brings_the_whole_chain_into_the_game_folder(self):
        mods = self.app.ok("Mods", "lethal-company")
        mod = deepest_mod(self.world, mods)
        expected = dependency_closure(self.world, mod["pkg"])
        self.assertGreaterEqual(len(expected), 3)

        installed = self.app.ok("Install", "lethal-company", mod["pkg"])
        self.assertEqual(sorted(installed), sorted(expected))
        for i, name in enumerate(installed):  # every package after all it needs
            for dep in expected[name]["latest"]["dependencies"]:
                self.assertIn(without_version(dep), installed[:i], name)
        progress = [e["data"] for e in self.app.events if e["event"] == "progress"]
        self.assertEqual((progress[-1]["text"], progress[-1]["share"]), ("Готово", 1))

        folder = self.folders["lethal-company"]
        for rel in ["winhttp.dll", "BepInEx/core/BepInEx.dll", "BepInEx/config/BepInEx.cfg"]:
            self.assertTrue(os.path.isfile(os.path.join(folder, rel)), rel)
        with open(os.path.join(folder, "doorstop_config.ini"), encoding="utf-8") as f:
            self.assertIn("enabled=true", f.read())

        with open(os.path.join(folder, "BepInEx", "dravna.json"), encoding="utf-8") as f:
            manifest = json.load(f)["packages"]
        self.assertEqual(sorted(manifest), sorted(expected))
        for name, entry in manifest.items():
            self.assertEqual(entry["version"], expected[name]["latest"]["version_number"], name)
            self.assertEqual(entry["explicit"], name == mod["pkg"], name)
            for rel in entry["files"]:
                self.assertTrue(os.path.isfile(os.path.join(folder, rel)), rel)
            if name != LOADER:  # every mod of the world ships an assembly of its own
                self.assertTrue(any(r.startswith("BepInEx/") and r.endswith(".dll") for r in entry["files"]), name)

        state = self.app.ok("GameState", "lethal-company")
        self.assertTrue(state["bepinex"] and state["modsEnabled"])
        self.assertEqual(state["proton"], "ready")
        self.assertIn('\n"winhttp"="native,builtin"\n', self.user_reg())
        self.assertEqual(state["installed"][mod["pkg"]], mod["version"])

        self.update_while_running(mod)
        self.assertIsNone(self.app.ok("Uninstall", "lethal-company", mod["pkg"]))
        with open(os.path.join(folder, "BepInEx", "dravna.json"), encoding="utf-8") as f:
            left = json.load(f)["packages"]
        self.assertEqual(sorted(left), sorted(set(expected) - {mod["pkg"]}))
        self.assertFalse(os.path.exists(os.path.join(folder, "BepInEx", "plugins", mod["pkg"])))

    def update_while_running(self, mod):
        """The world publishes a newer release of the installed mod; Updates tells, Install brings it."""
        gid, pkg = "lethal-company", mod["pkg"]
        self.assertEqual(self.app.ok("Updates", gid), [])
        old_url = self.world.record(pkg)["latest"]["download_url"]
        record = self.world.publish(pkg)
        latest = record["latest"]["version_number"]
        self.assertNotEqual(latest, mod["version"])
        self.assertEqual(self.world.record(pkg), record)
        self.assertEqual(latest.rsplit(".", 1)[0], mod["version"].rsplit(".", 1)[0])
        listed = next(m for m in self.app.ok("Mods", gid) if m["pkg"] == pkg)
        self.assertEqual((listed["version"], listed["updated"]), (latest, record["date_updated"]))
        self.assertEqual(self.world.archive_status(old_url), 200)  # the older release stays
        with self.assertRaises(urllib.error.HTTPError) as refused:
            self.world.publish("Nobody-Nothing")
        self.assertEqual(refused.exception.code, 404)

        self.assertEqual(self.app.ok("Updates", gid),
                         [{"name": pkg, "installed": mod["version"], "latest": latest, "explicit": True}])
        self.assertEqual(self.app.ok("Install", gid, pkg), [pkg])
        with open(os.path.join(self.folders[gid], "BepInEx", "dravna.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["packages"][pkg]["version"], latest)
        self.assertEqual(self.app.ok("Updates", gid), [])
        mod["version"] = latest

    def test_4_a_game_outside_steam_is_found_by_picking_its_folder(self):
        self.assertEqual(self.app.ok("GameState", "risk-of-rain-2")["found"], False)
        self.app.send({"id": 0, "shell": "folder", "answer": self.folders["risk-of-rain-2"]})
        self.assertEqual(self.app.ok("ChooseFolder", "risk-of-rain-2"), self.folders["risk-of-rain-2"])
        state = self.app.ok("GameState", "risk-of-rain-2")
        self.assertTrue(state["found"] and state["manual"])
        _, error = self.app.call("Install", "repo", LOADER)
        self.assertEqual(error, "не нашёл R.E.P.O. на компьютере — укажите папку игры вручную")

    def test_5_without_the_world_the_cached_catalogue_is_used(self):
        self.world.stop()
        app = Harness(self.home, self.world.base)
        try:
            self.assertEqual(app.ok("Games"), self.games)
            self.assertTrue(app.ok("Mods", "lethal-company"))
            _, error = app.call("Mods", "no-such-game")
            self.assertTrue(error.startswith("нет связи с "), error)
        finally:
            app.close()


class HangingMainCdnTest(unittest.TestCase):
    """--hang-main-cdn: the main CDN takes connections and never answers; the
    install goes through the mirror, says so under the bar, and the mirror is
    remembered for the next run."""

    def test_install_goes_through_the_mirror(self):
        with tempfile.TemporaryDirectory(prefix="dravna-demo-cdn-") as tmp:
            home = tmp + "/home"
            folders = make_sandbox(DEMO, home)
            world = World(DEMO, "--hang-main-cdn")
            app = Harness(home, world.base)
            try:
                app.ok("Games")
                mods = app.ok("Mods", "lethal-company")
                mod = deepest_mod(world, mods)
                installed = app.ok("Install", "lethal-company", mod["pkg"])
                self.assertEqual(sorted(installed), sorted(dependency_closure(world, mod["pkg"])))
                texts = [e["data"]["text"] for e in app.events if e["event"] == "progress"]
                self.assertIn("Основной сервер не отвечает — качаю с зеркала…", texts)
                self.assertTrue(os.path.isfile(os.path.join(folders["lethal-company"], "winhttp.dll")))
                with open(home + "/.local/share/Dravna/state.json", encoding="utf-8") as f:
                    self.assertTrue(json.load(f)["lastCdn"].startswith("mirror.localhost:"))
            finally:
                app.close()
                world.stop()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
