"""The program's version marker and connectivity address as a build has them unless told
otherwise, read from the top CMakeLists.txt, where they are chosen, so that the tests and
tools written in Python never spell them again."""

import os
import re

_TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")


def _read():
    with open(_TOP, encoding="utf-8") as top:
        text = top.read()
    version = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", text)
    probe = re.search(r'set\(QUORVEL_ONLINE_PROBE\s+"([^"]*)"', text)
    if not version or not probe:
        raise RuntimeError(f"{_TOP} no longer sets the version or QUORVEL_ONLINE_PROBE")
    return version.group(1), probe.group(1)


_VERSION, ONLINE_PROBE = _read()
# The version without its points, as the version page publishes it ("4106" for 4.1.0.6).
VERSION_MARKER = _VERSION.replace(".", "")
# A version newer than the program's, for a page that offers an update.
NEWER_VERSION_MARKER = str(int(VERSION_MARKER) + 1)
