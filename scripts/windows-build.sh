# Sourced by the Windows scripts, so that the tests and the setup program are built alike. The
# version page is a host of the end-to-end tests' local internet, as in scripts/test.sh.

# configure_windows ARCH BUILD EMULATOR [OPTION...]: ARCH i686 or x86_64 (the toolchain file),
# EMULATOR the Wine that runs the tests; OPTIONs (-D...) override the test builds' settings.
configure_windows() {
    local arch=$1 build=$2 emulator=$3
    shift 3
    nice -n 10 cmake -S . -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="cmake/$arch-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Debug \
        -DQUORVEL_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
        -DQUORVEL_VERSION_PAGE=http://version.quorvel.test/quorvel.html "$@" >/dev/null
}

# configure_and_build ARCH BUILD EMULATOR [TARGET...]: TARGETs default to everything.
configure_and_build() {
    configure_windows "$1" "$2" "$3"
    local build=$2
    shift 3
    nice -n 10 cmake --build "$build" -j 2 ${1:+--target "$@"}
}

# configure_release BUILD: the program as the setup program ships it, optimised and stripped
# (the static runtime brings debugging sections of its own), without the tests.
configure_release() {
    configure_windows i686 "$1" /usr/lib/wine/wine -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DQUORVEL_TESTS=OFF
}
