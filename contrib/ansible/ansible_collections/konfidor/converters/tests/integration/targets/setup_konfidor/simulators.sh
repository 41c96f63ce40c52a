# shellcheck shell=bash
# Sourced by the collection's integration targets: finds the konfidor program, its
# simulator and the sample sheet, and starts simulated converters on loopback
# addresses, each stopped when the target ends. Nothing here reaches beyond
# 127.0.0.0/8.
#
# The programs come from the Konfidor build the collection sits in (build/bin of the
# source tree), else from the installed package.
set -euo pipefail

collection_root=$(cd "${ANSIBLE_COLLECTIONS_PATH%%:*}/ansible_collections/konfidor/converters" && pwd)
source_root=$(cd "$collection_root/../../../../.." && pwd)
build_dir=$source_root/build
# What the targets use: the program, the sheets, the Python of the test and a folder
# that goes when the target ends.
if [ -x "$build_dir/bin/konfidor" ]; then
    KONFIDOR=$build_dir/bin/konfidor
    devsim=$build_dir/bin/konfidor-devsim
    SHEETS=$source_root/examples
    sample=$source_root/examples/demo-485-device.xm
else
    KONFIDOR=$(command -v konfidor)
    devsim=$(command -v konfidor-devsim)
    SHEETS=/usr/share/konfidor/sheets
    sample=/usr/share/konfidor/demo-485-device.xm
fi
PYTHON=${ANSIBLE_TEST_PYTHON_INTERPRETER:-/usr/bin/python3}
WORK=$(mktemp -d)
simulators=()
stop_simulators() {
    for pid in "${simulators[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap stop_simulators EXIT

# simulator NAME ADDRESS SERIAL [konfidor-devsim options...]: a converter of the
# sample's type and version with its own serial number on a free port of ADDRESS
# (PORT=N for a given one; DEVICE_NAME=TEXT for the name it reports, XML-escaped).
# Its applies go to $WORK/applied-NAME.xml.
simulator() {
    local name=$1 address=$2 serial=$3
    shift 3
    sed "s/serial=\"[^\"]*\"/serial=\"$serial\"/" "$sample" >"$WORK/device-$name.xm"
    if [ -n "${DEVICE_NAME:-}" ]; then
        DEVICE_NAME=$DEVICE_NAME "$PYTHON" - "$WORK/device-$name.xm" <<'PYTHON'
import os, re, sys
text = open(sys.argv[1], 'rb').read()
name = os.environ['DEVICE_NAME'].encode('cp1250')
open(sys.argv[1], 'wb').write(re.sub(rb'<INFO name="[^"]*"', lambda _: b'<INFO name="' + name + b'"', text))
PYTHON
    fi
    "$devsim" --listen "$address" --port "${PORT:-0}" --reset-delay 100 \
        --config "$WORK/device-$name.xm" --apply-file "$WORK/applied-$name.xml" "$@" \
        >"$WORK/devsim-$name.out" 2>&1 &
    simulators+=($!)
    echo $! >"$WORK/pid-$name"
    for _ in $(seq 100); do
        grep -q listening "$WORK/devsim-$name.out" && break
        sleep 0.1
    done
    [ -n "$(port_of "$name")" ] || { cat "$WORK/devsim-$name.out"; return 1; }
}

# The port simulator NAME listens on.
port_of() {
    sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$WORK/devsim-$1.out"
}

stop_simulator() {
    kill "$(cat "$WORK/pid-$1")"
    wait "$(cat "$WORK/pid-$1")" 2>/dev/null || true
}

# The variables every play of the targets needs.
common_vars() {
    printf 'ansible_connection: local\nansible_python_interpreter: %s\nkonfidor_program: %s\nkonfidor_sheets: %s\nwork: %s\n' \
        "$PYTHON" "$KONFIDOR" "$SHEETS" "$WORK"
}
