"""The Windows setup program as a user meets it, under Wine in a fresh prefix on an X desktop:
a silent install puts the program, its licence and the uninstaller in Program Files, the
shortcut in the Start menu and the uninstaller's key in the registry; the installed program
walks through the end-to-end start group in the local internet (run.py start, root only:
without root it only has to show its first window); a silent uninstall leaves none of it.

Usage: windows_setup.py SETUP_EXE VERSION --window-reader EXE [--version-page URL]
                        [--artifacts DIR]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e")
sys.path.insert(0, E2E)
from desktop import Desktop, wait_for  # noqa: E402

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
INSTALL_DIR = r"C:\Program Files\Quorvel"
# What the program shows first: its window, or the box when the computer is offline.
FIRST_TITLES = ("Quorvel", "无网络：")


class Wine:
    def __init__(self, prefix, desktop_env):
        self.env = dict(desktop_env, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
                        WINELOADER="/usr/lib/wine/wine", WINESERVER="/usr/lib/wine/wineserver32",
                        # No Mono, no Gecko to offer, and no menu entries on the host.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                        LANG="zh_CN.UTF-8", LC_ALL="zh_CN.UTF-8")
        self.drive_c = os.path.join(prefix, "drive_c")

    def run(self, *args, timeout=300):
        return subprocess.run(["/usr/lib/wine/wine", *args], env=self.env, capture_output=True,
                              timeout=timeout)

    def start(self, *args):
        return subprocess.Popen(["/usr/lib/wine/wine", *args], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop_server(self):
        subprocess.run(["/usr/lib/wine/wineserver32", "-k"], env=self.env, timeout=60)
        subprocess.run(["/usr/lib/wine/wineserver32", "-w"], env=self.env, timeout=60)

    def unix_path(self, windows_path):
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))

    def registry_values(self, key):
        """The key's values by name, or None when the key does not exist."""
        result = self.run("reg", "query", key, timeout=60)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values


def start_menu_shortcuts(wine):
    found = []
    for folder, _, files in os.walk(wine.drive_c):
        if os.path.basename(folder) == "Programs" and "Start Menu" in folder:
            found += [os.path.join(folder, f) for f in files if f.lower().startswith("quorvel")]
    return found


def start_group(prefix, options, artifacts):
    """Runs the end-to-end start group against the installed program in `prefix`, on run.py's
    own desktop and in its local internet; returns run.py's exit code (77: skipped)."""
    command = ["/usr/bin/python3", os.path.join(E2E, "run.py"), "start", "--wine",
               "--wine-prefix", prefix, "--program", INSTALL_DIR + r"\quorvel.exe",
               "--window-reader", options.window_reader, "--version-page=" + options.version_page,
               "--artifacts", artifacts]
    # In a process group of its own, so that a run cut short takes its desktop and Wine along.
    process = subprocess.Popen(command, start_new_session=True)
    try:
        return process.wait(timeout=600)
    except subprocess.TimeoutExpired:
        print("the start group did not end within 600 s", flush=True)
        return 1
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait()


def first_window(wine, desktop, check, artifacts):
    """Outside the local internet: the installed program shows its window, or its box when the
    computer is offline."""
    program = wine.start(INSTALL_DIR + r"\quorvel.exe")
    try:
        shown = wait_for("the program's window or its offline box",
                         lambda: [t for t in FIRST_TITLES if desktop.windows_named(t)],
                         timeout=60)
        check(True, f"the installed program shows {shown[0]!r}")
        if artifacts:
            desktop.screenshot(os.path.join(artifacts, "installed-program.png"))
    except AssertionError as error:
        check(False, str(error))
    program.terminate()
    program.wait(30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("setup")
    parser.add_argument("version")
    parser.add_argument("--window-reader", required=True,
                        help="the end-to-end tests' window_reader.exe")
    parser.add_argument("--version-page", default="",
                        help="the version page the program was built with")
    parser.add_argument("--artifacts")
    options = parser.parse_args()
    setup = os.path.abspath(options.setup)
    options.window_reader = os.path.abspath(options.window_reader)
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            failures.append(what)

    workdir = tempfile.mkdtemp(prefix="quorvel-setup-")
    prefix = os.path.join(workdir, "wineprefix")
    artifacts = options.artifacts and os.path.abspath(options.artifacts)
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)
    desktop = wine = None
    try:
        desktop = Desktop(workdir).start()
        wine = Wine(prefix, desktop.env)
        result = wine.run("wineboot.exe", "-i")
        check(result.returncode == 0, "a fresh Wine prefix")

        result = wine.run(setup, "/S")
        check(result.returncode == 0, f"silent install exits 0 (got {result.returncode})")
        installed = [os.path.join(wine.unix_path(INSTALL_DIR), name)
                     for name in ("quorvel.exe", "LICENSE.txt", "uninstall.exe")]
        for path in installed:
            check(os.path.isfile(path), f"installed {os.path.basename(path)}")
        check(start_menu_shortcuts(wine) != [], "a Start-menu shortcut")

        values = wine.registry_values(UNINSTALL_KEY) or {}
        uninstaller = INSTALL_DIR + r"\uninstall.exe"
        expected = {
            "DisplayName": "Quorvel",
            "DisplayVersion": options.version,
            "Publisher": "The Quorvel developers",
            "UninstallString": f'"{uninstaller}"',
            "QuietUninstallString": f'"{uninstaller}" /S',
            "DisplayIcon": INSTALL_DIR + r"\quorvel.exe,0",
            "NoModify": "0x1",
            "NoRepair": "0x1",
        }
        for name, value in expected.items():
            check(values.get(name) == value, f"{name} is {value!r} (got {values.get(name)!r})")
        size = values.get("EstimatedSize", "0x0")
        check(int(size, 16) > 0, f"EstimatedSize in KiB ({size})")

        # run.py brings its own desktop: one X server at a time, and a Wine session keeps the
        # display it started with, so both end here.
        wine.stop_server()
        desktop.stop()
        print("the installed program's start group (run.py start):", flush=True)
        code = start_group(prefix, options,
                           os.path.join(artifacts or workdir, "start-group"))
        skipped = code == 77
        if skipped:
            print("the start group was skipped (why: above): the installed program only has to "
                  "show its first window", flush=True)
        else:
            check(code == 0, f"the installed program passes the start group (exit {code})")

        desktop = Desktop(workdir).start()
        wine = Wine(prefix, desktop.env)
        if skipped:
            first_window(wine, desktop, check, artifacts)
        wine.stop_server()

        # The uninstaller copies itself away and runs from there: its work ends after it exits.
        result = wine.run(uninstaller, "/S")
        check(result.returncode == 0, f"silent uninstall exits 0 (got {result.returncode})")
        install_dir = wine.unix_path(INSTALL_DIR)
        try:
            wait_for("the program files to go",
                     lambda: not os.path.exists(install_dir) and not start_menu_shortcuts(wine),
                     timeout=60)
            check(True, "no program file and no shortcut left")
        except AssertionError as error:
            left = [os.path.join(f, n) for f, _, ns in os.walk(install_dir) for n in ns]
            check(False, f"{error}: {left + start_menu_shortcuts(wine)}")
        check(wine.registry_values(UNINSTALL_KEY) is None, "the uninstall key is gone")
    finally:
        if wine is not None:
            wine.stop_server()
        if desktop is not None:
            desktop.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    if failures:
        print("FAILED: " + "; ".join(failures))
    else:
        print("setup program: all checks passed"
              + (" (the start group was skipped)" if skipped else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
