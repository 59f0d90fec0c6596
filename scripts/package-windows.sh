#!/usr/bin/env bash
# Makes the Windows setup program dist/quorvel-VERSION-win32-setup.exe with NSIS: quorvel.exe
# built in build-windows/ as scripts/test-windows.sh builds it (or the one given), its licence,
# a Start-menu shortcut and an uninstaller registered with Windows. The version is the build's.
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
build=$PWD/build-windows
if [ -z "$program" ]; then
    configure_and_build i686 "$build" /usr/lib/wine/wine quorvel
    program=$build/quorvel.exe
else
    configure_windows i686 "$build" /usr/lib/wine/wine # the version is the build's
fi

version=$(sed -n 's/.*programVersion\[\] = "\(.*\)";/\1/p' "$build/generated/BuildConstants.h")
[ -n "$version" ] || { echo "no programVersion in $build/generated/BuildConstants.h" >&2; exit 1; }
mkdir -p "$out"
setup=$out/quorvel-$version-win32-setup.exe
makensis -V2 -DVERSION="$version" -DPROGRAM="$program" -DLICENSE_FILE="$PWD/LICENSE" \
    -DOUTFILE="$setup" packaging/windows/quorvel.nsi
echo "$setup"
