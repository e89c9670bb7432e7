#!/usr/bin/env python3
"""End to end: the real dravna window under Xvfb, driven through
WebKitWebDriver against the demo world, along the road of one install, with
an update the world publishes while the program runs.
Screenshots of every step go to the artefacts folder.

usage: road_of_one_install_test.py DRAVNA DRAVNA_DEMO ARTIFACTS_DIR
"""
import base64
import json
import os
import re
import socket
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "shell"), os.path.join(HERE, "..", "demo"), HERE]

from demo_world import LOADER, World, deepest_mod, dependency_closure, make_sandbox  # noqa: E402
from desktop import Display, wait_for  # noqa: E402
from webdriver import Driver  # noqa: E402

DRAVNA, DEMO, ARTIFACTS = sys.argv[1], sys.argv[2], sys.argv[3]
WAIT = 60  # seconds for anything the page should show on a loaded machine

# Every text the page's toasts show, recorded as it changes, so a progress
# bar that lives only a second is still seen.
WATCH_TOASTS = """
window.__toasts = [];
new MutationObserver(() => {
  for (const t of document.querySelectorAll('.toast')) {
    const text = t.textContent;
    if (window.__toasts[window.__toasts.length - 1] !== text) window.__toasts.push(text);
  }
}).observe(document.body, {subtree: true, childList: true, characterData: true});
"""

FIND = """
const [css, text] = arguments;
for (const e of document.querySelectorAll(css))
  if (text === null || e.textContent.includes(text)) return e;
return null;
"""

# The first button inside the card of the named mod (or anywhere, for null)
# whose visible text, title or accessible name holds the text.
FIND_ACTION = """
const [name, text] = arguments;
let root = document;
if (name !== null) {
  root = [...document.querySelectorAll('.card')].find(c => c.querySelector('.card-name').textContent === name);
  if (!root) return null;
}
for (const b of root.querySelectorAll('button'))
  if ([b.textContent, b.title, b.getAttribute('aria-label')].some(t => t && t.includes(text))) return b;
return null;
"""

# A default browser of the sandbox that only writes down what it was asked to open.
RECORDER_DESKTOP = """[Desktop Entry]
Type=Application
Name=Recorder
Exec={script} %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
"""


