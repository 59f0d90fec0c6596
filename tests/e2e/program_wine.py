"""The Windows program under Wine, driven like program.Program on the same desktop, in a fresh
Wine prefix with Chinese system settings (the window tests' WineDesktop), and read by a small
Windows helper, window_reader.exe, from inside the same Wine: Wine's child controls are no X
windows and its message boxes are not on the accessibility bus."""

import json
import ntpath
import os
import subprocess
import sys

from desktop import FAKE_BROWSER, wait_for
from program import BAR_LABEL, MAIN_TITLE, Program

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform",
                                "window", "win32"))
from wine_desktop import WineDesktop  # noqa: E402,F401 - run.py starts it

WINE_LOADER = "/usr/lib/wine/wine"
WINE_SERVER = "/usr/lib/wine/wineserver32"
PLAY_TEXT = "迷你播放"

# The identifiers MessageBox gives its buttons: IDOK, IDYES, IDNO.
BUTTON_IDS = {"ok": 1, "yes": 6, "no": 7}


def wine_missing():
    """Why 32-bit Wine cannot run here, or None."""
    for tool in (WINE_LOADER, WINE_SERVER):
        if not os.access(tool, os.X_OK):
            return f"{tool} is not installed"
    try:
        subprocess.run([WINE_SERVER, "--version"], capture_output=True, check=True, timeout=30)
    except (OSError, subprocess.SubprocessError):
        return "this kernel runs no 32-bit programs"
    return None


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


class WineMessageBox:
    def __init__(self, program, window, handle, texts, buttons):
        self.program = program
        self.window = window
        self.handle = handle
        self.texts = texts
        self.buttons = buttons

    def press(self, which="ok"):
        for button in self.buttons:
            if button["id"] == BUTTON_IDS[which]:
                self.program.desktop.activate(self.window)
                self.program.click(button["rect"])
                return
        raise AssertionError(f"no {which} button among {[b['text'] for b in self.buttons]}")


class WineProgram(Program):
    """The program on a started WineDesktop; `reader` is window_reader.exe."""

    def __init__(self, wine, path, workdir, reader):
        super().__init__(wine.desktop, path, workdir)
        self.wine = wine
        self.reader_path = reader
        self.reader = None
        # Message boxes by their X window, so that a box left out by X window is left out here.
        self.box_handles = {}

    def start(self):
        # Windows' ShellExecute hands web addresses to xdg-open: here a stand-in that records
        # them where the desktop's default browser does.
        folder = os.path.join(self.workdir, "wine-bin")
        os.makedirs(folder, exist_ok=True)
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as out:
            out.write(FAKE_BROWSER.format(record=self.desktop.browser_record))
        os.chmod(opener, 0o755)
        self.wine.env["PATH"] = folder + os.pathsep + self.wine.env.get("PATH", "/usr/bin:/bin")
        self.stdout = open(os.path.join(self.workdir, "program.out"), "wb")
        self.stderr = open(os.path.join(self.workdir, "program.err"), "wb")
        # A Windows path (C:\...) names a program installed in the prefix: started as Windows
        # would start it, from there.
        path = self.path if ntpath.splitdrive(self.path)[0] else os.path.abspath(self.path)
        self.process = self.wine.start_program(path, stdout=self.stdout, stderr=self.stderr,
                                               cwd=self.workdir)
        self.reader = subprocess.Popen([self.wine.wine, os.path.abspath(self.reader_path)],
                                       env=self.wine.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       cwd=self.workdir)
        return self

    def stop(self):
        if self.reader:
            self.reader.stdin.close()
            try:
                self.reader.wait(10)
            except subprocess.TimeoutExpired:
                self.reader.kill()
                self.reader.wait()
        super().stop()

    # --- reading and clicking ------------------------------------------------------------

    def windows(self, title):
        """The visible top-level windows titled `title`, as the reader describes them."""
        self.reader.stdin.write(title.encode("utf-8") + b"\n")
        self.reader.stdin.flush()
        line = self.reader.stdout.readline()
        if not line:
            raise AssertionError("the window reader ended")
        return json.loads(line)

    def control(self, kind, text=None):
        """The main window's first child of class `kind` (reading `text` if given), or None."""
        for window in self.windows(MAIN_TITLE):
            for child in window["children"]:
                if child["class"].lower() == kind.lower() and text in (None, child["text"]):
                    return child
        return None

    def click(self, rect):
        x, y = centre(rect)
        self.desktop.xdotool("mousemove", str(x), str(y), "click", "1")

    # --- the main window -----------------------------------------------------------------

    def bar_showing(self):
        label = self.control("Static", BAR_LABEL)
        return label is not None and label["visible"]

    def hotkey_focus(self):
        # Wine delivers WM_HOTKEY only while one of its own windows has the focus.
        self.desktop.activate(self.main_window())

    def edit_text(self):
        edit = self.control("Edit")
        return edit["text"] if edit else None

    def clear_edit_box(self):
        self.click(wait_for("the edit box", lambda: self.control("Edit"))["rect"])
        # Ctrl+A selects everything only in the newer edit boxes; End, Shift+Home in all.
        self.desktop.key("End", "shift+Home", "BackSpace")

    def click_play(self):
        self.click(self.control("Button", PLAY_TEXT)["rect"])

    # --- message boxes -------------------------------------------------------------------

    def message_box(self, title, timeout=20, exclude=()):
        windows = wait_for(f"a message box titled {title}",
                           lambda: [w for w in self.desktop.windows_named(title)
                                    if w not in exclude], timeout)
        left_out = {self.box_handles.get(w) for w in exclude}

        def read():
            for box in self.windows(title):
                statics = [c["text"] for c in box["children"]
                           if c["class"].lower() == "static" and c["text"]]
                buttons = [c for c in box["children"]
                           if c["class"].lower() == "button" and c["visible"]]
                if box["handle"] not in left_out and statics and buttons:
                    return box["handle"], statics, buttons
            return None

        handle, texts, buttons = wait_for(f"the text of the box titled {title}", read, timeout)
        self.box_handles[windows[0]] = handle
        return WineMessageBox(self, windows[0], handle, texts, buttons)
