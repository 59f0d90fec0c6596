#!/usr/bin/env bash
# Makes the Windows setup program (scripts/package-windows.sh; options go to it, for example
# --program QUORVEL_EXE) and tests it under Wine in a fresh prefix: silent install, files,
# shortcut and uninstall key, the installed program through the end-to-end start group in the
# local internet (root; without root only its first window), silent uninstall, nothing left
# (tests/install/windows_setup.py).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows
setup=$(bash scripts/package-windows.sh "$@" | tail -n 1)
release="build-windows-release"
constant() { sed -n "s/.*$1\[\] = \"\(.*\)\";/\1/p" "$release/generated/BuildConstants.h"; }

# The window reader of the end-to-end tests under Wine, from the test build.
. scripts/windows-build.sh
configure_and_build i686 "$PWD/build-windows" /usr/lib/wine/wine e2e_window_reader
nice -n 10 python3 tests/install/windows_setup.py "$setup" "$(constant programVersion)" \
    --window-reader build-windows/tests/e2e/win32/window_reader.exe \
    --version-page "$(constant versionPageAddress)" --artifacts "$release/setup-test"
