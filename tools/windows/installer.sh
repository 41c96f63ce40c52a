#!/usr/bin/env bash
# Builds the Windows installer, build-windows/konfidor-VERSION-setup.exe: the
# Windows layout installed (stripped) into a staging folder, the list of its
# files for the uninstaller, and makensis over packaging/windows/konfidor.nsi.
# The last line on stdout is the installer's path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${KONFIDOR_WINDOWS_BUILD_DIR:-$root/build-windows}
"$root/tools/windows/build.sh" >&2

version=$(sed -n 's/^project(Konfidor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
work=$build_dir/installer
stage=$work/stage
rm -rf "$work"
mkdir -p "$stage"
cmake --install "$build_dir" --prefix "$stage" --strip >/dev/null
# --strip reaches only the project's own programs: the Qt and run-time libraries
# copied beside them keep their symbols (libstdc++ 24 MB, 2 MB stripped) unless
# the copies are stripped too.
find "$stage" -type f \( -name '*.dll' -o -name '*.exe' -o -name '*.com' \) \
    -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# What the uninstaller removes: exactly these files, then these folders,
# deepest first, each only when it is empty.
{
    (cd "$stage" && find . -type f | LC_ALL=C sort) |
        sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) |
        sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
} >"$work/files.nsh"

installer=$build_dir/konfidor-$version-setup.exe
# makensis writes its output as it goes: under another name until it is done, so an
# interrupted build never leaves a broken installer under the installer's name.
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$work/files.nsh" \
    -DICON="$build_dir/app/konfidor.ico" -DOUTFILE="$work/setup.exe" \
    "$root/packaging/windows/konfidor.nsi" >&2
mv -f "$work/setup.exe" "$installer"
echo "$installer"
