"""Windows programs under Wine on a private X desktop: Xvfb with openbox (the end-to-end tests'
Desktop), in a Wine prefix with Chinese system settings (code page 936), so that windows and
message boxes are real X windows found by their titles.

As a command: wine_desktop.py --prefix FOLDER --wine WINE --arch win32|win64 PROGRAM
[ARGUMENT...] runs the program on such a desktop and ends with its exit code."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "e2e"))
from desktop import Desktop  # noqa: E402


class WineDesktop:
    """A started Desktop and the environment that runs Wine programs on it."""

    def __init__(self, workdir, prefix, wine, arch):
        self.desktop = Desktop(workdir)
        self.arch = arch
        self.prefix = os.path.abspath(prefix)
        self.wine = wine
        self.wineserver = os.environ.get("WINESERVER") or os.path.join(
            os.path.dirname(wine), "wineserver")
        self.env = {}

    def start(self):
        self.desktop.start()
        self.env = dict(os.environ, **self.desktop.env)
        self.env.update(WINEPREFIX=self.prefix, WINEARCH=self.arch, WINELOADER=self.wine,
                        WINESERVER=self.wineserver, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LANG="zh_CN.UTF-8",
                        LC_ALL="zh_CN.UTF-8",
                        # Where the desktop's browser records the addresses it was given, as
                        # Wine's drive Z: shows the Linux file.
                        QUORVEL_BROWSER_RECORD="Z:" + self.desktop.browser_record.replace("/", "\\"))
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            subprocess.run([self.wine, "wineboot.exe", "-i"], env=self.env, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run([self.wineserver, "-w"], env=self.env, timeout=300)
        return self

    def stop(self):
        # Whatever the programs left running in this prefix, then the desktop.
        if self.env:
            subprocess.run([self.wineserver, "-k"], env=self.env, timeout=60,
                           stderr=subprocess.DEVNULL)
            subprocess.run([self.wineserver, "-w"], env=self.env, timeout=60)
        self.desktop.stop()

    def start_program(self, program, *arguments, **options):
        return subprocess.Popen([self.wine, program, *arguments], env=self.env,
                                stdin=subprocess.DEVNULL, **options)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--arch", required=True, choices=["win32", "win64"])
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="quorvel-wine-") as workdir:
        wine = WineDesktop(workdir, options.prefix, options.wine, options.arch).start()
        try:
            return wine.start_program(options.program, *options.arguments).wait(timeout=600)
        finally:
            wine.stop()


if __name__ == "__main__":
    sys.exit(main())
