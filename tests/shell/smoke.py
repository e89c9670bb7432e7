#!/usr/bin/env python3
"""The real program under Xvfb against a loopback catalogue: the window
shows the page centred, the page reaches App, the title bar moves the window
and its edges resize it, a second start hands over and ends, SIGTERM and the
page's close button end the program cleanly; once without a session bus
(socket hand-over) and once with one. A quit while a call still runs hides
the window and ends the program only when the call has ended; a start in
between brings the window back. Last, a crashed web process brings up the
crash dialog and ends the program. On a 1366 x 768 screen the window fits
the screen. Run by CTest:
    smoke.py <path of dravna> <artefact folder>"""

import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import GAME_ID, Catalogue, Display, Home, SessionBus, painted, process_tree, wait_for  # noqa: E402

STARTUP_PATIENCE = 120  # a loaded 2-core machine starts WebKit slowly
SOCKET = "app.dravna.client.socket"


def start(program, env, *args):
    return subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def check_no_display(program, home, catalogue, display):
    env = home.environment(display, catalogue)
    del env["DISPLAY"]
    r = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    # A failed start is a failure for whatever started the program too.
    assert r.returncode == 1, f"status {r.returncode} without a display"
    lines = r.stderr.splitlines()
    assert len(lines) == 1 and lines[0].startswith("Error: "), f"expected one Error line, got {r.stderr!r}"
    print("no display:", lines[0])


