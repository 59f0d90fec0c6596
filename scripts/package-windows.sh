#!/usr/bin/env bash
# Makes the Windows setup program dist/quorvel-VERSION-win32-setup.exe with NSIS: quorvel.exe
# as users get it, optimised and without the tests, built in build-windows-release/ with the
# test builds' toolchain and settings otherwise (or the one given), its licence, a Start-menu
# shortcut and an uninstaller registered with Windows. The version is the build's.
#
# Usage: scripts/package-windows.sh [--program QUORVEL_EXE] [--out DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

program= out=$PWD/dist
while [ $# -gt 0 ]; do
    case $1 in
    --program) program=$(realpath "$2"); shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: $0 [--program QUORVEL_EXE] [--out DIR]" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh --windows
. scripts/windows-build.sh
build=$PWD/build-windows-release
configure_release "$build" # the version is the build's, also for a program given
if [ -z "$program" ]; then
    nice -n 10 cmake --build "$build" -j 2 --target quorvel
    program=$build/quorvel.exe
fi

version=$(sed -n 's/.*programVersion\[\] = "\(.*\)";/\1/p' "$build/generated/BuildConstants.h")
[ -n "$version" ] || { echo "no programVersion in $build/generated/BuildConstants.h" >&2; exit 1; }
mkdir -p "$out"
setup=$out/quorvel-$version-win32-setup.exe
makensis -V2 -DVERSION="$version" -DPROGRAM="$program" -DLICENSE_FILE="$PWD/LICENSE" \
    -DOUTFILE="$setup" packaging/windows/quorvel.nsi
echo "$setup"
