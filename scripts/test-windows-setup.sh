#!/usr/bin/env bash
# Makes the Windows setup program (scripts/package-windows.sh; options go to it, for example
# --program QUORVEL_EXE) and tests it under Wine in a fresh prefix on an X desktop: silent
# install, files, shortcut and uninstall key, the installed program's first window, silent
# uninstall, nothing left (tests/install/windows_setup.py).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows
setup=$(bash scripts/package-windows.sh "$@" | tail -n 1)
version=$(sed -n 's/.*programVersion\[\] = "\(.*\)";/\1/p' build-windows/generated/BuildConstants.h)
nice -n 10 python3 tests/install/windows_setup.py "$setup" "$version" \
    --artifacts build-windows/setup-test
