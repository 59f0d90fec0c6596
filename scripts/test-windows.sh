#!/usr/bin/env bash
# Builds the logic (text/, web/, regex/, app/), the program (quorvel.exe) and their tests as
# Windows programs with Debian's mingw-w64 and runs them with ctest under Wine, on Windows' own
# code pages, WinInet and COM; the window's tests each on a private X desktop. Installs what is
# missing. Arguments go to ctest (for example -R regex).
#
# The program is a 32-bit Windows program, so the tests are built and run as one. A machine
# whose kernel runs no 32-bit code (some virtual machines) still builds them, then runs the
# same tests built for 64-bit Windows under 64-bit Wine, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows

. scripts/windows-build.sh

build=$PWD/build-windows
if /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
    run=$build arch=win32 emulator=/usr/lib/wine/wine server=/usr/lib/wine/wineserver32
    configure_and_build i686 "$build" "$emulator"
else
    echo "This kernel runs no 32-bit programs: building for 32-bit Windows, running the" \
         "tests built for 64-bit Windows." >&2
    configure_and_build i686 "$build" /usr/lib/wine/wine
    run=$build/win64 arch=win64 emulator=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64
    configure_and_build x86_64 "$run" "$emulator"
fi

# A Wine of its own in the build folder, without a display; Chinese system settings, so that
# the system code page (CP_ACP) is 936 as on the machines the program is written for.
export WINEPREFIX=$build/wineprefix-$arch WINEARCH=$arch WINEDEBUG=-all DISPLAY=
export WINELOADER=$emulator WINESERVER=$server WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$emulator" wineboot.exe -i
    "$server" -w
fi

cd "$run"
status=0
ctest --output-on-failure --timeout 300 "$@" || status=$?
"$server" -w
exit $status
