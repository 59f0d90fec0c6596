#!/usr/bin/env bash
# The request bounds on Windows under 32-bit Wine: how long a hostile body takes to fail and
# what the process holds meanwhile (benchmarks/RequestBoundsWindows.cpp, one run per row, on
# the logic's libraries as scripts/test-windows.sh builds them in build-windows/). ROWS="..."
# runs only the rows named.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/windows-build.sh
build=$PWD/build-windows
configure_and_build i686 "$build" /usr/lib/wine/wine quorvel_web quorvel_test_server >/dev/null
program=$build/benchmarks/request_bounds_windows.exe
mkdir -p "$(dirname "$program")"
# <chrono> spells "µs", which GBK lacks; the program holds no texts of ours.
nice -n 10 i686-w64-mingw32-g++-posix -std=c++20 -O2 -fexec-charset=UTF-8 -DNOMINMAX \
    -DWIN32_LEAN_AND_MEAN -I. -I"$build" benchmarks/RequestBoundsWindows.cpp -o "$program" \
    "$build"/web/libquorvel_web.a "$build"/text/libquorvel_text.a \
    "$build"/platform/http/libquorvel_http.a "$build"/platform/codepage/libquorvel_codepage.a \
    "$build"/platform/memory/libquorvel_memory.a "$build"/tests/support/libquorvel_test_server.a \
    "$build"/tests/support/libquorvel_test_wait.a "$build"/tests/support/libquorvel_test_services.a \
    -lwininet -lws2_32 -lpsapi -static

export WINEPREFIX=$build/wineprefix-win32 WINEARCH=win32 WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || { /usr/lib/wine/wine wineboot.exe -i; /usr/lib/wine/wineserver32 -w; }
for row in ${ROWS:-one-byte-page 1GiB endless byte-a-second-test-bounds byte-per-200ms-test-bounds \
    byte-a-second}; do
    nice -n 10 /usr/lib/wine/wine "$program" "$row"
done
/usr/lib/wine/wineserver32 -k