def check_window_moves(display):
    """The page's title bar moves the window; its edge resizes it, down to
    the minimum size only."""
    window = display.visible_window("Дравна")
    g = display.geometry(window)
    assert (g["WIDTH"], g["HEIGHT"]) == (1280, 820), f"window opened at {g}"
    assert (g["X"], g["Y"]) == ((1600 - 1280) // 2, (1000 - 820) // 2), f"window not centred: {g}"
    display.drag((g["X"] + 400, g["Y"] + 20), (g["X"] + 300, g["Y"] + 70))
    wait_for("the window to follow the title bar",
             lambda: (lambda n: (n["X"], n["Y"]) == (g["X"] - 100, g["Y"] + 50))(display.geometry(window)), 20)
    g = display.geometry(window)
    display.drag((g["X"] + g["WIDTH"] - 2, g["Y"] + 300), (g["X"] + g["WIDTH"] - 602, g["Y"] + 300))
    wait_for("the right edge to resize down to 960 px", lambda: display.geometry(window)["WIDTH"] == 960, 20)
    g = display.geometry(window)
    display.drag((g["X"] + 500, g["Y"] + g["HEIGHT"] - 2), (g["X"] + 500, g["Y"] + g["HEIGHT"] - 302))
    wait_for("the bottom edge to resize down to 600 px", lambda: display.geometry(window)["HEIGHT"] == 600, 20)
    print("window moved by its title bar and resized from its edges down to 960 x 600")


def check_run(program, display, artefacts, bus=None):
    mode = "dbus" if bus else "socket"
    catalogue, home = Catalogue(), Home()
    first = None
    try:
        env = home.environment(display, catalogue, bus.address if bus else None)
        if not bus:
            check_no_display(program, home, catalogue, display)
        first = start(program, env)
        wait_for("the page to ask for games.json", lambda: catalogue.asked("/games.json") or first.poll() is not None,
                 STARTUP_PATIENCE)
        assert first.poll() is None, f"program ended early: {first.communicate()}"
        wait_for("the page to ask for the last game's mods", lambda: catalogue.asked(f"/mods/{GAME_ID}.json"), 60)
        wait_for("the window to be shown", lambda: display.visible_window("Дравна"), 60)
        shot = os.path.join(artefacts, f"shell-smoke-{mode}.png")
        wait_for("the page to be painted", lambda: painted(display.screenshot(shot)), 60)
        print(f"{mode}: window painted, screenshot {shot}")
        if not bus:
            check_window_moves(display)

        if not bus:
            wait_for("the instance socket", lambda: os.path.exists(os.path.join(home.runtime, SOCKET)), 10)
        # Hidden behind the program's back, the window must come back when the
        # second start reaches the running instance.
        window = display.visible_window("Дравна")
        display.unmap(window)
        wait_for("the window to be hidden", lambda: not display.visible_window("Дравна"), 10)
        began = time.monotonic()
        second = start(program, env, "--from-test", "второй запуск")
        out, err = second.communicate(timeout=30)
        took = time.monotonic() - began
        assert second.returncode == 0, f"second start ended with {second.returncode}: {err}"
        assert not err.strip(), f"second start wrote {err!r}"
        assert took < 15, f"second start took {took:.1f} s"
        assert first.poll() is None, "the first instance ended when the second started"
        wait_for("the running window to be shown again", lambda: display.visible_window("Дравна"), 30)
        print(f"{mode}: second start handed over and ended in {took:.2f} s")

        if bus:
            # The page's close button calls Quit.
            click_close(display)
            how = "the close button"
        else:
            first.send_signal(signal.SIGTERM)
            how = "SIGTERM"
        out, err = first.communicate(timeout=60)
        assert first.returncode == 0, f"status {first.returncode} after {how}: {err}"
        assert "Error:" not in err, f"wrote {err!r}"
        assert not os.path.exists(os.path.join(home.runtime, SOCKET)), "socket left behind"
        print(f"{mode}: {how} ended the program with status 0")
    finally:
        if first and first.poll() is None:
            first.kill()
            first.wait()
        catalogue.close()
        home.close()


def click_close(display):
    g = display.geometry(display.visible_window("Дравна"))
    display.xdotool("mousemove", str(g["X"] + g["WIDTH"] - 23), str(g["Y"] + 22), "click", "1")


def check_quit_while_a_call_runs(program, display):
    """The page's Mods call is held by the service: the close button hides the
    window at once, the process waits for the call, a second start shows the
    window again and calls the quit off; closed once more, the program ends
    with status 0 as soon as the call has ended."""
    hold = threading.Event()
    catalogue, home = Catalogue(hold_mods=hold), Home()
    first = None
    try:
        first = start(program, home.environment(display, catalogue))
        wait_for("the page to ask for the mods", lambda: catalogue.asked(f"/mods/{GAME_ID}.json"), STARTUP_PATIENCE)
        wait_for("the window to be shown", lambda: display.visible_window("Дравна"), 60)
        click_close(display)
        wait_for("the window to be hidden", lambda: not display.visible_window("Дравна"), 20)
        time.sleep(1)
        assert first.poll() is None, "the program ended while a call still ran"

        second = start(program, home.environment(display, catalogue))
        out, err = second.communicate(timeout=30)
        assert second.returncode == 0, f"second start ended with {second.returncode}: {err}"
        wait_for("the window to be shown again", lambda: display.visible_window("Дравна"), 30)
        time.sleep(1)
        assert first.poll() is None, "the program ended although it was shown again"

        click_close(display)
        wait_for("the window to be hidden again", lambda: not display.visible_window("Дравна"), 20)
        assert first.poll() is None, "the program ended while a call still ran"
        hold.set()
        out, err = first.communicate(timeout=60)
        assert first.returncode == 0, f"status {first.returncode} after the call ended: {err}"
        assert "Error:" not in err, f"wrote {err!r}"
        print("quit while a call runs: window hidden, shown again by a second start, program ended after the call")
    finally:
        hold.set()
        if first and first.poll() is None:
            first.kill()
            first.wait()
        catalogue.close()
        home.close()


def check_web_process_crash(program, display):
    """A web process that dies while the program runs: a dialog, then the
    program ends with status -1 and removes its socket."""
    catalogue, home = Catalogue(), Home()
    program_process = None
    try:
        program_process = start(program, home.environment(display, catalogue))
        wait_for("the window to be shown", lambda: display.visible_window("Дравна"), STARTUP_PATIENCE)
        # Before the first paint a dying web process is a failed start, not a crash.
        shot = os.path.join(home.runtime, "crash-before.png")
        wait_for("the page to be painted", lambda: painted(display.screenshot(shot)), 60)
        web = [p for p in process_tree(program_process.pid) if read_comm(p).startswith("WebKitWebProces")]
        assert web, "no WebKitWebProcess under the program"
        os.kill(web[0], signal.SIGKILL)
        dialog = wait_for("the crash dialog", lambda: display.visible_window("Ошибка"), 30)
        g = display.geometry(dialog)
        # Its one button fills the bottom of the dialog.
        display.xdotool("mousemove", str(g["X"] + g["WIDTH"] // 2), str(g["Y"] + g["HEIGHT"] - 12), "click", "1")
        out, err = program_process.communicate(timeout=60)
        assert program_process.returncode == 255, f"status {program_process.returncode} after the crash: {err}"
        assert not os.path.exists(os.path.join(home.runtime, SOCKET)), "socket left behind"
        print("web process crash: dialog shown, program ended with status -1")
    finally:
        if program_process and program_process.poll() is None:
            program_process.kill()
            program_process.wait()
        catalogue.close()
        home.close()


def check_small_screen(program):
    """On a 1366 x 768 laptop screen the window is shrunk to the screen's
    height, not placed with its title bar above it."""
    display, catalogue, home = Display(1366, 768), Catalogue(), Home()
    process = None
    try:
        process = start(program, home.environment(display, catalogue))
        wait_for("the window to be shown on the small screen",
                 lambda: display.visible_window("Дравна") or process.poll() is not None, STARTUP_PATIENCE)
        assert process.poll() is None, f"program ended early: {process.communicate()}"
        g = display.geometry(display.visible_window("Дравна"))
        assert (g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]) == ((1366 - 1280) // 2, 0, 1280, 768), f"opened at {g}"
        print("1366 x 768: window fits the screen at", g)
    finally:
        if process and process.poll() is None:
            process.terminate()
            process.wait(timeout=60)
        catalogue.close()
        home.close()
        display.close()


def read_comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read()
    except OSError:
        return ""


def main():
    program, artefacts = sys.argv[1], sys.argv[2]
    os.makedirs(artefacts, exist_ok=True)
    # Larger than the window, so it can move and sits centred with room around it.
    display = Display(1600, 1000)
    try:
        check_run(program, display, artefacts)
        bus = SessionBus()
        try:
            check_run(program, display, artefacts, bus)
        finally:
            bus.close()
        check_quit_while_a_call_runs(program, display)
        check_web_process_crash(program, display)
    finally:
        display.close()
    check_small_screen(program)
    print("shell smoke test passed")


if __name__ == "__main__":
    main()
