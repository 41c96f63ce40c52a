#!/usr/bin/env bash
# Builds Konfidor for Windows into build-windows/: Qt for Windows first (once,
# build-qt.sh), the icon tool for this machine (in build/, since a cross build
# cannot run its own tools here), then the program, its console twin, the
# simulator and the tests with MinGW-w64. Safe to run again: it builds what
# changed.
#
# KONFIDOR_WINDOWS_BUILD_DIR moves the build; KONFIDOR_JOBS sets the parallel jobs (2);
# further arguments go to cmake --build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${KONFIDOR_WINDOWS_BUILD_DIR:-$root/build-windows}
host_build_dir=${KONFIDOR_BUILD_DIR:-$root/build}

# The packages for building and testing for Windows, and the host's icon tool.
KONFIDOR_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis file dpkg-dev ${KONFIDOR_EXTRA_PACKAGES:-}" \
    KONFIDOR_BUILD_TARGETS=konfidor-icon "$root/tools/bootstrap.sh"
qt=$("$root/tools/windows/build-qt.sh" | tail -n1)

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
fi
if [ ! -f "$build_dir/build.ninja" ]; then
    # Qt's toolchain file loads cmake/mingw-w64-x86_64.cmake (the copy Qt was built
    # with) and finds the host's Qt tools.
    cmake -S "$root" -B "$build_dir" -G Ninja "${launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/windows/wine-run.sh" \
        -DKONFIDOR_HOST_ICON_TOOL="$host_build_dir/tools/icon/konfidor-icon" \
        -DKONFIDOR_BENCH=OFF
fi
nice -n 10 cmake --build "$build_dir" --parallel "${KONFIDOR_JOBS:-2}" "$@"
