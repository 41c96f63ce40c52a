#!/usr/bin/env bash
# Pictures of the Windows build as an operator sees it, drawn under Wine with the
# Windows platform plugin on a virtual X display (Xvfb, openbox):
#   docs/images/windows-main-window.png  the connection window
#   docs/images/windows-sheet.png        the sample sheet after connecting to the
#                                        simulator on 127.0.0.1
# tools/windows/build.sh builds the program first; the simulator is the Linux build's.
#
#   tools/windows/screenshots.sh [OUTPUT_DIR]
# KONFIDOR_DISPLAY chooses the display number (57).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${KONFIDOR_WINDOWS_BUILD_DIR:-$root/build-windows}
linux_build_dir=${KONFIDOR_BUILD_DIR:-$root/build}
out=$(cd "${1:-$root/docs/images}" && pwd)

if [ "${KONFIDOR_SCREENSHOT_INSIDE:-}" != 1 ]; then
    KONFIDOR_EXTRA_PACKAGES="xvfb xauth openbox xdotool imagemagick" "$root/tools/bootstrap.sh" >&2
    "$root/tools/windows/build.sh" >&2
    export KONFIDOR_SCREENSHOT_INSIDE=1
    exec xvfb-run -n "${KONFIDOR_DISPLAY:-57}" -s "-screen 0 1024x768x24" bash "$0" "$out"
fi

konfidor_root=$root
. "$root/tools/windows/wine-env.sh"
openbox >/dev/null 2>&1 &
wm=$!
read -r port simulator < <("$root/tools/devsim/start-device.sh" "$linux_build_dir" \
    --config "$root/examples/demo-485-device.xm" --password demo)
work=$(mktemp -d "${TMPDIR:-/tmp}/konfidor-windows-shots.XXXXXX")
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "$simulator" "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits for a window whose title is exactly $1 and prints its id.
window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "screenshots: no window '$1' appeared" >&2
    return 1
}
# The window's own content, once it has been drawn.
shoot() {
    sleep 1
    import -window "$1" "$2"
    echo "screenshots: $2 ($(identify -format '%wx%h' "$2"))" >&2
}

(cd "$work" && KONFIDOR_PASSWORD=demo wine "$build_dir/bin/konfidor.exe" \
    --address 127.0.0.1 --port "$port" --history "$work/history" >/dev/null 2>&1) &
main=$(window Konfidor)
shoot "$main" "$out/windows-main-window.png"

# Real input: the window takes the focus, then Enter connects.
xdotool windowactivate --sync "$main"
xdotool key --clearmodifiers Return
sheet=$(window "Převodník DEMO-485 - nastavení")
shoot "$sheet" "$out/windows-sheet.png"
