# Sourced by the Windows scripts, so that the tests and the setup program are built alike. The
# version page is a host of the end-to-end tests' local internet, as in scripts/test.sh.

# configure_windows ARCH BUILD EMULATOR: ARCH i686 or x86_64 (the toolchain file), EMULATOR the
# Wine that runs the tests.
configure_windows() {
    nice -n 10 cmake -S . -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$1-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$3" \
        -DQUORVEL_VERSION_PAGE=http://version.quorvel.test/quorvel.html >/dev/null
}

# configure_and_build ARCH BUILD EMULATOR [TARGET...]: TARGETs default to everything.
configure_and_build() {
    configure_windows "$1" "$2" "$3"
    local build=$2
    shift 3
    nice -n 10 cmake --build "$build" -j 2 ${1:+--target "$@"}
}
