#!/usr/bin/env bash
# Builds Qt for Windows once: Debian's qt6-base source (the same version as the
# host's Qt, whose moc, rcc and uic it uses), cross-built with MinGW-w64 (posix
# threads) and installed into a cache folder outside the tree:
#
#   ~/.cache/konfidor/qt-mingw-<recipe>/qt
#
# <recipe> is a hash of the build options below, the toolchain file and the
# source version, so a changed recipe builds a new Qt and an unchanged one is
# reused while it exists. The last line on stdout is the Qt prefix.
#
#   tools/windows/build-qt.sh                 build when missing, print the prefix
#   tools/windows/build-qt.sh --print-prefix  only print where it is (or would be)
#
# KONFIDOR_QT_MINGW_CACHE moves the cache folder; KONFIDOR_QT_JOBS sets the
# build's parallel jobs (2). The build runs under nice, so that other work on
# the machine keeps going.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache_root=${KONFIDOR_QT_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/konfidor}
jobs=${KONFIDOR_QT_JOBS:-2}

# The same Qt version as the host's tools: the cross build refuses others.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
[ -n "$qt_version" ] || { echo "build-qt: qt6-base-dev is not installed (tools/bootstrap.sh)" >&2; exit 1; }

# What Qt is built with: the modules and plugins Konfidor needs, Qt's own copies of
# zlib, PCRE2, FreeType, HarfBuzz, libpng and libjpeg, no OpenGL, D-Bus or SQL.
# This source lacks the Wintab header (no tablet events), and without OpenGL the
# Windows plugin must not load OpenGL at run time (no dynamic GL). The Windows
# plugin links only with Direct 2D on (its DirectWrite font database comes with
# it), which the configure step does not find by itself when cross-building.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_network=ON -DFEATURE_testlib=ON
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON
    -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_icu=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_pcre2=ON -DFEATURE_system_pcre2=OFF
    -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
    -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_png=ON -DFEATURE_system_png=OFF
    -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=OFF
)
recipe=$( { echo "${qt_options[*]}"; cat "$toolchain"; echo "$qt_version"; } | sha256sum | cut -c1-12)
work=$cache_root/qt-mingw-$recipe
prefix=$work/qt

if [ "${1:-}" = --print-prefix ]; then
    echo "$prefix"
    exit 0
fi

# Qt's own texts (buttons of message boxes, file dialogs) in Czech: translations are
# the same files on every system, and the qtbase source has none (Debian builds
# them from qttranslations), so the build machine's copy joins the Qt it built.
add_czech() {
    local qm=/usr/share/qt6/translations/qtbase_cs.qm
    if [ -f "$qm" ] && ! cmp -s "$qm" "$prefix/translations/qtbase_cs.qm"; then
        mkdir -p "$prefix/translations"
        cp "$qm" "$prefix/translations/"
    fi
}
if [ -f "$prefix/.complete" ]; then
    add_czech
    echo "$prefix"
    exit 0
fi

need_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(g++-mingw-w64-x86-64-posix dpkg-dev cmake ninja-build perl python3 qt6-base-dev qt6-base-dev-tools
          qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "build-qt: installing ${missing[*]}" >&2
    need_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive need_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source packages need a deb-src entry for the suite the host runs.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
if ! grep -rqsE "^(deb-src|Types:.*deb-src)" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "build-qt: adding the Debian source entry for $suite" >&2
    need_root tee /etc/apt/sources.list.d/konfidor-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    need_root apt-get update -qq
fi

mkdir -p "$work"
exec 9>"$work/.lock"
flock 9    # one build per recipe, even when two scripts ask at once
if [ -f "$prefix/.complete" ]; then
    add_czech
    echo "$prefix"
    exit 0
fi

if [ ! -f "$work/src/.unpacked" ]; then
    rm -rf "$work/download" "$work/src"
    mkdir -p "$work/download"
    (cd "$work/download" &&
        { apt-get source -qq "qt6-base=$qt_version" || apt-get source -qq qt6-base; } >&2)
    mv "$(find "$work/download" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)" "$work/src"
    rm -rf "$work/download"
    touch "$work/src/.unpacked"
fi

# The toolchain file is copied beside the Qt it built: the installed Qt refers
# to it, and must not depend on a checkout that may move.
cp "$toolchain" "$work/mingw-w64-x86_64.cmake"

log=$work/build.log
echo "build-qt: building Qt $qt_version for Windows in $work (log: $log)" >&2
if ! {
    cmake -S "$work/src" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_options[@]}" &&
        nice -n 10 cmake --build "$work/build" --parallel "$jobs" &&
        cmake --install "$work/build"
} >"$log" 2>&1; then
    echo "build-qt: the Qt build failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
fi

# The windows, offscreen and minimal platform plugins are what Konfidor runs on.
for plugin in qwindows qoffscreen qminimal; do
    [ -f "$prefix/plugins/platforms/$plugin.dll" ] ||
        { echo "build-qt: $plugin.dll was not built" >&2; exit 1; }
done
add_czech
du -sh "$prefix" >&2
touch "$prefix/.complete"
rm -rf "$work/build"    # the objects are not needed once Qt is installed
echo "$prefix"