def install_recorder(home):
    script = os.path.join(home, "bin", "record-url")
    os.makedirs(os.path.dirname(script), exist_ok=True)
    with open(script, "w") as f:
        f.write('#!/bin/sh\necho "$1" >> "$HOME/opened.txt"\n')
    os.chmod(script, 0o755)
    apps = os.path.join(home, ".local", "share", "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "dravna-recorder.desktop"), "w") as f:
        f.write(RECORDER_DESKTOP.format(script=script))
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    with open(os.path.join(home, ".config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=dravna-recorder.desktop\n"
                "x-scheme-handler/http=dravna-recorder.desktop\n")


def share_code(game_id, names):
    """A mod list code as Дравна makes it: DRV1- and the deflated JSON, base64url without padding."""
    packed = zlib.compress(json.dumps([game_id, *names]).encode())
    return "DRV1-" + base64.urlsafe_b64encode(packed).decode().rstrip("=")


# Pastes text into a field as the player's paste would: the value, then an input event.
PASTE = """
const [el, text] = arguments;
el.value = text;
el.dispatchEvent(new Event('input', {bubbles: true}));
"""


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def loader_enabled(folder):
    m = re.search(r"^enabled\s*=\s*(\w+)", read(os.path.join(folder, "doorstop_config.ini")), re.M)
    return m and m.group(1)


class RoadOfOneInstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="dravna-e2e-")
        cls.home = os.path.join(cls.tmp.name, "home")
        cls.folders = make_sandbox(DEMO, cls.home)
        install_recorder(cls.home)
        # Slow archives, so the progress bar stays long enough to be seen.
        cls.world = World(DEMO, "--offer", "--throttle-ms", "60")
        cls.display = Display()
        cls.session = cls.driver = None
        cls.start(os.path.join(cls.home, ".local", "share"))

    @classmethod
    def start(cls, data_home, base=None):
        """The program afresh, with a single-instance folder of its own."""
        base = base or cls.world.base
        cls.stop_program()
        env = dict(os.environ, DISPLAY=cls.display.name, HOME=cls.home, XDG_DATA_HOME=data_home,
                   XDG_CONFIG_HOME=os.path.join(cls.home, ".config"),
                   XDG_RUNTIME_DIR=tempfile.mkdtemp(dir=cls.tmp.name),
                   DRAVNA_API=base + "/api/client", DRAVNA_REPO=base,
                   DRAVNA_AUTOMATION="1", WEBKIT_DISABLE_DMABUF_RENDERER="1")
        cls.driver = Driver(env, wait_for)
        cls.session = cls.driver.session(DRAVNA)

    @classmethod
    def stop_program(cls):
        if cls.session:
            cls.session.quit()
        if cls.driver:
            cls.driver.close()
        cls.session = cls.driver = None

    @classmethod
    def tearDownClass(cls):
        cls.stop_program()
        cls.display.close()
        if cls.world.running():
            cls.world.stop()
        if getattr(cls, "reserved", None):
            cls.reserved.close()
        cls.tmp.cleanup()

    # Page helpers.
    def js(self, script, *args):
        return self.session.js(script, *args)

    def find(self, css, text=None):
        return self.js(FIND, css, text)

    def wait(self, what, condition, timeout=WAIT):
        try:
            return wait_for(what, condition, timeout)
        except AssertionError:
            self.display.screenshot(os.path.join(ARTIFACTS, "failed.png"))
            raise

    def click(self, css, text=None):
        self.session.click(self.wait(f"{css} «{text}»", lambda: self.find(css, text)))

    def wait_toast(self, text):
        self.wait(f"a message «{text}»", lambda: self.js("return window.__toasts.some(t => t.includes(arguments[0]))", text))

    def shot(self, name):
        self.session.screenshot(os.path.join(ARTIFACTS, name + ".png"))

    def decline_offer_if_shown(self, done):
        """An offer shown before an install is declined, as in the first install."""
        def offer_or_done():
            return self.find(".offer") or done()
        if self.wait("the offer or the install", offer_or_done) is not True and self.find(".offer"):
            self.click(".tick")
            self.wait("the tick off", lambda: self.find(".tick:not(.on)"))
            self.click(".offer-row button")

    def focus_away_and_back(self):
        """The window loses the keyboard focus and gets it back, as after a look at another program."""
        window = self.wait("the window", lambda: self.display.visible_window("Дравна"))
        root = self.display.xdotool("search", "--maxdepth", "0", "--name", "").split()[0]
        self.display.xdotool("windowfocus", "--sync", root)
        self.display.xdotool("windowfocus", "--sync", window)

    def manifest(self, gid):
        path = os.path.join(self.folders[gid], "BepInEx", "dravna.json")
        return json.loads(read(path))["packages"] if os.path.exists(path) else {}

    def open_card(self, name):
        card = self.wait(f"the card of {name}", lambda: self.js(
            "for (const c of document.querySelectorAll('.card'))"
            " if (c.querySelector('.card-name').textContent === arguments[0]) return c.querySelector('.card-open');"
            " return null;", name))
        self.session.click(card)
        self.wait(f"the details of {name}", lambda: self.find(f'.details[aria-label="{name}"]'))

    def select_game(self, title):
        self.click(f'button.game[title="{title}"]')
        self.wait(f"the page of {title}", lambda: self.js(
            "const h = document.querySelector('.hero-title'); return h && h.textContent === arguments[0]"
            " && document.querySelectorAll('.card').length > 0;", title))

    def pick_folder(self, folder, dialog_title):
        """Answers the GTK folder chooser by typing the path into its location bar."""
        def dialog():
            r = self.display.xdotool("search", "--onlyvisible", "--name", dialog_title).split()
            return r[0] if r else None

        def found():
            return self.find(".hero button.pill", "Играть")

        window = self.wait("the folder chooser", dialog)
        self.display.xdotool("windowfocus", "--sync", window)
        # The chooser opens on "Recent", where a typed location is not taken; home first.
        self.display.xdotool("key", "--clearmodifiers", "alt+Home")
        for _ in range(3):
            self.display.xdotool("key", "--clearmodifiers", "ctrl+l")
            self.display.xdotool("type", "--delay", "5", folder)
            # Delete drops the completion the location bar may have offered.
            self.display.xdotool("key", "Delete", "Return")
            try:
                return wait_for("the picked folder", found, 15)
            except AssertionError:
                if not dialog():
                    raise
        self.fail("the folder chooser did not take the typed folder")

    # The road, step by step; each step starts where the previous one ended.
    def test_01_start_shows_the_catalogue(self):
        self.wait("the game list", lambda: self.js("return document.querySelectorAll('button.game').length") == 9)
        names = self.js("return [...document.querySelectorAll('button.game')].map(b => b.title)")
        self.assertEqual(names[:3], ["Lethal Company", "Valheim", "Content Warning"])  # on this computer
        self.wait("mod cards", lambda: self.js("return document.querySelectorAll('.card').length") > 10)
        self.js(WATCH_TOASTS)
        self.shot("01-start")

    def test_02_install_a_mod_with_its_dependencies(self):
        gid = "lethal-company"
        self.select_game("Lethal Company")
        mods = self.world.get(f"/api/client/mods/{gid}.json")
        mod = deepest_mod(self.world, mods)
        expected = dependency_closure(self.world, mod["pkg"])
        self.open_card(mod["name"])
        self.shot("02-details")

        self.click(".d-main")
        self.wait("the offer", lambda: self.find(".offer"))
        self.assertTrue(self.find(".tick.on"), "the tick is on when the offer opens")
        self.shot("03-offer")
        self.click(".tick")
        self.wait("the tick off", lambda: self.find(".tick:not(.on)"))
        self.click(".offer-row button")

        deps = len(expected) - 1
        done = f"{mod['name']} установлен вместе с {deps} {'зависимостью' if deps % 10 == 1 and deps % 100 != 11 else 'зависимостями'}"
        # The bar may be gone before a slow machine looks; the toast log still holds it.
        if self.wait("the progress bar or the end", lambda: self.find(".toast .p-track") or self.find(".toast", done)):
            self.shot("04-progress")
        self.wait_toast(done)
        self.shot("05-installed")
        self.assertTrue(self.js("return window.__toasts.some(t => t.startsWith('Скачиваю BepInExPack'))"))

        folder = self.folders[gid]
        manifest = self.manifest(gid)
        self.assertEqual(sorted(manifest), sorted(expected))
        self.assertTrue(manifest[mod["pkg"]]["explicit"])
        for rel in ["winhttp.dll", "BepInEx/core/BepInEx.dll"] + manifest[mod["pkg"]]["files"]:
            self.assertTrue(os.path.isfile(os.path.join(folder, rel)), rel)
        self.assertEqual(loader_enabled(folder), "true")
        self.assertFalse(os.path.exists(os.path.join(self.home, "opened.txt")), "an unticked offer opens nothing")
        type(self).mod, type(self).expected = mod, expected

    def test_03_installed_tab_lists_it(self):
        self.click(".details .x")
        self.click(".tab", "Установлено")
        self.wait("the installed mod", lambda: self.js(
            "return [...document.querySelectorAll('.card-name')].some(n => n.textContent === arguments[0])", self.mod["name"]))
        self.shot("06-installed-tab")

    def test_04_switch_mods_off_and_on(self):
        folder = self.folders["lethal-company"]
        for state, label in [("false", "Моды выключены"), ("true", "Моды включены")]:
            self.click(".pill.switch")
            self.wait(f"enabled={state} on disk", lambda: loader_enabled(folder) == state)
            self.wait(label, lambda: self.find(".pill.switch", label))
            self.shot(f"07-mods-{'off' if state == 'false' else 'on'}")

    def test_05_update_a_release_published_while_running(self):
        gid, pkg = "lethal-company", self.mod["pkg"]
        latest = self.world.publish(pkg)["latest"]["version_number"]
        # The page asks for updates when a game page opens.
        self.select_game("Valheim")
        self.select_game("Lethal Company")
        self.click(".tab", "Установлено")
        self.wait("the updates line", lambda: self.js(
            "return document.body.textContent.includes('Доступны обновления: 1')"))
        self.wait("«Обновить всё»", lambda: self.js(FIND_ACTION, None, "Обновить всё"))
        action = self.wait("«Обновить» on the card", lambda: self.js(FIND_ACTION, self.mod["name"], "Обновить"))
        label = self.js("const b = arguments[0]; return [b.textContent, b.title, b.getAttribute('aria-label')].join(' ')",
                        action)
        self.assertIn(latest, label, "the action names the new version")
        self.shot("08-update-offered")

        # The card may sit below the fold or under a toast, as a player would scroll to it.
        self.js("arguments[0].scrollIntoView({block: 'center'})", action)
        self.session.click(action)
        # An offer shown before the install is declined, as in the first install.
        def offer_or_done():
            return self.find(".offer") or self.manifest(gid)[pkg]["version"] == latest
        if self.wait("the offer or the update", offer_or_done) is not True and self.find(".offer"):
            self.click(".tick")
            self.wait("the tick off", lambda: self.find(".tick:not(.on)"))
            self.click(".offer-row button")
        self.wait_toast(f"{self.mod['name']} обновлён до {latest}")
        self.wait("the new version on disk", lambda: self.manifest(gid)[pkg]["version"] == latest)
        self.wait("«Обновить» gone", lambda: not self.js(FIND_ACTION, self.mod["name"], "Обновить"))
        self.wait("the updates line gone", lambda: not self.js(
            "return document.body.textContent.includes('Доступны обновления')"))
        self.shot("09-updated")
        entry = self.manifest(gid)[pkg]
        self.assertTrue(entry["explicit"])
        for rel in entry["files"]:
            self.assertTrue(os.path.isfile(os.path.join(self.folders[gid], rel)), rel)
        self.assertFalse(os.path.exists(os.path.join(self.home, "opened.txt")), "a declined offer opens nothing")

    def test_05b_an_update_published_while_open_is_seen_after_a_focus_change(self):
        pkg = self.mod["pkg"]
        latest = self.world.publish(pkg)["latest"]["version_number"]
        self.assertFalse(self.js("return document.body.textContent.includes('Доступны обновления')"))
        # No game switch this time: the player only comes back to the window.
        self.focus_away_and_back()
        self.wait("the update seen after the focus change", lambda: self.js(
            "return document.body.textContent.includes('Доступны обновления: 1')"))
        action = self.wait("«Обновить» on the card", lambda: self.js(FIND_ACTION, self.mod["name"], "Обновить"))
        label = self.js("const b = arguments[0]; return [b.textContent, b.title, b.getAttribute('aria-label')].join(' ')",
                        action)
        self.assertIn(latest, label, "the action names the new version")
        self.shot("09b-update-after-focus")

    def test_06_uninstall(self):
        self.open_card(self.mod["name"])
        self.click(".d-actions button.ghost")
        self.wait_toast(f"{self.mod['name']} удалён")
        # Uninstall takes the mod only; the page then offers the libraries
        # nothing needs any more, everything but the loader.
        self.wait("the removal offer", lambda: self.find(".dlg", "Убрать лишние библиотеки?"))
        self.shot("10-uninstalled")
        manifest = self.manifest("lethal-company")
        self.assertNotIn(self.mod["pkg"], manifest)
        self.assertEqual(sorted(manifest), sorted(set(self.expected) - {self.mod["pkg"]}))
        self.assertFalse(os.path.exists(os.path.join(self.folders["lethal-company"], "BepInEx", "plugins", self.mod["pkg"])))
        self.click(".dlg button", "Удалить")
        self.wait("the libraries removed", lambda: sorted(self.manifest("lethal-company")) == [LOADER])
        self.wait("the offer closed", lambda: not self.find(".dlg"))
        self.click(".details .x")

    def test_06b_a_code_with_an_unknown_mod_installs_the_rest(self):
        gid = "lethal-company"
        here = self.world.get(f"/api/client/mods/{gid}.json")
        ours = {m["pkg"].lower() for m in here}

        def smallest(mods):
            return min((m for m in mods if not m["lib"]), key=lambda m: len(dependency_closure(self.world, m["pkg"])))

        known = smallest(here)
        stranger = smallest([m for m in self.world.get("/api/client/mods/valheim.json") if m["pkg"].lower() not in ours])
        missing = "Nobody-NoSuchMod"
        # As a friend sends it in a chat: a sentence before it, a full stop after it.
        text = f"Держи мой список: {share_code(gid, [known['pkg'], missing, stranger['pkg']])}."
        # «Установить по коду» is on the catalogue tab too.
        self.click(".tab", "Каталог")
        self.click(".tools button", "Установить по коду")
        field = self.wait("the code field", lambda: self.find(".code-dlg textarea"))
        self.js(PASTE, field, text)
        rows = self.wait("the list of the code", lambda: self.js(
            "const r = [...document.querySelectorAll('.code-dlg .code-list li')].map(li => li.textContent);"
            " return r.length === 3 ? r : null;"))
        self.assertNotIn("нет в каталоге этой игры", rows[0])
        self.assertIn("нет в каталоге этой игры", rows[1])
        self.assertIn("нет в каталоге этой игры", rows[2])
        self.shot("10b-code-with-an-unknown-mod")

        self.click(".code-dlg button.pill.light", "Установить всё")
        self.decline_offer_if_shown(lambda: stranger["pkg"] in self.manifest(gid))
        self.wait_toast(f"Установлено 2 мода. Не удалось установить {missing}: такого мода нет в репозитории")
        manifest = self.manifest(gid)
        self.assertIn(known["pkg"], manifest)
        self.assertIn(stranger["pkg"], manifest)
        self.assertNotIn(missing, manifest)

        # Another game's mod has no card in this catalogue: a plain one on «Установлено» removes it.
        self.click(".tab", "Установлено")
        name = stranger["pkg"].split("-", 1)[1]
        self.wait("the plain card", lambda: self.find(".card.plain", name))
        self.shot("10c-plain-card")
        # The error message of the install lies over the card's button until it goes, as for a player.
        self.wait("the message gone", lambda: not self.find(".toast.msg"))
        self.click(".card.plain button", "Удалить")
        self.wait_toast(f"{name} удалён")
        self.wait("the stranger removed", lambda: stranger["pkg"] not in self.manifest(gid))
        # The libraries only it needed are offered for removal; they stay here.
        own = set(dependency_closure(self.world, stranger["pkg"])) - set(dependency_closure(self.world, known["pkg"]))
        if own - {stranger["pkg"], LOADER}:
            self.wait("the removal offer", lambda: self.find(".dlg", "Убрать лишние библиотеки?"))
            self.click(".dlg button", "Отмена")
        self.wait("no dialog", lambda: not self.find(".dlg"))

    def test_07_pick_the_folder_of_a_game_steam_does_not_have(self):
        self.select_game("Risk of Rain 2")
        self.click(".hero button.pill", "Указать папку")
        self.shot("11-folder-chooser")
        self.pick_folder(self.folders["risk-of-rain-2"], "Risk of Rain 2")
        self.wait("the game found", lambda: self.find('button.game[title="Risk of Rain 2"] .game-dot'))
        self.shot("12-folder-picked")

    def test_08_accepted_offer_falls_back_to_the_download_page(self):
        self.click(".card .get")
        self.wait("the offer", lambda: self.find(".offer"))
        self.assertTrue(self.find(".tick.on"), "the tick is on again")
        self.click(".offer-row button")
        self.wait_toast("установлен вместе с")
        # The demo world has no https, so the installer's download fails and
        # the link goes to the default browser, here the recorder.
        self.wait_toast("Открылась страница загрузки Яндекс Браузера")
        self.shot("13-offer-fallback")
        opened = os.path.join(self.home, "opened.txt")
        self.wait("the link opened", lambda: os.path.exists(opened) and read(opened).strip())
        self.assertEqual(read(opened).split(), [self.world.base.replace("http:", "https:") + "/yandex/Yandex.exe"])
        self.assertIn(LOADER, self.manifest("risk-of-rain-2"))

    def test_09_error_screen_without_the_world_and_no_cache(self):
        self.world.stop()
        # A port bound but never listening refuses every connection, and no
        # other server can take it over, as the stopped world's port could be.
        type(self).reserved = socket.socket()
        self.reserved.bind(("127.0.0.1", 0))
        self.start(tempfile.mkdtemp(dir=self.tmp.name), "http://127.0.0.1:%d" % self.reserved.getsockname()[1])
        self.wait("the error screen", lambda: self.find(".screen .error-text", "Нет связи с dravna.ru"))
        self.shot("14-error-screen")

    def test_10_cached_catalogue_after_a_restart(self):
        self.start(os.path.join(self.home, ".local", "share"))
        self.wait("the cached game list", lambda: self.js("return document.querySelectorAll('button.game').length") == 9)
        self.wait("cached mod cards", lambda: self.js("return document.querySelectorAll('.card').length") > 10)
        self.assertIsNone(self.find(".screen"))
        self.shot("15-cached-catalogue")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2, failfast=True)
