# Sourced by the Windows scripts: Wine for the Windows build. A Wine prefix of
# its own, outside the tree (KONFIDOR_WINEPREFIX), Qt's and the compiler's
# libraries on the Windows path, no debug chatter and no installer dialogs of
# Wine's own (Mono, Gecko).
konfidor_root=${konfidor_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
export WINEPREFIX=${KONFIDOR_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/konfidor/wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# winemenubuilder would copy Start menu entries into this machine's own menu.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# A Unix path as Wine's drive Z: has it.
windows_path() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
}

if [ -z "${KONFIDOR_WINEPATH:-}" ]; then
    konfidor_qt=${KONFIDOR_QT_WINDOWS:-$("$konfidor_root/tools/windows/build-qt.sh" --print-prefix)}
    konfidor_wine_dirs=("$konfidor_qt/bin")
    for library in libstdc++-6.dll libwinpthread-1.dll; do
        konfidor_wine_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$library)")")
    done
    KONFIDOR_WINEPATH=
    for dir in "${konfidor_wine_dirs[@]}"; do
        KONFIDOR_WINEPATH+="${KONFIDOR_WINEPATH:+;}$(windows_path "$(cd "$dir" && pwd -P)")"
    done
    export KONFIDOR_WINEPATH
fi
export WINEPATH=$KONFIDOR_WINEPATH

# The prefix is made once (about ten seconds).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wine wineboot --init >/dev/null 2>&1
fi
