"""quorvel.exe itself under Wine on a private X desktop, observed from outside as a person
sees it: offline only the box titled "无网络：", ended by Enter with exit code 0; online (the
probe answered by a loopback proxy) the window "Quorvel" on top, ended by Esc with exit code 0.

Usage: program_smoke.py --prefix FOLDER --wine WINE --arch win32|win64 PROGRAM"""

import argparse
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import WineDesktop  # noqa: E402
from desktop import wait_for  # noqa: E402
from fixture_server import FixtureServer  # noqa: E402

OPTIONS = None
OFFLINE_TITLE = "无网络："
PROBE_HOST = "www.baidu.com"


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.TemporaryDirectory(prefix="quorvel-program-")
        self.wine = WineDesktop(self.workdir.name, OPTIONS.prefix, OPTIONS.wine,
                                OPTIONS.arch).start()
        self.addCleanup(self.workdir.cleanup)
        self.addCleanup(self.wine.stop)
        # A new user: no settings from an earlier run.
        self.wine.env["APPDATA"] = "C:\\users\\quorvel-test-" + str(os.getpid())

    def start(self, **environment):
        self.wine.env.update(environment)
        self.program = self.wine.start_program(OPTIONS.program)
        self.addCleanup(self.program.kill)

    def activate(self, title):
        """Gives the keyboard to the window titled `title` once it shows; Wine may replace a
        new window's X window while it settles, so the window is looked up afresh each time."""
        def activated():
            for window in self.wine.desktop.windows_named(title):
                self.wine.desktop.xdotool("windowactivate", str(window), check=False)
                if self.wine.desktop.xdotool("getactivewindow", check=False).strip() == str(window):
                    return window
            return None
        return wait_for(f"the window {title} to take the keyboard", activated, timeout=120)

    def exit_code(self):
        return self.program.wait(timeout=60)

    def test_offline_only_the_box_then_enter_ends_with_zero(self):
        # Nothing answers the probe: no proxy, and no names resolve in the test's network.
        self.start(http_proxy="http://127.0.0.1:9")
        self.activate(OFFLINE_TITLE)
        self.assertEqual(self.wine.desktop.windows_named("Quorvel"), [])
        self.wine.desktop.key("Return")
        self.assertEqual(self.exit_code(), 0)

    def test_online_the_window_stays_on_top_and_escape_ends_with_zero(self):
        server = FixtureServer({}, port=0).start()
        self.addCleanup(server.stop)
        port = server.httpd.server_address[1]
        # WinInet's preset proxy: every request, the probe's too, reaches the loopback server.
        self.start(http_proxy=f"http://127.0.0.1:{port}")
        window = wait_for("the main window", lambda: self.wine.desktop.windows_named("Quorvel"),
                          timeout=120)[0]
        self.assertTrue(server.seen(host=PROBE_HOST), "the probe did not go out")
        wait_for("the window to stay on top", lambda: self.wine.desktop.is_above(window))
        self.assertEqual(self.wine.desktop.windows_named(OFFLINE_TITLE), [])
        self.activate("Quorvel")
        self.wine.desktop.key("Escape")
        self.assertEqual(self.exit_code(), 0)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--arch", required=True, choices=["win32", "win64"])
    parser.add_argument("program")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
