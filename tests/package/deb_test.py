#!/usr/bin/env python3
"""The .deb as a player gets it: packaged from the build folder, checked by
lintian, installed with apt-get, its desktop entry validated, the installed
/usr/bin/dravna started under Xvfb against the demo world until its window is
painted, then purged together with anything apt had to bring along, so the
machine is left as it was.

Needs root (or sudo without a password); skipped otherwise, and when a dravna
package is already installed, which belongs to the user and is not ours to
remove. Run by CTest:
    deb_test.py <build folder> <dravna-demo> <artefact folder>"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "shell"))
sys.path.insert(0, os.path.join(ROOT, "tests", "demo"))
from desktop import Display, painted, wait_for  # noqa: E402
from demo_world import World, make_sandbox  # noqa: E402

SKIP = 77
DESKTOP = "/usr/share/applications/app.dravna.client.desktop"
PROGRAM = "/usr/bin/dravna"
ICON_SIZES = ["16x16", "32x32", "48x48", "64x64", "128x128", "256x256", "scalable"]
STARTUP_PATIENCE = 120  # WebKit starts slowly on a loaded 2-core machine
# Lintian errors we keep, each with its reason (also in the package notes).
LINTIAN_KEPT = []


def as_root(*args):
    return list(args) if os.geteuid() == 0 else ["sudo", "-n", *args]


def run(*args, root=False, check=True):
    cmd = as_root(*args) if root else list(args)
    r = subprocess.run(cmd, capture_output=True, text=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    if check and r.returncode != 0:
        raise AssertionError(f"{' '.join(cmd)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r


def installed(package):
    r = run("dpkg-query", "-W", "-f=${Status}", package, check=False)
    return r.returncode == 0 and not r.stdout.endswith(" not-installed")


def apt(*args):
    # Waits for another apt run (scripts/setup) rather than failing at once.
    return run("apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600", *args, root=True)


def skip_reason():
    if not shutil.which("dpkg-deb") or not shutil.which("apt-get"):
        return "no dpkg/apt on this machine"
    if os.geteuid() != 0 and (not shutil.which("sudo") or run("sudo", "-n", "true", check=False).returncode != 0):
        return "installing a package needs root or sudo without a password"
    if installed("dravna"):
        return "a dravna package is already installed here; it is not the test's to remove"
    return None


def check_lintian(deb):
    if not shutil.which("lintian"):
        raise AssertionError("lintian is missing: scripts/setup installs it")
    r = run("lintian", "--fail-on", "error", "--display-info", deb, check=False)
    print("lintian:\n" + (r.stdout.strip() or "(nothing to report)"))
    errors = [line for line in r.stdout.splitlines() if line.startswith("E: ")]
    unexplained = [e for e in errors if not any(f" {tag}" in e for tag in LINTIAN_KEPT)]
    assert not unexplained, "lintian errors:\n" + "\n".join(unexplained)


def extra_packages(deb):
    """What apt would install besides dravna itself (missing dependencies)."""
    r = run("apt-get", "-s", "-q", "install", deb, root=True)
    names = [line.split()[1] for line in r.stdout.splitlines() if line.startswith("Inst ")]
    assert "dravna" in names, r.stdout
    return [n for n in names if n != "dravna"]


def check_installed_files():
    files = run("dpkg-query", "-L", "dravna").stdout.split()
    assert PROGRAM in files and DESKTOP in files, files
    assert "/usr/share/doc/dravna/copyright" in files, files
    for size in ICON_SIZES:
        ext = "svg" if size == "scalable" else "png"
        icon = f"/usr/share/icons/hicolor/{size}/apps/app.dravna.client.{ext}"
        assert icon in files and os.path.isfile(icon), icon
    programs = [f for f in files if f.startswith("/usr/bin/")]
    assert programs == [PROGRAM], f"only the program is installed, not the demo or tests: {programs}"
    missing = [line for line in run("ldd", PROGRAM).stdout.splitlines() if "not found" in line]
    assert not missing, missing
    # Its one hint, two main categories, is what the entry asks for: Game;Utility;.
    r = run("desktop-file-validate", DESKTOP, check=False)
    print("desktop-file-validate:", r.stdout.strip() or "no remarks")
    problems = [line for line in r.stdout.splitlines() if ": error: " in line or ": warning: " in line]
    assert r.returncode == 0 and not problems, f"desktop-file-validate:\n{r.stdout}{r.stderr}"


def desktop_entry(key):
    with open(DESKTOP, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.split("=", 1)[1].strip()
    return None


def check_program_runs(demo, artefacts):
    tmp = tempfile.mkdtemp(prefix="dravna-deb-")
    home = os.path.join(tmp, "home")
    make_sandbox(demo, home)
    world = World(demo)
    display = Display()
    program = None
    try:
        runtime = os.path.join(tmp, "run")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=runtime, DISPLAY=display.name, DRAVNA_API=world.api, DRAVNA_REPO=world.base,
                   WEBKIT_DISABLE_DMABUF_RENDERER="1", NO_AT_BRIDGE="1")
        program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        wait_for("the installed program's window",
                 lambda: display.visible_window("Дравна") or program.poll() is not None, STARTUP_PATIENCE)
        assert program.poll() is None, f"the program ended early: {program.communicate()[0]}"
        shot = os.path.join(artefacts, "deb-installed.png")
        wait_for("the page to be painted", lambda: painted(display.screenshot(shot)), 60)
        # The menu entry finds its running window by this class.
        wm_class = desktop_entry("StartupWMClass")
        window = display.visible_window("Дравна")
        found = display.xdotool("search", "--onlyvisible", "--classname", f"^{wm_class}$").split()
        assert window in found, f"StartupWMClass={wm_class} does not match the window"
        print(f"installed program painted its window ({shot}); StartupWMClass {wm_class} matches it")
    finally:
        if program and program.poll() is None:
            program.terminate()
            program.wait(timeout=30)
        display.close()
        world.stop()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    build, demo, artefacts = sys.argv[1:4]
    reason = skip_reason()
    if reason:
        print("skipped:", reason)
        return SKIP
    os.makedirs(artefacts, exist_ok=True)
    for old in glob.glob(os.path.join(ROOT, "dist", "dravna_*_amd64.deb")):
        os.remove(old)
    deb = run(os.path.join(ROOT, "scripts", "package"), "deb", build).stdout.strip().splitlines()[-1]
    assert os.path.basename(deb).startswith("dravna_") and deb.endswith("_amd64.deb"), deb
    print("package:", deb)
    print(run("dpkg-deb", "--field", deb, "Depends").stdout.strip())
    check_lintian(deb)

    extras = extra_packages(deb)
    try:
        apt("install", "--no-install-recommends", deb)
        check_installed_files()
        check_program_runs(demo, artefacts)
    finally:
        apt("purge", "dravna", *extras)
    assert not installed("dravna"), "dravna is still installed after the purge"
    assert not any(os.path.exists(p) for p in (PROGRAM, DESKTOP, "/usr/share/doc/dravna")), "files left behind"
    print("installed, started and purged again" + (f" (with {', '.join(extras)})" if extras else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
