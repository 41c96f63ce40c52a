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
# Wine's own fonts (fonts-wine: MS Sans Serif, the sheets' font, Tahoma for Qt's own
# dialogs, Marlett for window buttons, ...) in the prefix's font folder, where
# Windows keeps them: Debian's Wine does not look for them where the package puts
# them. Without them the program's fonts fall back to the machine's, which Wine's
# own text drawing garbles at the sheets' 11 pixels (Liberation Sans loses every
# capital I: "Adresa  P", "ZEF R").
konfidor_wine_fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ -d /usr/share/wine/fonts ] && [ ! -f "$konfidor_wine_fonts/ms_sans_serif.ttf" ]; then
    mkdir -p "$konfidor_wine_fonts"
    cp /usr/share/wine/fonts/* "$konfidor_wine_fonts/"
fi

# The fonts the tests measure with (wine-run.sh): the Linux suite's own. Wine's MS
# Sans Serif, drawn by Qt itself on the offscreen platform, comes out a fifth larger
# than Windows' own ("IP adresa:" 61 pixels wide where the window allows 48);
# Liberation Sans, the Linux suite's stand-in, is within a pixel or two.
konfidor_test_fonts=$WINEPREFIX/drive_c/konfidor-test-fonts
if [ ! -d "$konfidor_test_fonts" ]; then
    mkdir -p "$konfidor_test_fonts"
    cp /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$konfidor_test_fonts/"
fi
export KONFIDOR_TEST_FONTDIR='C:\konfidor-test-fonts'
